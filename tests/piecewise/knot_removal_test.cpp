/*
 * Knots are inserted into B-spline curves and nets, taken out again through a record, and the
 * result is compared with the definition at the start. The helpers build a clamped form, flatten a
 * net into a record and refine a net in one direction. Breaks and traced shape decide whether a
 * definition has come back. How far a removal may move the shape is a shared tolerance, so tests
 * that need a certain value hold a ScopedTolerance while they run.
 */
#include <cmath>

#include "kova/algorithms/editing/KOVABSpline.h"
#include "kova/piecewise/glib_bs_crv.h"
#include "kova/piecewise/glib_bs_surf.h"

#include "piecewise/pieces.h"
#include "support/knot_forms.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::SizeIs;

// The end knots have a multiplicity equal to the degree, so the multiplicities add up to 2 *
// degree + 3 and the form has degree + 4 control points, 6 at degree 2.
KnotForm clampedForm(int degree, bool rational) {
  return {"clamped", degree, {{0, degree}, {0.7, 1}, {2, 1}, {2.5, 1}, {4, degree}}, false, rational};
}

/// The record of a net, with or without its outermost knots.
GLIB_BS_Surf recordOf(KOVABSplineNetDef3D const& net, bool withEnds = true) {
  std::vector<double> points;
  for (auto const& row : net.controlNet())
    for (KOVAWeightPoint3D const& point : row) points.insert(points.end(), {point[0], point[1], point[2], point[3]});
  KOVADynamicArray<double> u, v;
  KOVADynamicArray<int> uMult, vMult;
  net.uKnots().breakMultList(u, uMult, false, withEnds);
  net.vKnots().breakMultList(v, vMult, false, withEnds);
  return GLIB_BS_Surf(net.uDegree(), net.vDegree(), net.uSize(), net.vSize(), 4, true, points.data(), u.size(),
                      v.size(), uMult.data(), vMult.data(), u.data(), v.data(), false, false, false, false);
}

/// The net with `t` raised to this multiplicity in u, or else in v.
KOVABSplineNetDef3D refined(KOVABSplineNetDef3D const& net, bool inU, double t, int multiplicity) {
  // The net is refined as a curve whose control points are whole rows, so one insertion serves the
  // complete direction. For v the net is transposed first and the result is transposed back.
  KOVABSplinePolygon3D rows(KOVABSplineDefPolygon3D(inU ? net.uKnots() : net.vKnots(),
                                                    inU ? net.controlNet() : net.controlNet().transposed(), false));
  rows.insertKnot(t, multiplicity);
  if (inU) return {rows.knots(), net.vKnots(), rows.controlPoints(), false, false};
  return {net.uKnots(), rows.knots(), rows.controlPoints().transposed(), false, false};
}

TEST(CurveRecord, GivesEveryDefinitionBack) {
  for (KnotForm const& form : knotForms()) {
    SCOPED_TRACE(form);
    EXPECT_EQ(fingerprintOf(GLIB_BS_Crv(form.curve<2>()).GetGkBs2()), fingerprintOf(form.curve<2>()));
    GLIB_BS_Crv const record(form.curve<3>());
    EXPECT_EQ(record.IsRational(), form.rational);
    EXPECT_EQ(record.m_Dim, form.rational ? 4 : 3);
    EXPECT_EQ(fingerprintOf(record.GetGkBs3()), fingerprintOf(form.curve<3>()));
  }
}

TEST(CurveRecord, CompletesOnlyEndsThatLackAKnot) {
  double const knots[] = {0, 1, 2};
  int const multiplicities[] = {3, 1, 2};
  // Degree 2 with 4 control points calls for 4 + 2 + 1 = 7 knots, while the multiplicities give 6.
  // The start has its 3 already, so completion adds one knot at 2 and none at 0.
  GLIB_BS_Crv const record(2, 4, 1, false, 3, nullptr, multiplicities, knots, false, false);
  EXPECT_THAT(takeArray(record.GetKnotVector(false), 6), ElementsAre(0, 0, 0, 1, 2, 2));
  EXPECT_THAT(takeArray(record.GetKnotVector(true), 7), ElementsAre(0, 0, 0, 1, 2, 2, 2));
}

