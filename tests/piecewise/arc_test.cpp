/*
 * Tests polynomial arcs, whose coefficients belong to a parameter t from 0 to 1 while callers
 * evaluate over the arc's own range. Most expected values come from a parabola that can be worked
 * out by hand; wavy Bezier points of several degrees cover the general case, with de Casteljau's
 * scheme as an independent evaluation. From there the tests go on to derivatives, transforms,
 * inversion, snapping and measures. Calls that should be refused run inside reportsOf, which
 * collects the reports to be counted.
 */
#include <cmath>
#include <numbers>

#include "piecewise/pieces.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;
using testing::SizeIs;

// The degree must be at least 1, as it divides. The fourth coordinate serves as a weight and stays
// between 0.7 and 1.3, so a rational arc has no pole.
Coordinates wavyPoints(int degree, int dim = 3) {
  Coordinates points;
  for (int i = 0; i <= degree; ++i) {
    points.push_back({1.0 * i / degree, 0.3 * std::sin(2.0 * i), 0.2 * std::cos(1.3 * i), 1 + 0.3 * std::sin(i)});
    points.back().resize(dim);
  }
  return points;
}

GLIB_Point deCasteljau(GLIB_Bez_CntrPts const& bezier, double t) {
  std::vector<GLIB_Point> points;
  for (int i = 0; i <= bezier.m_Degree; ++i) points.push_back(bezier.GetIthCtrlPt(i));
  // Each level overwrites the points from the front. That works in place because points[i + 1]
  // still holds the value of the level before. The heights 0, 2, 0 at t = 0.5 become 1, 1 and then
  // 1.
  for (int level = bezier.m_Degree; level > 0; --level)
    for (int i = 0; i < level; ++i) points[i] = (1 - t) * points[i] + t * points[i + 1];
  return points.front();
}

// The span looks into the arc's own storage, so the arc must outlive it. Coefficients are grouped
// by power: the constant term of each coordinate first, then the linear ones.
std::span<double const> coefficientsOf(GLIB_PP_Arc const& arc) {
  return {arc.GetCoeff(), static_cast<std::size_t>((arc.GetDegree() + 1) * arc.GetDim())};
}

/// (2t, 4t − 4t²) over [1, 3].
GLIB_PP_Arc parabola() { return bezierArc({{0, 0}, {1, 2}, {2, 0}}, 1, 3); }

