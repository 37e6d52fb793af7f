#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "kova/algorithms/search/KOVABSplineUtil.h"

#include "curves/sample_curves.h"
#include "support/allocations.h"
#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/cox_de_boor.h"
#include "support/curve_nearest_oracle.h"
#include "support/reports.h"
#include "support/stack.h"

namespace {

using testing::SizeIs;

/// The distance from the point at `t` to the point at the parameter that it inverts to.
template <int Dim>
double roundTripError(KOVACurveInterfaceOf<Dim> const& curve, double t) {
  auto const point = curve.eval(t, nullptr);
  return point.DistanceTo(curve.eval(curve.invert(point, nullptr), nullptr));
}

/// A polynomial Bezier curve on [0, 1].
KOVABSCurve2D bezier(std::vector<KOVAPoint2D> const& points) { return KOVABSCurve2D(bezierCurve(points, {0, 1})); }

TEST(SplineCurve, FoldsAPeriodicParameterAndContinuesAnOpenOne) {
  for (KnotForm const& form : knotForms()) {
    KOVABSplineDef3D const spline = form.curve<3>();
    double const t = spline.domain().locate(0.03);
    double const beyond = t + spline.domain().length();
    EXPECT_THAT(KOVABSCurve3D(spline).eval(beyond, nullptr),
                IsNear(oracle::point(spline, form.periodic ? t : beyond), 1e-12))
        << form;
  }
}

TEST(SplineCurve, WithoutADefinitionReportsAndAnswersZero) {
  KOVABSCurve3D const empty;
  KOVACurveDerivatives3D record({1, 1, 1}, {2, 2, 2});
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(empty.eval(0.5, &record), KOVAPoint3D()); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(empty.invert({1, 2, 3}, &record), 0); }), SizeIs(1));
  EXPECT_EQ(record[1], KOVAPoint3D(2, 2, 2));
}

TEST(SplineCurve, SharesItsPointsButNeverChangesTheKnotsOfOthers) {
  KOVABSplineDef2D const source = knotForm("rational clamped").curve<2>();
  KOVABSCurve2D curve(source);
  curve.apply(sampleMorph<2>());
  EXPECT_EQ(fingerprintOf(source), fingerprintOf(curve.getData()));
  EXPECT_EQ(&curve.bspline({}).controlPoint(0), &source.controlPoint(0));

  std::string const moved = fingerprintOf(source);
  Gk_Domain const piece(source.domain().locate(0.2), source.domain().locate(0.7));
  curve.partition({}).reverse();
  KOVABSCurve2D(source).reverse();
  KOVABSCurve2D(source).reparametrize({5, 6});
  curve.subset(piece);
  EXPECT_THAT(curve.getDomain(), RunsFromTo(piece.low(), piece.high()));
  EXPECT_THAT(curve.getData(), TracesLike(source));

  curve.Apply({-2, 1});
  EXPECT_THAT(curve.eval(1 - 2 * piece.low(), nullptr), IsNear(oracle::point(source, piece.low()), 1e-13));
  EXPECT_EQ(fingerprintOf(source), moved);
}

TEST(SplineCurve, IsMeasuredByTwoChordsAndBoxedByAllItsControlPoints) {
  KOVABSCurve2D const arch = bezier({{0, 0}, {3, 8}, {6, 0}});
  EXPECT_DOUBLE_EQ(arch.length({0, 1}), 10);
  KOVABox2D box;
  box.ExtendTo({-9, -9});
  arch.GetBoundingBox({0, 0.1}, box);
  EXPECT_EQ(box.low(), KOVAPoint2D(0, 0));
  EXPECT_EQ(box.high(), KOVAPoint2D(6, 8));
}

TEST(SplineCurve, SnapsToANearPointAndStaysClosed) {
  for (KnotForm const& form : knotForms()) {
    SCOPED_TRACE(form);
    KOVABSplineDef3D const spline = form.curve<3>();
    KOVABSCurve3D curve(spline);
    Gk_Domain const domain = spline.domain();
    double const inside = domain.locate(0.02);
    double const t = form.periodic ? inside + domain.length() : inside;
    KOVAPoint3D const point = curve.eval(t, nullptr);
    KOVAPoint3D const limit = KOVAPoint3D(0, 0.06, 0.08) / spline.eval(inside).GetWeight();

    EXPECT_FALSE(curve.snapToPoint(point + 1.001 * limit, t));
    EXPECT_EQ(fingerprintOf(spline), fingerprintOf(form.curve<3>()));
    EXPECT_TRUE(curve.snapToPoint(point + 0.999 * limit, t));
    EXPECT_THAT(curve.eval(t, nullptr), IsNear(point + 0.999 * limit, 1e-13));
    if (!form.periodic) continue;
    EXPECT_THAT(curve.eval(domain.low(), nullptr), IsNear(curve.eval(domain.high(), nullptr), 1e-13));
  }
}

TEST(SplineInversion, StopsWhereTheCurveHasNoTangent) {
  EXPECT_EQ(bezier({{0, 0}, {0, 0}, {1, 1}, {2, 0}}).invertNewton({0, 0}, nullptr, 0), 0);
  EXPECT_EQ(bezier({{1, 1}, {1, 1}}).invert({3, 4}, nullptr), 0);
  KOVABSCurve2D const cusp = bezier({{0, 0}, {1, 1}, {0, 1}, {1, 0}});
  for (double const fromCusp : {0.0, 1e-5, -1e-3, 1e-2})
    EXPECT_LE(roundTripError(cusp, 0.5 + fromCusp), Gk_Def::FuzzPos);
}

TEST(SplineInversion, StepsOnCurvesOfAnySpeed) {
  // At the last size the square of the squared speed overflows, although nothing else does.
  for (double const size : {1e-5, 1.0, 1e77}) {
    KOVABSCurve2D const arch = bezier({{0, 0}, {size, size}, {2 * size, 0}});
    EXPECT_NEAR(arch.invertNewton(arch.eval(0.3, nullptr), nullptr, 0.31), 0.3, 1e-12) << size;
  }
}

TEST(SplineInversion, FillsTheRecordOfTheParameterItGivesUpAt) {
  // Around this point Newton's iteration eddies for fifty steps.
  KOVABSCurve3D const cubic(KOVABSplineDef3D(
      Gk_Partition(3, {{0, 3}, {1, 1}, {2, 3}}, Gk_Def::FuzzKnot),
      {{{0, 0, 0}, 1, true}, {{1, 2, 0}, 1, true}, {{3, -1, 1}, 1, true}, {{4, 1, 0}, 1, true}, {{5, 0, 0}, 1, true}},
      false));
  KOVAPoint3D const point(2.78247, 1.12199, -0.518059);
  KOVACurveDerivatives3D record(3), at(3);
  for (double const start : {1.0, 1.2, 1.3}) {
    double const refined = cubic.invertNewton(point, &record, start);
    cubic.eval(refined, &at);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(record[k], at[k]) << start << " " << k;
  }
  double const t = cubic.invert(point, &record);
  cubic.eval(t, &at);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(record[k], at[k]) << k;
}

TEST(SplineInversion, AnswersOnTheContinuationOfAnEnd) {
  EXPECT_NEAR(bezier({{0, 0}, {2, 0}}).invert({3, 1}, nullptr), 1.5, 1e-12);
}

// Some 36 lengths of its span before its start, the continuation of a nonic 1e-8 across is lost in rounding: the
// points at neighbouring parameters lie a unit apart. A foot there once passed for nearer than the ends.
TEST(SplineInversion, TakesNoFootWhereTheContinuationIsLostInRounding) {
  std::vector<std::array<double, 2>> const corners{
      {4.7608231207561284e-08, 5.9274573409679025e-08}, {4.8370305638325052e-08, 5.7323549793315603e-08},
      {4.9190359795451405e-08, 5.5505250775434523e-08}, {5.0024733817315634e-08, 5.3820296444106471e-08},
      {5.0843278954258997e-08, 5.2266386071680405e-08}, {5.162567897221208e-08, 5.0839611582616587e-08},
      {5.2358754947319908e-08, 4.9535277943300133e-08}, {5.303450031696459e-08, 4.8348390792201311e-08},
      {5.3648654364317746e-08, 4.7273925892205025e-08}, {5.419966963677681e-08, 4.6306960898696213e-08}};
  KOVAPolygonWeight2D points;
  for (auto const& [x, y] : corners) points.add(KOVAWeightPoint2D({x, y}, 1, true));
  KOVABaseCurve2DHandle const nonic = new KOVABSCurve2D(
      {Gk_Partition(9, {{0.22500900000000004, 9}, {0.26735294117647057, 9}}, Gk_Def::FuzzKnot), points, false});
  Gk_LinMap const map(1000, -100000);
  KOVACurve2DHandle const wrapped = KOVACurve2D::Create(nonic, map);
  KOVAPoint2D const point(1.7200000541996696, 4.6306960898696213e-08);
  for (KOVABaseCurve2D const* curve :
       {static_cast<KOVABaseCurve2D const*>(nonic.get()), static_cast<KOVABaseCurve2D const*>(wrapped.get())}) {
    Gk_Domain const range = curve->principalRange();
    double const nearerEnd = std::min(curve->eval(range.low(), nullptr).DistanceTo(point),
                                      curve->eval(range.high(), nullptr).DistanceTo(point));
    EXPECT_LE(curve->eval(curve->invert(point, nullptr), nullptr).DistanceTo(point), nearerEnd + 1e-9);
  }
}

