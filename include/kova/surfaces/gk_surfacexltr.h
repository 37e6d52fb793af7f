#pragma once

#include "kova/surfaces/gk_surface.h"
#include "kova/surfaces/gk_surfacecallback.h"

/// A visitor that rebuilds the visited surface as a new one of its kind, in a new, registered wrapper with the map and
/// the orientation that the visit has gathered.
///
/// A net is copied deeply. The curve of a spun or swept surface and the reference of an offset stay the same objects,
/// under the same identifiers, as in any copy of those definitions; `Copy()` of the result shares nothing. A surface
/// without a definition comes back as a B-spline surface, and a blend leaves the result as it was.
class Gk_SurfaceXltr final : public Gk_SurfaceCallback3 {
 public:
  /// `span` is the rectangle over which a surface without a definition is converted.
  explicit Gk_SurfaceXltr(Gk_Span const& span = {}) : Gk_SurfaceCallback3(span) {}

  /// The wrapper that was built last, or the empty handle.
  Gk_Surface3Handle const& result() const { return _result; }

  using Gk_SurfaceCallback3::doCallback;
  void doCallback(Gk_Plane3Def const& plane, bool sense) override;
  void doCallback(Gk_BSSurface3Def const& spline, bool sense) override;
  void doCallback(Gk_Ellipsoid3Def const& ellipsoid, bool sense) override;
  void doCallback(Gk_Cone3Def const& cone, bool sense) override;
  void doCallback(Gk_Torus3Def const& torus, bool sense) override;
  void doCallback(Gk_SpunSurface3Def const& spun, bool sense) override;
  void doCallback(Gk_SweptSurface3Def const& swept, bool sense) override;
  void doCallback(Gk_OffsetSurface3Def const& offset, bool sense) override;

 private:
  void wrap(Gk_BaseSurface3Handle const& surface, bool sense);

  Gk_Surface3Handle _result;
};
