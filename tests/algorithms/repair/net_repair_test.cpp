/*
 * Carries the repair of corners over to B-spline surfaces, whose joints run in two directions and
 * cross. At a crossing the points diagonally around it must share a plane with it, which is
 * measured as a volume, while jumps of the derivative are sampled along a whole parameter line.
 * The utility edits the net it points to, so a strict one can judge what a lenient one changed,
 * and it also sees a net assigned later.
 */
#include <cmath>

#include "kova/algorithms/repair/gk_bsplnetdiscutil.h"

#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/points.h"

namespace {

constexpr double strict = 1e-9;
// Large enough for the seams of the sample nets to be accepted for smoothing, which the strict
// value refuses.
constexpr double lenient = 1;

/// A cubic of two Bezier spans, of lengths 1 and 3, with a joint at control point 3 of 7.
KnotForm jointed(bool periodic = false) { return {"jointed", 3, {{0, 3}, {1, 3}, {4, 3}}, periodic}; }

/// The largest jump of the derivative across the parameter line that `earlier` and `later` both name.
double jumpAlong(KOVABSplineNetDef3D const& net, int axis, double earlier, double later) {
  double largest = 0;
  for (double const across : probesOf(net.knotsAlong(1 - axis))) {
    auto const derivative = [&](double t) {
      return axis == 0 ? oracle::weighted(net, {t, across}, 1, 0) : oracle::weighted(net, {across, t}, 0, 1);
    };
    double const jump = (derivative(std::nextafter(earlier, -1)) - derivative(later)).Length();
    // std::max(largest, jump) would drop a NaN jump, because comparisons with NaN are false. Once
    // stored, the NaN stays in largest and makes the caller's EXPECT_LT fail.
    largest = std::isnan(jump) ? jump : std::max(largest, jump);
  }
  return largest;
}

/// The volume spanned by the directions from control point (i, j) to three others.
double volumeAround(KOVABSplineNetDef3D const& net, int i, int j, int iBefore, int jBefore) {
  auto const to = [&](int k, int l) { return net.controlPoint(k, l).GetCoords() - net.controlPoint(i, j).GetCoords(); };
  // The triple product is zero when the four points are coplanar. The preceding indices are
  // parameters because they wrap at a seam: rows 0 and 6 coincide there, so the row before 0 is 5.
  return std::abs(cross(to(i + 1, j + 1), to(iBefore, j + 1)) * to(i + 1, jBefore));
}

TEST(NetRepair, TheTweakSmoothsJointsSeamsAndTheirCrossings) {
  KOVABSplineNetDef3D net = jointed(true).net(jointed(true));
  Gk_BSplNetDiscUtil const test(&net, strict);
  EXPECT_FALSE(test.isG1AtUSeam() || test.isG1AtVSeam());
  // Shows that the sample net is not flat at a crossing to begin with, so the flatness found later
  // is the work of the tweak.
  EXPECT_GT(volumeAround(net, 3, 3, 2, 2), 1e-3);

  Gk_BSplNetDiscUtil(&net, lenient).makeG1BezFootTweak();
  EXPECT_TRUE(test.isG1AtUSeam() && test.isG1AtVSeam());
  for (int const axis : {0, 1}) {
    EXPECT_LT(jumpAlong(net, axis, 1, 1), 1e-12);
    EXPECT_LT(jumpAlong(net, axis, 4, 0), 1e-12);
  }
  // First and last rows and columns describe the same seam, so they must be equal exactly, not
  // just within a tolerance.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(net.controlPoint(0, i), net.controlPoint(6, i));
    EXPECT_EQ(net.controlPoint(i, 0), net.controlPoint(i, 6));
  }
  EXPECT_LT(volumeAround(net, 0, 0, 5, 5), 1e-14) << "the last block stays flat";
}

TEST(NetRepair, ACrossingOfRationalJointsIsFlattenedAndKeepsItsWeights) {
  KnotForm form = jointed();
  form.rational = true;
  KOVABSplineNetDef3D const source = form.net(form);
  KOVABSplineNetDef3D net = source.Copy();
  Gk_BSplNetDiscUtil(&net, strict).makeG1();
  // The joints keep their knots even though makeG1 has smoothed them, since the net is rational in
  // both directions.
  EXPECT_EQ(breaksOf(net.uKnots()) + breaksOf(net.vKnots()), breaksOf(source.uKnots()) + breaksOf(source.vKnots()));
  EXPECT_LT(volumeAround(net, 3, 3, 2, 2), 1e-14);
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j) EXPECT_EQ(net.controlPoint(i, j).GetWeight(), source.controlPoint(i, j).GetWeight());
}

