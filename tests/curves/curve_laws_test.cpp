// What holds for every curve, of any kind, bare or wrapped.

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "kova/curves/KOVACurveType.h"
#include "kova/curves/snapping/KOVASnapper.h"

#include "curves/sample_curves.h"
#include "support/allocations.h"
#include "support/numbers.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;

/// Calls `law(sample, t)` for every probe of every sample curve, in 2D and 3D.
template <class Law>
void atEveryProbe(Law law) {
  // The law gets the dimension as a template argument, so it has to be a generic lambda. The four
  // probes of a sample share one curve, so a law that changes its curve must restore it before it
  // returns.
  inBothDimensions([&]<int Dim>() {
    for (SampleCurve<Dim> const& sample : sampleCurves<Dim>()) {
      for (double const t : sample.probes()) {
        SCOPED_TRACE(testing::Message() << Dim << "D " << sample.name << " at " << t);
        law(sample, t);
      }
    }
  });
}

/// A spline whose control points are `points`, repeated as often as the knots ask.
template <int Dim>
CurveHandle<Dim> splineOf(int degree, std::vector<Gk_BreakPt> const& breaks,
                          std::vector<KOVAWeightPointOf<Dim>> const& points) {
  // The knots, not `points`, fix how many control points there are. When `points` is shorter, the
  // modulo starts again from its first entry, so five control points from {speck, apart} are
  // speck, apart, speck, apart, speck. `points` must not be empty.
  Gk_Partition const knots(degree, breaks, Gk_Def::FuzzKnot);
  KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygon;
  for (int i = 0; i < knots.pointCount(); ++i) polygon.add(points[i % points.size()]);
  return new SplineCurve<Dim>(KOVABSplineDefOf<Dim>(knots, polygon, false));
}

/// A spline on a line through `from`, folding back and forth between there and `to`, in Bezier pieces. The last piece
/// is `last` long, and its points lie within rounding of `from`, as a split so close to the end leaves them.
CurveHandle<3> foldingLine(int degree, double length, double last, KOVAPoint3D const& from, KOVAPoint3D const& to,
                           std::vector<double> const& weights) {
  // Each break has the multiplicity `degree`, which cuts the spline into three Bezier pieces.
  // Neighbours share a point, so the loops below add 2 * degree + 1 and then `degree` points, 16
  // in all for degree 5.
  std::vector<Gk_BreakPt> breaks{{0, degree}, {length / 2, degree}, {length, degree}, {length + last, degree}};
  std::vector<KOVAWeightPoint3D> points;
  for (int i = 0; i <= 2 * degree; ++i) {
    // The shares run 0.5, 1, 0 and repeat. The third piece starts at the last of these points, i =
    // 2 * degree. For degrees 5 and 8 that is `to`, as 10 % 3 and 16 % 3 are 1, so the curve has
    // to run back to `from` within `last`.
    double const share = i % 3 == 0 ? 0.5 : i % 3 == 1 ? 1 : 0;
    points.emplace_back(from + share * (to - from), weights[i % weights.size()], true);
  }
  for (int i = 1; i <= degree; ++i) points.emplace_back(from + KOVAPoint3D(7e-14 * i, 0, 0), weights[i % 2], true);
  return splineOf<3>(degree, breaks, points);
}

/// A cubic around which Newton's iteration often gives up after fifty steps.
CurveHandle<3> eddyingCubic() {
  return splineOf<3>(
      3, {{0, 3}, {1, 1}, {2, 3}},
      {{{0, 0, 0}, 1, true}, {{1, 2, 0}, 1, true}, {{3, -1, 1}, 1, true}, {{4, 1, 0}, 1, true}, {{5, 0, 0}, 1, true}});
}

