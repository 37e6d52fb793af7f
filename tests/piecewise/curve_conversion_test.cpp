/*
 * Checks the conversion of B-splines into curves of polynomial arcs and back, in the plane and in
 * space. The templated helpers convert a spline, compare the pieces with an independent evaluation
 * by `oracle`, and take a fingerprint before and after to show that the source is untouched.
 * Polynomial splines must come through exactly, span by span. Rational ones are replaced by a
 * cubic that runs through samples, so they are judged at those samples instead. The corpus tests
 * at the end put recorded curves through the same helpers, with tolerances scaled to the size of
 * each curve.
 */
#include <cmath>

#include "kova/foundation/KOVATPolygonUtil.h"
#include "kova/piecewise/glib_bs_crv.h"
#include "kova/piecewise/glib_bsutil.h"

#include "piecewise/pieces.h"
#include "support/allocations.h"
#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::SizeIs;

// Adds a form of degree 7 whose inner knot at 2 has the full multiplicity 7, so that the curve is
// merely continuous there, then keeps the forms whose `rational` flag matches the argument.
std::vector<KnotForm> formsThatAre(bool rational) {
  std::vector<KnotForm> forms = knotForms();
  forms.push_back({"degree 7", 7, {{-1, 7}, {0.3, 1}, {0.5, 4}, {2, 7}, {3, 7}}, false});
  std::erase_if(forms, [rational](KnotForm const& form) { return form.rational != rational; });
  return forms;
}

template <int Dim>
void expectExactPieces(KnotForm const& form) {
  KOVABSplineDefOf<Dim> const spline = form.curve<Dim>();
  std::string const before = fingerprintOf(spline);
  GLIB_PP_Crv const curve(spline);
  EXPECT_EQ(fingerprintOf(spline), before);
  // One arc for each knot span, so a multiple knot adds no empty arc.
  EXPECT_EQ(curve.NumArcs(), spline.knots().end() - spline.knots().begin());
  EXPECT_EQ(curve.IsClosed(), form.periodic);
  for (double const u : probesOf(spline.knots())) EXPECT_THAT(curve.Eval(u), LiesAt(oracle::point(spline, u)));

  std::vector derivatives(form.degree, GLIB_Point(Dim));
  for (int i = 0; i < curve.NumArcs(); ++i) {
    Gk_LinMap const map = curve.GetArc(i)->GetMap();
    ASSERT_TRUE(curve.EvalDeriv(map(0.3), form.degree, derivatives.data()));
    for (int k = 1; k <= form.degree; ++k) {
      // `EvalDeriv` differentiates by the local parameter of the arc, the oracle by the spline's
      // parameter. By the chain rule the k-th derivative gains the k-th power of the map's scale:
      // on a span of width 2 the second derivative is 4 times as large.
      GLIB_Point const expected = oracle::weighted(spline, map(0.3), k).GetWeightedCoords() * std::pow(map.scale(), k);
      // High derivatives can be large, so the tolerance grows with their length.
      EXPECT_THAT(derivatives[k - 1], LiesAt(expected, 1e-10 * (1 + expected.Length())));
    }
  }
}

/// How far the pieces may leave the spline at `u`: in space, the last arc is snapped to a start that it nearly meets.
template <int Dim>
double snapAt(GLIB_PP_Crv const& curve, KOVABSplineDefOf<Dim> const& spline, double u) {
  // In the plane the end stays where it is. In space the last arc alone moves, and its own start
  // still belongs to the arc before, hence `<=`. The gap between the two ends of the spline is the
  // allowance.
  if (Dim == 2 || !curve.IsClosed() || u <= curve.GetArc(curve.NumArcs() - 1)->GetStartParam()) return 0;
  return spline.eval(spline.domain().low()).DistanceTo(spline.eval(spline.domain().high()));
}

