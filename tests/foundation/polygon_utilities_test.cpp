/*
 * Checks polygon and net helpers against values worked out by hand, a fine sampling, or a simpler
 * search over single segments. Weights are often unequal, so that a mix-up of Cartesian and
 * weighted coordinates shows in the result. The location tests complement one another: random
 * short polygons establish the distance, long walks the index among ties, and fixed points the
 * ratio and the outputs. Helpers for a row or a column of a net run on the same data twice, the
 * second time transposed.
 */
#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include <gmock/gmock.h>

#include "kova/foundation/KOVAPolynetUtil.h"
#include "kova/foundation/KOVATPolygonUtil.h"
#include "kova/foundation/gk_polygonutil.h"

#include "support/numbers.h"
#include "support/points.h"

namespace {

// The flag marks x and y as the position itself, so the point stores them multiplied by the
// weight: at(2, 0, 4) holds 8 as its first weighted coordinate.
KOVAWeightPoint3D at(double x, double y, double weight = 1) { return {{x, y, 0}, weight, true}; }

template <int Dim>
KOVAPolygonOf<KOVAWeightPointOf<Dim>> withWeights(std::vector<double> const& weights) {
  KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygon;
  for (double const weight : weights) polygon.add(KOVAWeightPointOf<Dim>(weight));
  return polygon;
}

TEST(PolygonUtil, FindsThePlaneOfAPolygon) {
  constexpr double tol = 1e-6;
  struct Case {
    char const* name;
    KOVAPolygon3D polygon;
    bool planar;
    // Zero when the check fails, but also for two points or a dot, which pass without determining
    // a plane.
    KOVAPoint3D normal;
  };
  // The S has a lobe of area 2 turning counterclockwise and one of area 1 turning clockwise, and
  // the expected normal is that of the larger. The steps up and down mirror each other in z, so a
  // comparison that ignored the sign of a deviation would let one of them through.
  Case const cases[] = {
      {"two points", {{0, 0, 0}, {1, 2, 3}}, true, {}},
      {"a dot", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true, {}},
      {"square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, {0, 0, 1}},
      {"closed, clockwise", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}}, true, {0, 0, -1}},
      {"S shape", {{0, 0, 0}, {1, -2, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, true, {0, 0, 1}},
      {"twisted S", {{0, 0, 0}, {1, -2, 0}, {2, 0, 0}, {3, 0, 1}, {4, 0, 0}}, false, {}},
      {"straight", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {4, 4, 4}}, false, {}},
      {"within tolerance", {{0, 0, 0}, {2, 0, 0.9 * tol}, {2, 2, 0}, {0, 2, 0}}, true, {0, 0, 1}},
      {"steps up", {{0, 0, 0}, {1, 0, 1.6 * tol}, {2, 0, 0.8 * tol}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}}, false, {}},
      {"steps down", {{0, 0, 0}, {1, 0, -1.6 * tol}, {2, 0, -0.8 * tol}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}}, false, {}},
  };
  for (Case const& c : cases) {
    // Both results start out as something the case does not expect, so an output left unset fails.
    KOVAPoint3D normal(9, 9, 9);
    bool planar = !c.planar;
    Gk_PolygonUtil::checkPlanarity(normal, planar, c.polygon, tol);
    EXPECT_EQ(planar, c.planar) << c.name;
    EXPECT_THAT(normal, IsNear(c.normal, 1e-15)) << c.name;
  }
}

TEST(PolygonUtil, CollapseIsJudgedStepByStepOnPositions) {
  // Neighbours are 0.09 apart and the ends 0.18, so 0.1 accepts the polygon because steps are
  // judged one by one. Weights 1, 5 and 2 would spread the weighted coordinates much further.
  KOVAPolygonWeight3D const creeping{at(1, 1, 1), at(1.09, 1, 5), at(1.18, 1, 2)};
  EXPECT_TRUE(KOVATPolygonUtil3D::isCollapsed(creeping, 0.1));
  EXPECT_FALSE(KOVATPolygonUtil3D::isCollapsed(creeping, 0.08));
  EXPECT_TRUE(Gk_PolygonUtil::isCollapsed(KOVAPolygon2D(), 0));
}