TEST(CurveRecord, ReportsMisuseAndStaysAsItIs) {
  GLIB_BS_Crv record(clampedForm(2, false).curve<2>());
  // The breaks are numbered 0 to 4 and the outer two may not be removed, which leaves 1 to 3 as
  // valid indices.
  for (int const i : {-1, 0, 4, 9}) EXPECT_THAT(reportsOf([&] { record.RemoveIthKnotJtimes(i, 1); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { record.RemoveIthKnotJtimes(1, 2); }), SizeIs(1));
  EXPECT_EQ(record.m_NumCtrlPts, 6);
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(record.GetGkBs3().degree(), 0); }), SizeIs(1));
  EXPECT_THAT(reportsOf([] { GLIB_BS_Crv(KOVABSplineDef3D()).RemoveAllExtraKnots(); }), SizeIs(1));
}

TEST(CurveKnotRemoval, UndoesInsertion) {
  ScopedTolerance const exact(1e-9);
  for (int degree = 1; degree <= 5; ++degree) {
    for (bool const rational : {false, true}) {
      SCOPED_TRACE(testing::Message() << degree << (rational ? " rational" : ""));
      KOVABSplineDef3D const original = clampedForm(degree, rational).curve<3>();
      KOVABSpline3D finer(original);
      for (double const t : {0.7, 1.3, 2.0, 2.5}) finer.insertKnot(t, degree);

      GLIB_BS_Crv record(finer);
      // Index 2 is the new break in 0, 0.7, 1.3, 2, 2.5, 4. It was inserted with the full degree
      // as multiplicity, so taking it out that many times makes it vanish and leaves 5 breaks.
      record.RemoveIthKnotJtimes(2, degree);
      EXPECT_EQ(record.m_NumKnots, 5);
      record.RemoveAllExtraKnots();
      EXPECT_EQ(record.m_NumCtrlPts, original.controlPoints().size());
      EXPECT_EQ(breaksOf(record.GetGkBs3().knots()), breaksOf(original.knots()));
      EXPECT_THAT(record.GetGkBs3(), TracesLike(original, 1e-13));
    }
  }
}

TEST(CurveKnotRemoval, StaysWithinTheToleranceForEachRemoval) {
  KOVABSpline3D noisy(clampedForm(4, false).curve<3>());
  for (double const t : {0.7, 2.0, 2.5}) noisy.insertKnot(t, 4);
  for (int i = 0; i < noisy.controlPoints().size(); ++i) noisy.controlPoint(i)[i % 3] += 2e-4 * std::sin(i * i);
  GLIB_BS_Crv record(noisy);
  record.RemoveAllExtraKnots();
  // A removal costs one control point, so the difference counts the removals. Each may move the
  // curve by up to the tolerance and the errors add up, hence the bound. Asking for at least 3
  // keeps the test from passing when nothing was removed.
  int const removals = noisy.controlPoints().size() - record.m_NumCtrlPts;
  EXPECT_GE(removals, 3);
  EXPECT_THAT(record.GetGkBs3(), TracesLike(noisy, removals * GLIB_Shared::GetTol()));
}

TEST(CurveKnotRemoval, LeavesAnUnclampedRecordAlone) {
  // With so wide a tolerance the error of a removal is no obstacle, so it is the unclamped ends
  // that must hold the record back.
  ScopedTolerance const anything(100);
  KnotForm const form{"unclamped", 2, {{-1, 1}, {0, 1}, {1, 2}, {2, 1}, {3, 1}}, false};
  GLIB_BS_Crv record(form.curve<3>());
  record.RemoveAllExtraKnots();
  EXPECT_EQ(fingerprintOf(record.GetGkBs3()), fingerprintOf(form.curve<3>()));
}

