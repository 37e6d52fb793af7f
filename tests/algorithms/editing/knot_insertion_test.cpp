/*
 * Edits the knots of splines in place and checks that the traced shape stays the same while
 * breaks, multiplicities and the periodic flag change as expected. Most tests copy a source, edit
 * the copy and compare it with the source by shape, or by fingerprint where a call has to leave it
 * alone. Knot insertion and refinement come first, then clamping, then unwrapping a periodic
 * spline and undoing that, then cutting one open at a parameter. Periodic splines store images of
 * their knots and points outside the domain, so an edit at one place must also be made at its
 * images.
 */
#include <algorithm>
#include <functional>
#include <limits>

#include "kova/algorithms/editing/KOVABSpline.h"

#include "algorithms/editing/editing_laws.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::SizeIs;

// Gives 0 where find reports no break at t; otherwise find has stored the index of the break in i.
int multiplicityAt(KOVABSplineDef const& spline, double t) {
  int i = 0;
  return spline.knots().find(t, &i) ? spline.knots().multiplicity(i) : 0;
}

TEST(KnotInsertion, ReachesTheMultiplicityAndKeepsTheSpline) {
  forEverySpline([](auto const& source) {
    for (double const t : probesOf(source.knots(), 1)) {
      // The target is the total multiplicity wanted, not a number of knots to add, so the call
      // returns true only where the break had fewer.
      for (int const target : {1, source.degree()}) {
        SCOPED_TRACE(testing::Message() << t << " to " << target);
        int const before = multiplicityAt(source, t);
        auto refined = source;
        ASSERT_EQ(refined.insertKnot(t, target), before < target);
        EXPECT_EQ(multiplicityAt(refined, t), std::max(before, target));
        EXPECT_EQ(refined.isPeriodic(), source.isPeriodic());
        if (before < target) expectOwnPartOf(source, source.domain(), refined);
      }
    }
  });
}

TEST(KnotInsertion, KeepsAPeriodicSplineRepeatingItself) {
  std::vector<KnotForm> forms = knotForms();
  // Degree 7 puts the start of the domain at knot index 6, the second knot at 0, and its end at 1.
  // The period is 1, so the knots outside are images from up to three periods away.
  forms.push_back({"one span", 7, {{-3, 1}, {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 1}}, true});
  for (KnotForm const& form : forms) {
    if (!form.periodic) continue;
    SCOPED_TRACE(form);
    KOVABSpline3D curve = form.curve<3>();
    // The edits pile up on one curve. 0.03 comes twice, so the second visit asks for one knot more
    // than the first left there, and 0.0 and 1.0 are the same place on the loop.
    for (double const fraction : {0.0, 0.03, 0.98, 1.0, 0.03, 0.5}) {
      double const t = curve.domain().locate(fraction);
      curve.insertKnot(t, multiplicityAt(curve, t) + 1);
      Gk_Partition const& knots = curve.knots();
      int const period = knots.periodCount();
      // Images added before the start must push out as many outer knots, or the domain would no
      // longer begin at index degree - 1.
      EXPECT_EQ(knots.knotIndex(knots.begin()), form.degree - 1);
      // Each knot is compared with the one a period's count before it, and so is each control
      // point below; a missed image breaks one of the two.
      for (int k = period; k < knots.n_knots(); ++k)
        EXPECT_NEAR(knots.knot(k) - knots.knot(k - period), curve.domain().length(), 1e-13);
      for (int i = period; i < curve.controlPoints().size(); ++i)
        EXPECT_THAT(curve.controlPoint(i), IsNear(curve.controlPoint(i - period), 1e-13));
    }
  }
}

TEST(KnotInsertion, RaisesAPeriodicImageWhoseValueWasRounded) {
  KOVABSpline3D curve = curveOf("short period");
  // The break after the domain's end is the image, one period on, of the break after its start.
  int const image = curve.knots().end() + 1;
  curve.knots().setValue(image, curve.knots().value(image) - 1e-9);
  KOVABSpline3D const source = curve;
  // The image is now 1e-9 off its exact place, yet it has to be raised together with its original.
  // The cut at 3 runs past the seam and so traces the image's surroundings as well.
  ASSERT_TRUE(curve.addKnot(curve.knots().begin() + 1, 2));
  EXPECT_THAT(curve.splitOpen(3), TracesLike(source, 1e-8));
}

TEST(KnotInsertion, KeepsAPeriodThatIsShorterThanTheKnotTolerance) {
  KOVABSpline3D curve = curveOn(3, {{0, 3}, {1e-13, 3}});
  // 2e-13 is two domain lengths past the start, and both ends already have the three knots asked
  // for. The two ends must stay separate breaks although they are only 1e-13 apart.
  curve.insertPeriodicKnots(2e-13, 3);
  EXPECT_EQ(breaksOf(curve.knots()), "0*3 1e-13*3");
}

