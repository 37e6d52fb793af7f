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

/// A run of `localFoot` with the usual least step: where it started and ended, and how many evaluations it made.
template <int Dim>
struct LocalRun {
  CurveFoot<Dim> foot;
  double start = 0;
  int evaluations = 0;
  Jet<Dim> second;  ///< The jet at the start, once a second evaluation has followed it.

  /// The foot at the start, where the run made an evaluation.
  CurveFoot<Dim> startFoot() const { return {start, evaluations > 1 ? second : foot.jet}; }
};

/// The most pieces of spans that one inversion halves, besides one look at the control points of each span: the search
/// for the nearest point then stops, with the nearest foot it has found. Each costs two cuts of a span into Bezier
/// form and at most a few Newton iterations. A piece settles without halving once the slope of the squared distance
/// changes its sign at most once over it, so the count is only reached where the curve nearly keeps one distance from
/// the point over a long stretch, as from the centre of a circle. What it can cost is a foot that is not the nearest
/// one; never one farther than that of Newton's iteration from the nearest control point, which is always tried
/// first, and never a point of the curve: pieces that come within `FuzzPos` / 2 of the point are still halved, up to
/// `maxTouchingPieces` more.
inline constexpr int maxPiecesAnInversion = 512;
inline constexpr int maxTouchingPieces = 4096;

/// The most starts from which one inversion runs Newton's iteration, of at most 50 steps each, besides the first, on
/// the domain and again on the continuations; past them the search weighs each start's point alone.
inline constexpr int maxNewtonStarts = 32;

/// How far beyond an open end, in lengths of its span, the search looks for a foot on the continuation, once the domain
/// is searched, halving at most `maxContinuationPieces` pieces for each end, and none past a place where the weight
/// vanishes: where the point lies beyond that end, and the end lies no farther from it than 1/64 more than the nearest
/// foot of the domain. Newton's iteration may still find a foot farther out.
inline constexpr int continuationSpans = 8;
inline constexpr int maxContinuationPieces = 64;

/// An empty foot for an empty definition. A foot within `FuzzPos` of `point`, at a parameter of the domain, if the
/// point lies on the curve. Otherwise the nearest point of the domain, to within a quarter of `FuzzPos` (or a few
/// rounding errors of the point's coordinates), unless the search runs out of pieces first; a foot on the continuation
/// of an open end is the answer only if it lies nearer than that by more than `FuzzPos`, as the curve's point alone
/// tells at its parameter and the next ones, and only where its point is more than rounding: where it agrees with an
/// evaluation in greater precision, and the points at the next parameters lie as far from it as the speed takes them.
template <int Dim>
CurveFoot<Dim> nearestFoot(KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point);

}  // namespace kova
