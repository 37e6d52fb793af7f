#pragma once

#include "kova/curves/KOVABaseCurve.h"

/// An ellipse or a circle as plain data: the point at the angle t is centre + cos t · major + sin t · minor.
///
/// The axes are vectors whose lengths are the radii; either may be the longer. They should be perpendicular.
template <int Dim>
class KOVAEllipseDefOf {
 public:
  /// Centre and axes are zero.
  KOVAEllipseDefOf() = default;
  /// The ellipse that starts at `center` + `major` and turns towards `center` + `minor`.
  KOVAEllipseDefOf(KOVAPointOf<Dim> const& center, KOVAPointOf<Dim> const& major, KOVAPointOf<Dim> const& minor)
      : _center(center), _major(major), _minor(minor) {}

  KOVAPointOf<Dim> const& center() const { return _center; }    ///< The centre.
  KOVAPointOf<Dim> const& majorAxis() const { return _major; }  ///< From the centre to the point at 0.
  KOVAPointOf<Dim> const& minorAxis() const { return _minor; }  ///< From the centre to the point at π/2.
  double majorRadius() const { return _major.Length(); }        ///< The length of the major axis.
  double minorRadius() const { return _minor.Length(); }        ///< The length of the minor axis.

  /// Whether the radii are equal within `FuzzPos`.
  bool isCircle() const { return Gk_Func::equal(majorRadius(), minorRadius(), Gk_Def::FuzzPos); }
  /// The minor radius over the major radius; exactly 1 for a circle.
  double radiusRatio() const { return isCircle() ? 1 : minorRadius() / majorRadius(); }
  /// The unit vector along major × minor.
  template <int InDim = Dim>
  KOVAPoint3D normal() const requires(InDim == 3) {
    return KOVAPointOf<InDim>::VectorProduct(_major, _minor).Normalize();
  }

  /// The angle, from −π to π, at which the ray from the centre towards `point` meets the ellipse.
  double angleOf(KOVAPointOf<Dim> const& point) const;
  /// The angle, from −π to π, of the point that is nearest to `point`; only a guess unless the axes are perpendicular.
  double footAngleOf(KOVAPointOf<Dim> const& point) const;

  /// Transforms the ellipse in place.
  void apply(KOVAMorphOf<Dim> const& morph);
  /// Negates the minor axis, which reverses the sense of travel.
  void reverseMinorAxis() { _minor.Negate(); }

  /// Writes the ellipse as labelled text.
  void dump(KOVAStreamFormatter& out) const;
  /// Writes the definition's `dump`.
  friend KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVAEllipseDefOf const& ellipse) {
    ellipse.dump(out);
    return out;
  }

 private:
  KOVAPointOf<Dim> _center;
  KOVAPointOf<Dim> _major;
  KOVAPointOf<Dim> _minor;
};

using KOVAEllipseDef2D = KOVAEllipseDefOf<2>;  ///< An ellipse in the plane. No curve class goes with it.
using KOVAEllipseDef3D = KOVAEllipseDefOf<3>;  ///< An ellipse in space.

/// An ellipse or a circle in space, whose parameter is the angle in radians.
class KOVAEllipse3D : public KOVABaseCurve3D, public KOVAEllipseDef3D {
 public:
  /// Centre and axes are zero.
  KOVAEllipse3D() = default;
  /// The ellipse that starts at `center` + `major` and turns towards `center` + `minor`.
  KOVAEllipse3D(Point const& center, Point const& major, Point const& minor) : KOVAEllipseDef3D(center, major, minor) {}
  /// The ellipse of a definition.
  explicit KOVAEllipse3D(KOVAEllipseDef3D const& definition) : KOVAEllipseDef3D(definition) {}

  /// The name of the kind.
  static char const* fetchName() { return "Gk_Ellipse"; }
  /// Knots of degree 1 at the two ends of `domain`.
  Gk_Partition partition(Gk_Domain const& domain) const;

  KOVABaseCurve3DHandle clone() const override;
  int GetKOVACurveType() const override;
  bool GetParamScale(double&) const override { return false; }
  Point eval(double t, Derivatives* derivatives) const override;
  /// The angle of the nearest point, from −π to π.
  double invert(Point const& point, Derivatives* derivatives) const override;
  double invertNewton(Point const& point, Derivatives* derivatives, double start) const override;
  /// Not implemented: for every ellipse and every domain it reports a failed consistency check, with this class's
  /// source file and line, and answers 0. `KOVALengthApproximator` measures an arc of a circle.
  double length(Gk_Domain const& domain) const override;
  /// One turn, from 0.
  Gk_Domain principalRange() const override { return {0, KOVA2PI}; }
  void apply(KOVAMorph3D const& morph) override;
  /// Replaces `box` by the exact box of the arc.
  KOVIResult GetBoundingBox(Gk_Domain const& domain, KOVABox3D& box) const override;
  using KOVABaseCurve3D::bspline;
  /// The arc as an exact rational cubic, whose parameter is not the angle: see `KOVANurbsConicCurve3D`.
  KOVABSplineDef3D bspline(Gk_Domain const& domain, double tolerance, double* error) const override;
  void traverse(KOVACurveCallback3D* callback) const override;
  KOVASnapperOf<3>* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override;
};

using KOVAEllipse3DHandle = KOVAHandle<KOVAEllipse3D>;  ///< A reference to an ellipse.
