/*
 * Cuts a B-spline net down to the Bezier points of one parameter cell. A stretch names the knot
 * spans and the limits of a cell in one direction, and halving it parts whole spans first and then
 * the inside of a single one. Extraction copies the control points that shape the cell's first
 * spans, then restricts them in place, first in u and then in v.
 */
#include "surfaces/kinds/net_cell.h"

namespace kova {

Stretch Stretch::of(Gk_Partition const& knots, int first, int last) {
  // After this offset, span s runs from start[s] to start[s + 1].
  std::span<double const> const start = knots.flatKnots().subspan(knots.degree() - 1);
  while (first < last && start[first] == start[first + 1]) ++first;
  while (first < last && start[last] == start[last + 1]) --last;
  return {first, last, start[first], start[last + 1]};
}

std::array<Stretch, 2> Stretch::halves(Gk_Partition const& knots) const {
  if (spanCount() == 1) return {{{firstSpan, lastSpan, low, middle()}, {firstSpan, lastSpan, middle(), high}}};
  // Spans 0 to 4 give 0 to 1 and 2 to 4.
  int const cut = firstSpan + spanCount() / 2;
  return {of(knots, firstSpan, cut - 1), of(knots, cut, lastSpan)};
}

void BezierPatch::extract(Cell const& cell) {
  for (int i = 0; i < rowCount(); ++i) {
    for (int j = 0; j < _columns; ++j) {
      KOVAWeightPoint3D const& source = _net.controlPoint(cell[0].firstSpan + i, cell[1].firstSpan + j);
      _points[i * _columns + j] = {source[0], source[1], source[2], source[3]};
    }
  }
  for (int axis = 0; axis < 2; ++axis) restrict(axis, cell[axis]);
}

// Inserts each end of the stretch p times, and keeps only the points between them.
void BezierPatch::restrict(int axis, Stretch const& stretch) {
  int const p = _net.knotsAlong(axis).degree();
  double const* const knot = _net.knotsAlong(axis).flatKnots().data() + stretch.firstSpan;
  int const along = axis == 0 ? _columns : 1;
  int const across = axis == 0 ? 1 : _columns;
  int const lineCount = axis == 0 ? _columns : rowCount();
  auto const moveTowards = [&](int i, int neighbour, double ratio) {
    if (ratio == 0) return;
    for (int line = 0; line < lineCount; ++line) {
      Homogeneous& point = _points[i * along + line * across];
      Homogeneous const other = _points[neighbour * along + line * across];
      for (int c = 0; c < 4; ++c) point[c] += ratio * (other[c] - point[c]);
    }
  };

  // Ascending i reads each neighbour before this round changes it.
  for (int r = 0; r < p; ++r)
    for (int i = 0; i + r < p; ++i) moveTowards(i, i + 1, (stretch.low - knot[i + r]) / (knot[i + p] - knot[i + r]));
  // Runs second because it divides by distances from the new low end; descending i again keeps
  // neighbours unchanged. For p = 1 on knots 0 and 1, a stretch from 0.5 to 0.75 moves each point
  // by a ratio of 0.5.
  for (int r = 1; r <= p; ++r)
    for (int i = p; i >= r; --i)
      moveTowards(i, i - 1, (knot[p + i - r] - stretch.high) / (knot[p + i - r] - stretch.low));
}

}  // namespace kova