/// Curves whose speed nearly or wholly vanishes, on which Newton's iteration can run far off the domain, or stop before
/// it reaches a point; and some that are hardly curves at all.
template <int Dim>
std::vector<SampleCurve<Dim>> degenerateCurves() {
  using Point = KOVAPointOf<Dim>;
  auto const at = [](double x, double y, double z = 0) {
    Point point;
    point[0] = x;
    point[1] = y;
    if constexpr (Dim == 3) point[2] = z;
    return point;
  };
  Point const speck = at(2, 2, 2);
  Point const apart = speck + 1e-7 * at(0.5, 0.25, -0.1);
  double const tiny = 1.9e-10;
  std::vector<SampleCurve<Dim>> all{
      {"speck with a tiny first span",
       splineOf<Dim>(2, {{0.5 - tiny, 2}, {0.5, 2}, {1, 2}}, {{speck, 12, true}, {apart, 29, true}}),
       {0.5 - tiny, 1},
       true},
      {"quintic at one point",
       splineOf<Dim>(5, {{0, 5}, {0.4, 1}, {0.7, 2}, {1, 5}},
                     {{at(1503, -700, 20), 7, true}, {at(1503, -700, 20), 24, true}, {at(1503, -700, 20), 11, true}}),
       {0, 1},
       true},
      {"far quadratic with spans as short as its tolerance",
       splineOf<Dim>(2, {{0, 2}, {0.3, 1}, {0.6, 1}, {1, 1}, {1 + 1e-10, 1}, {1 + 2e-10, 2}},
                     {{at(14000, -120), 1, true},
                      {at(14000.001, -119.9995), 1, true},
                      {at(14000.0003, -119.999), 1, true},
                      {at(14000.0008, -119.9998), 1, true},
                      {at(14000.0002, -119.9993), 1, true},
                      {at(14000.0006, -119.9999), 1, true},
                      {at(14000.0009, -119.9996), 1, true}}),
       {0, 1 + 2e-10},
       true}};
  if constexpr (Dim == 2) {
    all.push_back({"line that stays at its root", new KOVALine2D({1, 2}, {}), {-1, 1}});
  } else {
    all.push_back({"line folding back onto a tiny last span",
                   foldingLine(5, 0.35, tiny, {2, 0, 0}, {2.001, 0, 0}, {30, 30, 1, 15.5, 1, 30, 30, 1, 15.5}),
                   {0, 0.35 + tiny},
                   true});
    all.push_back({"rational octic folding back",
                   foldingLine(8, 0.00225, 1e-9, {-1, 2, 3}, {-1 + 3e-4, 2 - 1e-4, 3}, {7, 24, 13, 19, 9}),
                   {0, 0.00225 + 1e-9},
                   true});
    all.push_back({"line that stays at its root", new KOVALine3D({1, 2, 3}, {}), {-1, 1}});
    // Without a minor axis the ellipse runs back and forth on a segment, and its speed is zero at
    // both tips, at 0 and at pi. The range ends just short of pi on either side.
    all.push_back({"flat ellipse", new KOVAEllipse3D({1, 2, 3}, {0, 3, 0}, {}), {-3, 3}});
    all.push_back({"ellipse of no size", new KOVAEllipse3D({1, 2, 3}, {}, {}), {-3, 3}});
    all.push_back(
        {"periodic view of a flat ellipse", new KOVAPeriodicCurve3D(sampleEllipse(0, 2), {0, KOVA2PI}), {0.5, 5}});
    // The one axis left is about 6389 long, yet the tests still allow a point to be off by no more
    // than the absolute `Gk_Def::FuzzPos`.
    KOVABaseCurve3DHandle const large = new KOVAEllipse3D({-0.04, -0.04, -0.04}, {}, {2840, 4280, 3800});
    all.push_back(
        {"periodic view of a large ellipse with no major axis", new KOVAPeriodicCurve3D(large, {0, KOVA2PI}), {-1, 1}});
  }
  return all;
}

/// The sample curves, and the degenerate ones bare and in a wrapper.
template <int Dim>
std::vector<SampleCurve<Dim>> everyCurve() {
  std::vector<SampleCurve<Dim>> all = sampleCurves<Dim>();
  for (auto const& base : degenerateCurves<Dim>()) {
    all.push_back(base);
    all.push_back(wrapped(base, {-1.5, 0.25}));
  }
  return all;
}