TEST(PolygonUtil, RationalityHasARuleForEachKind) {
  struct Case {
    std::vector<double> weights;
    bool in2D, in3D;
  };
  // In 2D it takes unequal weights to be rational, so a common weight of 2 is not; in 3D a weight
  // other than 1 is enough. A deviation of 1e-13 counts as none and 1e-11 as one.
  for (Case const& c :
       {Case{{}, true, true}, {{1, 1 + 1e-13}, false, false}, {{2, 2}, false, true}, {{1, 1, 1 + 1e-11}, true, true}}) {
    EXPECT_EQ(Gk_PolygonUtil::checkRationality(withWeights<2>(c.weights)), c.in2D);
    EXPECT_EQ(Gk_PolygonUtil::checkRationality(withWeights<3>(c.weights)), c.in3D);
  }

  // The weight changes from row to row but not within a row. checkRationality sees the first kind
  // of change and checkCrossRationality the second, so transposing swaps their answers.
  KOVAPolygonNetWeight2D const byRow{withWeights<2>({1, 1}), withWeights<2>({2, 2})};
  EXPECT_TRUE(Gk_PolygonUtil::checkRationality(byRow));
  EXPECT_FALSE(Gk_PolygonUtil::checkCrossRationality(byRow));
  EXPECT_FALSE(Gk_PolygonUtil::checkRationality(byRow.transposed()));
  EXPECT_TRUE(Gk_PolygonUtil::checkCrossRationality(byRow.transposed()));
  EXPECT_TRUE(Gk_PolygonUtil::checkRationality(KOVAPolygonNetWeight2D()));
  EXPECT_TRUE(Gk_PolygonUtil::checkCrossRationality(KOVAPolygonNetWeight3D(2, {})));
}

template <int Dim>
void expectLocationsAgreeWithSampling() {
  std::mt19937 random(Dim);
  std::uniform_real_distribution<double> uniform(0.3, 3);
  auto const anyPoint = [&] {
    KOVAPointOf<Dim> point;
    for (double& coordinate : point.components()) coordinate = uniform(random);
    return point;
  };
  for (int trial = 0; trial < 40; ++trial) {
    KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygon;
    for (int i = 0; i < 4; ++i) polygon.add(KOVAWeightPointOf<Dim>(anyPoint(), uniform(random), true));
    KOVAPointOf<Dim> const p = anyPoint();
    // Blends weighted points and then divides, so the ratio is not one of lengths. Index 3 is
    // valid too: the last point is blended with itself.
    auto const distanceAt = [&](int i, double ratio) {
      return p.DistanceTo(((1 - ratio) * polygon[i] + ratio * polygon[std::min(i + 1, 3)]).GetCoords());
    };
    double sampled = infinity;
    // For example, k = 250 is segment 1 at ratio 0.25, and k = 600 is the last point.
    for (int k = 0; k <= 600; ++k) sampled = std::min(sampled, distanceAt(k / 200, k % 200 / 200.0));

    double ratio = -1, distance = -1;
    int const i = KOVATPolygonUtilOf<Dim>(polygon).findLocation(p, &ratio, &distance);
    EXPECT_TRUE(ratio >= 0 && ratio <= 1);
    EXPECT_NEAR(distanceAt(i, ratio), distance, 1e-13);
    // Samples can miss the minimum, so they give an upper limit and not an expected value.
    EXPECT_LE(distance, sampled + 1e-13);
  }
}

TEST(PolygonLocation, IsTheNearestBlendOfTwoPoints) {
  expectLocationsAgreeWithSampling<2>();
  expectLocationsAgreeWithSampling<3>();
}

