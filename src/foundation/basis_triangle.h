#pragma once

#include <algorithm>

#include "foundation/basis_kernel.h"

/// @file
/// The inner loops of the basis kernel, for the code that compiles them inline.

namespace kova {

/// Calls `action(i)` for i from 1 to `count`.
template <class Action>
void repeat(int count, Action action) {
  for (int i = 1; i <= count; ++i) action(i);
}

/// The same without a loop, and with a `Fixed` i. Left to itself, the compiler makes slow vector code of these loops.
template <int Count, class Action>
void repeat(Fixed<Count> /*count*/, Action action) {
  if constexpr (Count > 1) repeat(Fixed<Count - 1>(), action);
  action(Fixed<Count>());
}

/// The Cox-de Boor triangle, in the layout of `evalBasis`, for the span from `knot(0)` to `knot(1)`.
///
/// A derivative is a difference of the functions one degree lower, so the k-th enters only in the last k levels.
///
/// `inverse(j, i)` gives 1 / (knot(i) − knot(i − j)), the reciprocal of the support at level j.
template <class Knot, class Inverse, class Degree, class Order>
[[gnu::flatten]] void fillTriangleWith(Knot knot, Inverse inverse, double t, Degree degree, Order order,
                                       double* __restrict values) {
  auto const at = [=](int k, int i) -> double& { return values[i * (order + 1) + k]; };
  for (int k = 0; k <= order; ++k) at(k, 0) = k == 0 ? 1.0 : 0.0;

  repeat(degree, [&](auto j) {
    int const top = order - (degree - j);
    repeat(j, [&](int i) {
      double const inverseSupport = inverse(j, i);
      for (int k = 0; k < std::max(top, 1); ++k) at(k, i - 1) *= inverseSupport;
    });
    for (int k = top; k > 0; --k) {
      at(k, 0) = 0;
      repeat(j, [&](int i) {
        at(k, i) = j * at(k - 1, i - 1);
        at(k, i - 1) -= at(k, i);
      });
    }
    // The compiler leaves out an addition of -0.0, which changes no value; one of 0.0 would turn -0.0 into 0.0.
    double carried = -0.0;
    repeat(j, [&](int i) {
      double const share = at(0, i - 1);
      at(0, i - 1) = carried + (knot(i) - t) * share;
      carried = (t - knot(i - j)) * share;
    });
    at(0, j) = carried;
  });
}

/// `fillTriangleWith` the reciprocals as they come.
template <class Knot, class Degree, class Order>
[[gnu::flatten]] void fillTriangle(Knot knot, double t, Degree degree, Order order, double* __restrict values) {
  fillTriangleWith(
      knot, [=](int j, int i) { return 1 / (knot(i) - knot(i - j)); }, t, degree, order, values);
}

/// `fillTriangle` for the span that starts at `knot[0]`.
template <class Degree, class Order>
void fillSpan(double const* knot, double t, Degree degree, Order order, double* values) {
  // Real models abound in Bezier spans. Their triangle sees only two knot values, and needs a single division.
  if (degree > 2 && knot[1 - degree] == knot[0] && knot[1] == knot[degree]) {
    fillTriangle([low = knot[0], high = knot[1]](int i) { return i > 0 ? high : low; }, t, degree, order, values);
  } else {
    fillTriangle([knot](int i) { return knot[i]; }, t, degree, order, values);
  }
}

/// The last of `count` knots that is not above `t`, or else the first.
inline double const* lastKnotUpTo(double const* first, int count, double t) {
  return std::upper_bound(first + 1, first + count, t) - 1;
}

/// The flat knot at which the span of `t` starts. Null within the tolerance of a knot, outside the domain and for NaN.
template <class Degree>
double const* spanAround(Gk_Partition const& knots, Degree degree, double t) {
  int const spanCount = knots.n_knots() - 2 * degree + 1;
  if (degree < 1 || spanCount < 1) return nullptr;
  double const* const knot = lastKnotUpTo(knots.flatKnots().data() + degree - 1, spanCount, t);
  return t - knot[0] > knots.tolerance() && knot[1] - t > knots.tolerance() ? knot : nullptr;
}

/// The first of the control points that act in the span that starts at `knot`.
inline int firstPointOf(Gk_Partition const& knots, double const* knot) {
  return static_cast<int>(knot - knots.flatKnots().data()) - knots.degree() + 1;
}

}  // namespace kova
