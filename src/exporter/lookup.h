#pragma once

#include <cstdint>

#include "kova/base/KOVIResult.h"
#include "kova/curves/KOVACurve.h"
#include "kova/exchange/KOVAIdentifier.h"
#include "kova/surfaces/gk_surface.h"

namespace kova {

/// The persistent identifier that `identifier` carries as its object.
inline unsigned long keyOf(KOVAIdentifier const& identifier) {
  return reinterpret_cast<std::uintptr_t>(identifier.object());
}

/// The interned curve that `identifier` names, or null.
inline KOVACurve3D const* curveOf(KOVAIdentifier const& identifier) { return KOVACurve3D::Get(keyOf(identifier)); }
/// The interned pcurve that `identifier` names, or null.
inline KOVACurve2D const* pcurveOf(KOVAIdentifier const& identifier) { return KOVACurve2D::Get(keyOf(identifier)); }
/// The interned surface that `identifier` names, or null.
inline Gk_Surface3 const* surfaceOf(KOVAIdentifier const& identifier) { return Gk_Surface3::Get(keyOf(identifier)); }

/// Visits `shape` with a copying `Visitor`, and writes the definition that the visitor's `reader` gives.
/// Fails, and writes nothing, for a null shape and for one of another kind.
template <class Visitor, class Shape, class Reader, class Definition>
KOVIResult takeDefinition(Shape const* shape, Reader reader, Definition& definition) {
  if (!shape) return KOVIResult::Failure;
  Visitor visitor;
  shape->traverse(&visitor);
  Definition const* const copy = (visitor.*reader)();
  if (!copy) return KOVIResult::Failure;
  definition = *copy;
  return KOVIResult::Success;
}

}  // namespace kova
