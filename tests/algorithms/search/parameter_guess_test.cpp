/*
 * Checks two ways from a point near a control polygon to a curve parameter: a guess of the
 * parameter there, and the knot whose insertion turns the nearest polygon point into a control
 * point. Both also hand back that polygon point with its weight, through a pointer that
 * findKnotToInsert accepts as null.
 */
#include <array>

#include "kova/algorithms/search/KOVABSplineUtil.h"

#include "support/knot_forms.h"
#include "support/points.h"

namespace {

using testing::Contains;

/// A quadratic on the knots 1, 1, 2, 5, 5 with these four control points.
KOVABSplineDef2D quadratic(std::array<double, 8> const& coordinates) {
  // Four points of degree 2 take 4 + 2 - 1 = 5 knots, so the multiplicities must add up to 5.
  double const values[] = {1, 2, 5};
  int const multiplicities[] = {2, 1, 2};
  return {2, 4, coordinates.data(), 3, values, multiplicities, nullptr, false};
}

TEST(ParameterGuess, IsExactOnALineWithItsControlPointsAtTheGrevilleAbscissae) {
  // Each abscissa is the mean of two neighbouring knots: 1, 1.5, 3.5, 5. The curve is then x(t) =
  // t, and the query at height 2 has its foot at (x, 0).
  KOVABSplineUtil2D const line(quadratic({1, 0, 1.5, 0, 3.5, 0, 5, 0}));
  for (double const x : {1.0, 1.2, 1.5, 3.0, 4.9, 5.0}) {
    KOVAWeightPoint2D location;
    EXPECT_NEAR(line.guessKnotValue({x, 2}, &location), x, 1e-14);
    EXPECT_THAT(location, IsNear(KOVAWeightPoint2D({x, 0}, 1, true), 1e-14));
  }
}

TEST(ParameterGuess, InsertingTheKnotMakesTheLocationAControlPoint) {
  for (char const* const name : {"clamped", "rational clamped", "rational bezier", "rational polyline"}) {
    KOVABSpline3D const curve = knotForm(name).curve<3>();
    for (int i = 0; i + 1 < curve.controlPoints().size(); ++i) {
      KOVAPoint3D const point = 0.63 * curve.controlPoint(i).GetCoords() + 0.37 * curve.controlPoint(i + 1).GetCoords();
      KOVAWeightPoint3D location;
      // Every segment starts again from the unrefined curve, or earlier knots would shift the
      // polygon. On the quadratic above, ratio 0.37 between the middle points, whose knot pairs
      // are 1, 2 and 2, 5, would need the knot 1 + 0.37 · 4 = 2.48.
      KOVABSpline3D refined = curve;
      ASSERT_TRUE(refined.insertKnot(KOVABSplineUtil3D(curve).findKnotToInsert(point, &location), 1));
      EXPECT_THAT(location.GetCoords(), IsNear(point, 1e-13)) << name << ", segment " << i;
      EXPECT_THAT(refined.controlPoints(), Contains(IsNear(location, 1e-13))) << name << ", segment " << i;
    }
  }
}

TEST(ParameterGuess, AnswersWithAnEndBeyondThePolygonAndOnOneWithoutLength) {
  struct Case {
    KOVABSplineDef2D curve;
    KOVAPoint2D point;
    double t;
    int controlPoint;
  };
  KOVABSplineDef2D const arch = quadratic({0, 0, 1, 1, 2, 1, 3, 0});
  // The ends are compared exactly. The third curve has all its points at (7, 7), so there is no
  // direction to project on, and the first point with the domain's start is the answer.
  for (auto const& [curve, point, t, controlPoint] : {Case{arch, {-1, -1}, 1, 0}, Case{arch, {4, -1}, 5, 3},
                                                      Case{quadratic({7, 7, 7, 7, 7, 7, 7, 7}), {0, 0}, 1, 0}}) {
    KOVAWeightPoint2D guessed, inserted;
    EXPECT_EQ(KOVABSplineUtil2D(curve).guessKnotValue(point, &guessed), t);
    EXPECT_EQ(KOVABSplineUtil2D(curve).findKnotToInsert(point, &inserted), t);
    EXPECT_EQ(KOVABSplineUtil2D(curve).findKnotToInsert(point, nullptr), t);
    EXPECT_EQ(guessed, curve.controlPoint(controlPoint));
    EXPECT_EQ(inserted, curve.controlPoint(controlPoint));
  }
}

}  // namespace