/// Checks that the stand-in of a rational spline runs through degree + 1 samples of each span, in their order.
template <int Dim>
void expectThroughSamples(KOVABSplineDefOf<Dim> const& spline, double tolerance) {
  std::string const before = fingerprintOf(spline);
  GLIB_PP_Crv const curve(spline);
  EXPECT_EQ(fingerprintOf(spline), before);
  EXPECT_FALSE(curve.IsRational());
  EXPECT_EQ(curve.GetMaxDegree(), 3);
  EXPECT_EQ(curve.GetInterval().m_Start, spline.domain().low());
  EXPECT_EQ(curve.GetInterval().m_End, spline.domain().high());

  // With all control points in one place the chord length is 0, and the division by
  // `covered.back()` below would have no meaning. Such a spline is checked at its end and goes no
  // further.
  if (KOVATPolygonUtilOf<Dim>::isCollapsed(spline.controlPoints(), Gk_Def::FuzzPos)) {
    EXPECT_THAT(curve.Eval(spline.domain().high()), LiesAt(spline.controlPoint(0).GetCoords(), tolerance));
    return;
  }

  Gk_Partition const& knots = spline.knots();
  int const steps = spline.degree() + 1;
  // An upper bound, not an equality: samples at which the curve has not moved on give no arc.
  EXPECT_LE(curve.NumArcs(), steps * (knots.end() - knots.begin()));
  std::vector<KOVAPointOf<Dim>> samples;
  std::vector<double> covered;
  for (double const t : stepsThrough(knots, steps)) {
    KOVAPointOf<Dim> const sample = oracle::point(spline, t);
    covered.push_back(samples.empty() ? 0 : covered.back() + sample.DistanceTo(samples.back()));
    samples.push_back(sample);
  }
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Scales the chord length to the domain: a sample reached after a quarter of the total length
    // is expected a quarter of the way through the domain.
    double const u = spline.domain().locate(covered[i] / covered.back());
    EXPECT_THAT(curve.Eval(u), LiesAt(samples[i], tolerance + snapAt(curve, spline, u)));
  }
}

// A single Bezier span over [0, 5].
KOVABSplineDef3D bezierSpline(std::vector<KOVAPoint3D> const& points, std::vector<double> const& weights) {
  return bezierCurve(points, {0, 5}, weights);
}

TEST(ToPieces, IsExactForPolynomialSplines) {
  for (KnotForm const& form : formsThatAre(false)) {
    SCOPED_TRACE(form);
    expectExactPieces<2>(form);
    expectExactPieces<3>(form);
  }
}

TEST(ToPieces, AllocatesNoMoreOftenForMoreArcs) {
  // Counts the allocations of the conversion alone, as the spline is built beforehand. Equal
  // counts for 200 spans and 2 mean that storage is taken in blocks and not arc by arc.
  auto const allocationsFor = [](int spans, bool rational) {
    KnotForm form{"long", 5, {}, false, rational};
    // The first and last break get the multiplicity of the degree, which clamps the ends; the
    // inner ones are simple.
    for (int i = 0; i <= spans; ++i) form.breaks.emplace_back(i, i % spans == 0 ? form.degree : 1);
    KOVABSplineDef3D const spline = form.curve<3>();
    return allocationsOf([&] { GLIB_PP_Crv const curve(spline); });
  };
  for (bool const rational : {false, true}) EXPECT_EQ(allocationsFor(200, rational), allocationsFor(2, rational));
}

TEST(ToPieces, KeepsBothSidesOfAJump) {
  // At degree 2 the multiplicities 3 and 4 exceed the degree, so the curve may jump at 1 and at 2.
  // The extra knots must not produce extra arcs.
  KnotForm const torn{"torn", 2, {{0, 2}, {1, 3}, {2, 4}, {3, 2}}, false};
  KOVABSplineDef3D const spline = torn.curve<3>();
  GLIB_PP_Arc** arcs = nullptr;
  int count = 0;
  // Calls the conversion directly, so that the arcs are seen before a curve joins their ends,
  // which would hide the jumps.
  GetPPFromGkBs3(spline, &arcs, &count);
  ASSERT_EQ(count, 3);
  // The array and the arcs in it are released separately: `takeArray` takes over the array, the
  // `unique_ptr` each arc.
  for (GLIB_PP_Arc* const made : takeArray(arcs, count)) {
    std::unique_ptr<GLIB_PP_Arc> const arc(made);
    double const u = arc->GetMap()(0.4);
    EXPECT_THAT(arc->Eval(u), LiesAt(oracle::point(spline, u)));
  }
}

