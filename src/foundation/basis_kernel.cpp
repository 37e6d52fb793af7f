#include "foundation/basis_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace kova {
namespace {

/// Calls `action(i)` for i from 0 to `count` - 1.
template <class Action>
void repeat(int count, Action action) {
  for (int i = 0; i < count; ++i) action(i);
}

/// The same without a loop, so that the bounds of the loops inside `action` are known too.
template <int Count, class Action>
void repeat(Fixed<Count> /*count*/, Action action) {
  [&]<int... I>(std::integer_sequence<int, I...>) { (action(I), ...); }
  (std::make_integer_sequence<int, Count>());
}

/// The Cox-de Boor triangle for the span from `knot[0]` to `knot[1]`, in the layout of `evalBasis`.
///
/// A derivative is a difference of the functions one degree lower, so the k-th enters only in the last k levels.
template <class Degree, class Order>
[[gnu::flatten]] void fillTriangle(double const* __restrict knot, double t, Degree degree, Order order,
                                   double* __restrict values) {
  auto const at = [=](int k, int i) -> double& { return values[i * (order + 1) + k]; };
  for (int k = 0; k <= order; ++k) at(k, 0) = k == 0 ? 1.0 : 0.0;

  repeat(degree, [&](int level) {
    int const j = level + 1;
    int const top = order - (degree - j);
    for (int i = 0; i < j; ++i) {
      double const inverseSupport = 1 / (knot[i + 1] - knot[i + 1 - j]);
      for (int k = 0; k < std::max(top, 1); ++k) at(k, i) *= inverseSupport;
    }
    for (int k = top; k > 0; --k) {
      at(k, 0) = -j * at(k - 1, 0);
      for (int i = 1; i < j; ++i) at(k, i) = j * (at(k - 1, i - 1) - at(k - 1, i));
      at(k, j) = j * at(k - 1, j - 1);
    }
    at(0, j) = (t - knot[0]) * at(0, j - 1);
    for (int i = j - 1; i > 0; --i) at(0, i) = (t - knot[i - j]) * at(0, i - 1) + (knot[i + 1] - t) * at(0, i);
    at(0, 0) *= knot[1] - t;
  });
}

/// The highest degree for which the triangle is compiled on its own.
constexpr int highestFixedDegree = 12;

template <class Order, int Degree = 1>
void fillTriangleOfDegree(double const* knot, double t, int degree, Order order, double* values) {
  if constexpr (Degree > highestFixedDegree || std::is_same_v<Order, int>) {
    fillTriangle(knot, t, degree, order, values);
  } else if (degree == Degree) {
    fillTriangle(knot, t, Fixed<Degree>(), order, values);
  } else {
    fillTriangleOfDegree<Order, Degree + 1>(knot, t, degree, order, values);
  }
}

/// The last of `count` knots that is not above `t`, or else the first. The search takes no branch on `t`, since the
/// processor could not predict it.
double const* lastKnotUpTo(double const* first, int count, double t) {
  while (count > 1) {
    int const half = count / 2;
    first += first[half] <= t ? half : 0;
    count -= half;
  }
  return first;
}

/// The knot that lies nearest to `t` if it is within the tolerance, or else `t` itself.
double snapped(std::span<double const> flat, double t, double tolerance) {
  if (flat.empty()) return t;
  double const* nearest = lastKnotUpTo(flat.data(), static_cast<int>(flat.size()), t);
  if (nearest != &flat.back() && std::abs(nearest[1] - t) < std::abs(nearest[0] - t)) ++nearest;
  return std::abs(*nearest - t) <= tolerance ? *nearest : t;
}

/// `evalBasis` for the parameters that do not lie well inside a span: at a knot, outside the domain, or not a number.
template <class Order>
[[gnu::noinline]] int evalBasisAtEdge(Gk_Partition const& knots, double t, Order order, double* values) {
  int const p = knots.degree();
  std::span<double const> const flat = knots.flatKnots();
  if (p < 0 || knots.n_knots() < 2 * p) {
    std::fill_n(values, std::max(p + 1, 0) * (order + 1), 0.0);
    return 0;
  }

  // The first control point's index is the number of inner knots of the domain that `t` has passed.
  double const place = snapped(flat, t, knots.tolerance());
  auto const inner = flat.subspan(p, flat.size() - 2 * p);
  auto const hasPassed = [&](double knot) {
    return p == 0 ? knot <= place : knot <= flat[p - 1] || (knot <= place && knot < flat[flat.size() - p]);
  };
  int const firstPoint = static_cast<int>(std::partition_point(inner.begin(), inner.end(), hasPassed) - inner.begin());

  // The knot that `t` has hit moves to `t`, for this evaluation only.
  KOVAScratch<double, 2 * stackCount> window(2 * p + 1);
  std::replace_copy(flat.begin() + firstPoint, flat.begin() + firstPoint + 2 * p, window.begin() + 1, place, t);
  fillTriangleOfDegree(window.data() + p, t, p, order, values);
  return firstPoint;
}

}  // namespace

template <class Order>
int evalBasis(Gk_Partition const& knots, double t, Order order, double* values) {
  int const p = knots.degree();
  int const spanCount = knots.n_knots() - 2 * p + 1;
  if (p >= 1 && spanCount >= 1) [[likely]] {
    double const* const domainStart = knots.flatKnots().data() + p - 1;
    double const* const knot = lastKnotUpTo(domainStart, spanCount, t);
    if (t - knot[0] > knots.tolerance() && knot[1] - t > knots.tolerance()) [[likely]] {
      fillTriangleOfDegree(knot, t, p, order, values);
      return static_cast<int>(knot - domainStart);
    }
  }
  return evalBasisAtEdge(knots, t, order, values);
}

template int evalBasis(Gk_Partition const&, double, Fixed<0>, double*);
template int evalBasis(Gk_Partition const&, double, Fixed<1>, double*);
template int evalBasis(Gk_Partition const&, double, Fixed<2>, double*);
template int evalBasis(Gk_Partition const&, double, int, double*);

}  // namespace kova
