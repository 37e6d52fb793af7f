/*
 * Patches are built from Bezier points over a parameter box and checked for their coefficients,
 * evaluation, borders and the seams they share with a neighbour. A patch keeps power coefficients
 * with u running fastest, while the Bezier points it gives back have v running fastest. Evaluation
 * takes parameters in the box, but derivatives refer to ranges scaled to [0, 1]. Misuse is checked
 * by counting the reports it leaves and by what the call returns.
 */
#include <cmath>

#include "piecewise/patches.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;
using testing::SizeIs;

// The low corner comes first and then the high one: u runs over [1, 3] and v over [-1, 4]. The
// patch constructor that takes coefficients wants the whole u range before the v range instead.
GLIB_UVBox const box(1, -1, 3, 4);

GLIB_Point wavy(double i, double j) { return KOVAPoint3D(i + 0.1 * j * j, j - 0.2 * i * j, std::sin(i + 2 * j)); }

/// Of degree 2 over [1, 3] and of degree 3 over [-1, 4].
GLIB_PP_Patch wavyPatch() { return bezierPatch(2, 3, box, wavy); }

/// A quarter of the unit cylinder about z, with u round it.
GLIB_PP_Patch quarterCylinder() {
  // The coordinates are already multiplied by the weight. At i = 1 they are (w, w, j * w, w),
  // which is the corner (1, 1, j) with the weight cos(pi / 4) of a quarter circle.
  return bezierPatch(2, 1, box, [](int i, double j) {
    double const w = i == 1 ? std::sqrt(0.5) : 1;
    return pointOf({i < 2 ? w : 0, i > 0 ? w : 0, j * w, w});
  });
}

KOVAPoint3D cartesian(GLIB_Point const& point) {
  return KOVAPoint3D(point[0], point[1], point[2]) / (point.GetDim() == 4 ? point[3] : 1);
}

/// The Bezier surface of a matrix with v running fastest.
GLIB_Point bernsteinSum(GLIB_Bez_CntrMat const& bezier, double s, double t) {
  auto const basis = [](int n, int i, double x) { return nCr(n, i) * std::pow(x, i) * std::pow(1 - x, n - i); };
  GLIB_Point sum(bezier.m_Dim);
  double const* values = bezier.m_pCntrPts.data();
  for (int i = 0; i <= bezier.m_UDegree; ++i)
    for (int j = 0; j <= bezier.m_VDegree; ++j, values += bezier.m_Dim)
      sum += GLIB_Point(bezier.m_Dim, values) * basis(bezier.m_UDegree, i, s) * basis(bezier.m_VDegree, j, t);
  return sum;
}

std::vector<double> coefficientsOf(GLIB_PP_Patch const& patch) {
  return {patch.GetCoeff(), patch.GetCoeff() + (patch.GetUDegree() + 1) * (patch.GetVDegree() + 1) * patch.GetDim()};
}

