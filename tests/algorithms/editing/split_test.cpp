/*
 * Cuts curves and nets into parts and compares each part with its source over the same interval. A
 * split gives two pieces and refuses periodic curves; a subset takes an interval, which may run
 * across the seam of a periodic curve. Ends made by a cut are clamped, and the source is left as
 * it was. The net tests do the same for each direction and also check poles, flags and shared
 * storage.
 */
#include <type_traits>

#include "kova/algorithms/editing/KOVABSplineNetPoint3D.h"
#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"

#include "algorithms/editing/editing_laws.h"
#include "support/cox_de_boor.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using Pole = KOVABSplineNetDef3D::Pole;
using testing::SizeIs;

TEST(Split, GivesBothPiecesAndLeavesAnOutputWithoutOneAlone) {
  forEverySpline([](auto const& source) {
    Gk_Domain const domain = source.domain();
    for (double const t : probesOf(source.knots(), 1)) {
      SCOPED_TRACE(t);
      // Both outputs start as copies of the source, so an output that was left alone can be told
      // by its fingerprint.
      auto before = source;
      auto after = source;
      ASSERT_EQ(KOVABSplineSplitUtil(source).split(t, before, after), !source.isPeriodic());
      if (source.isPeriodic() || t == domain.low()) {
        EXPECT_EQ(fingerprintOf(before), fingerprintOf(source));
      } else {
        expectOwnPartOf(source, {domain.low(), t}, before);
        // The argument of isClamped picks the end: false asks about the end of the knots, where
        // this piece was cut, and true further down about their start.
        EXPECT_TRUE(before.knots().isClamped(false));
      }
      if (source.isPeriodic() || t == domain.high()) {
        EXPECT_EQ(fingerprintOf(after), fingerprintOf(source));
      } else {
        expectOwnPartOf(source, {t, domain.high()}, after);
        EXPECT_TRUE(after.knots().isClamped(true));
      }
    }
  });
}

TEST(Split, FindsThePointsOfEachPieceWhateverKnotsAreLeftOver) {
  struct Case {
    KOVABSpline3D curve;
    double t;
    char const* before;
    char const* after;
  };
  // Raising the start to three knots leaves the outer knots -2 and -0.5 without use, and the first
  // piece must begin at 0*3 without them.
  KOVABSpline3D surplus = curveOf("unclamped");
  surplus.addKnot(surplus.knots().begin(), 3);
  KOVABSpline3D overfull = curveOf("clamped");
  // Four knots at 1 are one more than either piece can use, so each gets three.
  overfull.addKnot(1, 4);
  Case const cases[] = {
      {surplus, 2, "0*3 1 2*3", "2*3 2.5 3 4.5 5"}, {overfull, 1, "0*3 1*3", "1*3 2.5*2 3 4*3"},
      {curveOf("bezier"), 0, "", "1*4 3*4"},        {curveOf("bezier"), notANumber, "", "1*4 3*4"},
      {curveOf("bezier"), infinity, "1*4 3*4", ""}, {curveOf("double end break"), -7, "-1 0*2 1 2*2 3.5", ""},
  };
  for (Case const& one : cases) {
    SCOPED_TRACE(one.t);
    KOVABSpline3D before;
    KOVABSpline3D after;
    EXPECT_TRUE(KOVABSplineSplitUtilWeight3D(one.curve).split(one.t, before, after));
    EXPECT_EQ(breaksOf(before.knots()), one.before);
    EXPECT_EQ(breaksOf(after.knots()), one.after);
    for (KOVABSpline3D const& piece : {before, after}) {
      // Degree 0 marks an output that was left at its default, with nothing to trace.
      if (piece.degree() == 0) continue;
      EXPECT_THAT(piece, TracesLike(one.curve));
    }
  }

  KOVABSpline3D untouched = curveOf("bezier");
  // An empty curve cannot be split, and the object passed for both outputs has to stay as it was.
  EXPECT_FALSE(KOVABSplineSplitUtilWeight3D({}).split(0, untouched, untouched));
  EXPECT_EQ(untouched.degree(), 4);
}

