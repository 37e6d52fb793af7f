/*
 * Checks what the plain and the scaling geometry exporter answer to queries about points, curves,
 * parameter curves and surfaces. Most tests build a shape in one oblique frame, intern it, turn
 * its handle into an identifier and pass that with a table of expected answers to expectAnswers,
 * which puts the queries to both exporters. An identifier holds a key but does not hold the
 * object, so the interned handle must stay alive while the queries run. Expected numbers are split
 * into lengths, which the scaling exporter multiplies by a unit factor, and others, which it must
 * leave alone. The remaining tests call the exporter directly for defaults, extreme sizes and null
 * arrays.
 */
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVACurveType.h"
#include "kova/curves/KOVAIntersectionCurveDef.h"
#include "kova/exchange/KOVADocument.h"
#include "kova/exporter/KOVAGkScaledGeometryExporter.h"
#include "kova/surfaces/KOVAGkSurfCallBack.h"
#include "kova/surfaces/bspline/gk_bssurface.h"

#include "exporter/queries.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"

namespace {

using Base = KOVAGeometryExporter;
using Limit = KOVAIntersectionCurveLimit;
using Sample = KOVAIntersectionCurvePoint;
using Answers = std::map<std::string, Answer>;

// The factor expected of the scaling exporter for an inch document. A document in metres is
// expected to give 1000, so scaled lengths come out in millimetres.
constexpr double inch = 25.4;
// Stands in an expected answer where a sample has no parameter or no tangent component to give.
constexpr double none = Answer::missing;

/// An oblique right-handed frame, in which every shape stands.
KOVAPoint3D const O(10, -20, 30), X = KOVAPoint3D(2, 1, 2) / 3, Y = KOVAPoint3D(-2, 2, 1) / 3,
                                  Z = KOVAPoint3D(-1, -2, 2) / 3;

// A successful answer. The split matters: expectAnswers compares `lengths` after multiplying by
// the unit factor and `others` as they stand, so a number in the wrong list fails for the scaled
// exporter even if the plain one agrees.
Answer gives(Numbers const& lengths, Numbers const& others, std::vector<KOVAIdentifier> const& related = {}) {
  return {KOVIResult::Success, lengths, others, {}, related};
}
Answer says(Numbers const& others) { return gives({}, others); }
// A failing query can still have written numbers, such as the two zero counts of a surface without
// a net, so these can be listed too.
Answer fails(Numbers const& others = {}) { return {KOVIResult::Failure, {}, others, {}, {}}; }
Answer withWeights(Answer answer, std::vector<double> const& weights) {
  answer.weights = weights;
  return answer;
}

// Puts the persistent key of the interned object, not its address, into the pointer field of the
// identifier. A null handle gives key 0 but keeps its category and class name, which is what the
// blend test expects for an absent spine.
template <class Object>
KOVAIdentifier named(KOVAHandle<Object> const& object, char const* category, char const* className) {
  return {reinterpret_cast<void*>(object.IsValid() ? object->GetPersistentIdentifier() : 0), category, nullptr,
          className};
}
KOVAIdentifier named(KOVACurve3DHandle const& curve) { return named(curve, "KOVAGeometryTypeCurve", "KOVACurve3D"); }
KOVAIdentifier named(KOVACurve2DHandle const& curve) { return named(curve, "KOVAGeometryTypePCurve", "KOVACurve2D"); }
KOVAIdentifier named(Gk_Surface3Handle const& surface) {
  return named(surface, "KOVAGeometryTypeSurface", "Gk_Surface3");
}

// Without a map the curve takes the default one of its base, which for a line along 4 * X has
// scale 4 and shift 0. The overload below replaces that default.
KOVACurve3DHandle intern(KOVABaseCurve3D* curve) { return KOVACurve3D::Create(curve, nullptr); }
KOVACurve3DHandle intern(KOVABaseCurve3D* curve, Gk_LinMap const& map) { return KOVACurve3D::Create(curve, &map); }
Gk_Surface3Handle intern(Gk_BaseSurface3* surface, bool forward = true, Gk_BiLinMap const& map = {}) {
  return Gk_Surface3::Create(surface, forward, map);
}

/// The line through O along X, which claims to be of another kind.
template <class Definition>
struct Described : KOVALine3D {
  Described(int type, Definition const& shown) : KOVALine3D(O, X), code(type), definition(shown) {}
  int GetKOVACurveType() const override { return code; }
  void traverse(KOVACurveCallback3D* visitor) const override { visitor->doCallback(definition); }

