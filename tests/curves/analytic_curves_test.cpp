// Lines, ellipses, and conic arcs as B-splines.

#include <cmath>

#include "kova/curves/gk_nurbsconic.h"

#include "curves/sample_curves.h"
#include "support/cox_de_boor.h"
#include "support/numbers.h"
#include "support/reports.h"

namespace {

using testing::DoubleNear;
using testing::Pointwise;
using testing::SizeIs;

TEST(Line, RunsByArcLengthIn3DAndByItsDirectionIn2D) {
  // The spatial line normalizes its direction, so parameter 1 lies one unit on, at z = 4; the
  // former length 2 survives as the scale of the parameter map. The planar line keeps the
  // direction as its unit, which makes the interval from 0 to 3 measure 6.
  KOVALine3D const spatial({1, 2, 3}, {0, 0, 2});
  EXPECT_EQ(spatial.eval(1, nullptr), KOVAPoint3D(1, 2, 4));
  // The point need not lie on the line: its foot is at z = 7, four units from the root.
  EXPECT_EQ(spatial.invert({5, 5, 7}, nullptr), 4);
  EXPECT_EQ(spatial.length({0, 3}), 3);
  EXPECT_EQ(spatial.GetParamMap().scale(), 2);
  EXPECT_TRUE(spatial.principalRange().isUnbounded() && spatial.getDomain().isUnbounded());

  KOVALine2D const planar({0, 0}, {2, 0});
  EXPECT_EQ(planar.eval(1, nullptr), KOVAPoint2D(2, 0));
  EXPECT_EQ(planar.invert({3, 1}, nullptr), 1.5);
  EXPECT_EQ(planar.length({0, 3}), 6);
  EXPECT_EQ(textOf([&](auto& out) { planar.dump(out); }), "Line : \n  RootPoint: (0, 0)\n  Direction: (2, 0)\n");
}

TEST(Line, BecomesOneSegmentAndAddsItToABox) {
  KOVALine3D const line({1, 2, 3}, {0, 0, 2});
  KOVABSplineDef3D const segment = line.bspline({0, 3});
  EXPECT_EQ(segment.degree(), 1);
  EXPECT_EQ(breaksOf(segment.knots()), "0 3");
  EXPECT_EQ(line.partition({0, 3}).degree(), 1);
  EXPECT_EQ(breaksOf(line.partition({0, 3})), "0 3");

  KOVALine2D const planar({1, 2}, {0, 2});
  KOVABSplineDef2D const planarSegment = planar.bspline({-1, 4});
  EXPECT_EQ(planarSegment.degree(), 1);
  EXPECT_EQ(planar.partition({-1, 4}).degree(), 1);
  EXPECT_EQ(breaksOf(planar.partition({-1, 4})), "-1 4");
  EXPECT_EQ(breaksOf(planarSegment.knots()), "-1 4");
  EXPECT_EQ(segment.controlPoint(1), KOVAWeightPoint3D({1, 2, 6}, 1, true));

  KOVABox3D box;
  box.ExtendTo({-9, 2, 4});
  // The line extends the box it is given, so the point taken in before still sets the low x of -9.
  line.GetBoundingBox({0, 3}, box);
  EXPECT_EQ(box.low(), KOVAPoint3D(-9, 2, 3));
  EXPECT_EQ(box.high(), KOVAPoint3D(1, 2, 6));
}

TEST(Line, MeetsAnotherOfItsPlane) {
  // The second line reaches y = 0 two steps back, at (7, 6) - 2 · (3, 3) = (1, 0).
  EXPECT_EQ(KOVALineDef3D::intersectPlanarLines({0, 0, 1}, {{0, 0, 0}, {2, 0, 0}}, {{7, 6, 0}, {3, 3, 0}}),
            KOVAPoint3D(1, 0, 0));
  // Lines that miss each other meet halfway.
  EXPECT_EQ(KOVALineDef3D::intersectPlanarLines({0, 0, 1}, {{0, 0, 0}, {1, 0, 0}}, {{1, 6, 2}, {0, 3, 0}}),
            KOVAPoint3D(1, 0, 1));
}

TEST(Ellipse, DescribesItself) {
  KOVAEllipse3D ellipse({1, 1, 0}, {3, 0, 0}, {0, 1, 0});
  EXPECT_THAT(ellipse.eval(pi / 2, nullptr), IsNear(KOVAPoint3D(1, 2, 0), 1e-15));
  EXPECT_EQ(ellipse.radiusRatio(), 1.0 / 3);
  // Radii that differ by 5e-7 count as equal, and the ratio is exactly 1.
  EXPECT_EQ(KOVAEllipseDef2D({}, {2, 0}, {0, 2 + 5e-7}).radiusRatio(), 1);
  EXPECT_THAT(ellipse.principalRange(), RunsFromTo(0, 2 * pi));
  EXPECT_EQ(ellipse.partition({1, 2.5}).degree(), 1);
  EXPECT_EQ(breaksOf(ellipse.partition({1, 2.5})), "1 2.5");
  EXPECT_EQ(textOf([&](auto& out) { out << ellipse; }),
            "Ellipse: \n  Center: (1, 1, 0)\n  Major: (3, 0, 0)\n  Minor: (0, 1, 0)\n");
  // An arc length is not available for an ellipse: the call reports once and returns 0.
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(ellipse.length({0, 1}), 0); }), SizeIs(1));
  ellipse.reverseMinorAxis();
  EXPECT_EQ(ellipse.normal(), KOVAPoint3D(0, 0, -1));
}

