#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "kova/base/gk_def.h"
#include "kova/curves/KOVACurveDerivatives.h"

namespace kova {

/// A curve point with its first and second derivative.
template <int Dim>
using Jet = std::array<KOVAPointOf<Dim>, 3>;

/// Where the search for the foot of a perpendicular ended: a parameter and the jet of the curve there.
template <int Dim>
struct CurveFoot {
  double t = 0;
  Jet<Dim> jet;

  /// Makes `record`, unless null, hold the three entries of the jet, and returns the parameter.
  double deliver(KOVACurveDerivativesOf<Dim>* record) const {
    if (!record) return t;
    if (record->size() != 3) *record = KOVACurveDerivativesOf<Dim>(3);
    std::copy(jet.begin(), jet.end(), record->entriesToFill().begin());
    return t;
  }
};

/// Newton's step towards the foot of the perpendicular from `point`; 0 where the curve has no tangent.
///
/// The curvature term enters by its magnitude, so it only ever shortens the step, which always leads downhill.
template <int Dim>
[[gnu::always_inline]] inline double dampedStep(KOVAPointOf<Dim> const& point, Jet<Dim> const& jet) {
  auto const& [position, tangent, acceleration] = jet;
  double const squaredSpeed = tangent.squaredLength();
  if (squaredSpeed <= Gk_Def::FuzzReal * Gk_Def::FuzzReal) return 0;
  KOVAPointOf<Dim> const offset = point - position;
  double const along = offset * tangent;
  double const curving = offset * acceleration;
  double const lean = acceleration * tangent;
  // The step is along / (squaredSpeed + |curving - along lean / squaredSpeed|). Expanded by the squared speed, it
  // takes one division instead of two in a row, which is what an iteration spends most of its time on; unless the
  // products overflow, where it is taken as it stands.
  double const expandedAlong = along * squaredSpeed;
  double const expandedDivisor = squaredSpeed * squaredSpeed + std::abs(squaredSpeed * curving - along * lean);
  if (std::isfinite(expandedAlong) && std::isfinite(expandedDivisor)) [[likely]]
    return expandedAlong / expandedDivisor;
  return along / (squaredSpeed + std::abs(curving - along * lean / squaredSpeed));
}

/// Newton's own step towards the foot of the perpendicular, where the point lies on the inside of the bend but well
/// within its centre, so that the squared distance stays convex: there the damped step closes in on the foot only by a
/// constant share each time, and this one at once. Elsewhere it is the damped step.
template <int Dim>
[[gnu::noinline]] double fullStep(KOVAPointOf<Dim> const& point, Jet<Dim> const& jet) {
  auto const& [position, tangent, acceleration] = jet;
  double const squaredSpeed = tangent.squaredLength();
  KOVAPointOf<Dim> const offset = point - position;
  double const along = offset * tangent;
  // As in `dampedStep`, expanded by the squared speed; the bend towards the point may take up to three quarters of it.
  double const expandedAlong = along * squaredSpeed;
  double const expandedSpeed = squaredSpeed * squaredSpeed;
  double const expandedCurving = squaredSpeed * (offset * acceleration) - along * (acceleration * tangent);
  if (expandedCurving > 0 && expandedCurving <= 0.75 * expandedSpeed && std::isfinite(expandedAlong) &&
      std::isfinite(expandedSpeed) && squaredSpeed > Gk_Def::FuzzReal * Gk_Def::FuzzReal)
    return expandedAlong / (expandedSpeed - expandedCurving);
  return dampedStep(point, jet);
}

/// Whether a `step` goes the way of the `previous` one and by a constant share of it, as where the damped steps close
/// in on a foot slowly: by less than 0.9 of it, but not so much less as where they close in fast.
inline bool isLinear(double step, double previous) {
  return (step > 0) == (previous > 0) && 0.1 * std::abs(previous) < std::abs(step) &&
         std::abs(step) < 0.9 * std::abs(previous);
}

/// The most evaluations of one iteration, unless it is told otherwise.
inline constexpr int newtonEvaluations = 50;

/// Where an iteration may go over from damped steps to Newton's own: nowhere, by default.
struct NoFullSteps {
  bool operator()(double) const { return false; }
};

/// Whether a `step` from `foot` would be lost in the rounding of the parameter or of the point. Far from the origin,
/// and on a long domain, that comes before the steps fall below any fixed tolerance.
template <int Dim>
bool isRoundingNoise(double step, CurveFoot<Dim> const& foot) {
  constexpr double noise = 2 * std::numeric_limits<double>::epsilon();
  return foot.t + step == foot.t ||
         step * step * foot.jet[1].squaredLength() <= noise * noise * foot.jet[0].squaredLength();
}

/// The iteration of `invertNewton`, on the curve whose jet at t `evaluate(t, jet)` writes. It ends at a step of at
/// most `leastStep`, or after `maxEvaluations`, and always at the parameter that it evaluated last: the step that
/// would follow is not taken, so that the jet belongs to the parameter.
///
/// Once three damped steps in a row, the last at a parameter that `mayStepFully` takes, go one way, each by a constant
/// share of the one before (`isLinear`), the iteration is closing in on a foot from one side, slowly: from then on it
/// takes `fullStep`, which ends where the damped steps would end, in a few steps instead of dozens.
template <int Dim, class Evaluate, class MayStepFully = NoFullSteps>
CurveFoot<Dim> newtonFoot(KOVAPointOf<Dim> const& point, double start, Evaluate evaluate,
                          double leastStep = Gk_Def::FuzzReal, int maxEvaluations = newtonEvaluations,
                          MayStepFully mayStepFully = {}) {
  CurveFoot<Dim> foot;
  foot.t = start;
  double previous = 0;
  double beforePrevious = 0;
  bool isClosingIn = false;
  for (int count = 1;; ++count) {
    evaluate(foot.t, foot.jet);
    double step = dampedStep(point, foot.jet);
    if (count > 3) [[unlikely]] {
      if (!isClosingIn && isLinear(step, previous) && isLinear(previous, beforePrevious) && mayStepFully(foot.t))
        isClosingIn = true;
      if (isClosingIn) step = fullStep(point, foot.jet);
    }
    // After an overshoot the foot lies between the last two iterates.
    bool const overshot = count > 1 && (step > 0) != (previous > 0);
    if (overshot && std::abs(step) > 0.5 * std::abs(previous)) step = -0.5 * previous;
    bool const isSettled = std::abs(step) <= leastStep || !std::isfinite(step) || isRoundingNoise(step, foot);
    if (isSettled || count >= maxEvaluations) return foot;
    foot.t += step;
    beforePrevious = previous;
    previous = step;
  }
}

}  // namespace kova