TEST(Patch, KeepsItsCoefficientsWithURunningFastest) {
  double const x[] = {1, 2, 3, 4, 5, 6}, y[] = {0, 0, 0, 0, 0, 7}, z[] = {8, 0, 0, 0, 0, 0};
  GLIB_PP_Patch patch(2, 1, 0, 2, 0, 3, false, x, y, z, nullptr);
  EXPECT_THAT(takeArray(patch.GetYCoeff(), 6), testing::ElementsAreArray(y));
  EXPECT_THAT(takeArray(patch.GetZCoeff(), 6), testing::ElementsAreArray(z));
  EXPECT_THAT(takeArray(take(patch.GetUArc(1))->GetXCoeff(), 3), ElementsAre(4, 5, 6));
  EXPECT_THAT(takeArray(take(patch.GetVArc(2))->GetXCoeff(), 2), ElementsAre(3, 6));
  // u = 1 is halfway through [0, 2] and v = 3 is the end of [0, 3], so x is (1 + 4) + (2 + 5) / 2
  // + (3 + 6) / 4.
  EXPECT_THAT(pointAt(patch, 1, 3), LiesAt(pointOf({5 + 7 / 2.0 + 9 / 4.0, 7 / 4.0, 8})));
  patch.reparameterize();
  // A coefficient is multiplied by the width 2 for each power of u and by the width 3 for each
  // power of v: 5 becomes 5 * 2 * 3 = 30 and 6 becomes 6 * 4 * 3 = 72.
  EXPECT_THAT(takeArray(patch.GetXCoeff(), 6), ElementsAre(1, 4, 12, 12, 30, 72));

  EXPECT_THAT(reportsOf([&] { delete[] patch.GetWCoeff(); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(patch.GetUArc(2), nullptr); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { GLIB_PP_Patch(2, 1, 0, 2, 0, 3, true, x, y, z, nullptr); }), SizeIs(1));
}

TEST(Patch, GivesItsBezierPointsBackWithVRunningFastest) {
  GLIB_PP_Patch const patch = wavyPatch();
  // The degrees asked for are lower bounds, so the patch keeps its own 2 and 3 here.
  auto const same = take(patch.GetBezCntrMat(1, 0));
  ASSERT_THAT(same->m_pCntrPts, SizeIs(3 * 4 * 3));
  for (int n = 0; n < 12; ++n) EXPECT_THAT(GLIB_Point(3, &same->m_pCntrPts[3 * n]), LiesAt(wavy(n / 4, n % 4)));

  auto const elevated = take(patch.GetBezCntrMat(5, 4));
  EXPECT_THAT(elevated->m_pCntrPts, SizeIs(6 * 5 * 3));
  EXPECT_THAT(bernsteinSum(*elevated, 0.25, 0.6), LiesAt(pointAt(patch, 1.5, 2)));

  // Even a constant comes back with degree 1 in both directions, as four equal points.
  auto const constant = take(bezierPatch(0, 0, box, [](int, int) { return pointOf({7}); }).GetBezCntrMat(0, 0));
  EXPECT_THAT(constant->m_pCntrPts, ElementsAre(7, 7, 7, 7));
}

TEST(Patch, ClampsAParameterOnlyBeyondTheTolerance) {
  GLIB_PP_Patch const patch = flatPatch({}, {1, 0, 0}, {0, 1, 0});
  EXPECT_THAT(pointAt(patch, 1.0005, -0.0005), LiesAt(pointOf({1.0005, -0.0005, 0})));
  // An overshoot of 0.0005 is extrapolated above, while 0.002 is beyond the tolerance and moves to
  // the border. Each of the two parameters leaves a report of its own.
  EXPECT_THAT(reportsOf([&] { EXPECT_THAT(pointAt(patch, 1.002, -5), LiesAt(pointOf({1, 0, 0}))); }), SizeIs(2));
  EXPECT_THAT(reportsOf([&] { EXPECT_THAT(pointAt(patch, notANumber, 0), LiesAt(pointOf({1, 0, 0}))); }), SizeIs(1));
}

TEST(Patch, HasIsoArcsAndDerivativesInItsNormalisedParameters) {
  GLIB_PP_Patch const patch = wavyPatch();
  auto const alongU = take(patch.MakeArcVIsoparam(0.5));
  auto const alongV = take(patch.MakeArcUIsoparam(2.5));
  EXPECT_THAT(alongU->Eval(1.2), LiesAt(pointAt(patch, 1.2, 0.5)));
  EXPECT_THAT(alongV->Eval(3), LiesAt(pointAt(patch, 2.5, 3)));

  std::vector du(2, GLIB_Point(3)), dv(3, GLIB_Point(3));
  ASSERT_TRUE(patch.EvalUDeriv(1, 4, 2, du.data()));
  ASSERT_TRUE(patch.EvalVDeriv(3, -1, 3, dv.data()));
  // In the scaled parameter the second derivative at degree 2 is 2 * 1 times the second
  // difference. The width 2 of the u range does not divide it, and neither does the width 5 of v
  // in the next check.
  EXPECT_THAT(du[1], LiesAt(2 * (wavy(2, 3) - 2 * wavy(1, 3) + wavy(0, 3))));
  EXPECT_THAT(dv[0], LiesAt(3 * (wavy(2, 1) - wavy(2, 0))));
  EXPECT_THAT(reportsOf([&] { EXPECT_FALSE(patch.EvalUDeriv(2, 0, 3, dv.data())); }), SizeIs(1));
  // A parameter outside the box is reported but still answered, whereas a third u derivative at
  // degree 2 is refused.
  EXPECT_THAT(reportsOf([&] { EXPECT_TRUE(patch.EvalVDeriv(2, 5, 1, dv.data())); }), SizeIs(1));
}

TEST(Patch, NormalIsAsLongAsTheSineBetweenTheTangents) {
  // The unit tangents are (1, 0, 0) and (0.6, 0.8, 0), and their cross product has the length 0.8.
  // It is not normalised.
  EXPECT_THAT(flatPatch({}, {2, 0, 0}, {3, 4, 0}).EvalNormal(0.5, 0.5), LiesAt(pointOf({0, 0, 0.8})));
  EXPECT_THAT(bezierPatch(0, 3, box, wavy).EvalNormal(2, 0), LiesAt(GLIB_Point(3)));
  auto const planar = [](double i, double j) { return KOVAPoint2D(j, i); };
  EXPECT_THAT(bezierPatch(1, 1, box, planar).EvalNormal(2, 0), LiesAt(pointOf({0, 0, -1})));

  KOVAPoint3D const onCylinder = cartesian(pointAt(quarterCylinder(), 1.4, 3));
  EXPECT_THAT(quarterCylinder().EvalNormal(1.4, 3), LiesAt(pointOf({onCylinder[0], onCylinder[1], 0})));
}

TEST(Patch, SnapsAnEndBorderAndKeepsTheStartBorder) {
  GLIB_PP_Arc const quadratic = bezierArc({{0, 5, 0}, {1, 6, 1}, {2, 4, 0}}, 1, 3);
  GLIB_PP_Arc const cubic = bezierArc({{4, 0, 0}, {5, 1, 1}, {3, 2, 0}, {4, 3, 2}}, -1, 4);
  GLIB_PP_Patch inU = wavyPatch(), inV = wavyPatch();
  EXPECT_EQ(inU.SnapUEndTo(&cubic), 1);
  EXPECT_EQ(inV.SnapVEndTo(&quadratic), 1);
  for (double const t : {1.0, 1.7, 2.2, 3.0}) {
    EXPECT_THAT(pointAt(inU, 3, t), LiesAt(cubic.Eval(t)));
    EXPECT_THAT(pointAt(inU, 1, t), LiesAt(pointAt(wavyPatch(), 1, t)));
    EXPECT_THAT(pointAt(inV, t, 4), LiesAt(quadratic.Eval(t)));
    EXPECT_THAT(pointAt(inV, t, -1), LiesAt(pointAt(wavyPatch(), t, -1)));
  }

  // Success is 0 here but 1 for the snapping calls. SetUStartCoeffs replaces the border that runs
  // along u at the start of v, not the border at the start of u.
  EXPECT_EQ(inU.SetUStartCoeffs(&quadratic), 0);
  EXPECT_EQ(inV.SetVStartCoeffs(&cubic), 0);
  EXPECT_THAT(pointAt(inU, 2.2, -1), LiesAt(quadratic.Eval(2.2)));
  EXPECT_THAT(pointAt(inV, 1, 2.2), LiesAt(cubic.Eval(2.2)));
}

TEST(Patch, RefusesBordersThatDoNotFit) {
  GLIB_PP_Arc const line = bezierArc({{0, 0, 0}, {1, 1, 1}});
  GLIB_PP_Arc const planar = bezierArc({{0, 5}, {1, 6}, {2, 4}});
  GLIB_PP_Patch patch = wavyPatch();
  for (GLIB_PP_Arc const* arc : {static_cast<GLIB_PP_Arc const*>(nullptr), &line, &planar}) {
    EXPECT_EQ(patch.SnapVEndTo(arc), 0);
    EXPECT_THAT(reportsOf([&] { patch.SetUStartCoeffs(arc); }), SizeIs(arc == &planar ? 1 : 0));
  }
  EXPECT_EQ(coefficientsOf(patch), coefficientsOf(wavyPatch()));
  // At degree 0 the start and end borders are the same coefficients, so the end cannot move while
  // the start stays.
  EXPECT_EQ(bezierPatch(0, 1, box, wavy).SnapUEndTo(&line), 0);
  EXPECT_EQ(bezierPatch(1, 0, box, wavy).SnapVEndTo(&line), 0);
}

TEST(Patch, TransformCommutesWithEvaluation) {
  for (GLIB_PP_Patch const& original : {wavyPatch(), quarterCylinder()}) {
    GLIB_PP_Patch moved = original;
    moved.apply(sampleMirror());
    EXPECT_THAT(cartesian(pointAt(moved, 1.8, 2)),
                IsNear(sampleMirror().mapPoint(cartesian(pointAt(original, 1.8, 2))), 1e-12));
  }
}

TEST(Patch, MeasuresItsBoxAndItsIsoCurves) {
  // The heights 2, 4, 2 give 2 / 4 + 4 / 2 + 2 / 4 = 3 at the top of the arch. The box has to
  // enclose the surface itself, not the Bezier points that reach up to 4.
  auto const arch = [](double i, double j) { return KOVAPoint3D(5 + i, -3 - j, i == 1 ? 4 : 2); };
  EXPECT_THAT(takeArray(bezierPatch(2, 1, box, arch).GetPatchBox(), 6),
              Pointwise(DoubleNear(1e-12), {5, 7, -4, -3, 2, 3}));

  GLIB_PP_Patch const flat = flatPatch({}, {0, 0, 2}, {3, 4, 0});
  // The parameter given is the one held fixed, so this is the length of the curve along v, 5 for
  // (3, 4, 0).
  EXPECT_NEAR(flat.FindLenInU(0.3), 5, 1e-12);
  EXPECT_NEAR(flat.FindLenInV(0.3), 2, 1e-12);
  EXPECT_EQ(flat.FindPolyLen(nullptr), 0);
}

/// The tangent angle, the normal angle, the gap at equal parameters and the gap to the foot.
std::vector<double> seamInU(GLIB_PP_Patch const& a, GLIB_PP_Patch const* b) {
  return {a.FindTagentDiscInU(b), a.FindNormalDeviationInU(b), a.FindDistAdjPatchAtPrmInU(b), a.FindDistAdjPatchInU(b)};
}

std::vector<double> seamInV(GLIB_PP_Patch const& a, GLIB_PP_Patch const* b) {
  return {a.FindTagentDiscInV(b), a.FindNormalDeviationInV(b), a.FindDistAdjPatchAtPrmInV(b), a.FindDistAdjPatchInV(b)};
}

TEST(PatchSeam, MeasuresAnglesAndGapsInEitherDirection) {
  struct Case {
    char const* name;
    KOVAPoint3D root, onward;
    double seamEnd;
    std::vector<double> expected;
  };
  KOVAPoint3D const x(1, 0, 0), y(0, 1, 0);
  // Angles are taken between lines, so a patch folded back counts as 0. Shearing turns the tangent
  // by pi / 4 and leaves the normal alone. When one seam runs over [0, 1] and the other over [0,
  // 2], parameter 1 is the end of the first and the middle of the second, a gap of 0.5, although
  // the feet coincide with the points.
  for (Case const& c : std::vector<Case>{{"smooth", x, 2 * x, 1, {0, 0, 0, 0}},
                                         {"right angle", x, {0, 0, 1}, 1, {pi / 2, pi / 2, 0, 0}},
                                         {"folded", x, -1 * x, 1, {0, 0, 0, 0}},
                                         {"sheared", x, x + y, 1, {pi / 4, 0, 0, 0}},
                                         {"apart", {1, 0, 0.25}, x, 1, {0, 0, 0.25, 0.25}},
                                         {"other range", x, x, 2, {0, 0, 0.5, 0}},
                                         {"no width", x, {}, 1, {0, 0, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    // Across the seam the neighbour starts at 5 and does not continue the first patch, so the
    // parameters have to agree along the seam alone.
    GLIB_PP_Patch const nextInU = flatPatch(c.root, c.onward, y, {5, 0, 6, c.seamEnd});
    GLIB_PP_Patch const nextInV = flatPatch(c.root, y, c.onward, {0, 5, c.seamEnd, 6});
    EXPECT_THAT(seamInU(flatPatch({}, x, y), &nextInU), Pointwise(DoubleNear(1e-9), c.expected));
    EXPECT_THAT(seamInV(flatPatch({}, y, x), &nextInV), Pointwise(DoubleNear(1e-9), c.expected));
  }
  EXPECT_THAT(seamInU(wavyPatch(), nullptr), ElementsAre(0, 0, 0, 0));
}

TEST(PatchSeam, TakesGivenBordersAndCartesianTangents) {
  GLIB_PP_Patch const cylinder = quarterCylinder();
  GLIB_PP_Patch const wall = bezierPatch(1, 1, box, [](double i, double j) { return pointOf({-i, 1 + i, j, 1}); });
  auto const a = take(cylinder.MakeArcUIsoparam(3));
  auto const b = take(wall.MakeArcUIsoparam(1));
  // At the seam the cylinder heads along (-1, 0, 0) and the wall along (-1, 1, 0). Differences of
  // the weighted coordinates would give the direction (-0.707, 0.293) for the cylinder and an
  // angle of pi / 8, so the weight has to be divided out of the tangent.
  EXPECT_NEAR(cylinder.FindTgtDisc(&wall, a.get(), b.get(), true), pi / 4, 1e-12);
  EXPECT_NEAR(cylinder.FindNormalDev(&wall, a.get(), b.get(), true), pi / 4, 1e-12);
  EXPECT_EQ(cylinder.FindTgtDisc(&wall, a.get(), nullptr, true), 0);
  EXPECT_EQ(cylinder.FindDistAdjPatch(nullptr, b.get()), 0);
}

}  // namespace