TEST(ToPieces, GivesNothingWithoutASpan) {
  KOVABSplineDef2D const whole = knotForm("rational clamped").curve<2>();
  // No data at all, no control points, too few control points, too few knots for degree 3, and a
  // single repeated knot that leaves no width.
  KOVABSplineDef2D const splines[] = {{},
                                      {whole.knots(), {}, false},
                                      {whole.knots(), {whole.controlPoint(0), whole.controlPoint(1)}, false},
                                      {{3, {{0, 2}, {1, 2}}, Gk_Def::FuzzKnot}, whole.controlPoints(), false},
                                      {{3, {{0, 6}}, Gk_Def::FuzzKnot}, whole.controlPoints(), false}};
  for (KOVABSplineDef2D const& spline : splines) {
    // The outputs start with a stale pointer and a count of -1, so the test fails if the
    // conversion returns early without writing them.
    GLIB_PP_Arc* stale = nullptr;
    GLIB_PP_Arc** arcs = &stale;
    int count = -1;
    GetPPFromGkBs2(spline, &arcs, &count);
    EXPECT_EQ(arcs, nullptr);
    EXPECT_EQ(count, 0);
    // The rational replacement has nothing to sample either and hands the definition back as it
    // was.
    EXPECT_EQ(fingerprintOf(GLIB_BSUtil2D(spline).makeNonRat()), fingerprintOf(spline));
  }
}

TEST(RationalStandIn, RunsThroughTheSamplesOfTheDomain) {
  for (KnotForm const& form : formsThatAre(true)) {
    SCOPED_TRACE(form);
    expectThroughSamples(form.curve<2>(), 1e-12);
    expectThroughSamples(form.curve<3>(), 1e-12);
  }
}

TEST(RationalStandIn, StaysNearAQuarterCircle) {
  // These weights make the spline an exact quarter of the unit circle. Degree 2 gives 3 steps on
  // the one span, hence 3 cubic arcs, which meet the circle at the samples and stay within 0.002
  // of it between them.
  GLIB_PP_Crv const curve(bezierSpline({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, std::sqrt(0.5), 1}));
  EXPECT_EQ(curve.NumArcs(), 3);
  for (int i = 0; i <= 50; ++i) EXPECT_NEAR(curve.Eval(0.1 * i).Length(), 1, 0.002);
}

TEST(RationalStandIn, DropsSamplesWhereTheCurveStandsStill) {
  KnotForm const polyline{"resting", 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, false, true};
  KOVABSplineDef3D spline = polyline.curve<3>();
  // Scaling a weighted point changes its weight but not its place, so spans 0-1, 2-3 and 4-5 stand
  // still. The other two spans move and give 2 steps each at degree 1, hence 4 arcs rather than
  // 10.
  for (int const i : {1, 3, 5}) spline.controlPoint(i) = spline.controlPoint(i - 1) * 1.5;
  expectThroughSamples(spline, 1e-12);
  EXPECT_EQ(GLIB_PP_Crv(spline).NumArcs(), 4);
}

TEST(RationalStandIn, OfAPointIsThatPoint) {
  KOVAPoint3D const point(1, 2, 3);
  KOVABSplineDef3D const cubic = GLIB_BSUtil3D(bezierSpline({point, point, point}, {1, 2, 1})).makeNonRat();
  // The result is still a complete cubic: 3 + 1 + 1 + 3 = 8 knots at degree 3 take 8 - 3 + 1 = 6
  // control points, all on the one point.
  EXPECT_EQ(breaksOf(cubic.knots()), "0*3 2 3 5*3");
  EXPECT_THAT(cubic.controlPoints(), testing::AllOf(SizeIs(6), testing::Each(KOVAWeightPoint3D(point, 1, true))));
}

TEST(RationalStandIn, EqualWeightsAreRationalOnlyInSpace) {
  KnotForm const& form = knotForm("polyline");
  KOVABSplineDef2D flat = form.curve<2>();
  KOVABSplineDef3D spatial = form.curve<3>();
  // All weights become 2, which leaves the shape alone. In space this already counts as rational,
  // so the polyline turns into a cubic; in the plane it is converted as it is and keeps its
  // parameterization.
  flat.controlPoints() *= 2;
  spatial.controlPoints() *= 2;
  EXPECT_EQ(GLIB_BSUtil3D(spatial).makeNonRat().degree(), 3);
  EXPECT_THAT(GLIB_PP_Crv(flat).GetGkBs2(), TracesLike(flat));
  EXPECT_THAT(GLIB_BS_Crv(flat).GetGkBs2(), TracesLike(flat));
}