/// Expects `record` to be the record of `curve` at `t`.
template <int Dim>
void expectRecordAt(KOVACurveInterfaceOf<Dim> const& curve, double t, KOVACurveDerivativesOf<Dim> const& record) {
  KOVACurveDerivativesOf<Dim> expected(record.size());
  curve.eval(t, &expected);
  for (int k = 0; k < record.size(); ++k) {
    // Equal entries are passed over first because the difference of two equal infinities is NaN,
    // which is near nothing.
    if (record[k] == expected[k]) continue;  // far out, both may have overflowed
    EXPECT_THAT(record[k], IsNear(expected[k], 1e-12 * (1 + expected[k].Length()))) << k;
  }
}

/// The parameters of `count` points spread over the range of a sample, its ends among them.
template <int Dim>
std::vector<double> spreadOver(SampleCurve<Dim> const& sample, int count) {
  // A curve without ends is sampled on the range of its sample, as its principal range need not be
  // finite. The loop gives count + 1 parameters, from the fraction 0 to exactly 1, so both ends
  // are hit.
  Gk_Domain const range = sample.hasEnds ? sample.curve->principalRange() : sample.range;
  std::vector<double> parameters;
  for (int i = 0; i <= count; ++i) parameters.push_back(range.locate(static_cast<double>(i) / count));
  return parameters;
}

// A step to either side must stay within one span, as a derivative may jump at a knot; the probes
// keep clear of knots. The neighbours need one entry fewer than `at`, since entry k is compared
// with differences of entry k - 1.
TEST(EveryCurve, EachDerivativeIsTheCentralDifferenceOfTheOneBelow) {
  atEveryProbe([]<int Dim>(SampleCurve<Dim> const& sample, double t) {
    double const h = 1e-6;
    KOVACurveDerivativesOf<Dim> at(5), before(4), after(4);
    auto const point = sample.curve->eval(t, &at);
    sample.curve->eval(t - h, &before);
    sample.curve->eval(t + h, &after);
    EXPECT_EQ(at.location(), point);
    EXPECT_THAT(sample.curve->eval(t, nullptr), IsNear(point, 1e-14));
    for (int k = 1; k < at.size(); ++k)
      EXPECT_THAT((after[k - 1] - before[k - 1]) / (2 * h), IsNear(at[k], 1e-6 * (1 + at[k].Length()))) << k;
  });
}

TEST(EveryCurve, AnEmptyRecordGetsThePointIn3DAndStaysEmptyIn2D) {
  atEveryProbe([]<int Dim>(SampleCurve<Dim> const& sample, double t) {
    KOVACurveDerivativesOf<Dim> record(0);
    auto const point = sample.curve->eval(t, &record);
    EXPECT_EQ(point, sample.curve->eval(t, nullptr));
    ASSERT_EQ(record.size(), Dim == 3 ? 1 : 0);
    // In 2D the record is empty, so the test of the dimension comes first to keep `location` from
    // being read.
    EXPECT_TRUE(Dim == 2 || record.location() == point);
  });
}

TEST(EveryCurve, InvertsPointsOnAndBesideIt) {
  atEveryProbe([]<int Dim>(SampleCurve<Dim> const& sample, double t) {
    KOVACurveDerivativesOf<Dim> at(3);
    auto const foot = sample.curve->eval(t, &at);
    for (double const distance : {0.0, 1.05e-6, 1e-4}) {
      // Moving at right angles to the tangent keeps `foot` the perpendicular foot of the new
      // point, so the right answer is known for each distance.
      auto const point = foot + distance * at[1].Orthogonalize();
      KOVACurveDerivativesOf<Dim> found(3), refined(1);
      // Compared as points, since a closed curve may reach one place at more than one parameter.
      // Newton's iteration below starts only 1e-4 from t, so it has to come back to t itself.
      EXPECT_THAT(sample.curve->eval(sample.curve->invert(point, &found), nullptr), IsNear(foot, 1e-9));
      EXPECT_NEAR(sample.curve->invertNewton(point, &refined, t + 1e-4), t, 1e-9);
      ASSERT_EQ(refined.size(), 3);
      for (int k = 0; k < 3; ++k) {
        EXPECT_THAT(found[k], IsNear(at[k], 1e-7)) << k;
        EXPECT_THAT(refined[k], IsNear(at[k], 1e-7)) << k;
      }
    }
  });
}