TEST(NetRepair, ASeamBeyondTheToleranceIsNotTouchedEvenAtCrossings) {
  KnotForm const loop{"loop", 4, {{0, 4}, {1, 4}}, true};
  KOVABSplineNetDef3D const source = loop.net(jointed());
  KOVABSplineNetDef3D net = source.Copy();
  Gk_BSplNetDiscUtil(&net, strict).makeG1BezFootTweak();
  // The joint along v sits at column 3, and flattening its crossing with the u seam would move
  // points in columns 2 and 4. The seam fails the strict tolerance, so these must stay exactly as
  // they were, while the joint itself is still smoothed.
  for (int i = 0; i < net.uSize(); ++i)
    for (int const j : {2, 4}) EXPECT_EQ(net.controlPoint(i, j), source.controlPoint(i, j));
  EXPECT_LT(jumpAlong(net, 1, 1, 1), 1e-12);
}

TEST(NetRepair, OnlyClampedPeriodicDirectionsHaveSeamsAndAPoleIsSmooth) {
  KOVABSplineNetDef3D net = knotForm("periodic unclamped").net(jointed());
  Gk_BSplNetDiscUtil const util(&net, lenient);
  EXPECT_FALSE(util.isG1AtUSeam() || util.isG1AtVSeam());

  net = jointed().net(jointed(true));
  // Collapsing row 0 into one point makes a pole, where the v seam has no direction to compare.
  // That must not count as a corner.
  for (KOVAWeightPoint3D& point : net.controlPoint(0)) point = net.controlPoint(0, 0);
  EXPECT_FALSE(util.isG1AtUSeam());
  EXPECT_TRUE(util.isG1AtVSeam());
}

TEST(NetRepair, DegenerateCrossingsAreNotCollapsed) {
  struct Case {
    char const* what;
    int i, j;  // the point that is moved
    KOVAPoint3D to;
  };
  // Around the crossing (3, 3), the first case puts (4, 3) onto (2, 3), leaving no u direction.
  // The second gives u the direction (0, 2, 0), the same as v, so there is no plane either. The
  // third keeps both directions but puts (4, 2) onto (2, 2), so one edge of the surrounding block
  // has no length.
  for (Case const& c : {Case{"no u direction", 4, 3, {2, 3, 0}}, Case{"parallel directions", 4, 3, {2, 5, 0}},
                        Case{"an edge without length", 4, 2, {2, 2, 0}}}) {
    SCOPED_TRACE(c.what);
    KOVABSplineNetDef3D net = jointed().net(jointed());
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j) net.controlPoint(i, j) = KOVAWeightPoint3D(KOVAPoint3D(i, j, 0), 1, true);
    net.controlPoint(c.i, c.j) = KOVAWeightPoint3D(c.to, 1, true);
    bool const hasPlane = c.j == 2;
    // Without a plane, the raised corner must keep its height of 0.5, as there is nothing to
    // flatten it onto. In the third case the plane is z = 0, and the corner must stay in place
    // instead of collapsing along the edge.
    net.controlPoint(2, 4)[2] = hasPlane ? 0 : 0.5;

    Gk_BSplNetDiscUtil(&net, strict).makeG1BezFootTweak();
    EXPECT_THAT(net.controlPoint(2, 4).GetCoords(), IsNear(KOVAPoint3D(2, 4, hasPlane ? 0 : 0.5), 1e-14));
    for (int const axis : {0, 1}) EXPECT_LT(jumpAlong(net, axis, 1, 1), 1e-12);
  }
}

TEST(NetRepair, KnotRemovalKeepsASmoothNetAndItsSharers) {
  Gk_Partition const knots = jointed().knots();
  // One partition serves both directions and the net is copied below, so removing knots from the
  // copy must not reach the source.
  KOVABSplineNetDef3D source(knots, knots, jointed().net(jointed()).controlNet(), false, false);
  Gk_BSplNetDiscUtil(&source, strict).makeG1BezFootTweak();
  std::string const before = fingerprintOf(source);

  KOVABSplineNetDef3D net = source;
  Gk_BSplNetDiscUtil(&net, strict).makeG1KnotRemoval();
  EXPECT_EQ(breaksOf(net.uKnots()), "0*3 1*2 4*3");
  EXPECT_EQ(breaksOf(net.vKnots()), "0*3 1*2 4*3");
  EXPECT_THAT(net, TracesLike(source));
  EXPECT_EQ(fingerprintOf(source), before);
}

