#pragma once

#include "kova/curves/KOVACurve.h"
#include "kova/surfaces/gk_basesurface.h"

/// The surface of extrusion P(u, v) = curve(u) + v·D, as plain data. The direction D is used as it stands.
///
/// Copies share the curve, so transforming one moves the curve for all of them.
class Gk_SweptSurface3Def {
 public:
  /// No curve, and a zero direction.
  Gk_SweptSurface3Def() = default;
  /// Sweeps a clone of `curve`, through a registered wrapper with the clone's default map.
  Gk_SweptSurface3Def(KOVABaseCurve3DHandle const& curve, KOVAPoint3D const& direction);
  /// Sweeps the wrapper `curve` itself, whose parameter is u.
  Gk_SweptSurface3Def(KOVACurve3DHandle const& curve, KOVAPoint3D const& direction);

  KOVACurve3DHandle const& SweptCurve() const { return _curve; }  ///< The surface at v = 0.
  KOVAPoint3D const& direction() const { return _direction; }     ///< The derivative in v.

  /// Does nothing: the handle already keeps the curve alive.
  void takeCharge() {}
  /// Transforms the surface and its shared curve; every point keeps its parameters.
  void apply(KOVAMorph3D const& morph);
  /// Writes the curve inside the wrapper, and the direction.
  void dump(KOVAStreamFormatter& out) const;

 private:
  KOVACurve3DHandle _curve;
  KOVAPoint3D _direction;
};

/// A surface of extrusion. It needs a curve and a direction that is not zero, and has no snapper.
class Gk_SweptSurface3 final : public Gk_BaseSurface3, public Gk_SweptSurface3Def {
 public:
  /// The surface of this definition, which shares its curve.
  explicit Gk_SweptSurface3(Gk_SweptSurface3Def const& definition) : Gk_SweptSurface3Def(definition) {}
  using Gk_SweptSurface3Def::Gk_SweptSurface3Def;

  /// An equal surface with a curve of its own; the empty handle when the curve cannot be copied.
  Gk_BaseSurface3Handle clone() const override;
  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::Swept; }

  /// Writes every entry of a frame.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// Looks for the ruling that is nearest to `point` and ends with `invertNewton`.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  Gk_Domain uPrincipalRange() const override { return SweptCurve()->principalRange(); }
  Gk_Domain vPrincipalRange() const override { return {}; }

  using Gk_BaseSurface3::bspline;
  /// The exact net of the curve's B-spline over the u interval (a B-spline curve comes whole), moved through the v
  /// interval; empty when either has no length, or where its points overflow. It is cubic in v and at least cubic in u,
  /// and keeps the parameters, except the u of an ellipse. The net is never periodic, and no record is written.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  void apply(KOVAMorph3D const& morph) override { Gk_SweptSurface3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  KOVASnapper3D* getSnapper() const override { return nullptr; }
  void dump(KOVAStreamFormatter& out) const override { Gk_SweptSurface3Def::dump(out); }
};

using Gk_SweptSurface3Handle = KOVAHandle<Gk_SweptSurface3>;  ///< A counted reference to a surface of extrusion.
