/*
 * Checks the behaviour of curves put together from arcs: how ends and joints close, evaluation
 * inside and outside the arcs, editing, inversion, snapping, measures and text dumps. Most curves
 * are small polylines in which arc i runs over [i, i + 1], so expected values can be worked out by
 * hand. Others have empty slots or very uneven arcs, to test how the arc for a parameter is found.
 * Reports are gathered by `reportsOf`, which lets a test count them or simply absorb them.
 */
#include <cmath>

#include "kova/piecewise/glib_bs_crv.h"

#include "piecewise/pieces.h"
#include "support/allocations.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

/// Counter-clockwise round a 4 by 3 rectangle, over [0, 4].
GLIB_PP_Crv rectangle() { return polylineOf({{1, 1}, {5, 1}, {5, 4}, {1, 4}, {1, 1}}); }

/// A smooth loop in homogeneous form, whose weight rises at its start and falls at its end.
GLIB_PP_Crv rationalLoop() {
  // Coordinates are multiplied by the weight: {2, 2, 0, 2} is the point (1, 1, 0) and {3, -3, 0,
  // 3} is (1, -1, 0). The loop therefore leaves and reaches (1, 0, 0) in the +y direction,
  // although the homogeneous derivatives there, (3, 6, 0, 3) and (-4, 6, 0, -4), differ.
  return curveOf({bezierArc({{1, 0, 0, 1}, {2, 2, 0, 2}, {-1, 1, 0, 1}, {-1, 0, 0, 1}}, 0, 1, true),
                  bezierArc({{-1, 0, 0, 1}, {-1, -1, 0, 1}, {3, -3, 0, 3}, {1, 0, 0, 1}}, 1, 2.5, true)});
}

// Flattens the box into low and high for x, then for y, and so on, and takes over the array that
// `FindBound` returns.
std::vector<double> boundsOf(GLIB_PP_Crv const& curve, double a, double b) {
  std::vector<double> ends;
  for (GLIB_Interval const& bound : takeArray(curve.FindBound(a, b), curve.GetDim()))
    ends.insert(ends.end(), {bound.m_Start, bound.m_End});
  return ends;
}

TEST(Curve, DecidesHowItsEndsMeet) {
  struct Case {
    char const* name;
    GLIB_PP_Crv curve;
    bool closed, periodic;
  };
  // Periodic asks for equal directions at the seam, not equal speeds: "smooth" starts with (1, 0)
  // and ends with (3, 0). A gap of 0.002 leaves a curve open. Ends that meet do not count as
  // closed when the middle of the curve lies on the same point.
  Case const cases[] = {
      {"open", polylineOf({{0, 0}, {1, 0}, {0, 0.002}}), false, false},
      {"corner", rectangle(), true, false},
      {"smooth", polylineOf({{0, 0}, {1, 0}, {0, 1}, {-3, 0}, {0, 0}}), true, true},
      {"middle meets the ends", polylineOf({{0, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 0}}), false, false},
      {"rational", rationalLoop(), true, true},
  };
  for (auto const& [name, curve, closed, periodic] : cases) {
    SCOPED_TRACE(name);
    auto const [a, b] = curve.GetInterval();
    EXPECT_EQ(curve.IsClosed(), closed);
    EXPECT_EQ(curve.IsClosed(a, b), closed);
    EXPECT_FALSE(curve.IsClosed(a, a + 0.5));
    EXPECT_EQ(curve.IsPeriodic(), periodic);
    EXPECT_EQ(curve.IsPeriodic(a, b), periodic);
  }
}

TEST(Curve, ClosesItsJointsAndInSpaceItsSeam) {
  GLIB_PP_Crv const spatial = curveOf({bezierArc({{0, 0, 0}, {1, 0, 0}}), bezierArc({{1, 1, 0}, {0, 5e-4, 0}}, 1, 2)});
  // The parameter of a joint belongs to the arc before it, so this shows that the end of the first
  // arc was moved to the start of the second.
  EXPECT_THAT(spatial.Eval(1), LiesAt(pointOf({1, 1, 0})));
  // The end lay 5e-4 from the start and was pulled onto it. The flat curve below has the same gap
  // and also counts as closed, but its end stays in place.
  EXPECT_THAT(spatial.Eval(2), LiesAt(GLIB_Point(3)));
  GLIB_PP_Crv const flat = polylineOf({{0, 0}, {1, 1}, {0, 5e-4}});
  EXPECT_TRUE(flat.IsClosed());
  EXPECT_THAT(flat.Eval(2), LiesAt(pointOf({0, 5e-4})));
}

