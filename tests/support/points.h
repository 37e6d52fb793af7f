#pragma once

#include <cmath>
#include <ostream>
#include <utility>

#include <gmock/gmock.h>

#include "kova/base/KOVAMorph.h"
#include "kova/base/KOVAPoint.h"
#include "kova/base/KOVAWeightPoint.h"
#include "kova/base/gk_domain.h"

inline std::ostream& operator<<(std::ostream& stream, KOVAPoint const& point) {
  char const* before = "(";
  for (double const component : point.components()) stream << std::exchange(before, ", ") << component;
  return stream << ")";
}

inline std::ostream& operator<<(std::ostream& stream, Gk_Domain const& domain) {
  return domain.isUnbounded() ? stream << "unbounded" : stream << "[" << domain.low() << ", " << domain.high() << "]";
}

/// Matches a point whose stored components, a weight included, lie within `tolerance` of those of `expected`.
MATCHER_P2(IsNear, expected, tolerance, "") {
  auto const difference = arg - expected;
  double squared = 0;
  for (double const component : difference.components()) squared += component * component;
  *result_listener << "which is off by " << std::sqrt(squared);
  return std::sqrt(squared) <= tolerance;
}

/// Matches an ordinary interval whose ends are `low` and `high`, to rounding.
MATCHER_P2(RunsFromTo, low, high, "") { return !arg.isUnbounded() && arg.isSame(Gk_Domain(low, high), 1e-12); }

/// A morph that turns, scales by 2.5 and moves.
inline KOVAMorph3D sampleSimilarity() {
  return KOVAMorph3D({1, 2, -1}, 0.7).multiply(KOVAMorph3D(2.5)).multiply(KOVAMorph3D(KOVAPoint3D(3, -1, 2)));
}

/// `sampleSimilarity()`, after a reflection.
inline KOVAMorph3D sampleMirror() {
  KOVAAffine3D reflection;
  reflection.SetColumn(0, {-1, 0, 0});
  return KOVAMorph3D(reflection, {}, 1).multiply(sampleSimilarity());
}
