#include "surfaces/bspline/net_cell.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "foundation/bezier_piece.h"

namespace kova {
namespace {

/// The cosine of the largest angle between the normal and a line of sight that counts as head-on.
constexpr double steep = 0.9;

KOVAPoint3D cartesian(Homogeneous<3> const& point) {
  return KOVAPoint3D(point[0], point[1], point[2]) * (1 / point[3]);
}

}  // namespace

Stretch Stretch::of(Gk_Partition const& knots, int first, int last) {
  std::span<double const> const start = knots.flatKnots().subspan(knots.degree() - 1);
  while (first < last && start[first] == start[first + 1]) ++first;
  while (first < last && start[last] == start[last + 1]) --last;
  return {first, last, start[first], start[last + 1]};
}

std::array<Stretch, 2> Stretch::halves(Gk_Partition const& knots) const {
  if (spanCount() == 1) return {{{firstSpan, lastSpan, low, middle()}, {firstSpan, lastSpan, middle(), high}}};
  int const cut = firstSpan + spanCount() / 2;
  return {of(knots, firstSpan, cut - 1), of(knots, cut, lastSpan)};
}

View::View(KOVAPoint3D const& target, Gk_Flat3 const& frame)
    : _origin(target), _z((frame.elem(0, 0) - target).Normalize()), _isHeadOn(std::abs(_z * frame.normal()) > steep) {
  _x = _isHeadOn ? cross(cross(_z, frame.elem(1, 0)), _z).Normalize() : _z.Orthogonalize();
  _y = cross(_z, _x);
  if (_y * frame.elem(0, 1) < 0) _y = -_y;
}

void Hull::add(Homogeneous<3> const& point) {
  KOVAPoint3D const position = cartesian(point);
  std::array<double, 4> const values{position[0], position[1], position[2], point[3]};
  for (int i = 0; i < 4; ++i) {
    _low[i] = std::min(_low[i], values[i]);
    _high[i] = std::max(_high[i], values[i]);
  }
}

bool Hull::isBeyond(double reach) const {
  auto const gap = [&](int i) { return std::max({_low[i], -_high[i], 0.0}); };
  return holdsSurface() && KOVAPoint3D(gap(0), gap(1), gap(2)).Length() > reach;
}

void BezierPatch::extract(Cell const& cell, View const& view) {
  for (int i = 0; i < _counts[0]; ++i)
    for (int j = 0; j < _counts[1]; ++j)
      _points[indexOf(1, i, j)] = view(_net.controlPoint(cell[0].firstSpan + i, cell[1].firstSpan + j));
  for (int axis = 0; axis < 2; ++axis) narrow(axis, cell[axis]);
}

Hull BezierPatch::hull() const {
  Hull hull;
  for (int i = 0; i < _points.size(); ++i) hull.add(_points[i]);
  return hull;
}

template <class Action>
void BezierPatch::forEachEdge(int axis, int line, Action action) const {
  for (int k = 1; k < _counts[axis]; ++k) action(_points[indexOf(axis, line, k - 1)], _points[indexOf(axis, line, k)]);
}

int BezierPatch::longerAxis() const {
  std::array<double, 2> longest{};
  for (int axis = 0; axis < 2; ++axis) {
    for (int line = 0; line < _counts[1 - axis]; ++line) {
      double length = 0;
      forEachEdge(axis, line,
                  [&](auto const& from, auto const& to) { length += cartesian(from).DistanceTo(cartesian(to)); });
      longest[axis] = std::max(longest[axis], length);
    }
  }
  return longest[0] >= longest[1] ? 0 : 1;
}

// The patch meets the z axis where the polynomial map (w x, w y) is zero. Its derivatives lie in the cones of the
// control polygons' edges, so it is one to one if every v edge lies to the left of every u edge.
bool BezierPatch::meetsSightOnce() const {
  bool areApart = true;
  Gk_Domain uSlopes;
  for (int line = 0; line < _counts[1]; ++line) {
    forEachEdge(0, line, [&](auto const& from, auto const& to) {
      areApart = areApart && to[0] > from[0];
      uSlopes.extend((to[1] - from[1]) / (to[0] - from[0]));
    });
  }
  for (int line = 0; line < _counts[0]; ++line) {
    forEachEdge(1, line, [&](auto const& from, auto const& to) {
      double const run = to[0] - from[0];
      areApart = areApart && to[1] - from[1] > std::max(uSlopes.low() * run, uSlopes.high() * run);
    });
  }
  return areApart;
}

void BezierPatch::narrow(int axis, Stretch const& stretch) {
  auto const moveTowards = [&](int i, int neighbour, double ratio) {
    for (int line = 0; line < _counts[1 - axis]; ++line) {
      Homogeneous<3>& point = _points[indexOf(axis, line, i)];
      Homogeneous<3> const other = _points[indexOf(axis, line, neighbour)];
      for (int c = 0; c < 4; ++c) point[c] += ratio * (other[c] - point[c]);
    }
  };
  double const* const knot = _net.knotsAlong(axis).flatKnots().data() + stretch.firstSpan;
  cutToBezier(_counts[axis] - 1, knot, stretch.low, stretch.high, moveTowards);
}

}  // namespace kova
