#include "foundation/basis_kernel.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "foundation/basis_triangle.h"

namespace kova {
namespace {

/// The highest degree for which the triangle is compiled on its own.
constexpr int highestFixedDegree = 12;

template <class Order, int Degree = 1>
void fillTriangleOfDegree(double const* knot, double t, int degree, Order order, double* values) {
  if constexpr (Degree > highestFixedDegree || std::is_same_v<Order, int>) {
    fillSpan(knot, t, degree, order, values);
  } else if (degree == Degree) {
    fillSpan(knot, t, Fixed<Degree>(), order, values);
  } else {
    fillTriangleOfDegree<Order, Degree + 1>(knot, t, degree, order, values);
  }
}

/// The knot that lies nearest to `t` if it is within the tolerance, or else `t` itself.
double snapped(std::span<double const> flat, double t, double tolerance) {
  if (flat.empty()) return t;
  // Outside the knots the nearest one is the outermost, as on a continuation, which is evaluated often.
  if (t < flat.front()) return flat.front() - t <= tolerance ? flat.front() : t;
  if (t > flat.back()) return t - flat.back() <= tolerance ? flat.back() : t;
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

  // Where `t` hits no knot, as outside the domain, the span's knots serve as they stand.
  if (place == t && p > 0) {
    fillTriangleOfDegree(flat.data() + firstPoint + p - 1, t, p, order, values);
    return firstPoint;
  }
  // The knot that `t` has hit moves to `t`, for this evaluation only.
  KOVAScratch<double, 2 * stackCount> window(2 * p + 1);
  std::replace_copy(flat.begin() + firstPoint, flat.begin() + firstPoint + 2 * p, window.begin() + 1, place, t);
  fillTriangleOfDegree(window.data() + p, t, p, order, values);
  return firstPoint;
}

}  // namespace

template <class Order>
[[gnu::flatten]] int evalBasis(Gk_Partition const& knots, double t, Order order, double* values) {
  double const* const knot = spanAround(knots, knots.degree(), t);
  if (!knot) [[unlikely]]
    return evalBasisAtEdge(knots, t, order, values);
  fillTriangleOfDegree(knot, t, knots.degree(), order, values);
  return firstPointOf(knots, knot);
}

template int evalBasis(Gk_Partition const&, double, Fixed<0>, double*);
template int evalBasis(Gk_Partition const&, double, Fixed<1>, double*);
template int evalBasis(Gk_Partition const&, double, Fixed<2>, double*);
template int evalBasis(Gk_Partition const&, double, Fixed<3>, double*);
template int evalBasis(Gk_Partition const&, double, Fixed<6>, double*);
template int evalBasis(Gk_Partition const&, double, int, double*);

}  // namespace kova
