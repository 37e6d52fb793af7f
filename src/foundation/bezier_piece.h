#pragma once

namespace kova {

/// Turns the p + 1 control items of one span into the Bezier points of its piece from `low` to `high`, by inserting
/// each of the two until they are the only knots.
///
/// `knot` holds the p knots up to the span's start and the p knots from its end on. The items, points or whole rows,
/// are the caller's: `moveTowards(i, neighbour, ratio)` moves item i by `ratio` of the way to the item `neighbour`.
template <class MoveTowards>
void cutToBezier(int p, double const* knot, double low, double high, MoveTowards const& moveTowards) {
  for (int level = 0; level < p; ++level) {
    for (int i = 0; i + level < p; ++i) {
      double const left = knot[i + level];
      if (left < low) moveTowards(i, i + 1, (low - left) / (knot[i + p] - left));
    }
  }
  for (int level = 1; level <= p; ++level) {
    for (int i = p; i >= level; --i) {
      double const right = knot[p + i - level];
      if (right > high) moveTowards(i, i - 1, (right - high) / (right - low));
    }
  }
}

}  // namespace kova