TEST(Curve, AnswersOnlyWithinItsArcs) {
  // Slot 2 is empty, so the curve has no value between 2 and 3, yet the slot counts among the 4
  // arcs.
  GLIB_PP_Crv const curve = curveOf({bezierArc({{0, 1}, {1, 1}}), bezierArc({{1, 1}, {1, 2}, {1, 3}}, 1, 2),
                                     GLIB_PP_Arc(), bezierArc({{5, 5}, {6, 5}}, 3, 4)});
  EXPECT_THAT((std::vector{curve.NumArcs(), curve.GetMinDegree(), curve.GetMaxDegree()}), ElementsAre(4, 1, 2));
  GLIB_Point derivative(2);
  EXPECT_TRUE(curve.EvalDeriv(1, 1, &derivative));
  // Just past the end `Eval` still continues the last arc, while `EvalDeriv` already refuses.
  EXPECT_THAT(curve.Eval(4 + 5e-6), LiesAt(pointOf({6 + 5e-6, 5})));
  EXPECT_FALSE(curve.EvalDeriv(4 + 5e-6, 1, &derivative));
  EXPECT_THAT((std::vector{curve.GetArcIndex(1 + 5e-6), curve.GetArcIndex(1.1), curve.GetArcIndex(3)}),
              ElementsAre(0, 1, 3));
  for (double const outside : {-1.0, 2.5, 4.1, infinity, notANumber}) {
    EXPECT_THAT(curve.Eval(outside), LiesAt(GLIB_Point(2)));
    EXPECT_FALSE(curve.EvalDeriv(outside, 1, &derivative));
    EXPECT_EQ(curve.GetArcIndex(outside), 0);
  }
  // Still the value from the call at the joint, taken from the first arc; the second would have
  // given (0, 2). The refused calls have not touched the output.
  EXPECT_THAT(derivative, LiesAt(pointOf({1, 0})));

  int dim = 0;
  double* coordinates = nullptr;
  curve.Eval(3.5, &dim, &coordinates);
  EXPECT_THAT(takeArray(coordinates, dim), ElementsAre(5.5, 5));
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(curve.GetArc(4), nullptr); }), SizeIs(1));
}

TEST(Curve, FindsEveryArcHoweverUnevenTheyAre) {
  // The shortest arcs are far shorter than the GLIB zero, and every seventh slot is empty.
  for (double const growth : {0.7, 1.0, 1.4}) {
    std::vector<GLIB_PP_Arc> arcs;
    double start = 0;
    for (int i = 0; i < 60; ++i) {
      // The exponent is chosen so that the longest arc has length 1 in every case. With 0.7 the
      // last arcs shrink to about 1e-9, with 1.4 the first ones do.
      double const end = start + std::pow(growth, growth > 1 ? i - 59 : i);
      arcs.push_back(i % 7 == 3 ? GLIB_PP_Arc() : bezierArc({{1.0 * i, 0}, {i + 1.0, 0}}, start, end));
      start = end;
    }
    GLIB_PP_Crv const curve = curveOf(arcs);
    for (int i = 0; i < 60; ++i) {
      if (i % 7 == 3) continue;
      // The x coordinate tells which arc answered, as arc i runs from i to i + 1. The tolerance is
      // loose because rounding of a parameter near 3.3 is magnified across an arc only 1e-9 wide.
      EXPECT_NEAR(curve.Eval(arcs[i].GetMap()(0.5))[0], i + 0.5, 1e-5) << growth;
    }
  }
}

TEST(Curve, WrapsAnyParameterWhenClosed) {
  GLIB_PP_Crv const curve = rectangle();
  // All three come down to 0.5 with the period of 4, the middle of the bottom side. At 4e15 a
  // double can still hold the half.
  for (double const u : {4.5, -3.5, 4e15 + 0.5}) EXPECT_THAT(curve.Eval(u), LiesAt(pointOf({3, 1})));
  GLIB_Point derivative(2);
  // A whole number of turns above the domain lands on its end, so the derivative is that of the
  // last side. Below the domain, -8 lands on the start and gives the first side.
  EXPECT_TRUE(curve.EvalDeriv(8, 1, &derivative));
  EXPECT_THAT(derivative, LiesAt(pointOf({0, -3})));
  EXPECT_TRUE(curve.EvalDeriv(-8, 1, &derivative));
  EXPECT_THAT(derivative, LiesAt(pointOf({4, 0})));
  EXPECT_FALSE(curve.EvalDeriv(-infinity, 1, &derivative));
  EXPECT_THAT(curve.Eval(infinity), LiesAt(GLIB_Point(2)));
}

