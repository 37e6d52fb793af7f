/*
 * Builds identifiers for curves, pcurves and surfaces that carry the wrapper's persistent key in
 * the place of an object pointer. GetPersistentIdentifier reads the key through the same helper,
 * so both routes agree. Points differ: their identifier must hold the address of a real
 * KOVAPoint3D, which is read directly.
 */
#include "kova/exporter/KOVAGkGeometryExporter.h"

#include <cstdint>

namespace {

template <class Wrapper>
KOVIResult writeKey(Wrapper const* wrapper, unsigned long& key) {
  // A null wrapper still yields Success and leaves the key alone; objectOf starts from 0, so null
  // becomes a null object.
  if (wrapper) key = wrapper->GetPersistentIdentifier();
  return KOVIResult::Success;
}

template <class Wrapper>
void* objectOf(Wrapper const* wrapper) {
  unsigned long key = 0;
  writeKey(wrapper, key);
  // The step through uintptr_t brings the key to pointer width first, as unsigned long can be
  // narrower. The result is a number and must not be dereferenced.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(key));
}

}  // namespace

KOVAIdentifier KOVAGkGeometryExporter::Identify(KOVACurve3D const* curve, char const* className) {
  return {objectOf(curve), KOVAGeometryTypeCurve, this, className};
}

KOVAIdentifier KOVAGkGeometryExporter::Identify(KOVACurve2D const* pcurve) {
  return {objectOf(pcurve), KOVAGeometryTypePCurve, this, "KOVACurve2D"};
}

KOVAIdentifier KOVAGkGeometryExporter::Identify(Gk_Surface3 const* surface) {
  return {objectOf(surface), KOVAGeometryTypeSurface, this, "Gk_Surface3"};
}

KOVIResult KOVAGkGeometryExporter::GetPersistentIdentifier(KOVACurve3D const* curve, unsigned long& key) {
  return writeKey(curve, key);
}

KOVIResult KOVAGkGeometryExporter::GetPersistentIdentifier(KOVACurve2D const* pcurve, unsigned long& key) {
  return writeKey(pcurve, key);
}

KOVIResult KOVAGkGeometryExporter::GetPersistentIdentifier(Gk_Surface3 const* surface, unsigned long& key) {
  return writeKey(surface, key);
}

KOVIResult KOVAGkGeometryExporter::GetCartesianPointData(KOVAIdentifier const& point, double* coordinates) {
  if (!point.IsValid() || !coordinates) return KOVIResult::Failure;
  static_cast<KOVAPoint3D const*>(point.object())->toArray(coordinates);
  return KOVIResult::Success;
}
