#pragma once

#include "kova/foundation/KOVABSplineDef.h"

#include "curves/newton_foot.h"

/// @file
/// Points to parameters on a B-spline curve of degree 1 or more. Nothing is allocated up to degree 15.

namespace kova {

/// `t`, folded into the domain if the curve is periodic.
inline double principalParam(KOVABSplineDef const& curve, double t) {
  return curve.isPeriodic() ? curve.domain().principalParam(t) : t;
}

/// The foot of the perpendicular from `point` that Newton's iteration reaches from `start`.
template <int Dim>
CurveFoot<Dim> localFoot(KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point, double start,
                         double leastStep = Gk_Def::FuzzReal) {
  auto const evaluate = [&](double t, Jet<Dim>& jet) { curve.evalCartesian(principalParam(curve, t), jet); };
  return newtonFoot(point, start, evaluate, leastStep);
}

/// A foot within `FuzzPos` of `point`, at a parameter of the domain, if the point lies on the curve. Otherwise the
/// nearest of the places tried, the ends of the domain among them; a foot on the continuation of an open end is that
/// only if it lies nearer than all of them by more than `FuzzPos`.
template <int Dim>
CurveFoot<Dim> nearestFoot(KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point);

}  // namespace kova
