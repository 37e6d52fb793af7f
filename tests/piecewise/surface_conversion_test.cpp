/*
 * Checks the conversion of spline nets into surfaces of patches and back again. The nets come from
 * a table of knot forms, from forms written out in a test, or from the corpus. Polynomial nets
 * have to be met at equal parameters, so they are compared directly with reference points or with
 * the source. Rational nets are only approximated, so they go through expectThroughSamples, which
 * settles whether the parameter may shift before it looks for the source's samples on the surface.
 * Several tests take a fingerprint of the source before and after, because a conversion must not
 * write into its input.
 */
#include <algorithm>
#include <iterator>

#include "kova/foundation/KOVATPolygonUtil.h"
#include "kova/piecewise/glib_bs_surf.h"
#include "kova/piecewise/glib_bsnetutil.h"

#include "piecewise/patches.h"
#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/points.h"

namespace {

using Net = KOVABSplineNetDef3D;

// Weights in either direction count. The two corpus tests split the records by this, so each
// record is checked by exactly one of them.
bool isRational(Net const& net) { return net.isURational() || net.isVRational(); }

// Keeps the forms that are polynomial in u and clears the flag in v, which changes only the loop's
// own copy.
std::vector<NetForm> polynomialForms() {
  std::vector<NetForm> forms;
  for (NetForm form : netForms()) {
    if (form.u.rational) continue;
    form.v.rational = false;
    forms.push_back(form);
  }
  // At degree 7 the single knot at 0.3 leaves six continuous derivatives and the fourfold one at
  // 0.5 leaves three.
  forms.push_back({{"degree 7", 7, {{-1, 7}, {0.3, 1}, {0.5, 4}, {2, 7}}, false}, knotForm("clamped")});
  return forms;
}

/// The parameters that cut every span into degree + 1 steps, without those too crowded to be told apart.
std::vector<double> samplesOf(Gk_Partition const& knots) {
  std::vector<double> const all = stepsThrough(knots, knots.degree() + 1);
  std::vector<double> samples;
  // A step counts itself, so 1 means that it has no neighbour within `FuzzKnot`. Both members of a
  // close pair are dropped: of 0, 0.5, 0.5 + FuzzKnot / 2 and 1, only 0 and 1 stay. The binary
  // searches need the steps in ascending order.
  std::copy_if(all.begin(), all.end(), std::back_inserter(samples), [&](double t) {
    return std::upper_bound(all.begin(), all.end(), t + Gk_Def::FuzzKnot) -
               std::lower_bound(all.begin(), all.end(), t - Gk_Def::FuzzKnot) ==
           1;
  });
  return samples;
}

/// The control curves of a rational net, along a direction in which its weights vary.
std::vector<KOVABSplineDef3D> weightedCurvesOf(Net const& net) {
  // A net whose weights vary only in v is transposed, so that the curves can be taken along u in
  // both cases.
  GLIB_BSNetUtil3 const turned(net.isURational() ? net : net.transpose());
  std::vector<KOVABSplineDef3D> curves;
  for (int j = 0; j < turned.vSize(); ++j) curves.push_back(turned.uBSpline(j));
  return curves;
}

/// Whether a rational net is approximated by chord length: its weights vary one way only, and by enough to make its
/// control curves rational. Weights on either side of 1 may be told from each other but not from 1.
bool changesItsParameter(Net const& net) {
  // Weights that vary both ways keep the parameter, whatever the single curves look like.
  if (net.isURational() && net.isVRational()) return false;
  return std::ranges::any_of(weightedCurvesOf(net), &KOVABSplineDef3D::isRational);
}

/// Whether a rational net makes no step longer than `FuzzPos` in the direction of its weights, and so stands for an
/// edge.
bool hasNoWidth(Net const& net) {
  // Every curve has to be collapsed, since a single one with some length gives the net a width.
  return std::ranges::all_of(weightedCurvesOf(net), [](KOVABSplineDef3D const& curve) {
    return KOVATPolygonUtil3D::isCollapsed(curve.controlPoints(), Gk_Def::FuzzPos);
  });
}

/// Checks that the pieces of a rational net run through its samples: at a joint each, in their order, if it changes
/// its parameter, else at equal parameters.
void expectThroughSamples(Net const& source, double tolerance) {
  std::string const before = fingerprintOf(source);
  GLIB_PP_Surf const surface(source);
  EXPECT_EQ(fingerprintOf(source), before);
  auto const [uRange, vRange] = surface.GetUVBox();
  EXPECT_THAT(source.span().uDomain(), RunsFromTo(uRange.m_Start, uRange.m_End));
  EXPECT_THAT(source.span().vDomain(), RunsFromTo(vRange.m_Start, vRange.m_End));

  // If the weights vary both ways, u is taken. The joints then go unused, because such a net keeps
  // its parameter.
  int const axis = source.isURational() ? 0 : 1;
  // The start of the first patch and the end of each one along the axis, so n patches give n + 1
  // joints. The first row or column stands for the others.
  std::vector<double> joints{(axis == 0 ? uRange : vRange).m_Start};
  for (int i = 0; i < (axis == 0 ? surface.NumU() : surface.NumV()); ++i)
    joints.push_back((axis == 0 ? surface.GetPatch(i, 0) : surface.GetPatch(0, i))->GetInterval(axis).m_End);

  std::vector<double> const others = samplesOf(source.knotsAlong(1 - axis));
  // The greatest distance between the source's iso line at `sample` and the surface's at `t`. The
  // other parameter is the same on both sides, as only the weighted direction may shift.
  auto const gap = [&](double sample, double t) {
    double greatest = 0;
    for (double const other : others) {
      KOVAPoint3D const expected =
          source.eval(axis == 0 ? KOVAPoint2D(sample, other) : KOVAPoint2D(other, sample)).GetCoords();
      GLIB_Point const found = axis == 0 ? pointAt(surface, t, other) : pointAt(surface, other, t);
      greatest = std::max((found - expected).Length(), greatest);
    }
    return greatest;
  };
  bool const keepsParameter = !changesItsParameter(source);
  // Along such an edge each step may be up to `FuzzPos` long without counting as length, so the
  // allowance grows with the number of points.
  if (!keepsParameter && hasNoWidth(source)) tolerance += source.knotsAlong(axis).pointCount() * Gk_Def::FuzzPos;
  // Declared outside the loop so that each search resumes at the joint found last. This enforces
  // the order of the samples, while two neighbouring samples may still share a joint.
  auto joint = joints.begin();
  for (double const sample : samplesOf(source.knotsAlong(axis))) {
    if (keepsParameter) {
      ASSERT_LE(gap(sample, sample), tolerance) << "at " << sample;
    } else {
      joint = std::find_if(joint, joints.end(), [&](double t) { return gap(sample, t) <= tolerance; });
      // A failure leaves only this function, so the calling test goes on with its next net.
      ASSERT_NE(joint, joints.end()) << "no joint meets the samples at " << sample;
    }
  }
}

TEST(NetToPatches, IsExactForEveryPolynomialForm) {
  for (NetForm const& form : polynomialForms()) {
    SCOPED_TRACE(form);
    Net const net = form.net();
    std::string const before = fingerprintOf(net);
    GLIB_PP_Surf const surface(net);
    EXPECT_EQ(fingerprintOf(net), before);
    // One patch for each span from begin() to end(), with none merged or dropped.
    EXPECT_EQ(surface.NumU(), net.uKnots().end() - net.uKnots().begin());
    EXPECT_EQ(surface.IsUPeriodic(), form.u.periodic);
    EXPECT_EQ(surface.IsVClosed(), form.v.periodic);
    for (KOVAPoint2D const& uv : probesOf(net))
      EXPECT_THAT(pointAt(surface, uv[0], uv[1]), LiesAt(oracle::point(net, uv)));
  }
}

TEST(NetToPatches, CopesWithTearsAndAConstantWeight) {
  // At degree 2 a threefold inner knot lets the surface jump at 1, in both directions here.
  KnotForm const torn{"torn", 2, {{0, 2}, {1, 3}, {2, 2}}, false};
  Net net = torn.net(torn);
  net.controlNet() *= 2;
  // A weight that is the same everywhere needs no approximation, so the net has to come back
  // unchanged.
  EXPECT_EQ(fingerprintOf(GLIB_BSNetUtil3(net).makeNonRat()), fingerprintOf(net));
  GLIB_PP_Surf const surface(net);
  // The parameters lie on both sides of the tear but not on it, where two points would compete.
  for (double const u : {0.7, 1.2})
    for (double const v : {0.9, 1.6}) EXPECT_THAT(pointAt(surface, u, v), LiesAt(oracle::point(net, {u, v})));
}

TEST(NetToPatches, GivesIsoCurvesJustBehindAVeryShortSpan) {
  KnotForm const form{"", 5, {{0, 5}, {2e-8, 1}, {1, 5}}, false};
  Net const net = form.net(form);
  GLIB_PP_Surf const surface(net);
  // Both parameters lie beyond the knot at 2e-8, one of them by only 1e-8. They must not be pulled
  // onto the joint, which would miss the expected point by far more than 1e-12.
  EXPECT_THAT(take(surface.MakeCrvUIsoparam(9e-6))->Eval(0.4), LiesAt(oracle::point(net, {9e-6, 0.4})));
  EXPECT_THAT(take(surface.MakeCrvVIsoparam(3e-8))->Eval(0.4), LiesAt(oracle::point(net, {0.4, 3e-8})));
}

TEST(NetToPatches, RunsThroughTheSamplesOfEveryRationalForm) {
  for (NetForm form : netForms()) {
    if (!form.u.rational) continue;
    for (bool const bothWays : {false, true}) {
      // The flag from the table is overwritten, so each form that is rational in u runs once with
      // weights one way and once both ways.
      form.v.rational = bothWays;
      SCOPED_TRACE(testing::Message() << form << (bothWays ? ", both ways" : ", one way"));
      Net const net = form.net();
      ASSERT_EQ(net.isVRational(), bothWays);
      expectThroughSamples(net, 1e-11);
      // The transposed net takes the branches for weights that vary in v.
      expectThroughSamples(net.transpose(), 1e-11);

      Net const standIn = GLIB_BSNetUtil3(net).makeNonRat();
      EXPECT_EQ(standIn.isUPeriodic(), form.u.periodic && !bothWays);
      EXPECT_EQ(standIn.vDegree(), bothWays ? 3 : net.vDegree());
    }
  }
}

TEST(NetApproximation, CutsEverySpanIntoEqualStepsUnlessTheyAreTooShort) {
  // At degree 2 a span gets three steps: 0 to 3 is cut at 1 and 2, and 3 to 9 at 5 and 7.
  KnotForm const u{"", 2, {{0, 2}, {3, 1}, {9, 2}}, false, true};
  // The first span is cut at 1 and 2, but the one of 2e-10 stays whole, which makes five breaks:
  // 0, 1, 2, 3 and 3 + 2e-10.
  KnotForm const v{"", 2, {{0, 2}, {3, 1}, {3 + 2e-10, 2}}, false, true};
  Net const standIn = GLIB_BSNetUtil3(u.net(v)).makeNonRat();
  EXPECT_EQ(breaksOf(standIn.uKnots()), "0*3 1 2 3 5 7 9*3");
  EXPECT_EQ(standIn.vKnots().breakCount(), 5);
  EXPECT_EQ(standIn.vKnots().domain().high(), 3 + 2e-10);
}

/// A quarter of the cone from the apex, which is column 0, to a circle of this radius at height 1.
Net quarterCone(double radius) {
  // Each corner adds a row of two points, the apex and the rim, so u runs round the cone and v
  // from the apex to the circle.
  KOVAPolynetWeightPoint3D points;
  for (KOVAPoint3D const& corner : {KOVAPoint3D(1, 0, 0), {1, 1, 0}, {0, 1, 0}}) {
    // The weights are 1, 1 / sqrt(2) and 1, which make a quadratic an exact quarter circle. Both
    // points of a row share theirs, so the net is rational in u only.
    double const weight = 1 / corner.Length();
    points.add(KOVAPolygonWeight3D{{{}, weight, true}, {radius * corner + KOVAPoint3D(0, 0, 1), weight, true}});
  }
  return {{2, {{0, 2}, {5, 2}}, Gk_Def::FuzzKnot}, {1, {{0, 1}, {1, 1}}, Gk_Def::FuzzKnot}, points, false, false};
}

TEST(NetApproximation, IsNotMisledByCollapsedColumns) {
  // All points of column 0 coincide, so its chords have no length to derive a parameter from; the
  // rim has to supply it.
  Net const cone = GLIB_BSNetUtil3(quarterCone(1)).makeUNonRat();
  EXPECT_EQ(cone.vPole(), Net::Pole::Start);
  for (double const u : probesOf(cone.uKnots(), 9))
    EXPECT_NEAR(oracle::point(cone, {u, 1}).DistanceTo({0, 0, 1}), 1, 0.0021);

  // With radius 0 the rim collapses too, so no column has any length. The breaks must still rise,
  // here 0, 2, 3 and 5.
  Net const line = GLIB_BSNetUtil3(quarterCone(0)).makeUNonRat();
  EXPECT_EQ(breaksOf(line.uKnots()), "0*3 2 3 5*3");
  EXPECT_THAT(line, TracesLike(quarterCone(0)));
}

TEST(NetUtility, AddsKnotsWithoutTouchingTheShapeOrTheSource) {
  for (NetForm const& form : netForms()) {
    SCOPED_TRACE(form);
    Net const source = form.net();
    std::string const before = fingerprintOf(source);
    GLIB_BSNetUtil3 net(source);
    // Neither call has anything to add: -1 is no knot, and a knot has multiplicity 1 already.
    EXPECT_FALSE(net.addUKnot(-1, 2) || net.addVKnot(net.vKnots().begin(), 1));
    for (int const axis : {1, 0}) {
      Gk_Partition const& knots = source.knotsAlong(axis);
      // The index comes from the source but also fits `net`, whose knots along this axis are still
      // untouched in this round.
      int const i = knots.begin() + 1;
      bool const added = axis == 0 ? net.addUKnot(i, knots.degree()) : net.addVKnot(i, knots.degree());
      EXPECT_EQ(added, knots.multiplicity(i) < knots.degree());
      int raised = 0;
      // Looked up by value, as raising a multiplicity may move the indices.
      ASSERT_TRUE(net.knotsAlong(axis).find(knots.value(i), &raised));
      EXPECT_EQ(net.knotsAlong(axis).multiplicity(raised), knots.degree());
      // Once knots are added the net needs points of its own, or the source would change with it.
      EXPECT_FALSE(added && net.controlNet().isShared());
    }
    EXPECT_THAT(net, TracesLike(source));
    EXPECT_EQ(fingerprintOf(source), before);
  }
}

TEST(NetUtility, SharesThePointsOfARowButNotOfAColumn) {
  GLIB_BSNetUtil3 const net(knotForm("clamped").net(knotForm("bezier")));
  EXPECT_THAT(net.uBSpline(0).eval(0.5), IsNear(net.eval({0.5, net.vKnots().domain().low()}), 1e-12));
  // The points of a column lie apart in the net and are gathered into another array, whereas those
  // of a row are used in place.
  EXPECT_NE(&net.uBSpline(2).controlPoints()[1], &net.controlPoint(1, 2));
  EXPECT_EQ(&net.vBSpline(1).controlPoints()[2], &net.controlPoint(1, 2));
}

TEST(PatchesToNet, GivesEveryPolynomialFormBack) {
  // Dropping knots may move the surface within the GLIB tolerance, so it is tightened for the
  // comparison with the source.
  ScopedTolerance const tight(1e-9);
  for (NetForm const& form : polynomialForms()) {
    SCOPED_TRACE(form);
    Net const source = form.net();
    GLIB_PP_Surf const surface(source);
    Net const whole = surface.GetGkBsSurf(1e-8, false);
    EXPECT_THAT(whole, TracesLike(source));
    EXPECT_EQ(whole.vKnots().tolerance(), 1e-8);
    EXPECT_EQ(whole.isUPeriodic(), form.u.periodic);
    if (form.u.name == "clamped") {
      // The joints between patches must not leave extra multiplicity behind.
      EXPECT_EQ(breaksOf(whole.uKnots()), breaksOf(source.uKnots()));
    }

    Gk_Domain const u = source.span().uDomain(), v = source.span().vDomain();
    // The bounds go in as u start, v start, u end, v end. A part loses its period even if the
    // source has one.
    Net const part = surface.GetGkBsSurf(u.locate(0.13), v.locate(0.41), u.locate(0.92), v.locate(0.47));
    EXPECT_THAT(part.span().uDomain(), RunsFromTo(u.locate(0.13), u.locate(0.92)));
    EXPECT_THAT(part, TracesLike(source));
    EXPECT_FALSE(part.isUPeriodic() || part.isVPeriodic());
  }
}

TEST(PatchesToNet, KeepsVeryShortSpansAtBothEnds) {
  Net const source = KnotForm{"", 1, {{0, 1}, {2e-8, 1}, {1, 1}, {1 + 1e-8, 1}}, false}.net(knotForm("bezier"));
  auto const [u, v] = GLIB_PP_Surf(source).GetUVBox();
  // The tolerance of 1e-10 is below the shortest span, 1e-8, so the knots at either end stay
  // apart.
  Net const back = take(GLIB_PP_Surf(source).GetBsSurf(u.m_Start, v.m_Start, u.m_End, v.m_End))->GetGkBsSurf(1e-10);
  EXPECT_EQ(breaksOf(back.uKnots()), breaksOf(source.uKnots()));
  EXPECT_THAT(back, TracesLike(source));
}

TEST(PatchesToNet, SnapsBoundsDespiteAVeryShortSpanElsewhere) {
  GLIB_PP_Surf const surface(
      KnotForm{"", 1, {{0, 1}, {1, 1}, {2, 1}, {2 + 2e-8, 1}, {3, 1}}, false}.net(knotForm("bezier")));
  auto const [low, high] = surface.GetUVBox().m_VInterval;
  // The first part snaps to 0 and 3 and has all five joints; the second snaps to 1 and has 1 and
  // 1.5. The third start stays where it is, beside the span of 2e-8, which gives 2 - 5e-6, 2, 2 +
  // 2e-8 and 3.
  for (auto const& [start, end, joints] : {std::tuple{-1e-6, 3 + 1e-6, 5}, {1 - 5e-6, 1.5, 2}, {2 - 5e-6, 3.0, 4}}) {
    auto const record = take(surface.GetBsSurf(start, low, end, high));
    ASSERT_NE(record, nullptr) << start;
    EXPECT_EQ(record->m_NumUKnots, joints) << start;
  }
}

TEST(PatchesToNet, SpreadsCoincidingInnerPointsOnRequestAndInOrder) {
  // Along u the x values are 0, 2, 2 and 3, so the two inner points of each column coincide.
  auto const point = [](int i, int j) { return KOVAPoint3D(i == 1 ? 2 : i, j, 0); };
  GLIB_PP_Surf const surface = surfaceOf(1, 1, [&](int, int) { return bezierPatch(3, 2, {0, 0, 1, 1}, point); });
  EXPECT_THAT(surface.GetGkBsSurf(1e-10, false).controlPoint(1, 1).GetCoords(), IsNear(point(1, 1), 1e-12));
  Net const spread = surface.GetGkBsSurf(1e-10, true);
  // Only the first of the pair moves, which leaves 0, 1.25, 2 and 3 in rising order. Points on the
  // border stay, since moving them would change the edge.
  EXPECT_THAT(spread.controlPoint(1, 1).GetCoords(), IsNear(KOVAPoint3D(1.25, 1, 0), 1e-12));
  EXPECT_THAT(spread.controlPoint(2, 1).GetCoords(), IsNear(point(2, 1), 1e-12));
  EXPECT_THAT(spread.controlPoint(1, 0).GetCoords(), IsNear(point(1, 0), 1e-12));
}

using CorpusPatches = CorpusTest;

TEST_F(CorpusPatches, PolynomialSurfacesGiveTheReferencePointsAndComeBack) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    Net const net = definitionOf(record);
    if (isRational(net)) continue;
    std::string const before = fingerprintOf(net);
    GLIB_PP_Surf const surface(net);
    auto const [u, v] = surface.GetUVBox();
    Net const exact = take(surface.GetBsSurf(u.m_Start, v.m_Start, u.m_End, v.m_End))->GetGkBsSurf(Gk_Def::FuzzKnot);
    Net const smooth = surface.GetGkBsSurf(Gk_Def::FuzzKnot, false);
    // Each knot dropped takes a row or column with it: 10 by 7 points against 7 by 6 make 3 + 1 =
    // 4. Each may cost one GLIB tolerance, hence the wider bound for `smooth`.
    int const removed = exact.uSize() - smooth.uSize() + exact.vSize() - smooth.vSize();
    double const accuracy = 1e-9 * record.size;
    for (auto const& sample : record.samples) {
      EXPECT_THAT(pointAt(surface, sample.uv[0], sample.uv[1]), LiesAt(sample.point, accuracy));
      EXPECT_THAT(exact.eval(sample.uv).GetCoords(), IsNear(sample.point, accuracy));
      EXPECT_THAT(smooth.eval(sample.uv).GetCoords(), IsNear(sample.point, accuracy + removed * GLIB_Shared::GetTol()));
    }
    EXPECT_EQ(fingerprintOf(net), before);
  }
}

TEST_F(CorpusPatches, RationalSurfacesAreApproximatedThroughTheirSamples) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    // Polynomial records are passed over here, as the test above covers them.
    if (Net const net = definitionOf(record); isRational(net)) expectThroughSamples(net, 1e-9 * record.size);
  }
}

}  // namespace
