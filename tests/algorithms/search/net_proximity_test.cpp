/*
 * Checks the search for the point of a control net nearest to a target, first on single triangles
 * and then on whole nets, where a node carries its cell, its place in the cell and its distance.
 * Small flat nets built by one helper keep every expected value computable by hand.
 */
#include <vector>

#include "kova/algorithms/search/KOVABSplineNetProximity3D.h"

#include "support/points.h"
#include "support/reports.h"

namespace {

/// A bilinear net of 3 × 3 points, with point (i, j) at (i · `widths[j]`, j, 0) and of the weight `weight`^(i + j).
KOVABSplineNetDef3D sheet(std::vector<double> const& widths, double weight = 1) {
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < 3; ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < 3; ++j) row.add({KOVAPoint3D(i * widths[j], j, 0), std::pow(weight, i + j), true});
    rows.add(row);
  }
  // At degree 1, three points take 3 + 1 - 1 = 3 knots.
  Gk_Partition const knots(1, {{0, 1}, {1, 1}, {2, 1}}, Gk_Def::FuzzKnot);
  return {knots, knots.Copy(), rows, false, false};
}

TEST(NetProximity, ProjectsIntoTheParallelogramOfATriangle) {
  KOVABSplineNetProximity3D const search({}, {1.5, 9, 4});
  double distance = -1;
  double s = -1;
  double t = -1;
  EXPECT_FALSE(search.findClosestTriangPrm({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, &distance, &s, &t));
  EXPECT_EQ(distance, -1);
  // The target's foot is at s = 1.5 / 2 = 0.75 and t = 9 / 6 = 1.5, cut to 1. The gap (0, 3, 4)
  // gives 5. With one parameter pointer null, the other stays unwritten.
  EXPECT_TRUE(search.findClosestTriangPrm({0, 0, 0}, {2, 0, 0}, {0, 6, 0}, &distance, &s, nullptr));
  EXPECT_EQ(distance, 5);
  EXPECT_EQ(s, -1);
  EXPECT_TRUE(search.findClosestTriangPrm({0, 0, 0}, {2, 0, 0}, {0, 6, 0}, nullptr, &s, &t));
  EXPECT_EQ(KOVAPoint2D(s, t), KOVAPoint2D(0.75, 1));
}

TEST(NetProximity, MovesANodeOntoTheNearestTriangleAtItsPoint) {
  struct Row {
    char const* name;
    KOVABSplineNetDef3D net;
    KOVAPoint3D target;
    Gk_PrxmtyNode start;
    Gk_PrxmtyNode expected;
  };
  KOVABSplineNetDef3D const square = sheet({1, 1, 1});
  // In "weights" the Cartesian middle between weights w and 3w has the ratio w / (w + 3w) = 0.25.
  // "No area" converts the starting u of 0.5 the same way, although no triangle replaces cell or
  // distance. In "end fan" the corner (1, 1, 0) counts: (-0.75, 0.25) = 0.5 · (-1, 0) + 0.25 ·
  // (-1, 1), so u = 1 - 0.5.
  std::vector<Row> const rows{
      {"ahead in u, behind in v", square, {1.25, 0.5, 2}, {0, 0, 1, 1}, {0.25, 0.5, 1, 0, 2}},
      {"behind in u, ahead in v", square, {0.25, 1.5, 2}, {0, 0, 1, 1}, {0.25, 0.5, 0, 1, 2}},
      {"the first of equals", square, {1, 1, 2}, {0, 0, 1, 1}, {1, 1, 0, 0, 2}},
      {"beyond a corner", square, {5, 6, 0}, {0, 0, 2, 2}, {1, 1, 1, 1, 5}},
      {"start fan", sheet({0, 1, 1}), {0.25, 0.5, 2}, {0, 0, 0, 0}, {0.25, 0.5, 0, 0, 2}},
      {"end fan", sheet({1, 1, 0}), {0.25, 1.25, 2}, {0, 0, 1, 2}, {0.5, 0.25, 0, 1, 2}},
      {"weights", sheet({1, 1, 1}, 3), {1.5, 0.5, 2}, {0, 0, 1, 1}, {0.25, 0.25, 1, 0, 2}},
      {"no area", sheet({0, 0, 0}, 3), {1, 1, 1}, {0.5, 0, 1, 1, 7}, {0.25, 0, 1, 1, 7}},
      {"no net", {}, {1, 1, 1}, {0.5, 0, 1, 1, 7}, {0.5, 0, 1, 1, 7}},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(row.name);
    Gk_PrxmtyNode node = row.start;
    KOVABSplineNetProximity3D(row.net, row.target).findClosestCV(&node);
    EXPECT_EQ(std::pair(node.uIndex, node.vIndex), std::pair(row.expected.uIndex, row.expected.vIndex));
    EXPECT_THAT(KOVAPoint3D(node.u, node.v, node.dist),
                IsNear(KOVAPoint3D(row.expected.u, row.expected.v, row.expected.dist), 1e-14));
  }
}

TEST(NetProximity, ReportsANodeThatNamesNoRow) {
  KOVABSplineNetProximity3D const search(sheet({1, 1, 1}), {});
  search.findClosestCV(nullptr);
  Gk_PrxmtyNode node{.uIndex = -1};
  // A null node returns quietly, but a negative index must give exactly one report and leave the
  // index alone.
  EXPECT_THAT(reportsOf([&] { search.findClosestCV(&node); }), testing::SizeIs(1));
  EXPECT_EQ(node.uIndex, -1);
}

}  // namespace
