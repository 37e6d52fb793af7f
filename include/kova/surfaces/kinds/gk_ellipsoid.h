#pragma once

#include "kova/base/KOVAMorph.h"
#include "kova/base/KOVAPoint.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/surfaces/gk_basesurface.h"

/// The ellipsoid P(u, v) = centre + cos v·(cos u·X + sin u·Y) + sin v·Z, as plain data.
///
/// So u is the longitude and v the latitude. The axes are used as they stand: their lengths are the half axes.
class Gk_Ellipsoid3Def {
 public:
  /// Four zero points.
  Gk_Ellipsoid3Def() = default;
  /// From the centre and the three half axes.
  Gk_Ellipsoid3Def(KOVAPoint3D const& center, KOVAPoint3D const& xAxis, KOVAPoint3D const& yAxis,
                   KOVAPoint3D const& zAxis);

  KOVAPoint3D const& center() const { return _center; }  ///< The centre.
  KOVAPoint3D const& xAxis() const { return _xAxis; }    ///< From the centre to the point at (0, 0).
  KOVAPoint3D const& yAxis() const { return _yAxis; }    ///< From the centre to the point at (π/2, 0).
  KOVAPoint3D const& zAxis() const { return _zAxis; }    ///< From the centre to the pole at v = π/2.
  /// Whether the three axes have one length, within `FuzzPos`.
  bool isSphere() const;

  /// Transforms the ellipsoid; every point keeps its parameters.
  void apply(KOVAMorph3D const& morph);
  /// Writes the axes and the centre.
  void dump(KOVAStreamFormatter& out) const;

 private:
  KOVAPoint3D _center;
  KOVAPoint3D _xAxis;
  KOVAPoint3D _yAxis;
  KOVAPoint3D _zAxis;
};

/// Writes the definition as its `dump` does.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Ellipsoid3Def const& ellipsoid);

/// An ellipsoid or a sphere as a surface. It reports no poles.
class Gk_Ellipsoid3 final : public Gk_BaseSurface3, public Gk_Ellipsoid3Def {
 public:
  /// The ellipsoid of this definition.
  explicit Gk_Ellipsoid3(Gk_Ellipsoid3Def const& definition) : Gk_Ellipsoid3Def(definition) {}

  Gk_BaseSurface3Handle clone() const override;
  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::Ellipsoid; }
  bool isAnalytic() const override { return true; }

  /// Writes every entry of a frame. At a pole u has no derivative (one no longer than the rounding,
  /// 64·ε·(|P| + |Pv|·π)/2π in largest components, counts as none), and the normal is that met from the equator.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// A sphere is inverted in closed form, to a longitude from −π to π; any other ellipsoid ends with `invertNewton`.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  Gk_Domain uPrincipalRange() const override { return {0, KOVA2PI}; }
  Gk_Domain vPrincipalRange() const override { return {}; }

  using Gk_BaseSurface3::bspline;
  /// The exact rational net over `span`; empty for a span without area. Both its parameters are those of
  /// `Gk_NurbsConic`'s quarter arcs: the record tells the rectangle that the net has.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  void apply(KOVAMorph3D const& morph) override { Gk_Ellipsoid3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  /// A new `Gk_Ellipsoid3Snapper`, which the caller owns.
  KOVASnapper3D* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override { Gk_Ellipsoid3Def::dump(out); }
};

using Gk_Ellipsoid3Handle = KOVAHandle<Gk_Ellipsoid3>;  ///< A counted reference to an ellipsoid.

/// Snaps points to the centre of an ellipsoid, or else to their foot on it. It declines the other points of the polar
/// axis, which have no longitude.
class Gk_Ellipsoid3Snapper final : public KOVASnapper3D {
 public:
  /// The ellipsoid must outlive the snapper.
  explicit Gk_Ellipsoid3Snapper(Gk_Ellipsoid3 const* ellipsoid) : _ellipsoid(ellipsoid) {}

  bool snapPoint(KOVAPoint3D* point) override;

 private:
  Gk_Ellipsoid3 const* _ellipsoid;
};
