#pragma once

#include "kova/base/KOVAUnit.h"
#include "kova/base/KOVIResult.h"

/// The framework's document, as far as geometry needs it: the owner of representations, with a unit of length.
class KOVADocument {
 public:
  /// A document whose lengths are in `unit`.
  explicit KOVADocument(KOVAUnit unit = KOVAUnit::Unknown) : _unit(unit) {}
  virtual ~KOVADocument() = default;

  /// Writes the document's unit. Fails, and writes nothing, when the document has none.
  virtual KOVIResult GetUnit(KOVAUnit& unit) const;

 private:
  KOVAUnit _unit;
};
