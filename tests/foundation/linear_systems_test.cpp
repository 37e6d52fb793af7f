/*
 * Checks two small solvers of linear algebra. The tridiagonal system of a cubic partition is
 * compared row by row with the oracle's basis values, and must be empty for knots it cannot serve.
 * The eigensolver is checked by the defining equations of its results, by the order it leaves them
 * in and by its report on a matrix that is not square.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gmock/gmock.h>

#include "kova/foundation/gk_eigensolver.h"
#include "kova/foundation/gk_tridiagsys.h"

#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/reports.h"

namespace {

using testing::DoubleNear;
using testing::Each;
using testing::ElementsAre;
using testing::Pointwise;
using testing::SizeIs;

TEST(TriDiagSys, RowsAreTheBasisValuesAtTheBreaksOrUnitRows) {
  std::mt19937 random(1);
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<Gk_BreakPt> breaks = {{-1, 3}};
    // Offsets stay below 0.9, so each break lies at least 0.11 after the one before and the list
    // is in order.
    for (int i = 0; i <= trial % 6; ++i) breaks.emplace_back(i + 0.01 * (random() % 90), 1 + random() % 3);
    breaks.back().multiplicity = 3;
    Gk_Partition const knots(3, breaks, Gk_Def::FuzzKnot);
    SCOPED_TRACE(breaksOf(knots));

    std::vector<std::vector<double>> expected(knots.pointCount(), {0, 1, 0});
    for (int i = 1; i + 1 < knots.breakCount(); ++i) {
      // The knot index is that of the break's last flat knot. For 0*3 1 2*3 it is 3 at the break
      // 1, which gives row 2 with the values 0.25, 0.5, 0.25. Rows that belong to no break keep 0
      // 1 0.
      int const row = knots.knotIndex(i) - (knots.multiplicity(i) == 3 ? 2 : 1);
      for (int k = 0; k < 3; ++k) expected[row][k] = oracle::basis(knots, row - 1 + k, knots.value(i));
    }
    Gk_TriDiagSys const system(knots, trial % 2 == 0);
    ASSERT_EQ(system.size(), knots.pointCount());
    for (int row = 0; row < system.size(); ++row) {
      EXPECT_THAT((std::vector{system.lower()[row], system.diagonal()[row], system.upper()[row]}),
                  Pointwise(DoubleNear(1e-14), expected[row]));
    }
  }
}

TEST(TriDiagSys, OnlyCubicKnotsWithTripleEndsHaveRows) {
  // In turn: default constructed, no breaks, a single break, degree 2, a last break that is not
  // triple, and a first one that is not.
  for (Gk_Partition const& knots :
       {Gk_Partition(), Gk_Partition(3, 1e-10), Gk_Partition(3, {{0, 3}}, 1e-10),
        Gk_Partition(2, {{0, 3}, {1, 3}}, 1e-10), Gk_Partition(3, {{0, 3}, {1, 2}, {2, 1}}, 1e-10),
        Gk_Partition(3, {{0, 1}, {1, 3}, {2, 3}}, 1e-10)}) {
    EXPECT_EQ(Gk_TriDiagSys(knots, true).size(), 0) << breaksOf(knots);
  }
}

TEST(TriDiagSys, WritesAStaircase) {
  Gk_TriDiagSys const system(Gk_Partition(3, {{0, 3}, {1, 1}, {2, 3}}, 1e-10), false);
  EXPECT_EQ(textOf([&](auto& out) { EXPECT_TRUE(system.debug(out)); }),
            "0 1 0\n0 1 0\n      0.25 0.5 0.25\n            0 1 0\n                  0 1 0\n");
}

// The list has to hold n * n numbers, since the copy takes its length from the list.
KOVAMatrixOfdouble squareOf(int n, std::vector<double> const& elements) {
  KOVAMatrixOfdouble matrix(n, n);
  std::copy(elements.begin(), elements.end(), matrix.elements().begin());
  return matrix;
}

TEST(EigenSolver, GivesOrthonormalEigenvectorsOnEveryCall) {
  std::mt19937 random(2);
  std::uniform_real_distribution<double> uniform(-1, 1);
  for (int const n : {0, 1, 2, 3, 5, 12}) {
    // Only the upper triangle gets numbers. Were an element below the diagonal read, its NaN would
    // spread to the results and fail the comparisons.
    KOVAMatrixOfdouble upper(n, n, notANumber);
    for (int p = 0; p < n; ++p)
      for (int q = p; q < n; ++q) upper.elem(p, q) = uniform(random);
    Gk_EigenSolver solver(upper);
    solver.solve();
    solver.solve();

    KOVAMatrixOfdouble const& v = solver.eigenvectors();
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < n; ++k) {
        double image = 0, dot = 0;
        for (int j = 0; j < n; ++j) {
          // Sums up row i of the matrix times eigenvector k, with the lower triangle mirrored from
          // the upper one; eigenvectors are the columns.
          image += upper.elem(std::min(i, j), std::max(i, j)) * v.elem(j, k);
          dot += v.elem(j, i) * v.elem(j, k);
        }
        EXPECT_NEAR(image, solver.eigenvalues()[k] * v.elem(i, k), 1e-12) << n;
        EXPECT_NEAR(dot, i == k ? 1 : 0, 1e-12) << n;
      }
    }
  }
}

TEST(EigenSolver, LeavesTheResultsWhereTheRotationsPutThem) {
  auto const eigenvaluesOf = [](int n, std::vector<double> const& elements) {
    Gk_EigenSolver solver(squareOf(n, elements));
    solver.solve();
    return solver.eigenvalues();
  };
  // Nothing sorts the eigenvalues: a diagonal matrix keeps its 3, 1, while the next one gives 1,
  // 3.
  EXPECT_THAT(eigenvaluesOf(2, {3, 0, 0, 1}), ElementsAre(3, 1));
  EXPECT_THAT(eigenvaluesOf(2, {2, 1, 1, 2}), ElementsAre(1, 3));
  EXPECT_THAT(eigenvaluesOf(3, {4, 1, 2, 1, 3, 0.5, 2, 0.5, 1}), Pointwise(DoubleNear(1e-14), {5.5, 2.5, 0.0}));
  // With a NaN inside, the solver still has to come to an end; just the count of its results is
  // fixed.
  EXPECT_THAT(eigenvaluesOf(2, {1, notANumber, 0, 1}), SizeIs(2));
}

TEST(EigenSolver, ReportsAMatrixThatIsNotSquareAndDoesNothing) {
  auto const solveTall = [] {
    Gk_EigenSolver solver(KOVAMatrixOfdouble(4, 3, 1.0));
    solver.solve();
    EXPECT_THAT(solver.eigenvalues(), testing::AllOf(SizeIs(4), Each(0.0)));
  };
  EXPECT_THAT(reportsOf(solveTall), SizeIs(1));
}

}  // namespace