  int code;
  // Kept by value because traverse hands out a reference to it long after a temporary passed to
  // the constructor has gone.
  Definition definition;
};

/// Asks every query of the plain exporter, and twice of the one that answers in inches. Those that `expected` does not
/// list must answer as for an unknown identifier.
void expectAnswers(KOVAIdentifier const& object, Answers expected) {
  // Inserting into a map leaves existing keys alone, so an entry given by the caller wins over the
  // default here. These are the queries that succeed with neutral values even for an unknown
  // identifier, such as scale 1 and shift 0. All others fall back to a failure below.
  expected.insert({{"CurveType", says({0})},
                   {"CurveParameterization", says({1, 0, true})},
                   {"NurbsCurveData", withWeights(says({0, 0, 0}), {})},
                   {"PCurveParameterization", says({1, 0, true})},
                   {"SurfaceType", says({0})},
                   {"SurfaceParameterization", says({1, 0, 0, 0, 1, 0, true})}});
  KOVADocument document(KOVAUnit::Inch);
  KOVAGkGeometryExporter plain(&document);
  KOVAGkScaledGeometryExporter scaled(&document);
  for (auto const& entry : queries()) {
    std::string const& name = entry.first;
    // This one takes any address for a point.
    if (name == "CartesianPointData" && object.IsValid()) continue;
    SCOPED_TRACE(name);
    Answer const wanted = expected.contains(name) ? expected[name] : fails();
    auto const reports = reportsOf([&] {
      // The second, identical question would show a scale applied in place to stored data: the
      // lengths would then be off by 25.4 twice over. Asking the plain exporter last checks in the
      // same way that scaling left the shared object as it was.
      expectSameAnswer(ask(name, scaled, object), wanted, inch, 1e-13);
      expectSameAnswer(ask(name, scaled, object), wanted, inch, 1e-13);
      Answer const answer = ask(name, plain, object);
      expectSameAnswer(answer, wanted, 1, 1e-13);
      // An identifier handed out by a query names the exporter that made it as its representation.
      // Those of an intersection curve are exempt, because the test itself stores them in the
      // definition with a null representation.
      for (KOVAIdentifier const& related : answer.related)
        EXPECT_TRUE(related.representation() == &plain || name == "IntersectionCurveData");
    });
    // A surface that answers with zero counts in both directions is expected to raise one report
    // per question, and it is asked three times. Every other query, and a failure without those
    // two zeros, must stay silent.
    bool const lacksANet = name == "NurbsSurfaceData" && wanted.others == Numbers(0, 0);
    EXPECT_EQ(reports.size(), lacksANet ? 3U : 0U);
  }
}

/// The same for a surface that is no B-spline, whose point and normal at (0.5, 0.25) are given.
void expectSurface(Gk_Surface3Handle const& surface, int type, KOVAPoint3D const& point, KOVAPoint3D const& normal,
                   Answers expected) {
  // The point stands among the unscaled numbers, unlike that of CurveEvalAtParam, so both
  // exporters must give the same coordinates for it. The two zeros of NurbsSurfaceData are also
  // what makes expectAnswers wait for three reports.
  expected.insert({{"SurfaceType", says({1.0 * type})},
                   {"SurfaceEvalAtParam", says({point, normal})},
                   {"NurbsSurfaceData", fails({0, 0})}});
  expectAnswers(named(surface), expected);
}

// The unit vector at `angle` from X towards Y, used to write out points on round surfaces.
KOVAPoint3D radial(double angle) { return std::cos(angle) * X + std::sin(angle) * Y; }

TEST(Exporter, KnowsNothingOfNullUnknownOrReleasedIdentifiers) {
  expectAnswers({}, {});
  KOVALine3D uninterned(O, X);
  // The identifier holds the address of a curve that was never interned, so it must be treated as
  // unknown and not be followed.
  expectAnswers({&uninterned, Base::KOVAGeometryTypeCurve, nullptr}, {});

  // The bases live on, so that no new object can take their addresses.
  KOVABaseCurve3DHandle const curve = new KOVALine3D(O, X);
  KOVABaseCurve2DHandle const pcurve = new KOVALine2D({0, 0}, {1, 0});
  Gk_BaseSurface3Handle const surface = new Gk_Plane3(O, Z);
  // The interned objects are temporaries that die with this statement, while the identifiers keep
  // their keys. Each key then refers to an object that is gone and has to be answered like an
  // unknown one.
  std::vector const released = {named(intern(curve)), named(KOVACurve2DHandle(KOVACurve2D::Create(pcurve, {}))),
                                named(intern(surface))};
  for (KOVAIdentifier const& identifier : released) expectAnswers(identifier, {});
}

TEST(Exporter, LacksTheOptionalQueriesByDefault) {
  // The calls below are qualified with Base, which bypasses virtual dispatch, so the default
  // bodies answer although the object is of the derived class.
  KOVAGkGeometryExporter e(nullptr);
  KOVAIdentifier id;
  double x = none, range[] = {none, none}, *points = range, **cells = &points;
  int count = 7;
  bool flag = false;
  KOVABlendConvexity convexity = KOVABlendConvexity::Concave;
  for (KOVIResult const result : {
           e.Base::GetCurveParameterization(id, x, x, flag),
           e.Base::GetCurveDomain(id, range),
           e.Base::GetIntersectionCurveData(id, id, id, count, points, cells, cells, flag, flag),
           e.Base::DeleteIntersectionCurveData(count, points, cells, cells),
           e.Base::GetSPCurveData(id, id, id),
           e.Base::GetCurveEvalAtParam(id, 0, nullptr, nullptr),
           e.Base::GetPCurveParameterization(id, x, x, flag),
           e.Base::GetPCurveDomain(id, range),
           e.Base::GetSurfaceParameterization(id, x, x, x, x, x, x, flag),
           e.Base::GetSurfaceEvalAtParam(id, range, nullptr, nullptr),
           e.Base::GetConstantRadiusRollingBallBlendSurfaceData(id, id, id, id, range, convexity),
       })
    EXPECT_EQ(result, KOVIResult::NotImplemented);
  // The outputs still hold their starting values, so a default that is not implemented must not
  // write before it returns.
  EXPECT_THAT(Numbers(x, range[0], range[1], count, flag), testing::ElementsAre(none, none, none, 7, false));
}

TEST(Exporter, GivesTheKeyOfAnInternedObjectAndLeavesItForNull) {
  KOVAGkGeometryExporter exporter(nullptr);
  KOVACurve3DHandle const curve = intern(new KOVALine3D(O, X));
  KOVACurve2DHandle const pcurve = KOVACurve2D::Create(new KOVALine2D({0, 0}, {1, 0}), {});
  Gk_Surface3Handle const surface = intern(new Gk_Plane3(O, Z));
  auto const keyOf = [&](auto const& handle) {
    // Starts from an arbitrary value so that the null case can be told apart: for a null object
    // the call succeeds and leaves the 7 in place.
    unsigned long key = 7;
    EXPECT_TRUE(exporter.GetPersistentIdentifier(handle.get(), key).IsSuccess());
    return key;
  };
  // The round trip from object to key and back must end at the very same interned object, not at
  // an equal copy.
  EXPECT_EQ(exporter.GetCurve(keyOf(curve), false), curve.get());
  EXPECT_EQ(exporter.GetPCurve(keyOf(pcurve), false), pcurve.get());
  EXPECT_EQ(exporter.GetSurface(keyOf(surface), false), surface.get());
  EXPECT_EQ(keyOf(KOVACurve3DHandle()), 7U);
}

TEST(Exporter, ReadsALineThroughItsDefaultMap) {
  // The direction 4 * X is stored as the unit axis X with the length moved into the map. Parameter
  // 0.5 thus runs 0.5 * 4 = 2 along X, giving O + 2 * X, while the tangent stays a unit vector.
  // The temporary handle lives until the whole call ends, so the curve is still interned while it
  // is queried.
  expectAnswers(named(intern(new KOVALine3D(O, 4 * X))), {{"CurveType", says({1})},
                                                          {"CurveParameterization", says({4, 0, true})},
                                                          {"CurveDomain", says({0, 0})},
                                                          {"LinearCurveData", gives({O, X}, {})},
                                                          {"CurveEvalAtParam", gives({O + 2 * X}, {X})}});
}

TEST(Exporter, ReadsAReversedEllipseAsItsBaseWithANegativeScale) {
  // Parameter 0.5 maps to 0.5 * -2 + 1 = 0, the end of the major axis, O + 3 * X. The base runs
  // towards Y there, and the negative scale turns the tangent to -Y. The axes and the normal Z are
  // those of the unreversed base, and the circle query answers with the major radius 3.
  expectAnswers(named(intern(new KOVAEllipse3D(O, 3 * X, 2 * Y), {-2, 1})),
                {{"CurveType", says({3})},
                 {"CurveParameterization", says({-2, 1, true})},
                 {"CurveDomain", says({0, 0})},
                 {"EllipticalCurveData", gives({3, 2, O}, {X, Z})},
                 {"CircularCurveData", gives({3, O}, {X, Z})},
                 {"CurveEvalAtParam", gives({O + 3 * X}, {-Y})}});
}

TEST(Exporter, ReadsARationalSplineAndLeavesItsDomainUnmapped) {
  Numbers const points(O, O + X, O + X + Y);
  double const knots[] = {1, 3}, weights[] = {1, 0.5, 2};
  // End knots count only as often as the degree, here 2, not once more. The sum of the
  // multiplicities is 2 + 2 = 4, which is 3 points + degree 2 - 1.
  int const multiplicities[] = {2, 2};
  KOVABSplineDef3D const arc(2, 3, points.data(), 2, knots, multiplicities, weights, false);
  // Parameter 0.5 maps to 0.5 * 2 + 2 = 3, the last knot, so the curve is evaluated at its final
  // point O + X + Y with the tangent of its last leg. The domain stays the knot range 1 to 3 of
  // the base and is not carried back through the map.
  expectAnswers(named(intern(new KOVABSCurve3D(arc), {2, 2})),
                {{"CurveType", says({4})},
                 {"CurveParameterization", says({2, 2, true})},
                 {"CurveDomain", says({1, 3})},
                 {"NurbsCurveData", withWeights(gives(points, {2, 3, 0, 1, 3, 2, 2}), {1, 0.5, 2})},
                 {"CurveEvalAtParam", gives({O + X + Y}, {Y})}});
}

TEST(Exporter, ReadsPCurvesUnscaledAndNeverConvertsThem) {
  double const points[] = {0, 0, 1, 0, 0, 1, 0, 0}, knots[] = {0, 1, 2, 4};
  int const multiplicities[] = {1, 1, 1, 1};
  KOVABSplineDef2D const loop(1, 4, points, 4, knots, multiplicities, nullptr, true);
  // The points follow the knots and multiplicities among the plain numbers, because they are
  // surface parameters and no unit applies to them. The domain is again the knot range 0 to 4,
  // untouched by the map with scale -2 and shift 5.
  expectAnswers(named(KOVACurve2DHandle(KOVACurve2D::Create(new KOVABSCurve2D(loop), {-2, 5}))),
                {{"PCurveType", says({1})},
                 {"PCurveParameterization", says({-2, 5, true})},
                 {"PCurveDomain", says({0, 4})},
                 {"NurbsPCurveData", says({1, 4, 3, 0, 1, 2, 4, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0})}});
  // NurbsPCurveData is not listed, so expectAnswers requires it to fail: a line is not turned into
  // a spline, although it reports the same type as one.
  expectAnswers(named(KOVACurve2DHandle(KOVACurve2D::Create(new KOVALine2D({0, 0}, {1, 0}), {}))),
                {{"PCurveType", says({1})}, {"PCurveDomain", says({0, 0})}});
}

TEST(Exporter, ReadsASurfaceCurveAndGivesAnUnknownCodeNoType) {
  Gk_Surface3Handle const plane = intern(new Gk_Plane3(O, Z));
  KOVACurve2DHandle const pcurve = KOVACurve2D::Create(new KOVALine2D({0, 0}, {1, 0}), {});
  // The code of the curve and the type in the answer are numbered differently: code 3 is answered
  // as 2 and code 7 as 0, the answer for an unknown curve. The surface curve data is given in all
  // three rounds, since it depends on the definition shown by traverse and not on the code.
  for (auto const& [code, type] : {std::pair(6, 6.0), {3, 2}, {7, 0}})
    expectAnswers(named(intern(new Described(code, KOVASPCurveDef3D(plane, pcurve)))),
                  {{"CurveType", says({type})},
                   {"CurveDomain", says({0, 0})},
                   {"SPCurveData", gives({}, {}, {named(plane), named(pcurve)})},
                   {"CurveEvalAtParam", gives({O + X / 2}, {X})}});
}

TEST(Exporter, AddsToTheSamplesOfAnIntersectionOnlyTerminatorsThatHaveAPoint) {
  double const first = 1, second = 2;
  // The tip carries a tangent Z, yet as a terminator it is expected without one. A sample with
  // null pointers has neither parameter nor tangent.
  Sample const tip(O, &first, &Z), full(O + X, &second, &Y), bare(O + Y, nullptr, nullptr);
  KOVAPoint3D const noTangent(none, none, none);
  struct Case {
    Limit start, end;
    std::vector<Sample> samples;
    Answer expected;
  };
  // Only a limit marked 'T' that also has a point adds a sample, at the front for the start and at
  // the back for the end. In the first case the start gives O with parameter 1 ahead of the two
  // samples, and the 'L' limit adds nothing. In the second the start has no point, so only the end
  // is added. The third is left with no samples at all and must fail with both flags false.
  Case const cases[] = {
      {{'T', {}, &tip},
       {'L', {}, &tip},
       {full, bare},
       gives({O, O + X, O + Y}, {true, false, 1, 2, none, noTangent, Y, noTangent})},
      {{'T', {}, nullptr}, {'T', {}, &tip}, {full}, gives({O + X, O}, {false, true, 2, 1, Y, noTangent})},
      {{'H', {}, &tip}, {'T', {}, nullptr}, {}, fails({false, false})},
  };
  Gk_Surface3Handle const left = intern(new Gk_Plane3(O, Y)), right = intern(new Gk_Plane3(O, Z));
  // Each case is copied because its expected answer is completed below with the two surface
  // identifiers, which are expected for the failing case as well.
  for (Case c : cases) {
    KOVAIntersectionCurveDef3D curve;
    curve.SetLeftSurface(named(left));
    curve.SetRightSurface(named(right));
    curve.SetStartLimit(c.start);
    curve.SetEndLimit(c.end);
    for (Sample const& sample : c.samples) curve.AddPoint(sample);
    c.expected.related = {named(left), named(right)};
    expectAnswers(named(intern(new Described(KOVACurveType::Intersection, curve))),
                  {{"CurveType", says({5})},
                   {"CurveDomain", says({0, 0})},
                   {"IntersectionCurveData", c.expected},
                   {"CurveEvalAtParam", gives({O + X / 2}, {X})}});
  }
}

TEST(Exporter, ReadsAPlaneWithItsAxisLengthsUnlessTheMapCrosses) {
  // The second axis is deliberately skewed and of length 3. The normal must still be Z, as X
  // crossed with 0.6 * X + 0.8 * Y points along Z with length 0.8 and has to be normalised.
  Gk_Plane3Def const plane(O, 2 * X, 3 * (0.6 * X + 0.8 * Y));
  Answer const data = gives({O}, {X, Z});
  // A surface map leads from the parameters of the base to the outer ones, so evaluation inverts
  // it: (0.5 - 0) / 0.5 = 1 along 2 * X and (0.25 - 0.25) / 4 = 0 along the other axis, giving O +
  // 2 * X. The reported scales take in the axis lengths, 0.5 * 2 = 1 and 4 * 3 = 12. The false
  // flag turns the evaluated normal to -Z but not the one in the plane's data.
  expectSurface(intern(new Gk_Plane3(plane), false, {{0.5, 0, 0}, {0, 4, 0.25}}), 1, O + 2 * X, -Z,
                {{"SurfaceParameterization", says({1, 0, 0, 0, 12, 0.25, false})}, {"PlanarSurfaceData", data}});
  // This map exchanges the parameters: 0.5 = 5 * 0 + 0.5 and 0.25 = 2 * 1 - 1.75 lead to the same
  // point. Exchanging them reverses the normal even though the surface is forward. The
  // coefficients are expected as given, without the axis lengths.
  expectSurface(intern(new Gk_Plane3(plane), true, {{0, 5, 0.5}, {2, 0, -1.75}}), 1, O + 2 * X, -Z,
                {{"SurfaceParameterization", says({0, 5, 0.5, 2, 0, -1.75, true})}, {"PlanarSurfaceData", data}});
}

TEST(Exporter, GivesAUnitNormalHoweverUnevenlyAPlanesParametersRun) {
  KOVAGkGeometryExporter exporter(nullptr);
  // The cross product of the two axes has length 0.1, 10, 1e100 and 1e-7 in turn, so no fixed
  // threshold on that length could tell a proper plane from a degenerate one. The first entry
  // spells out std::pair so that the type of the list can be deduced.
  for (auto const& [u, v] : {std::pair(KOVAPoint3D(1e6, 0, 0), KOVAPoint3D(0, 1e-7, 0)),
                             {{1e7, 0, 0}, {0, 1e-6, 0}},
                             {{1e100, 0, 0}, {0, 1, 0}},
                             {{1e3, 0, 0}, {0, 1e-10, 0}}}) {
    SCOPED_TRACE(testing::Message() << u << " " << v);
    Gk_Surface3Handle const plane = intern(new Gk_Plane3({{}, u, v}));
    Gk_Surface3Handle const offset = intern(new Gk_OffsetSurface3(Gk_OffsetSurface3Def(plane, 2)));
    double uv[] = {0.25, -0.5};
    KOVAPoint3D point, normal, lifted, itsNormal;
    ASSERT_TRUE(exporter.GetSurfaceEvalAtParam(named(plane), uv, point.components().data(), normal.components().data())
                    .IsSuccess());
    ASSERT_TRUE(
        exporter.GetSurfaceEvalAtParam(named(offset), uv, lifted.components().data(), itsNormal.components().data())
            .IsSuccess());
    // Compared exactly, without tolerance: both axes lie along coordinate axes, so a correct
    // normalisation has no rounding to excuse. The offset must use the same normal and so rises by
    // exactly 2.
    EXPECT_EQ(normal, KOVAPoint3D(0, 0, 1));
    EXPECT_EQ(itsNormal, KOVAPoint3D(0, 0, 1));
    EXPECT_EQ(lifted, point + KOVAPoint3D(0, 0, 2));
  }
}

TEST(Exporter, GivesUnitAxesAndTrueLengthsOfPlanesAndSpheresOfAnySize) {
  KOVAGkGeometryExporter exporter(nullptr);
  // The square of 1e-200 underflows to zero and that of 1e200 overflows to infinity, so a length
  // taken as the plain root of a sum of squares would fail at both ends.
  for (double const size : {1e-200, 1.0, 1e200}) {
    SCOPED_TRACE(size);
    KOVAPoint3D origin, xAxis, normal;
    Gk_Plane3Def const plane(O, size * (0.6 * X + 0.8 * Y), 2 * size * Z);
    ASSERT_TRUE(exporter
                    .GetPlanarSurfaceData(plane, origin.components().data(), xAxis.components().data(),
                                          normal.components().data())
                    .IsSuccess());
    EXPECT_THAT(xAxis, IsNear(0.6 * X + 0.8 * Y, 1e-15));
    // (0.6 * X + 0.8 * Y) crossed with Z is 0.8 * X - 0.6 * Y, independent of the two axis
    // lengths.
    EXPECT_THAT(normal, IsNear(0.8 * X - 0.6 * Y, 1e-15));

    double uScale = 0, uShift = 0, uOther = 0, vOther = 0, vScale = 0, vShift = 0;
    bool isStraight = false;
    ASSERT_TRUE(exporter
                    .GetSurfaceParameterization(named(intern(new Gk_Plane3(plane))), uScale, uOther, uShift, vOther,
                                                vScale, vShift, isStraight)
                    .IsSuccess());
    EXPECT_DOUBLE_EQ(uScale, size);
    EXPECT_DOUBLE_EQ(vScale, 2 * size);

    double radius = 0;
    KOVAPoint3D center, zAxis;
    // The axes are passed in the order Y, Z, X, which is still right-handed, so the expected x
    // axis is Y and the expected z axis is X.
    Gk_Ellipsoid3Def const sphere(O, size * Y, size * Z, size * X);
    ASSERT_TRUE(exporter
                    .GetSphericalSurfaceData(sphere, radius, center.components().data(), xAxis.components().data(),
                                             zAxis.components().data())
                    .IsSuccess());
    EXPECT_DOUBLE_EQ(radius, size);
    EXPECT_THAT(xAxis, IsNear(Y, 1e-15));
    EXPECT_THAT(zAxis, IsNear(X, 1e-15));
  }
}

TEST(Exporter, GivesTheNormalAtAPoleAsTheLimitOfThoseAround) {
  // A dome whose first row is its pole only to within 1e-11, far from the origin.
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < 3; ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < 4; ++j) {
      // Only the first row is disturbed. Its four points would otherwise coincide, since i = 0
      // removes the circular part, so the derivative along that row is nothing but noise and its
      // direction means nothing.
      KOVAPoint3D const noise = i == 0 ? 1e-11 * KOVAPoint3D(std::sin(3.0 * j), std::cos(5.0 * j), 1) : KOVAPoint3D();
      row.add(
          {KOVAPoint3D(2e3 + i * std::cos(1.9 * j), i * std::sin(1.9 * j), 5 - 0.3 * i * (i - 1)) + noise, 1, true});
    }
    rows.add(row);
  }
  Gk_Partition const quadratic(2, {{0, 2}, {1, 2}}, Gk_Def::FuzzKnot);
  Gk_Partition const cubic(3, {{0, 3}, {1, 3}}, Gk_Def::FuzzKnot);
  Gk_Surface3Handle const dome = intern(new Gk_BSSurface3(KOVABSplineNetDef3D(quadratic, cubic, rows, false, false)));
  Gk_Surface3Handle const offset = intern(new Gk_OffsetSurface3(Gk_OffsetSurface3Def(dome, 2)));
  KOVAGkGeometryExporter exporter(nullptr);
  for (double const v : {0.0, 0.4, 1.0}) {
    // Results go out through references because ASSERT_TRUE returns from the enclosing function
    // and so needs one that returns void. A failure here ends only this call of the lambda.
    auto const evalAt = [&](Gk_Surface3Handle const& surface, double u, KOVAPoint3D& point, KOVAPoint3D& normal) {
      double uv[] = {u, v};
      ASSERT_TRUE(
          exporter.GetSurfaceEvalAtParam(named(surface), uv, point.components().data(), normal.components().data())
              .IsSuccess());
    };
    KOVAPoint3D point, normal, inside, normalInside, lifted, itsNormal;
    evalAt(dome, 0, point, normal);
    evalAt(dome, 1e-5, inside, normalInside);
    evalAt(offset, 0, lifted, itsNormal);
    EXPECT_NEAR(normal.Length(), 1, 1e-14);
    // The tolerances follow from the construction: the noise in the pole allows 1e-9 from the
    // vertical, and stepping inwards by 1e-5 in u tilts the normal a little, within 1e-4.
    EXPECT_THAT(normal, IsNear(KOVAPoint3D(0, 0, 1), 1e-9));
    EXPECT_THAT(normal, IsNear(normalInside, 1e-4));
    EXPECT_THAT(itsNormal, IsNear(normal, 1e-14));
    EXPECT_THAT(lifted, IsNear(point + 2 * normal, 1e-12));
  }
}