// A nonic 2e-9 long on a domain of 1e-6, far from the origin beside its length: some 7 lengths of its span past its
// end, the point with derivatives, evaluated from a nearby origin, still agrees with the polynomial, but the point
// alone, evaluated from the coordinates as they stand, is off by more than the tolerance. A foot there once passed for
// nearer than the end, and the curve's own point there lay farther.
TEST(SplineInversion, TakesNoFootWhereThePointAloneIsLostInRounding) {
  std::vector<double> const xs{2.0000000480351896, 2.0000000482496323, 2.0000000484650324, 2.000000048681394,
                               2.0000000488987215, 2.0000000491170193, 2.0000000493362915, 2.0000000495565429,
                               2.0000000497777775, 2.0000000499999997};
  KOVAPolygonWeight3D points;
  for (double const x : xs) points.add(KOVAWeightPoint3D({x, 0, 0}, 1, false));
  KOVABSCurve3D const nonic(
      {Gk_Partition(9, {{-0.0023959998000000005, 9}, {-0.0023949998001900003, 9}}, Gk_Def::FuzzKnot), points, false});
  ASSERT_EQ(nonic.getData().knots().pointCount(), points.size());
  KOVAPoint3D const point(6.6800000499999994, 4.5599999999999996, 4.0800000000000001);
  KOVACurveDerivatives3D record(3);
  double const t = nonic.invert(point, &record);
  Gk_Domain const range = nonic.principalRange();
  double const nearerEnd =
      std::min(nonic.eval(range.low(), nullptr).DistanceTo(point), nonic.eval(range.high(), nullptr).DistanceTo(point));
  double const rounding = 16 * std::numeric_limits<double>::epsilon() * point.Length();
  EXPECT_LE(nonic.eval(t, nullptr).DistanceTo(point), nearerEnd + rounding);
  EXPECT_LE(nonic.eval(t, nullptr).DistanceTo(record[0]), Gk_Def::FuzzPos / 4);
}

/// A curve on which Newton's iteration from the nearest control point can settle at a foot that is not the nearest.
struct Winding {
  char const* name;
  int degree;
  std::vector<KOVAPoint2D> corners;
  std::vector<double> weights = {};

  /// In 3D the corners rise and fall, so that the curve leaves its plane.
  template <int Dim>
  KOVABSplineDefOf<Dim> draw() const {
    int const count = static_cast<int>(corners.size());
    std::vector<Gk_BreakPt> breaks{{0, degree}};
    for (int i = 1; i < count - degree; ++i) breaks.emplace_back(i, 1);
    breaks.emplace_back(count - degree, degree);
    KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygon;
    for (int i = 0; i < count; ++i) {
      KOVAPointOf<Dim> point;
      for (int c = 0; c < 2; ++c) point[c] = corners[i][c];
      if constexpr (Dim == 3) point[2] = 0.3 * std::sin(i);
      polygon.add(KOVAWeightPointOf<Dim>(point, weights.empty() ? 1 : weights[i], true));
    }
    return {Gk_Partition(degree, breaks, Gk_Def::FuzzKnot), polygon, false};
  }
};

/// Points on a grid over the box of the curve's control points, widened by a third.
template <int Dim>
std::vector<KOVAPointOf<Dim>> gridAround(KOVABSplineDefOf<Dim> const& curve, int steps) {
  KOVAPointOf<Dim> least = curve.controlPoints()[0].GetCoords();
  KOVAPointOf<Dim> most = least;
  for (KOVAWeightPointOf<Dim> const& control : curve.controlPoints())
    for (int c = 0; c < Dim; ++c) {
      least[c] = std::min(least[c], control.GetCoords()[c]);
      most[c] = std::max(most[c], control.GetCoords()[c]);
    }
  std::vector<KOVAPointOf<Dim>> points;
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; j <= steps; ++j) {
      KOVAPointOf<Dim> point = least;
      double const shares[] = {-0.33 + 1.66 * i / steps, -0.33 + 1.66 * j / steps};
      for (int c = 0; c < 2; ++c) point[c] += shares[c] * (most[c] - least[c]);
      if constexpr (Dim == 3) point[2] = 0.5 * (least[2] + most[2]) + 0.1 * (i - j) / steps;
      points.push_back(point);
    }
  return points;
}

TEST(SplineInversion, FindsTheNearestPointWhereALocalFootIsNotIt) {
  std::vector<Winding> const windings{
      {"coming back near itself", 3, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0.4}, {3, 0.4}, {3, 2}}},
      {"U", 3, {{-1, 3}, {-1, -1}, {1, -1}, {1, 3}}},
      {"rational U", 3, {{-1, 3}, {-1, -1}, {1, -1}, {1, 3}}, {1, 3, 0.5, 1}},
      {"S", 5, {{0, 0}, {3, 0}, {3, 1}, {-2, 1}, {-2, 2}, {1, 2}}},
      {"spiral of many spans", 2, {{0, 0}, {2, 0}, {2, 2}, {-1, 2}, {-1, -1}, {3, -1}, {3, 3}, {-2, 3}, {-2, -2}}},
  };
  auto const check = [&]<int Dim>(KOVABSplineDefOf<Dim> const& definition, std::string const& name) {
    SplineCurve<Dim> const curve(definition);
    std::vector<double> const samples = oracle::denseParameters(definition.knots(), definition.domain(), 200);
    auto const pointAt = [&](double t) { return oracle::point(definition, t); };
    for (KOVAPointOf<Dim> const& point : gridAround(definition, 12)) {
      double const nearest = oracle::curveNearest(pointAt, samples, point).distance;
      double const found = point.DistanceTo(curve.eval(curve.invert(point, nullptr), nullptr));
      ASSERT_LE(found, nearest + Gk_Def::FuzzPos / 2) << Dim << "D " << name << " from " << point;
    }
  };
  inBothDimensions([&]<int Dim>() {
    for (Winding const& winding : windings) check(winding.draw<Dim>(), winding.name);
    for (char const* form : {"periodic unclamped", "rational periodic clamped", "rational clamped"})
      check(knotForm(form).curve<Dim>(), form);
  });
}

// At a high degree no piece is settled by how far its box lies, from afar least of all; the signs of the slope of the
// squared distance settle them, at any distance. A point beyond the start, one beside the curve and one far off, on
// Bezier curves of degree 25 and 100, plain and rational, on a thread with the stack that every query must fit in.
TEST(SplineInversion, FindsTheNearestPointOnABezierOfHighDegree) {
  for (int const degree : {25, 100}) {
    for (bool const isRational : {false, true}) {
      std::vector<KOVAPoint3D> points;
      std::vector<double> weights;
      for (int i = 0; i <= degree; ++i) {
        points.emplace_back(i, 3 * std::sin(0.7 * i), 2 * std::cos(0.4 * i));
        if (isRational) weights.push_back(1 + 0.2 * std::sin(1.3 * i));
      }
      KOVABSplineDef3D const definition = bezierCurve(points, {0, 1}, weights);
      KOVABSCurve3D const curve(definition);
      KOVACurveDerivatives3D record(2);
      KOVAPoint3D const start = curve.eval(0, &record);
      KOVAPoint3D const beyond = start - 10 * record[1].Normalize();
      KOVAPoint3D const middle = curve.eval(0.4, &record);
      KOVAPoint3D const across = (KOVAPoint3D(0, 0, 1) - record[1].Normalize()[2] * record[1].Normalize()).Normalize();
      std::vector<double> const samples = oracle::denseParameters(definition.knots(), definition.domain(), 4000);
      auto const pointAt = [&](double t) { return oracle::point(definition, t); };
      std::vector<KOVAPoint3D> queries{beyond, middle + 0.5 * across,
                                       curve.eval(0.5, nullptr) + KOVAPoint3D(60, -80, 240)};
      // Round the curve, where the foot from the nearest control point is often not the nearest one.
      if (degree == 25) {
        for (KOVAPoint3D const& point : gridAround(definition, 8)) queries.push_back(point);
      }
      for (KOVAPoint3D const& point : queries) {
        double t = 0;
        runOnStackOf(48 * 1024, [&] { t = curve.invert(point, nullptr); });
        double const nearest = oracle::curveNearest(pointAt, samples, point).distance;
        double const found = point.DistanceTo(oracle::point(definition, t));
        EXPECT_LE(found, nearest + Gk_Def::FuzzPos / 2) << degree << (isRational ? " rational" : "") << " " << point;
        // Beyond the start the nearest point of the domain is the start; only its continuation can come nearer.
        if (point == beyond && definition.domain().isContained(t)) {
          EXPECT_EQ(t, 0) << degree;
        }
      }
    }
  }
}

