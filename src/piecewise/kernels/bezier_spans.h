#pragma once

#include <span>
#include <vector>

#include "kova/foundation/gk_partition.h"

namespace kova {

/// One knot span of a B-spline in Bezier form.
struct BezierSpan {
  double start;
  double end;
  std::vector<double> points;  ///< degree + 1 items, side by side
};

/// Whether `count` control points on these knots make a spline of degree 1 or more with at least one span.
bool hasSpans(Gk_Partition const& knots, int count);

/// Writes the Bezier form of the span that starts at break `i` of the domain of a B-spline that `hasSpans`. Its control
/// items, points or whole rows, are `width` numbers each. The knots may be unclamped and of any multiplicity.
void writeBezierSpan(Gk_Partition const& knots, std::span<double const> items, int width, int i, double* points);

/// All spans of the domain; none unless the spline `hasSpans`.
std::vector<BezierSpan> bezierSpans(Gk_Partition const& knots, std::span<double const> items, int width);

}  // namespace kova
