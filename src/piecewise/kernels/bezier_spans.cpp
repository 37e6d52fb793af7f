#include "piecewise/kernels/bezier_spans.h"

namespace kova {
namespace {

/// Moves item `i` towards item `other` by `ratio` of the way. Equal items stay exactly equal.
void moveTowards(Polynomial items, int i, int other, double ratio) {
  for (int k = 0; k < items.width; ++k) items[i][k] += ratio * (items[other][k] - items[i][k]);
}

/// Turns the p + 1 control items of a span into its Bezier points. `knots` begin with the p knots up to the span's
/// start and the p knots from its end on; both ends are inserted until they are the only ones.
void insertSpanEnds(Polynomial items, std::span<double const> knots) {
  int const p = items.degree;
  double const start = knots[p - 1];
  double const end = knots[p];
  for (int level = 1; level < p; ++level)
    for (int i = 0; i + level < p; ++i) {
      double const left = knots[i + level - 1];
      if (left < start) moveTowards(items, i, i + 1, (start - left) / (knots[i + p] - left));
    }
  for (int level = 1; level < p; ++level)
    for (int i = p; i > level; --i) {
      double const right = knots[p + i - level];
      if (right > end) moveTowards(items, i, i - 1, (right - end) / (right - start));
    }
}

}  // namespace

bool hasSpans(Gk_Partition const& knots, int count) {
  return knots.degree() >= 1 && knots.pointCount() > knots.degree() && count >= knots.pointCount() &&
         knots.begin() < knots.end();
}

void toBezier(Polynomial items, Gk_Partition const& knots, int i) {
  insertSpanEnds(items, knots.flatKnots().subspan(firstItemOfSpan(knots, i)));
}

std::vector<BezierSpan> bezierSpans(Gk_Partition const& knots, std::span<double const> items, int width) {
  if (width < 1 || !hasSpans(knots, static_cast<int>(items.size() / width))) return {};

  std::size_t const size = static_cast<std::size_t>(knots.degree() + 1) * width;
  std::vector<BezierSpan> spans;
  for (int i = knots.begin(), last = knots.end(); i < last; ++i) {
    auto const own = items.subspan(static_cast<std::size_t>(firstItemOfSpan(knots, i)) * width, size);
    spans.push_back({knots.value(i), knots.value(i + 1), {own.begin(), own.end()}});
    toBezier({spans.back().points.data(), knots.degree(), width}, knots, i);
  }
  return spans;
}

}  // namespace kova
