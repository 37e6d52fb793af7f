#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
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

/// Whether a domain from `low` to `high` can be evaluated: both ends are finite numbers, and it is longer than
/// `tolerance`.
inline bool isEvaluableDomain(double low, double high, double tolerance) {
  return std::isfinite(low) && std::isfinite(high) && high - low > tolerance;
}

/// Whether the `count` breaks that `breakAt(i)` gives, as a `Gk_BreakPt`, make knots of `degree` on which a spline can
/// be evaluated: no value lies below the one before or is no number, the first and the last are finite, the domain,
/// from flat knot `degree` - 1 to flat knot N - `degree`, `isEvaluableDomain`, and no break but the first and the
/// last holds more than `mostInnerCopies` knots (breaks of one value count as one). A multiplicity below 0 counts as
/// none. Takes time for each break.
///
/// At a knot of `degree` + 1 copies a spline jumps, as edits may leave it; at one of more, control points between
/// act nowhere.
template <class BreakAt>
bool hasEvaluableBreaks(int degree, int count, BreakAt breakAt, double tolerance, int mostInnerCopies) {
  if (degree < 1 || count < 1) return false;
  long long knotCount = 0;
  for (int i = 0; i < count; ++i) {
    // Written so that a value that is no number fails too.
    if (i > 0 && !(breakAt(i).value >= breakAt(i - 1).value)) return false;
    knotCount += std::max(breakAt(i).multiplicity, 0);
  }
  long long const first = degree - 1;
  long long const last = knotCount - degree;
  if (last <= first || !std::isfinite(breakAt(0).value) || !std::isfinite(breakAt(count - 1).value)) return false;

  // The values of the flat knots `first` and `last`, and the copies of each knot.
  double low = 0;
  double high = 0;
  long long seen = 0;
  long long copies = 0;
  int firstOfKnot = 0;
  for (int i = 0; i < count; ++i) {
    Gk_BreakPt const point = breakAt(i);
    long long const next = seen + std::max(point.multiplicity, 0);
    if (seen <= first && first < next) low = point.value;
    if (seen <= last && last < next) high = point.value;
    seen = next;

    if (i > 0 && point.value != breakAt(i - 1).value) {
      firstOfKnot = i;
      copies = 0;
    }
    copies += std::max(point.multiplicity, 0);
    bool const isInner = firstOfKnot > 0 && i < count - 1 && breakAt(i + 1).value != point.value;
    if (isInner && copies > mostInnerCopies) return false;
  }
  return isEvaluableDomain(low, high, tolerance);
}

/// Whether the domain of these knots has a length, between finite ends, and their first and last knots are finite.
/// It takes no time for each knot, for every inversion asks it; `hasEvaluableBreaks` checks them all, as the
/// constructors from plain arrays do. Edits may leave a domain shorter than the knots' tolerance, which still
/// evaluates and inverts, and so it is taken.
inline bool hasEvaluableDomain(Gk_Partition const& knots) {
  std::span<double const> const flat = knots.flatKnots();
  int const p = knots.degree();
  if (p < 1 || static_cast<int>(flat.size()) < 2 * p) return false;
  return std::isfinite(flat.front()) && std::isfinite(flat.back()) &&
         isEvaluableDomain(flat[p - 1], flat[flat.size() - p], 0);
}

/// Whether exactly `count` control points go with these knots, and make a spline that `hasSpans` over a domain that
/// `hasEvaluableDomain`. Every inversion asks it, and the spans need not be counted: the ends of a domain that has a
/// length are flat knots of two values, and so of two breaks, with a span between.
inline bool fitsExactly(Gk_Partition const& knots, int count) {
  return count == knots.pointCount() && knots.degree() >= 1 && knots.pointCount() > knots.degree() &&
         hasEvaluableDomain(knots);
}

}  // namespace kova