TEST(Curve, EvaluatesWithoutTheHeap) {
  GLIB_PP_Crv const curve = rationalLoop();
  std::vector derivatives(2, GLIB_Point(4));
  // 3.7 lies beyond the end at 2.5, so wrapping is included in the count.
  EXPECT_EQ(allocationsOf([&] { curve.Eval(3.7), curve.EvalDeriv(3.7, 2, derivatives.data()); }), 0);
}

TEST(Curve, EditsOfACopyCommuteWithEvaluation) {
  GLIB_PP_Crv const original(knotForm("clamped").curve<3>());
  GLIB_PP_Crv edited = original;
  edited.Reverse();
  // `Reverse` turns u into -u and this turns it into 1 - 2u, the parameter used below. `ReverseU`
  // comes after the mirror, so the x coordinate is negated last in the expected point too.
  edited.Reparameterize(2, 1);
  edited.apply(sampleMirror());
  edited.ReverseU();
  for (double const u : probesOf(knotForm("clamped").knots())) {
    KOVAPoint3D expected = sampleMirror().mapPoint(original.Eval(u).getGkPt3());
    expected[0] = -expected[0];
    EXPECT_THAT(edited.Eval(1 - 2 * u), LiesAt(expected));
  }
}

TEST(Curve, WithoutAFirstArcGivesEmptyAnswers) {
  // Each query must come back with an empty or zero answer instead of touching an arc, null output
  // pointers included. `SnapTo` returns true here.
  auto const expectEmpty = [](GLIB_PP_Crv curve) {
    EXPECT_FALSE(curve.IsClosed());
    EXPECT_EQ(curve.Eval(0).GetDim(), 0);
    EXPECT_EQ(curve.Invert(GLIB_Point(3), 1.5, nullptr), 0);
    EXPECT_EQ(curve.Invert(GLIB_Point(3)), 0);
    EXPECT_TRUE(curve.SnapTo(GLIB_Point(3), nullptr, 0, false));
    EXPECT_EQ(curve.FindBound(0, 1), nullptr);
    EXPECT_EQ(curve.GetBsCrv(0, 1), nullptr);
    EXPECT_EQ(curve.GetGkBs3().degree(), 0);
  };
  EXPECT_THAT(reportsOf([&] { expectEmpty(GLIB_PP_Crv(KOVABSplineDef3D())); }), Not(IsEmpty()));
  EXPECT_THAT(reportsOf([&] { expectEmpty(GLIB_PP_Crv(0, nullptr, 3)); }), Not(IsEmpty()));
  // An empty first slot is enough to make the curve count as empty, even though a real arc
  // follows.
  reportsOf([&] { expectEmpty(curveOf({GLIB_PP_Arc(), bezierArc({{0, 0, 0}, {1, 1, 1}}, 1, 2)})); });
}

TEST(CurveInversion, FindsItsOwnPointsOnUnevenKnots) {
  KnotForm const uneven{"uneven", 3, {{0, 3}, {0.4, 1}, {4, 1}, {4.5, 1}, {9, 3}}, false};
  for (KnotForm const& form : {uneven, knotForm("clamped"), knotForm("polyline"), knotForm("unclamped")}) {
    GLIB_PP_Crv const curve(form.curve<3>());
    for (double const u : probesOf(form.knots(), 7)) {
      GLIB_Point foot;
      double const found = curve.Invert(curve.Eval(u), &foot);
      // Compares places and not parameters, since a curve may pass the same place at another
      // parameter. The second check ties the returned parameter to the returned foot.
      EXPECT_THAT(foot, LiesAt(curve.Eval(u), 1e-5)) << form << " at " << u;
      EXPECT_THAT(foot, LiesAt(curve.Eval(found)));
    }
  }
}

