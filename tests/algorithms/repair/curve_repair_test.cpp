/*
 * Exercises the repair of corners in B-spline curves: where spans meet at a knot of full
 * multiplicity, the control point between them is moved onto the chord of its neighbours, after
 * which a knot can go without changing the shape. The utility edits the curve it points to, so a
 * second one with another tolerance can judge the result. Fingerprints taken before and after show
 * what must stay untouched.
 */
#include <cmath>
#include <numbers>

#include "kova/algorithms/repair/KOVABSplineDiscUtil.h"

#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::SizeIs;

constexpr double tolerance = 1e-3;

/// A cubic of three Bezier spans, of lengths 1, 2 and 1.5, with corners at the control points 3 and 6.
KnotForm cornered(bool periodic = false, bool rational = false) {
  // The multiplicities equal the degree, so 12 knots go with 10 control points and adjoining spans
  // share one point. In the periodic form the seam joins points 0 and 9.
  return {"cornered", 3, {{0, 3}, {1, 3}, {3, 3}, {4.5, 3}}, periodic, rational};
}

/// The jump of the first homogeneous derivative between two parameters, each approached from inside its span.
template <int Dim>
double jumpOf(KOVABSplineDefOf<Dim> const& curve, double earlier, double later) {
  return (oracle::weighted(curve, std::nextafter(earlier, -1), 1) - oracle::weighted(curve, later, 1)).Length();
}

TEST(CurveRepair, RatiosMeasureTheOffsetAndTheTurn) {
  EXPECT_DOUBLE_EQ(KOVABSplineDiscUtil2D::getDeviationRatio({0, 0}, {1, 1}, {2, 0}), 0.5);
  // The middle point lies beyond the end of the chord, yet the ratio is still its distance to the
  // line, 1, over the chord length, 2.
  EXPECT_DOUBLE_EQ(KOVABSplineDiscUtil3D::getDeviationRatio({0, 0, 0}, {3, 1, 0}, {2, 0, 0}), 0.5);
  auto const withoutChord = [] { EXPECT_EQ(KOVABSplineDiscUtil2D::getDeviationRatio({0, 0}, {1, 1}, {1e-7, 0}), 0); };
  EXPECT_THAT(reportsOf(withoutChord), SizeIs(1));

  KOVABSplineDiscUtil3D const util(nullptr, tolerance);
  // The legs (2, 0, 0) and (1, 1, 0) meet at 45 degrees, whose sine is expected here. Turning
  // back, or a leg shorter than the tolerance, counts as 1.
  EXPECT_DOUBLE_EQ(util.getAngDeviationRatio({0, 0, 0}, {2, 0, 0}, {3, 1, 0}), std::numbers::sqrt2 / 2);
  EXPECT_EQ(util.getAngDeviationRatio({0, 0, 0}, {2, 0, 0}, {3, 0, 0}), 0);
  EXPECT_EQ(util.getAngDeviationRatio({0, 0, 0}, {2, 0, 0}, {1, 0.1, 0}), 1);
  EXPECT_EQ(util.getAngDeviationRatio({0, 0, 0}, {2, 0, 0}, {2 + tolerance / 2, 0, 0}), 1);
}

TEST(CurveRepair, AMovedPointLiesOnTheWeightedChordAndKeepsItsWeight) {
  KOVAWeightPoint2D moved({7, 7}, 5, true);
  // The weights 1 and 3 pull the point to (1*0 + 3*4) / (1 + 3) = 3 instead of the plain midpoint
  // 2.
  KOVABSplineDiscUtil2D::modifyBezPoints({{0, 0}, 1, true}, moved, {{4, 0}, 3, true}, 0.5);
  EXPECT_THAT(moved, IsNear(KOVAWeightPoint2D({3, 0}, 5, true), 1e-14));
}

TEST(CurveRepair, TheTweakSmoothsCornersAndLeavesSmoothJointsAlone) {
  for (bool const rational : {false, true}) {
    KOVABSplineDef3D curve = cornered(false, rational).curve<3>();
    KOVABSplineDiscUtil3D util(&curve, tolerance);
    EXPECT_FALSE(util.isG1AtAllKnotDegreeMultiplicities());
    util.makeG1BezFootTweak();
    EXPECT_TRUE(util.isG1AtAllKnotDegreeMultiplicities());
    // The points keep their weights, so a rational joint gets a common tangent direction while its
    // homogeneous derivative may still jump.
    if (!rational) {
      EXPECT_LT(jumpOf(curve, 1, 1) + jumpOf(curve, 3, 3), 1e-12);
    }

    // This point is on the chord at nine tenths, where spans of lengths 1 and 2 would need one
    // third for equal derivatives. A shared direction is enough for the tweak to leave it alone.
    curve.controlPoint(3) = 0.1 * curve.controlPoint(2) + 0.9 * curve.controlPoint(4);
    std::string const smooth = fingerprintOf(curve);
    util.makeG1BezFootTweak();
    EXPECT_EQ(fingerprintOf(curve), smooth);

    // Point 3 now lies past point 4, so the curve turns back there although its offset from the
    // line is zero.
    curve.controlPoint(3) = 1.5 * curve.controlPoint(4) - 0.5 * curve.controlPoint(2);
    EXPECT_FALSE(util.isG1AtAllKnotDegreeMultiplicities()) << "a cusp lies on its chord";
  }
}