TEST(Ellipse, InvertsToTheNearestPointFromAnywhere) {
  // The shapes include a minor axis longer than the major one, a circle, and a near circle, where
  // the nearest point is poorly determined.
  for (auto const& [a, b] : {std::pair(3.0, 1.0), {1, 3}, {10, 1}, {2, 2}, {2, 1.999}}) {
    KOVAEllipse3D const ellipse({}, {a, 0, 0}, {0, b, 0});
    std::vector<KOVAPoint3D> dense;
    for (int i = 0; i < 1000; ++i) dense.push_back(ellipse.eval(2 * pi * i / 1000, nullptr));
    // The grid holds the centre and points of both axes, inside and outside.
    for (double const x : {-14.9, -1.0, 0.0, 1e-9, 1.0, 2.6, 9.95}) {
      for (double const y : {-4.0, -0.6, 0.0, 1e-9, 1.0}) {
        KOVAPoint3D const point(x, y, 0.25);
        double nearest = infinity;
        for (KOVAPoint3D const& other : dense) nearest = std::min(nearest, point.DistanceTo(other));
        double const t = ellipse.invert(point, nullptr);
        // The samples may miss the true nearest point but can never beat it, so the answer has to
        // be at least as near as the best of them, apart from rounding.
        EXPECT_LE(point.DistanceTo(ellipse.eval(t, nullptr)), nearest + 1e-12) << a << " by " << b << " from " << point;
        EXPECT_LE(std::abs(t), pi);
      }
    }
  }
}

TEST(Ellipse, WithSkewAxesStillInvertsItsOwnPoints) {
  // The axes are not perpendicular, so distances in the axis frame differ from real ones; points
  // on the curve must still give back their own parameter.
  KOVAEllipse3D const skew({}, {3, 0, 0}, {0.2, 1, 0});
  for (double const t : {-2.5, -1.0, 0.3, 2.0}) EXPECT_NEAR(skew.invert(skew.eval(t, nullptr), nullptr), t, 1e-10);
}

