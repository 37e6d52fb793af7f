#pragma once

#include "kova/algorithms/editing/KOVABSpline.h"

/// Turns a point near a B-spline curve into a parameter, from the control polygon alone.
///
/// Both operations find the place on the polygon that is nearest to the point, and write it to `location` unless that
/// is null. The polygon is searched as it is stored, without a closing segment. The curve needs a degree of at least 1.
template <int Dim>
class KOVABSplineUtilOf {
 public:
  using Point = KOVAPointOf<Dim>;              ///< What is sought.
  using WeightPoint = KOVAWeightPointOf<Dim>;  ///< A place on the control polygon.

  /// Shares the storage of `curve`, and only reads it.
  explicit KOVABSplineUtilOf(KOVABSplineDefOf<Dim> const& curve) : _curve(curve) {}

  /// A start value for inverting `point`: the Greville abscissae of two control points, blended as they are at that
  /// place. It is rough, and may lie outside the domain of a curve that is not clamped.
  double guessKnotValue(Point const& point, WeightPoint* location) const {
    return guessKnotValue(_curve, point, location);
  }
  /// The same for a caller that holds the curve itself.
  static double guessKnotValue(KOVABSplineDefOf<Dim> const& curve, Point const& point, WeightPoint* location);

  /// The knot whose insertion makes that place a control point. For the two ends of the polygon, which are control
  /// points already, it is the first or the last knot.
  double findKnotToInsert(Point const& point, WeightPoint* location) const;

 private:
  KOVABSplineDefOf<Dim> _curve;
};

extern template class KOVABSplineUtilOf<2>;
extern template class KOVABSplineUtilOf<3>;

using KOVABSplineUtil2D = KOVABSplineUtilOf<2>;  ///< Guesses parameters of a curve in the plane.
using KOVABSplineUtil3D = KOVABSplineUtilOf<3>;  ///< Guesses parameters of a curve in space.
