#pragma once

#include "kova/surfaces/gk_basesurface.h"

namespace kova {

/// Another surface as a search sees it: it answers every query as that surface does, so that a search can change only
/// how it evaluates. The surface must outlive the view. A morph does not move the view, and it has no snapper.
class SurfaceView : public Gk_BaseSurface3 {
 public:
  explicit SurfaceView(Gk_BaseSurface3 const& surface) : _surface(surface) {}

  int GetGkSurfaceType3() const override { return _surface.GetGkSurfaceType3(); }
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override { return _surface.eval(uv, frame); }
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override { return _surface.invert(point, frame); }
  Gk_Domain uPrincipalRange() const override { return _surface.uPrincipalRange(); }
  Gk_Domain vPrincipalRange() const override { return _surface.vPrincipalRange(); }
  void apply(KOVAMorph3D const&) override {}
  void traverse(Gk_SurfaceCallback3* visitor) const override { _surface.traverse(visitor); }
  KOVASnapper3D* getSnapper() const override { return nullptr; }

 protected:
  Gk_BaseSurface3 const& viewed() const { return _surface; }

 private:
  Gk_BaseSurface3 const& _surface;
};

}  // namespace kova