TEST(KnotInsertion, TakesAMultiplicityAsATarget) {
  // One edit of a named curve, the value it returns and the breaks it leaves; the shape has to
  // stay that of the unedited curve in each case.
  struct Case {
    char const* form;
    std::function<bool(KOVABSpline3D&)> edit;
    bool result;
    char const* breaks;
  };
  auto const insert = [](double t, int m) { return [=](KOVABSpline3D& curve) { return curve.insertKnot(t, m); }; };
  auto const add = [](int i, int m) { return [=](KOVABSpline3D& curve) { return curve.addKnot(i, m); }; };
  // A target above the limit is cut down: 99 gives 4 knots in the clamped curve, 9 gives 3 in the
  // periodic one. Breaks outside the domain, such as -0.5 and 4.5 of the unclamped curve on 0 to
  // 3, are refused. The periodic unclamped curve has period 10, so inserting 9 also brings in -1
  // before the start; -5 drops out, and 0 keeps its knot index.
  Case const cases[] = {
      {"clamped", insert(0.5, 0), true, "0*3 0.5 1 2.5*2 3 4*3"},
      {"clamped", add(1, 4), true, "0*3 1*4 2.5*2 3 4*3"},
      {"clamped", add(2, 99), true, "0*3 1 2.5*4 3 4*3"},
      {"clamped", add(0, 4), false, "0*3 1 2.5*2 3 4*3"},
      {"polyline", insert(2, 3), true, "-1 0.5 1 2 3"},
      {"unclamped", add(1, 2), false, "-2 -0.5 0 1 2.5 3 4.5 5"},
      {"unclamped", add(6, 2), false, "-2 -0.5 0 1 2.5 3 4.5 5"},
      {"double end break", add(3, 3), true, "-1 0*2 1 2*3 3.5"},
      {"double end break", add(3, 4), true, "-1 0*2 1 2*4 3.5"},
      {"periodic unclamped", insert(9, 1), true, "-3 -1 0 2 5 7 9 10 12 15"},
      {"periodic unclamped", insert(9, 0), false, "-5 -3 0 2 5 7 10 12 15"},
      {"periodic unclamped", add(3, 9), true, "-5 -3 0 2*3 5 7 10 12*2"},
      {"periodic unclamped", add(2, 3), true, "0*3 2 5 7 10*3"},
      {"short period", insert(0.5, 1), true, "-4 -3.5 -3 -1.5 0 0.5 1 2.5 4 4.5 5 6.5 8"},
  };
  for (Case const& one : cases) {
    SCOPED_TRACE(one.breaks);
    KOVABSpline3D curve = curveOf(one.form);
    EXPECT_EQ(one.edit(curve), one.result);
    EXPECT_EQ(breaksOf(curve.knots()), one.breaks);
    EXPECT_THAT(curve, TracesLike(curveOf(one.form)));
  }
}

TEST(KnotInsertion, MovesANearBreakEvenWhenItRefuses) {
  KOVABSpline3D const source = curveOf("clamped");
  KOVABSpline3D curve = source;
  // The break at 1 is within the knot tolerance and already has its one knot, so nothing is added
  // and the answer is false. The break still takes the exact value asked for.
  EXPECT_FALSE(curve.insertKnot(1 + 5e-11, 1));
  EXPECT_EQ(curve.knots().value(1), 1 + 5e-11);
  // The source was copied before the edit and must not see the moved break.
  EXPECT_EQ(source.knots().value(1), 1);

  KOVABSpline3D loop = curveOf("periodic unclamped");
  EXPECT_FALSE(loop.insertKnot(2 + 5e-11, 0));
  EXPECT_EQ(loop.knots().value(3), 2 + 5e-11);
}

TEST(KnotInsertion, RefusesParametersOutsideTheDomain) {
  forEverySpline([](auto const& source) {
    auto tiny = source;
    tiny.reparametrize({0, 1e-4});
    std::string const before = fingerprintOf(tiny);
    // The first two pass as the domain's ends by `FuzzReal`, but not by the shrunken knot tolerance.
    for (double const t : {-5e-13, 1e-4 + 5e-13, -1e-6, 1e300, infinity, notANumber})
      EXPECT_FALSE(tiny.insertKnot(t, tiny.degree())) << t;
    // A refusal outside the domain moves nothing, unlike one next to an existing break.
    EXPECT_EQ(fingerprintOf(tiny), before);
  });
}

