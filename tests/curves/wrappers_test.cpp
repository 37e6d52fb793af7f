/*
 * Checks the wrappers that put a linear parameter map around a shared base curve, and the registry
 * that finds a wrapper by its base's identifier. The tests compare a wrapper with its base at
 * matching parameters, mostly in both dimensions, where the map is read in opposite directions.
 * They cover lifetime and identity first, then evaluation, conversion and edits, then inversion
 * where doubles are too coarse or overflow. The last test covers a periodic view, which folds the
 * parameter when it evaluates and nowhere else.
 */
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "curves/sample_curves.h"
#include "support/reports.h"

namespace {

/// The registered wrapper of `base`.
template <int Dim>
KOVAHandle<Wrapper<Dim>> interned(CurveHandle<Dim> const& base, Gk_LinMap const& map = {}) {
  // The two Create functions take the map differently, by pointer in 3D. The constexpr branches
  // keep the call for the other dimension from being compiled.
  if constexpr (Dim == 2) return KOVACurve2D::Create(base, map);
  if constexpr (Dim == 3) return KOVACurve3D::Create(base, &map);
}

/// Released after main has returned, and after every static that was built later.
KOVACurve3DHandle lastToGo;

TEST(CurveRegistry, OutlivesAStaticHandle) {
  // The expectation covers the lookup only. The release at exit has no check of its own: it has to
  // go through quietly although the registry may have been first used after lastToGo was
  // constructed.
  lastToGo = KOVACurve3D::Create(sampleLine<3>(), nullptr);
  EXPECT_EQ(KOVACurve3D::Get(lastToGo->GetPersistentIdentifier()), lastToGo.get());
}

// Plays 1000 random steps against a map that serves as the model, and after each step compares the
// registry with it for all 120 bases. The handle in the model is the only lasting one to a
// wrapper, so erasing it has to take the wrapper out of the registry as well.
TEST(CurveRegistry, KnowsExactlyTheLiveWrappers) {
  inBothDimensions([]<int Dim>() {
    std::vector<CurveHandle<Dim>> bases(120);
    for (auto& base : bases) base = sampleLine<Dim>();
    std::map<unsigned long, KOVAHandle<Wrapper<Dim>>> live;
    // A fixed seed repeats the same steps on each run, so a failure can be reproduced.
    std::mt19937 random(1);
    for (int step = 0; step < 1000; ++step) {
      CurveHandle<Dim> const& base = bases[random() % bases.size()];
      unsigned long const id = base->GetPersistentIdentifier();
      // About a third of the steps release a wrapper. Erasing an id that the model does not hold
      // changes nothing.
      if (random() % 3 == 0) {
        live.erase(id);
      } else if (live.contains(id)) {
        // Asking again with another map returns the wrapper already registered, and its own map of
        // scale 2 stays.
        ASSERT_EQ(interned<Dim>(base, {3, 0}).get(), live[id].get());
        ASSERT_EQ(live[id]->getMap().scale(), 2);
        // Namesakes come and go without taking the entry with them.
        Wrapper<Dim> const copy(*live[id]), direct(base, {});
      } else {
        live[id] = interned<Dim>(base, {2, 0});
      }
      for (auto const& other : bases) {
        unsigned long const otherId = other->GetPersistentIdentifier();
        ASSERT_EQ(Wrapper<Dim>::Get(otherId), live.contains(otherId) ? live[otherId].get() : nullptr);
      }
    }
  });
}

// Both wrappers are alive at once and one identifier finds one wrapper, so the copy needs an
// identifier of its own, different from the original's.
TEST(CurveWrapper, ACopyIsRegisteredAndACloneIsNot) {
  inBothDimensions([]<int Dim>() {
    auto const original = interned<Dim>(sampleSpline<Dim>(), {0.5, 0.1});
    auto const copy = original->Copy();
    auto const clone = original->clone();
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(Wrapper<Dim>::Get(copy->GetPersistentIdentifier()), copy.get());
    EXPECT_EQ(Wrapper<Dim>::Get(clone->GetPersistentIdentifier()), nullptr);
    EXPECT_EQ(copy->eval(0.4, nullptr), original->eval(0.4, nullptr));
  });
}

TEST(CurveWrapper, OfNothingIsHarmless) {
  inBothDimensions([]<int Dim>() {
    // With no base the map still works: the visitor is handed 3t + 1, which gives 4 at 1. Create,
    // unlike this constructor, answers a missing base with an invalid handle.
    Wrapper<Dim> empty({}, {3, 1});
    KOVACurveCallbackOf<Dim> visitor;
    empty.apply(sampleMorph<Dim>());
    empty.traverse(&visitor);
    EXPECT_FALSE(empty.isDefined());
    EXPECT_EQ(empty.GetPersistentIdentifier(), 0U);
    EXPECT_EQ(visitor.getMap()(1), 4);
    EXPECT_FALSE(interned<Dim>({}).IsValid());
  });
}

TEST(CurveWrapper, ReadsItsMapOneWayIn3DAndTheOtherIn2D) {
  inBothDimensions([]<int Dim>() {
    KOVABSplineDefOf<Dim> spline = knotForm("clamped").curve<Dim>();
    // The base runs from 1 to 5 and the map is 2x + 1. In 3D the map takes the wrapper's parameter
    // to the base's, so the wrapper runs from 0 to 2. In 2D it takes the base's to the wrapper's,
    // so the wrapper runs from 3 to 11.
    spline.reparametrize({1, 5});
    CurveHandle<Dim> const base = new SplineCurve<Dim>(spline);
    Gk_LinMap const map(2, 1);
    Wrapper<Dim> wrapper(base, map);
    double const middle = Dim == 2 ? 7 : 1;  // where the base is at 3

    EXPECT_EQ(wrapper.eval(middle, nullptr), base->eval(3, nullptr));
    EXPECT_THAT(wrapper.principalRange(), Dim == 2 ? RunsFromTo(3, 11) : RunsFromTo(0, 2));
    // Unlike the principal range, the domain comes back in the base's parameter, without the map.
    EXPECT_THAT(wrapper.getDomain(), RunsFromTo(1, 5));
    EXPECT_NEAR(wrapper.length({wrapper.principalRange().low(), middle}), base->length({1, 3}), 1e-14);
    EXPECT_EQ(textOf([&](auto& out) { wrapper.dump(out); }), textOf([&](auto& out) { out << map << spline; }));

    // Snapping through the wrapper moves the base itself, which is why the base is evaluated
    // afterwards.
    auto const target = base->eval(3, nullptr) * 1.01;
    ASSERT_TRUE(wrapper.snapToPoint(target, middle));
    EXPECT_THAT(base->eval(3, nullptr), IsNear(target, 1e-14));
  });
}

TEST(CurveWrapper, NegatesConvertsAndMorphsInItsOwnParameter) {
  inBothDimensions([]<int Dim>() {
    for (SampleCurve<Dim> const& base : bareCurves<Dim>()) {
      // The B-spline of an ellipse has a parameter of its own.
      if (base.name != "line" && !dynamic_cast<SplineCurve<Dim>*>(base.curve.get())) continue;
      SCOPED_TRACE(testing::Message() << Dim << "D " << base.name);
      SampleCurve<Dim> const sample = wrapped(base, {2, 1});
      auto& wrapper = static_cast<Wrapper<Dim>&>(*sample.curve);
      // Negating may change only the wrapper's map, so the base's spline is recorded here and
      // compared once the wrapper has been negated.
      std::string const untouched = fingerprintOf(base.curve->bspline(base.range));
      double const t = sample.probes()[1];
      auto const point = wrapper.eval(t, nullptr);

      EXPECT_THAT(wrapper.bspline(sample.range).eval(t).GetCoords(), IsNear(point, 1e-13));
      if constexpr (Dim == 3) {
        // Reversal mirrors the parameter at 0: the range is negated, and the point at t is found
        // at -t.
        EXPECT_THAT(wrapper.GetReversedBspline(-sample.range, 0).eval(-t).GetCoords(), IsNear(point, 1e-13));
        EXPECT_EQ(wrapper.bspline(0.1, nullptr).degree(), 0);
      }
      wrapper.negate();
      EXPECT_TRUE(wrapper.isNegate());
      EXPECT_THAT(wrapper.eval(-t, nullptr), IsNear(point, 1e-13));
      EXPECT_THAT(wrapper.bspline(-sample.range).eval(-t).GetCoords(), IsNear(point, 1e-13));
      EXPECT_EQ(fingerprintOf(base.curve->bspline(base.range)), untouched);

      // This comes after the comparison with the recorded base, so nothing is claimed about the
      // base once a morph has been applied.
      wrapper.apply(sampleMorph<Dim>());
      EXPECT_THAT(wrapper.eval(-t, nullptr), IsNear(sampleMorph<Dim>().mapPoint(point), 1e-13));
    }
  });
}

TEST(CurveWrapper, ByDefaultRunsAlongALineByItsDirection) {
  // The direction has length 2 and counts in full: at 3 the point is 3 + 3 * 2 = 9 along z.
  // Scaling by 3 then turns the map's scale from 2 into 6.
  KOVACurve3DHandle const wrapper = KOVACurve3D::Create(new KOVALine3D({1, 2, 3}, {0, 0, 2}), nullptr);
  EXPECT_EQ(wrapper->eval(3, nullptr), KOVAPoint3D(1, 2, 9));
  wrapper->apply(KOVAMorph3D(3.0));
  EXPECT_EQ(wrapper->GetParamMap().scale(), 6);

  // A clone applies that map already, so its own wrapper adds none.
  KOVACurve3DHandle const outer = KOVACurve3D::Create(wrapper->clone(), nullptr);
  EXPECT_EQ(outer->eval(3, nullptr), wrapper->eval(3, nullptr));
}

TEST(CurveWrapper, InvertsFarOutToTheNearestParameterItCanHold) {
  // A closed segment 450 long over a period of 0.0045 near 1e5: one step between neighbouring parameters moves the
  // point by 3e-6, more than the tolerance.
  KOVAPoint2D const from(373.37137137137137, 20.018018018018019), to(109.10710710710711, 384.38238238238239);
  KOVABSplineDef2D const spline(Gk_Partition(1, {{-10004.5, 1}, {-10002.25, 1}, {-10000, 1}}, 1e-10),
                                {{from, 1, true}, {to, 1, true}, {from, 1, true}}, true);
  CurveHandle<2> const base = new KOVABSCurve2D(spline);
  // The 2D map takes the base's -10000 to 1e-3 * -10000 + 1e5 = 99990, and the period of 4.5 to
  // 0.0045.
  KOVACurve2DHandle const wrapper = KOVACurve2D::Create(base, {1e-3, 1e5});
  wrapper->negate();
  // The first point lies 4/9 of the way along the segment; the others are taken from the base
  // itself.
  std::vector<KOVAPoint2D> points{{255.92058725392059, 181.95773551329106}};
  for (double const t : {-10003.123456789, -10001.000000001, -10000.3}) points.push_back(base->eval(t, nullptr));
  for (KOVAPoint2D const& point : points) {
    SCOPED_TRACE(testing::Message() << point[0] << " " << point[1]);
    double const found = wrapper->invert(point, nullptr);
    auto const gapAt = [&](double s) { return wrapper->eval(s, nullptr).DistanceTo(point); };
    // Neither neighbouring double may be nearer to the point, so the answer is the best that a
    // double can hold.
    EXPECT_LE(gapAt(found), gapAt(std::nextafter(found, -1e300)));
    EXPECT_LE(gapAt(found), gapAt(std::nextafter(found, 1e300)));
    KOVACurveDerivatives2D record(2);
    wrapper->eval(found, &record);
    // The allowance is the tolerance plus how far the point moves in one step of the parameter,
    // that is the speed times the gap to the next double.
    EXPECT_LE(gapAt(found), Gk_Def::FuzzPos + record[1].Length() * (std::nextafter(found, 1e300) - found));
  }
}

TEST(CurveWrapper, AnswersNoFartherThanItsEndsWhereItCannotHoldTheBasesAnswer) {
  // A rational curve 1e-7 long on a line, whose weight, continued past its start, changes sign 5.2e-8 out. Next to
  // that zero the continuation shoots out past the point, and the curve's own inversion answers a place there, nearer
  // than its ends. Near -50000 the wrapper's parameters lie 1.5e-11 apart in the curve's, and across such a step the
  // point runs back to the curve.
  inBothDimensions([]<int Dim>() {
    constexpr double a = 9.9999999999999995e-08;
    constexpr double b = 1.0000000000000001e-07;
    std::vector<std::pair<double, double>> const xAndWeight{{0, 1}, {a, 1},  {b, 30}, {a, 1},  {0, 1},  {b, 30},
                                                            {a, 1}, {0, 1},  {b, 30}, {0, 30}, {a, 1},  {b, 30},
                                                            {a, 1}, {0, 30}, {0, 1},  {0, 1},  {b, 30}, {b, 30}};
    std::vector<double> coordinates;
    std::vector<double> weights;
    for (auto const& [x, weight] : xAndWeight) {
      // Only the first coordinate differs from 0, which keeps the curve on a line in either
      // dimension.
      coordinates.push_back(x);
      for (int c = 1; c < Dim; ++c) coordinates.push_back(0);
      weights.push_back(weight);
    }
    std::vector<double> const breaks{-0.30000000000000004,
                                     -0.20000000000000001,
                                     -0.10000000000000001,
                                     0,
                                     a,
                                     1.9999999999999999e-07,
                                     0.075000200000000017,
                                     0.15000020000000003,
                                     0.25000020000000001,
                                     0.35000019999999998,
                                     0.45000019999999996};
    // The multiplicities add up to 26, which is what 18 points of degree 9 need: 18 + 9 - 1.
    std::vector<int> const multiplicities{1, 2, 2, 4, 4, 2, 2, 2, 4, 2, 1};
    KOVABSplineDefOf<Dim> const spline(9, 18, coordinates.data(), static_cast<int>(breaks.size()), breaks.data(),
                                       multiplicities.data(), weights.data(), false);
    CurveHandle<Dim> const base = new SplineCurve<Dim>(spline);
    // The wrapper's range is [-50000, -49999.9249999] either way.
    Gk_LinMap const map = Dim == 2 ? Gk_LinMap(0.5, -50000) : Gk_LinMap(2, 1e5);
    // The two maps are inverses of each other, 0.5s - 50000 and 2t + 1e5, so the wrapper has the
    // same parameters in both dimensions.
    auto const wrapper = interned<Dim>(base, map);
    KOVAPointOf<Dim> point;
    point[0] = -2.5199999506271999;
    point[1] = 0.83999999999999997;
    Gk_Domain const range = wrapper->principalRange();
    auto const gapAt = [&](double t) { return wrapper->eval(t, nullptr).DistanceTo(point); };
    KOVACurveDerivativesOf<Dim> record(2);
    double const found = wrapper->invert(point, &record);
    // Either end is an answer the wrapper can hold, so the one found may not be farther away than
    // the nearer end.
    EXPECT_LE(gapAt(found), std::min(gapAt(range.low()), gapAt(range.high())) + 1e-12) << Dim << "D, at " << found;
    KOVACurveDerivativesOf<Dim> expected(2);
    wrapper->eval(found, &expected);
    // The record has to describe the parameter returned, not the place the base answered, so it
    // must equal a fresh evaluation exactly.
    EXPECT_EQ(record[0], expected[0]);
    EXPECT_EQ(record[1], expected[1]);
  });
}

TEST(CurveWrapper, GivesTheLargestParameterWhereItsMapOverflows) {
  // The base's foot lies at 1e300; the wrapper's parameter would lie at 1e310.
  Gk_LinMap const shrinking(1e-10, 0);
  KOVACurve3DHandle const line = KOVACurve3D::Create(new KOVALine3D({}, {1, 0, 0}), &shrinking);
  KOVACurveDerivatives3D record(3);
  double const found = line->invert({1e300, 1, 0}, &record);
  EXPECT_EQ(found, std::numeric_limits<double>::max());
  // The record belongs to the clamped parameter: that point lies near 1.8e298, well short of the
  // foot at 1e300.
  EXPECT_EQ(record[0], line->eval(found, nullptr));
}

TEST(PeriodicView, FoldsEvaluationOnly) {
  KOVABaseCurve3DHandle const open = sampleSpline<3>();
  Gk_Domain const domain = open->getDomain();
  // The period is the first half of the domain, so 0.7 of the domain folds back to 0.2, and a
  // whole domain earlier is two periods.
  KOVAPeriodicCurve3D const view(open, {domain.low(), domain.locate(0.5)});
  double const t = domain.locate(0.2);
  double const later = domain.locate(0.7);

  EXPECT_THAT(view.eval(later, nullptr), IsNear(open->eval(t, nullptr), 1e-14));
  EXPECT_THAT(view.eval(t - domain.length(), nullptr), IsNear(open->eval(t, nullptr), 1e-14));
  // Inversion does not fold: it gives back 0.7 of the domain and not 0.2.
  EXPECT_NEAR(view.invert(open->eval(later, nullptr), nullptr), later, 1e-10);
  EXPECT_EQ(view.length(domain), open->length(domain));
  EXPECT_THAT(view.principalRange(), RunsFromTo(domain.low(), domain.locate(0.5)));
  EXPECT_THAT(view.getDomain(), RunsFromTo(domain.low(), domain.high()));
  EXPECT_THAT(view.bspline(domain, 0.1), TracesLike(open->bspline(domain)));
  EXPECT_EQ(textOf([&](auto& out) { view.dump(out); }), textOf([&](auto& out) { open->dump(out); }));

  KOVABaseCurve3DHandle const clone = view.clone();
  // The clone is no longer periodic, as it evaluates 0.7 where the open curve does. It is also
  // independent: a morph of it leaves the open curve equal to a fresh sample.
  EXPECT_EQ(clone->eval(later, nullptr), open->eval(later, nullptr));
  clone->apply(sampleSimilarity());
  EXPECT_EQ(open->eval(t, nullptr), sampleSpline<3>()->eval(t, nullptr));
}

}  // namespace