TEST(Subset, IsThePieceOverTheInterval) {
  forEverySpline([](auto const& source) {
    KOVABSplineSplitUtil cutter(source);
    for (auto const& [from, to] : {std::pair(0.0, 1.0), {0.2, 0.7}, {0, 0.4}, {0.25, 1}}) {
      Gk_Domain const interval = partOf(source.domain(), from, to);
      SCOPED_TRACE(interval);
      auto const piece = cutter.subset(interval);
      expectOwnPartOf(source, interval, piece);
      // Only a request for the whole domain that yields the editable 3D type returns the source
      // with its periodic flag; other pieces come back unflagged.
      bool const asItIs = to - from == 1 && std::is_same_v<decltype(piece), KOVABSpline3D const>;
      EXPECT_EQ(piece.isPeriodic(), asItIs && source.isPeriodic());
    }
    // An interval of no length gives an empty curve, also at the ends of the domain.
    for (double const at : {0.0, 0.3, 1.0})
      EXPECT_TRUE(cutter.subset(partOf(source.domain(), at, at)).controlPoints().empty());
  });
}

TEST(Subset, ClampsOnlyTheEndsThatItCuts) {
  auto const breaksOver = [](double low, double high) {
    return breaksOf(KOVABSplineSplitUtilWeight2D(knotForm("unclamped").curve<2>()).subset({low, high}).knots());
  };
  // Both 0.5 and 2.75 are cuts inside the domain 0 to 3 and get three knots each. In the next line
  // the upper limit is the domain's own end, so the knots 3, 4.5 and 5 stay as they are.
  EXPECT_EQ(breaksOver(0.5, 2.75), "0.5*3 1 2.5 2.75*3");
  EXPECT_EQ(breaksOver(2, 3), "2*3 2.5 3 4.5 5");
  EXPECT_EQ(breaksOver(0, 3), "-2 -0.5 0 1 2.5 3*3");
}

TEST(Subset, ReportsAnIntervalThatLeavesTheDomainAndThenClipsOrWraps) {
  forEverySpline([](auto const& source) {
    Gk_Domain const domain = source.domain();
    // Starts from a copy of the source and replaces it inside the lambda, so that the reports made
    // during the call can be counted.
    auto const subset = [&](Gk_Domain const& interval, int reportCount) {
      auto piece = source;
      EXPECT_THAT(reportsOf([&] { piece = KOVABSplineSplitUtil(source).subset(interval); }), SizeIs(reportCount));
      return piece;
    };
    bool const wraps = source.isPeriodic();
    expectOwnPartOf(source, partOf(domain, 0.75, wraps ? 1.25 : 1), subset(partOf(domain, 0.75, 1.25), 1));
    // The interval is two and a half domain lengths long. A periodic curve gives a single period
    // from its lower limit, the others only the half that lies in the domain.
    expectOwnPartOf(source, wraps ? partOf(domain, -2, -1) : partOf(domain, 0, 0.5),
                    subset(partOf(domain, -2, 0.5), 1));
    // An infinite limit makes two reports instead of one and then acts like a limit far out: the
    // domain's end, or one period from the start.
    expectOwnPartOf(source, partOf(domain, 0.5, wraps ? 1.5 : 1), subset({domain.locate(0.5), infinity}, 2));
    // This interval begins where the domain ends, so clipping leaves nothing of it, while wrapping
    // gives half a period.
    EXPECT_EQ(subset(partOf(domain, 1, 1.5), 1).controlPoints().empty(), !wraps);
    EXPECT_TRUE(subset({notANumber, domain.high()}, 2).controlPoints().empty());
  });
}

