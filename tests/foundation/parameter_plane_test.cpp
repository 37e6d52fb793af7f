/*
 * Checks affine maps of the parameter plane and the rectangles they act on. A map has one row for
 * each coordinate of its result, made of a scale for u, a scale for v and a shift; a rectangle is
 * a pair of domains. The last test joins both by mapping a rectangle and the corners of its twin.
 */
#include "kova/foundation/gk_bilinmap.h"
#include "kova/foundation/gk_span.h"

#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::SizeIs;

Gk_BiLinMap const straight({-2, 0, 1}, {0, 4, -3});
Gk_BiLinMap const crossed({0, -0.5, 2}, {3, 0, 1});
Gk_BiLinMap const skew({1, 2, 3}, {-4, 5, 6});

Gk_Span rectangle(double u0, double u1, double v0, double v1) { return {Gk_Domain(u0, u1), Gk_Domain(v0, v1)}; }

TEST(ParameterMaps, InvertAndComposeAsFunctionsDo) {
  KOVAPoint2D const p(0.3, -1.7);
  // 1 + 2 * 10 + 3 = 24 and -4 + 5 * 10 + 6 = 52.
  EXPECT_EQ(skew.apply({1, 10}), KOVAPoint2D(24, 52));
  EXPECT_EQ(Gk_BiLinMap().apply(p), p);
  for (Gk_BiLinMap const& map : {straight, crossed, skew}) {
    EXPECT_THAT(map.invert(map.apply(p)), IsNear(p, 1e-14));
    EXPECT_THAT(map.inverse().apply(map.apply(p)), IsNear(p, 1e-14));
    // With false the argument is applied first, with true last.
    EXPECT_THAT(Gk_BiLinMap(map).compose(skew, false).apply(p), IsNear(map.apply(skew.apply(p)), 1e-13));
    EXPECT_THAT(Gk_BiLinMap(map).compose(skew, true).apply(p), IsNear(skew.apply(map.apply(p)), 1e-13));
    Gk_BiLinMap square = map;
    // The argument is the very map being changed, so its rows must be read before they are
    // overwritten.
    EXPECT_THAT(square.compose(square, true).apply(p), IsNear(map.apply(map.apply(p)), 1e-13));
  }
}

TEST(ParameterMaps, InversionMakesTinyValuesZero) {
  EXPECT_EQ(Gk_BiLinMap().invert({1e-13, 2}), KOVAPoint2D(0, 2));
  Gk_LinMapExt const row = Gk_BiLinMap({1, 1e-13, 1e-13}, Gk_LinMapExt(false)).inverse().uRow;
  EXPECT_EQ(row.vScale, 0);
  EXPECT_EQ(row.shift, -1e-13);
  // Equality has a tolerance: a shift of 1e-13 still passes for the identity, one of 1e-11 does
  // not.
  EXPECT_TRUE(row == Gk_LinMapExt(true));
  EXPECT_FALSE(row == Gk_LinMapExt(Gk_LinMap(1, 1e-11), true));
}

TEST(ParameterMaps, KnowTheirShapeAndReportOddOnes) {
  // The determinants are -8 for `straight` and 1.5 for `crossed`.
  EXPECT_TRUE(!straight.isCross() && !straight.isForward());
  EXPECT_TRUE(crossed.isCross() && crossed.isForward());
  EXPECT_THAT(reportsOf([] { EXPECT_FALSE(skew.isCross()); }), SizeIs(1));
  auto const useSingular = [singular = Gk_BiLinMap({1, 2, 0}, {2, 4, 0})] {
    singular.invert({1, 1});
    singular.inverse();
    EXPECT_FALSE(singular.isForward());
  };
  EXPECT_THAT(reportsOf(useSingular), SizeIs(3));
  EXPECT_THAT(reportsOf([] { EXPECT_EQ(textOf([](auto& out) { out << straight; }), ""); }), SizeIs(1));
}

TEST(Rectangle, GivesBackItsBoundsAndCorners) {
  double u[] = {0, 1};
  double v[] = {2, 5};
  Gk_Span const span(u, v);
  // The arrays are passed the other way round, so each must be overwritten to pass.
  span.GetDoubles(v, u);
  EXPECT_THAT(v, ElementsAre(0, 1));
  EXPECT_THAT(u, ElementsAre(2, 5));
  EXPECT_EQ(span.getExtents(), KOVAPoint2D(1, 3));
  KOVAPoint2D const corners[] = {{0, 0}, {0, 2}, {1, 2}, {1, 5}, {0, 5}, {0, 0}};
  // Corners run from (low, low) by way of (high, low); an index outside 0 to 3 gives the origin.
  for (int i = -1; i <= 4; ++i) EXPECT_EQ(span.corner(i), corners[i + 1]);
}

TEST(Rectangle, WorksOnBothAxes) {
  Gk_Span span = rectangle(0, 1, 2, 5);
  EXPECT_EQ(span.stick({-1, 7}), KOVAPoint2D(0, 5));
  EXPECT_TRUE(span.intersection(rectangle(0.5, 9, 0, 3)).IsSameAs(rectangle(0.5, 1, 2, 3), 0));
  // Each is wider by 0.1 on one axis alone, so a comparison that skips an axis fails.
  for (Gk_Span const& wider : {rectangle(0, 1.1, 2, 5), rectangle(0, 1, 1.9, 5)}) {
    EXPECT_TRUE(wider.Contains(span) && span.isInside(wider) && span.IsSameAs(wider, 0.2));
    EXPECT_FALSE(span.Contains(wider) || wider.isInside(span) || span.IsSameAs(wider, 0.05));
  }
  EXPECT_TRUE(rectangle(0, 0, 2, 5).isDegenerate() && rectangle(0, 1, 2, 2).isDegenerate() && !span.isDegenerate());

  // The result tells whether the rectangle grew. Each call builds on the one before.
  EXPECT_FALSE(span.extend(KOVAPoint2D(0.5, 3)));
  EXPECT_TRUE(span.extend(KOVAPoint2D(2, 6)));
  EXPECT_TRUE(span.extend(rectangle(-1, 0, 1, 2)));
  EXPECT_TRUE(span.IsSameAs(rectangle(-1, 2, 1, 6), 0));
}

TEST(Rectangle, MapsToTheBoxOfItsMappedCorners) {
  for (Gk_BiLinMap const& map : {straight, crossed}) {
    // `straight` has a negative scale in u: [1, 2] becomes [-3, -1], so the bounds must change
    // places.
    Gk_Span span = rectangle(1, 2, 5, 7);
    Gk_Span box;
    for (int i = 0; i < 4; ++i) box.extend(map.apply(span.corner(i)));
    span.apply(map);
    EXPECT_TRUE(span.IsSameAs(box, 0));
  }
  // A default rectangle is mapped as if it were the origin, which leaves the shifts 1 and -3.
  Gk_Span unbounded;
  unbounded.apply(straight);
  EXPECT_THAT(unbounded.uDomain(), RunsFromTo(1, 1));
  EXPECT_THAT(unbounded.vDomain(), RunsFromTo(-3, -3));
}

}  // namespace
