/*
 * Fits lines and circles to lists of points and checks what comes back, then checks the angle map
 * on its own. A fitter that refuses its points returns an invalid handle. A snapper, if one is
 * passed, brings its tolerance through the `Gk_SnapSys` given to `setCntl` and may pull the result
 * onto its own point or direction. Without one, the tests stray by twice `Gk_Def::FuzzPos` to
 * force a refusal.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "kova/curves/fitting/KOVAEllipseUtil.h"
#include "kova/curves/fitting/KOVALineUtil.h"
#include "kova/curves/snapping/gk_snapsys.h"

#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::SizeIs;

// The axes are at right angles, as -4 + 2 + 2 = 0, and both have length 3.
KOVAPoint3D const center(1, -2, 3), xAxis(2, 1, 2), yAxis(-2, 2, 1);  // a circle of radius 3

KOVAPolygon3D pointsOnTheCircle(double sweep) {
  KOVAPolygon3D points;
  for (int i = 0; i <= 12; ++i)
    points.add(center + std::cos(sweep * i / 12) * xAxis + std::sin(sweep * i / 12) * yAxis);
  return points;
}

TEST(FitLine, FindsTheLineUnlessAPointStrays) {
  // The last point equals the first, so the chord between those two gives no direction.
  KOVAPolygon3D points{center, center + xAxis, center + 2 * xAxis, center + 5 * xAxis, center};
  KOVALine3DHandle const line = KOVALineUtil3D::fitLine(points, nullptr);
  ASSERT_TRUE(line.IsValid());
  EXPECT_EQ(line->rootPoint(), center);
  EXPECT_THAT(line->direction(), IsNear(xAxis / 3, 1e-15));

  points[1] += 2 * Gk_Def::FuzzPos * yAxis.Normalize();
  EXPECT_FALSE(KOVALineUtil3D::fitLine(points, nullptr).IsValid());
  // Comparisons with NaN are false, so a check that only looks for a distance above the tolerance
  // would let this point pass.
  points[1][0] = notANumber;
  EXPECT_FALSE(KOVALineUtil3D::fitLine(points, nullptr).IsValid());

  for (KOVAPolygon3D const& tooFew : {KOVAPolygon3D(), {center}, {center, center}, {center, center, center}})
    EXPECT_FALSE(KOVALineUtil3D::fitLine(tooFew, nullptr).IsValid());
}

TEST(FitLine, TakesItsToleranceAndItsEndsFromTheSnapper) {
  Gk_SnapSys policy(0.25, 0.25, false);
  KOVAPointSnapper3D toOrigin({});
  toOrigin.setCntl(&policy);
  // The first point snaps to the origin, so the line is the x axis and the middle point lies
  // exactly 0.25 off it, which is still accepted.
  KOVALine3DHandle const line = KOVALineUtil3D::fitLine({{0, 0.1, 0}, {1, 0.25, 0}, {2, 0, 0}}, &toOrigin);
  ASSERT_TRUE(line.IsValid());
  EXPECT_EQ(line->rootPoint(), KOVAPoint3D());

  // A chord below the snapper's tolerance makes a line in the plane only.
  KOVASnapper2D flat;
  flat.setCntl(&policy);
  EXPECT_TRUE(KOVALineUtil2D::fitLine({{1, 0}, {1.1, 0}, {1, 0}}, &flat).IsValid());
  EXPECT_FALSE(KOVALineUtil3D::fitLine({{1, 0, 0}, {1.1, 0, 0}, {1, 0, 0}}, &toOrigin).IsValid());
}

TEST(FitCircle, FindsTheCircleOfAnArcOrALoopUnlessAPointStrays) {
  for (double const sweep : {0.5, 4.0, 2 * pi - 0.01, 2 * pi, -2.0}) {
    SCOPED_TRACE(sweep);
    KOVAPolygon3D points = pointsOnTheCircle(sweep);
    KOVAEllipse3DHandle const circle = KOVAEllipseUtil::fitCircle(points, nullptr);
    ASSERT_TRUE(circle.IsValid());
    EXPECT_THAT(circle->center(), IsNear(center, 1e-12));
    EXPECT_THAT(circle->majorAxis(), IsNear(xAxis, 1e-12));
    EXPECT_THAT(circle->minorAxis(), IsNear(sweep > 0 ? yAxis : -yAxis, 1e-12));

    points[2] += 2 * Gk_Def::FuzzPos * (points[2] - center).Normalize();
    EXPECT_FALSE(KOVAEllipseUtil::fitCircle(points, nullptr).IsValid());
  }
}

TEST(FitCircle, SnapsTheNormalAndTheCentre) {
  Gk_SnapSys policy(0.01, 0.01, false);
  KOVASnapperStack3D snapper;
  snapper.push(new KOVAPointSnapper3D({}));
  snapper.push(new KOVAUnitVectorSnapper3D({0, 0, 1}));
  snapper.setCntl(&policy);
  // The circle through these points is tilted by about 0.001 and centred about 0.003 from the
  // origin. Both are below 0.01, so the normal and the centre snap.
  KOVAEllipse3DHandle const circle = KOVAEllipseUtil::fitCircle({{2, 0, 0}, {0, 2.003, 0.002}, {-2, 0, 0}}, &snapper);
  ASSERT_TRUE(circle.IsValid());
  EXPECT_EQ(circle->center(), KOVAPoint3D());
  EXPECT_EQ(circle->minorAxis(), KOVAPoint3D(0, 2, 0));
}

TEST(FitCircle, RefusesTooFewPointsQuietlyAndALineOrAnEllipseAloud) {
  EXPECT_FALSE(KOVAEllipseUtil::fitCircle({center, xAxis}, nullptr).IsValid());
  EXPECT_FALSE(KOVAEllipseUtil::fitCircle({center, xAxis, center}, nullptr).IsValid());
  auto const reports = reportsOf([] {
    EXPECT_FALSE(KOVAEllipseUtil::fitCircle({xAxis, 2 * xAxis, 3 * xAxis}, nullptr).IsValid());
    EXPECT_FALSE(KOVAEllipseUtil::fitEllipse({0, 0, 1}, pointsOnTheCircle(1), nullptr).IsValid());
  });
  EXPECT_THAT(reports, SizeIs(2));
}

TEST(MapAngle, JoinsTheHalfAngleTangentsOfItsPieces) {
  struct Case {
    double angle, halfTurns, expected;
  };
  // Each half turn is a piece that runs from -1 to 1, and the next one lies 2 higher: 2.5 half
  // turns out of 4 is the middle of the third piece, 2 * 2 + 0 = 4.
  for (Case const& c :
       {Case{0, 1, -1}, {0.5, 1, 0}, {1, 1, 1}, {0, 2, -1}, {1, 2, 1}, {1.5, 2, 2}, {2, 2, 3}, {2.5, 4, 4}, {4, 4, 7}})
    EXPECT_NEAR(KOVAEllipseUtil::mapAngle(1 + c.angle * pi, Gk_Domain(1, 1 + c.halfTurns * pi)), c.expected, 1e-12);

  EXPECT_TRUE(std::isfinite(KOVAEllipseUtil::mapAngle(1e299, Gk_Domain(0, 1e300))));
  EXPECT_EQ(KOVAEllipseUtil::mapAngle(2, Gk_Domain(0, infinity)), 2);
}

}  // namespace
