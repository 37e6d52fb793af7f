/*
 * Checks how the extenders move the ends of curves and nets, comparing each result with the source
 * continued past its ends. Extending only moves an end outwards and trimming only inwards when an
 * interval is given, while the calls for a single end of a curve go either way within the end
 * span. Some calls edit the spline they are given and others write a result from the one the
 * extender holds. Refused edits are checked for what they leave in the output.
 */
#include "kova/algorithms/editing/KOVABSplineExtender.h"

#include "algorithms/editing/editing_laws.h"
#include "support/numbers.h"

namespace {

using Pole = KOVABSplineNetDef3D::Pole;

/// The same spline without its periodic flags, so that the oracle continues its end spans.
KOVABSpline3D opened(KOVABSpline3D const& curve) { return {curve.knots(), curve.controlPoints(), false}; }
// Periodic flags would make evaluation outside the domain wrap around, so both are cleared.
KOVABSplineNetDef3D opened(KOVABSplineNetDef3D const& net) {
  return {net.uKnots(), net.vKnots(), net.controlNet(), false, false};
}

TEST(CurveExtender, MovesOnlyTheEndsThatItShould) {
  for (KnotForm const& form : knotForms()) {
    KOVABSpline3D const curve = form.curve<3>();
    KOVABSpline3DExtender const extender(curve);
    Gk_Domain const domain = curve.domain();
    // The last pair is off by 1e-14 at both ends, which must count as no move at all.
    for (auto const& [from, to] : {std::pair(-0.1, 1.05), {-0.05, 0.6}, {0.3, 1.1}, {0.2, 0.7}, {-1e-14, 1 - 1e-14}}) {
      SCOPED_TRACE(testing::Message() << form << " from " << from << " to " << to);
      // The fraction where an end should land: the requested one if this edit may move it that way
      // and the distance exceeds 1e-12, otherwise its own. From -0.05 to 0.6, extending gives
      // -0.05 to 1 and trimming gives 0 to 0.6.
      auto const end = [](double fraction, double own, bool moves) {
        return moves && std::abs(fraction - own) > 1e-12 ? fraction : own;
      };
      auto const expectEnds = [&](KOVABSpline3D const& result, double low, double high) {
        expectOwnPartOf(opened(curve), partOf(domain, low, high), result);
        // A periodic curve stays periodic only if neither end moved. Extending to 0.2 and 0.7
        // moves nothing, so the flag survives, while trimming to them clears it.
        EXPECT_EQ(result.isPeriodic(), form.periodic && low == 0 && high == 1);
      };
      KOVABSpline3D result;
      ASSERT_TRUE(extender.Extend(partOf(domain, from, to), result));
      expectEnds(result, end(from, 0, from < 0), end(to, 1, to > 1));
      // Extending continues the end spans and adds none, so the number of control points stays.
      EXPECT_EQ(result.controlPoints().size(), curve.controlPoints().size());
      ASSERT_TRUE(extender.Trim(partOf(domain, from, to), result));
      expectEnds(result, end(from, 0, from > 0), end(to, 1, to < 1));
    }
    EXPECT_EQ(fingerprintOf(curve), fingerprintOf(form.curve<3>()));
  }
}

TEST(CurveExtender, MovesAnEndAnywhereAlongItsSpan) {
  KOVABSpline3D const source = curveOf("rational unclamped");
  KOVABSpline3D curve = source;
  curve.knots().setTolerance(1e-5);
  // The extender holds an empty curve, as the calls for one end work on the curve passed to them.
  KOVABSpline3DExtender const extender({});
  EXPECT_TRUE(extender.ExtendLow(0.5, curve));
  EXPECT_EQ(breaksOf(curve.knots()), "0.5*3 1 2.5 3 4.5 5");
  EXPECT_TRUE(extender.ExtendHigh(2.75, curve));
  expectOwnPartOf(source, {0.5, 2.75}, curve);
  // The edit does not carry over the tolerance of 1e-5 that was set above.
  EXPECT_EQ(curve.knots().tolerance(), Gk_Def::FuzzKnot);

  std::string const before = fingerprintOf(curve);
  // The last two are so far out that the continuation's control points overflow.
  for (double const t : {1.0, 2.0, -infinity, notANumber, -1e300}) EXPECT_FALSE(extender.ExtendLow(t, curve)) << t;
  // The last span now runs from 2.5 to 2.75, so 2.5 would leave it empty. In the same way 1.0 is
  // the first break after the lower end at 0.5.
  for (double const t : {2.5, infinity, 1e300}) EXPECT_FALSE(extender.ExtendHigh(t, curve)) << t;
  EXPECT_EQ(fingerprintOf(curve), before);
}

TEST(SurfaceExtender, RefusesAContinuationWhoseControlPointsOverflow) {
  KOVABSplineNetDef3D const source = netForms().front().net();
  // At degree 1 a continuation to 1e300 could stay finite. From degree 2 on the parameter enters
  // squared, and 1e600 is beyond a double.
  ASSERT_GE(source.vDegree(), 2);
  Gk_Domain const u = source.span().uDomain();
  Gk_Domain const v = source.span().vDomain();
  KOVABSplineNetDef3D net = source;
  EXPECT_FALSE(KOVABSplineSurfExtender(source).ExtendUV({u, {-1e300, v.high()}}, net));
  EXPECT_FALSE(KOVABSplineSurfExtender::ExtendV({v.low(), 1e300}, net));
  EXPECT_EQ(fingerprintOf(net), fingerprintOf(source));
}

TEST(CurveExtender, KeepsCloseKnotsApartInALongDomain) {
  // The two middle breaks are 2e-8 apart in a domain of length 1000, and must not be merged when
  // the ends move.
  KOVABSpline3D const source = curveOn(2, {{0, 2}, {400, 2}, {400 + 2e-8, 2}, {1000, 2}});
  KOVABSpline3D result;
  ASSERT_TRUE(KOVABSpline3DExtender(source).Extend({-10, 1010}, result));
  EXPECT_EQ(result.knots().breakCount(), 4);
}

TEST(CurveExtender, RefusesAnInconsistentCurveButNotStepsOfDegreeZero) {
  KOVABSpline3D tooShort = curveOf("clamped");
  tooShort.controlPoints().endShrink(1);
  for (KOVABSpline3D curve : {KOVABSpline3D(), tooShort}) {
    KOVABSpline3DExtender const extender(curve);
    KOVABSpline3D result = curveOf("bezier");
    // All three calls have to fail, since each runs only if the one before it returned false.
    EXPECT_FALSE(extender.Extend({-1, 5}, result) || extender.ExtendLow(-1, curve) || extender.ExtendHigh(5, curve));
    EXPECT_EQ(fingerprintOf(result), fingerprintOf(curveOf("bezier")));
  }

  // At degree zero there is no slope to continue. The call succeeds, leaves knots and points alone
  // and clears just the periodic flag.
  KOVABSpline3D const steps({0, {{1, 1}}, Gk_Def::FuzzKnot}, KOVAPolygonWeight3D(2, KOVAWeightPoint3D(1)), true);
  KOVABSpline3D result = steps;
  EXPECT_TRUE(KOVABSpline3DExtender::ExtendHigh(5, result));
  EXPECT_EQ(fingerprintOf(result), fingerprintOf(opened(steps)));
}

TEST(Trimming, RefusesAnIntervalThatLeavesNothing) {
  KOVABSpline3D const curve = curveOf("periodic unclamped");
  KOVABSplineNetDef3D const source = knotForm("periodic unclamped").net(knotForm("periodic unclamped"));
  KOVABSplineSurfExtender const extender(source);
  // In order: reversed, empty, beyond the upper end, before the lower end, and two with an end
  // that is no number.
  for (Gk_Domain const& interval : {Gk_Domain(7, 3), {4, 4}, {10, 12}, {-9, -6}, {notANumber, 5}, {5, notANumber}}) {
    SCOPED_TRACE(breaksOf({1, {{interval.low(), 1}, {interval.high(), 1}}, 0}));
    KOVABSpline3D result;
    EXPECT_FALSE(KOVABSpline3DExtender(curve).Trim(interval, result));
    // Although the call fails, the empty `result` receives the curve that the extender holds.
    EXPECT_EQ(fingerprintOf(result), fingerprintOf(curve));

    KOVABSplineNetDef3D net = source;
    EXPECT_FALSE(extender.TrimU(interval, net) || extender.TrimV(interval, net));
    // A good interval in u does not help when the one in v is refused: neither direction may be
    // trimmed.
    EXPECT_FALSE(extender.TrimUV({{1, 2}, interval}, net));
    EXPECT_EQ(fingerprintOf(net), fingerprintOf(source));
  }
}

TEST(SurfaceExtender, EditsOneDirectionOfTheGivenNetOrBothOfTheHeldOne) {
  for (NetForm const& form : netForms()) {
    SCOPED_TRACE(form);
    KOVABSplineNetDef3D const source = form.net();
    KOVABSplineSurfExtender const extender(source);
    Gk_Domain const u = source.span().uDomain();
    Gk_Domain const v = source.span().vDomain();
    KOVABSplineNetDef3D net;
    auto const expectSpan = [&](Gk_Span const& span) {
      EXPECT_FALSE(net.uKnots().isShared() || net.vKnots().isShared() || net.controlNet().isShared());
      // The flags are cleared even where no end moved, as for `ExtendV(v, net)` below.
      EXPECT_FALSE(net.isUPeriodic() || net.isVPeriodic());
      EXPECT_TRUE(net.span().IsSameAs(span, 0));
      EXPECT_THAT(net, TracesLike(opened(source)));
    };

    ASSERT_TRUE(extender.ExtendUV({partOf(u, -0.05, 0.5), partOf(v, -0.05, 1.05)}, net));
    expectSpan({partOf(u, -0.05, 1), partOf(v, -0.05, 1.05)});
    // This starts from the held net again, so the extension above leaves no trace. The upper end 2
    // in v lies outside and stays at 1.
    ASSERT_TRUE(extender.TrimUV({partOf(u, 0.2, 0.7), partOf(v, 0.4, 2)}, net));
    expectSpan({partOf(u, 0.2, 0.7), partOf(v, 0.4, 1)});

    // From here the calls edit `net` itself, and each builds on the one before. `TrimU` to 0.5 and
    // 2 therefore keeps the upper end at 1.05 that `ExtendU` made.
    net = source;
    ASSERT_TRUE(extender.ExtendV(v, net));
    expectSpan({u, v});
    ASSERT_TRUE(extender.ExtendU(partOf(u, 0, 1.05), net) && extender.TrimV(partOf(v, 0, 0.5), net));
    expectSpan({partOf(u, 0, 1.05), partOf(v, 0, 0.5)});
    ASSERT_TRUE(extender.TrimU(partOf(u, 0.5, 2), net) && extender.ExtendV(partOf(v, -0.05, 0), net));
    expectSpan({partOf(u, 0.5, 1.05), partOf(v, -0.05, 0.5)});
    EXPECT_EQ(fingerprintOf(source), fingerprintOf(form.net()));
  }
}

TEST(SurfaceExtender, AcceptsANetWithoutRows) {
  Gk_Partition const knots = knotForm("clamped").knots();
  KOVABSplineNetDef3D const source(knots, knots, {}, true, true);
  KOVABSplineSurfExtender const extender(source);
  // One copy for each of the six edits, so that none sees the outcome of another.
  std::vector<KOVABSplineNetDef3D> nets(6, source);
  Gk_Domain const interval(1, 9);
  EXPECT_TRUE(extender.ExtendU(interval, nets[0]) && extender.ExtendV(interval, nets[1]));
  EXPECT_TRUE(extender.TrimU(interval, nets[2]) && extender.TrimV(interval, nets[3]));
  EXPECT_TRUE(extender.ExtendUV({interval, interval}, nets[4]) && extender.TrimUV({interval, interval}, nets[5]));
  for (KOVABSplineNetDef3D const& net : nets) {
    // There are no points to move, yet the edits succeed, clear both periodic flags and leave the
    // poles undecided.
    EXPECT_TRUE(net.uSize() == 0 && !net.isUPeriodic() && !net.isVPeriodic());
    EXPECT_TRUE(net.uPole() == Pole::Undecided && net.vPole() == Pole::Undecided);
  }
  EXPECT_EQ(nets[1].vKnots().breakCount(), 0);
}

}  // namespace
