/*
 * Drops one reference and deletes the object with the last, so a counted object must come from
 * `new`.
 */
#include "kova/base/KOVAHandle.h"

void KOVAReferenceCount::LowerReference() const {
  if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}
