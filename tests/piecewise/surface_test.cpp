/*
 * Checks what a surface of patches answers by itself: the patch at a parameter, points and
 * derivatives, iso curves, closed borders, the record of a part and the continuity file. Most
 * tests use one of two shapes over the same joints, a roof whose values can be worked out by hand
 * and a torus whose patches can be pushed apart. Both are built through surfaceOf, which passes
 * newly allocated patches in slots ordered by u first and then v. Where a request must be refused,
 * the test also counts the reports it causes.
 */
#include <array>
#include <cmath>

#include "kova/piecewise/glib_bs_surf.h"

#include "piecewise/patches.h"
#include "support/allocations.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::SizeIs;

// The steps are unequal, so that a mistaken patch or a missing scale factor shows in the results.
// Five joints allow at most four patches each way.
constexpr std::array<double, 5> joints{-1, 0.5, 1, 4, 4.5};

// The order is u start, v start, u end, v end, so cell(2, 0) is {1, -1, 4, 0.5}.
GLIB_UVBox cell(int i, int j) { return {joints[i], joints[j], joints[i + 1], joints[j + 1]}; }

/// A roof over x = u and y = v, whose slope is 1 + i along row i.
GLIB_PP_Surf roof(int numU = 3, int numV = 2) {
  return surfaceOf(numU, numV, [](int i, int j) {
    // Height gained over width gives the slopes: 1.5 / 1.5 = 1, 1 / 0.5 = 2 and 9 / 3 = 3. Four
    // heights allow at most three rows.
    std::array<double, 4> const heights{0, 1.5, 2.5, 11.5};
    return bezierPatch(1, 1, cell(i, j),
                       [&](int a, int b) { return KOVAPoint3D(joints[i + a], joints[j + b], heights[i + a]); });
  });
}

/// Four by three biquadratic patches round a torus, each off by up to `noise`, and the last row by `bulge` in its
/// middle.
GLIB_PP_Surf torus(double noise, double bulge = 0, bool rational = false) {
  return surfaceOf(4, 3, [=](int i, int j) {
    return bezierPatch(2, 2, cell(i, j), [=](int a, int b) {
      // A patch covers a quarter turn in u and a third in v, so the last border falls on the first
      // one in both directions.
      double const u = (2 * i + a) * pi / 4, v = (2 * j + b) * pi / 3;
      // The sine depends on the patch as well as the point, so two patches place a common border
      // point differently and leave a gap for the surface to close.
      double const radius = 3 + std::cos(v) + noise * std::sin(1 + 7 * i + 3 * j + 5 * a + 11 * b);
      // Lifts a single control point, the middle one on the last border in u of patch (3, 2).
      double const height = std::sin(v) + (i == 3 && a == 2 && j == 2 && b == 1 ? bulge : 0);
      std::vector<double> point{radius * std::cos(u), radius * std::sin(u), height};
      // The fourth value is what makes bezierPatch build a rational patch.
      if (rational) point.push_back(a == 1 ? 0.8 : 1);
      return pointOf(point);
    });
  });
}

TEST(PiecewiseSurface, FindsTheLaterPatchOnAJointAndTheNearestOutside) {
  GLIB_PP_Surf const surface = roof();
  std::vector<int> rows;
  for (double const u : {-9.0, -1.0, 0.4999999, 0.5, 1.0, 4.0, infinity}) rows.push_back(surface.GetUPatchIndex(u));
  // There is no tolerance here: 0.4999999 is still in row 0, while 0.5 belongs to row 1. The end
  // at 4 has no later row and stays in the last.
  EXPECT_THAT(rows, ElementsAre(0, 0, 0, 1, 2, 2, 2));
  EXPECT_EQ(surface.GetVPatchIndex(7), 1);
  EXPECT_THAT(surface.GetUVBox().m_UInterval, testing::FieldsAre(-1, 4));
  EXPECT_THAT(surface.GetUVBox().m_VInterval, testing::FieldsAre(-1, 1));
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(surface.GetPatch(3, 0), nullptr); }), SizeIs(1));
}

