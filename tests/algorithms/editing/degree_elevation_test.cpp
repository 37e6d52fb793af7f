/*
 * Checks that raising the degree leaves a spline's shape, periodicity and smoothness alone, over
 * all knot forms and on a few hard cases: close knots, gaps, and closed splines whose end weights
 * differ. The source is copied before each edit and serves as the reference for the result.
 */
#include <utility>

#include "kova/algorithms/editing/KOVABSpline.h"

#include "algorithms/editing/editing_laws.h"
#include "support/points.h"

namespace {

TEST(DegreeElevation, KeepsTheSplineAndItsSmoothness) {
  forEverySpline([](auto const& source) {
    for (int const steps : {1, 3}) {
      auto raised = source;
      ASSERT_TRUE(raised.degreeElevate(steps));
      expectOwnPartOf(source, source.domain(), raised);
      EXPECT_EQ(raised.degree(), source.degree() + steps);
      EXPECT_EQ(raised.isPeriodic(), source.isPeriodic());
      EXPECT_TRUE(isFullyClamped(raised));
      // Smoothness at a break is the degree minus its multiplicity, so both must grow by the same
      // number: a double break of a cubic becomes triple at degree 4. The raised knots start at
      // break 0, while the source may have breaks before its domain, hence the offset by
      // `begin()`.
      for (int i = 1; i < raised.knots().end(); ++i)
        EXPECT_EQ(raised.knots().multiplicity(i), source.knots().multiplicity(source.knots().begin() + i) + steps);
    }
  });
}

TEST(DegreeElevation, ClosesAPeriodicCurveExactly) {
  KOVABSpline3D curve = curveOf("rational short period");
  ASSERT_TRUE(curve.degreeElevate(1));
  // The tolerance is zero: the last point must equal the first, not just come near it.
  EXPECT_THAT(curve.controlPoints().back(), IsNear(curve.controlPoints().front(), 0.0));
}

TEST(DegreeElevation, LosesNoDigitsToCloseKnotsOrAHighDegree) {
  KOVABSpline3D const source = curveOn(12, {{0, 12}, {2e-8, 1}, {0.3, 2}, {0.3 + 2e-8, 1}, {1 - 2e-8, 1}, {1, 12}});
  KOVABSpline3D raised = source;
  ASSERT_TRUE(raised.degreeElevate(1));
  EXPECT_THAT(raised, TracesLike(source, 1e-14));
}

TEST(DegreeElevation, RefusesNoStepsAndACurveWithAGap) {
  KOVABSpline3D const whole = curveOf("unclamped");
  // The break at 1 has multiplicity 3 at degree 2, so the curve may jump there.
  KOVABSpline3D const torn = curveOn(2, {{-1, 1}, {0, 1}, {1, 3}, {2, 2}});
  for (auto [curve, steps] : {std::pair(whole, 0), std::pair(whole, -1), std::pair(torn, 1)}) {
    std::string const before = fingerprintOf(curve);
    EXPECT_FALSE(curve.degreeElevate(steps));
    EXPECT_EQ(fingerprintOf(curve), before);
  }
}

TEST(ClosedRationalSpline, KeepsItsShapeWhenItsEndWeightsDiffer) {
  forEverySpline([](auto const& source) {
    if (!source.isPeriodic()) return;
    auto uneven = source.Copy();
    uneven.clampEnds();
    // Doubling a weighted point changes its weight but not its place, so the spline stays closed
    // while its end weights differ.
    uneven.controlPoints().back() *= 2;
    Gk_Domain const domain = uneven.domain();

    auto raised = uneven;
    ASSERT_TRUE(raised.degreeElevate(1));
    expectOwnPartOf(uneven, domain, raised);
    for (double const from : {0.0, 0.37, 1.0})
      expectOwnPartOf(uneven, partOf(domain, from, from + 1), uneven.Copy().splitOpen(domain.locate(from)));
  });
}

TEST(ClosedRationalSpline, KeepsItsLastRowInElevationWhenNoFactorLeadsToIt) {
  KOVABSplinePolygon3D rows = knotForm("periodic clamped").net(knotForm("polyline"));
  // Only one point of the last row is doubled, so no single factor turns the first row into the
  // last.
  rows.controlPoints().back()[1] *= 2;
  KOVABSplinePolygon3D raised = rows;
  ASSERT_TRUE(raised.degreeElevate(1));
  expectOwnPartOf(rows, rows.domain(), raised);
}

}  // namespace
