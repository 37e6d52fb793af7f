/*
 * Finds the places where a spline may have a corner from its knots alone, and builds the knots
 * that are left once those corners are gone. The joint list and the reduced knots rest on the same
 * test, so the breaks that yield a joint are the ones that lose a copy.
 */
#include "algorithms/repair/joints.h"

#include <utility>

namespace kova {
namespace {

// The first and last break are ruled out, so both neighbours that `spanRatio` reads exist. Degree
// 0 is ruled out too.
bool isJoint(Gk_Partition const& knots, int i) {
  return knots.degree() >= 1 && i > 0 && i < knots.breakCount() - 1 && knots.multiplicity(i) == knots.degree();
}

/// The share of the span that ends at break `earlier` in it and the span that starts at break `later`.
double spanRatio(Gk_Partition const& knots, int earlier, int later) {
  double const before = knots.value(earlier) - knots.value(earlier - 1);
  double const after = knots.value(later + 1) - knots.value(later);
  // Breaks at 0, 1 and 4 give 1 / (1 + 3) = 0.25 for the middle one.
  return before / (before + after);
}

}  // namespace

std::vector<Joint> innerJoints(Gk_Partition const& knots) {
  std::vector<Joint> joints;
  for (int i = 0; i < knots.breakCount(); ++i) {
    int const at = knots.knotIndex(i - 1) + 1;
    if (isJoint(knots, i)) joints.push_back({at - 1, at, at + 1, at, spanRatio(knots, i, i)});
  }
  return joints;
}

bool hasSeam(Gk_Partition const& knots, bool periodic, int count) {
  return periodic && count >= 2 && knots.breakCount() >= 2 && knots.isClamped(true) && knots.isClamped(false);
}

// Needs two breaks and two items, as `hasSeam` checks. Five items give before 3, at 0, after 1 and
// repeated 4.
Joint seamJoint(Gk_Partition const& knots, int count) {
  return {count - 2, 0, 1, count - 1, spanRatio(knots, knots.breakCount() - 1, 0)};
}

Gk_Partition withoutJoints(Gk_Partition const& knots) {
  std::vector<Gk_BreakPt> breaks(knots.breaks().begin(), knots.breaks().end());
  for (int i = 0; i < knots.breakCount(); ++i)
    if (isJoint(knots, i)) --breaks[i].multiplicity;
  return {knots.degree(), std::move(breaks), knots.tolerance()};
}

Gk_Partition singleSpan(Gk_Partition const& knots) {
  return {1, {{knots.breaks().front().value, 1}, {knots.breaks().back().value, 1}}, Gk_Def::FuzzKnot};
}

}  // namespace kova
