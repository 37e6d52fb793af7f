#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "kova/base/KOVAPoint.h"
#include "kova/base/gk_def.h"
#include "kova/base/gk_func.h"

namespace kova {

/// A place on a polygon: the blend of the points `index` and `index` + 1 at `ratio`.
struct PolygonLocation {
  int index = -1;  ///< -1 for no place.
  double ratio = 0;
  double distance = 0;  ///< From the point that was sought.

  /// Writes to the pointers that are not null, and returns the index.
  int deliver(double* ratioOut, double* distanceOut) const {
    if (ratioOut) *ratioOut = ratio;
    if (distanceOut) *distanceOut = distance;
    return index;
  }
};

/// The end of the run of weighted points, from `pointAt(first)` on, that lie beyond one and the same face of the cube
/// that extends `reach` to every side of `p`. Nothing in the hull of such a run comes within `reach` of `p`.
///
/// The searches of a long polygon spend their time here, so a point costs neither a division nor a second coordinate.
template <int Dim, class PointAt>
int endOfFarRun(int first, int count, PointAt pointAt, KOVAPointOf<Dim> const& p, double reach) {
  KOVAPointOf<Dim> const offset = pointAt(first).GetWeightedCoords() - pointAt(first).GetWeight() * p;
  int axis = 0;
  for (int c = 1; c < Dim; ++c) axis = std::abs(offset[c]) > std::abs(offset[axis]) ? c : axis;
  double const side = std::copysign(1.0, offset[axis]);
  double const level = side * p[axis] + reach;

  auto const isBeyond = [&](auto const& point) {
    return point.GetWeight() > 0 && side * point[axis] > level * point.GetWeight();
  };
  int end = first;
#pragma GCC unroll 4
  for (; end < count; ++end)
    if (!isBeyond(pointAt(end))) break;
  return end;
}

/// A step that picks about √`count` of `count` points.
inline int coarseStride(int count) { return 1 << (std::bit_width(static_cast<unsigned>(count)) / 2); }

/// The search for the place on a polygon that is nearest to a point. Distances are kept squared.
template <int Dim, class PointAt>
class PolygonSearch {
 public:
  PolygonSearch(int count, PointAt pointAt, KOVAPointOf<Dim> const& p) : _count(count), _pointAt(pointAt), _p(p) {}

  [[gnu::flatten]] PolygonLocation run() {
    if (_count > fewPoints) {
      trySegmentsInReach();
    } else if (_count > 1) {
      tryAllSegments();
    }
    if (_index < 0) return {};
    if (_ratio > 0)
      _ratio = Gk_Func::projectConvexRatio(_ratio, _pointAt(_index).GetWeight(), _pointAt(_index + 1).GetWeight());
    return {_index, _ratio, std::sqrt(_least)};
  }

 private:
  using Point = KOVAPointOf<Dim>;

  static constexpr double fuzz = Gk_Def::FuzzReal;
  static constexpr double infinity = std::numeric_limits<double>::infinity();
  /// Up to this many points, passing over far segments saves less than it costs.
  static constexpr int fewPoints = 10;

  Point position(int i) const {
    auto const& point = _pointAt(i);
    return point.GetWeight() == 1 ? point.GetWeightedCoords() : point.GetCoords();  // most weights need no division
  }

  void tryAllSegments() {
    Point start = position(0);
    for (int i = 0; i + 1 < _count; ++i) {
      Point const end = position(i + 1);
      trySegment(i, start, end);
      start = end;
    }
  }

  void trySegmentsInReach() {
    double const rough = roughLeast();
    // Wide enough to keep every segment that rounding or the tolerance could make a rival.
    double const margin = Gk_Def::FuzzPos + fuzz * (_p.Length() + std::sqrt(rough));
    Point start = position(0);
    for (int i = 0; i + 1 < _count; ++i) {
      double const bound = std::min(rough, _least);
      // Only a point beyond the corners of the cube of that reach is sure to begin a far run.
      if ((start - _p).squaredLength() > 3 * bound) {
        int const lastFar = endOfFarRun(i, _count, _pointAt, _p, std::sqrt(bound) + margin) - 1;
        if (lastFar == _count - 1) return;
        i = std::max(i, lastFar);
        start = position(i);
      }
      Point const end = position(i + 1);
      trySegment(i, start, end);
      start = end;
    }
  }

  /// An upper bound of the least squared distance, from about √`_count` of the points.
  double roughLeast() const {
    int const stride = coarseStride(_count);
    int nearest = 1;
    double least = infinity;
    for (int i = stride / 2; i < _count; i += stride) {
      double const squaredDistance = (position(i) - _p).squaredLength();
      nearest = squaredDistance < least ? i : nearest;
      least = std::min(least, squaredDistance);
    }
    // A point counts only as the end of a segment that has a length.
    return (position(nearest) - position(nearest - 1)).squaredLength() > fuzz ? least : infinity;
  }

  /// Takes the nearest place of the segment `i` if it is the best so far.
  void trySegment(int i, Point const& start, Point const& end) {
    Point const edge = end - start;
    double const squaredLength = edge.squaredLength();
    if (squaredLength <= fuzz) return;

    double const along = edge * (_p - start);
    if (Gk_Func::lesseq(0, along, fuzz) && Gk_Func::lesseq(along, squaredLength, fuzz)) {
      double const ratio = std::clamp(along / squaredLength, 0.0, 1.0);
      double const squaredDistance = (_p - (start + ratio * edge)).squaredLength();
      if (_index < 0 || squaredDistance < _least) take(i, ratio, squaredDistance);
    } else {
      bool const beyond = along > 0;
      double const squaredDistance = beyond ? (_p - end).squaredLength() : (_p - start).squaredLength();
      // A corner must be nearer by more than the tolerance. For distances a and b so close that this is in doubt,
      // a − b = (a² − b²) / 2a, which spares the square roots.
      double const gain = _least - squaredDistance;
      if (_index < 0 || (gain > 0 && gain * gain >= 4 * fuzz * fuzz * _least))
        take(beyond ? i + 1 : i, 0, squaredDistance);
    }
  }

  void take(int index, double ratio, double squaredDistance) {
    _index = index;
    _ratio = ratio;
    _least = squaredDistance;
  }

  int _count;
  PointAt _pointAt;
  Point _p;
  int _index = -1;
  double _ratio = 0;  ///< Without regard to the weights.
  double _least = infinity;
};

/// The place nearest to `p` on the polygon of the weighted points `pointAt(0)` to `pointAt(count - 1)`; of places that
/// are equally near, the first.
template <int Dim, class PointAt>
PolygonLocation nearestLocation(int count, PointAt pointAt, KOVAPointOf<Dim> const& p) {
  return PolygonSearch<Dim, PointAt>(count, pointAt, p).run();
}

}  // namespace kova
