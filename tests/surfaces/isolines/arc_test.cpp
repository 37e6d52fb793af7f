/*
 * Checks arcs, which are a curve together with a domain, and the rays that an arc returns for a
 * parameter or for the nearest point to a target. Small helpers make the curves and put them into
 * arcs without a parameter map. Most expectations compare a ray with a direct evaluation of the
 * same arc, and the nearest point with a dense sampling. A line that counts its evaluations shows
 * when a ray does its work, and arcs without a curve cover the fallbacks.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kova/curves/KOVACurveCallback.h"
#include "kova/surfaces/isolines/gk_arc.h"

#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::SizeIs;

constexpr double exact = 1e-12;

Gk_Arc3 arcOf(KOVABaseCurve3DHandle const& curve, Gk_Domain const& domain) {
  return {KOVACurve3DHandle(KOVACurve3D::Create(curve, nullptr)), domain};
}

KOVABaseCurve3DHandle line() { return new KOVALine3D({1, 2, 3}, {0, 3, 4}); }
KOVABaseCurve3DHandle circle() { return new KOVAEllipse3D({0, 0, 0}, {1, 0, 0}, {0, 1, 0}); }
KOVABaseCurve3DHandle spline(char const* form) { return new KOVABSCurve3D(knotForm(form).curve<3>()); }

/// A line that counts its evaluations, and cannot be cloned.
struct WatchedLine final : KOVALine3D {
  WatchedLine() : KOVALine3D({0, 0, 0}, {1, 0, 0}) {}
  // The empty handle makes sure that negating an arc does not depend on cloning its curve.
  KOVABaseCurve3DHandle clone() const override { return {}; }
  Point eval(double t, Derivatives* derivatives) const override {
    ++evaluations;
    return KOVALine3D::eval(t, derivatives);
  }

  mutable int evaluations = 0;
};

// The parameter t becomes -t, so the domain 0.2..0.9 turns into -0.9..-0.2 and the point at 0.4 is
// found at -0.4 with the opposite tangent. The copy shares the curve, so reversing the curve in
// place would show in the last check.
TEST(Arc, NegationReversesItAndLeavesItsCopiesAlone) {
  for (KOVABaseCurve3DHandle const& curve : {line(), circle(), spline("clamped"), {new WatchedLine()}}) {
    Gk_Arc3 const arc = arcOf(curve, {0.2, 0.9});
    KOVAPoint3D const inside = arc.eval(0.4).pos();
    Gk_Arc3 reversed = arc;
    reversed.negate();
    EXPECT_THAT(reversed.domain(), RunsFromTo(-0.9, -0.2));
    EXPECT_EQ(reversed.start(), arc.end());
    EXPECT_EQ(reversed.end(), arc.start());
    EXPECT_THAT(reversed.eval(-0.4).pos(), IsNear(inside, exact));
    EXPECT_THAT(reversed.eval(-0.4).tangent(), IsNear(-arc.eval(0.4).tangent(), exact));
    EXPECT_EQ(arc.eval(0.4).pos(), inside);
  }
}

TEST(Arc, IsMeasuredOverItsDomainAndBoxedOverTheGivenOne) {
  Gk_Arc3 const arc = arcOf(line(), {1, 3});
  // The direction (0, 3, 4) has length 5, and the domain 1..3 is 2 long, which gives 10. The box
  // below is taken over 0..1 instead, outside that domain for the most part.
  EXPECT_NEAR(arc.length(), 10, exact);
  EXPECT_THAT(arc.bspline(1e-6).domain(), RunsFromTo(1, 3));
  KOVABox3D box;
  EXPECT_EQ(arc.GetBoundingBox({0, 1}, box), KOVIResult::Success);
  EXPECT_THAT(box.low(), IsNear(KOVAPoint3D(1, 2, 3), exact));
  EXPECT_THAT(box.high(), IsNear(KOVAPoint3D(1, 5, 7), exact));
  EXPECT_EQ(textOf([&](auto& out) { arc.dump(out); }), "");
}

TEST(Arc, WithoutACurveIsAPoint) {
  KOVAPoint3D const point(1, 2, 3);
  Gk_Arc3 arc(point, {2, 5});
  arc.negate();
  EXPECT_EQ(arc.length(), 0);
  EXPECT_TRUE(arc.bspline(1e-6).controlPoints().empty());
  KOVABox3D box;
  EXPECT_EQ(arc.GetBoundingBox({0, 1}, box), KOVIResult::Success);
  EXPECT_EQ(box.low(), point);
  EXPECT_EQ(box.high(), point);

  Gk_Ray3 ray = arc.invert({7, 7, 7});
  // Negation turned the domain 2..5 into -5..-2. Each parameter gives the same point, so the start
  // is returned.
  EXPECT_EQ(ray.par(), -5);
  EXPECT_EQ(ray.pos(), point);
  EXPECT_EQ(ray.tangent(), KOVAPoint3D());

  KOVACurve3DHandle const hollow = new KOVACurve3D({}, {});
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(Gk_Arc3(hollow, {0, 1}).end(), KOVAPoint3D()); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(Gk_Arc3({}, {0, 1}, {}, point).end(), point); }), SizeIs(1));
}

TEST(Ray, FindsTheNearestPointOfTheArc) {
  Gk_Domain const open = spline("rational clamped")->getDomain();
  Gk_Domain const period = spline("periodic unclamped")->getDomain();
  std::vector<std::pair<std::string, Gk_Arc3>> const arcs{
      {"line", arcOf(line(), {0, 1})},
      {"line of no length", arcOf(line(), {1, 1})},
      {"circle across the seam", arcOf(circle(), {2.5, 7})},
      {"circle many turns back", arcOf(circle(), {-100, -98})},
      {"whole circle", arcOf(circle(), {0, 2 * pi})},
      {"open spline", arcOf(spline("rational clamped"), open)},
      {"piece of an open spline", arcOf(spline("rational clamped"), {open.locate(0.3), open.locate(0.6)})},
      {"periodic spline", arcOf(spline("periodic unclamped"), {period.locate(0.8), period.locate(1.3)})}};
  for (auto const& [name, arc] : arcs) {
    // The targets start from places up to 0.1 beyond both ends, so that some feet have to be cut
    // back to an end of the domain.
    Gk_Domain const around(arc.domain().low() - 0.1, arc.domain().high() + 0.1);
    for (double const fraction : {0.0, 0.01, 0.3, 0.55, 0.9, 0.99, 1.0}) {
      SCOPED_TRACE(testing::Message() << name << " at " << fraction);
      KOVAPoint3D const point = arc.eval(around.locate(fraction)).pos() + KOVAPoint3D(0.002, -0.001, 0.003);
      double nearest = infinity;
      for (int i = 0; i <= 500; ++i)
        nearest = std::min(nearest, point.DistanceTo(arc.eval(arc.domain().locate(i / 500.0)).pos()));

      Gk_Ray3 ray = arc.invert(point);
      EXPECT_TRUE(arc.domain().isContained(ray.par()));
      // The 501 samples give an upper bound, not the answer: the ray may be nearer than all of
      // them, but not farther by more than 1e-9.
      EXPECT_LE(point.DistanceTo(ray.pos()), nearest + 1e-9);
      EXPECT_THAT(ray.pos(), IsNear(arc.eval(ray.par()).pos(), exact));
      EXPECT_THAT(ray.tangent(), IsNear(arc.eval(ray.par()).tangent(), 1e-10));
    }
  }
}

TEST(Ray, HasThePositionAndTangentOfItsParameter) {
  // Around this cubic Newton's iteration often eddies for fifty steps.
  KOVABaseCurve3DHandle const cubic = new KOVABSCurve3D(KOVABSplineDef3D(
      Gk_Partition(3, {{0, 3}, {1, 1}, {2, 3}}, Gk_Def::FuzzKnot),
      {{{0, 0, 0}, 1, true}, {{1, 2, 0}, 1, true}, {{3, -1, 1}, 1, true}, {{4, 1, 0}, 1, true}, {{5, 0, 0}, 1, true}},
      false));
  Gk_Arc3 const arc = arcOf(cubic, {0, 2});
  // The fixed seed repeats the same 3000 targets on each run. The equality below is exact, so even
  // where the iteration gives up, position and tangent have to come from the parameter that is
  // returned.
  std::mt19937 random(5);
  std::uniform_real_distribution<> around(-1, 6);
  for (int i = 0; i < 3000; ++i) {
    KOVAPoint3D const point(around(random), around(random) - 2.5, around(random) - 2.5);
    Gk_Ray3 ray = arc.invert(point);
    Gk_Ray3 there = arc.eval(ray.par());
    ASSERT_EQ(ray.pos(), there.pos()) << point;
    ASSERT_EQ(ray.tangent(), there.tangent()) << point;
  }
}

TEST(Ray, TakesTheStartWhenNeitherEndIsNearer) {
  KOVACurve3DHandle const curve = KOVACurve3D::Create(circle(), nullptr);
  // The ends at -1 and 1 mirror each other about the x axis, so both are equally far from (-1, 0,
  // 0).
  EXPECT_EQ(Gk_Arc3(curve, {-1, 1}).invert({-1, 0, 0}).par(), -1);
  for (double const wild : {infinity, notANumber}) {
    for (KOVABaseCurve3DHandle const& base : {line(), spline("periodic unclamped")}) {
      Gk_Arc3 const arc = arcOf(base, {0.25, 0.5});
      // No distance to an infinite or NaN point compares as nearer than another, so the start has
      // to stand.
      EXPECT_EQ(arc.invert({wild, wild, wild}).par(), 0.25);
    }
  }
}

TEST(Ray, EvaluatesOnDemandAndOnce) {
  KOVAHandle<WatchedLine> const watched = new WatchedLine();
  Gk_Arc3 const arc = arcOf(watched, {0, 1});
  Gk_Ray3 foot = arc.invert({0.5, 1, 0});
  // The inversion may evaluate as often as it needs, so counting starts after it. The foot already
  // knows its position; the ray from eval() waits for the first question, and then answers tangent
  // and position from one evaluation.
  watched->evaluations = 0;
  Gk_Ray3 ray = arc.eval(2);
  EXPECT_EQ(foot.pos(), KOVAPoint3D(0.5, 0, 0));
  EXPECT_EQ(watched->evaluations, 0);
  EXPECT_EQ(ray.tangent(), KOVAPoint3D(1, 0, 0));
  EXPECT_EQ(ray.pos(), KOVAPoint3D(2, 0, 0));
  EXPECT_EQ(watched->evaluations, 1);
}

TEST(Ray, WithoutAnArcIsZero) {
  Gk_Ray3 unset;
  EXPECT_EQ(unset.pos(), KOVAPoint3D());
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(unset.par(), 0); }), SizeIs(1));
  // Without an arc the point passed in is not handed back: the position is zero, like the
  // parameter.
  Gk_Ray3 adrift(nullptr, KOVAPoint3D(1, 2, 3));
  EXPECT_EQ(adrift.par(), 0);
  EXPECT_EQ(adrift.pos(), KOVAPoint3D());
}

}  // namespace
