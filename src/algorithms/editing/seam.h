#pragma once

#include <cmath>
#include <optional>

#include "kova/base/gk_func.h"
#include "kova/foundation/KOVAPolygon.h"

namespace kova {

/// The factor by which the weight of a control point has grown when it comes round again as `repetition`. A closed
/// rational curve on clamped knots is free to end with another weight than it began with. Exactly 1 if they agree.
template <int Dim>
std::optional<double> seamFactor(KOVAWeightPointOf<Dim> const& original, KOVAWeightPointOf<Dim> const& repetition) {
  double const factor = repetition.GetWeight() / original.GetWeight();
  if (!std::isnormal(factor)) return std::nullopt;
  return Gk_Func::equal(factor, 1.0, Gk_Def::FuzzReal) ? 1.0 : factor;
}

/// The same for rows, if one factor serves all their points.
inline std::optional<double> seamFactor(KOVAPolygonWeight3D const& original, KOVAPolygonWeight3D const& repetition) {
  if (original.empty() || original.size() != repetition.size()) return std::nullopt;
  std::optional<double> const common = seamFactor(original[0], repetition[0]);
  for (int j = 1; common && j < original.size(); ++j) {
    std::optional<double> const factor = seamFactor(original[j], repetition[j]);
    if (!factor || !Gk_Func::equal(*factor / *common, 1.0, Gk_Def::FuzzReal)) return std::nullopt;
  }
  return common;
}

}  // namespace kova
