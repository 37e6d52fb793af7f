/*
 * Tests how polygons and nets share, copy and change their points, with contents written as
 * strings of digits. A digit is the weight of a point at one fixed position, so sums and multiples
 * of points read as sums and multiples of digits. expectChange runs one change on a polygon and on
 * a net with a point per row, and looks at the result through a second handle. The remaining tests
 * cover what differs between the two, above all rows that hold the same points.
 */
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "kova/foundation/KOVAPolygonNet.h"
#include "kova/foundation/control_item.h"

#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::SizeIs;

/// The point that a digit stands for. Its weight is that digit, so 0 is the zero point.
KOVAWeightPoint3D pointOf(int digit) { return {{1, 2, 3}, 1.0 * digit, true}; }

KOVAPolygonWeight3D polygonOf(std::string const& digits) {
  KOVAPolygonWeight3D polygon;
  for (char const digit : digits) polygon.add(pointOf(digit - '0'));
  return polygon;
}

// Reads a weight back as a digit and compares the whole point with the one that digit stands for,
// so a wrong position or a fractional weight gives "?". A weight of 10 or more would take two
// characters, which is why the expected results stay below 10.
std::string digitsOf(KOVAPolygonWeight3D const& polygon) {
  std::string digits;
  for (KOVAWeightPoint3D const& point : polygon) {
    int const digit = static_cast<int>(point.GetWeight());
    digits += point == pointOf(digit) ? std::to_string(digit) : "?";
  }
  return digits;
}

/// A net with a row of one point for each digit.
KOVAPolygonNetWeight3D netOf(std::string const& digits) {
  // One row of points becomes a single column, so an operation on rows acts on the digits one by
  // one.
  return KOVAPolygonNetWeight3D{polygonOf(digits)}.transposed();
}

/// The rows one after the other, with 0 for an empty one.
std::string digitsOf(KOVAPolygonNetWeight3D const& net) {
  std::string digits;
  // Rows gained by growing a net have no points, whereas a polygon gains zero points. Writing both
  // as 0 lets one expected string serve for the two.
  for (KOVAPolygonWeight3D const& row : net) digits += row.empty() ? "0" : digitsOf(row);
  return digits;
}

/// Expects `change` to take a polygon and a net from `before` to `after`, for their sharers but not for a `Copy`.
template <class Change>
void expectChange(std::string const& before, Change change, std::string const& after) {
  auto const check = [&](auto sequence) {
    // The result is read through this handle, so a change that moved the sequence to storage of
    // its own would fail. Copy has to come before the change, since it must keep the old contents.
    auto const sharer = sequence;
    auto const own = sequence.Copy();
    change(sequence);
    EXPECT_EQ(digitsOf(sharer), after) << "from " << before;
    EXPECT_EQ(digitsOf(own), before);
  };
  check(polygonOf(before));
  check(netOf(before));
}

TEST(PolygonsAndNets, AreReshapedInPlace) {
  auto const grow = [](auto& s) { EXPECT_TRUE(s.frontGrow(2) && s.endGrow(1)); };
  // Counts of zero and below succeed and do nothing.
  auto const idle = [](auto& s) {
    EXPECT_TRUE(s.frontGrow(0) && s.endGrow(-1) && s.frontShrink(-1) && s.endShrink(0));
  };
  auto const open = [](auto& s) { s.makeOpen(1, 2); };
  auto const reverse = [](auto& s) { s.reverse(); };
  // The arguments refer to elements of the sequence that is growing, so they must outlast a move
  // of its storage. From "123" the first call gives "1231" and the second puts the 3 at index 1.
  auto const repeatOwn = [](auto& s) {
    s.add(s[0]);
    s.insert(1, s[2]);
  };
  expectChange("12", grow, "00120");
  expectChange("", grow, "000");
  expectChange("12", idle, "12");
  expectChange("12345", open, "23");
  expectChange("123", reverse, "321");
  expectChange("1234", reverse, "4321");
  expectChange("123", repeatOwn, "13231");
}

TEST(PolygonsAndNets, ContinuePeriodicallyHoweverShortThePeriod) {
  auto const twoOfThree = [](auto& s) { s.makePeriodic(2, 3); };
  // Five more at either end is beyond the period of 3, so added elements serve as sources in turn:
  // index -4 repeats -1, which repeats 2.
  auto const fiveOfThree = [](auto& s) { s.makePeriodic(5, 3); };
  expectChange("12345", twoOfThree, "231234534");
  expectChange("12312312", fiveOfThree, "231231231231231231");
}