TEST(ToBSpline, GivesTheSourceBackWholeAndInPart) {
  // Removing knots on the way back may move the curve by up to the shared tolerance, so that is
  // tightened for the exact comparison.
  ScopedTolerance const exact(1e-9);
  for (KnotForm const& form : formsThatAre(false)) {
    SCOPED_TRACE(form);
    KOVABSplineDef2D const flat = form.curve<2>();
    KOVABSplineDef3D const spatial = form.curve<3>();
    Gk_Domain const domain = spatial.domain();
    KOVABSplineDef3D const whole = GLIB_PP_Crv(spatial).GetGkBs3();
    EXPECT_THAT(whole, TracesLike(spatial, 1e-10));
    EXPECT_THAT(whole.domain(), RunsFromTo(domain.low(), domain.high()));
    EXPECT_EQ(whole.isPeriodic(), form.periodic);
    EXPECT_THAT(GLIB_PP_Crv(flat).GetGkBs2(), TracesLike(flat));

    // Fractions of the domain. The periodic forms add parts that cross the seam, begin at the end
    // of the domain, lie wholly before it, or go round more than three times, as {-1.2, 2.1} does.
    std::vector<KOVAPoint2D> ranges{{0.1, 0.12}, {0.1, 0.9}};
    if (form.periodic) ranges.insert(ranges.end(), {{0.6, 1.55}, {-0.7, 0.2}, {1, 1.5}, {-2.3, -2}, {-1.2, 2.1}});
    for (KOVAPoint2D const& range : ranges) {
      double const a = domain.locate(range[0]);
      double const b = domain.locate(range[1]);
      KOVABSplineDef3D const part = GLIB_PP_Crv(spatial).GetGkBs3(a, b);
      EXPECT_THAT(part, TracesLike(spatial, 1e-9)) << range;
      EXPECT_THAT(part.domain(), RunsFromTo(a, b));
      // A part is open even when the curve it comes from is periodic.
      EXPECT_FALSE(part.isPeriodic());
    }
  }
}

TEST(ToBSpline, RemovesKnotsOnlyInSpace) {
  ScopedTolerance const exact(1e-9);
  KnotForm const form{"cubic", 3, {{0, 3}, {1, 1}, {2.5, 2}, {3, 3}, {4, 3}}, false};
  // Arcs of degree 3 first meet in knots of multiplicity 3. In space the surplus is removed again,
  // so 1 returns to a simple knot and 2.5 to a double one; in the plane all joints keep 3.
  EXPECT_EQ(breaksOf(GLIB_PP_Crv(form.curve<3>()).GetGkBs3().knots()), "0*3 1 2.5*2 3*3 4*3");
  EXPECT_EQ(breaksOf(GLIB_PP_Crv(form.curve<2>()).GetGkBs2().knots()), "0*3 1*3 2.5*3 3*3 4*3");
}

TEST(ToBSpline, TakesTheArcsBetweenTheBoundsAtTheirHighestDegree) {
  // Degrees 1, 3 and 2 on [0, 3], then an empty slot, then one more arc from 4 to 5.
  GLIB_PP_Crv const curve =
      curveOf({bezierArc({{0, 0}, {1, 0}}), bezierArc({{1, 0}, {2, 1}, {3, 1}, {4, 0}}, 1, 2),
               bezierArc({{4, 0}, {5, 1}, {6, 0}}, 2, 3), GLIB_PP_Arc(), bezierArc({{7, 0}, {8, 0}}, 4, 5)});
  std::unique_ptr<GLIB_BS_Crv> const record(curve.GetBsCrv(0, 3));
  EXPECT_THAT(record->m_pKnots, ElementsAre(0, 1, 2, 3));
  // The three arcs are raised to degree 3, the highest among them. The record counts degree + 1
  // knots at its ends, so 4 + 3 + 3 + 4 = 14 knots go with 14 - 4 = 10 control points.
  EXPECT_THAT(record->m_pKnotMult, ElementsAre(4, 3, 3, 4));
  EXPECT_EQ(record->m_NumCtrlPts, 10);
  // The start is so close to the joint at 2 that the cubic arc before it is left out and the
  // degree stays 2, yet the domain still begins at the bound that was asked for.
  EXPECT_EQ(breaksOf(curve.GetGkBs2(2 - 1e-7, 3).knots()), "1.9999999*2 3*2");
  EXPECT_EQ(breaksOf(curve.GetGkBs2(0, 1).knots()), "0 1");

  // Reversed, empty, too short, across the empty slot, and not a number.
  for (KOVAPoint2D const& range : {KOVAPoint2D(2, 1), {1, 1}, {1, 1 + 1e-8}, {0, 5}, {0, notANumber}})
    EXPECT_EQ(curve.GetBsCrv(range[0], range[1]), nullptr) << range;
  // Starting before the first arc of an open curve is reported once. `delete` accepts null, so the
  // result itself is not judged here.
  EXPECT_THAT(reportsOf([&] { delete curve.GetBsCrv(-1, 1); }), SizeIs(1));
  // A closed curve may be unrolled many times, but not without limit: 1000 turns are converted,
  // while 1001.01 turns and more are refused, as is an infinite bound.
  GLIB_PP_Crv const loop(knotForm("periodic clamped").curve<3>());
  for (double const far : {1e12, 1e300, infinity})
    reportsOf([&] { EXPECT_EQ(loop.GetBsCrv(loop.GetInterval().m_Start, far), nullptr); });
  double const start = loop.GetInterval().m_Start, period = loop.GetInterval().m_End - start;
  EXPECT_NE(std::unique_ptr<GLIB_BS_Crv>(loop.GetBsCrv(start + 0.7 * period, start + 1000.7 * period)), nullptr);
  EXPECT_EQ(loop.GetBsCrv(start, start + 1001.01 * period), nullptr);
  EXPECT_EQ(loop.GetGkBs3(start - 0.3 * period, start + 1000.8 * period).degree(), 0);
}

