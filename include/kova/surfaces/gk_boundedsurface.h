#pragma once

#include "kova/surfaces/gk_basesurface.h"

/// A view of a surface that keeps its parameters within a rectangle.
///
/// Only evaluation, inversion and the principal ranges know of the rectangle. All else is the underlying surface's,
/// which is shared and not copied: its kind, definition, nets, boxes, snapper and poles. A clone has no bounds.
class Gk_BoundedSurface3 final : public Gk_BaseSurface3 {
 public:
  /// Bounds `surface`, which must not be the empty handle, to `span`. The ends of each interval may come in either
  /// order; the rectangle is the same. An interval that holds no finite value, as from infinity to infinity, bounds
  /// nothing.
  Gk_BoundedSurface3(Gk_BaseSurface3Handle const& surface, Gk_Span const& span);

  Gk_BaseSurface3Handle const& surface() const { return _surface; }  ///< The underlying surface.
  Gk_Domain uSpan() const { return _span.uDomain(); }                ///< The bounds of u.
  Gk_Domain vSpan() const { return _span.vDomain(); }                ///< The bounds of v.

  int GetGkSurfaceType3() const override { return _surface->GetGkSurfaceType3(); }
  bool IsRightHandedUV() const override { return _surface->IsRightHandedUV(); }

  /// The underlying surface at `uv` clamped into the rectangle. Where a bound runs along a pole on whose two sides the
  /// underlying normals disagree, as at the apex of a cone, the frame's normal is the limit from inside the rectangle.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// The underlying answer, moved by whole periods as near to the rectangle as it gets, and then clamped. It is
  /// only clamped where that moves its point less, as along an open curve.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  /// The underlying answer for the unclamped `start`, brought into the rectangle as by `invert`.
  KOVAPoint2D invertNewton(KOVAPoint3D const& point, Gk_Flat3* frame, KOVAPoint2D start) const override;
  /// The bounds of u if they are those of the underlying principal range, else the default interval.
  Gk_Domain uPrincipalRange() const override;
  /// The bounds of v if they are those of the underlying principal range, else the default interval.
  Gk_Domain vPrincipalRange() const override;

  using Gk_BaseSurface3::bspline;
  /// The underlying net over `span`, whatever the bounds. No form of the conversion writes a record.
  KOVABSplineNetDef3D bspline(Gk_Span const& span) const override { return _surface->bspline(span, nullptr, nullptr); }
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override {
    return _surface->GetBoundingBox(span, box);
  }

  void apply(KOVAMorph3D const& morph) override { _surface->apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override { _surface->traverse(visitor); }
  KOVASnapper3D* getSnapper() const override { return _surface->getSnapper(); }
  KOVADynamicArray<Gk_SurfacePole> getPoles() const override { return _surface->getPoles(); }

 private:
  KOVAPoint2D bringInside(KOVAPoint2D const& uv, Gk_Flat3* frame) const;

  Gk_BaseSurface3Handle _surface;
  Gk_Span _span;
};

/// Writes the surface's `dump`, which is empty.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_BoundedSurface3 const& surface);

using Gk_BoundedSurface3Handle = KOVAHandle<Gk_BoundedSurface3>;  ///< A counted reference to a bounded surface.