TEST(Exporter, ReadsCylindersAndConesThroughBothQueries) {
  KOVAEllipseDef3D const base(O, 3 * X, 3 * Y);
  for (double const angle : {0.0, 0.3}) {
    double const cosine = std::cos(angle), sine = std::sin(angle);
    // The first parameter runs along the generator with scale 2, so 0.5 becomes a distance of 1:
    // the radius grows from 3 to 3 + sine while the point moves by cosine against Z. The second,
    // 0.25, is the angle. An angle of 0 is a cylinder and is typed 2, but both data queries must
    // answer for either shape.
    expectSurface(intern(new Gk_Cone3(base, cosine, sine, 2, false)), angle == 0 ? 2 : 3,
                  O + (3 + sine) * radial(0.25) - cosine * Z, cosine * radial(0.25) + sine * Z,
                  {{"SurfaceParameterization", says({2, 0, 0, 0, 1, 0, true})},
                   {"CylindricalSurfaceData", gives({3, O}, {X, Z})},
                   {"ConicalSurfaceData", gives({3, O}, {angle, sine, X, Z})}});
  }
}

TEST(Exporter, ReadsSpheresAndTheThreeShapesOfTorus) {
  // The outward direction at longitude 0.5 and latitude 0.25, shared by the sphere and the tube of
  // the torus.
  KOVAPoint3D const normal = std::cos(0.25) * radial(0.5) + std::sin(0.25) * Z;
  expectSurface(intern(new Gk_Ellipsoid3({O, 2 * X, 2 * Y, 2 * Z})), 4, O + 2 * normal, normal,
                {{"SphericalSurfaceData", gives({2, O}, {X, Z})}});

  // With a major radius of 3, a tube of 1 gives shape 1 even though the flag is set. Once the tube
  // is larger than that, at 4, the flag decides between the shapes 2 and 3.
  for (auto const& [tube, isApple, shape] : {std::tuple(1.0, true, 1.0), {4, true, 2}, {4, false, 3}})
    expectSurface(intern(new Gk_Torus3({O, 3 * X, 3 * Y}, tube, isApple)), 5, O + 3 * radial(0.5) + tube * normal,
                  normal, {{"ToroidalSurfaceData", gives({3, tube, O}, {shape, X, Z})}});
}

