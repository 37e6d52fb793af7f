/*
 * Builds cubics from weighted points, tangents and parameters and compares position and first
 * derivative at each parameter with the oracle. Input that makes no curve has to give the same
 * fingerprint as a default-constructed spline.
 */
#include "kova/algorithms/editing/KOVABSpline.h"

#include "algorithms/editing/editing_laws.h"
#include "support/cox_de_boor.h"
#include "support/points.h"

namespace {

KOVAPolygonWeight3D polygonOf(std::vector<KOVAPoint3D> const& points, double weight) {
  KOVAPolygonWeight3D polygon;
  for (KOVAPoint3D const& point : points) polygon.add(KOVAWeightPoint3D(point, weight, false));
  return polygon;
}

KOVAPolygonWeight3D threeTangents() { return polygonOf({{1, 0, 0}, {0, 2, 1}, {-1, -1, 3}}, 0); }

TEST(HermiteCubic, HasTheGivenPointsAndTangentsAndIsPeriodicWhenItsEndsMeet) {
  KOVADynamicArray<double> const parameters{0, 1, 3};
  // The last point misses the first by this gap, and the curve counts as periodic only while the
  // gap stays below FuzzPos.
  for (double const gap : {5e-7, 2e-6}) {
    KOVAPolygonWeight3D const points = polygonOf({{1, 2, 3}, {2, 0, 1}, {1, 2, 3 + gap}}, 1);
    KOVABSpline3D const curve(points, threeTangents(), parameters);
    ASSERT_TRUE(curve.isConsistent());
    EXPECT_EQ(breaksOf(curve.knots()), "0*3 1*2 3*3");
    EXPECT_EQ(curve.isPeriodic(), gap < Gk_Def::FuzzPos);
    for (int i = 0; i < 3; ++i) {
      EXPECT_THAT(oracle::weighted(curve, parameters[i]), IsNear(points[i], 1e-14));
      EXPECT_THAT(oracle::weighted(curve, parameters[i], 1), IsNear(threeTangents()[i], 1e-14));
    }
  }
}

TEST(HermiteCubic, IsEmptyForDataThatMakeNoCurve) {
  KOVAPolygonWeight3D const three = polygonOf({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, 1);
  KOVAPolygonWeight3D const one = polygonOf({{1, 0, 0}}, 1);
  // In turn: one tangent for three points, four parameters for three points, a single point,
  // decreasing parameters, parameters 5e-11 apart, and NaN.
  KOVABSpline3D const curves[] = {
      {three, one, {0, 1, 2}},
      {three, threeTangents(), {0, 1, 2, 3}},
      {one, one, {0.0}},
      {three, threeTangents(), {0, 2, 1}},
      {three, threeTangents(), {0, 5e-11, 1}},
      {three, threeTangents(), {0, notANumber, 1}},
  };
  for (KOVABSpline3D const& curve : curves) EXPECT_EQ(fingerprintOf(curve), fingerprintOf(KOVABSpline3D()));
}

}  // namespace
