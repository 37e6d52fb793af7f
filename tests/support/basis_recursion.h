#pragma once

#include <cmath>
#include <vector>

#include "kova/foundation/gk_partition.h"

/// The basis functions of a B-spline by the recursion on the degree, for the oracles: they read nothing of the
/// library's kernel but the breaks and the degree.
namespace oracle {

/// The recursion for one parameter, in the arithmetic of `Real`.
template <class Real = double>
class Recursion {
 public:
  /// Where `likeTheLibrary`, a break within the knot tolerance of `t` is taken to lie at `t`, as the library's
  /// evaluation takes it.
  Recursion(Gk_Partition const& knots, Real t, bool likeTheLibrary = false) : _degree(knots.degree()), _t(t) {
    auto const valueOf = [&](Gk_BreakPt const& point) {
      return likeTheLibrary && std::abs(point.value - t) <= knots.tolerance() ? static_cast<double>(t) : point.value;
    };
    _knot.push_back(valueOf(knots.breaks().front()));
    for (Gk_BreakPt const& point : knots.breaks()) _knot.insert(_knot.end(), point.multiplicity, valueOf(point));
    _knot.push_back(_knot.back());

    int const pointCount = static_cast<int>(_knot.size()) - _degree - 1;
    for (int i = _degree; i < pointCount; ++i)
      if (_knot[i] < _knot[i + 1] && (_span < 0 || _knot[i] <= t)) _span = i;
  }

  /// The range of the control points that act.
  int first() const { return _span - _degree; }
  int last() const { return _span; }

  /// The `k`th derivatives of the functions from `first()` to `last()`.
  std::vector<Real> operator()(int k) const { return functions(_degree, k); }

 private:
  /// The same for the p + 1 functions of degree `p` that act.
  std::vector<Real> functions(int p, int k) const {
    if (p == 0) return {Real(k == 0 ? 1 : 0)};
    std::vector<Real> const lower = functions(p - 1, k == 0 ? 0 : k - 1);
    std::vector<Real> values(p + 1);
    for (int j = 0; j < p; ++j) {
      Real const low = _knot[_span - p + 1 + j];
      Real const high = _knot[_span + 1 + j];
      values[j] += (k == 0 ? high - _t : Real(-p)) * lower[j] / (high - low);
      values[j + 1] += (k == 0 ? _t - low : Real(p)) * lower[j] / (high - low);
    }
    return values;
  }

  std::vector<double> _knot;
  int _degree;
  int _span = -1;
  Real _t;
};

}  // namespace oracle
