#pragma once

#include "kova/foundation/KOVAPolygon.h"

namespace kova {

/// The largest number of leading points whose first, middle and last lie far enough apart to build a plane or a circle
/// on; 0 when there are no such three. The last is at least `tolerance` from the first.
inline int wellSpreadCount(KOVAPolygon3D const& points, double tolerance) {
  // A chord shorter than this share of the way to the middle point gives no reliable direction.
  constexpr double shortestChordShare = 0.1;
  for (int count = points.size(); count >= 3; --count) {
    double const chord = points[0].DistanceTo(points[count - 1]);
    if (chord >= tolerance && chord >= shortestChordShare * points[0].DistanceTo(points[count / 2])) return count;
  }
  return 0;
}

}  // namespace kova
