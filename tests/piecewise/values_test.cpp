/*
 * Checks the value types and helper functions of the piecewise geometry code: points of any
 * dimension, parameter boxes, Bezier arrays, shared tolerances, integer functions and the
 * intersection of two lines. Where input is out of range, the tests count the reports a call makes
 * and also check its result, so a report must go with a defined value. The tolerance test changes
 * static state that outlives it, and ends on a StopEngine call that puts both values back.
 */
#include <limits>
#include <numeric>
#include <optional>

#include "piecewise/pieces.h"
#include "support/allocations.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::SizeIs;

TEST(GlibPoint, IsAVectorOfAnyDimension) {
  for (int const dim : {1, 4, 5, 9}) {
    SCOPED_TRACE(dim);
    std::vector<double> values(dim);
    std::iota(values.begin(), values.end(), 1);
    GLIB_Point const point = pointOf(values);
    GLIB_Point copy = point;
    copy[dim - 1] = 0;
    EXPECT_EQ(point[dim - 1], dim);
    // The coordinates are 1 to dim, so this is the sum of the first squares: for dim 4, 4 * 5 * 9
    // / 6 = 30.
    EXPECT_EQ(point * point, dim * (dim + 1) * (2 * dim + 1) / 6);
    EXPECT_EQ((point - copy).Length(), dim);
    EXPECT_EQ(((3 * point + point) / 2)[dim - 1], 2 * dim);
    copy = point;
    copy.Normalize();
    EXPECT_DOUBLE_EQ(copy[0], 1 / point.Length());
    // No tried dimension is 3, so setDim has to drop the old coordinates. Normalize must then
    // leave a zero vector alone, since a division by its length would give NaN.
    copy.setDim(3);
    copy.Normalize();
    EXPECT_THAT(copy.GetCoords(), ElementsAre(0, 0, 0));
  }
  EXPECT_THAT(GLIB_Point::VectorProduct(pointOf({1, 2, 3}), pointOf({4, 5, 6})).GetCoords(), ElementsAre(-3, 6, -3));
  EXPECT_EQ(textOf([](auto& out) { out << GLIB_Point() << pointOf({1, 2}); }), "1\t2\t");
}

TEST(GlibPoint, KeepsFourCoordinatesWithoutTheHeap) {
  GLIB_Point point = pointOf({1, 2, 3, 4});
  // The temporaries of the sum, the product and the difference count too, not just the assignment.
  EXPECT_EQ(allocationsOf([&] { point = (point + point) * 2 - GLIB_Point(4); }), 0);
}

TEST(GlibPoint, EqualsWithinAFixedDistance) {
  // Each coordinate is below 1e-6 in both checks, so only the distance tells them apart: 0.6e-6 *
  // sqrt(2) is about 0.85e-6, and 0.8e-6 * sqrt(2) about 1.13e-6.
  EXPECT_TRUE(pointOf({0.6e-6, 0.6e-6, 0}) == GLIB_Point(3));
  EXPECT_TRUE(pointOf({0.8e-6, 0.8e-6, 0}) != GLIB_Point(3));
}

TEST(GlibPoint, ConvertsOnlyToItsOwnDimension) {
  GLIB_Point const flat = KOVAPoint2D(1, 2);
  GLIB_Point const spatial = KOVAPoint3D(1, 2, 3);
  EXPECT_EQ(flat.getGkPt2(), KOVAPoint2D(1, 2));
  EXPECT_EQ(flat.getGkPt3(), KOVAPoint3D());
  EXPECT_EQ(spatial.getGkPt2(), KOVAPoint2D());
  EXPECT_EQ(spatial.getGkPt3(), KOVAPoint3D(1, 2, 3));
}

