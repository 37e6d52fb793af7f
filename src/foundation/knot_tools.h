#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kova/foundation/gk_partition.h"

/// @file
/// Small ways to make and to ask knots, for all layers.

namespace kova {

/// The degree of every interpolation.
inline constexpr int cubic = 3;

/// `t`, or the largest double with its sign where a map took a parameter past it: no parameter lies beyond, and the
/// answer stays one that can be evaluated.
inline double keptFinite(double t) { return std::isinf(t) ? std::copysign(std::numeric_limits<double>::max(), t) : t; }

/// The knots of degree 1 at the two ends of `domain`.
inline Gk_Partition segmentKnots(Gk_Domain const& domain) {
  Gk_Partition knots(1, Gk_Def::FuzzKnot);
  knots.insert(domain.low(), 1);
  knots.insert(domain.high(), 1);
  return knots;
}

/// `count` values in equal steps from the start of `domain` to its end.
inline std::vector<double> evenlySpaced(Gk_Domain const& domain, int count) {
  std::vector<double> values(std::max(count, 0));
  for (int i = 0; i < count; ++i) values[i] = domain.locate(static_cast<double>(i) / std::max(count - 1, 1));
  return values;
}

/// The number of spans in the domain.
inline int spanCount(Gk_Partition const& knots) { return knots.end() - knots.begin(); }

/// Whether `count` control points on these knots make a spline of degree 1 or more with at least one span.
inline bool hasSpans(Gk_Partition const& knots, int count) {
  return knots.degree() >= 1 && knots.pointCount() > knots.degree() && count >= knots.pointCount() &&
         spanCount(knots) > 0;
}

/// Whether exactly `count` control points go with these knots, and make a spline that `hasSpans`.
inline bool fitsExactly(Gk_Partition const& knots, int count) {
  return count == knots.pointCount() && hasSpans(knots, count);
}

}  // namespace kova
