/*
 * Joins two curves into one and checks domain, shape and breaks of the result. The curves mostly
 * come from cutting a known spline, so that the source itself is the expected answer. The merged
 * curve keeps the parameters of the first curve; the second is shifted to fit, raised in degree or
 * reversed as needed, and neither input may change.
 */
#include "kova/algorithms/editing/KOVABSplineMergeUtil.h"
#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"

#include "algorithms/editing/editing_laws.h"
#include "support/cox_de_boor.h"
#include "support/points.h"

namespace {

constexpr double tolerance = 1e-9;

template <class Curve>
Curve reversedIf(bool reverse, Curve curve) {
  if (reverse) curve.reverse();
  return curve;
}

// Cuts the source at 45 percent of the stretch, makes the halves differ in weight and degree, and
// expects the source back for each order and direction of the two.
template <int Dim>
void expectHalvesMergeAgain(KOVABSplineOf<Dim> const& source) {
  // Part of a period only: the halves of a closed curve meet at both ends.
  Gk_Domain const whole = partOf(source.domain(), 0, source.isPeriodic() ? 0.9 : 1);
  double const joint = whole.locate(0.45);
  KOVABSplineSplitUtilOf<Dim> cutter(source);
  KOVABSplineOf<Dim> low = cutter.subset({whole.low(), joint});
  KOVABSplineOf<Dim> high = cutter.subset({joint, whole.high()});
  // One common factor on the weighted points keeps the curve but makes the weights of the halves
  // disagree at the joint.
  low.controlPoints() *= 2.5;
  high.degreeElevate(2);

  for (bool const lowFirst : {true, false}) {
    for (bool const reverseFirst : {false, true}) {
      for (bool const reverseSecond : {false, true}) {
        SCOPED_TRACE(testing::Message() << lowFirst << reverseFirst << reverseSecond);
        auto const first = reversedIf(reverseFirst, lowFirst ? low : high);
        auto second = reversedIf(reverseSecond, lowFirst ? high : low);
        // Takes the second curve's parameters away from the joint, so merge has to place them next
        // to the first curve's.
        second.apply(Gk_LinMap(1, 7));
        std::string const before = fingerprintOf(first) + fingerprintOf(second);

        // The result runs in the direction of the second curve, with the parameters of the first.
        auto const merged =
            reversedIf(reverseSecond, KOVABSplineMergeUtilOf<Dim>(first, second).merge(false, tolerance));
        EXPECT_THAT(merged.domain(), RunsFromTo(whole.low(), whole.high()));
        EXPECT_THAT(merged, TracesLike(source));
        EXPECT_TRUE(isFullyClamped(merged) && !merged.isPeriodic());
        EXPECT_EQ(fingerprintOf(first) + fingerprintOf(second), before);
      }
    }
  }
  EXPECT_THAT(KOVABSplineMergeUtilOf<Dim>(low, high).merge(true, tolerance), TracesLike(source));
}

TEST(Merge, JoinsTwoHalvesWhateverTheirOrderDirectionDegreeAndWeights) {
  for (KnotForm const& form : knotForms()) {
    SCOPED_TRACE(form);
    expectHalvesMergeAgain<2>(form.curve<2>());
    expectHalvesMergeAgain<3>(form.curve<3>());
  }
}

TEST(Merge, FlagsAClosedResultAndTriesTheStartOfTheFirstCurveFirst) {
  KOVABSpline3D const loop = curveOf("rational periodic unclamped");
  KOVABSplineSplitUtilWeight3D cutter(loop);
  KOVABSplineMergeUtil3D halves(cutter.subset({0, 4}), cutter.subset({4, 10}));
  // The halves meet at both ends, so two joints are possible. In order, the second half of length
  // 6 follows 0 to 4 and the domain ends at 10; otherwise it goes before the first and the domain
  // starts at -6.
  for (bool const inOrder : {true, false}) {
    KOVABSpline3D const merged = halves.merge(inOrder, tolerance);
    EXPECT_TRUE(merged.isPeriodic());
    EXPECT_THAT(merged.domain(), RunsFromTo(inOrder ? 0 : -6, inOrder ? 10 : 4));
    EXPECT_THAT(merged, TracesLike(loop));
  }
  EXPECT_THAT(KOVABSplineMergeUtil3D(loop, loop).merge(true, tolerance), TracesLike(loop));
}

TEST(Merge, JoinsEndsThatMissMidwayWithTheWeightOfTheSecondCurve) {
  KOVABSpline3D const first = curveOf("rational bezier");
  KOVABSpline3D second = curveOf("polyline");
  second.Transform(sampleSimilarity(), false);
  second.controlPoints() *= 2;
  KOVABSpline3D const merged = KOVABSplineMergeUtil3D(first, second).merge(false, tolerance);
  // The polyline's breaks -1, 0.5, 1 and 3 move by 4 so that it starts at 3, and they get four
  // knots each as it is raised to the degree of the first curve.
  EXPECT_EQ(breaksOf(merged.knots()), "1*4 3*4 4.5*4 5*4 7*4");
  KOVAPoint3D const midway = (oracle::point(first, 3) + oracle::point(second, -1)) / 2;
  EXPECT_THAT(oracle::weighted(merged, 3), IsNear(KOVAWeightPoint3D(midway, 2, true), 1e-13));
}

TEST(Merge, IsEmptyWhenACurveIsEmptyOrCannotBeElevated) {
  // The other unfit curve has three knots at an inner break although its degree is 2.
  for (KOVABSpline3D const& unfit : {KOVABSpline3D(), curveOn(2, {{0, 2}, {1, 3}, {2, 2}})})
    EXPECT_TRUE(KOVABSplineMergeUtil3D(curveOf("clamped"), unfit).merge(false, tolerance).controlPoints().empty());
}

TEST(Merge, KeepsTheBreaksOfACurveThatIsShorterThanTheKnotTolerance) {
  KOVABSpline3D const first = knotForm("clamped").curve<3>();
  KOVABSpline3D second = first;
  second.reparametrize({0, 1e-10});
  KOVABSpline3D const merged = KOVABSplineMergeUtil3D(first, second).merge(true, Gk_Def::FuzzPos);
  // The joint is counted once: five breaks in each curve give nine. The second curve's breaks are
  // closer together than the knot tolerance and must not collapse.
  EXPECT_EQ(merged.knots().breakCount(), 2 * first.knots().breakCount() - 1);
}

}  // namespace
