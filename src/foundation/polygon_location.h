#pragma once

#include <algorithm>
#include <cmath>

#include "kova/base/KOVAPoint.h"
#include "kova/base/gk_def.h"
#include "kova/base/gk_func.h"

namespace kova {

/// A place on a polygon: the blend of the points `index` and `index` + 1 at `ratio`.
struct PolygonLocation {
  int index = -1;  ///< -1 for no place
  double ratio = 0;
  double distance = 0;  ///< from the point that was sought

  /// Writes to the pointers that are not null, and returns the index.
  int deliver(double* ratioOut, double* distanceOut) const {
    if (ratioOut != nullptr) *ratioOut = ratio;
    if (distanceOut != nullptr) *distanceOut = distance;
    return index;
  }
};

/// The place nearest to `p` on the polygon of the weighted points `pointAt(0)` to `pointAt(count - 1)`.
template <int Dim, class PointAt>
PolygonLocation nearestLocation(int count, PointAt pointAt, KOVAPointOf<Dim> const& p) {
  constexpr double fuzz = Gk_Def::FuzzReal;
  PolygonLocation best;
  if (count < 2) return best;

  KOVAPointOf<Dim> end = pointAt(0).GetCoords();
  for (int i = 0; i + 1 < count; ++i) {
    KOVAPointOf<Dim> const start = end;
    end = pointAt(i + 1).GetCoords();
    KOVAPointOf<Dim> const edge = end - start;
    double const squaredLength = edge.squaredLength();
    if (squaredLength <= fuzz) continue;

    double const along = edge * (p - start);
    if (Gk_Func::lesseq(0, along, fuzz) && Gk_Func::lesseq(along, squaredLength, fuzz)) {
      double const ratio = std::clamp(along / squaredLength, 0.0, 1.0);
      double const distance = p.DistanceTo(start + ratio * edge);
      if (best.index < 0 || distance < best.distance) best = {i, ratio, distance};
    } else {
      bool const beyond = along > 0;
      double const distance = p.DistanceTo(beyond ? end : start);
      if (best.index < 0 || !Gk_Func::lesseq(best.distance, distance, fuzz)) best = {beyond ? i + 1 : i, 0, distance};
    }
  }
  if (best.ratio > 0) {
    best.ratio =
        Gk_Func::projectConvexRatio(best.ratio, pointAt(best.index).GetWeight(), pointAt(best.index + 1).GetWeight());
  }
  return best;
}

}  // namespace kova
