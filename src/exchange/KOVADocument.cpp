/*
 * Hands out the document's unit; while that is Unknown, it fails and leaves the caller's value
 * alone.
 */
#include "kova/exchange/KOVADocument.h"

KOVIResult KOVADocument::GetUnit(KOVAUnit& unit) const {
  if (_unit == KOVAUnit::Unknown) return KOVIResult::Failure;
  unit = _unit;
  return KOVIResult::Success;
}