TEST(EveryCurve, InvertsEachOfItsPointsToItselfWithinItsRange) {
  inBothDimensions([&]<int Dim>() {
    for (SampleCurve<Dim> const& sample : everyCurve<Dim>()) {
      for (double const t : spreadOver(sample, 300)) {
        SCOPED_TRACE(testing::Message() << Dim << "D " << sample.name << " at " << t);
        auto const point = sample.curve->eval(t, nullptr);
        KOVACurveDerivativesOf<Dim> record(2);
        double const found = sample.curve->invert(point, &record);
        ASSERT_TRUE(std::isfinite(found));
        // The answer is judged by its place, since on a curve that stays at one point each
        // parameter is a right answer.
        EXPECT_LE(sample.curve->eval(found, nullptr).DistanceTo(point), Gk_Def::FuzzPos);
        EXPECT_TRUE(!sample.hasEnds || sample.curve->principalRange().isContained(found)) << found;
        expectRecordAt(*sample.curve, found, record);
      }
    }
  });
}

TEST(EveryCurve, InvertsAPointOffItNoFartherThanItsEndsAndWithTheRecordOfItsAnswer) {
  std::mt19937 random(13);
  inBothDimensions([&]<int Dim>() {
    std::uniform_real_distribution<> within(-1, 1);
    std::vector<SampleCurve<Dim>> curves = everyCurve<Dim>();
    // From many places Newton's iteration gives up on this curve after fifty steps.
    if constexpr (Dim == 3) curves.push_back({"cubic with an eddy", eddyingCubic(), {0, 2}, true});
    for (SampleCurve<Dim> const& sample : curves) {
      Gk_Domain const range = sample.curve->principalRange();
      auto const start = sample.curve->eval(range.low(), nullptr);
      auto const end = sample.curve->eval(range.high(), nullptr);
      // A curve whose ends meet, such as the speck, would give a size of 0 and leave the points on
      // it; the floor of 1 moves them off.
      double const size = std::max(start.DistanceTo(end), 1.0);
      for (double const t : spreadOver(sample, 150)) {
        KOVAPointOf<Dim> point = sample.curve->eval(t, nullptr);
        for (int c = 0; c < Dim; ++c) point[c] += size * within(random);
        SCOPED_TRACE(testing::Message() << Dim << "D " << sample.name << " from " << t);
        KOVACurveDerivativesOf<Dim> record(3);
        double const found = sample.curve->invert(point, &record);
        ASSERT_TRUE(std::isfinite(found));
        expectRecordAt(*sample.curve, found, record);
        double const gap = sample.curve->eval(found, nullptr).DistanceTo(point);
        // An answer within `Gk_Def::FuzzPos` counts as a hit and is not compared with the ends.
        // Beyond that the nearer end is the bound: the answer need not be the closest point of the
        // curve, but it must not lose to an end.
        if (sample.hasEnds && gap > Gk_Def::FuzzPos) {
          EXPECT_LE(gap, std::min(point.DistanceTo(start), point.DistanceTo(end)));
        }

        // The first start can lie up to a whole range before the low end. At 1e16 doubles are 2
        // apart, so a step shorter than 1 is lost. Nothing is asked of the distance here, only
        // that answer and record agree.
        for (double const start : {range.locate(within(random)), 1e16}) {
          double const refined = sample.curve->invertNewton(point, &record, start);
          expectRecordAt(*sample.curve, refined, record);
        }
      }
    }
  });
}

