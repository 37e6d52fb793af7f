/*
 * Converts B-spline spans to Bezier form: bezierSpans copies the control items of each span and
 * toBezier reshapes the copy in place.
 */
#include "piecewise/kernels/bezier_spans.h"

#include "foundation/bezier_piece.h"
#include "foundation/knot_tools.h"

namespace kova {

void toBezier(Polynomial items, Gk_Partition const& knots, int i) {
  // In this form, equal items stay exactly equal.
  auto const moveTowards = [&](int item, int neighbour, double ratio) {
    for (int k = 0; k < items.width; ++k) items[item][k] += ratio * (items[neighbour][k] - items[item][k]);
  };
  int const p = items.degree;
  // Makes knot[p - 1] the start of the span and knot[p] its end: with p = 3 and knotIndex(i) = 5,
  // the first item is 3 and these are flat knots 5 and 6.
  double const* const knot = knots.flatKnots().data() + firstItemOfSpan(knots, i);
  cutToBezier(p, knot, knot[p - 1], knot[p], moveTowards);
}

std::vector<BezierSpan> bezierSpans(Gk_Partition const& knots, std::span<double const> items, int width) {
  if (width < 1 || !hasSpans(knots, static_cast<int>(items.size() / width))) return {};

  std::size_t const size = static_cast<std::size_t>(knots.degree() + 1) * width;
  std::vector<BezierSpan> spans;
  for (int i = knots.begin(), last = knots.end(); i < last; ++i) {
    // Neighbouring spans can share control items, so each span needs its own copy before the
    // conversion overwrites it.
    auto const own = items.subspan(static_cast<std::size_t>(firstItemOfSpan(knots, i)) * width, size);
    spans.push_back({knots.value(i), knots.value(i + 1), {own.begin(), own.end()}});
    toBezier({spans.back().points.data(), knots.degree(), width}, knots, i);
  }
  return spans;
}

}  // namespace kova