TEST(PolygonsAndNets, ArithmeticActsOnWeightsToo) {
  // Adding a sequence to itself must read and write the same points without mixing them up. The
  // digit 1 goes to 2, 3 and back to 2.
  auto const addAndSubtract = [](auto& s) {
    auto const old = s.Copy();
    s += s;
    s += old;
    s -= old;
  };
  auto const scale = [](auto& s) { (s *= 3) /= 2; };
  // One factor belongs to one point, or to one row of a net: 2 · 1 / 2 = 1, 4 · 4 / 2 = 8 and 6 ·
  // 3 / 9 = 2.
  auto const scaleEach = [](auto& s) { (s *= {1.0, 4.0, 3.0}) /= {2.0, 2.0, 9.0}; };
  // The unary minus changes its operand in place and returns it. The factors -1, -2, -1 and 1 / -1
  // together make 2.
  auto const negateTwice = [](auto& s) {
    EXPECT_EQ(&-s, &s);
    s *= -2;
    s.Negate();
    s /= -1;
  };
  expectChange("123", addAndSubtract, "246");
  expectChange("246", scale, "369");
  expectChange("246", scaleEach, "182");
  expectChange("123", negateTwice, "246");
}

TEST(PolygonsAndNets, TooFewFactorsAreReportedAndNotOverrun) {
  auto const scale = [](auto& s) { EXPECT_THAT(reportsOf([&] { s *= {2.0, 2.0}; }), SizeIs(1)); };
  auto const divide = [](auto& s) { EXPECT_THAT(reportsOf([&] { s /= {2.0, 2.0}; }), SizeIs(1)); };
  // The two factors given are applied, and the third point keeps its value.
  expectChange("123", scale, "243");
  expectChange("243", divide, "123");
}

TEST(PolygonsAndNets, AreComparedByPositionWithATolerance) {
  auto const at = [](double x, double weight) { return KOVAWeightPoint2D({x, 1}, weight, true); };
  KOVAPolygonWeight2D const closed{at(0, 1), at(1, 1), at(0.5e-6, 3)};
  // The last points of the two polygons are 1.5e-6 apart, between the two tolerances used below.
  // The weights differ throughout and play no part.
  KOVAPolygonWeight2D const open{at(0, 2), at(1, 2), at(2e-6, 2)};
  // A negative count gives an empty polygon. It matches itself, but not a longer one however large
  // the tolerance.
  KOVAPolygonWeight2D const none(-2, at(0, 1));
  EXPECT_TRUE(closed.isClosed());
  EXPECT_FALSE(open.isClosed() || none.isClosed());
  EXPECT_TRUE(closed.IsWithinTolerance(open, 2e-6) && none.IsWithinTolerance(none, 0));
  EXPECT_FALSE(closed.IsWithinTolerance(open, 1e-6) || none.IsWithinTolerance(open, 1));

  KOVAPolygonNetWeight2D const tube{closed, open, closed};
  KOVAPolygonNetWeight2D const sheet{closed, open, open};
  EXPECT_TRUE(tube.isClosed());
  EXPECT_FALSE(sheet.isClosed() || KOVAPolygonNetWeight2D().isClosed());
  EXPECT_TRUE(tube.IsWithinTolerance(sheet, 2e-6));
  EXPECT_FALSE(tube.IsWithinTolerance(sheet, 1e-6) || KOVAPolygonNetWeight2D().IsWithinTolerance(tube, 1));
  EXPECT_FALSE(closed == closed || tube == tube);
}

TEST(Polygon, OperatorsAndBlendsLeaveTheirOperandsAlone) {
  KOVAPolygonWeight3D const a = polygonOf("468");
  KOVAPolygonWeight3D const b = polygonOf("121");
  EXPECT_EQ(digitsOf(a + b), "589");
  EXPECT_EQ(digitsOf(a - b), "347");
  EXPECT_EQ(digitsOf(2 * b * 2), "484");
  EXPECT_EQ(digitsOf(a / 2), "234");
  // The first digit is 0.5 · 4 + 3 · 1 - 1 · 1 = 4.
  EXPECT_EQ(digitsOf(kova::blend(0.5, a, 3, b, -1, b)), "476");
  // The 8 has no partner in the shorter polygon and is kept, with one report.
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(digitsOf(a + polygonOf("11")), "578"); }), SizeIs(1));
  EXPECT_EQ(digitsOf(a) + digitsOf(b), "468121");
}

TEST(Polygon, TakesThroughItsInterfaceEvenAPointOfItsOwn) {
  KOVAPolygonWeight3D const sharer = polygonOf("12");
  KOVAPolygonWeight3D polygon = sharer;
  KOVAPolygon& any = polygon;
  // Enough to move the storage at least once while the point that is added lies in it.
  for (int i = 0; i < 20; ++i) any.add(any.GetPoint(any.size() - 2));
  EXPECT_EQ(digitsOf(sharer), "1212121212121212121212");
}