/// One Bezier span of degree `degree` that bends gently, starting at `origin` and `length` long: its control points lie
/// on the parabola y = x² / (10 length).
KOVABSplineDef2D gentleSpan(int degree, KOVAPoint2D const& origin, double length) {
  std::vector<KOVAPoint2D> points;
  for (int i = 0; i <= degree; ++i) {
    double const x = static_cast<double>(i) / degree;
    points.push_back(origin + length * KOVAPoint2D(x, 0.1 * x * x));
  }
  return bezierCurve(points, {0, 1});
}

// Far from the origin, or at a high degree, the continuation of a span is still good to far below `FuzzPos` several
// span lengths out; a point beside it has its foot there, not at the end.
TEST(SplineInversion, AnswersOnAContinuationThatRoundingKeeps) {
  struct Case {
    int degree;
    double fromOrigin;
    double reach;  ///< In lengths of the span beyond its end.
    double length;
  };
  for (Case const& c : {Case{3, 1e6, 3, 1}, Case{5, 1e4, 5, 1}, Case{9, 0, 3, 10}, Case{9, 0, -3, 10}}) {
    KOVABSplineDef2D const definition = gentleSpan(c.degree, {c.fromOrigin, c.fromOrigin}, c.length);
    KOVABSCurve2D const curve(definition);
    double const at = c.reach > 0 ? 1 + c.reach : c.reach;
    KOVACurveDerivatives2D record(2);
    KOVAPoint2D const onContinuation = curve.eval(at, &record);
    // De Casteljau's algorithm, in extended precision, on the Bezier points as they are stored.
    std::vector<std::array<long double, 2>> blend;
    for (KOVAWeightPoint2D const& control : definition.controlPoints())
      blend.push_back({control.GetCoords()[0], control.GetCoords()[1]});
    for (int r = 1; r <= c.degree; ++r)
      for (int i = 0; i + r <= c.degree; ++i)
        for (int k = 0; k < 2; ++k)
          blend[i][k] = (1 - static_cast<long double>(at)) * blend[i][k] + at * blend[i + 1][k];
    KOVAPoint2D const exact(static_cast<double>(blend[0][0]), static_cast<double>(blend[0][1]));
    ASSERT_LE(onContinuation.DistanceTo(exact), Gk_Def::FuzzPos / 16) << c.degree;
    KOVAPoint2D const ahead = record[1].Normalize();
    KOVAPoint2D const point = onContinuation + 0.01 * KOVAPoint2D(-ahead[1], ahead[0]);
    double const t = curve.invert(point, nullptr);
    EXPECT_NEAR(t, at, 1e-3) << c.degree << " at " << c.fromOrigin;
    EXPECT_LE(point.DistanceTo(curve.eval(t, nullptr)), 0.01 + Gk_Def::FuzzPos / 4)
        << c.degree << " at " << c.fromOrigin;
  }
}

// Three span lengths before its start, the continuation of this quintic runs thousands of units from its span. A
// point 6.27 beside it lies beyond the start, where no Newton iteration from inside the span leads.
TEST(SplineInversion, GoesOnFromAnEndToAFarContinuation) {
  std::vector<KOVAPoint3D> const corners{{0.27127127127127126, 0.79479479479479476, 0.88688688688688688},
                                         {0.041041041041041039, 0.68368368368368371, 0.16116116116116116},
                                         {0.69169169169169165, 0.83183183183183185, 0.37137137137137138},
                                         {0.74774774774774777, 0.14914914914914915, 0.91391391391391397},
                                         {0.96996996996996998, 0.79479479479479476, 0.8238238238238238},
                                         {0.37237237237237236, 0.18518518518518517, 0.5805805805805806}};
  KOVABSCurve3D const quintic(bezierCurve(corners, {10, 10.000500000000001}));
  KOVAPoint3D const point(2355.2925985900088, 3578.7179296296667, -319.95146374992078);
  double const t = quintic.invert(point, nullptr);
  EXPECT_LT(t, 10);
  EXPECT_LE(quintic.eval(t, nullptr).DistanceTo(point), 6.2703338274460796 + Gk_Def::FuzzPos);
}

// Before its start the weight of this rational quintic vanishes, and past that the continuation is another branch of
// the curve, which the point lies nearest to. No foot is taken there.
TEST(SplineInversion, TakesNoFootPastAPlaceWhereTheContinuationsWeightVanishes) {
  std::vector<std::array<double, 4>> const corners{
      {0.44424404384364341, 1.3015858701544387, 1.4523993462932401, 1.6376376376376376},
      {0.061787513238964691, 1.0292895498100705, 0.24262901540178819, 1.5055055055055055},
      {0.8350151953755558, 1.0041933825717611, 0.44832219606994389, 1.2072072072072073},
      {1.0014879744609475, 0.19976132288444601, 1.2240408576744914, 1.3393393393393394},
      {1.0622093565036508, 0.87037588138689237, 0.90216542869195515, 1.0950950950950951},
      {0.40480119759399036, 0.20131242353464573, 0.63114165216267315, 1.087087087087087}};
  KOVAPolygonWeight3D points;
  for (auto const& [x, y, z, w] : corners) points.add(KOVAWeightPoint3D({x, y, z}, w, true));
  Gk_Domain const span(0.00029999999999999997, 0.0023);
  KOVABSCurve3D const quintic({Gk_Partition(5, {{span.low(), 5}, {span.high(), 5}}, Gk_Def::FuzzKnot), points, false});
  double leastWeight = 1;
  for (int k = 0; k <= 100; ++k)
    leastWeight = std::min(leastWeight, oracle::weighted(quintic.getData(), span.low() - 6e-5 * k).GetWeight());
  ASSERT_LT(leastWeight, 0);
  KOVAPoint3D const point(-1.6286376846984933, -2.5670022810302942, 0.59021777966495015);
  EXPECT_GE(quintic.invert(point, nullptr), span.low());
}

// Past the end of this rational cubic, 1e-7 across, its weight touches zero without changing its sign, two spans out:
// beyond that place the continuation is another branch as well, though a point of it passes 5e-10 from the point.
TEST(SplineInversion, TakesNoFootPastAPlaceWhereTheContinuationsWeightTouchesZero) {
  std::vector<std::array<double, 4>> const corners{
      {5e-8, 5e-8, 1e-7, 2}, {0, 1e-7, 5e-8, 1},      {0, 5e-8, 1e-7, 1.5}, {0, 0, 0, 2},
      {5e-8, 1e-7, 1e-7, 2}, {1e-7, 5e-8, 1e-7, 1.5}, {0, 0, 5e-8, 1}};
  KOVAPolygonWeight3D points;
  for (auto const& [x, y, z, w] : corners) points.add(KOVAWeightPoint3D({x, y, z}, w, true));
  KOVABSCurve3D const cubic({Gk_Partition(3, {{-1, 2}, {0, 1}, {2.25, 3}, {3.5, 3}}, Gk_Def::FuzzKnot), points, false});
  // The end span's weight is (s - 2)² (s + 1) / 2 in its own parameter s, which is 0 where t is 4.75.
  EXPECT_NEAR(oracle::weighted(cubic.getData(), 4.75).GetWeight(), 0, 1e-15);
  KOVAPoint3D const point(-1.080032897215744e-06, 1.0800146209847723e-06, 3.205318383212955e-07);
  ASSERT_LT(cubic.eval(7.25, nullptr).DistanceTo(point), 1e-9);
  double const t = cubic.invert(point, nullptr);
  EXPECT_TRUE(cubic.getDomain().isContained(t)) << t;
}

