#pragma once

#include <string_view>

#include "kova/base/KOVAHandle.h"

class KOVADocument;

/// Names one aspect of a document, such as "Geometry". Types of the same name are equal.
class KOVARepType {
 public:
  /// The type called `name`, a text that must outlive it.
  constexpr explicit KOVARepType(std::string_view name) : _name(name) {}

  /// What the type is called.
  constexpr std::string_view name() const { return _name; }
  /// Whether the names are the same.
  friend constexpr bool operator==(KOVARepType const&, KOVARepType const&) = default;

 private:
  std::string_view _name;
};

/// One aspect of a document, which answers for the identifiers that it hands out.
class KOVARepresentation : public KOVAReferenceCount {
 public:
  /// Which aspect this is.
  virtual KOVARepType const& GetType() const = 0;
  /// Whether the framework reads from this representation.
  virtual bool IsExporter() const = 0;
  /// The document that the representation belongs to, or null.
  KOVADocument* GetDocument() const { return _document; }

 protected:
  /// A representation of `document`, which may be null and otherwise must outlive it.
  explicit KOVARepresentation(KOVADocument* document) : _document(document) {}

 private:
  KOVADocument* _document;
};

/// A representation that the framework reads from.
class KOVAExportRepresentation : public KOVARepresentation {
 public:
  bool IsExporter() const override;

 protected:
  /// An exporter of `document`, which may be null and otherwise must outlive it.
  explicit KOVAExportRepresentation(KOVADocument* document) : KOVARepresentation(document) {}
};
