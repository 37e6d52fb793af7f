#pragma once

#include <algorithm>
#include <span>

#include "kova/piecewise/glib_pp_arc.h"

/// @file
/// Searches among the slots of a curve. Callers may edit the arcs' ranges, so there is no index to consult.

namespace kova {

using ArcSlots = std::span<GLIB_PP_Arc const* const>;

constexpr int noArc = -1;

inline bool holds(GLIB_PP_Arc const& arc, double u, double tolerance) {
  return arc.GetStartParam() - u <= tolerance && u - arc.GetEndParam() <= tolerance;
}

/// The first slot from `i` on that is not empty, or the number of slots.
inline int nextArc(ArcSlots arcs, int i) {
  while (i < std::ssize(arcs) && !arcs[i]) ++i;
  return i;
}

/// The first arc that ends no more than `tolerance` before `u`, or the number of slots.
inline int firstArcReaching(ArcSlots arcs, double u, double tolerance) {
  int const count = static_cast<int>(arcs.size());
  int low = 0;
  int high = count;
  auto const narrowAt = [&](int probe) {
    int const i = nextArc(arcs, probe);
    if (i < count && u - arcs[i]->GetEndParam() > tolerance) {
      low = i + 1;
    } else {
      high = probe;
    }
  };

  // Arcs are mostly of similar length, so a few probes around the proportional place spare most of the bisection.
  if (count > 1 && arcs.front() && arcs.back()) {
    double const start = arcs.front()->GetStartParam();
    double const share = (u - start) / (arcs.back()->GetEndParam() - start);
    int const guess = share > 0 ? static_cast<int>(std::min(share * count, count - 1.0)) : 0;
    narrowAt(guess);
    for (int step = 1; step < high - low; step *= 4) {
      bool const liesAhead = low > guess;
      if (liesAhead ? high < count : low > 0) break;
      narrowAt(liesAhead ? low + step - 1 : high - step);
    }
  }
  while (low < high) narrowAt(low + (high - low) / 2);
  return nextArc(arcs, low);
}

/// The first arc that holds `u` within `tolerance`, or `noArc`.
inline int firstArcHolding(ArcSlots arcs, double u, double tolerance) {
  int const i = firstArcReaching(arcs, u, tolerance);
  return i < std::ssize(arcs) && holds(*arcs[i], u, tolerance) ? i : noArc;
}

/// Of the arcs that hold `u` within `tolerance`, the one whose start, or where `atEnd` its end, lies nearest to `u`:
/// of two as near, the later one by its start and the earlier one by its end. A parameter within the tolerance of a
/// joint lies on it, and of several joints within it, as round an arc shorter than the tolerance, on the nearest, so
/// that no arc between it and `u` is passed over. `noArc` where none holds it.
inline int arcNearestBy(ArcSlots arcs, double u, double tolerance, bool atEnd) {
  int nearestArc = noArc;
  double nearest = 0;
  for (int i = firstArcReaching(arcs, u, tolerance); i < std::ssize(arcs) && holds(*arcs[i], u, tolerance);
       i = nextArc(arcs, i + 1)) {
    double const distance = std::abs((atEnd ? arcs[i]->GetEndParam() : arcs[i]->GetStartParam()) - u);
    if (nearestArc == noArc || (atEnd ? distance < nearest : distance <= nearest)) {
      nearestArc = i;
      nearest = distance;
    }
  }
  return nearestArc;
}

}  // namespace kova
