/*
 * Checks points, weighted points, their dimension-free base, transformations and boxes. A weighted
 * point stores its coordinates already multiplied by the weight, so the tests separate operations
 * on the stored numbers from those on the Cartesian position. Transformations are checked on
 * positions, vectors and weighted points, and then by their inverses.
 */
#include "support/points.h"

#include <memory>

#include "kova/base/KOVABox.h"

#include "support/reports.h"

namespace {

constexpr double rounding = 1e-14;

TEST(Point, NormalizesAndFindsAPerpendicular) {
  EXPECT_EQ(KOVAPoint3D().Normalize(), KOVAPoint3D());
  EXPECT_EQ(cross({1, 0, 0}, {0, 1, 0}), KOVAPoint3D(0, 0, 1));
  // The vector of length 1e-20 rules out an absolute threshold for zero: it must still give a unit
  // vector, whereas the exact zero vector stays zero.
  for (KOVAPoint3D const& v : {KOVAPoint3D(0, 0, 5), {1, 1, 1}, {-3, 1e-9, 2}, {1e-20, 0, 0}}) {
    EXPECT_NEAR(v.Normalize().Length(), 1, rounding);
    EXPECT_NEAR(v.Orthogonalize().Length(), 1, rounding);
    EXPECT_NEAR(v.Orthogonalize() * v.Normalize(), 0, rounding);
  }
}

TEST(WeightPoint, StoresWeightedCoordinatesAndMeasuresCartesianOnes) {
  KOVAWeightPoint3D const point({3, 0, 4}, 2, true);
  EXPECT_EQ(point, KOVAWeightPoint3D({6, 0, 8}, 2, false));
  EXPECT_EQ(point[3], 2);
  // Length measures the stored (6, 0, 8), hence 10, while DistanceTo divides by the weights first
  // and finds 5 for the same point.
  EXPECT_EQ(point.Length(), 10);
  EXPECT_EQ((point * -3).GetCoords(), KOVAPoint3D(3, 0, 4));
  EXPECT_EQ(point.DistanceTo(KOVAWeightPoint3D({}, 7, true)), 5);
  EXPECT_TRUE(point.IsWithinTolerance(point * 5, 0));
  EXPECT_EQ(KOVAWeightPoint3D().GetWeight(), 0);

  KOVAWeightPoint3D moved = point;
  // A new weight leaves the stored coordinates alone, so the Cartesian position moves from (3, 0,
  // 4) to (1.5, 0, 2).
  moved.SetWeight(4);
  EXPECT_EQ(moved, KOVAWeightPoint3D({6, 0, 8}, 4, false));
  moved.SetWeightedCoords({1, 2, 3});
  EXPECT_EQ(moved, KOVAWeightPoint3D({1, 2, 3}, 4, false));
}

// Through the base class the stored triple runs (6, 8, 2), (12, 16, 4), (3, 4, 1), then (-3, -4,
// -1) and back by the negation. The weight takes part in every step, and the printed text shows it
// last.
TEST(DimensionFreePoint, ActsOnTheWholeConcretePoint) {
  KOVAWeightPoint2D const source({3, 4}, 2, true);
  std::unique_ptr<KOVAPoint> const point = std::make_unique<KOVAWeightPoint2D>();
  *point = source;
  *point += source;
  *point /= 4;
  EXPECT_EQ(dynamic_cast<KOVAWeightPoint2D&>(*point), source / 2);
  EXPECT_EQ(point->Length(), 5);
  EXPECT_EQ(point->DistanceTo(KOVAWeightPoint2D({3, 1}, 9, true)), 3);
  *point -= source;
  point->Negate();
  EXPECT_EQ(textOf([&](auto& out) { out << *point; }), "(3, 4, 1)");
}

TEST(Morph, RotatesRightHandedAndMultipliesInOrder) {
  KOVAMorph3D const turn({0, 0, 9}, Gk_Def::KOVAPI / 2);
  // The leftmost morph acts first. The position goes (1, 0, 3), (2, 0, 3), (0, 2, 3), (0, 4, 6);
  // the vector skips the translation and ends at (0, 2, 6). The axis of length 9 must not scale
  // anything.
  KOVAMorph3D const morph = KOVAMorph3D(KOVAPoint3D(1, 0, 0)).multiply(turn).multiply(KOVAMorph3D(2.0));
  KOVAPoint3D position(1, 0, 3);
  KOVAPoint3D vector = position;
  KOVAWeightPoint3D weighted(position, -0.5, true);
  position.Transform(morph, false);
  vector.Transform(morph, true);
  weighted.Transform(morph, false);
  EXPECT_THAT(position, IsNear(KOVAPoint3D(0, 4, 6), rounding));
  EXPECT_THAT(vector, IsNear(KOVAPoint3D(0, 2, 6), rounding));
  EXPECT_THAT(weighted, IsNear(KOVAWeightPoint3D(position, -0.5, true), rounding));
  EXPECT_EQ(morph.scaleFactor(), 2);
  // An axis of length zero names no direction, so the result is the identity whatever the angle.
  EXPECT_EQ(KOVAMorph3D(KOVAPoint3D(), 1).mapPoint({1, 2, 3}), KOVAPoint3D(1, 2, 3));
}

TEST(Morph, InverseUndoesAnyRegularMorph) {
  KOVAAffine3D shear;
  // This column is neither of unit length nor perpendicular to the others, so a transposed matrix
  // would not pass for the inverse.
  shear.SetColumn(1, {0.5, 2, -1});
  KOVAPoint3D const point(0.3, -2, 1);
  for (KOVAMorph3D const& morph : {sampleSimilarity(), sampleMirror(), KOVAMorph3D(shear, {1, 2, 3}, 4)})
    EXPECT_THAT(morph.inverse().mapPoint(morph.mapPoint(point)), IsNear(point, rounding));

  KOVAAffine2D skew;
  skew.SetColumn(0, {2, 1});
  KOVAMorph2D const flat(skew, {1, 1}, 3);
  EXPECT_THAT(flat.inverse().mapPoint(flat.mapPoint({1, 2})), IsNear(KOVAPoint2D(1, 2), rounding));
}

TEST(Affine, ActsByItsColumnsAndIsReadByRows) {
  KOVAAffine2D skew;
  skew.SetColumn(1, {2, 3});
  KOVAPoint2D point(1, 10);
  point.Transform(skew);
  EXPECT_EQ(point, KOVAPoint2D(21, 30));
  // The row of a planar map still has three entries, so the buffer must hold three; the last one
  // is 0.
  double row[3];
  skew.GetRow(0, row);
  EXPECT_THAT(row, testing::ElementsAre(1, 2, 0));
}

TEST(Morph, KeepsAMirrorInTheAffinePart) {
  EXPECT_FALSE(sampleSimilarity().isMirror());
  EXPECT_TRUE(sampleMirror().isMirror());
  EXPECT_FALSE(sampleMirror().multiply(sampleMirror()).isMirror());

  // A negative scale is split: its size becomes the scale factor and its sign goes into the affine
  // part, which in three dimensions makes a mirror.
  KOVAMorph3D const throughOrigin(-2.0);
  EXPECT_TRUE(throughOrigin.isMirror());
  EXPECT_EQ(throughOrigin.scaleFactor(), 2);
  EXPECT_EQ(throughOrigin.mapPoint({1, 2, 3}), KOVAPoint3D(-2, -4, -6));
}

TEST(Box, StartsEmptyAndTakesInNothingElse) {
  KOVABox2D box;
  EXPECT_TRUE(box.isEmpty());
  // The first point must become both corners. Had the empty box counted as the origin, the low
  // corner would stay at (0, 0).
  box.ExtendTo({3, 5});
  box.ExtendTo({4, 2});
  EXPECT_EQ(box.low(), KOVAPoint2D(3, 2));
  EXPECT_EQ(box.high(), KOVAPoint2D(4, 5));

  EXPECT_TRUE(box.Set({7, 7}, {8, 9}, 0).IsSuccess());
  EXPECT_EQ(box.low(), KOVAPoint2D(7, 7));
  // The low x exceeds the high x by 1, more than the 0.5 allowed. The failure empties the box and
  // does not keep the former corners.
  EXPECT_FALSE(box.Set({1, 0}, {0, 1}, 0.5).IsSuccess());
  EXPECT_TRUE(box.isEmpty());
}

}  // namespace