TEST(PiecewiseSurface, EvaluatesWithoutTheHeap) {
  GLIB_PP_Surf const surface = roof();
  std::array<double, 3> point{}, normal{};
  // Made before the measurement, so that only the evaluations themselves are counted.
  GLIB_Point du(3), dv(3);
  auto const evaluate = [&] {
    surface.Eval(0.75, 0, point.data());
    surface.EvalNormal(0.75, 0, normal.data());
    surface.EvalUDeriv(0.75, 0, 1, &du);
    surface.EvalVDeriv(0.75, 0, 1, &dv);
  };
  EXPECT_EQ(allocationsOf(evaluate), 0);
  // Row 1 starts at u = 0.5 with height 1.5 and slope 2, so the height at 0.75 is 1.5 + 0.25 * 2 =
  // 2.
  EXPECT_THAT(GLIB_Point(3, point.data()), LiesAt(pointOf({0.75, 0, 2})));
  EXPECT_THAT(GLIB_Point(3, normal.data()), LiesAt(KOVAPoint3D(-2, 0, 1).Normalize()));
  // Derivatives refer to a patch's own range from 0 to 1, so they carry its width: (1, 0, 2) * 0.5
  // in u and (0, 1, 0) * 1.5 in v.
  EXPECT_THAT(du, LiesAt(pointOf({0.5, 0, 1})));
  EXPECT_THAT(dv, LiesAt(pointOf({0, 1.5, 0})));
}

TEST(PiecewiseSurface, IsoCurvesComeFromTheNearestRowAndFollowATransform) {
  GLIB_PP_Surf surface = roof();
  surface.apply(sampleMirror());
  auto const image = [](double x, double y, double z) { return LiesAt(sampleMirror().mapPoint({x, y, z})); };
  EXPECT_THAT(take(surface.MakeCrvVIsoparam(0.7))->Eval(2), image(2, 0.7, 5.5));
  // Just behind a joint the row before it is extended: slope 1 gives 1.500005, where row 1 would
  // give 1.50001.
  EXPECT_THAT(take(surface.MakeCrvUIsoparam(0.500005))->Eval(0.7), image(0.500005, 0.7, 1.500005));
  // Outside the surface the border row is extended by its own slope: 11.5 + 0.0005 * 3 = 11.5015,
  // and -1 at u = -2.
  EXPECT_THAT(take(surface.MakeCrvUIsoparam(4.0005))->Eval(0.7), image(4.0005, 0.7, 11.5015));
  EXPECT_THAT(take(surface.MakeCrvUIsoparam(-2))->Eval(0.7), image(-2, 0.7, -1));
}

TEST(PiecewiseSurface, IsWatertightAfterConstruction) {
  for (bool const rational : {false, true}) {
    // The noise opens gaps far wider than the 1e-12 asked for below, so the constructor has to
    // join the borders.
    GLIB_PP_Surf const surface = torus(2e-4, 0, rational);
    EXPECT_TRUE(surface.IsUClosed() && surface.IsVClosed());
    EXPECT_FALSE(surface.IsUPeriodic() || surface.IsVPeriodic());
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(testing::Message() << "patch " << i << ", " << j);
        GLIB_PP_Patch const& patch = *surface.GetPatch(i, j);
        // The remainder leads from the last patch back to the first, so the closing seam is
        // checked like the other joints.
        GLIB_PP_Patch const& inU = *surface.GetPatch((i + 1) % 4, j);
        GLIB_PP_Patch const& inV = *surface.GetPatch(i, (j + 1) % 3);
        EXPECT_LT(patch.FindDistAdjPatchAtPrmInU(&inU), 1e-12);
        EXPECT_LT(patch.FindDistAdjPatchAtPrmInV(&inV), 1e-12);
      }
  }
}

TEST(PiecewiseSurface, StaysOpenUnlessItsBordersMeetAtThreePoints) {
  EXPECT_FALSE(roof().IsUClosed() || roof().IsVClosed());
  GLIB_PP_Surf const bulging = torus(0, 0.1);
  EXPECT_FALSE(bulging.IsUClosed());
  // The raised middle point counts with 2 * 0.4 * 0.6 = 0.48 at 0.4 and 0.6 of the border, which
  // makes 0.048 of the bulge of 0.1.
  EXPECT_NEAR(bulging.GetPatch(3, 2)->FindDistAdjPatchAtPrmInU(bulging.GetPatch(0, 2)), 0.048, 1e-12);
  // Without any extent in u the two borders coincide, but that does not make the surface closed.
  EXPECT_FALSE(surfaceOf(1, 1, [](int, int) { return flatPatch({}, {}, {0, 1, 0}); }).IsUClosed());
}

