#pragma once

#include "kova/curves/KOVACurve.h"
#include "kova/curves/KOVALine.h"
#include "kova/surfaces/gk_basesurface.h"

/// A surface of revolution, as plain data: the point of a profile curve at u, turned right-handed by the angle v about
/// an axis.
///
/// Copies share the profile, so transforming one moves the profile for all of them.
class Gk_SpunSurface3Def {
 public:
  /// No profile, and zero points.
  Gk_SpunSurface3Def() = default;
  /// Spins `profile` itself, not a copy, through its registered wrapper. A wrapper that exists keeps its map.
  Gk_SpunSurface3Def(KOVABaseCurve3DHandle const& profile, KOVAPoint3D const& axisRoot,
                     KOVAPoint3D const& axisDirection, KOVAPoint3D const& xDirection, Gk_Domain const& domain = {});
  /// Spins the wrapper `profile`, whose parameter is u. The axis direction may have any length.
  Gk_SpunSurface3Def(KOVACurve3DHandle const& profile, KOVAPoint3D const& axisRoot, KOVAPoint3D const& axisDirection,
                     KOVAPoint3D const& xDirection, Gk_Domain const& domain);

  /// The profile: the surface at v = 0.
  KOVACurve3DHandle const& RevolvedCurve() const { return _profile; }
  /// The curve inside the profile's wrapper, whose parameter need not be u.
  KOVABaseCurve3DHandle spinCurve() const;
  /// The stretch of the profile that is meant, low end first; the default interval when none was given, or when the
  /// one given holds no finite value. It limits no evaluation.
  Gk_Domain const& domain() const { return _domain; }
  /// The axis, with a unit direction.
  KOVALineDef3D const& axis() const { return _axis; }
  /// A direction that travels with the surface for its callers, and has no part in its shape.
  KOVAPoint3D const& GetXAxisDirection() const { return _xDirection; }

  /// Transforms the surface and its shared profile. Every point keeps its parameters, except that a mirror turns v
  /// into −v.
  void apply(KOVAMorph3D const& morph);
  /// Writes the curve inside the profile's wrapper, and the axis.
  void dump(KOVAStreamFormatter& out) const;

 private:
  KOVACurve3DHandle _profile;
  Gk_Domain _domain;
  KOVALineDef3D _axis;
  KOVAPoint3D _xDirection;
};

/// A surface of revolution. It needs a profile, has no snapper, and its `dump` writes nothing.
class Gk_SpunSurface3 final : public Gk_BaseSurface3, public Gk_SpunSurface3Def {
 public:
  /// The surface of this definition, which shares its profile.
  explicit Gk_SpunSurface3(Gk_SpunSurface3Def const& definition) : Gk_SpunSurface3Def(definition) {}
  using Gk_SpunSurface3Def::Gk_SpunSurface3Def;

  /// An equal surface with a profile of its own; the empty handle when the profile cannot be copied.
  Gk_BaseSurface3Handle clone() const override;
  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::Spun; }

  /// Writes every entry of a frame. Where the profile meets the axis, v has no derivative: one no longer than the
  /// rounding, 64·ε·(|P| + |Pu|·range of u)/2π in largest components, counts as none, and so does one at an end of the
  /// stretch no longer than Puv times the rounding of u there, 64·ε·(range of u + |u|); the normal is then
  /// that met along the profile from inside its stretch, beyond the tolerance of the profile's knots, or none where
  /// the stretch goes on past the axis, or is no longer than the knot tolerance, or where the profile stays within the
  /// rounding of the axis as far in as a corner.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// Turns `point` to the profile and ends with `invertNewton`. The angle is not folded into the principal range.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  Gk_Domain uPrincipalRange() const override { return RevolvedCurve()->principalRange(); }
  Gk_Domain vPrincipalRange() const override { return {0, KOVA2PI, Gk_Def::FuzzReal}; }

  using Gk_BaseSurface3::bspline;
  /// The exact rational net of the profile's B-spline over the u interval (a B-spline profile comes whole), turned
  /// through the v interval; empty when either has no length, or where its points overflow. Its v, and its u for an
  /// elliptic profile, is the parameter of `Gk_NurbsConic`'s quarter arcs. The net is never periodic, and no record is
  /// written.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  void apply(KOVAMorph3D const& morph) override { Gk_SpunSurface3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  KOVASnapper3D* getSnapper() const override { return nullptr; }
  /// Those ends of a finite `domain()` at which the profile meets the axis, the low end first.
  KOVADynamicArray<Gk_SurfacePole> getPoles() const override;
  /// Whether the profile's point at `t` lies within `FuzzPos` of the axis. Only then is `pole` written.
  bool fetchPole(double t, Gk_SurfacePole& pole) const;
  using Gk_BaseSurface3::dump;
};

using Gk_SpunSurface3Handle = KOVAHandle<Gk_SpunSurface3>;  ///< A counted reference to a surface of revolution.
