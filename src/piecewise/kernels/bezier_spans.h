#pragma once

#include <span>
#include <vector>

#include "kova/foundation/gk_partition.h"

#include "piecewise/kernels/polynomial.h"

namespace kova {

/// One knot span of a B-spline in Bezier form.
struct BezierSpan {
  double start;
  double end;
  std::vector<double> points;  ///< The degree + 1 items, side by side.
};

/// The first of the degree + 1 control items that shape the span that starts at break `i`.
inline int firstItemOfSpan(Gk_Partition const& knots, int i) { return knots.knotIndex(i) + 1 - knots.degree(); }

/// Turns those items, points or whole rows, into the span's Bezier points. The span lies in the domain of a B-spline
/// that `hasSpans`, whose knots may be unclamped and of any multiplicity.
void toBezier(Polynomial items, Gk_Partition const& knots, int i);

/// All spans of the domain, for control items of `width` numbers each; none unless the spline `hasSpans`.
std::vector<BezierSpan> bezierSpans(Gk_Partition const& knots, std::span<double const> items, int width);

}  // namespace kova