TEST(Arc, TakesCoefficientsInEveryForm) {
  double const x[] = {0, 2, 0};
  double const y[] = {0, 4, -4};
  GLIB_PP_Arc const bezier = parabola();
  std::unique_ptr<GLIB_Point_Array> const block(bezier.GetArcCoeffs());
  std::unique_ptr<GLIB_Bez_CntrPts> const points(bezier.GetBezCntrPts(0));
  // The raw pointers belong to the caller and are taken over one by one in the loop.
  for (GLIB_PP_Arc* const made :
       {GLIB_PP_Arc::Create_GLIB_PP_Arc(bezier), GLIB_PP_Arc::Create_GLIB_PP_Arc(1, 3, false, block.get()),
        GLIB_PP_Arc::Create_GLIB_PP_Arc(1, 3, false, *points),
        GLIB_PP_Arc::Create_GLIB_PP_Arc(2, 1, 3, false, x, y, nullptr, nullptr),
        GLIB_PP_Arc::Create_GLIB_PP_Arc(2, 1, 3, false, 2, bezier.GetCoeff())}) {
    std::unique_ptr<GLIB_PP_Arc> const arc(made);
    EXPECT_THAT(coefficientsOf(*arc), ElementsAre(0, 0, 2, 4, 0, -4));
    EXPECT_THAT(takeArray(arc->GetYCoeff(), 3), ElementsAre(0, 4, -4));
    EXPECT_THAT(arc->Eval(2), LiesAt(pointOf({1, 1})));
    EXPECT_EQ(arc->GetMap()(0.5), 2);
    EXPECT_FALSE(arc->IsDegenerate());
  }
  std::unique_ptr<GLIB_PP_Arc> const empty(GLIB_PP_Arc::Create_GLIB_PP_Arc());
  EXPECT_EQ(empty->GetDim(), 0);
  EXPECT_TRUE(coefficientsOf(*empty).empty());
  EXPECT_THAT(reportsOf([&] { takeArray(bezier.GetWCoeff(), 3); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { GLIB_PP_Arc(2, 0, 1, true, x, nullptr, nullptr, nullptr); }), SizeIs(1));
}

TEST(Arc, ADegreeBelowOneGivesAConstantLine) {
  double const values[] = {5, 7};
  EXPECT_THAT(coefficientsOf({0, 0, 1, false, values, values + 1, nullptr, nullptr}), ElementsAre(5, 7, 0, 0));
  // With an array per coordinate, degree -1 reads no values and gives zeros. The form with one
  // block of values below still takes its first point, 5 and 7.
  EXPECT_THAT(coefficientsOf({-1, 0, 1, false, values, values + 1, nullptr, nullptr}), ElementsAre(0, 0, 0, 0));
  GLIB_PP_Arc const constant(-1, 0, 1, false, 2, values);
  EXPECT_THAT(coefficientsOf(constant), ElementsAre(5, 7, 0, 0));
  EXPECT_TRUE(constant.IsDegenerate());
  EXPECT_EQ(constant.Invert(GLIB_Point(2)), 1);
  EXPECT_EQ(constant.FindCurvedLength(), 0);
}

TEST(Arc, BezierPointsOfAnyPartAndDegreeTraceIt) {
  for (int const degree : {1, 2, 3, 7, 10}) {
    SCOPED_TRACE(degree);
    Coordinates const points = wavyPoints(degree, 4);
    GLIB_PP_Arc const arc = bezierArc(points, 2, 6, true);
    std::unique_ptr<GLIB_Bez_CntrPts> const same(arc.GetBezCntrPts(0));
    for (int i = 0; i <= degree; ++i) EXPECT_THAT(same->GetIthCtrlPt(i), LiesAt(pointOf(points[i]), 1e-11));

    std::unique_ptr<GLIB_Bez_CntrPts> const raised(arc.GetBezCntrPts(degree + 2));
    std::unique_ptr<GLIB_Bez_CntrPts> const part(arc.GetBezCntrPts(3, 5, degree + 1));
    // The range [10, 12] lies two whole lengths of 4 beyond [2, 4] and gives the points of that
    // part.
    std::unique_ptr<GLIB_Bez_CntrPts> const shifted(arc.GetBezCntrPts(10, 12, 0));
    std::unique_ptr<GLIB_PP_Arc> const subArc(arc.MakePPArc(3, 5));
    EXPECT_EQ(raised->m_Degree, degree + 2);
    // A part keeps its place in the normalised range of the whole: (3 - 2) / 4 = 0.25.
    EXPECT_EQ(subArc->GetStartParam(), 0.25);
    for (double const t : {0.0, 0.3, 1.0}) {
      EXPECT_THAT(arc.Eval(2 + 4 * t), LiesAt(deCasteljau(*raised, t), 1e-11));
      EXPECT_THAT(arc.Eval(3 + 2 * t), LiesAt(deCasteljau(*part, t), 1e-11));
      EXPECT_THAT(arc.Eval(2 + 2 * t), LiesAt(deCasteljau(*shifted, t), 1e-11));
      EXPECT_THAT(arc.Eval(3 + 2 * t), LiesAt(subArc->Eval(0.25 + 0.5 * t), 1e-11));
    }
  }
  EXPECT_THAT(reportsOf([] { delete parabola().GetBezCntrPts(0, 2, 0); }), SizeIs(1));
  EXPECT_THAT(reportsOf([] { delete parabola().MakePPArc(2, 4); }), SizeIs(1));
}

TEST(Arc, DerivativesAreThoseOfTheNormalisedParameter) {
  GLIB_PP_Arc const arc = parabola();
  std::vector derivatives(3, GLIB_Point(2));
  // At 1.5, t is 0.25 and the slope of 4t - 4t² is 2; by the arc's own parameter it would be 1.
  // The array starts with the first derivative, not with the point.
  EXPECT_TRUE(arc.EvalDeriv(1.5, 2, derivatives.data()));
  // An order above the degree is refused before anything is written, so the values from the call
  // at 1.5 remain.
  EXPECT_THAT(reportsOf([&] { EXPECT_FALSE(arc.EvalDeriv(2, 3, derivatives.data())); }), SizeIs(1));
  EXPECT_THAT(derivatives, ElementsAre(pointOf({2, 2}), pointOf({0, -8}), GLIB_Point(2)));

  // A parameter slightly past the end passes without a report, while 3.002 is too far.
  EXPECT_TRUE(arc.EvalDeriv(3.0005, 1, derivatives.data()));
  EXPECT_THAT(reportsOf([&] { arc.EvalDeriv(3.002, 1, derivatives.data()); }), SizeIs(1));
  GLIB_Point unsized;
  EXPECT_THAT(reportsOf([&] { arc.EvalDeriv(2, 1, &unsized); }), SizeIs(1));
}

TEST(Arc, MovesAndChangesItsParameter) {
  double const square[] = {0, 0, 1};
  GLIB_PP_Arc arc(2, 1, 3, false, 1, square);
  // From here the arc yields the square of its own parameter, 2.5² = 6.25, where t² would have
  // been 0.5625. It then starts at 1, so setting the start to 11 lifts the whole arc by 10. The
  // refused calls, with a wrong dimension or a null pointer, return 1 and leave it there.
  arc.reparameterize();
  EXPECT_THAT(arc.Eval(2.5), LiesAt(pointOf({6.25})));
  GLIB_Point const start = pointOf({11});
  EXPECT_EQ(arc.SetStartCoeff(&start), 0);
  EXPECT_EQ(arc.SetStartCoeff(2, square), 1);
  EXPECT_EQ(arc.SetStartCoeff(nullptr), 1);
  EXPECT_THAT(arc.Eval(2.5), LiesAt(pointOf({16.25})));
}

TEST(Arc, TransformsCommuteWithEvaluation) {
  KOVAMorph3D const morph = sampleMirror();
  for (int const dim : {2, 3}) {
    for (bool const rational : {false, true}) {
      SCOPED_TRACE(testing::Message() << dim << (rational ? " rational" : ""));
      Coordinates points = wavyPoints(3, 4);
      // Cuts the coordinates beyond dim, but for a rational arc keeps the last one, which is the
      // weight.
      for (auto& point : points) point.erase(point.begin() + dim, rational ? point.end() - 1 : point.end());
      GLIB_PP_Arc arc = bezierArc(points, 0, 1, rational);
      GLIB_Point expected = arc.Eval(0.3);
      double const weight = rational ? expected[dim] : 1;
      // A transform acts on positions, so the expected point is divided by its weight, mapped and
      // multiplied by the weight again.
      KOVAPoint3D const image =
          morph.mapPoint(KOVAPoint3D(expected[0], expected[1], dim == 3 ? expected[2] : 0) / weight);
      for (int k = 0; k < dim; ++k) expected[k] = weight * image[k];
      arc.apply(morph);
      EXPECT_THAT(arc.Eval(0.3), LiesAt(expected));
    }
  }
}

TEST(ArcInversion, FindsTheFootOrTheNearerEnd) {
  GLIB_PP_Arc const arc = parabola();
  GLIB_Point foot;
  EXPECT_NEAR(arc.Invert(arc.Eval(1.37), &foot), 1.37, 1e-5);
  EXPECT_THAT(foot, LiesAt(arc.Eval(1.37), 1e-5));
  // At 1.5 the arc passes (0.5, 0.75) in the direction (1, 1). The offset (-0.01, 0.01) is
  // perpendicular to it and leaves the foot in place.
  EXPECT_NEAR(arc.Invert(pointOf({0.5 - 0.01, 0.75 + 0.01})), 1.5, 1e-8);
  // The guess may lie outside the range, while Invert below stops at the end.
  EXPECT_GT(arc.GuessParam(pointOf({2.5, -1})), 3);
  EXPECT_EQ(arc.Invert(pointOf({2.5, -1})), 3);
  EXPECT_EQ(arc.Invert(GLIB_Point(2), -50, nullptr), 1);
  EXPECT_EQ(arc.Invert(GLIB_Point(2), notANumber, nullptr), 1);
  EXPECT_NEAR(arc.InvertForValue(0, 0.5), 1.5, 1e-5);
  // The height 0.75 is reached at 1.5 and at 2.5, and the starting value 2.9 leads to the second.
  EXPECT_NEAR(arc.InvertForValue(1, 0.75, 2.9), 2.5, 1e-5);
}

TEST(ArcInversion, TurnsBackAfterAnOvershoot) {
  // From the slow start of t³ + t/10, the first step runs far beyond the solution.
  double const coefficients[] = {0, 0.1, 0, 1};
  GLIB_PP_Arc const arc(3, 0, 1, false, 1, coefficients);
  EXPECT_NEAR(arc.InvertForValue(0, 0.175, 0.2), 0.5, 1e-4);
  // A Newton step from 0.1 would go to about 0.97, where the curve is nearly flat, and the step
  // after that would leave the range.
  double const steep[] = {0, 0, 3, -2};
  EXPECT_NEAR(GLIB_PP_Arc(3, 0, 1, false, 1, steep).InvertForValue(0, 0.5, 0.1), 0.5, 1e-4);
}

TEST(ArcInversion, GuessPassesOverChordsOfNoLength) {
  // Samples at 0, 1/4, 1/2, 3/4 and 1, of which the last two are one point.
  double const coefficients[] = {0, 1.75, -1, 0};
  // The value is halfway along the first chord, from 0 to 0.375, hence half of the first quarter.
  // Projecting onto the last chord would divide by its length of zero.
  EXPECT_NEAR(GLIB_PP_Arc(3, 0, 1, false, 1, coefficients).GuessParam(pointOf({0.1875})), 0.125, 1e-12);
}

TEST(ArcInversion, GuessBesideACornerOfThePolylineExtendsOneOfItsChords) {
  // The samples are (0, 0), (2, 2), (4, 2) and (6, 0). Only the first chord gives way to its neighbour.
  GLIB_PP_Arc const arc = bezierArc({{0, 0}, {3, 4.5}, {6, 0}}, 0, 3);
  // The point lies beyond the end of the first chord and before the start of the second, at -0.25
  // of its length, so the second gives 1 - 0.25. For the other point the same chord is extended
  // forwards, to 1 + 1.25.
  EXPECT_NEAR(arc.GuessParam(pointOf({1.5, 4})), 0.75, 1e-12);
  EXPECT_NEAR(arc.GuessParam(pointOf({4.5, 4})), 2.25, 1e-12);
}

TEST(ArcSnapping, MovesOneEndAndKeepsTheOther) {
  for (int const degree : {1, 2, 5}) {
    for (auto const& shift : {pointOf({0.1, 0, 0}), pointOf({-0.1, 0, 0}), pointOf({0, 0.1, -0.1})}) {
      SCOPED_TRACE(testing::Message() << degree << " by " << shift);
      GLIB_PP_Arc arc = bezierArc(wavyPoints(degree), 2, 5);
      GLIB_Point const start = arc.Eval(2) + shift;
      GLIB_Point const end = arc.Eval(5);
      EXPECT_TRUE(arc.SnapStartTo(start));
      EXPECT_THAT(arc.Eval(2), LiesAt(start));
      EXPECT_THAT(arc.Eval(5), LiesAt(end));

      // Taken from beyond the end, because a curved arc in space declines a target that lies
      // behind it.
      GLIB_Point const ahead = arc.Eval(5.1);
      EXPECT_TRUE(arc.SnapEndTo(ahead));
      EXPECT_THAT(arc.Eval(2), LiesAt(start));
      EXPECT_THAT(arc.Eval(5), LiesAt(ahead));
    }
  }
}

TEST(ArcSnapping, OnlyACurvedArcInSpaceDeclinesATargetBehindItsEnd) {
  struct Case {
    int degree, dim;
    double back;
    bool snaps;
  };
  for (Case const c : {Case{2, 3, 0.1, false}, {2, 3, 1e-7, true}, {2, 2, 0.1, true}, {1, 3, 0.1, true}}) {
    GLIB_PP_Arc arc = bezierArc(wavyPoints(c.degree, c.dim));
    GLIB_Point const end = arc.Eval(1);
    GLIB_Point const target = arc.Eval(1 - c.back);
    // The result is true even when the target is declined, so it does not tell whether the end has
    // moved.
    EXPECT_TRUE(arc.SnapEndTo(target));
    EXPECT_THAT(arc.Eval(1), LiesAt(c.snaps ? target : end)) << c.degree << ' ' << c.dim << ' ' << c.back;
  }
}

TEST(ArcSnapping, BendsThroughAPointAtItsFoot) {
  for (int const degree : {1, 2, 5}) {
    GLIB_PP_Arc arc = bezierArc(wavyPoints(degree), 2, 5);
    GLIB_Point const target = arc.Eval(2.9) + pointOf({0, 0.02, 0.03});
    double const u = arc.Invert(target);
    double untouched = -1;
    EXPECT_TRUE(arc.SnapTo(target, &untouched));
    EXPECT_THAT(arc.Eval(u), LiesAt(target)) << degree;
    EXPECT_EQ(untouched, -1);
  }
  GLIB_PP_Arc line = bezierArc({{0, 0}, {4, 0}});
  // The foot is the start. The line becomes (4t, 1 - 1.5t), so its far end is not held and drops
  // to (4, -0.5).
  line.SnapTo(pointOf({0, 1}));
  EXPECT_THAT(coefficientsOf(line), Pointwise(DoubleNear(1e-12), {0.0, 1.0, 4.0, -1.5}));
  GLIB_PP_Arc constant = bezierArc({{1, 1}});
  constant.SnapTo(pointOf({2, 3}));
  EXPECT_THAT(coefficientsOf(constant), ElementsAre(2, 3));
}

TEST(ArcMeasures, AgreeWithThoseOfAParabola) {
  GLIB_PP_Arc const arc = parabola();
  EXPECT_NEAR(arc.GetUArea(1, 3), 4.0 / 3, 1e-14);
  // The area is negative when the limits run backwards.
  EXPECT_NEAR(arc.GetUArea(2, 1.5), -11.0 / 24, 1e-14);

  // The height reaches 2 although the arc stops at 1, since the box encloses the Bezier points.
  // The missing third coordinate gives 0, 0.
  EXPECT_THAT(takeArray(arc.GetVol(), 6), ElementsAre(0, 2, 0, 2, 0, 0));
  EXPECT_EQ(takeArray(arc.FindBound(), 2)[1].m_End, 2);
  std::vector<GLIB_Interval> const half = takeArray(arc.FindBound(2, 3), 2);
  EXPECT_THAT((std::vector{half[0].m_Start, half[0].m_End, half[1].m_Start, half[1].m_End}), ElementsAre(1, 2, 0, 1));

  EXPECT_EQ(arc.Length(0), 0);
  // Two chords, by way of the top at (1, 1).
  EXPECT_DOUBLE_EQ(arc.Length(2), 2 * std::numbers::sqrt2);
  double const length = std::sqrt(5) + std::asinh(2) / 2;
  // The measured length falls slightly short of the exact one, as a sum of chords does.
  EXPECT_THAT(length - arc.FindCurvedLength(), testing::AllOf(testing::Gt(0), testing::Lt(4e-5 * length)));
  EXPECT_THAT((std::vector{findSampleSize(2), findSampleSize(3)}), ElementsAre(5, 6));
}

}  // namespace