TEST(CurveInversion, GuessConsidersEveryChordAndBothEnds) {
  // The nearest place is the very end of the curve, at parameter 3.
  EXPECT_EQ(polylineOf({{0, 0}, {10, 0}, {10, 3}, {0, 3}}).GuessParam(pointOf({-0.1, 3})), 3);
  EXPECT_NEAR(polylineOf({{0, 0}, {4, 0}, {4, 0}}).Invert(pointOf({1, 1})), 0.25, 1e-12);
  // The second chord has no length and must not spoil the search: the third, from (4, 0) to (4,
  // 4), is nearest, a quarter of the way along, hence 2.25. With no chord of any length, as in the
  // next line, the answer is the start.
  EXPECT_NEAR(polylineOf({{0, 0}, {4, 0}, {4, 0}, {4, 4}}).GuessParam(pointOf({4.1, 1})), 2.25, 1e-12);
  EXPECT_EQ(polylineOf({{1, 1}, {1, 1}, {1, 1}}).GuessParam(pointOf({3, 3})), 0);
}

TEST(CurveSnapping, MeetsTheTargetAndTearsNothing) {
  for (char const* name : {"clamped", "periodic unclamped"}) {
    KnotForm const& form = knotForm(name);
    for (double const u : probesOf(form.knots(), 2)) {
      SCOPED_TRACE(testing::Message() << form << " at " << u);
      GLIB_PP_Crv curve(form.curve<3>());
      // About 0.027 away from the curve, which is accepted with the limit given as 0 and the last
      // argument false.
      GLIB_Point const target = curve.Eval(u) + pointOf({0.01, -0.02, 0.015});
      double param = 0;
      ASSERT_TRUE(curve.SnapTo(target, &param, 0, false));
      EXPECT_THAT(curve.Eval(param), LiesAt(target, 1e-5));
      // Snapping bends arcs near the target, and their neighbours have to follow. On a periodic
      // form the seam is a joint as well, so arc 0 is compared with the last arc.
      for (int i = form.periodic ? 0 : 1; i < curve.NumArcs(); ++i) {
        GLIB_PP_Arc const& before = *curve.GetArc((i == 0 ? curve.NumArcs() : i) - 1);
        GLIB_PP_Arc const& after = *curve.GetArc(i);
        EXPECT_THAT(before.Eval(before.GetEndParam()), LiesAt(after.Eval(after.GetStartParam())));
      }
    }
  }
}

TEST(CurveSnapping, RefusesATargetBeyondTheLimit) {
  GLIB_PP_Crv curve = rectangle();
  double param = 0;
  // The target is 0.5 below the bottom side, between the two limits. Even when refused, `param`
  // receives the foot at 0.5, since its initial 0 would evaluate to (1, 1), and the curve keeps
  // its shape.
  EXPECT_FALSE(curve.SnapTo(pointOf({3, 0.5}), &param, 0.4, true));
  EXPECT_THAT(curve.Eval(param), LiesAt(pointOf({3, 1})));
  EXPECT_TRUE(curve.SnapTo(pointOf({3, 0.5}), &param, 0.6, true));
  EXPECT_THAT(curve.Eval(param), LiesAt(pointOf({3, 0.5})));
}

TEST(CurveMeasures, ListTheCorners) {
  // An index names the arc that ends at the corner, so 3 is the corner at the seam. A right angle
  // exceeds the limit 0.1 but not 1.5.
  EXPECT_THAT(rectangle().GetG1DiscArcIndices(0.1), ElementsAre(0, 1, 2, 3));
  EXPECT_THAT(rectangle().GetG1DiscArcIndices(1.5), IsEmpty());
  // The first joint is straight and merely changes speed from 1 to 4, which is no corner.
  EXPECT_THAT(polylineOf({{0, 0}, {1, 0}, {5, 0}, {5, 1}}).GetG1DiscArcIndices(0.1), ElementsAre(1));
}

