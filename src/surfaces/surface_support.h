#pragma once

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

}  // namespace kova