// This rational quintic runs along a line. Past its end its weight vanishes again and again; before its start the
// continuation passes 4.4e-6 from the point, and is found although the pieces round those places have no bound.
TEST(SplineInversion, FindsAContinuationFootWhenTheOtherEndRunsIntoPoles) {
  std::vector<std::array<double, 2>> const weighted{
      {0.0065238161084006921, 24.049049049049049},  {0.017286748209671132, 19.491491491491491},
      {0.00085475465455445436, 20.826826826826828}, {0.0025237289341393447, 15.659659659659662},
      {0.01737745553361169, 25.123123123123122},    {0.0026029452876299721, 7.0090090090090085}};
  KOVAPolygonWeight3D points;
  for (auto const& [x, w] : weighted) points.add(KOVAWeightPoint3D({x, 0, 0}, w, false));
  KOVABSCurve3D const quintic({Gk_Partition(5, {{10, 5}, {10.000500000000001, 5}}, Gk_Def::FuzzKnot), points, false});
  KOVAPoint3D const point(-7.5957926596197589e-05, 0, 4.4288901265603183e-06);
  double const t = quintic.invert(point, nullptr);
  EXPECT_LE(quintic.eval(t, nullptr).DistanceTo(point), 4.4288901265603183e-06 + Gk_Def::FuzzPos / 4) << t;
}

// Points whose nearest foot the search once missed. On a continuation: where the domain starts inside the knots, so
// that the outermost span is not the one that goes on; where the Bezier weights of a long stretch change sign although
// the weight does not vanish; where pieces past a place where the weight vanishes would use up the search, or a foot
// beyond one end that is hard to close in on would leave none for the other end, or the first piece beyond the end
// holds such a place, or the first run came out to a foot of it not near enough to count, beside another that is; and
// where the speed is below `FuzzReal`, so that Newton's iteration stands still. Off the domain: a point 2e13 away,
// known only to rounding; and a point 3e9 away from a rational nonic whose domain starts inside its knots, where the
// slope of the distance at that start is lost in rounding and the nearest point lies 1e-4 nearer, just after it.
TEST(SplineInversion, FindsTheNearestFootWhereTheSearchOnceMissedIt) {
  struct Case {
    char const* name;
    int degree;
    std::vector<Gk_BreakPt> breaks;
    std::vector<std::array<double, 4>> weighted;  ///< Weighted coordinates and the weight.
    KOVAPoint3D point;
    double beside = std::numeric_limits<double>::infinity();  ///< Its distance from a point of a continuation.
  };
  std::vector<Case> const cases{
      {"domain inside the knots",
       4,
       {{-0.1, 1}, {0, 5}, {0.17500000000000002, 4}},
       {{10000.5, 10000, 10000, 1},
        {10000.5, 10000.363636363636, 10000, 1},
        {10000.5, 10000.363636363636, 10000, 1},
        {10000.5, 10001, 10000, 1},
        {10001, 10000.5, 10000, 1},
        {10000, 10000, 10000.5, 1},
        {10000.5, 10001, 10000, 1}},
       {10000.542544571672, 10000.037259878445, 9999.9978144588858},
       0.0041349921402602753},
      {"weights of a long stretch change sign",
       6,
       {{0, 6}, {0.5, 6}},
       {{6.1858054250446646, 9.6653209766322874, 9.6653209766322874, 29.70970970970971},
        {22.409075742409076, 24.604559514469425, 19.153703252802352, 25.21021021021021},
        {0.76807237668098538, 0.0981562142723304, 1.8993227461695932, 2.4514514514514518},
        {1.4944995045095146, 9.3745878010142274, 16.337596856115375, 16.965965965965967},
        {25.507255002750501, 20.95338581825068, 17.991973955937919, 27.90990990990991},
        {0.3221439657876094, 12.177041906771635, 7.203139075010947, 12.872872872872872},
        {6.2696179663146623, 6.8379430481532575, 8.6601917232547851, 9.0120120120120113}},
       {7.384788835068421, 0.69057681876139654, -1.0387557231405768},
       0.040086462141451652},
      {"the weight vanishes just past the foot",
       3,
       {{0, 3}, {0.5, 3}},
       {{7.2482923363804241, 21.236694151609065, 0, 26.71971971971972},
        {13.279968657346034, 0.85475465455445432, 0, 20.826826826826828},
        {3.393902410919428, 10.645470295119946, 0, 21.059059059059059},
        {5.8303168032897759, 2.6029452876299723, 0, 7.0090090090090085}},
       {2.9866392009774483, -0.095917582041035759, 0},
       0.074098266430458554},
      {"the weight vanishes in the first piece beyond the end",
       7,
       {{0, 7}, {2.25, 1}, {4.5, 3}, {5.75, 5}, {7, 3}, {8, 1}, {9, 3}},
       {{1.8533047562076592e-05, 5.5599142686229782e-05, 0.00020502183865547233, 1.1571571571571573},
        {0.00078147817487156824, 0.0017488419350281212, 0.0014282841399958519, 1.8948948948948949},
        {0.00025488952415879341, 0.0013282752221691159, 0.00069659248838428018, 1.5815815815815815},
        {0.0002341480619758898, 0.00089418748077406732, 0.00076697317938559178, 1.8418418418418419},
        {0.0010803796789782775, 0.00121302984666348, 0.00058334109885661433, 1.5965965965965965},
        {0.00073872871870869869, 0.0010907403900396893, 4.7100153206259317e-05, 1.2382382382382382},
        {0.00093261429597765939, 0.0013970927884841798, 0.0017829390952514076, 1.8268268268268268},
        {0.00082498714931147367, 0.00022742261781300821, 0.00053954855756657564, 1.1591591591591592},
        {0.001348730111492874, 0.00054872289707124538, 0.0015675355034714393, 1.7077077077077076},
        {0.00059336814291769237, 0.0010421592763935107, 0.0005421637854070286, 1.5045045045045045},
        {0.0011692012332652974, 0.0011673334996658321, 0.00080872864856848851, 1.865865865865866},
        {0.00049160571983394808, 0.0010910309709108511, 0.00017199782364947532, 1.2822822822822824},
        {0.0010296422548674801, 0.0010496502508514521, 0.0010096342588835081, 1.5375375375375375},
        {0.0011594206819432046, 0.0011159618076534994, 0.00020798175552930309, 1.5505505505505506},
        {0.00088214340466592723, 0.00030814598382165951, 0.00087851815779743713, 1.2072072072072073},
        {0.0011424848271695117, 0.00059779599419239055, 0.00072307442577712849, 1.3603603603603602},
        {0.00051125900675450225, 0.00039636934231528824, 0.0012331490649808968, 1.9129129129129128}},
       {-0.0016980666597368691, -0.0039476494112356975, -0.0026009623453012928},
       0.00019725652281538653},
      {"a foot beyond the other end is hard to close in on",
       3,
       {{0, 3}, {0.5, 3}},
       {{5.2874816758700636, 15.491735980224467, 17.286748209671131, 19.491491491491491},
        {0.64268873478082689, 10.706253801348899, 2.5237289341393447, 15.659659659659662},
        {4.8480732985237482, 5.8303168032897759, 2.6029452876299723, 7.0090090090090085},
        {5.2874816758700636, 15.491735980224467, 17.286748209671131, 19.491491491491491}},
       {1.121949641342147, 1.1294049916751536, 2.7484185230229783},
       0.0092866794001235983},
      {"speed below FuzzReal",
       3,
       {{-1811764705.8823528, 3}, {-1799999999.9999998, 3}},
       {{0.00073972081626123138, 0, 0, 1},
        {0.00073901265337865819, 0, 0, 1},
        {0.00073830841385499684, 0, 0, 1},
        {0.000737608097691116, 0, 0, 1}},
       {0.00073141118295371604, 0, 2.0303279921395472e-09},
       2.0303279921395472e-09},
      {"beside the continuation just before its weight vanishes",
       4,
       {{-5.9000000000000004, 4}, {-5.4000000000000004, 4}},
       {{3.6449121794467141, 2.9866463059656252, 3.0957303649996342, 3.7577577577577577},
        {8.1062143224305387, 1.616902187472758, 9.9075952829706591, 10.840840840840841},
        {4.8480732985237482, 5.8303168032897759, 2.6029452876299723, 7.0090090090090085},
        {0.64268873478082689, 10.706253801348899, 2.5237289341393447, 15.659659659659662},
        {5.2874816758700636, 15.491735980224467, 17.286748209671131, 19.491491491491491}},
       {13.987689110561751, 20.755768831889561, -2.9206029482669078},
       6.3099863068138307},
      {"a quadratic beside its continuation just before its weight vanishes",
       2,
       {{0, 2},
        {0.29166666666666669, 1},
        {0.58333333333333337, 1},
        {0.875, 1},
        {1.1666666666666667, 1},
        {1.4583333333333333, 1},
        {1.75, 1},
        {1.8333333333333333, 1},
        {1.9166666666666667, 1},
        {2, 1},
        {2.0833333333333335, 1},
        {2.1666666666666665, 1},
        {2.25, 2}},
       {{1, 0, 0, 1},
        {5.8333333333333348, 5.0000000000000018, 0, 5.8333333333333348},
        {13.888888888888891, 13.333333333333336, 0, 13.888888888888891},
        {20.333333333333336, 20, 0, 20.333333333333336},
        {25.166666666666668, 25, 0, 25.166666666666668},
        {28.388888888888886, 28.333333333333332, 0, 28.388888888888886},
        {30, 30, 0, 30},
        {30, 30, 0, 30},
        {30, 30, 0, 30},
        {30, 30, 0, 30},
        {30, 30, 0, 30},
        {30, 30, 0, 30},
        {30, 30, 0, 30},
        {30, 30, 0, 30}},
       {160.11121845188325, -39.890109890110587, 0},
       159.11121845188325},
      {"a point 2e13 away",
       5,
       {{-0.4, 1},
        {-0.3, 1},
        {-0.2, 1},
        {-0.1, 1},
        {0, 1},
        {1e-7, 1},
        {2e-7, 1},
        {0.0500002, 1},
        {0.2750002, 2},
        {0.3750002, 1},
        {0.4750002, 1},
        {0.5750002, 1}},
       {{0.27127127127127126, 0.79479479479479476, 0.88688688688688688, 1},
        {0.041041041041041039, 0.68368368368368371, 0.16116116116116116, 1},
        {0.69169169169169165, 0.83183183183183185, 0.37137137137137138, 1},
        {0.74774774774774777, 0.14914914914914915, 0.91391391391391397, 1},
        {0.96996996996996998, 0.79479479479479476, 0.8238238238238238, 1},
        {0.37237237237237236, 0.18518518518518517, 0.5805805805805806, 1},
        {0.13713713713713713, 0.62862862862862867, 0.33033033033033032, 1},
        {0.8758758758758759, 0.34734734734734735, 0.81381381381381379, 1},
        {0.7877877877877878, 0.094094094094094097, 0.93693693693693691, 1}},
       {5928189183600.582, 21322257194648.742, -8105651626454.7334}},
      {"a first run past the end to a foot that does not count, beyond which one does",
       2,
       {{10000, 2}, {10000.5, 1}, {10002.25, 2}},
       {{-68.754674060927698, -68.754673671875253, -68.754673085885273, 14.817817817817817},
        {-123.30602520848485, -123.30602359807057, -123.30602422261943, 26.574574574574573},
        {-39.256535962249473, -39.25653647388269, -39.25653604033468, 8.4604604604604603},
        {-16.089048973368254, -16.089048936466796, -16.089048893342099, 3.4674674674674675}},
       {-4.6400006684672883, -4.6399991516314412, -4.6400000165601467},
       4.461692132782961e-09},
      {"a point 3e9 away beside a slow start",
       9,
       {{-1, 8}, {0, 1}, {0.5, 9}},
       {{5.2874816758700636, 15.491735980224467, 17.286748209671131, 19.491491491491491},
        {0.64268873478082689, 10.706253801348899, 2.5237289341393447, 15.659659659659662},
        {4.8480732985237482, 5.8303168032897759, 2.6029452876299723, 7.0090090090090085},
        {8.1062143224305387, 1.616902187472758, 9.9075952829706591, 10.840840840840841},
        {3.6449121794467141, 2.9866463059656252, 3.0957303649996342, 3.7577577577577577},
        {1.3128083037992946, 0.65287509731954174, 2.046851656461266, 3.5255255255255253},
        {3.2422843263684102, 14.862442021601181, 7.809881954026098, 23.642642642642642},
        {12.368349330311291, 4.904933962992021, 11.491963434906378, 14.121121121121121},
        {9.1806060314568825, 1.0965399834268703, 10.918738558378198, 11.653653653653654},
        {18.822570318065811, 20.219222225228229, 0.58014771528285036, 21.465465465465464}},
       {-2999999999.5395522, 4.2654321107363664, 3.2462696473645147}},
  };
  for (Case const& c : cases) {
    KOVAPolygonWeight3D points;
    for (auto const& [x, y, z, w] : c.weighted) points.add(KOVAWeightPoint3D({x, y, z}, w, false));
    KOVABSplineDef3D const definition(Gk_Partition(c.degree, c.breaks, Gk_Def::FuzzKnot), points, false);
    ASSERT_EQ(definition.knots().pointCount(), points.size()) << c.name;
    KOVABSCurve3D const curve(definition);
    std::vector<double> const samples = oracle::denseParameters(definition.knots(), definition.domain(), 200);
    auto const pointAt = [&](double t) { return oracle::point(definition, t); };
    double const nearest = std::min(c.beside, oracle::curveNearest(pointAt, samples, c.point).distance);
    double const found = c.point.DistanceTo(curve.eval(curve.invert(c.point, nullptr), nullptr));
    double const rounding = 16 * std::numeric_limits<double>::epsilon() * c.point.Length();
    EXPECT_LE(found, nearest + Gk_Def::FuzzPos / 4 + rounding) << c.name;
  }
}