TEST(EveryCurve, EvaluatesAndInvertsWithoutTheHeap) {
  atEveryProbe([]<int Dim>(SampleCurve<Dim> const& sample, double t) {
    KOVACurveDerivativesOf<Dim> record(3);
    // The record is made before the work, so its own storage is not counted.
    auto const work = [&] {
      sample.curve->invert(sample.curve->eval(t, &record), nullptr);
      sample.curve->invert(sample.curve->eval(t, nullptr) * 1.001, &record);
    };
    EXPECT_EQ(allocationsOf(work), 0);
  });
}

TEST(EveryCurve, AMorphMovesEachPointAndNotAClone) {
  atEveryProbe([]<int Dim>(SampleCurve<Dim> const& sample, double t) {
    if (Dim == 3 && sample.name == "line") return;  // runs by arc length, before and after
    auto const before = sample.curve->eval(t, nullptr);
    CurveHandle<Dim> const clone = sample.curve->clone();
    sample.curve->apply(sampleMorph<Dim>());
    EXPECT_THAT(sample.curve->eval(t, nullptr), IsNear(sampleMorph<Dim>().mapPoint(before), 1e-11));
    EXPECT_THAT(clone->eval(t, nullptr), IsNear(before, 1e-13));
    EXPECT_NE(clone->GetPersistentIdentifier(), sample.curve->GetPersistentIdentifier());
    // The next probe uses the same curve, so the morph is taken back. The checks above are EXPECTs
    // because a failing ASSERT would return before this line.
    sample.curve->apply(sampleMorph<Dim>().inverse());
  });
}

TEST(EveryCurve, ItsBoxAndItsBSplineHoldItsPoints) {
  atEveryProbe([]<int Dim>(SampleCurve<Dim> const& sample, double t) {
    auto const point = sample.curve->eval(t, nullptr);
    KOVABoxOf<Dim> box;
    ASSERT_TRUE(sample.curve->GetBoundingBox(sample.range, box).IsSuccess());
    for (int i = 0; i < Dim; ++i) EXPECT_TRUE(box.low()[i] <= point[i] && point[i] <= box.high()[i]) << i;

    // It starts at -1 so that a 0 shows `bspline` has written it. The spline must be exact
    // although 1e-3 is allowed.
    double error = -1;
    SplineCurve<Dim> const spline(sample.curve->bspline(sample.range, 1e-3, &error));
    EXPECT_EQ(error, 0);
    // The spline may run at another speed than the curve, so the point is inverted on it instead
    // of evaluated at t.
    EXPECT_THAT(spline.eval(spline.invert(point, nullptr), nullptr), IsNear(point, 1e-9));
  });
}

TEST(EveryCurve, SurvivesAnyParameterAndAnyPoint) {
  inBothDimensions([&]<int Dim>() {
    for (SampleCurve<Dim> const& sample : sampleCurves<Dim>()) {
      auto const inside = sample.curve->eval(sample.probes()[1], nullptr);
      for (double const wild : {notANumber, infinity, -infinity, 1e300, -1e18}) {
        KOVACurveDerivativesOf<Dim> record(3);
        KOVAPointOf<Dim> point;
        point[0] = wild;
        // The results of these calls are not looked at: they only have to return, whatever comes
        // in.
        sample.curve->eval(wild, &record);
        sample.curve->invert(point, &record);
        sample.curve->invertNewton(inside, nullptr, wild);
        sample.curve->bspline({0, wild});
        EXPECT_FALSE(sample.curve->snapToPoint(point, sample.probes()[1])) << sample.name;
      }
      EXPECT_EQ(sample.curve->eval(sample.probes()[1], nullptr), inside) << sample.name;
    }
  });
}