TEST(PolygonLocation, OnALongPolygonIsTheFirstOfTheNearestOnItsSegments) {
  std::mt19937 random(1);
  auto const anyStep = [&] { return static_cast<int>(random() % 3) - 1; };
  for (int trial = 0; trial < 60; ++trial) {
    // A walk on a grid rests, and meets itself exactly. Some of its weights are negative.
    KOVAPolygonWeight3D walk{at(0, 0)};
    for (int i = 0; i < 10 + 3 * trial; ++i) {
      // The last factor makes about half of the steps rest, which yields segments of no length.
      KOVAPoint3D const next = walk.back().GetCoords() + KOVAPoint3D(anyStep(), anyStep(), 0) * (random() % 2);
      walk.add(at(next[0], next[1], std::array{1.0, 0.25, 4.0, -2.0}[random() % (trial % 4 + 1)]));
    }
    for (int query = 0; query < 10; ++query) {
      KOVAPoint3D const offset = KOVAPoint3D(anyStep(), anyStep(), anyStep()) * (0.25 * query * query);
      KOVAPoint3D const p = walk[static_cast<int>(random() % walk.size())].GetCoords() + offset;
      int first = -1;
      double least = infinity, distance = 0;
      for (int i = 0; i + 1 < walk.size(); ++i) {
        int const end = KOVATPolygonUtil3D({walk[i], walk[i + 1]}).findLocation(p, nullptr, &distance);
        // A segment of no length gives -1 and leaves distance as it was. Without the first test, a
        // walk that begins with a rest would take the initial 0 as its least distance. The >=
        // keeps the earlier of two equally near places.
        if (end < 0 || distance >= least) continue;
        first = i + end;
        least = distance;
      }
      ASSERT_EQ(KOVATPolygonUtil3D(walk).findLocation(p, nullptr, &distance), first) << trial << " from " << p;
      ASSERT_TRUE(first < 0 || distance == least) << trial << " from " << p;
    }
  }
}

TEST(PolygonLocation, OnPolygonsAndColumnsAlike) {
  struct Case {
    char const* name;
    KOVAPoint3D p;
    int index;
    double ratio, distance;
  };
  // The weight of 3 at (2, 0) shifts the ratios: halfway up to (2, 2), 2r / (3 - 2r) = 1 gives r =
  // 0.75.
  KOVAPolygonWeight3D const hook{at(0, 0), at(0, 0), at(2, 0, 3), at(2, 2), at(0, 2)};
  KOVAPolygonNetWeight3D const net = KOVAPolygonNetWeight3D{KOVAPolygonWeight3D(5, at(9, 9)), hook}.transposed();
  for (Case const& c : {Case{"before an empty first segment", {-1, 0, 0}, 1, 0, 1},
                        {"a tie keeps the first", {1, 1, 0}, 1, 0.25, 1},
                        {"off a corner", {5, -4, 0}, 2, 0, 5},
                        {"beyond the end", {-2, 2, 0}, 4, 0, 2},
                        {"very close", {2 + 1e-9, 1, 0}, 2, 0.75, 1e-9}}) {
    SCOPED_TRACE(c.name);
    double ratios[2], distances[2];
    EXPECT_EQ(KOVATPolygonUtil3D(hook).findLocation(c.p, &ratios[0], &distances[0]), c.index);
    EXPECT_EQ(KOVAPolynetUtil::findNearestColumnLocation(net, 1, c.p, &ratios[1], &distances[1]), c.index);
    EXPECT_THAT(ratios, testing::Each(testing::DoubleNear(c.ratio, 1e-15)));
    EXPECT_THAT(distances, testing::Each(testing::DoubleNear(c.distance, 1e-15)));
  }
  EXPECT_EQ(KOVATPolygonUtil3D(hook).findLocation({1, 3, 0}, nullptr, nullptr), 3);

  // Column 0 is one spot repeated. Both searches return -1, but findLocation leaves its outputs
  // alone while findNearestColumnLocation sets them to 0.
  double ratio = 7, distance = 7;
  EXPECT_EQ(KOVATPolygonUtil3D(net.column(0)).findLocation({}, &ratio, &distance), -1);
  EXPECT_TRUE(ratio == 7 && distance == 7);
  EXPECT_EQ(KOVAPolynetUtil::findNearestColumnLocation(net, 0, {}, &ratio, &distance), -1);
  EXPECT_TRUE(ratio == 0 && distance == 0);
}