TEST(Exporter, HasNoTypeForAStereographicSphere) {
  Gk_Surface3Handle const sphere = intern(sampleSurface("stereographic sphere").make());
  KOVAGkGeometryExporter exporter(nullptr);
  // Only the type is asked, with a tolerance of 0: the sphere gets the same 0 as an unknown
  // surface.
  expectSameAnswer(ask("SurfaceType", exporter, named(sphere)), says({0}), 1, 0);
}

TEST(Exporter, NamesTheProfilesOfRevolutionsAndExtrusions) {
  KOVACurve3DHandle const profile = intern(new KOVALine3D(O + 3 * X, Z));
  // The profile is followed to 0.5, which adds Z / 2, and turned by 0.25 radians. The normal is Z
  // crossed with the direction of turning, hence inwards. The axis comes back normalised from 2 *
  // Z, whereas 5 * X keeps its length and is not scaled.
  expectSurface(
      intern(new Gk_SpunSurface3(profile, O, 2 * Z, 5 * X, {-1, 4})), 7, O + 3 * radial(0.25) + Z / 2, -radial(0.25),
      {{"SurfaceSpan", says({-1, 4, 0, KOVA2PI})}, {"RevolvedSurfaceData", gives({O}, {Z, 5 * X}, {named(profile)})}});
  // The sweep covers 0.25 * 4 = 1 along Y. The normal is the profile direction Z crossed with Y,
  // which is -X.
  expectSurface(intern(new Gk_SweptSurface3(profile, 4 * Y)), 8, O + 3 * X + Y + Z / 2, -X,
                {{"ExtrudedSurfaceData", gives({Y}, {}, {named(profile)})}});
}