TEST(Ellipse, InvertsItsOwnPointsAtAnySize) {
  // Squares of these radii still fit a double, but fourth powers do not: 1e150 overflows and
  // 1e-150 vanishes, so the inversion has to work without such products or scale first.
  for (double const radius : {1e-150, 1e-30, 1e30, 1e77, 1e150}) {
    for (KOVAEllipse3D const& ellipse : {KOVAEllipse3D({radius, 0, 0}, {radius, 0, 0}, {0, radius, 0}),
                                         KOVAEllipse3D({}, {0, 0, 3 * radius}, {radius, 0, 0})}) {
      for (double const t : {-3.0, -0.5, 0.7, 2.9}) {
        EXPECT_NEAR(ellipse.invert(ellipse.eval(t, nullptr), nullptr), t, 1e-12) << "radius " << radius;
      }
    }
  }
}

TEST(Ellipse, HasTheBoxOfDenseSamples) {
  KOVAEllipse3DHandle const throughTheOrigin = new KOVAEllipse3D({-2, 0, 0}, {2, 0, 0}, {0, 1, 0});
  for (KOVAEllipse3DHandle const& ellipse : {sampleEllipse(3, 1), throughTheOrigin}) {
    for (Gk_Domain const& arc : {Gk_Domain(0, pi / 2), {0, 2 * pi}, {1, 1.5}, {-9, -5}, {5, 8}}) {
      KOVABox3D box, dense;
      // Unlike the line, the ellipse replaces the box's contents, so this far point must be gone
      // afterwards.
      box.ExtendTo({99, 99, 99});
      ASSERT_TRUE(ellipse->GetBoundingBox(arc, box).IsSuccess());
      for (int i = 0; i <= 2000; ++i) dense.ExtendTo(ellipse->eval(arc.locate(i / 2000.0), nullptr));
      // A full turn in 2000 steps misses an extreme by at most about 0.0016 radians, which at
      // radius 3 costs some 4e-6, below the tolerance.
      EXPECT_THAT(box.low(), IsNear(dense.low(), 1e-5)) << arc;
      EXPECT_THAT(box.high(), IsNear(dense.high(), 1e-5)) << arc;
    }
  }
}

TEST(ConicArcs, TheBSplineIsTheEllipse) {
  KOVAEllipse3DHandle const ellipse = sampleEllipse(3, 1);
  for (double const maxAngle : {pi / 2, 0.4}) {
    KOVANurbsConicCurve3D const conic{{maxAngle}};
    // The arcs cover a full turn, a negative start, a tiny piece and more than two turns.
    for (Gk_Domain const& arc : {Gk_Domain(0, 2 * pi), {0, 1}, {-2, 2.5}, {7, 7.001}, {-10, 5}}) {
      SCOPED_TRACE(testing::Message() << arc << " in arcs of " << maxAngle);
      KOVABSplineDef3D const spline = conic.bspline(ellipse, arc);
      // Neighbouring arcs share their joint, so each adds four points after the first. From -10 to
      // 5 in quarter turns, 15 / (π / 2) = 9.55 gives 10 arcs and 41 points.
      ASSERT_EQ(spline.controlPoints().size(), 4 * conic.numArcs(arc) + 1);
      EXPECT_THAT(spline.domain(), RunsFromTo(conic.mapAngle(arc.low(), arc), conic.mapAngle(arc.high(), arc)));
      for (int i = 0; i <= 24; ++i) {
        double const angle = arc.locate(i / 24.0);
        // The spline does not run by the angle, so the same place needs mapAngle to be found on
        // it, and mapParam must lead back to the angle.
        double const t = conic.mapAngle(angle, arc);
        EXPECT_THAT(oracle::point(spline, t), IsNear(ellipse->eval(angle, nullptr), 1e-13));
        EXPECT_NEAR(conic.mapParam(t, spline.knots()), angle, 1e-13);
      }
    }
  }
}