TEST(PiecewiseSurface, PassesOverEmptySlots) {
  GLIB_PP_Surf const whole = roof();
  std::array<GLIB_PP_Patch*, 6> slots{};
  // Slot n is patch (n / 2, n % 2), so (0, 0) and (2, 1) stay empty. The patches are copied
  // because `whole` keeps its own.
  for (int const n : {1, 2, 3, 4}) slots[n] = new GLIB_PP_Patch(*whole.GetPatch(n / 2, n % 2));
  GLIB_PP_Surf surface(3, 2, slots.data());
  surface.apply(KOVAMorph3D(2.0));
  EXPECT_EQ(surface.GetUPatchIndex(0.75), 1);
  EXPECT_THAT(pointAt(surface, 0.75, 0.75), LiesAt(pointOf({1.5, 1.5, 4})));
  EXPECT_EQ(surface.Eval(3, 0.75), nullptr);
  EXPECT_EQ(take(surface.MakeCrvVIsoparam(0.75))->GetArc(2), nullptr);
  // The part includes the empty slot (2, 1), so it is refused as a whole.
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(surface.GetBsSurf(0.5, 0.5, 4, 1), nullptr); }), SizeIs(1));
}

void expectNoAnswers(GLIB_PP_Surf const& surface) {
  GLIB_Point point(3);
  EXPECT_EQ(surface.NumU() + surface.NumV(), 0);
  EXPECT_EQ(surface.Eval(0, 0), nullptr);
  // This overload answers with a status, where 1 means failure, while the one above returns null.
  EXPECT_EQ(surface.Eval(0, 0, point.GetCoords().data()), 1);
  EXPECT_FALSE(surface.EvalUDeriv(0, 0, 1, &point) || surface.EvalVDeriv(0, 0, 1, &point));
  EXPECT_THAT(surface.EvalNormal(0, 0), LiesAt(GLIB_Point(3)));
  EXPECT_EQ(surface.MakeCrvUIsoparam(0), nullptr);
  EXPECT_THAT(surface.GetUVBox().m_VInterval, testing::FieldsAre(0, 0));
  EXPECT_EQ(surface.GetBsSurf(0, 0, 1, 1), nullptr);
  EXPECT_EQ(surface.GetGkBsSurf(1e-9, true).uSize(), 0);
}

TEST(PiecewiseSurface, WithoutPatchesHasNoAnswers) {
  // One report covers the construction and all the questions that follow. The surface counts no
  // patches, although 2 by 2 were announced.
  EXPECT_THAT(reportsOf([] { expectNoAnswers(GLIB_PP_Surf(2, 2, nullptr)); }), SizeIs(1));
  expectNoAnswers(GLIB_PP_Surf(KOVABSplineNetDef3D()));

  Gk_Partition const quadratic(2, {{0, 2}, {1, 2}}, Gk_Def::FuzzKnot), constant(0, {{0, 1}, {1, 1}}, Gk_Def::FuzzKnot);
  KOVAPolynetWeightPoint3D const points(3, 2, KOVAWeightPoint3D(1.0));
  // Two quadratic directions with a single span need 3 by 3 points, but there are 3 by 2.
  expectNoAnswers(GLIB_PP_Surf({quadratic, quadratic, points, false, false}));
  // Degree 0 in v is not accepted from a net either.
  expectNoAnswers(GLIB_PP_Surf({quadratic, constant, points, false, false}));
}

TEST(PiecewiseSurface, RecordHasABlockOfTheHighestDegreesForEachPatch) {
  GLIB_PP_Surf const surface = surfaceOf(2, 3, [](int i, int j) {
    // Only patch (1, 1) is cubic in u; the others have to be raised to its degree.
    int const p = i == 1 && j == 1 ? 3 : 1;
    return bezierPatch(p, 0, cell(i, j), [=](double a, int) { return KOVAPoint3D(i + a / p, 0, 0); });
  });
  auto const record = take(surface.GetBsSurf(-1, -1, 1, 4));
  EXPECT_THAT(record->m_pUKnots, ElementsAre(-1, 0.5, 1));
  // Degree 3 with multiplicities 4, 3 and 4 makes 11 - 4 = 7 points in u. In v degree 0 is raised
  // to 1, which makes 6 - 2 = 4.
  EXPECT_THAT(record->m_pUKnotMult, ElementsAre(4, 3, 4));
  EXPECT_THAT(record->m_pVKnotMult, ElementsAre(2, 1, 1, 2));
  ASSERT_THAT(record->m_pCtrlPts, SizeIs(7 * 4 * 3));
  // v runs fastest, so n / 4 is the index in u, and x rises by a third from 0 to 2.
  for (int n = 0; n < 7 * 4; ++n) EXPECT_NEAR(record->m_pCtrlPts[3 * n], (n / 4) / 3.0, 1e-12);
}