TEST(KnotRemoval, OnlyACurveAcceptsExactlyTheTolerance) {
  struct Case {
    double tolerance;
    int fromCurve, fromSurface;
  };
  for (Case const c : {Case{0.2, 0, 0}, {0.25, 1, 0}, {0.3, 1, 1}}) {
    ScopedTolerance const tolerance(c.tolerance);
    int removed = -1;
    double knots[] = {0, 0, 1, 2, 2};
    // A straight line from 0 to 2 would have 1 in the middle, so removing the knot moves the curve
    // by 0.25. That equals the second tolerance, which the curve accepts and the surface refuses.
    double line[] = {0, 1.25, 2};
    GLIB_BS_Crv::RemoveCurveKnot(1, 3, 1, knots, line, 1, 2, 1, 1, &removed);
    EXPECT_EQ(removed, c.fromCurve);
    EXPECT_EQ(line[1], removed ? 2 : 1.25);
    EXPECT_EQ(knots[2], removed ? 2 : 1);

    double uKnots[] = {0, 0, 1, 2, 2};
    // With v running fastest the columns are 0, 1, 2 and 5, 6.25, 7. The first is straight and the
    // second is off by 0.25, so a single column can forbid the removal.
    double columns[] = {0, 5, 1, 6.25, 2, 7};
    GLIB_BS_Surf::RemoveSurfUKnot(1, 3, 2, 1, uKnots, columns, 1, 2, 1, 1, &removed);
    EXPECT_EQ(removed, c.fromSurface);
    EXPECT_THAT(std::span(columns, 4),
                ElementsAreArray(removed ? std::vector{0., 5., 2., 7.} : std::vector{0., 5., 1., 6.25}));

    double vKnots[] = {0, 0, 1, 2, 2};
    // In v both rows become shorter, so the second has to move up: 0, 2, 5, 7 fill the first four
    // places.
    double rows[] = {0, 1, 2, 5, 6.25, 7};
    GLIB_BS_Surf::RemoveSurfVKnot(1, 2, 3, 1, vKnots, rows, 1, 2, 1, 1, &removed);
    EXPECT_EQ(removed, c.fromSurface);
    EXPECT_THAT(std::span(rows, 4), ElementsAreArray(removed ? std::vector{0, 2, 5, 7} : std::vector{0, 1, 2, 5}));
  }
}

TEST(SurfaceKnotRemoval, UndoesInsertionInAGridThatIsNotSquare) {
  ScopedTolerance const exact(1e-9);
  KOVABSplineNetDef3D const original = clampedForm(2, true).net(clampedForm(4, true));
  // With the v insertions below, the net grows to 9 by 14 control points, so mixing up the two
  // strides would show.
  KOVABSplineNetDef3D finer = refined(refined(original, true, 0.7, 2), true, 3, 2);
  finer = refined(refined(finer, false, 1, 4), false, 2.5, 3);
  for (bool const withEnds : {true, false}) {
    GLIB_BS_Surf record = recordOf(finer, withEnds);
    record.RemoveAllExtraKnots();
    KOVABSplineNetDef3D const back = record.GetGkBsSurf(1e-7);
    EXPECT_EQ(breaksOf(back.uKnots()), breaksOf(original.uKnots()));
    EXPECT_EQ(breaksOf(back.vKnots()), breaksOf(original.vKnots()));
    EXPECT_EQ(back.vKnots().tolerance(), 1e-7);
    EXPECT_THAT(back, TracesLike(original, 1e-13));
  }
}

TEST(SurfaceKnotRemoval, PassesOverTheKnotAfterOneThatVanished) {
  KnotForm const segment{"segment", 1, {{0, 1}, {4, 1}}, false};
  KOVABSplineNetDef3D net = segment.net(segment);
  for (double const t : {1, 2, 3}) net = refined(refined(net, true, t, 1), false, t, 1);
  GLIB_BS_Surf record = recordOf(net);
  // Once the knot at 1 is gone, 2 takes over its index while the pass moves on to the next one. So
  // 2 stays and 3 is removed.
  record.RemoveAllExtraKnots();
  EXPECT_THAT(takeArray(record.GetUKnotVector(false), 5), ElementsAre(0, 0, 2, 4, 4));
  record.RemoveIthVKnotJtimes(1, 1);
  EXPECT_THAT(takeArray(record.GetVKnotVector(true), 4), ElementsAre(0, 0, 4, 4));
  record.RemoveIthUKnotJtimes(1, 1);
  EXPECT_THAT((std::vector{record.m_NumUKnots, record.m_NumVKnots, record.m_NumUCtrlPts, record.m_NumVCtrlPts}),
              testing::Each(2));

  record.m_IsUClosed = true;
  EXPECT_TRUE(record.GetGkBsSurf(1e-7).isUPeriodic());
  EXPECT_FALSE(record.GetGkBsSurf(1e-7).isVPeriodic());
}

}  // namespace