TEST(GlibPoint, ReportsOtherDimensionsAndStaysInBounds) {
  GLIB_Point wide(6);
  // The coordinates that both points have are still added, which the last check of this test sees
  // as 1 and 2.
  EXPECT_THAT(reportsOf([&] { wide += pointOf({1, 2}); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(wide * pointOf({3}), 3); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { wide[6] = 1; }), SizeIs(1));
  EXPECT_THAT(wide.GetCoords(), ElementsAre(1, 2, 0, 0, 0, 0));
}

TEST(GlibValues, KeepTheirLayouts) {
  // The arguments are two corners, not two intervals: both starts come first, then both ends.
  GLIB_UVBox const box(0, 10, 1, 20);
  EXPECT_EQ(box.m_UInterval.m_End, 1);
  EXPECT_EQ(box.m_VInterval.m_Start, 10);

  double const values[] = {1, 2, 3, 4};
  // The four values make two control points of two coordinates, so a point of dimension 3 is
  // refused and changes nothing.
  GLIB_Bez_CntrPts bezier(1, 2, values);
  EXPECT_FALSE(bezier.SetIthCtrlPt(GLIB_Point(3), 0));
  EXPECT_TRUE(bezier.SetIthCtrlPt(bezier.GetIthCtrlPt(0), 1));
  EXPECT_THAT(bezier.m_pCntrPts, ElementsAre(1, 2, 1, 2));
  EXPECT_THAT(GLIB_Bez_CntrMat(1, 1, 1, values).m_pCntrPts, ElementsAre(1, 2, 3, 4));
}

TEST(GlibShared, ResetsEachValueByItself) {
  GLIB_Shared::SetTol(0.01);
  GLIB_Shared::SetZero(1e-7);
  GLIB_Shared::ResetZero();
  EXPECT_EQ(GLIB_Shared::GetZero(), 1e-5);
  EXPECT_EQ(GLIB_Shared::GetTol(), 0.01);
  GLIB_Shared::SetZero(1e-7);
  GLIB_Shared::StopEngine();
  EXPECT_EQ(GLIB_Shared::GetZero(), 1e-5);
  EXPECT_EQ(GLIB_Shared::GetTol(), 0.001);
}

TEST(GlibShared, IntegerFunctionsAreExactAndNeverOverflow) {
  // Pascal's rule, up to the last row that fits an int: nCr(33, 16) is 1166803110, while nCr(34,
  // 17) would be 2333606220.
  for (int n = 2; n <= 33; ++n)
    for (int r = 1; r < n; ++r) EXPECT_EQ(nCr(n, r), nCr(n - 1, r - 1) + nCr(n - 1, r));
  EXPECT_THAT((std::vector{nCr(9, 0), nCr(10, 3), fact(0), fact(12)}), ElementsAre(1, 120, 1, 479001600));
  // The falling product 5 * 4 * 3 gives 60. An order above the degree gives 0, and a negative
  // order gives the degree itself.
  EXPECT_THAT((std::vector{deriv_fact(5, 0), deriv_fact(5, 3), deriv_fact(3, 4), deriv_fact(5, -2)}),
              ElementsAre(1, 60, 0, 5));
  EXPECT_THAT((std::vector{nCr(40, 20), fact(13), fact(500)}), testing::Each(std::numeric_limits<int>::max()));
  EXPECT_THAT(reportsOf([] { EXPECT_EQ(nCr(3, 5), 0); }), SizeIs(1));
  EXPECT_THAT(reportsOf([] { fact(-1); }), SizeIs(1));
}

TEST(Intersect3DLines, FindsTheMeetingPointOfLinesThatHaveOne) {
  // `p1` is relative to `p0`, and an empty `st` means that no meeting point may be found.
  struct Case {
    char const* name;
    KOVAPoint3D d0, p1, d1;
    std::optional<KOVAPoint2D> st;
  };
  Case const cases[] = {
      {"perpendicular", {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {{1, -1}}},
      {"dot product of 1", {2, 0, 0}, {1, 1, 0}, {0.5, 1, 0}, {{0.25, -1}}},
      {"oblique", {1, 2, 3}, {5, 1, 0}, {-1, 1, 2}, {{2, 3}}},
      {"1e-9 apart, in a nearly upright plane", {1, 0, 0}, {1, 2e-5 + 1e-9, 1}, {0, 2e-5, 1}, {{1, -1}}},
      {"skew", {1, 0, 0}, {1, 1, 5}, {0, 1, 0}, {}},
      {"parallel", {2, 0, 0}, {0, 1, 0}, {-3, 0, 0}, {}},
      {"nearly parallel", {1, 0, 0}, {0, 1, 0}, {1, 1e-3, 0}, {}},
      {"no direction", {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {}},
      {"short beside long", {1e3, 0, 0}, {1, 1, 0}, {0, 1e-6, 0}, {}},
  };
  for (Case const& lines : cases) {
    SCOPED_TRACE(lines.name);
    KOVAPoint3D const p0(1, -2, 4);
    // Values that no case expects, so the call must write both parameters even when it finds no
    // meeting point.
    double s = 9;
    double t = 9;
    GLIB_Point meeting(3);
    EXPECT_EQ(Intersect3DLines(p0, lines.d0, p0 + lines.p1, lines.d1, &s, &t, &meeting), lines.st.has_value());
    EXPECT_THAT(pointOf({s, t}), LiesAt(lines.st.value_or(KOVAPoint2D())));
    EXPECT_THAT(meeting, LiesAt(lines.st ? p0 + s * lines.d0 : KOVAPoint3D()));
  }
}

}  // namespace