TEST(CurveMeasures, ClampAndOrderTheirBounds) {
  GLIB_PP_Crv const curve = rectangle();
  // The integral of y dx: 1 * 4 along the bottom, 4 * -4 along the top and nothing on the upright
  // sides.
  EXPECT_DOUBLE_EQ(curve.GetUArea(0, 4), -12);
  // The bounds are clamped and not wrapped; three turns would give -36.
  EXPECT_DOUBLE_EQ(curve.GetUArea(-3, 9), -12);
  // Half of the bottom gives 2 and a quarter of the top gives -4. Swapping the bounds, as below,
  // swaps the sign.
  EXPECT_DOUBLE_EQ(curve.GetUArea(0.5, 2.25), 2 - 4);
  EXPECT_DOUBLE_EQ(curve.GetUArea(2.25, 0.5), 4 - 2);
  EXPECT_EQ(curve.GetUArea(1, 1), 0);
  EXPECT_EQ(curve.GetUArea(1 - 5e-6, 1 + 5e-6), 0);
  GLIB_PP_Crv hasty = curve;
  // The whole domain is now 4e-6 long, shorter than the range that just counted as empty, and must
  // still be measured in full.
  hasty.Reparameterize(1e-6, 0);
  EXPECT_DOUBLE_EQ(hasty.GetUArea(0, 4e-6), -12);

  EXPECT_THAT(boundsOf(curve, 0.5, 1.5), ElementsAre(3, 5, 1, 2.5));
  // Bounds are put in order and clamped, so this is the box over [2.5, 4]. When both lie on the
  // same side outside, it shrinks to the end point on that side.
  EXPECT_THAT(boundsOf(curve, 9, 2.5), ElementsAre(1, 3, 1, 4));
  EXPECT_THAT(boundsOf(curve, 7, 9), ElementsAre(1, 1, 1, 1));
  EXPECT_THAT(boundsOf(curve, -9, -7), ElementsAre(1, 1, 1, 1));
  GLIB_Point const apart = pointOf({50, 50});
  // A range that ends at the joint takes nothing from the next arc, so the far point does not
  // enlarge the box.
  curve.GetArc(1)->SetStartCoeff(&apart);
  EXPECT_THAT(boundsOf(curve, 0, 1), ElementsAre(1, 5, 1, 1));
}

TEST(CurveDump, WritesEveryArcAsText) {
  GLIB_PP_Crv const curve = curveOf({bezierArc({{5, 6}, {8, 10}}, 1, 3), GLIB_PP_Arc()});
  EXPECT_EQ(textOf([&](auto& out) { curve.dump(out); }),
            "m_NumArcs\t\t: 2\nEndCond_Type\t: 1\n"
            "m_StartParam\t: 1\nm_EndParam\t\t: 3\nm_Degree\t\t: 1\nm_Dim\t\t\t: 2\nm_IsRational\t: 0\n"
            "m_pCoeffs\t\t: 05\nm_pCoeffs\t\t: 16\nm_pCoeffs\t\t: 23\nm_pCoeffs\t\t: 34\n"
            "Start Point    : 5\t6\t\nEnd Point      : 8\t10\t\n"
            "Start Point Derivative\t: 3\t4\t\nEnd Point Derivative\t: 3\t4\t\n\n");
}

TEST(CurveDump, AppendsPolylinesToFiles) {
  ScratchDirectory const directory;
  GLIB_PP_Crv const curve = curveOf({bezierArc({{5, 6}, {8, 10}}), GLIB_PP_Arc()});
  // A step count of n writes n + 1 points for an arc: 1 gives both ends and -1 none. The second
  // dump is added after the first instead of replacing it.
  curve.dump(1);
  curve.dump(-1);
  std::string const header = "\nm_NumArcs\t\t: 2\nEndCond_Type\t: 1\n";
  EXPECT_EQ(directory.textOf("glib_pp_crv.txt"),
            header + "5.0000000000\t6.0000000000\n8.0000000000\t10.0000000000\n\n\n" + header + "\n\n");

  // With 0 steps just the start is written, as the first three stored coordinates without the
  // weight.
  bezierArc({{1, 2, 3, 4}, {5, 6, 7, 8}}, 0, 1, true).dump(0, nullptr);
  EXPECT_EQ(directory.textOf("glib_pp_arc.txt"), "1.0000000000\t2.0000000000\t3.0000000000\n");
}

TEST(CurveDump, ReportsAFileThatCannotBeOpened) {
  ScratchDirectory const directory;
  // Directories with the names of the dump files make opening them fail. The curve and the single
  // arc then report once each.
  std::filesystem::create_directory("glib_pp_crv.txt");
  std::filesystem::create_directory("glib_pp_arc.txt");
  EXPECT_THAT(reportsOf([] { rectangle().dump(2), rectangle().GetArc(0)->dump(2, nullptr); }), SizeIs(2));
}

}  // namespace
