/*
 * Checks the small types that pass between exporter and importer: a document with or without a
 * unit, an identifier that shares ownership of its cast, and a representation read through its
 * base class.
 */
#include <gtest/gtest.h>

#include "kova/exchange/KOVADocument.h"
#include "kova/exchange/KOVAIdentifier.h"
#include "kova/exchange/KOVARepresentation.h"

namespace {

TEST(Document, GivesItsUnitOnlyWhenItHasOne) {
  KOVAUnit unit = KOVAUnit::Unknown;
  EXPECT_TRUE(KOVADocument(KOVAUnit::Foot).GetUnit(unit).IsSuccess());
  EXPECT_FALSE(KOVADocument().GetUnit(unit).IsSuccess());
  // The second call failed and must have left the unit alone, so the first call's answer is still
  // there.
  EXPECT_EQ(unit, KOVAUnit::Foot);
}

TEST(Identifier, IsValidWithAnObjectAndKeepsItsCastAlive) {
  int object = 0;
  KOVAIdentifierCastHandle const cast = new KOVAIdentifierCast;
  KOVAIdentifier identifier(&object, "Number", nullptr, "int", cast);
  EXPECT_TRUE(identifier.IsValid());
  // One count is the local handle's and one the identifier's, which gives its share up when it is
  // overwritten.
  EXPECT_EQ(cast->referenceCount(), 2);
  identifier = KOVAIdentifier();
  EXPECT_FALSE(identifier.IsValid());
  EXPECT_EQ(cast->referenceCount(), 1);
}

class Reader : public KOVAExportRepresentation {
 public:
  explicit Reader(KOVADocument* document) : KOVAExportRepresentation(document) {}
  KOVARepType const& GetType() const override { return type; }
  // GetType returns a reference, so the type is static and outlives each Reader.
  static constexpr KOVARepType type{"Geometry"};
};

TEST(Representation, IsAnExporterOfItsDocumentOrOfNone) {
  KOVADocument document(KOVAUnit::Inch);
  Reader const reader(&document);
  KOVARepresentation const& representation = reader;
  EXPECT_TRUE(representation.IsExporter());
  EXPECT_EQ(representation.GetDocument(), &document);
  EXPECT_EQ(representation.GetType(), KOVARepType("Geometry"));
  EXPECT_FALSE(representation.GetType() == KOVARepType("Mesh"));
  EXPECT_EQ(Reader(nullptr).GetDocument(), nullptr);
}

}  // namespace