TEST(Exporter, NamesTheSupportsOfOffsetsAndBlends) {
  Gk_Surface3Handle const floor = intern(new Gk_Plane3({O, X, Y})), wall = intern(new Gk_Plane3(O, X));
  expectSurface(intern(new Gk_OffsetSurface3(Gk_OffsetSurface3Def(floor, 5))), 9, O + X / 2 + Y / 4 + 5 * Z, Z,
                {{"OffsetSurfaceData", gives({5}, {}, {named(floor)})}});

  double const radii[] = {2, -2};
  // With type 3 the answer carries only the two signed radii and no convexity, and the spine is
  // null, so its identifier has key 0 but still its category and class name.
  for (auto const& [convexity, numbers] : {std::pair(1, Numbers(2, -2, 1)), {3, Numbers(2, -2)}}) {
    KOVACurve3DHandle const spine = convexity == 1 ? intern(new KOVALine3D(O, Y)) : KOVACurve3DHandle();
    std::vector const related = {named(floor), named(wall),
                                 named(spine, "KOVAGeometryTypeCurve", "KOVACurve3D_BLEND_SPINE")};
    expectSurface(intern(new KOVAConstRadiusRBBlend(floor, wall, spine, radii,
                                                    static_cast<KOVAConstRadiusRBBlendType>(convexity))),
                  10, {}, {}, {{"ConstantRadiusRollingBallBlendSurfaceData", gives({}, numbers, related)}});
  }
}