TEST(SubNet, IsTheNetOverTheRectangleAndOpenWhereItWasCut) {
  for (NetForm const& form : netForms()) {
    SCOPED_TRACE(form);
    KOVABSplineNetPoint3D const net = form.net();
    Gk_Domain const u = partOf(net.span().uDomain(), 0.1, 0.6);
    Gk_Domain const v = partOf(net.span().vDomain(), 0.3, 0.9);
    auto const expectPart = [&](KOVABSplineNetDef3D const& part, Gk_Span const& span, bool uPeriodic, bool vPeriodic) {
      // A part must own its knots and points, or a later edit of it could reach the net.
      EXPECT_FALSE(part.uKnots().isShared() || part.vKnots().isShared() || part.controlNet().isShared());
      EXPECT_TRUE(part.span().IsSameAs(span, 0));
      EXPECT_EQ(part.isUPeriodic(), uPeriodic);
      EXPECT_EQ(part.isVPeriodic(), vPeriodic);
      EXPECT_THAT(part, TracesLike(net));
    };
    expectPart(net.uSubset(u), {u, net.span().vDomain()}, false, form.v.periodic);
    expectPart(net.vSubset(v), {net.span().uDomain(), v}, form.u.periodic, false);
    expectPart(net.subset({u, v}), {u, v}, false, false);
    // Even the full span comes back without periodic flags when both directions are asked for,
    // unlike uSubset and vSubset, which keep the flag of the direction they do not cut.
    expectPart(net.subset(net.span()), net.span(), false, false);
    EXPECT_EQ(fingerprintOf(net), fingerprintOf(form.net()));
  }
}

TEST(SubNet, DecidesItsOwnPolesAndHasNoneWithoutPoints) {
  KOVABSplineNetPoint3D net = knotForm("clamped").net(knotForm("bezier"));
  // Gives the first row one and the same point throughout, which makes a pole at the start of u.
  // The part from 0 keeps it, the part from 1 has cut it off.
  net.controlPoint(0) = KOVAPolygonWeight3D(net.vSize(), net.controlPoint(0, 0));
  EXPECT_EQ(net.uSubset({0, 2}).uPole(), Pole::Start);
  EXPECT_EQ(net.uSubset({1, 2}).uPole(), Pole::None);

  // A v interval of no length keeps the u size but leaves rows without points, so no pole can be
  // decided.
  KOVABSplineNetPoint3D const line = net.vSubset({2, 2});
  EXPECT_EQ(line.uSize(), net.uSize());
  EXPECT_EQ(line.vSize(), 0);
  EXPECT_EQ(line.uPole(), Pole::Undecided);
  EXPECT_EQ(net.subset({{1, 2}, {2, 2}}).vSize(), 0);

  net.controlNet() = {};
  EXPECT_EQ(fingerprintOf(net.vSubset({1, 2})), fingerprintOf(KOVABSplineNetDef3D()));
}

TEST(NetRow, SharesItsPointsButNotItsEdits) {
  KOVABSplineNetPoint3D const net = knotForm("clamped").net(knotForm("double seam"));
  std::string const before = fingerprintOf(net);
  KOVABSpline3D row = net.vBSpline(2);
  EXPECT_TRUE(row.isPeriodic());
  // The row points into the net's own storage until it is edited. Inserting a knot must therefore
  // work on a copy, or the net would change with it.
  EXPECT_EQ(&row.controlPoint(1), &net.controlPoint(2, 1));
  EXPECT_TRUE(row.insertKnot(3, 2));
  EXPECT_EQ(fingerprintOf(net), before);
}

TEST(NetReparametrization, MapsEachDirectionOnItsOwnEvenFromOnePartition) {
  KnotForm const& form = knotForm("rational bezier");
  // The same partition object serves both directions, so mapping one in place would also move the
  // other.
  Gk_Partition const both = form.knots();
  KOVABSplineNetPoint3D net(both, both, form.net(form).controlNet(), false, false, Pole::None, Pole::None);
  net.reparametrize({{0, 1}, {10, 30}});
  // On the old domain 1 to 3, u = 0.25 of 0 to 1 corresponds to 1 + 0.25 * 2 = 1.5, and v = 25 of
  // 10 to 30 to 1 + 0.75 * 2 = 2.5.
  EXPECT_THAT(oracle::point(net, {0.25, 25}), IsNear(oracle::point(form.net(form), {1.5, 2.5}), 1e-14));
  EXPECT_THAT(both.domain(), RunsFromTo(1, 3));
}

}  // namespace