TEST(PolygonLocation, DotProductsAreCartesian) {
  KOVATPolygonUtil2D const segment({{{1, 1}, 1, true}, {{3, 1}, 2, true}});
  EXPECT_EQ(segment.intrvlDotPoint(0, {2, 2}), 2);
  // The foot (2, 1) lies halfway between the positions, where the homogeneous blend has the ratio 1/3.
  double ratio = -1, distance = -1;
  EXPECT_EQ(segment.findLocation({2, 2}, &ratio, &distance), 0);
  EXPECT_DOUBLE_EQ(ratio, 1.0 / 3);
  EXPECT_DOUBLE_EQ(distance, 1);
  KOVAPolygonNetWeight3D const net{{at(1, 1, 2), at(1, 4, 4)}, {at(3, 1, 8), at(3, 4)}};
  // With true the step goes to the next row, (1, 2) · (2, 0) = 2, and with false along the row,
  // (1, 2) · (0, 3) = 6.
  EXPECT_EQ(intrvlDotPoint(net, 0, 0, {2, 3, 0}, true), 2);
  EXPECT_EQ(intrvlDotPoint(net, 0, 0, {2, 3, 0}, false), 6);
}

TEST(PolynetUtil, CollapsesALineOnlyWhenAskedAndKeepsItsWeights) {
  for (bool const isRow : {true, false}) {
    KOVAPolygonNetWeight3D net{{at(0, 0), at(0, 5), at(0, 9)}, {at(1, 0, 1), at(1.5, 0, 2), at(2, 0, 4)}};
    if (!isRow) net = net.transposed();
    auto const isCollapsed = isRow ? KOVAPolynetUtil::isUPlgnCollapsed : KOVAPolynetUtil::isVPlgnCollapsed;
    auto const line = [&] { return isRow ? net[1] : net.column(1); };
    EXPECT_FALSE(isCollapsed(net, 0, true, 1));
    EXPECT_FALSE(isCollapsed(net, 1, true, 0.7));
    EXPECT_TRUE(isCollapsed(net, 1, false, 0.71));
    EXPECT_EQ(line().back(), at(2, 0, 4));
    EXPECT_TRUE(isCollapsed(net, 1, true, 0.71));
    EXPECT_THAT(line(), testing::ElementsAre(at(1, 0, 1), at(1, 0, 2), at(1, 0, 4)));

    EXPECT_TRUE(isRow ? KOVAPolynetUtil::collapseUPlgn(net, 0) : KOVAPolynetUtil::collapseVPlgn(net, 0));
    EXPECT_TRUE(isCollapsed(net, 0, false, 0));
  }
}

TEST(PolynetUtil, SnappingClosesANetInItsWeightedCoordinates) {
  for (bool const isRow : {true, false}) {
    // The outer lines meet in position, but their last points, (1, 1, 0, 1) and (2, 2, 0, 2) in
    // weighted coordinates, are more than 1 apart.
    KOVAPolygonNetWeight3D net{{at(1, 0), at(1, 1)}, {at(5, 0), at(5, 1)}, {at(1, 0), at(1, 1, 2)}};
    if (!isRow) net = net.transposed();
    auto const isClosed = isRow ? KOVAPolynetUtil::isUPlgnClosed : KOVAPolynetUtil::isVPlgnClosed;
    EXPECT_FALSE(isClosed(net, 1));
    (isRow ? KOVAPolynetUtil::snapUplgn : KOVAPolynetUtil::snapVplgn)(net);
    EXPECT_TRUE(isClosed(net, 0));
    // The first line takes over the points of the last, weight included, and not the reverse.
    EXPECT_EQ(isRow ? net[0][1] : net[1][0], at(1, 1, 2));
  }
}

}  // namespace
