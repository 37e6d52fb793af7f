#include "kova/algorithms/interpolation/KOVATriDiagSolver.h"

#include <vector>

namespace {

using kova::blend;
using kova::scaled;

/// The cyclic solve also eliminates a column of plain reals.
double scaled(double a, double x) { return a * x; }
double blend(double a, double x, double b, double y) { return a * x + b * y; }

/// Gaussian elimination of the leading `n` rows and columns of a tri-diagonal matrix, without the corner entries.
template <class Bands>
class OpenElimination {
 public:
  OpenElimination(Bands const& bands, int n) : _bands(bands), _inversePivots(n) {
    for (int i = 0; i < n; ++i)
      _inversePivots[i] = 1 / (bands.diagonal[i] - (i > 0 ? bands.lower[i] * carry(i - 1) : 0));
  }

  /// Replaces the leading `n` right-hand sides by the solution.
  template <class Sequence>
  void solveInPlace(Sequence& x) const {
    int const n = static_cast<int>(_inversePivots.size());
    x[0] = scaled(_inversePivots[0], x[0]);
    for (int i = 1; i < n; ++i) x[i] = blend(_inversePivots[i], x[i], -_bands.lower[i] * _inversePivots[i], x[i - 1]);
    for (int i = n - 2; i >= 0; --i) x[i] = blend(1.0, x[i], -carry(i), x[i + 1]);
  }

 private:
  /// The entry above the diagonal of row `i`, once that row is divided by its pivot.
  double carry(int i) const { return _bands.upper[i] * _inversePivots[i]; }

  Bands const& _bands;
  std::vector<double> _inversePivots;
};

/// Replaces the right-hand sides of the cyclic system by its solution. Without its last row and column the matrix is
/// open, so every other unknown is a known item less a known multiple of the last, which the last row then decides.
template <class Bands, class Sequence>
void solveCyclicInPlace(Bands const& bands, Sequence& x) {
  int const last = bands.diagonal.size() - 1;
  double const toPrevious = bands.lower[last];
  double const toFirst = bands.upper[last];
  if (last == 0) {
    x[0] = scaled(1 / (toPrevious + bands.diagonal[0] + toFirst), x[0]);
    return;
  }

  std::vector<double> multiples(last);
  multiples.front() += bands.lower[0];
  multiples.back() += bands.upper[last - 1];
  OpenElimination const elimination(bands, last);
  elimination.solveInPlace(multiples);
  elimination.solveInPlace(x);

  double const inversePivot = 1 / (bands.diagonal[last] - toPrevious * multiples.back() - toFirst * multiples.front());
  x[last] = blend(inversePivot, x[last], -toPrevious * inversePivot, x[last - 1], -toFirst * inversePivot, x[0]);
  for (int i = 0; i < last; ++i) x[i] = blend(1.0, x[i], -multiples[i], x[last]);
}

}  // namespace

template <class Item>
typename KOVATriDiagSolverOf<Item>::Sequence KOVATriDiagSolverOf<Item>::apply(Sequence const& x, bool periodic) const {
  int const n = diagonal.size() <= x.size() ? diagonal.size() : 0;
  Sequence product;
  product.reserve(x.size());
  for (int i = 0; i < n; ++i) {
    Item sum = scaled(diagonal[i], x[i]);
    if (periodic || i + 1 < n) sum = blend(1.0, sum, upper[i], x[(i + 1) % n]);
    if (periodic || i > 0) sum = blend(1.0, sum, lower[i], x[(i + n - 1) % n]);
    product.add(sum);
  }
  product.endGrow(x.size() - n);
  return product;
}

template <class Item>
typename KOVATriDiagSolverOf<Item>::Sequence KOVATriDiagSolverOf<Item>::solve(Sequence const& b, bool periodic) const {
  int const n = diagonal.size() <= b.size() ? diagonal.size() : 0;
  Sequence x;
  x.reserve(b.size());
  // Rows start out sharing the points of b; the elimination only ever replaces them.
  for (int i = 0; i < n; ++i) x.add(b[i]);
  solveInPlace(x, periodic);
  x.endGrow(b.size() - n);
  return x;
}

template <class Item>
void KOVATriDiagSolverOf<Item>::solveInPlace(Sequence& items, bool periodic) const {
  if (items.empty() || items.size() != diagonal.size()) return;
  if (periodic) {
    solveCyclicInPlace(*this, items);
  } else {
    OpenElimination(*this, items.size()).solveInPlace(items);
  }
}

template struct KOVATriDiagSolverOf<KOVAWeightPoint2D>;
template struct KOVATriDiagSolverOf<KOVAWeightPoint3D>;
template struct KOVATriDiagSolverOf<KOVAPolygonWeight3D>;
