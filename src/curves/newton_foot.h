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
template <int Dim, class Evaluate>
CurveFoot<Dim> newtonFoot(KOVAPointOf<Dim> const& point, double start, Evaluate evaluate,
                          double leastStep = Gk_Def::FuzzReal, int maxEvaluations = 50) {
  CurveFoot<Dim> foot;
  foot.t = start;
  double previous = 0;
  for (int count = 1;; ++count) {
    evaluate(foot.t, foot.jet);
    double step = dampedStep(point, foot.jet);
    // After an overshoot the foot lies between the last two iterates.
    bool const overshot = count > 1 && (step > 0) != (previous > 0);
    if (overshot && std::abs(step) > 0.5 * std::abs(previous)) step = -0.5 * previous;
    bool const isSettled = std::abs(step) <= leastStep || !std::isfinite(step) || isRoundingNoise(step, foot);
    if (isSettled || count >= maxEvaluations) return foot;
    foot.t += step;
    previous = step;
  }
}

}  // namespace kova