// The bound of a part snaps to a joint within the matching window, which here is 6.7e-7: to the nearest one, so an arc
// shorter than the window, across which the curve jumps, is kept by a part that starts or ends next to it.
TEST(ToBSpline, KeepsAnArcShorterThanTheWindowNextToABound) {
  GLIB_PP_Crv const curve = curveOf({bezierArc({{0, 0}, {1, 0}}, 0, 1e-7), bezierArc({{1, 0}, {2, 0}}, 1e-7, 1),
                                     bezierArc({{2, 0}, {2, 1}}, 1, 2), bezierArc({{2, 1}, {3, 1}}, 2, 2 + 1e-7)});
  // The joints at 0 and 1e-7 both lie within the window, but 0 is far nearer to -1e-12. If the
  // start went to 1e-7 instead, the first arc would be lost, and with it the point (0.5, 0) in its
  // middle at 5e-8.
  KOVABSplineDef2D const fromBefore = curve.GetGkBs2(-1e-12, 1.5);
  KOVAPoint2D const first = fromBefore.eval(5e-8).GetCoords();
  EXPECT_THAT(pointOf({first[0], first[1]}), LiesAt(curve.Eval(5e-8), 1e-9));
  // The mirrored case: the bound is about 1e-13 past the last joint but 1e-7 past the joint at 2.
  KOVABSplineDef2D const toBeyond = curve.GetGkBs2(0.5, 2 + 1.000001e-7);
  KOVAPoint2D const last = toBeyond.eval(2 + 5e-8).GetCoords();
  EXPECT_THAT(pointOf({last[0], last[1]}), LiesAt(curve.Eval(2 + 5e-8), 1e-9));
}

// A part that starts before the first arc continues it; so far before that the continued control points overflow,
// there is nothing to convert, as for a part that no arc holds.
TEST(ToBSpline, GivesNothingForAPartSoFarOutThatItsControlPointsOverflow) {
  GLIB_PP_Crv const flat = curveOf({bezierArc({{0, 0}, {1, 0}, {2, 1}, {3, 1}}, 0, 1)});
  KOVABSplineDef3D const cubic = knotForm("clamped").curve<3>();
  GLIB_PP_Crv const spatial(cubic);
  double const end = spatial.GetInterval().m_End;
  // The flat arc is cubic in y, so at -1e120 its control points would be of the order of 1e360,
  // beyond the range of a double.
  for (double const far : {-1e120, -1.7976931348623157e308}) {
    reportsOf([&] {
      EXPECT_EQ(flat.GetBsCrv(far, 1), nullptr) << far;
      EXPECT_EQ(flat.GetGkBs2(far, 1).controlPoints().size(), 0) << far;
      EXPECT_EQ(spatial.GetGkBs3(far, end).controlPoints().size(), 0) << far;
    });
  }
  // Some way out the continued part is still one.
  KOVABSplineDef2D near;
  EXPECT_THAT(reportsOf([&] { near = flat.GetGkBs2(-2, 1); }), SizeIs(1));
  EXPECT_THAT(near.domain(), RunsFromTo(-2, 1));
  KOVAPoint2D const half = near.eval(0.5).GetCoords();
  EXPECT_THAT(pointOf({half[0], half[1]}), LiesAt(flat.Eval(0.5), 1e-9));
}