TEST(EveryCurve, TellsItsKindAndHandsOutASnapper) {
  inBothDimensions([]<int Dim>() {
    for (SampleCurve<Dim> const& sample : sampleCurves<Dim>()) {
      SCOPED_TRACE(testing::Message() << Dim << "D " << sample.name);
      std::conditional_t<Dim == 2, KOVACurveTypeCallback2D, KOVACurveTypeCallback3D> visitor;
      sample.curve->traverse(nullptr);
      sample.curve->traverse(&visitor);
      std::map<int, char const*> const headings{{1, "Line : "}, {2, "Ellipse: "}, {4, "#KOVABSplineDef"}};
      EXPECT_THAT(textOf([&](auto& out) { sample.curve->dump(out); }), HasSubstr(headings.at(visitor.getType())));
      if constexpr (Dim == 3) {
        EXPECT_EQ(visitor.getType(), sample.curve->GetKOVACurveType());
      }
      // `getSnapper` hands over a raw pointer that the caller must delete, hence the unique_ptr.
      EXPECT_NE(std::unique_ptr<KOVASnapperOf<Dim>>(sample.curve->getSnapper()), nullptr);
    }
  });
}

TEST(CurveDefaults, AnswerForAClassThatHasOnlyPoints) {
  ForeignCurve3D curve(sampleLine<3>());
  EXPECT_TRUE(curve.isDefined());
  EXPECT_TRUE(curve.getDomain().isUnbounded() && curve.principalRange().isUnbounded());
  // `ForeignCurve3D` sets the scale to 7 but returns false, so the map has to stay the identity: 5
  // gives 5, not 35.
  EXPECT_EQ(curve.GetParamMap()(5), 5);
  EXPECT_FALSE(curve.snapToPoint({}, 0));

  double error = -1;
  EXPECT_EQ(curve.bspline({0, 1}).degree(), 0);
  EXPECT_EQ(curve.bspline(0.1, &error).degree(), 0);
  EXPECT_EQ(error, -1);

  KOVABox3D box;
  // The box starts with a point in it, so that finding it empty afterwards shows that the failed
  // call cleared it.
  box.ExtendTo({1, 1, 1});
  EXPECT_THAT(reportsOf([&] {
                EXPECT_EQ(curve.GetBoundingBox({0, 1}, box), KOVIResult::Failure);
              }),
              ElementsAre(Field(&KOVAReport::text, "GetBoundingBox not implemented")));
  EXPECT_TRUE(box.isEmpty());
}

// A 3D line runs by arc length, so here z = 3 + t although the direction has length 2, and z = 7
// is reached at t = 4. The first evaluation, at -10, gives the step of 14, and the second finds
// nothing left to do.
TEST(Newton, StopsOnALineAtTheSecondEvaluation) {
  ForeignCurve3D const line(new KOVALine3D({1, 2, 3}, {0, 0, 2}));
  EXPECT_DOUBLE_EQ(line.invertNewton({5, 5, 7}, nullptr, -10), 4);
  EXPECT_EQ(line.evaluations, 2);
}

TEST(Newton, StopsWhereItsStepsAreLostInRounding) {
  KOVABSplineDef3D const far = knotForm("rational clamped").curve<3>();
  KOVABSCurveDef3D(far).apply(KOVAMorph3D(KOVAPoint3D(1e6, -2e6, 3e6)));
  KOVABSplineDef3D late = knotForm("rational clamped").curve<3>();
  // Near 1e6 neighbouring doubles are about 1.2e-10 apart, so a much smaller step leaves the
  // parameter where it is. The iteration must stop there instead of running to its limit.
  late.reparametrize({1e6, 1e6 + 1});
  for (KOVABSplineDef3D const& spline : {far, late}) {
    for (int i = 1; i < 20; ++i) {
      ForeignCurve3D const curve(new KOVABSCurve3D(spline));
      double const t = spline.domain().locate(i / 20.1);
      KOVACurveDerivatives3D at(2);
      KOVABSCurve3D(spline).eval(t, &at);
      EXPECT_NEAR(curve.invertNewton(at[0] + 1e-5 * at[1].Orthogonalize(), nullptr, t + 1e-4), t, 1e-8);
      EXPECT_LE(curve.evaluations, 6) << t;
    }
  }
}

