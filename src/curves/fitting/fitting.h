#pragma once

#include <algorithm>

#include "kova/base/gk_def.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/foundation/KOVAPolygon.h"

namespace kova {

/// How far a point may lie from a fitted curve.
template <int Dim>
double fitTolerance(KOVASnapperOf<Dim> const* snapper) {
  return snapper ? snapper->policy().getPosTol() : Gk_Def::FuzzPos;
}

/// Whether every one of `points` lies within `tolerance` of `curve`.
template <class Curve, class Point>
bool passesThrough(Curve const& curve, KOVAPolygonOf<Point> const& points, double tolerance) {
  return std::all_of(points.begin(), points.end(), [&](Point const& point) {
    return curve.eval(curve.invert(point, nullptr), nullptr).IsWithinTolerance(point, tolerance);
  });
}

}  // namespace kova
