#include <gtest/gtest.h>

#include "kova/exchange/KOVADocument.h"
#include "kova/exchange/KOVAIdentifier.h"

namespace {

TEST(Document, GivesItsUnitOnlyWhenItHasOne) {
  KOVAUnit unit = KOVAUnit::Unknown;
  EXPECT_TRUE(KOVADocument(KOVAUnit::Foot).GetUnit(unit).IsSuccess());
  EXPECT_FALSE(KOVADocument().GetUnit(unit).IsSuccess());
  EXPECT_EQ(unit, KOVAUnit::Foot);
}

TEST(Identifier, IsValidWithAnObjectAndKeepsItsCastAlive) {
  int object = 0;
  KOVAIdentifierCastHandle const cast = new KOVAIdentifierCast;
  KOVAIdentifier identifier(&object, "Number", nullptr, "int", cast);
  EXPECT_TRUE(identifier.IsValid());
  EXPECT_EQ(cast->referenceCount(), 2);
  identifier = KOVAIdentifier();
  EXPECT_FALSE(identifier.IsValid());
  EXPECT_EQ(cast->referenceCount(), 1);
}

}  // namespace