// A cubic on few knots, beside whose continuation the nearest point lies. Where it nearly stops past its end, a step
// of Newton's iteration that moves the point by little still brings it nearer by far more than rounding.
TEST(SplineInversion, FindsTheFootOfAContinuationToRounding) {
  struct Case {
    char const* name;
    std::vector<Gk_BreakPt> breaks;
    std::vector<KOVAPoint3D> points;
    KOVAPoint3D point;
  };
  std::vector<Case> const cases{
      {"nearly stopping past its end",
       {{0.0030002208835639998, 3},
        {0.024811584059409999, 2},
        {0.046970304150800002, 2},
        {0.069750025398500004, 2},
        {0.093514251824609998, 2},
        {0.118475651908, 2},
        {0.144826911113, 2},
        {0.172387859527, 2},
        {0.20065892565099999, 2},
        {0.20120495360000001, 3}},
       {
           {7.380959709772, 3.419581886702, 1.349930816178}, {7.380959709772, 3.419581886702, 1.356814994522},
           {7.379943822356, 3.419221046029, 1.365033879726}, {7.376628138429, 3.417995038001, 1.378636119496},
           {7.373668337326, 3.416876928792, 1.386655845975}, {7.367311789003, 3.414309455484, 1.399759166596},
           {7.362655490981, 3.412331746647, 1.407379287674}, {7.353731632706, 3.408187729812, 1.419692459691},
           {7.347698757525, 3.405164851607, 1.426754159522}, {7.336815190559, 3.39907971749, 1.437945144426},
           {7.329835479134, 3.394765208721, 1.44420365993},  {7.317801774301, 3.386284500548, 1.453792314322},
           {7.310434224807, 3.380386267869, 1.458906487468}, {7.298406366064, 3.369098844505, 1.466160968708},
           {7.291485161843, 3.361453165523, 1.469613391393}, {7.281014129263, 3.347337566831, 1.47362575169},
           {7.275522220675, 3.338123314385, 1.474890251002}, {7.271745126772, 3.329842239247, 1.474930360155},
           {7.27165964732, 3.329653777354, 1.474930816178},  {7.271588750708, 3.329496585377, 1.474930816178},
       },
       {7.2412428789313248, 3.2622137146754513, 1.4749308161779999}},
  };
  for (Case const& c : cases) {
    KOVAPolygonWeight3D points;
    for (KOVAPoint3D const& point : c.points) points.add(KOVAWeightPoint3D(point, 1, true));
    KOVABSplineDef3D const definition(Gk_Partition(3, c.breaks, Gk_Def::FuzzKnot), points, false);
    KOVABSCurve3D const curve(definition);
    // Eight lengths of the end span beyond each end, as far as the search looks.
    Gk_Domain const domain = definition.domain();
    double const low = domain.low() - 8 * (c.breaks[1].value - c.breaks[0].value);
    double const high = domain.high() + 8 * (c.breaks.back().value - c.breaks[c.breaks.size() - 2].value);
    std::vector<double> samples;
    for (int i = 0; i <= 20000; ++i) samples.push_back(low + (high - low) * i / 20000);
    auto const pointAt = [&](double t) { return curve.eval(t, nullptr); };
    double const nearest = oracle::curveNearest(pointAt, samples, c.point).distance;
    double const found = c.point.DistanceTo(curve.eval(curve.invert(c.point, nullptr), nullptr));
    EXPECT_LE(found, nearest + 1e-12 * c.point.Length()) << c.name;
  }
}

