#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kova/base/gk_domain.h"
#include "kova/foundation/KOVABSplineDef.h"

/// The nearest point of a curve by brute force: the distance at many parameters, and a golden-section search between
/// the neighbours of every sample that is nearer than both of its own. It knows nothing of the curve but its points.
namespace oracle {

/// A parameter of the curve and the distance of its point.
struct CurveNearest {
  double t = 0;
  double distance = std::numeric_limits<double>::infinity();
};

/// `perSpan` parameters evenly spread over each span of `knots` within `domain`, both ends of the domain among them.
std::vector<double> denseParameters(Gk_Partition const& knots, Gk_Domain const& domain, int perSpan);

/// The nearest to `point` of the points `pointAt(t)` over the sorted `parameters`, refined between samples.
template <class PointAt, class Point>
CurveNearest curveNearest(PointAt const& pointAt, std::vector<double> const& parameters, Point const& point) {
  auto const distanceAt = [&](double t) {
    double const distance = point.DistanceTo(pointAt(t));
    return std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance;
  };
  std::vector<double> distances(parameters.size());
  std::transform(parameters.begin(), parameters.end(), distances.begin(), distanceAt);
  CurveNearest best;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (distances[i] < best.distance) best = {parameters[i], distances[i]};
    bool const isDip = (i == 0 || distances[i] <= distances[i - 1]) &&
                       (i + 1 == parameters.size() || distances[i] <= distances[i + 1]);
    if (!isDip) continue;
    // The golden section narrows the bracket round the dip to the rounding of its parameters.
    double low = parameters[i == 0 ? 0 : i - 1];
    double high = parameters[i + 1 == parameters.size() ? i : i + 1];
    constexpr double ratio = 0.6180339887498949;
    double left = high - ratio * (high - low);
    double right = low + ratio * (high - low);
    double leftDistance = distanceAt(left);
    double rightDistance = distanceAt(right);
    for (int step = 0; step < 200 && low < left && left < right && right < high; ++step) {
      if (leftDistance <= rightDistance) {
        high = right, right = left, rightDistance = leftDistance;
        left = high - ratio * (high - low), leftDistance = distanceAt(left);
      } else {
        low = left, left = right, leftDistance = rightDistance;
        right = low + ratio * (high - low), rightDistance = distanceAt(right);
      }
    }
    for (double const t : {left, right})
      if (double const distance = distanceAt(t); distance < best.distance) best = {t, distance};
  }
  return best;
}

}  // namespace oracle
