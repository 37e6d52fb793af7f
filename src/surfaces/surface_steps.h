#pragma once

#include "kova/surfaces/gk_surfacecallback.h"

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

}  // namespace kova
