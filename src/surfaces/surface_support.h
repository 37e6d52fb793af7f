#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "kova/surfaces/gk_surfacecallback.h"

/// @file
/// What the kinds of surface do alike.

namespace kova {

/// Shows `definition`, in the forward sense, to `visitor` if there is one.
template <class Definition>
void show(Definition const& definition, Gk_SurfaceCallback3* visitor) {
  if (visitor) visitor->doCallback(definition, true);
}

/// The answer of a surface that computes no bounding box.
inline KOVIResult noBox(KOVABox3D& box) {
  box.Reset();
  return KOVIResult::Success;
}

/// Stores in `record`, if there is one, that an exact net over `netSpan` was made for `span`.
inline void recordExactNet(Gk_SurfApproxInfoHandle* record, Gk_Span const& netSpan, Gk_Span const& span,
                           Gk_ApproxInfo::Form form) {
  if (record) *record = new Gk_SurfApproxInfo(netSpan, span, Gk_SurfApproxInfo::Enum::Default, 0, form);
}

/// The length of `vector` and the unit vector along it, also where its square would overflow or fall below the
/// normal numbers: it is measured after scaling by its largest component. Zeros where it has no length, or no finite
/// one.
inline std::pair<double, KOVAPoint3D> lengthAndDirection(KOVAPoint3D const& vector) {
  double const largest = std::max({std::abs(vector[0]), std::abs(vector[1]), std::abs(vector[2])});
  if (!(largest > 0) || !std::isfinite(largest)) return {0, {}};
  KOVAPoint3D const scaled = vector / largest;
  double const length = scaled.Length();
  return {largest * length, scaled / length};
}

/// `bounds` with the lower end first, so that clamping into them keeps a value that is already inside. Bounds that hold
/// no finite value, as from infinity to infinity or with an end that is no number, bound nothing: clamping into them
/// would lose every point.
inline Gk_Domain orderedBounds(Gk_Domain const& bounds) {
  if (std::isnan(bounds.low()) || std::isnan(bounds.high())) return {};
  double const low = std::min(bounds.low(), bounds.high());
  double const high = std::max(bounds.low(), bounds.high());
  if (std::isinf(low) && low == high) return {};
  return {bounds.endCondition(), low, high, bounds.tolerance()};
}

}  // namespace kova