/// A family of curves on random control points, which cross and nearly touch themselves all over.
struct Tangle {
  char const* name;
  int degree;
  int spanCount;
  double size = 1;
  double repeatedPoints = 0;  ///< The share of control points that repeat the one before: cusps and corners.
  double tinySpans = 0;       ///< The share of spans that are 2e-8 long.

  template <int Dim>
  KOVABSplineDefOf<Dim> draw(std::mt19937& random) const {
    auto const uniform = [&] { return std::uniform_real_distribution<>()(random); };
    std::vector<Gk_BreakPt> breaks{{0, degree}};
    for (int i = 1; i <= spanCount; ++i) {
      double const length = uniform() < tinySpans ? 2e-8 : (0.1 + uniform()) / spanCount;
      breaks.emplace_back(breaks.back().value + length, i == spanCount || uniform() < 0.1 ? degree : 1);
    }
    Gk_Partition const knots(degree, breaks, Gk_Def::FuzzKnot);
    KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygon;
    KOVAPointOf<Dim> point;
    while (polygon.size() < knots.pointCount()) {
      if (uniform() >= repeatedPoints)
        for (int c = 0; c < Dim; ++c) point[c] = size * uniform();
      polygon.add(KOVAWeightPointOf<Dim>(point, std::pow(10, uniform()), true));
    }
    return {knots, polygon, false};
  }
};

TEST(SplineInversion, FindsEveryPointOfATangleWithoutTheHeap) {
  std::mt19937 random(1);
  for (Tangle const& tangle : {Tangle{"cubic", 3, 8},
                               {"many spans", 3, 300},
                               {"degree 15", 15, 3},
                               {"degree 20", 20, 2},
                               {"large", 5, 8, 1e5},
                               {"cusps", 4, 12, 1, 0.5},
                               {"tiny spans", 3, 8, 1, 0, 0.4},
                               {"long legs on tiny spans", 1, 100, 1e4, 0.2, 0.5}}) {
    inBothDimensions([&]<int Dim>() {
      for (int round = 0; round < 4; ++round) {
        SplineCurve<Dim> const curve(tangle.draw<Dim>(random));
        for (double const t : probesOf(curve.getData().knots())) {
          double error = 0;
          long const allocations = allocationsOf([&] { error = roundTripError<Dim>(curve, t); });
          ASSERT_LE(error, Gk_Def::FuzzPos) << Dim << "D " << tangle.name << " at " << t;
          ASSERT_TRUE(allocations == 0 || tangle.degree > 15) << Dim << "D " << tangle.name << " at " << t;
        }
      }
    });
  }
}

/// A curve by its knots, without the outermost ones, and its control points, weighted coordinates then weight, with a
/// point beside the continuation of an end and how far it lies from it.
struct BesideAContinuation {
  int dim;
  int degree;
  std::vector<double> knots;
  std::vector<double> points;
  std::vector<double> beside;
  double distance;

  template <int Dim>
  static KOVAPointOf<Dim> pointAt(double const* coordinates) {
    KOVAPointOf<Dim> point;
    for (int c = 0; c < Dim; ++c) point[c] = coordinates[c];
    return point;
  }

  template <int Dim>
  KOVABSplineDefOf<Dim> curve() const {
    KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygon;
    for (size_t i = 0; i < points.size(); i += Dim + 1)
      polygon.add(KOVAWeightPointOf<Dim>(pointAt<Dim>(&points[i]), points[i + Dim], false));
    Gk_Partition const partition(degree, knots.data(), static_cast<int>(knots.size()), false, Gk_Def::FuzzKnot);
    return {partition, polygon, false};
  }
};

// Points beside the continuation of an end that lies nearer than the rest of the curve, where the continuation's
// points are true: a rational quartic far off, a weighted line, a rational quintic of tiny spans, a rational sextic
// far from zero in its parameter, and a tiny weighted line whose weight vanishes just past the foot, so that the piece
// round that place has control points closer together than a speck's. Each once went to a farther foot.
TEST(SplineInversion, FindsTheFootBesideAContinuation) {
  std::vector<BesideAContinuation> const cases{
      {3,
       4,
       {0.0, 0.0, 0.0, 0.0, 2.0, 4.0, 4.5, 5.0, 5.5, 5.5, 5.5, 5.5},
       {1.6876696516336154, 1.3082271460649837,  0.6257969681393104, 2.8288288288288284, 25.830800770740712,
        24.809243678112548, 0.08756203651098546, 29.15815815815816,  3.839037235433631,  15.907042177312446,
        5.405639874108342,  17.198198198198195,  1.876695514333152,  5.29055281507734,   5.679473267060855,
        6.167167167167167,  28.0145611076542,    24.356608861113365, 28.639089539990444, 29.70970970970971,
        1.0417624832039247, 9.7596695794894,     2.3028433839244653, 27.38738738738739,  3.136253370487605,
        3.746918089260432,  2.382346310274238,   7.531531531531532,  4.824860896932969,  1.3210928646364082,
        8.146739331924518,  9.563563563563564,   2.8797536275013753, 2.8178899620341062, 2.2456510564618672,
        3.09009009009009},
       {6474.033602267573, -2362.545568789758, 453.84997348662023},
       6849.467810536775},
      {3,
       1,
       {0.0, 0.25588235294117645},
       {1.0, 1.0, 0.0, 1.0, 10.894117647058824, 10.894117647058824, 10.23529411764706, 10.894117647058824},
       {92.29629629630152, 1.0, -96.66666666666946},
       91.29629629630152},
      {2,
       5,
       {10.0, 10.0, 10.0, 10.0, 10.0, 10.001, 10.0015, 10.0025, 10.003499999999999, 10.004499999999998,
        10.004499999999998, 10.004499999999998, 10.004499999999998, 10.004499999999998},
       {0.5825825825825826, 0.3359034710386061,  1.7477477477477477,   0.9350251152052953, 0.056462869275682094,
        1.1281281281281281, 0.05420435450465481, 0.07614421228034841,  1.2892892892892893, 0.4928892856820785,
        0.7569371172974777, 1.4654654654654655,  1.6212568925281639,   0.470576682788895,  1.7157157157157157,
        1.008857706555404,  1.6577799020241464,  1.7287287287287287,   0.9469910350791231, 0.49695040385731076,
        1.4644644644644644, 0.21577132688243797, 0.330460590720851,    1.941941941941942,  1.1252183114044976,
        1.4837680523366208, 1.6506506506506506,  0.006953900847794741, 1.1237503770036301, 1.3893893893893894},
       {-18.688193559590097, -6.249082676550547},
       1.4990918097709172},
      {2,
       6,
       {100000.0, 100000.0, 100000.0, 100000.0, 100000.0, 100000.0, 100000.5, 100000.5, 100000.5, 100000.5, 100000.5,
        100000.5},
       {60.68773177581986,  74.67613359104851,  26.71971971971972, 54.93362231099969, 42.50840830820811,
        20.826826826826828, 45.51202052903755,  52.76358841323806, 21.05905905905906, 19.848334821307795,
        16.62096330564799,  7.0090090090090085, 75.57268980692405, 59.1091311531752,  27.503503503503506,
        56.25888651414178,  71.42495348201054,  24.04904904904905, 33.31772914055196, 24.719605491377262,
        11.7987987987988},
       {6.072427898938663, -3.4277489238821905},
       0.24643266627733648},
      {3,
       1,
       {0.0, 0.25, 0.5},
       {2.4157490824157486e-08, 2.4592760929097261e-08, 1.0326783239696152e-07, 1.087087087087087,
        2.7995307619932242e-07, 3.3611233856479095e-07, 8.1756330905480047e-08, 11.290790790790791,
        5.3574866157448731e-07, 6.4763191620048465e-07, 6.0244829413998572e-08, 21.494494494494493},
       {2.2146985639799669e-07, -9.8889923564039696e-08, 1.5871690621672088e-06},
       2.4288848820781805e-07},
  };
  for (BesideAContinuation const& shape : cases) {
    inBothDimensions([&]<int Dim>() {
      if (Dim != shape.dim) return;
      SplineCurve<Dim> const curve(shape.curve<Dim>());
      KOVAPointOf<Dim> const point = BesideAContinuation::pointAt<Dim>(shape.beside.data());
      double const gap = point.DistanceTo(curve.eval(curve.invert(point, nullptr), nullptr));
      EXPECT_LE(gap, shape.distance + Gk_Def::FuzzPos) << Dim << "D of degree " << shape.degree;
    });
  }
}

