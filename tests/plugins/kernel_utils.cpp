// A kernel plug-in, built once under each of two names. The second has no plain create entry.

#include "kova/exporter/KOVAGeometryKernelUtils.h"

namespace {

/// Stores an identifier under key 1 whose category names the entry that made the object.
class Utils : public KOVAGeometryKernelUtils {
 public:
  explicit Utils(char const* entry) {
    _objects.Add(1, KOVAIdentifier(this, entry, nullptr));
    _objects.Add(2, KOVAIdentifier());
  }
};

KOVAGeometryKernelUtils* create(KOVAUnit unit, char const* entry) {
  return unit == KOVAUnit::Unknown ? nullptr : new Utils(entry);
}

void release(KOVAGeometryKernelUtils*& utils) {
  delete utils;
  utils = nullptr;
}

}  // namespace

extern "C" {
#ifdef KERNEL_Tolm
KOVAGeometryKernelUtils* KOVATolmGeometryKernelUtils_Create(KOVAUnit const& unit) { return create(unit, "Tolm"); }
void KOVATolmGeometryKernelUtils_Release(KOVAGeometryKernelUtils*& utils) { release(utils); }
#else
KOVAGeometryKernelUtils* KOVAPelkGeometryKernelUtils_CreateRendo(KOVAUnit const& unit) { return create(unit, "Rendo"); }
void KOVAPelkGeometryKernelUtils_Release(KOVAGeometryKernelUtils*& utils) { release(utils); }
#endif
}