TEST(ToBSpline, KeepsRationalArcsAndTinyEndArcs) {
  double const w = std::sqrt(0.5);
  // The points are already multiplied by their weights: {w, w, w} is the corner (1, 1) with weight
  // w, which makes an exact quarter circle.
  KOVABSplineDef2D const quarter = curveOf({bezierArc({{1, 0, 1}, {w, w, w}, {0, 1, 1}}, 0, 1, true)}).GetGkBs2();
  EXPECT_NEAR(oracle::point(quarter, 0.5).Length(), 1, 1e-14);

  // The first and last span are just 2e-8 wide. Comparing control points one by one shows that
  // neither was merged into its neighbour.
  KOVABSplineDef2D const hooked = KnotForm{"hooked", 1, {{0, 1}, {2e-8, 1}, {1, 1}, {1 + 2e-8, 1}}, false}.curve<2>();
  KOVABSplineDef2D const back = GLIB_PP_Crv(hooked).GetGkBs2();
  EXPECT_TRUE(back.controlPoints().IsWithinTolerance(hooked.controlPoints(), 1e-12));
}

TEST(ToBSpline, SplitsTheGapAtAJoint) {
  GLIB_PP_Crv const curve = polylineOf({{0, 0}, {1, 0}, {2, 0}});
  GLIB_Point const lifted = pointOf({1, 1});
  // Moves the whole second arc up by 1, so the joint has the two candidates (1, 0) and (1, 1). The
  // conversion takes their middle, (1, 0.5).
  curve.GetArc(1)->SetStartCoeff(&lifted);
  EXPECT_THAT(curve.GetGkBs2().controlPoint(1).GetCoords(), IsNear(KOVAPoint2D(1, 0.5), 1e-15));

  std::unique_ptr<GLIB_Bez_CntrPts> const first(curve.GetArc(0)->GetBezCntrPts(0));
  std::unique_ptr<GLIB_Bez_CntrPts> const second(curve.GetArc(1)->GetBezCntrPts(0));
  // The null entry stands for a slot without a segment and must be passed over.
  GLIB_Bez_CntrPts* const segments[] = {nullptr, first.get(), second.get()};
  curve.FixCtrlPtAtBezierJoint(segments, 3);
  EXPECT_THAT(first->m_pCntrPts, ElementsAre(0, 0, 1, 0.5));
  EXPECT_THAT(second->m_pCntrPts, ElementsAre(1, 0.5, 2, 1));
}

using CorpusCurvePieces = CorpusTest;

template <int Dim>
void expectFaithfulPieces(corpus::CurveOf<Dim> const& record) {
  SCOPED_TRACE(record.name);
  KOVABSplineDefOf<Dim> const spline = definitionOf(record);
  double const exact = 1e-9 * record.size;
  if (spline.isRational()) return expectThroughSamples(spline, exact);

  std::string const before = fingerprintOf(spline);
  GLIB_PP_Crv const curve(spline);
  for (auto const& sample : record.samples)
    EXPECT_THAT(curve.Eval(sample.t), LiesAt(sample.point, exact + snapAt(curve, spline, sample.t)));
  double const tolerance = exact + snapAt(curve, spline, spline.domain().high());
  if constexpr (Dim == 2) {
    EXPECT_THAT(curve.GetGkBs2(), TracesLike(spline, tolerance));
  } else {
    KOVABSplineDef3D const back = curve.GetGkBs3();
    // Without removal, n arcs of degree d have n * d + 1 control points, so the shortfall is the
    // number of knots removed. For example, 4 cubic arcs start from 13 points, and 10 remaining
    // ones mean 3 removals. Each may add one shared tolerance to the error.
    int const removals = curve.NumArcs() * spline.degree() + 1 - back.controlPoints().size();
    EXPECT_THAT(back, TracesLike(spline, tolerance + removals * GLIB_Shared::GetTol()));
    EXPECT_THAT(back.domain(), RunsFromTo(spline.domain().low(), spline.domain().high()));
    // Converts again under a tighter shared tolerance, to show that the error of the way back
    // shrinks with it.
    ScopedTolerance const tight(tolerance);
    EXPECT_THAT(curve.GetGkBs3(), TracesLike(spline, (1 + removals) * tolerance));
  }
  EXPECT_EQ(fingerprintOf(spline), before);
}

TEST_F(CorpusCurvePieces, OfCurvesAreFaithfulBothWays) {
  for (corpus::Curve const& record : curves()) expectFaithfulPieces(record);
}

TEST_F(CorpusCurvePieces, OfPCurvesAreFaithfulBothWays) {
  for (corpus::PCurve const& record : pcurves()) expectFaithfulPieces<2>(record);
}

}  // namespace