TEST(CurveRepair, OnlyASeamWithinTheToleranceIsTweaked) {
  KOVABSplineDef2D curve = cornered(true).curve<2>();
  KOVAWeightPoint2D const seam = curve.controlPoint(0);
  KOVABSplineDiscUtil2D strict(&curve, tolerance);
  EXPECT_FALSE(strict.isG1AtSeam());
  strict.makeG1();
  EXPECT_EQ(curve.controlPoints().front(), seam);

  KOVABSplineDiscUtil2D lenient(&curve, 1);
  lenient.makeG1();
  EXPECT_TRUE(strict.isG1AtSeam());
  EXPECT_EQ(curve.controlPoints().front(), curve.controlPoints().back());
  EXPECT_LT(jumpOf(curve, 4.5, 0), 1e-12);

  KnotForm const twoPoints{"two points", 1, {{0, 1}, {1, 1}}, true};
  // None of these has a seam to smooth: one is open, one is periodic without clamped ends, and one
  // is a single line. Even the large tolerance must not make them pass.
  for (KnotForm const& form : {cornered(), knotForm("periodic unclamped"), twoPoints}) {
    curve = form.curve<2>();
    EXPECT_FALSE(lenient.isG1AtSeam()) << form;
  }
}

TEST(CurveRepair, KnotRemovalKeepsASmoothCurveAndItsSharers) {
  KOVABSplineDef3D source = cornered().curve<3>();
  KOVABSplineDiscUtil3D(&source, tolerance).makeG1BezFootTweak();
  std::string const before = fingerprintOf(source);

  KOVABSplineDef3D curve = source;
  KOVABSplineDiscUtil3D(&curve, tolerance).makeG1KnotRemoval();
  // One of the three knots goes at each joint. The shape survives because the tweak has already
  // made the derivatives on both sides equal.
  EXPECT_EQ(breaksOf(curve.knots()), "0*3 1*2 3*2 4.5*3");
  EXPECT_THAT(curve, TracesLike(source));
  EXPECT_EQ(fingerprintOf(source), before);
}

TEST(CurveRepair, KnotRemovalSparesRationalCurvesAndPolylines) {
  for (KnotForm const& form : {cornered(false, true), knotForm("polyline")}) {
    KOVABSplineDef3D curve = form.curve<3>();
    KOVABSplineDiscUtil3D(&curve, tolerance).makeG1KnotRemoval();
    EXPECT_EQ(fingerprintOf(curve), fingerprintOf(form.curve<3>())) << form;
  }
}

TEST(CurveRepair, APolylineBecomesOneOpenSegment) {
  KnotForm const doubleEnds{"double ends", 1, {{-1, 2}, {0, 1}, {3, 2}}, false};
  for (KnotForm const& form : {knotForm("rational polyline"), doubleEnds}) {
    KOVABSplineDef2D const source = form.curve<2>();
    KOVABSplineDef2D curve = source;
    // The flag is set on purpose, to show that the collapse to one segment clears it.
    curve.setPeriodicFlag(true);
    KOVABSplineDiscUtil2D(&curve, tolerance).removeFirstOrderKnots();
    EXPECT_EQ(breaksOf(curve.knots()), "-1 3");
    EXPECT_THAT(curve.controlPoints(),
                testing::ElementsAre(source.controlPoints().front(), source.controlPoints().back()));
    EXPECT_FALSE(curve.isPeriodic());
  }
}

TEST(CurveRepair, ASegmentShorterThanTheKnotToleranceKeepsItsSpan) {
  KOVABSplineDef2D curve = knotForm("polyline").curve<2>();
  // The two ends are now 1e-11 apart and must not be merged into a single break.
  curve.reparametrize({0, 1e-11});
  KOVABSplineDiscUtil2D(&curve, tolerance).removeFirstOrderKnots();
  EXPECT_EQ(curve.knots().breakCount(), 2);
}

TEST(CurveRepair, NullEmptyAndJointlessCurvesStayAsTheyAre) {
  KOVABSplineDef3D empty;
  KOVABSplineDef3D bezier = knotForm("bezier").curve<3>();
  for (KOVABSplineDef3D* const curve : std::initializer_list<KOVABSplineDef3D*>{nullptr, &empty, &bezier}) {
    KOVABSplineDiscUtil3D util(curve, tolerance);
    util.makeG1();
    util.removeFirstOrderKnots();
    EXPECT_FALSE(util.isG1AtSeam());
    // Without joints the check holds trivially, whereas a null curve answers false.
    EXPECT_EQ(util.isG1AtAllKnotDegreeMultiplicities(), curve != nullptr);
  }
  EXPECT_EQ(fingerprintOf(empty), fingerprintOf(KOVABSplineDef3D()));
  EXPECT_EQ(fingerprintOf(bezier), fingerprintOf(knotForm("bezier").curve<3>()));
}

TEST(CurveRepair, ACurveWithTooFewPointsForItsKnotsStaysAsItIs) {
  for (bool const periodic : {false, true}) {
    KOVABSplineDef3D curve = cornered(periodic).curve<3>();
    // The knots still call for ten points, so both checks must answer false and neither repair may
    // write a point.
    curve.controlPoints().endShrink(2);
    std::string const before = fingerprintOf(curve);
    KOVABSplineDiscUtil3D util(&curve, tolerance);
    EXPECT_FALSE(util.isG1AtSeam() || util.isG1AtAllKnotDegreeMultiplicities());
    util.makeG1BezFootTweak();
    util.makeG1();
    EXPECT_EQ(fingerprintOf(curve), before) << periodic;
  }
}

}  // namespace