/// A coil of many turns of one radius, all but flat, with a tail that crosses its axis: from the axis every point of
/// the coil lies at nearly one distance, so that the search there ends by its budget.
KOVABSCurve3D flatCoilWithATail() {
  constexpr int turns = 24;
  constexpr int pointsATurn = 8;
  KOVAPolygonOf<KOVAWeightPoint3D> points;
  for (int k = 0; k <= turns * pointsATurn; ++k) {
    double const angle = 2 * M_PI * k / pointsATurn;
    points.add(KOVAWeightPoint3D(KOVAPoint3D(std::cos(angle), std::sin(angle), 1e-4 * k), 1, true));
  }
  double const top = 1e-4 * turns * pointsATurn;
  for (KOVAPoint3D const& tail : {KOVAPoint3D(0.4, -0.7, top), KOVAPoint3D(-0.3, 0.6, top), KOVAPoint3D(-2, 0, top)})
    points.add(KOVAWeightPoint3D(tail, 1, true));
  int const pointCount = points.size();
  std::vector<Gk_BreakPt> breaks{{0, 3}};
  for (int k = 1; k < pointCount - 3; ++k) breaks.emplace_back(k, 1);
  breaks.emplace_back(pointCount - 3, 3);
  return KOVABSCurve3D(KOVABSplineDef3D(Gk_Partition(3, breaks, Gk_Def::FuzzKnot), points, false));
}

// A closed quartic on random points with a knot of multiplicity 3, where it bends, and one 1e-7 after it. From a point
// far off, Newton's iteration stops at the knot, which is no foot: the nearest point lies just before it.
TEST(SplineInversion, FindsTheFootBeforeAKnotWhereNewtonsIterationStops) {
  std::vector<double> const coordinates{
      0.27127127127127126,  0.79479479479479476, 0.88688688688688688, 0.041041041041041039, 0.68368368368368371,
      0.16116116116116116,  0.69169169169169165, 0.83183183183183185, 0.37137137137137138,  0.74774774774774777,
      0.14914914914914915,  0.91391391391391397, 0.96996996996996998, 0.79479479479479476,  0.8238238238238238,
      0.37237237237237236,  0.18518518518518517, 0.5805805805805806,  0.13713713713713713,  0.62862862862862867,
      0.33033033033033032,  0.8758758758758759,  0.34734734734734735, 0.81381381381381379,  0.7877877877877878,
      0.094094094094094097, 0.93693693693693691, 0.87687687687687688, 0.94194194194194192,  0.027027027027027029,
      0.26226226226226224,  0.26226226226226224, 0.34734734734734735, 0.35235235235235235,  0.14314314314314314,
      0.77177177177177181,  0.27127127127127126, 0.79479479479479476, 0.88688688688688688};
  std::vector<double> const breaks{0.03, 0.08, 0.255, 0.2550001, 0.3050001, 0.3550001, 0.4050001};
  std::vector<int> const multiplicities{4, 2, 3, 1, 1, 1, 4};
  KOVABSCurve3D const curve(
      KOVABSplineDef3D(4, 13, coordinates.data(), 7, breaks.data(), multiplicities.data(), nullptr, true));
  KOVAPoint3D const point(-1.1687287287287287, -0.64520520520520519, -0.55311311311311306);
  std::vector<double> samples;
  for (int i = 0; i <= 20000; ++i) samples.push_back(0.03 + (0.4050001 - 0.03) * i / 20000);
  auto const pointAt = [&](double t) { return curve.eval(t, nullptr); };
  double const nearest = oracle::curveNearest(pointAt, samples, point).distance;
  EXPECT_LE(point.DistanceTo(curve.eval(curve.invert(point, nullptr), nullptr)), nearest + 1e-12);
}

// A rational quintic 1e-3 across, with weights from 3.5 to 29 and a first span of 1e-6, that bends so hard where the
// first run from the guess ends that its damped step there is far below the tolerance, while the slope of the distance
// still leads 0.05 of the parameter back to the point, which lies on the curve.
TEST(SplineInversion, FindsItsPointWhereTheFirstRunStopsOnAHardBend) {
  std::vector<double> const coordinates{
      2.7127127127127125e-4, 7.9479479479479479e-4, 8.8688688688688688e-4, 4.1041041041041038e-5, 6.836836836836837e-4,
      1.6116116116116116e-4, 6.9169169169169169e-4, 8.3183183183183193e-4, 3.7137137137137138e-4, 7.4774774774774783e-4,
      1.4914914914914914e-4, 9.1391391391391398e-4, 9.6996996996997001e-4, 7.9479479479479479e-4, 8.2382382382382383e-4,
      3.7237237237237235e-4, 1.8518518518518518e-4, 5.805805805805806e-4,  1.3713713713713713e-4, 6.2862862862862864e-4,
      3.3033033033033035e-4, 8.7587587587587587e-4, 3.4734734734734736e-4, 8.1381381381381379e-4, 7.8778778778778777e-4,
      9.4094094094094099e-5, 9.3693693693693697e-4, 8.7687687687687695e-4, 9.4194194194194194e-4, 2.702702702702703e-5,
      2.6226226226226223e-4, 2.6226226226226223e-4, 3.4734734734734736e-4, 3.5235235235235238e-4, 1.4314314314314315e-4,
      7.717717717717718e-4};
  std::vector<double> const weights{19.491491491491491, 15.659659659659662, 7.0090090090090085, 10.840840840840841,
                                    3.7577577577577577, 3.5255255255255253, 23.642642642642642, 14.121121121121121,
                                    11.653653653653654, 21.465465465465464, 25.877877877877879, 29.1001001001001};
  std::vector<double> const breaks{-2, -1, 0, 1e-6, 0.750001, 3.000001, 4.000001};
  std::vector<int> const multiplicities{2, 2, 1, 2, 2, 2, 5};
  KOVABSCurve3D const curve(
      KOVABSplineDef3D(5, 12, coordinates.data(), 7, breaks.data(), multiplicities.data(), weights.data(), false));
  for (double const t : {1.1200002800000002, 1.05, 1.16}) {
    KOVAPoint3D const point = curve.eval(t, nullptr);
    EXPECT_THAT(curve.eval(curve.invert(point, nullptr), nullptr), IsNear(point, Gk_Def::FuzzPos / 4)) << t;
  }
}

TEST(SplineInversion, LosesNoPointOfTheCurveToItsBudget) {
  KOVABSCurve3D const coil = flatCoilWithATail();
  KOVABSplineDef3D const& definition = coil.getData();
  Gk_Domain const domain = definition.domain();
  // The points of the tail round the axis, and points of the coil.
  for (int k = 0; k <= 64; ++k) {
    double const t = domain.high() - 3 + 3.0 * k / 64;
    EXPECT_LE(roundTripError(coil, t), Gk_Def::FuzzPos) << "at " << t;
    EXPECT_LE(roundTripError(coil, domain.low() + (domain.high() - 3) * k / 64), Gk_Def::FuzzPos) << "at " << k;
  }
  // From the axis, below the tail, the answer is no farther than the foot of Newton's iteration from the nearest
  // control point.
  for (double const height : {0.0, 3e-3, 1e-2}) {
    KOVAPoint3D const point(1e-3, -2e-3, height);
    double const start = KOVABSplineUtil3D::guessKnotValue(definition, point, nullptr);
    double const local = point.DistanceTo(coil.eval(coil.invertNewton(point, nullptr, start), nullptr));
    EXPECT_LE(point.DistanceTo(coil.eval(coil.invert(point, nullptr), nullptr)), local + 1e-12) << height;
  }
}