TEST(Exporter, ReadsANetRowByRowWithWeightsThatVaryAlongVOnly) {
  // The first four points form the row at u = 0 and the next four the row at u = 1. Each row ends
  // on its first point, so the net closes along v.
  Numbers const points(O, O + Y, O + Z, O, O + X, O + X + Y, O + X + Z, O + X);
  std::vector<double> const weights = {1, 3, 2, 1, 1, 3, 2, 1};
  double const uKnots[] = {0, 1}, vKnots[] = {0, 1, 2, 3};
  int const ones[] = {1, 1, 1, 1};
  KOVABSplineNetDef3D const tube(1, 1, 2, 4, points.data(), weights.data(), 2, uKnots, ones, 4, vKnots, ones, false,
                                 true, false);
  Numbers const directions(1, 2, 0, 0, 1, 1, 1, /* v: */ 1, 4, 3, 0, 1, 2, 3, 1, 1, 1, 1);
  expectAnswers(named(intern(new Gk_BSSurface3(tube))),
                {{"SurfaceType", says({6})},
                 {"SurfaceEvalAtParam", says({O + X / 2 + Y / 2, Z})},
                 {"NurbsSurfaceData", withWeights(gives(points, directions), weights)}});
}

TEST(Exporter, ScalesAPointOnlyForADocumentWithAUnit) {
  KOVAPoint3D point = O;
  KOVAIdentifier const identifier(&point, Base::KOVAGeometryTypePoint, nullptr);
  KOVADocument inMetres(KOVAUnit::Meter), unitless, strange(static_cast<KOVAUnit>(99));
  // A document without a unit, one with a unit value outside the known ones, and no document at
  // all must each fall back to the factor 1.
  for (auto const& [document, unit] : {std::pair(&inMetres, 1000), {&unitless, 1}, {&strange, 1}, {nullptr, 1}}) {
    KOVAGkScaledGeometryExporter exporter(document);
    expectSameAnswer(ask("CartesianPointData", exporter, identifier), gives({O}, {}), unit, 1e-15);
    EXPECT_EQ(exporter.GetType().name(), "Geometry");
  }
  // The identifier refers to this very variable, so the scaling has to happen on the caller's copy
  // and never on the source.
  EXPECT_EQ(point, O);
}

