#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "kova/foundation/KOVABSplineDef.h"

#include "foundation/basis_triangle.h"
#include "foundation/blending.h"
#include "foundation/quotient_rule.h"

/// @file
/// The point of a curve definition without the general kernel, for the code that compiles it inline: the evaluation
/// that translations ask for most often.

namespace kova {

/// `t` moved into the period of a periodic spline on `knots`. Most parameters lie there already, and are seen to
/// without building the domain.
inline double foldedInto(Gk_Partition const& knots, double t) {
  std::span<double const> const flat = knots.flatKnots();
  auto const degree = static_cast<std::size_t>(std::max(knots.degree(), 0));
  if (degree >= 1 && flat.size() >= 2 * degree && t >= flat[degree - 1] && t <= flat[flat.size() - degree]) return t;
  return knots.domain().principalParam(t);
}

/// Writes the point at `t` of a curve of this `Fixed` degree, or returns false
/// where that takes the general kernel: near a knot, outside the domain, or where the curve has too few points.
template <int Dim, class Degree>
[[gnu::flatten, gnu::noinline]] bool evalPointOfDegree(KOVABSplineDefOf<Dim> const& curve, Degree degree, double t,
                                                       KOVAPointOf<Dim>& point) {
  double const* const knot = spanAround(curve.knots(), degree, t);
  if (!knot) return false;
  int const first = firstPointOf(curve.knots(), knot);
  if (first + degree >= curve.controlPoints().size()) return false;

  double basis[roomFor<Degree>];
  // Up to degree 3 a triangle costs less than telling whether the span is a Bezier one.
  if constexpr (Degree::value <= 3) {
    fillTriangle([knot](int i) { return knot[i]; }, t, degree, Fixed<0>(), basis);
  } else {
    fillSpan(knot, t, degree, Fixed<0>(), basis);
  }
  KOVAWeightPointOf<Dim> const* const points = &curve.controlPoint(first);
  Homogeneous<Dim> sum{};
  for (int i = 0; i <= degree; ++i) accumulate(sum, basis[i], points[i]);
  storeCartesian(sum, point);
  return true;
}

/// `evalPointOfDegree` for the degrees up to 12, fixed at compile time; false for the others.
template <int Dim>
bool evalPointInline(KOVABSplineDefOf<Dim> const& curve, double t, KOVAPointOf<Dim>& point) {
  return withFixedDegree<12>(curve.degree(), [&](auto degree) { return evalPointOfDegree(curve, degree, t, point); });
}

}  // namespace kova