TEST(ConicArcs, CutAnIntervalIntoEqualArcs) {
  Gk_NurbsConic const conic;
  EXPECT_EQ(conic.numArcs({0, 2 * pi}), 4);
  EXPECT_EQ(conic.numArcs({0, pi / 2}), 1);
  // The limit itself still fits in one arc, but the next larger double already needs two; no
  // tolerance is applied.
  EXPECT_EQ(conic.numArcs({0, std::nextafter(pi / 2, 2)}), 2);

  double const end = 1 + std::pow(std::tan(pi / 8), 2);
  EXPECT_THAT(conic.angles({0, pi}), Pointwise(DoubleNear(1e-15), {0.0, pi / 4, pi / 2, 3 * pi / 4, pi}));
  EXPECT_THAT(conic.weights({0, pi}), Pointwise(DoubleNear(1e-15), {end, 0.0, 1.0, 0.0, end, 0.0, 1.0, 0.0, end}));
  // Each quarter turn spans 2 · tan(π / 8) = 0.8284 in the parameter, and the middle of the first
  // arc keeps its angle, π / 4. The start is therefore 0.7854 - 0.4142 = 0.3712. The 11 knots fit
  // the 9 weights at degree 3, as 9 + 3 - 1.
  EXPECT_EQ(breaksOf(conic.paramPrtn({0, pi})), "0.371184601*3 0.7853981634 1.199611726*3 1.613825288 2.028038851*3");
}

TEST(ConicArcs, MoveAnAngleOneTurnAndOnlyOnAFullTurn) {
  Gk_NurbsConic const conic;
  Gk_Domain const turn(0, 2 * pi);
  double const arcSpan = 2 * std::tan(pi / 8);
  // On a full turn the angle moves up to 7π / 4, the middle of the fourth arc, three spans after
  // the first.
  EXPECT_NEAR(conic.mapAngle(-pi / 4, turn), pi / 4 + 3 * arcSpan, 1e-14);
  // Two turns too many are reduced by one only, so the result stays a whole turn, four spans,
  // beyond the first middle.
  EXPECT_NEAR(conic.mapAngle(pi / 4 + 4 * pi, turn), pi / 4 + 4 * arcSpan, 1e-14);
  // A half turn does not close, so the angle is not moved and falls one span before the first
  // middle.
  EXPECT_NEAR(conic.mapAngle(-pi / 4, {0, pi}), pi / 4 - arcSpan, 1e-14);
  EXPECT_EQ(conic.mapAngle(infinity, turn), infinity);
  EXPECT_EQ(conic.mapParam(-infinity, conic.paramPrtn(turn)), -infinity);
  // Doubles near 1e12 lie about 1e-4 apart, so the way there and back can only be held to a coarse
  // tolerance.
  EXPECT_NEAR(conic.mapParam(conic.mapAngle(1e12, {0, pi}), conic.paramPrtn({0, pi})), 1e12, 1e-2);
}

TEST(ConicArcs, AnIntervalWithoutArcsGivesNothing) {
  Gk_NurbsConic const conic;
  // Besides unbounded, empty, reversed and NaN intervals, two finite ones fail: near 1e17 doubles
  // are 16 apart, too coarse for quarter turns, and 1e15 would need more arcs than a 32-bit int
  // can count. The maps then return their argument unchanged, and the spline comes back with
  // degree 0.
  for (Gk_Domain const& interval :
       {Gk_Domain(), {1, 1}, {2, 1}, {0, infinity}, {-infinity, 0}, {0, notANumber}, {1e17, 1e17 + 64}, {0, 1e15}}) {
    SCOPED_TRACE(testing::Message() << interval);
    EXPECT_EQ(conic.numArcs(interval), 0);
    EXPECT_TRUE(conic.angles(interval).empty() && conic.weights(interval).empty());
    EXPECT_EQ(conic.paramPrtn(interval).breakCount(), 0);
    EXPECT_EQ(conic.mapAngle(0.3, interval), 0.3);
    EXPECT_EQ(conic.mapParam(0.3, conic.paramPrtn(interval)), 0.3);
    EXPECT_EQ(sampleEllipse(3, 1)->bspline(interval).degree(), 0);
  }
  // An interval of positive length can also be too short to give a spline.
  EXPECT_EQ(sampleEllipse(3, 1)->bspline({1, 1 + 3e-10}).degree(), 0);
}

}  // namespace
