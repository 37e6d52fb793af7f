#pragma once

#include <algorithm>

#include "kova/base/KOVAPoint.h"
#include "kova/base/KOVIResult.h"

/// An axis-aligned bounding box; empty by default.
template <int Dim>
class KOVABoxOf {
 public:
  using Point = KOVAPointOf<Dim>;  ///< A corner.

  /// Whether the box holds no point. Both corners of an empty box read as the origin.
  bool isEmpty() const { return _isEmpty; }
  Point const& low() const { return _low; }    ///< The corner of the smallest coordinates.
  Point const& high() const { return _high; }  ///< The corner of the largest coordinates.

  /// Makes the box empty.
  void Reset() { *this = KOVABoxOf(); }

  /// Replaces the box by the one between two corners. Fails, and leaves it empty, when `low` lies above `high` by
  /// more than `tolerance` in a coordinate.
  KOVIResult Set(Point const& low, Point const& high, double tolerance) {
    Reset();
    for (int i = 0; i < Dim; ++i)
      if (!(low[i] <= high[i] + tolerance)) return KOVIResult::Failure;
    ExtendTo(low);
    ExtendTo(high);
    return KOVIResult::Success;
  }

  /// Grows the box just enough to hold `point`.
  void ExtendTo(Point const& point) {
    for (int i = 0; i < Dim; ++i) {
      _low[i] = _isEmpty ? point[i] : std::min(_low[i], point[i]);
      _high[i] = _isEmpty ? point[i] : std::max(_high[i], point[i]);
    }
    _isEmpty = false;
  }

 private:
  Point _low;
  Point _high;
  bool _isEmpty = true;
};

using KOVABox2D = KOVABoxOf<2>;  ///< A box in the plane.
using KOVABox3D = KOVABoxOf<3>;  ///< A box in space.