TEST(KnotRefinement, AnswersForItsLastBreakAndRefusesOnlyAnEarlyStart) {
  struct Case {
    std::vector<Gk_BreakPt> refinement;
    bool result;
    char const* breaks;
  };
  // In the third case 2 goes in, but the answer is false because the last break, 3, already has
  // its knots. The last two cases both begin at 0, before the domain's start at 1: with a further
  // break at 4 the 2 is still inserted, without it the curve keeps its breaks.
  Case const cases[] = {
      {{}, true, "1*4 3*4"},
      {{{1.5, 2}, {2, 1}}, true, "1*4 1.5*2 2 3*4"},
      {{{1, 1}, {2, 3}, {3, 1}}, false, "1*4 2*3 3*4"},
      {{{0, 1}, {2, 1}, {4, 1}}, false, "1*4 2 3*4"},
      {{{0, 1}, {2, 1}}, false, "1*4 3*4"},
  };
  for (Case const& one : cases) {
    SCOPED_TRACE(one.breaks);
    KOVABSpline3D curve = curveOf("rational bezier");
    EXPECT_EQ(curve.refineKnotVector({1, one.refinement, Gk_Def::FuzzKnot}), one.result);
    EXPECT_EQ(breaksOf(curve.knots()), one.breaks);
    EXPECT_THAT(curve, TracesLike(curveOf("rational bezier")));
  }
}

TEST(Clamping, KeepsTheSplineAndLeavesItPeriodicOnlyIfBothEndsAreClamped) {
  forEverySpline([](auto const& source) {
    auto clamped = source.Copy();
    clamped.clampEnds();
    EXPECT_TRUE(isFullyClamped(clamped));
    EXPECT_EQ(clamped.isPeriodic(), source.isPeriodic());
    expectOwnPartOf(source, source.domain(), clamped);

    auto halfClamped = source;
    // Clamping a single end drops the periodic flag, whereas clampEnds keeps it.
    halfClamped.clampEnd();
    EXPECT_FALSE(halfClamped.isPeriodic());
  });
}

TEST(Unwrapping, ContinuesAPeriodicSplineAndIsUndone) {
  forEverySpline([](auto const& source) {
    if (!source.isPeriodic()) return;
    auto spline = source;
    // On a periodic spline this call clears the flag and writes the continuation out: degree more
    // control points at either end, with the same shape over the domain.
    spline.makePeriodic();
    EXPECT_FALSE(spline.isPeriodic());
    EXPECT_EQ(spline.controlPoints().size(), source.controlPoints().size() + 2 * source.degree());
    EXPECT_THAT(shapeOf(spline), TracesLike(shapeOf(source)));

    // The first three intervals are not the period that was unwrapped: one is not finite, one is
    // 6e-11 long, one covers a hundredth of the domain. After them the call with the full domain
    // must still give back the source's fingerprint.
    spline.makeOpen(notANumber, infinity);
    spline.makeOpen(source.domain().low() + 6e-11, source.domain().low() + 12e-11);
    spline.makeOpen(source.domain().locate(0.01), source.domain().locate(0.02));
    spline.makeOpen(source.domain().low(), source.domain().high());
    EXPECT_EQ(fingerprintOf(spline), fingerprintOf(source));
  });
}

TEST(Unwrapping, LeavesASplineAloneWhosePeriodOutgrowsItsPoints) {
  KOVABSpline3D curve = curveOn(1, {{0, 5}, {1, 1}});
  curve.makePeriodic();
  EXPECT_EQ(breaksOf(curve.knots()), "0*5 1");
}

TEST(Unwrapping, LeavesASplineAloneWhoseContinuationOverflows) {
  // Its period is nearly the largest double: its knots continued by a period would not be finite.
  double const lowest = std::numeric_limits<double>::lowest();
  // The domain runs from about -1.8e308 to -1.8e302, so an image one period before the start would
  // lie near -3.6e308, which a double cannot hold.
  KOVABSpline3D curve =
      KnotForm{
          "",
          2,
          {{lowest, 2}, {-5.393063224863808e+302, 2}, {-3.5953754833090667e+302, 2}, {-1.7976877415547413e+302, 2}},
          true}
          .curve<3>();
  std::string const before = fingerprintOf(curve);
  curve.makePeriodic();
  EXPECT_TRUE(curve.isPeriodic());
  EXPECT_EQ(fingerprintOf(curve), before);
}

TEST(SplitOpen, RunsOnceRoundFromAnyParameter) {
  forEverySpline([](auto const& source) {
    if (!source.isPeriodic()) {
      // A spline that is not periodic has no seam to move, and the result is empty.
      EXPECT_TRUE(source.Copy().splitOpen(source.domain().locate(0.5)).controlPoints().empty());
      return;
    }
    double const period = source.domain().length();
    for (double const t : probesOf(source.knots(), 1)) {
      // The second start lies two periods earlier. The opened curve must begin at the start as
      // given, not at its image within the stored domain.
      for (double const start : {t, t - 2 * period}) {
        SCOPED_TRACE(start);
        // splitOpen also edits the spline it is called on: that one stays periodic but ends up
        // with degree knots at the cut. Hence the fresh copy for each start.
        auto cut = source;
        auto const opened = cut.splitOpen(start);
        expectOwnPartOf(source, {start, start + period}, opened);
        EXPECT_TRUE(isFullyClamped(opened) && !opened.isPeriodic());
        EXPECT_TRUE(cut.isPeriodic());
        EXPECT_EQ(multiplicityAt(cut, t), source.degree());
      }
    }
  });
}