TEST(NetRepair, KnotRemovalSparesRationalAndStraightDirections) {
  for (KnotForm const& u : {knotForm("rational periodic clamped"), knotForm("polyline")}) {
    KOVABSplineNetDef3D net = u.net(jointed());
    Gk_BSplNetDiscUtil(&net, strict).makeG1KnotRemoval();
    EXPECT_EQ(breaksOf(net.uKnots()), breaksOf(u.knots()));
    EXPECT_EQ(net.uSize(), u.knots().pointCount());
    // Each direction is decided on its own: u keeps its knots, while v loses one at its joint and
    // goes from 7 points to 6.
    EXPECT_EQ(net.vSize(), 6);
  }
}

TEST(NetRepair, DirectionsOfDegreeOneKeepOnlyTheirEnds) {
  KnotForm const& polyline = knotForm("rational polyline");
  KOVABSplineNetDef3D const source = polyline.net(polyline);
  KOVABSplineNetDef3D net(source.uKnots(), source.vKnots(), source.controlNet(), true, true);
  Gk_BSplNetDiscUtil(&net, strict).removeFirstOrderKnots();
  EXPECT_EQ(breaksOf(net.uKnots()) + " by " + breaksOf(net.vKnots()), "-1 3 by -1 3");
  EXPECT_FALSE(net.isUPeriodic() || net.isVPeriodic());
  // The four corners of the net survive, index 1 of the result being index 3 of the source.
  for (int const i : {0, 1})
    for (int const j : {0, 1}) EXPECT_EQ(net.controlPoint(i, j), source.controlPoint(3 * i, 3 * j));

  net = jointed(true).net(polyline);
  Gk_BSplNetDiscUtil(&net, strict).removeFirstOrderKnots();
  // Just v has degree one here, so u keeps its points and its periodic flag.
  EXPECT_TRUE(net.isUPeriodic());
  EXPECT_EQ(net.uSize(), 7);
  EXPECT_EQ(net.vSize(), 2);
}

TEST(NetRepair, NullAndEmptyNetsStayAsTheyAre) {
  KOVABSplineNetDef3D empty;
  for (KOVABSplineNetDef3D* const net : std::initializer_list<KOVABSplineNetDef3D*>{nullptr, &empty}) {
    Gk_BSplNetDiscUtil util(net, lenient);
    util.makeG1();
    util.removeFirstOrderKnots();
    EXPECT_FALSE(util.isG1AtUSeam() || util.isG1AtVSeam());
  }
  EXPECT_EQ(fingerprintOf(empty), fingerprintOf(KOVABSplineNetDef3D()));
}

TEST(NetRepair, ANetWhosePointsDoNotFitItsKnotsStaysAsItIs) {
  KOVABSplineNetDef3D fewerRows = jointed(true).net(jointed(true));
  fewerRows.controlNet().endShrink(2);
  KOVABSplineNetDef3D shorterRow = jointed(true).net(jointed(true));
  // Row 3 alone is too short, so comparing the number of rows or the length of the first row would
  // not reveal the mismatch.
  shorterRow.controlPoint(3).endShrink(1);
  KnotForm const& polyline = knotForm("polyline");
  KOVABSplineNetDef3D const lines = polyline.net(polyline);
  KOVABSplineNetDef3D withoutBreaks({1, {}, Gk_Def::FuzzKnot}, lines.vKnots(), lines.controlNet(), false, false);
  for (KOVABSplineNetDef3D* const net : {&fewerRows, &shorterRow, &withoutBreaks}) {
    std::string const before = fingerprintOf(*net);
    Gk_BSplNetDiscUtil util(net, lenient);
    EXPECT_FALSE(util.isG1AtUSeam() || util.isG1AtVSeam());
    util.makeG1BezFootTweak();
    util.makeG1();
    util.removeFirstOrderKnots();
    EXPECT_EQ(fingerprintOf(*net), before);
  }
}

}  // namespace