/// Requires that `curve` inverts `point` no farther than the foot that Newton's iteration reaches from the guess of its
/// control polygon: the search starts from that foot, and may only come nearer.
template <int Dim>
void expectNoFartherThanNewtonsFoot(KOVABSplineDefOf<Dim> const& definition, KOVAPointOf<Dim> const& point) {
  std::conditional_t<Dim == 2, KOVABSCurve2D, KOVABSCurve3D> const curve(definition);
  double const start = KOVABSplineUtilOf<Dim>::guessKnotValue(definition, point, nullptr);
  double const local = point.DistanceTo(curve.eval(curve.invertNewton(point, nullptr, start), nullptr));
  double const gap = point.DistanceTo(curve.eval(curve.invert(point, nullptr), nullptr));
  EXPECT_LE(gap, local + 16 * std::numeric_limits<double>::epsilon() * (point.Length() + local));
}

TEST(SplineInversion, IsNoFartherThanNewtonsFootFromItsGuess) {
  // A closed quadratic loop 1e-7 across, seen from 5 away: Newton's iteration runs 1e10 periods round it, where the
  // parameters lie 2e-6 apart, and any two points are a few 1e-8 nearer or farther.
  KOVAPolygonWeight3D loopPoints;
  for (KOVAPoint3D const& at : {KOVAPoint3D(5.5055055055055057e-08, 1.121121121121121e-08, 8.9089089089089089e-08),
                                KOVAPoint3D(9.9499499499499491e-08, 3.2732732732732733e-08, 8.758758758758759e-08),
                                KOVAPoint3D(5.5055055055055057e-08, 1.121121121121121e-08, 8.9089089089089089e-08)})
    loopPoints.add(KOVAWeightPoint3D(at, 1, true));
  expectNoFartherThanNewtonsFoot<3>({Gk_Partition(2, {{0, 2}, {0.5, 2}}, Gk_Def::FuzzKnot), loopPoints, true},
                                    {4.0400000584041944, 2.400000012832979, 1.6800000889759423});
  // A nonic whose knots start a span before its domain, and a point of it 1e-12 past its start.
  std::vector<std::array<double, 2>> const corners{
      {0.27127127127127126, 0.79479479479479476}, {0.63763763763763759, 0.041041041041041039},
      {0.16116116116116116, 0.50550550550550555}, {0.83183183183183185, 0.37137137137137138},
      {0.74774774774774777, 0.14914914914914915}, {0.33933933933933935, 0.96996996996996998},
      {0.8238238238238238, 0.095095095095095089}, {0.18518518518518517, 0.5805805805805806},
      {0.13713713713713713, 0.62862862862862867}, {0.78078078078078073, 0.8758758758758759}};
  KOVAPolygonWeight2D nonicPoints;
  for (auto const& [x, y] : corners) nonicPoints.add(KOVAWeightPoint2D({x, y}, 1, true));
  expectNoFartherThanNewtonsFoot<2>(
      {Gk_Partition(9, {{-0.1, 5}, {0, 4}, {0.05, 9}}, Gk_Def::FuzzKnot), nonicPoints, false},
      {0.61859802189020296, 0.38726792636257656});
}

TEST(SplineInversion, NeedsNoMoreThan48KilobytesOfStack) {
  KOVABSCurve3D const coil = flatCoilWithATail();
  std::mt19937 random(3);
  SplineCurve<3> const tangle(Tangle{"degree 15", 15, 3}.draw<3>(random));
  // A quintic whose points beside the continuation of its end search the continuation.
  KOVABSCurve2D const quintic = bezier({{0, 0}, {1, 2}, {2, -1}, {3, 1}, {4, 0}, {5, 3}});
  double farthest = 0;
  runOnStackOf(48 * 1024, [&] {
    for (double const height : {0.0, 1e-2}) farthest = std::max(farthest, coil.invert({0, 0, height}, nullptr));
    for (double const t : probesOf(tangle.getData().knots())) farthest += roundTripError<3>(tangle, t);
    for (double const beyond : {1.1, 1.5, 2.0})
      farthest += quintic.invert(quintic.eval(beyond, nullptr) + KOVAPoint2D(0.1, 0.1), nullptr);
  });
  EXPECT_TRUE(std::isfinite(farthest));
}

class CorpusCurves : public CorpusTest {
 protected:
  /// Calls `check(record, curve)` for every curve and pcurve, seen through its interface.
  template <class Check>
  static void forEach(Check check) {
    auto const visit = [&]<int Dim>(corpus::CurveOf<Dim> const& record) {
      SCOPED_TRACE(record.name);
      check(record, *CurveHandle<Dim>(new SplineCurve<Dim>(definitionOf(record))));
    };
    for (corpus::Curve const& record : curves()) visit(record);
    for (corpus::CurveOf<2> const& record : pcurves()) visit(record);
  }
};

TEST_F(CorpusCurves, GiveTheReferenceDerivatives) {
  forEach([]<int Dim>(corpus::CurveOf<Dim> const& record, KOVABaseCurveOf<Dim> const& curve) {
    for (auto const& sample : record.samples) {
      KOVACurveDerivativesOf<Dim> found(3);
      EXPECT_THAT(curve.eval(sample.t, &found), IsNear(sample.point, 1e-12 * record.size));
      EXPECT_THAT(found[1], IsNear(sample.d1, 1e-10 * record.scaleOf(sample.d1)));
      EXPECT_THAT(found[2], IsNear(sample.d2, 1e-7 * record.scaleOf(sample.d2)));
    }
  });
}

TEST_F(CorpusCurves, InvertRandomPointsAndThoseAtAndBetweenAllKnots) {
  std::mt19937 random(1);
  forEach([&]<int Dim>(corpus::CurveOf<Dim> const& record, KOVABaseCurveOf<Dim> const& curve) {
    std::vector<double> parameters = probesOf(definitionOf(record).knots(), 1);
    std::uniform_real_distribution<> anywhere(record.knots.low(), record.knots.high());
    for (int i = 0; i < 64; ++i) parameters.push_back(anywhere(random));
    for (double const t : parameters) EXPECT_LE(roundTripError<Dim>(curve, t), Gk_Def::FuzzPos) << "at " << t;
  });
}

/// A unit vector at right angles to `tangent`.
template <int Dim>
KOVAPointOf<Dim> acrossOf(KOVAPointOf<Dim> const& tangent) {
  KOVAPointOf<Dim> const ahead = tangent.Normalize();
  KOVAPointOf<Dim> axis;
  axis[std::abs(ahead[Dim - 1]) < 0.9 ? Dim - 1 : 0] = 1;
  if constexpr (Dim == 2) return KOVAPointOf<Dim>(-ahead[1], ahead[0]);
  return (axis - (axis * ahead) * ahead).Normalize();
}

TEST_F(CorpusCurves, InvertPointsOffThemToTheNearestPoint) {
  std::mt19937 random(2);
  forEach([&]<int Dim>(corpus::CurveOf<Dim> const& record, KOVABaseCurveOf<Dim> const& curve) {
    KOVABSplineDefOf<Dim> const definition = definitionOf(record);
    std::vector<double> const samples = oracle::denseParameters(definition.knots(), definition.domain(), 64);
    auto const pointAt = [&](double t) { return curve.eval(t, nullptr); };
    std::uniform_real_distribution<> anywhere(record.knots.low(), record.knots.high());
    KOVACurveDerivativesOf<Dim> derivatives(2);
    for (int i = 0; i < 12; ++i) {
      double const t = anywhere(random);
      KOVAPointOf<Dim> const onCurve = curve.eval(t, &derivatives);
      if (!(derivatives[1].Length() > 0)) continue;
      for (double const share : {1e-3, 3e-2, 1e-1}) {
        KOVAPointOf<Dim> const point = onCurve + share * record.radius * acrossOf(derivatives[1]);
        double const nearest = oracle::curveNearest(pointAt, samples, point).distance;
        double const found = point.DistanceTo(curve.eval(curve.invert(point, nullptr), nullptr));
        EXPECT_LE(found, nearest + Gk_Def::FuzzPos / 2 + 1e-13 * record.size) << share << " off at " << t;
      }
    }
  });
}

}  // namespace