TEST(PiecewiseSurface, RecordSnapsBoundsToJointsAndRefusesEmptyParts) {
  GLIB_PP_Surf const surface = roof();
  EXPECT_THAT(take(surface.GetBsSurf(0.5, -1, 1, 1))->m_pUKnots, ElementsAre(0.5, 1));
  // Without snapping there would be four knots, 0.499995, 0.5, 1 and 1.000005.
  EXPECT_THAT(take(surface.GetBsSurf(0.499995, -1, 1.000005, 1))->m_pUKnots, SizeIs(2));
  // Refused are reversed and empty parts, one whose bounds both snap to 1, bounds beyond -1 or 4,
  // and a bound that is no number.
  for (auto const& [start, end] : {std::pair(2.0, 1.5), {1, 1}, {0.999999, 1.000001}, {-2, 0}, {0, 5}, {notANumber, 1}})
    EXPECT_THAT(reportsOf([&, a = start, b = end] { EXPECT_EQ(surface.GetBsSurf(a, -1, b, 1), nullptr); }), SizeIs(1));
}

TEST(PiecewiseSurface, RecordIsClosedOnlyWhereThePartGoesAllRound) {
  // The part takes all of u but ends at v = 1, one patch short of going round.
  auto const strip = take(torus(0, 0, true).GetBsSurf(-1, -1, 4.5, 1));
  EXPECT_TRUE(strip->m_IsRational && strip->m_IsUClosed);
  EXPECT_FALSE(strip->m_IsVClosed || strip->m_IsUPeriodic);
  // Now v goes all round and u starts late. The net is periodic in v, whereas the record above is
  // closed in u without being periodic.
  KOVABSplineNetDef3D const net = torus(0).GetGkBsSurf(0, -1, 4.5, 4);
  EXPECT_TRUE(!net.isUPeriodic() && net.isVPeriodic());
}

TEST(PiecewiseSurface, ContinuityFileComparesBothSidesOfEveryJointInV) {
  // The continuity file goes to the current directory, so this has to exist before the first
  // check.
  ScratchDirectory const directory;
  auto const bent = [](int, int j) {
    return bezierPatch(1, 2, cell(2, j), [j](double a, double b) {
      // In v the first patch ends with the derivative 2 * (4 - 1) = 6 along y, and the second
      // starts with 2 * (2 - 0) = 4 along z. The file gives these lengths and the unit directions.
      return j == 0 ? KOVAPoint3D(3 * a, b * b, 0) : KOVAPoint3D(3 * a, 4, b * b + b);
    });
  };
  surfaceOf(1, 2, bent).checkContinuity();
  EXPECT_EQ(directory.textOf("continuity.txt"),
            "u-index = 0, v-index = 0 \t, u-len = 3.000000 \t, u-deriv = 1.000000 0.000000 0.000000 at u = 0, v = 1\n"
            "u-index = 0, v-index = 1 \t, u-len = 3.000000 \t, u-deriv = 1.000000 0.000000 0.000000 at u = 0, v = 1\n"
            "u-index = 0, v-index = 0 \t, v-len = 6.000000 \t, v-deriv = 0.000000 1.000000 0.000000 at u = 0, v = 1\n"
            "u-index = 0, v-index = 1 \t, v-len = 4.000000 \t, v-deriv = 0.000000 0.000000 1.000000 at u = 0, v = 1\n" +
                std::string(87, '-') + "\n");
  // With one patch in v there is no joint to compare, and the earlier text must not survive.
  roof(3, 1).checkContinuity();
  EXPECT_EQ(directory.textOf("continuity.txt"), "");

  std::filesystem::remove("continuity.txt");
  // A folder of that name keeps the file from being opened.
  std::filesystem::create_directory("continuity.txt");
  EXPECT_THAT(reportsOf([] { roof().checkContinuity(); }), SizeIs(1));
}

}  // namespace