TEST(SplitOpen, DoesNotRoundTheKnotsOfTheStoredPeriod) {
  // From -33.3 the curve runs to 66.8 with breaks at -33.3, 0, 2e-8 and 66.8. Break 2 lies in the
  // stored period, so it must come back exactly; adding and subtracting 100.1 would lose digits of
  // so small a value.
  KOVABSpline3D curve = KnotForm{"", 2, {{0, 2}, {2e-8, 2}, {100.1, 2}}, true}.curve<3>();
  EXPECT_EQ(curve.splitOpen(-33.3).knots().value(2), 2e-8);
}

TEST(SplitOpen, KeepsBreaksThatLieWithinTheToleranceOfEachOther) {
  // The first two breaks only 9e-11 apart: as one, they would have more knots than the degree.
  KOVABSpline3D const source = KnotForm{"", 3, {{0, 3}, {9e-11, 1}, {0.5, 2}, {1, 3}}, true}.curve<3>();
  ASSERT_LT(source.knots().value(1) - source.knots().value(0), source.knots().tolerance());
  KOVABSpline3D cut = source;
  expectOwnPartOf(source, {0, 1}, cut.splitOpen(0));
  // From elsewhere the short span comes round a period later, where its ends round to units of the last place of 1,
  // a few millionths of its length.
  for (double const start : {0.25, 0.5}) {
    SCOPED_TRACE(start);
    cut = source;
    KOVABSpline3D const opened = cut.splitOpen(start);
    ASSERT_FALSE(opened.controlPoints().empty());
    EXPECT_THAT(shapeOf(opened), TracesLike(shapeOf(source), 1e-7));
  }
}

TEST(SplitOpen, GivesNothingForAParameterWithoutAPlace) {
  EXPECT_TRUE(curveOf("double seam").splitOpen(1e300).controlPoints().empty());
  KOVABSpline3D vast = curveOf("periodic clamped");
  // Doubles near the largest one are about 2e292 apart, so a period of 1e301 still counts there:
  // the largest double plus one period overflows.
  vast.reparametrize({0, 1e301});
  EXPECT_TRUE(vast.splitOpen(-std::numeric_limits<double>::max()).controlPoints().empty());
  EXPECT_TRUE(vast.splitOpen(std::numeric_limits<double>::max()).controlPoints().empty());
  // So far out that the breaks of one period round onto one value.
  KOVABSpline3D crowded = KnotForm{"", 3, {{0, 3}, {0.5, 1}, {1, 1}, {1.5, 1}, {4, 3}}, true}.curve<3>();
  // Near 1e6 doubles are about 1e-10 apart and the breaks stay distinct. Near 1e16 they are 2
  // apart, so breaks half a unit from each other fall together.
  EXPECT_FALSE(crowded.Copy().splitOpen(1e6).controlPoints().empty());
  EXPECT_TRUE(crowded.splitOpen(1e16).controlPoints().empty());
  for (double const t : {infinity, notANumber})
    EXPECT_THAT(reportsOf([&] { EXPECT_TRUE(curveOf("double seam").splitOpen(t).controlPoints().empty()); }),
                SizeIs(1));
}

TEST(InconsistentSpline, RefusesEveryEdit) {
  KOVABSpline3D tooShort = curveOf("periodic unclamped");
  // With one control point fewer, the points no longer match the knots. Edits have to notice this,
  // and the empty spline, before they write anything.
  tooShort.controlPoints().endShrink(1);
  for (KOVABSpline3D curve : {KOVABSpline3D(), tooShort}) {
    std::string const before = fingerprintOf(curve);
    EXPECT_FALSE(curve.insertKnot(0, 3) || curve.addKnot(2, 3) || curve.insertPeriodicKnots(0, 3));
    EXPECT_FALSE(curve.degreeElevate(1));
    EXPECT_TRUE(curve.splitOpen(0).controlPoints().empty());
    curve.clampEnds();
    curve.makePeriodic();
    curve.makeOpen(0, 5);
    EXPECT_EQ(fingerprintOf(curve), before);
  }
}

TEST(EditableSpline, EqualsNoSplineNotEvenItself) {
  // Comparing with == gives false even for one and the same object, so equality of splines has to
  // be tested through fingerprints.
  forEverySpline([](auto const& source) { EXPECT_FALSE(source == source || source == source.Copy()); });
}

}  // namespace