TEST(Exporter, AnswersFailureAndWritesNothingForANullArray) {
  using Arrays = std::array<double*, 3>;
  using Call = std::function<KOVIResult(KOVAGkGeometryExporter&, Arrays const&)>;
  struct Query {
    std::string name;
    // How many of the three arrays the call uses. Only those are set to null in turn and checked
    // afterwards.
    int arrayCount;
    Call call;
  };

  KOVACurve3DHandle const line = intern(new KOVALine3D(O, X));
  KOVACurve3DHandle const ellipse = intern(new KOVAEllipse3D(O, 3 * X, 2 * Y));
  KOVACurve3DHandle const circle = intern(new KOVAEllipse3D(O, 3 * X, 3 * Y));
  double const pcurvePoints[] = {0, 0, 1, 2, 3, 1};
  double const pcurveKnots[] = {0, 1};
  int const twos[] = {2, 2};
  KOVACurve2DHandle const pcurve = KOVACurve2D::Create(
      new KOVABSCurve2D(KOVABSplineDef2D(2, 3, pcurvePoints, 2, pcurveKnots, twos, nullptr, false)), {});
  Gk_Plane3Def const planeDef(O, X, Y);
  Gk_Surface3Handle const plane = intern(new Gk_Plane3(planeDef));
  Gk_Ellipsoid3Def const sphereDef(O, 2 * X, 2 * Y, 2 * Z);
  Gk_Surface3Handle const sphere = intern(new Gk_Ellipsoid3(sphereDef));
  Gk_Cone3Def const coneDef(KOVAEllipseDef3D(O, 3 * X, 3 * Y), std::cos(0.3), std::sin(0.3), 2, false);
  Gk_Cone3Def const cylinderDef(KOVAEllipseDef3D(O, 3 * X, 3 * Y), 1, 0, 2, false);
  Gk_Surface3Handle const cone = intern(new Gk_Cone3(coneDef)), cylinder = intern(new Gk_Cone3(cylinderDef));
  Gk_Torus3Def const torusDef({O, 3 * X, 3 * Y}, 1, true);
  Gk_Surface3Handle const torus = intern(new Gk_Torus3(torusDef));
  KOVACurve3DHandle const profile = intern(new KOVALine3D(O + 3 * X, Z));
  Gk_Surface3Handle const spun = intern(new Gk_SpunSurface3(profile, O, 2 * Z, 5 * X, {-1, 4}));
  Gk_SweptSurface3Def const sweptDef(profile, 4 * Y);
  Gk_Surface3Handle const swept = intern(new Gk_SweptSurface3(profile, 4 * Y));
  double const radii[] = {2, -2};
  Gk_Surface3Handle const wall = intern(new Gk_Plane3(O, X));
  Gk_Surface3Handle const blend = intern(new KOVAConstRadiusRBBlend(plane, wall, intern(new KOVALine3D(O, Y)), radii,
                                                                    static_cast<KOVAConstRadiusRBBlendType>(1)));
  KOVAPoint3D point = O;
  KOVAIdentifier const pointId(&point, Base::KOVAGeometryTypePoint, nullptr);

  // Shared by the calls below as outputs that are not arrays. They are refilled before each round,
  // so a write made ahead of the null check shows up.
  double length = 0, angle = 0, sine = 0;
  KOVAIdentifier related;
  KOVAToroidalSurfaceType shape{};
  KOVABlendConvexity convexity{};
  using E = KOVAGkGeometryExporter;
  std::vector<Query> const queries = {
      {"CurveDomain", 1, [&](E& e, Arrays const& a) { return e.GetCurveDomain(named(line), a[0]); }},
      {"CurveEvalAtParam", 2,
       [&](E& e, Arrays const& a) { return e.GetCurveEvalAtParam(named(line), 0.5, a[0], a[1]); }},
      {"LinearCurveData", 2, [&](E& e, Arrays const& a) { return e.GetLinearCurveData(named(line), a[0], a[1]); }},
      {"CircularCurveData", 3,
       [&](E& e, Arrays const& a) { return e.GetCircularCurveData(named(circle), length, a[0], a[1], a[2]); }},
      {"EllipticalCurveData", 3,
       [&](E& e, Arrays const& a) {
         return e.GetEllipticalCurveData(named(ellipse), length, length, a[0], a[1], a[2]);
       }},
      {"EllipticalCurveData of a definition", 3,
       [&](E& e, Arrays const& a) {
         return e.GetEllipticalCurveData(KOVAEllipseDef3D(O, 3 * X, 2 * Y), length, length, a[0], a[1], a[2]);
       }},
      {"PCurveDomain", 1, [&](E& e, Arrays const& a) { return e.GetPCurveDomain(named(pcurve), a[0]); }},
      {"SurfaceEvalAtParam", 3,
       [&](E& e, Arrays const& a) {
         // The first array is an input here. Refilling the stores would leave -99 in it, so the
         // parameters are set again right before the call, unless that array is the null one.
         if (a[0]) a[0][0] = a[0][1] = 0.5;
         return e.GetSurfaceEvalAtParam(named(plane), a[0], a[1], a[2]);
       }},
      {"SurfaceSpan", 2, [&](E& e, Arrays const& a) { return e.GetSurfaceSpan(named(spun), a[0], a[1]); }},
      {"PlanarSurfaceData", 3,
       [&](E& e, Arrays const& a) { return e.GetPlanarSurfaceData(named(plane), a[0], a[1], a[2]); }},
      {"PlanarSurfaceData of a definition", 3,
       [&](E&, Arrays const& a) { return E::GetPlanarSurfaceData(planeDef, a[0], a[1], a[2]); }},
      {"SphericalSurfaceData", 3,
       [&](E& e, Arrays const& a) { return e.GetSphericalSurfaceData(named(sphere), length, a[0], a[1], a[2]); }},
      {"SphericalSurfaceData of a definition", 3,
       [&](E&, Arrays const& a) { return E::GetSphericalSurfaceData(sphereDef, length, a[0], a[1], a[2]); }},
      {"CylindricalSurfaceData", 3,
       [&](E& e, Arrays const& a) { return e.GetCylindricalSurfaceData(named(cylinder), length, a[0], a[1], a[2]); }},
      {"CylindricalSurfaceData of a definition", 3,
       [&](E&, Arrays const& a) { return E::GetCylindricalSurfaceData(cylinderDef, length, a[0], a[1], a[2]); }},
      {"ConicalSurfaceData", 3,
       [&](E& e, Arrays const& a) {
         return e.GetConicalSurfaceData(named(cone), length, angle, sine, a[0], a[1], a[2]);
       }},
      {"ConicalSurfaceData of a definition", 3,
       [&](E&, Arrays const& a) { return E::GetConicalSurfaceData(coneDef, length, angle, sine, a[0], a[1], a[2]); }},
      {"ToroidalSurfaceData", 3,
       [&](E& e, Arrays const& a) {
         return e.GetToroidalSurfaceData(named(torus), length, length, shape, a[0], a[1], a[2]);
       }},
      {"ToroidalSurfaceData of a definition", 3,
       [&](E&, Arrays const& a) {
         return E::GetToroidalSurfaceData(torusDef, length, length, shape, a[0], a[1], a[2]);
       }},
      {"RevolvedSurfaceData", 3,
       [&](E& e, Arrays const& a) { return e.GetRevolvedSurfaceData(named(spun), a[0], a[1], a[2], related); }},
      {"ExtrudedSurfaceData", 1,
       [&](E& e, Arrays const& a) { return e.GetExtrudedSurfaceData(named(swept), a[0], related); }},
      {"ExtrudedSurfaceData of a definition", 1,
       [&](E& e, Arrays const& a) { return e.GetExtrudedSurfaceData(sweptDef, a[0], related); }},
      {"ConstantRadiusRollingBallBlendSurfaceData", 1,
       [&](E& e, Arrays const& a) {
         return e.GetConstantRadiusRollingBallBlendSurfaceData(named(blend), related, related, related, a[0],
                                                               convexity);
       }},
      {"CartesianPointData", 1, [&](E& e, Arrays const& a) { return e.GetCartesianPointData(pointId, a[0]); }},
  };

  KOVADocument document(KOVAUnit::Inch);
  KOVAGkGeometryExporter plain(nullptr);
  KOVAGkScaledGeometryExporter scaled(&document);
  // The cast gives both entries the same pointer type, without which the type of the list could
  // not be deduced.
  for (KOVAGkGeometryExporter* const exporter : {&plain, static_cast<KOVAGkGeometryExporter*>(&scaled)}) {
    for (Query const& query : queries) {
      SCOPED_TRACE(query.name);
      std::array<std::array<double, 3>, 3> stores{};
      Arrays const given = {stores[0].data(), stores[1].data(), stores[2].data()};
      // Confirms first that the query succeeds with every array present, so that a later failure
      // can only come from the one array that was taken away.
      EXPECT_EQ(query.call(*exporter, given), KOVIResult::Success) << "with every array";
      for (int missing = 0; missing < query.arrayCount; ++missing) {
        SCOPED_TRACE(missing);
        constexpr double unwritten = -99;
        for (auto& store : stores) store.fill(unwritten);
        length = angle = sine = unwritten;
        Arrays arrays = given;
        arrays[missing] = nullptr;
        EXPECT_EQ(query.call(*exporter, arrays), KOVIResult::Failure);
        for (int i = 0; i < query.arrayCount; ++i) {
          // The parameters are read, not written.
          if (i == missing || (query.name == "SurfaceEvalAtParam" && i == 0)) continue;
          // The other arrays must be untouched as well, so every pointer has to be checked before
          // the first value is written.
          EXPECT_THAT(stores[i], testing::Each(unwritten)) << "array " << i;
        }
        EXPECT_EQ(length, unwritten);
        EXPECT_EQ(angle, unwritten);
      }
    }
    // The scaled exporter's own writer of axes.
    if (exporter == &plain) continue;
    KOVAEllipseDef3D axes(O, 3 * X, 2 * Y);
    double center[3], xAxis[3];
    // Center and x axis are valid and only the last pointer is null, so the writer must look at
    // all three and not just at the first.
    EXPECT_EQ(scaled.SetOriginXAxisAndZAxisDataForCircleAndEllipse(axes, center, xAxis, nullptr), KOVIResult::Failure);
  }
}

}  // namespace
