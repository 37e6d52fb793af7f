#pragma once

#include "kova/foundation/KOVABSplineDef.h"

/// Measures and repairs the tangent discontinuities of a B-spline curve, in place.
///
/// A curve can have a corner only at a *joint*, an inner break whose multiplicity equals the degree, and at the *seam*
/// of a periodic curve that is clamped at both ends. There it passes through one control point, and the measure of the
/// corner is how far that point lies off the chord of its two neighbours.
///
/// Points that are moved are seen by all who share them. A repair that removes points gives the curve new storage.
/// A curve that has a degree, but not as many points as its knots ask for, fails every test and is not repaired.
template <int Dim>
class KOVABSplineDiscUtilOf {
 public:
  using Point = KOVAPointOf<Dim>;              ///< A Cartesian point.
  using WeightPoint = KOVAWeightPointOf<Dim>;  ///< A control point.

  /// Works on `definition`, which it does not own. With a null one every test is false and no repair does anything.
  /// `tolerance` is the largest deviation ratio that counts as smooth.
  KOVABSplineDiscUtilOf(KOVABSplineDefOf<Dim>* definition, double tolerance)
      : _tolerance(tolerance), _definition(definition) {}

  /// The distance of `p1` from the line through `p0` and `p2`, over the length of that chord. A chord shorter than
  /// `FuzzPos` is reported and gives 0.
  static double getDeviationRatio(Point const& p0, Point const& p1, Point const& p2);
  /// Moves `p1` to the position of (1 - t) `p0` + t `p2`; it keeps its weight.
  static void modifyBezPoints(WeightPoint const& p0, WeightPoint& p1, WeightPoint const& p2, double t);

  /// Whether the curve has a seam, and is smooth there within the tolerance.
  bool isG1AtSeam() const;

  /// Takes one knot and the joint point from every joint, however sharp; where the curve was C1 its shape stays.
  /// Does nothing to a rational curve, or below degree 2.
  void makeG1KnotRemoval();
  /// Moves onto its chord every joint point that is *beyond* the tolerance, and the seam point if it is *within*.
  /// The chord is divided as the two adjacent spans are, which makes a curve of equal weights C1.
  void makeG1BezFootTweak();
  /// `makeG1KnotRemoval`, then `makeG1BezFootTweak`.
  void makeG1();
  /// Replaces a curve of degree 0 or 1 by the open segment from its first control point to its last.
  void removeFirstOrderKnots();

 protected:
  double tolerance() const { return _tolerance; }                          ///< The largest smooth ratio.
  KOVABSplineDefOf<Dim> const* definition() const { return _definition; }  ///< The curve, or null.

 private:
  double _tolerance;
  KOVABSplineDefOf<Dim>* _definition;
};

extern template class KOVABSplineDiscUtilOf<2>;
extern template class KOVABSplineDiscUtilOf<3>;

using KOVABSplineDiscUtil2D = KOVABSplineDiscUtilOf<2>;  ///< The repair of a curve in the plane.

/// The repair of a curve in space, which can also measure the angles at its joints.
class KOVABSplineDiscUtil3D : public KOVABSplineDiscUtilOf<3> {
 public:
  using KOVABSplineDiscUtilOf::KOVABSplineDiscUtilOf;

  /// The sine of the angle by which the path `p0`, `p1`, `p2` turns; 1 if it turns back, or if a leg is no longer than
  /// the tolerance.
  double getAngDeviationRatio(Point const& p0, Point const& p1, Point const& p2) const;
  /// Whether both ratios are within the tolerance at every joint. The seam does not count.
  bool isG1AtAllKnotDegreeMultiplicities() const;
};
