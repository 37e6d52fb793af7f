/*
 * Checks a tridiagonal solver, open and cyclic, by multiplying its solutions back by the matrix.
 * The product is pinned down first with hand-made numbers, since the round trip relies on it. The
 * same bands then solve for single points and for rows of points, and both must agree.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "kova/algorithms/interpolation/KOVATriDiagSolver.h"

#include "support/points.h"

namespace {

/// Uneven bands with corner entries and a dominant diagonal.
Gk_TriDiagSys bandsOf(int n) {
  Gk_TriDiagSys system;
  // The diagonal stays above 2 while the other two entries add up to at most 2 in magnitude, so
  // the system is solvable with and without corners.
  for (int i = 0; i < n; ++i) system.addEquation(std::cos(i + 1), 3 + std::sin(i), std::sin(2 * i + 1));
  return system;
}

KOVAPolygonWeight3D itemsOf(int n, double phase) {
  KOVAPolygonWeight3D items;
  for (int i = 0; i < n; ++i) items.add(KOVAWeightPoint3D({std::sin(i + phase), phase, 0.1 * i}, 2 - i % 2, true));
  return items;
}

void expectNear(KOVAPolygonWeight3D const& actual, KOVAPolygonWeight3D const& expected) {
  // ASSERT leaves just this helper, before the loop could index past a shorter polygon.
  ASSERT_EQ(actual.size(), expected.size());
  for (int i = 0; i < actual.size(); ++i) EXPECT_THAT(actual[i], IsNear(expected[i], 1e-13)) << "item " << i;
}

TEST(TriDiagSolver, MultipliesByTheMatrixWithCornersOnlyIfPeriodic) {
  auto const all = [](double value) { return KOVAWeightPoint2D(value); };
  KOVAPolygonWeight2D const x{all(100), all(10), all(1)};
  // Row 0 is 2*100 + 3*10 = 230, and the cyclic product adds lower[0] times the last item, 1*1. In
  // row 2, upper[2] times the first item, 9*100, turns 78 into 978.
  KOVATriDiagSolverWeightPoint2D const solver{.upper = {3, 6, 9}, .diagonal = {2, 5, 8}, .lower = {1, 4, 7}};
  EXPECT_THAT(solver.apply(x, false), testing::ElementsAre(all(230), all(456), all(78)));
  EXPECT_THAT(solver.apply(x, true), testing::ElementsAre(all(231), all(456), all(978)));
}

TEST(TriDiagSolver, SolvingUndoesTheProductForPointsAndRows) {
  for (int const n : {1, 2, 3, 4, 9}) {
    for (bool const periodic : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (periodic ? " cyclic" : " open"));
      auto const forPoints = KOVATriDiagSolverWeightPoint3D::of(bandsOf(n));
      KOVAPolygonWeight3D const b = itemsOf(n, 1);
      KOVAPolygonWeight3D const x = periodic ? forPoints.solve_corner(b) : forPoints.solve(b, false);
      expectNear(forPoints.apply(x, periodic), itemsOf(n, 1));
      expectNear(b, itemsOf(n, 1));

      auto const forRows = KOVATriDiagSolverPolygonWeight3D::of(bandsOf(n));
      // Transposing turns the two polygons into n rows of two points, so column 1 is b and must
      // solve to the same x as above.
      KOVAPolygonNetWeight3D const rows = KOVAPolygonNetWeight3D{itemsOf(n, 2), b}.transposed();
      KOVAPolygonNetWeight3D const solved = forRows.solve(rows, periodic);
      EXPECT_FALSE(solved.isShared());
      expectNear(solved.column(1), x);
      expectNear(forRows.apply(solved, periodic).column(0), itemsOf(n, 2));
      expectNear(rows.column(0), itemsOf(n, 2));
    }
  }
}

TEST(TriDiagSolver, ItemsWithoutARowComeBackEmpty) {
  KOVAPolygonNetWeight3D const rows(3, itemsOf(2, 1));
  auto const sizes = [](int a, int b, int c) {
    return testing::ElementsAre(testing::SizeIs(a), testing::SizeIs(b), testing::SizeIs(c));
  };
  for (bool const periodic : {false, true}) {
    // With two equations for three rows, the third comes back empty. Four equations find too few
    // rows, and then no row is filled.
    EXPECT_THAT(KOVATriDiagSolverPolygonWeight3D::of(bandsOf(2)).solve(rows, periodic), sizes(2, 2, 0));
    EXPECT_THAT(KOVATriDiagSolverPolygonWeight3D::of(bandsOf(0)).solve(rows, periodic), sizes(0, 0, 0));
    EXPECT_THAT(KOVATriDiagSolverPolygonWeight3D::of(bandsOf(4)).solve(rows, periodic), sizes(0, 0, 0));
    EXPECT_THAT(KOVATriDiagSolverPolygonWeight3D::of(bandsOf(4)).apply(rows, periodic), sizes(0, 0, 0));
  }
}

}  // namespace
