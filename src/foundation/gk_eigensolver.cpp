#include "kova/foundation/gk_eigensolver.h"

#include <cmath>
#include <vector>

#include "kova/base/gk_errmgr.h"

namespace {

constexpr int maxSweeps = 50;
/// The first sweeps pass over the elements below this share of the mean magnitude.
constexpr int thresholdSweeps = 3;
constexpr double thresholdShare = 0.2;
/// From this sweep on, an element that is lost in the rounding of both its diagonal entries is simply dropped.
constexpr int firstDroppingSweep = 4;
constexpr double roundingMargin = 100;

bool isNegligible(double element, double beside) {
  return std::abs(beside) + roundingMargin * std::abs(element) == std::abs(beside);
}

/// The tangent of the smaller angle that zeroes `element`, whose diagonal entries lie `gap` apart.
double rotationTangent(double element, double gap) {
  if (isNegligible(element, gap)) return element / gap;
  double const theta = 0.5 * gap / element;
  double const t = 1 / (std::abs(theta) + std::sqrt(theta * theta + 1));
  return theta < 0 ? -t : t;
}

/// A symmetric matrix on its way to diagonal form, with the product of the rotations so far.
class Reduction {
 public:
  explicit Reduction(KOVAMatrixOfdouble const& matrix)
      : _n(matrix.uSize()), _a(matrix), _rotations(_n, _n), _diagonal(_n), _sweepChange(_n) {
    for (int p = 0; p < _n; ++p) {
      _rotations.elem(p, p) = 1;
      _diagonal[p] = _a.elem(p, p);
    }
  }

  std::vector<double> const& diagonal() const { return _diagonal; }
  KOVAMatrixOfdouble const& rotations() const { return _rotations; }

  void run() {
    for (int number = 0; number < maxSweeps; ++number) {
      double const rest = offDiagonalSum();
      if (rest == 0) return;
      sweep(number < thresholdSweeps ? thresholdShare * rest / (_n * _n) : 0, number >= firstDroppingSweep);
    }
  }

 private:
  double offDiagonalSum() const {
    double sum = 0;
    for (int p = 0; p < _n; ++p)
      for (int q = p + 1; q < _n; ++q) sum += std::abs(_a.elem(p, q));
    return sum;
  }

  void sweep(double threshold, bool mayDrop) {
    for (int p = 0; p < _n; ++p) {
      for (int q = p + 1; q < _n; ++q) {
        double& element = _a.elem(p, q);
        if (mayDrop && isNegligible(element, _diagonal[p]) && isNegligible(element, _diagonal[q])) {
          element = 0;
        } else if (std::abs(element) > threshold) {
          annihilate(p, q);
        }
      }
    }
    // Adding a sweep's small corrections in one sum rounds less than adding them one by one.
    for (int p = 0; p < _n; ++p) {
      _diagonal[p] = _a.elem(p, p) += _sweepChange[p];
      _sweepChange[p] = 0;
    }
  }

  void annihilate(int p, int q) {
    double const t = rotationTangent(_a.elem(p, q), _diagonal[q] - _diagonal[p]);
    double const c = 1 / std::sqrt(t * t + 1);
    double const s = t * c;
    double const tau = s / (1 + c);

    double const change = t * _a.elem(p, q);
    _sweepChange[p] -= change;
    _sweepChange[q] += change;
    _diagonal[p] -= change;
    _diagonal[q] += change;
    _a.elem(p, q) = 0;

    for (int j = 0; j < p; ++j) Gk_EigenSolver::rotate(_a, j, p, j, q, s, tau);
    for (int j = p + 1; j < q; ++j) Gk_EigenSolver::rotate(_a, p, j, j, q, s, tau);
    for (int j = q + 1; j < _n; ++j) Gk_EigenSolver::rotate(_a, p, j, q, j, s, tau);
    for (int j = 0; j < _n; ++j) Gk_EigenSolver::rotate(_rotations, j, p, j, q, s, tau);
  }

  int _n;
  KOVAMatrixOfdouble _a;  ///< The upper triangle as it stands, and the diagonal as the sweep found it.
  KOVAMatrixOfdouble _rotations;
  std::vector<double> _diagonal;
  std::vector<double> _sweepChange;
};

}  // namespace

Gk_EigenSolver::Gk_EigenSolver(KOVAMatrixOfdouble const& matrix)
    : _matrix(matrix), _eigenvectors(matrix.uSize(), matrix.uSize()), _eigenvalues(matrix.uSize(), 0.0) {
  KOVA_CHECK(matrix.uSize() == matrix.vSize());
}

void Gk_EigenSolver::solve() {
  if (_matrix.uSize() != _matrix.vSize()) return;
  Reduction reduction(_matrix);
  reduction.run();
  _eigenvalues = KOVADynamicArray<double>(reduction.diagonal());
  _eigenvectors = reduction.rotations();
}

void Gk_EigenSolver::rotate(KOVAMatrixOfdouble& a, int i, int j, int k, int l, double s, double tau) {
  double const g = a.elem(i, j);
  double const h = a.elem(k, l);
  a.elem(i, j) = g - s * (h + g * tau);
  a.elem(k, l) = h + s * (g - h * tau);
}
