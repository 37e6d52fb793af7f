/*
 * Checks the interval type, the linear map that moves intervals and parameters, and a few scalar
 * functions. An interval may be unbounded, which is its default state, and otherwise compares
 * within a tolerance of its own. Expected values are mostly exact, since the bounds must survive
 * mapping and folding without rounding.
 */
#include <tuple>

#include "support/numbers.h"
#include "support/points.h"

namespace {

TEST(Domain, TheDefaultIntervalLimitsNothing) {
  Gk_Domain unbounded;
  EXPECT_FALSE(unbounded.isFinite());
  EXPECT_EQ(unbounded.stick(7), 7);
  EXPECT_TRUE(unbounded.isContained(7));
  EXPECT_TRUE(unbounded.isContained(Gk_Domain(1, 2)));
  EXPECT_THAT(unbounded.intersection({1, 2}), RunsFromTo(1, 2));
  EXPECT_THAT(Gk_Domain(1, 2).intersection(unbounded), RunsFromTo(1, 2));
  // Extending by the unbounded interval reports no change, although that interval contains
  // everything.
  EXPECT_FALSE(Gk_Domain(1, 2).extend(unbounded));
  EXPECT_FALSE(Gk_Domain(1, 2).isContained(unbounded));

  // A linear map leaves the interval unbounded, and the first value taken in then becomes both of
  // its bounds.
  unbounded.apply({2, 5});
  EXPECT_TRUE(unbounded.isUnbounded());
  EXPECT_EQ(unbounded.low(), 0);
  EXPECT_TRUE(unbounded.extend(3));
  EXPECT_THAT(unbounded, RunsFromTo(3, 3));

  // Zero bounds do not mean unbounded: this interval also has the low bound 0, yet it is finite
  // and pulls 7 to 0.
  Gk_Domain const origin(0, 0, Gk_Def::FuzzKnot);
  EXPECT_TRUE(origin.isFinite());
  EXPECT_EQ(origin.stick(7), 0);
}

TEST(Domain, ComparesWithinItsToleranceTheBoundIncluded) {
  Gk_Domain const domain(1, 2, 0.25);
  EXPECT_TRUE(domain.isContained(0.75) && domain.isLow(0.75) && domain.isBoundary(2.25));
  EXPECT_TRUE(domain.isBelow(0.7) && domain.isAbove(2.3));
  EXPECT_FALSE(domain.isContained(notANumber));
  EXPECT_TRUE(Gk_Domain(1.5, 2.25).isInside(domain));
  EXPECT_FALSE(domain.isInside({1.5, 2.25}));
  // A negative tolerance selects the interval's own: the lows differ by 0.2, which passes 0.25 but
  // not 0.1.
  EXPECT_TRUE(domain.isSame({1.2, 2}, -1));
  EXPECT_FALSE(domain.isSame({1.2, 2}, 0.1));
  EXPECT_TRUE(domain.intersection({3, 4}).isDegenerate());
}

// The period is 2 long. Values above fold down onto the high end, as 7 - 2 · 2 = 3, and values
// below fold up onto the low end, as -3 + 2 · 2 = 1. At 1e300, taking away 2 changes nothing in
// double arithmetic, so repeated subtraction would never finish. Infinite values and a period
// without length return the parameter as it came.
TEST(Domain, FoldsByWholeLengthsWithoutLooping) {
  Gk_Domain const period(1, 3);
  for (auto const& [t, folded] :
       {std::pair(1.0, 1.0), {3, 3}, {3.5, 1.5}, {0.5, 2.5}, {7, 3}, {-3, 1}, {-1e9 + 0.5, 2.5}})
    EXPECT_EQ(period.principalParam(t), folded) << t;
  EXPECT_TRUE(period.isContained(period.principalParam(1e300)));
  EXPECT_EQ(period.principalParam(infinity), infinity);
  EXPECT_EQ(Gk_Domain(2, 2).principalParam(5), 5);
}

TEST(Domain, MapsWithItsEndsInOrder) {
  Gk_Domain const domain(0.1, 0.7);
  EXPECT_EQ(domain.locate(0), 0.1);
  EXPECT_EQ(domain.locate(1), 0.7);
  // The map gives 0 for 0.1 and -6 for 0.7; the falling scale swaps the bounds so that low stays
  // below high.
  EXPECT_THAT(domain.mapped({-10, 1}), RunsFromTo(-6, 0));
  EXPECT_THAT(-domain, RunsFromTo(-0.7, -0.1));
  EXPECT_THAT(domain.mapped(domain.mapTo({5, 8})), RunsFromTo(5, 8));
  // A source without length offers no ratio, so the map shifts 2 to 5 with scale 1 and no division
  // by zero.
  Gk_LinMap const shift = Gk_Domain(2, 2).mapTo({5, 8});
  EXPECT_TRUE(shift.scale() == 1 && shift(2) == 5);
}

TEST(Domain, ExtendsByAnotherIntervalAtEitherEnd) {
  for (auto const& [other, changed, low, high] : {std::tuple(Gk_Domain(2, 3), false, 1.0, 4.0),
                                                  {{0, 2}, true, 0, 4},
                                                  {{3, 5}, true, 1, 5},
                                                  {{0, 5}, true, 0, 5}}) {
    Gk_Domain domain(1, 4);
    EXPECT_EQ(domain.extend(other), changed) << other;
    EXPECT_THAT(domain, RunsFromTo(low, high)) << other;
  }
  Gk_Domain unbounded;
  EXPECT_TRUE(unbounded.extend(Gk_Domain(2, 3)));
  EXPECT_THAT(unbounded, RunsFromTo(2, 3));
}

TEST(LinMap, FlagsFollowTheTrueMap) {
  EXPECT_TRUE(Gk_LinMap().isIdentity() && !Gk_LinMap().isReversed());
  // The identity flag ignores the sign, so a reversed identity sets both flags. No tolerance
  // applies: a shift of 1e-300 already clears it.
  EXPECT_TRUE((-Gk_LinMap()).isIdentity() && (-Gk_LinMap()).isReversed());
  EXPECT_FALSE(Gk_LinMap(1, 1e-300).isIdentity() || Gk_LinMap(1 + 1e-15, 0).isIdentity());
}

TEST(LinMap, InvertsAndComposesInEitherOrder) {
  Gk_LinMap const f(-2, 1);
  Gk_LinMap const g(4, 3);
  EXPECT_EQ(f.invert(f(5)), 5);
  EXPECT_EQ(f.inverse()(f(5)), 5);
  // The two orders must differ for this to prove anything: g(f(5)) = 4 · -9 + 3 = -33, while
  // f(g(5)) = -2 · 23 + 1 = -45.
  for (bool const otherLast : {false, true}) {
    Gk_LinMap composed = f;
    composed.compose(g, otherLast);
    EXPECT_EQ(composed(5), otherLast ? g(f(5)) : f(g(5)));
  }
}

TEST(Func, ProjectedRatioPutsTheBlendAtTheCartesianRatio) {
  // r = 0.25 · 2 / (0.25 · 2 + 0.75 · 5) = 2 / 17. The heavier second point needs the smaller
  // share to land at a quarter of the way, (1, 2).
  double const r = Gk_Func::projectConvexRatio(0.25, 2, 5);
  KOVAWeightPoint2D const blend = KOVAWeightPoint2D({0, 0}, 2, true) * (1 - r) + KOVAWeightPoint2D({4, 8}, 5, true) * r;
  EXPECT_THAT(blend.GetCoords(), IsNear(KOVAPoint2D(1, 2), 1e-15));
}

TEST(Func, BinomialsAndAngles) {
  EXPECT_EQ(Gk_Func::binCoeff(40, 20), 137846528820.0);
  EXPECT_EQ(Gk_Func::binCoeff(7, 5), 21);
  EXPECT_EQ(Gk_Func::binCoeff(3, 4), 0);
  // The standard function returns -π for two negative zeros; this one has to return 0.
  EXPECT_EQ(Gk_Func::atan2(-0.0, -0.0), 0);
}

}  // namespace