TEST(Newton, TurnsBackAfterAnOvershoot) {
  // For a small t, the condition that the offset stands at right angles to the tangent is about 49
  // t + t + 0.6 = 0, which gives -0.012. The remainder below drops whole turns, since the
  // iteration may end a turn or more away.
  KOVAEllipse3D const ellipse({}, {10, 0, 0}, {0, 1, 0});
  // From the flank the first step flies past the tip.
  for (double start = -1.5; start < 1.5; start += 0.01)
    EXPECT_NEAR(std::remainder(ellipse.invertNewton({14.9, -0.6, 0}, nullptr, start), KOVA2PI), -0.012, 1e-3) << start;
}

TEST(Newton, GivesUpAfterFiftyEvaluationsWithTheRecordOfItsAnswer) {
  // Near the centre of a circle each damped step covers little of the way.
  ForeignCurve3D const circle(new KOVAEllipse3D({}, {1, 0, 0}, {0, 1, 0}));
  KOVACurveDerivatives3D record(5);
  // The closest point lies at 0. Starting from 1, the answer is still more than 0.1 away when the
  // limit is met, and yet the record has to match it exactly, so the parameter must not move after
  // the last evaluation.
  double const t = circle.invertNewton({0.01, 0, 0}, &record, 1);
  EXPECT_EQ(circle.evaluations, 50);
  ASSERT_EQ(record.size(), 3);
  KOVACurveDerivatives3D at(3);
  circle.eval(t, &at);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(record[k], at[k]) << k;
  EXPECT_GT(std::abs(std::remainder(t, KOVA2PI)), 0.1);
}

TEST(CurveDerivatives, ShareScaleAndDump) {
  // A size of -3 makes a record of one entry, and derivative 2, which lies beyond it, is written
  // to that entry. The copy shows the new value because the two share their storage.
  KOVACurveDerivatives3D record(-3);
  KOVACurveDerivatives3D const sharer = record;
  record.setDerivative(2, {1, 2, 3});
  EXPECT_EQ(textOf([&](auto& out) { out << sharer; }), "KOVACurveDerivatives3D : 1\n(1, 2, 3)\n");

  KOVACurveDerivatives2D planar(KOVADynamicArray<KOVAPoint2D>(3, {4, 8}));
  planar.setDerivative(1, {2, 6});
  // The new parameter is u = -2 t + 100, so entry k is divided by (-2) to the power k: (2, 6)
  // becomes (-1, -3), and the (4, 8) in entry 2 becomes (1, 2). The shift changes nothing.
  planar.apply({-2, 100});
  EXPECT_EQ(textOf([&](auto& out) { out << planar; }), "KOVACurveDerivatives2D : 3\n(4, 8)\n(-1, -3)\n(1, 2)\n");
}

TEST(CurveDerivatives, ComeOutOfTheHomogeneousOnes) {
  // (1 / (1 + t), t) at t = 0, with the weight 1 + t.
  KOVADynamicArray<KOVAWeightPoint2D> const homogeneous{{{1, 0}, 1, false}, {{0, 1}, 1, false}, {{0, 2}, 0, false}};
  // It has one entry more than there are homogeneous ones, to show that the last stays at (9, 9).
  // The quotient rule gives the second derivatives x'' = 0 - 2 * 1 * (-1) = 2 and y'' = 2 - 2 * 1
  // * 1 = 0.
  KOVACurveDerivatives2D record(KOVADynamicArray<KOVAPoint2D>(4, {9, 9}));
  record.extractDeriv(homogeneous);
  EXPECT_THAT((std::vector{record[0], record.derivative(1), record.derivative(2), record[3]}),
              ElementsAre(KOVAPoint2D(1, 0), KOVAPoint2D(-1, 1), KOVAPoint2D(2, 0), KOVAPoint2D(9, 9)));

  // A record of two entries cannot hold three: that is reported once, and the entries that fit are
  // still filled.
  KOVACurveDerivatives2D tooShort({}, {});
  EXPECT_EQ(reportsOf([&] { tooShort.extractDeriv(homogeneous); }).size(), 1U);
  EXPECT_EQ(tooShort[1], record[1]);
}

}  // namespace