TEST(Net, SharesAnArrayOfRowsAndTheirPoints) {
  KOVADynamicArray<KOVAPolygonWeight3D> const rows{polygonOf("12"), polygonOf("34")};
  KOVAPolygonWeight3D const second = rows[1];
  KOVAPolygonNetWeight3D net(rows);
  EXPECT_TRUE(net.isShared());
  net[0][1] = pointOf(7);
  net[1][0] = pointOf(5);
  // Writing through the net reaches the array and a row taken from it earlier. After detach the
  // net has its own points, so the 9 stays out of rows.
  EXPECT_EQ(digitsOf(rows[0]) + digitsOf(second), "1754");
  net.detach();
  net[0][0] = pointOf(9);
  EXPECT_EQ(digitsOf(net) + digitsOf(rows[0]), "975417");
}

TEST(Net, RowsShareTheirPointsUnlessMadeApart) {
  KOVAPolygonWeight3D const row = polygonOf("12");
  KOVAPolygonNetWeight3D alike(3, row);
  KOVAPolygonNetWeight3D own = alike.Copy();
  KOVAPolynetWeightPoint3D filled(2, 3, pointOf(1));
  KOVAPolygonNetWeight3D grown;
  grown.endGrow(2);
  EXPECT_TRUE(alike.isShared());
  EXPECT_FALSE(own.isShared() || filled.isShared());

  // Three rows and the polygon they were made from are one set of points, so this one write shows
  // four times.
  alike[0][0] = pointOf(7);
  own[0][1] = filled[0][1] = pointOf(9);
  grown[1].add(pointOf(5));
  EXPECT_EQ(digitsOf(alike) + digitsOf(row), "72727272");
  EXPECT_EQ(digitsOf(own), "191212");
  EXPECT_EQ(digitsOf(filled), "191111");
  EXPECT_EQ(digitsOf(grown), "05");
}

TEST(Net, ChangesPointsOnceHoweverManyRowsHoldThem) {
  using Net = KOVAPolygonNetWeight3D;
  KOVAMorph3D const morph = sampleSimilarity();
  std::vector<std::function<void(Net&)>> const changes = {
      [&](Net& net) { net.Transform(morph, false); },
      [&](Net& net) { net.Transform(morph.affine()); },
      [](Net& net) { net.Negate(); },
      [](Net& net) { net *= 3; },
      [](Net& net) { net /= 3; },
      [](Net& net) { net.reverseEachRow(); },
  };
  for (auto const& change : changes) {
    Net wrapped{polygonOf("12"), polygonOf("34"), polygonOf("56")};
    // One row more at either end gives 56, 12, 34, 56, 12, where equal rows share storage. A loop
    // that changed the points once per row would triple the 5 to 45 instead of 15, and would undo
    // a negation or a reversal.
    wrapped.makePeriodic(1, 3);
    ASSERT_EQ(wrapped[0].data(), wrapped[3].data());
    Net apart = wrapped.Copy();
    change(wrapped);
    change(apart);
    // Rules out a change that did nothing, for which the comparison below would pass.
    EXPECT_NE(apart[0][0], pointOf(5));
    for (int i = 0; i < apart.size(); ++i) EXPECT_THAT(wrapped[i], ElementsAre(apart[i][0], apart[i][1]));
  }
}

TEST(Net, TransformsPositionsOrVectors) {
  KOVAMorph3D const morph = sampleSimilarity();
  KOVAPoint3D const p = pointOf(2).GetCoords();
  for (bool const isVector : {false, true}) {
    KOVAPolygonNetWeight3D net{polygonOf("22")};
    net.Transform(morph, isVector);
    // The image is taken at the Cartesian position and the weight of 2 is kept.
    KOVAWeightPoint3D const image(isVector ? morph.mapVector(p) : morph.mapPoint(p), 2, true);
    EXPECT_THAT(net[0], Each(IsNear(image, 1e-13)));
  }
}

TEST(PolygonsAndNets, DumpUnderTheirClassNames) {
  // The margin is written after the dump and must add nothing, so indentation left behind by a
  // nested row would show.
  auto const text = [](auto const& sequence) { return textOf([&](auto& out) { out << sequence << out.margin; }); };
  EXPECT_EQ(text(KOVAPolygon2D{{1, 2}, {3, 4}}), "#KOVAPolygon2D : 2\n  (1, 2)\n  (3, 4)\n");
  EXPECT_EQ(text(KOVAPolygon3D()), "#KOVAPolygon3D : 0\n");
  EXPECT_EQ(text(KOVAPolygonNetWeight2D(1, {})), "#KOVAPolygonNetWeight2D : 1\n  #  KOVAPolygonWeight2D : 0\n\n");
  EXPECT_EQ(text(netOf("1")), "#KOVAPolygonNetWeight3D : 1\n  #  KOVAPolygonWeight3D : 1\n    (1, 2, 3, 1)\n\n");
}

}  // namespace
