/*
 * These tests check how an importer turns an exporter's answers back into lines, ellipses and
 * B-splines. Some go round trip: a curve is identified by a real exporter, rebuilt, and compared
 * with its source. The rest feed the importer from a stub whose public fields hold the answers, so
 * a test sets or spoils fields first, then asks for an importer and builds. The stub also counts
 * the spline arrays handed back, which lets tests check the borrowing along with the geometry.
 * Refusal shows as a null result.
 */
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

#include <gmock/gmock.h>

#include "kova/exporter/KOVAGkGeometryExporter.h"
#include "kova/exporter/KOVAGkGeometryImporter.h"

#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"

namespace {

/// Another representation's exporter: it answers from its fields, whatever the identifier, and lends its own arrays.
struct ForeignExporter : KOVAGkGeometryExporter {
  ForeignExporter() : KOVAGkGeometryExporter(nullptr) {}

  KOVIResult GetCurveType(KOVAIdentifier const&, KOVA3DCurveType& answer) override {
    // Whoever asks CreateGKCurve is steered by this answer. The direct creators work without it:
    // CreateGKLine succeeds below while the type still says Nurbs.
    answer = type;
    return KOVIResult::Success;
  }
  KOVIResult GetCurveParameterization(KOVAIdentifier const& curve, double& s, double& h, bool& flag) override {
    // With no map set, the base class answers, and the tests then expect the curve with its
    // parameters unchanged.
    if (!map) return KOVAGeometryExporter::GetCurveParameterization(curve, s, h, flag);
    std::tie(s, h, flag) = *map;
    return KOVIResult::Success;
  }
  KOVIResult GetLinearCurveData(KOVAIdentifier const&, double* root, double* direction) override {
    // The values are written even when dataResult reports a failure, so an importer has to heed
    // the result and not the filled arrays.
    line.root.toArray(root);
    line.direction.toArray(direction);
    return dataResult;
  }
  KOVIResult GetEllipticalCurveData(KOVAIdentifier const&, double& major, double& minor, double* center, double* xAxis,
                                    double* normal) override {
    std::tie(major, minor) = std::tuple(ellipse.majorRadius, ellipse.minorRadius);
    ellipse.center.toArray(center);
    ellipse.xAxis.toArray(xAxis);
    ellipse.normal.toArray(normal);
    return dataResult;
  }
  KOVIResult GetNurbsCurveData(KOVAIdentifier const&, int& p, int& n, double*& xyz, int& k, double*& values,
                               int*& counts, double*& weights, KOVAParamClosureType& code) override {
    std::tie(p, n, k, code) = std::tuple(degree, pointCount, static_cast<int>(knots.size()), closure);
    // The pointers lead straight into the vectors, which keep ownership. They hold as long as no
    // test resizes or reassigns a vector between this call and the return of the arrays.
    std::tie(xyz, values, counts) = std::tuple(points.data(), knots.data(), multiplicities.data());
    // A null pointer stands for a curve without weights. An empty vector's data() need not be
    // null, hence the explicit choice.
    weights = rational.empty() ? nullptr : rational.data();
    return dataResult;
  }
  KOVIResult DeleteNurbsCurveData(double*& xyz, double*& values, int*& counts, double*&) override {
    // Nothing is freed, as the vectors own the memory. A return counts only if the same three
    // pointers come back; the weights are not compared.
    if (xyz == points.data() && values == knots.data() && counts == multiplicities.data()) ++returns;
    return KOVIResult::Success;
  }
  // The identifier can stay empty because the overrides do not read it. The importer gets a
  // pointer to this object, so it must not be used after the exporter is gone.
  KOVAGkGeometryImporter importer() { return {this, {}}; }

  /// The answers of the line query.
  struct Line {
    KOVAPoint3D root{1, 2, 3}, direction{1, 0, 0};
  };
  /// The answers of the ellipse query.
  struct Ellipse {
    double majorRadius = 2, minorRadius = 1;
    KOVAPoint3D center, xAxis{1, 0, 0}, normal{0, 0, 1};
  };

  KOVA3DCurveType type = KOVA3DCurveType::Nurbs;
  // Shared by the line, ellipse and spline data queries; the type, the parameterization and the
  // return of arrays do not depend on it.
  long dataResult = KOVIResult::Success;
  std::optional<std::tuple<double, double, bool>> map;
  Line line;
  Ellipse ellipse;
  int degree = 1, pointCount = 3;
  // A polyline through (0,0,0), (1,0,0) and (1,1,0) at the knots 1, 2 and 4. The counts fit by the
  // rule points = sum of multiplicities - degree + 1, here 3 - 1 + 1 = 3. A test that changes one
  // of these numbers has to keep the rule, unless breaking it is the point.
  std::vector<double> points = {0, 0, 0, 1, 0, 0, 1, 1, 0}, knots = {1, 2, 4};
  std::vector<int> multiplicities = {1, 1, 1};
  std::vector<double> rational;  ///< The weights, or none.
  KOVAParamClosureType closure = KOVAParamClosureType::Open;
  int returns = 0;
};

TEST(Importer, RebuildsEveryKnotFormWithItsParameters) {
  KOVAGkGeometryExporter exporter(nullptr);
  for (KnotForm const& form : knotForms()) {
    SCOPED_TRACE(form);
    // The null second argument means no parameter map, so the rebuilt spline must have the very
    // breaks of the form, not merely its shape.
    KOVACurve3DHandle const curve = KOVACurve3D::Create(new KOVABSCurve3D(form.curve<3>()), nullptr);
    KOVABSCurve3DHandle const rebuilt = KOVAGkGeometryImporter(&exporter, exporter.Identify(curve)).CreateGKBSpline();
    ASSERT_TRUE(rebuilt.IsValid());
    EXPECT_EQ(breaksOf(rebuilt->getData().knots()), breaksOf(form.knots()));
    EXPECT_EQ(rebuilt->getData().isPeriodic(), form.periodic);
    EXPECT_THAT(rebuilt->getData(), TracesLike(form.curve<3>(), 1e-14));
  }
}

TEST(Importer, KeepsTheShapeAndTheDirectionOfMappedCurves) {
  KOVAGkGeometryExporter exporter(nullptr);
  // The axes of the ellipse are perpendicular, with lengths 3 and 6, so the second is the longer
  // one and an importer that sorted them by length would fail here.
  KOVABaseCurve3DHandle const bases[] = {new KOVALine3D({1, 2, 3}, {2, 1, 2}),
                                         new KOVAEllipse3D({1, 2, 3}, {2, 1, 2}, {-4, 4, 2}),
                                         new KOVABSCurve3D(knotForm("rational clamped").curve<3>())};
  for (KOVABaseCurve3DHandle const& base : bases) {
    // The two signs make the curve run along its base and against it.
    for (Gk_LinMap const map : {Gk_LinMap(2, 0.5), Gk_LinMap(-2, 0.5)}) {
      KOVACurve3DHandle const curve = KOVACurve3D::Create(base, &map);
      KOVABaseCurve3DHandle const rebuilt = KOVAGkGeometryImporter(&exporter, exporter.Identify(curve)).CreateGKCurve();
      ASSERT_TRUE(rebuilt.IsValid());
      EXPECT_EQ(rebuilt->GetKOVACurveType(), base->GetKOVACurveType());
      KOVACurveDerivatives3D before(2), after(2);
      for (double const fraction : {0.2, 0.7}) {
        // The parameters of the rebuilt curve may differ from those of the source, so the point is
        // looked up by inversion instead of being evaluated at the same parameter.
        rebuilt->invert(curve->eval(curve->principalRange().locate(fraction), &before), &after);
        EXPECT_THAT(after[0], IsNear(before[0], 1e-9));
        // Tangents are compared as unit vectors: the speed may change, but a reversed curve would
        // give the opposite vector and fail.
        EXPECT_THAT(after[1].Normalize(), IsNear(before[1].Normalize(), 1e-9));
      }
    }
  }
}

// With scale s, shift h and the flag, the line's root moves by s * h * direction whatever the
// flag, while the direction is multiplied by s and turned round if the flag is false. A knot u of
// the spline goes to s * u + h, or to -s * u + h if the flag is false. The ellipse keeps its size,
// and its minor axis flips when the curve is reversed.
TEST(Importer, AppliesAForeignParameterization) {
  struct Case {
    std::optional<std::tuple<double, double, bool>> map;
    double rootX, directionX, minorY;
    double knotOfLastPoint;
  };
  // For {2, 3, false} the root is 1 + 2 * 3 = 7, the direction -2 and the last knot -2 * 4 + 3 =
  // -5. A negative scale together with a false flag cancels out, as the last row shows: direction
  // 2 and knot 2 * 4 + 3 = 11.
  for (Case const& c : {Case{{}, 1, 1, 1, 4},
                        {{{2, 3, true}}, 7, 2, 1, 11},
                        {{{2, 3, false}}, 7, -2, -1, -5},
                        {{{-2, 3, true}}, -5, -2, -1, -5},
                        {{{-2, 3, false}}, -5, 2, 1, 11}}) {
    ForeignExporter exporter;
    exporter.map = c.map;
    KOVALine3DHandle const line = exporter.importer().CreateGKLine();
    EXPECT_EQ(line->rootPoint(), KOVAPoint3D(c.rootX, 2, 3));
    EXPECT_EQ(line->direction(), KOVAPoint3D(c.directionX, 0, 0));
    KOVAEllipse3DHandle const ellipse = exporter.importer().CreateGKEllipse();
    EXPECT_EQ(ellipse->minorAxis(), KOVAPoint3D(0, c.minorY, 0));
    KOVABSCurve3DHandle const spline = exporter.importer().CreateGKBSpline();
    EXPECT_EQ(spline->eval(c.knotOfLastPoint, nullptr), KOVAPoint3D(1, 1, 0));
    // Only the spline borrows arrays, so the three builds together give one return. The exporter
    // is new for each case, and the count starts at 0 again.
    EXPECT_EQ(exporter.returns, 1);
  }
}

TEST(Importer, TurnsAnEllipseRoundByTheFlagAloneWhenTheScaleIsZero) {
  ForeignExporter exporter;
  // The sign of a scale of 0 tells no direction, so the flag decides. A line refuses the same
  // scale, since its direction would vanish.
  exporter.map = {0, 0, false};
  KOVAEllipse3DHandle const ellipse = exporter.importer().CreateGKEllipse();
  EXPECT_EQ(ellipse->minorAxis(), KOVAPoint3D(0, -1, 0));
}

TEST(Importer, TakesSoundLinesAsTheyComeAndRefusesThoseWithoutARootOrADirection) {
  using Map = std::tuple<double, double, bool>;
  struct Case {
    char const* what;
    ForeignExporter::Line line;
    Map map;
    std::optional<std::pair<KOVAPoint3D, KOVAPoint3D>> built;  ///< The root and the direction; none if refused.
  };
  double const huge = std::numeric_limits<double>::max();
  // The limits follow from the squared length of the scaled direction. 1e150 and 1e-100 pass, as
  // their squares 1e300 and 1e-200 are ordinary numbers, while 1e160 squared overflows and 1e-170
  // squared becomes 0. An infinite direction under a scale of 0 is refused too, since infinity * 0
  // is not a number.
  Case const cases[] = {
      {"a unit direction", {{1, 2, 3}, {0, 1, 0}}, {1, 0, true}, {{{1, 2, 3}, {0, 1, 0}}}},
      {"scaled and shifted", {{1, 2, 3}, {0.6, 0.8, 0}}, {-5, 2, false}, {{{-5, -6, 3}, {3, 4, 0}}}},
      {"in a unit of 1e-100", {{0, 0, 1}, {0, 0, 1}}, {1e-100, 0, true}, {{{0, 0, 1}, {0, 0, 1e-100}}}},
      {"far out", {{1e300, 0, 0}, {0, 1, 0}}, {1e150, 0, true}, {{{1e300, 0, 0}, {0, 1e150, 0}}}},
      {"a root that is no number", {{notANumber, 0, 0}, {1, 0, 0}}, {1, 0, true}, {}},
      {"an infinite root", {{0, -infinity, 0}, {1, 0, 0}}, {1, 0, true}, {}},
      {"a direction that is no number", {{0, 0, 0}, {1, notANumber, 0}}, {1, 0, true}, {}},
      {"an infinite direction under a scale of 0", {{0, 0, 0}, {infinity, 0, 0}}, {0, 0, true}, {}},
      {"a direction of 0", {{1, 2, 3}, {0, 0, 0}}, {1, 0, true}, {}},
      {"a scale of 0", {{1, 2, 3}, {1, 0, 0}}, {0, 3, true}, {}},
      {"an infinite scale", {{1, 2, 3}, {1, 0, 0}}, {infinity, 0, true}, {}},
      {"a scale that is no number", {{1, 2, 3}, {1, 0, 0}}, {notANumber, 0, false}, {}},
      {"an infinite shift", {{1, 2, 3}, {1, 0, 0}}, {1, -infinity, true}, {}},
      {"a scaled direction that overflows", {{0, 0, 0}, {0, 1e200, 0}}, {1e200, 0, true}, {}},
      {"a direction whose length overflows", {{0, 0, 0}, {1e160, 1e160, 0}}, {1, 0, true}, {}},
      {"a direction whose length underflows", {{0, 0, 0}, {0, 0, 1}}, {1e-170, 0, true}, {}},
      {"a shift that carries the root beyond the numbers", {{huge, 0, 0}, {1, 0, 0}}, {1, huge, true}, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ForeignExporter exporter;
    exporter.type = KOVA3DCurveType::Line;
    exporter.line = c.line;
    exporter.map = c.map;
    KOVALine3DHandle const line = exporter.importer().CreateGKLine();
    // Stops the test on a mismatch, because the lines below dereference both the handle and the
    // expected value.
    ASSERT_EQ(line.IsValid(), c.built.has_value());
    // The general entry has to accept and refuse the same input as the direct one. The handle
    // takes over the raw pointer and releases the curve.
    EXPECT_EQ(KOVABaseCurve3DHandle(exporter.importer().CreateGKCurve()).IsValid(), c.built.has_value());
    if (!c.built) continue;
    EXPECT_EQ(line->rootPoint(), c.built->first);
    EXPECT_EQ(line->direction(), c.built->second);
  }
}

TEST(Importer, TakesSoundEllipsesAsTheyComeAndRefusesThoseWithoutTwoAxes) {
  using E = ForeignExporter::Ellipse;
  struct Case {
    char const* what;
    E ellipse;
    std::optional<KOVAEllipseDef3D> built;  ///< None if refused.
  };
  double const huge = std::numeric_limits<double>::max();
  // The cross product of the normal (1, tilt, 0) and the axis (1, 0, 0) has length 1e-13: not 0,
  // yet too close to parallel to give a second axis.
  double const tilt = 1e-13;
  // The major axis is xAxis * majorRadius and the minor axis is (normal x xAxis) * minorRadius,
  // with no normalizing: lengths 2 and 3 with radius 1 give a minor axis of 6. Sizes are judged
  // after multiplying, so 1e100 * 1e100 = 1e200 is refused because its square overflows. The
  // centre need only be finite and may lie at the largest number.
  Case const cases[] = {
      {"an ellipse", {3, 2, {1, 2, 3}, {0, 1, 0}, {1, 0, 0}}, {{{1, 2, 3}, {0, 3, 0}, {0, 0, 2}}}},
      {"a circle", {1, 1, {}, {1, 0, 0}, {0, 0, 1}}, {{{}, {1, 0, 0}, {0, 1, 0}}}},
      {"axes that are not unit vectors", {1, 1, {}, {2, 0, 0}, {0, 0, 3}}, {{{}, {2, 0, 0}, {0, 6, 0}}}},
      {"huge and tiny radii", {1e150, 1e-150, {}, {1, 0, 0}, {0, 0, 1}}, {{{}, {1e150, 0, 0}, {0, 1e-150, 0}}}},
      {"a major radius of 0", {0, 1, {}, {1, 0, 0}, {0, 0, 1}}, {}},
      {"a negative minor radius", {2, -1, {}, {1, 0, 0}, {0, 0, 1}}, {}},
      {"a radius that is no number", {notANumber, 1, {}, {1, 0, 0}, {0, 0, 1}}, {}},
      {"an infinite radius", {2, infinity, {}, {1, 0, 0}, {0, 0, 1}}, {}},
      {"a centre that is no number", {2, 1, {0, notANumber, 0}, {1, 0, 0}, {0, 0, 1}}, {}},
      {"an infinite centre", {2, 1, {infinity, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}},
      {"an axis that is no number", {2, 1, {}, {1, 0, notANumber}, {0, 0, 1}}, {}},
      {"an axis of 0", {2, 1, {}, {0, 0, 0}, {0, 0, 1}}, {}},
      {"a normal of 0", {2, 1, {}, {1, 0, 0}, {0, 0, 0}}, {}},
      {"an infinite normal", {2, 1, {}, {1, 0, 0}, {0, 0, -infinity}}, {}},
      {"a normal along the axis", {2, 1, {}, {0, 1, 0}, {0, -3, 0}}, {}},
      {"a normal all but along the axis", {2, 1, {}, {1, 0, 0}, {1, tilt, 0}}, {}},
      {"a radius whose square overflows", {1e160, 1, {}, {1, 0, 0}, {0, 0, 1}}, {}},
      {"a radius whose square underflows", {1, 1e-170, {}, {1, 0, 0}, {0, 0, 1}}, {}},
      {"an axis and a radius whose product is too long", {1e100, 1, {}, {1e100, 0, 0}, {0, 0, 1}}, {}},
      {"far out",
       {1e150, 1e150, {huge, -huge, 0}, {1, 0, 0}, {0, 0, 1}},
       {{{huge, -huge, 0}, {1e150, 0, 0}, {0, 1e150, 0}}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ForeignExporter exporter;
    exporter.type = KOVA3DCurveType::Ellipse;
    exporter.ellipse = c.ellipse;
    KOVAEllipse3DHandle const ellipse = exporter.importer().CreateGKEllipse();
    ASSERT_EQ(ellipse.IsValid(), c.built.has_value());
    EXPECT_EQ(KOVABaseCurve3DHandle(exporter.importer().CreateGKCurve()).IsValid(), c.built.has_value());
    if (!c.built) continue;
    EXPECT_EQ(ellipse->center(), c.built->center());
    EXPECT_EQ(ellipse->majorAxis(), c.built->majorAxis());
    EXPECT_EQ(ellipse->minorAxis(), c.built->minorAxis());
  }
}

TEST(Importer, HandsOverCurvesThatNeedNoHandle) {
  ForeignExporter exporter;
  for (KOVA3DCurveType const type : {KOVA3DCurveType::Line, KOVA3DCurveType::Ellipse, KOVA3DCurveType::Nurbs}) {
    exporter.type = type;
    // The curve comes back as a raw pointer with a reference count of 0, so the caller owns it and
    // may delete it directly. Putting it into a handle as well would delete it twice.
    std::unique_ptr<KOVABaseCurve3D> const curve(exporter.importer().CreateGKCurve());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->referenceCount(), 0);
  }
}

TEST(Importer, TakesClosedForPeriodic) {
  ForeignExporter exporter;
  for (int const code : {0, 1, 2, 3}) {
    exporter.closure = static_cast<KOVAParamClosureType>(code);
    KOVABSCurve3DHandle const spline = exporter.importer().CreateGKBSpline();
    // Codes 2 and 3 both give a periodic spline, 0 and 1 do not. The arrays are the same for all
    // four, so the code alone decides.
    EXPECT_EQ(spline->getData().isPeriodic(), code >= 2);
  }
}

TEST(Importer, GivesBackArraysThatDoNotFitAndBuildsNothing) {
  using E = ForeignExporter;
  // Each entry spoils the sound default spline. Where the counts are not the fault under test,
  // they are kept consistent, so that the refusal comes from the named reason: degree 0, for
  // instance, gets 4 points because 3 - 0 + 1 = 4.
  std::pair<char const*, std::function<void(E&)>> const faults[] = {
      {"no points", [](E& e) { e.points = std::vector<double>(); }},
      {"degree 0", [](E& e) { e.degree = 0, e.pointCount = 4; }},
      {"too few points for the degree", [](E& e) { e.degree = 2, e.pointCount = 2; }},
      {"more points than the knots allow", [](E& e) { e.pointCount = 4; }},
      {"knots out of order", [](E& e) { e.knots[1] = 5; }},
      {"a knot that is no number", [](E& e) { e.knots[1] = notANumber; }},
      {"a multiplicity of 0",
       [](E& e) {
         // The sum is still 3, so a check of the total alone would let the 0 through.
         e.multiplicities = {1, 0, 2};
       }},
      {"a sum that wraps round",
       [](E& e) {
         // The sum is 2^32 + 3, which wraps to 3 in 32 bits and would seem to fit the 3 points.
         e.multiplicities = {0x7fffffff, 0x7fffffff, 5};
       }},
      {"a domain without length", [](E& e) { e.degree = 2, e.multiplicities = {1, 2, 1}; }},
      {"an inner knot of more copies than the degree, where the curve comes apart",
       [](E& e) {
         // Four copies of knot 1 at degree 3 split the curve: the first half ends at the fourth
         // point (3, 1, 0), the second starts at the fifth, (5, 1, 0).
         e.degree = 3, e.knots = {0, 1, 2}, e.multiplicities = {3, 4, 3}, e.pointCount = 8;
         e.points = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 5, 1, 0, 6, 0, 0, 7, 1, 0, 8, 0, 0};
       }},
      {"a knot of more copies than the degree at the start of the domain, beyond a knot outside it",
       [](E& e) {
         // Written out, the knots are -1, 0, 0, 0, 0, 1, 2, 2, 2. The domain starts at the third
         // of them, 0, so the knot with four copies lies on its border and not inside.
         e.degree = 3, e.knots = {-1, 0, 1, 2}, e.multiplicities = {1, 4, 1, 3}, e.pointCount = 7;
         e.points = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 5, 1, 0, 6, 0, 0, 7, 1, 0};
       }},
      {"a domain shorter than the knot tolerance", [](E& e) { e.knots = {0, 1e-11, 2e-11}; }},
      {"an infinite end knot", [](E& e) { e.knots[2] = infinity; }},
      {"a scale of 0", [](E& e) { e.map = {0, 0, true}; }},
      {"a scale that collapses the domain", [](E& e) { e.map = {1e-300, 1, true}; }},
      {"a scale that overflows outside the domain",
       [](E& e) { e.degree = 2, e.knots = {1, 2, 1e300}, e.multiplicities = {2, 1, 1}, e.map = {1e10, 0, true}; }},
      {"an infinite shift", [](E& e) { e.map = {1, infinity, true}; }},
      {"a coordinate that is no number", [](E& e) { e.points[4] = notANumber; }},
      {"an infinite coordinate", [](E& e) { e.points[8] = -infinity; }},
      {"an infinite weight", [](E& e) { e.rational = {1, infinity, 1}; }},
      {"knots whose range overflows", [](E& e) { e.knots = {-1e308, 0, 1e308}; }},
      {"a scale under which the range of the knots overflows",
       [](E& e) {
         // The range 2e307 is fine as given; only after the scale of 10 does it become 2e308,
         // above the largest double.
         e.knots = {-1e307, 0, 1e307}, e.map = {10, 0, true};
       }},
      {"spans whose reciprocals overflow, between knots below the normal numbers",
       [](E& e) {
         // The third and fourth knots are about 2e-319 apart, and the reciprocal of that is
         // infinite. The domain is about 1.1e-10 long, over five times the length refused above as
         // too short.
         e.knots = {-2.6111116757063848e-314, -1.9894332213220277e-314, 8.2828292798430392e-316,
                    8.2849015393813911e-316, 1.1368683769525705e-10};
         // All points coincide, so the doubled inner knots open no gap at degree 1.
         e.multiplicities = {1, 2, 2, 1, 2}, e.pointCount = 8, e.points = std::vector<double>(24, 4.12);
       }},
      {"a coordinate at the top of the numbers", [](E& e) { e.points[7] = std::numeric_limits<double>::max(); }},
      {"a weighted coordinate that overflows", [](E& e) { e.points[3] = 1e300, e.rational = {1, 1e10, 1}; }},
      {"a negative weight", [](E& e) { e.rational = {1, -0.5, 1}; }},
      {"a weight of 0 at the start", [](E& e) { e.rational = {0, 1, 1}; }},
      {"a weight of 0 on a point that acts alone", [](E& e) { e.rational = {1, 0, 1}; }},
      {"a weight whose reciprocal overflows", [](E& e) { e.rational = {1, 1, 1e-310}; }},
      {"a tiny weight alone at the start, beyond a knot above the degree",
       [](E& e) {
         e.knots = {-3.09, -3}, e.multiplicities = {2, 3}, e.pointCount = 5;
         e.points = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
         // At degree 1 the doubled first knot leaves the second point alone at the start of the
         // domain. Its weight of about 1.5e-310 is not 0, but its reciprocal overflows.
         e.rational = {0, 1.4667234939531048e-310, 0.04, 0, 0};
       }},
      {"a clamped end of degree 12 on the largest number",
       [](E& e) {
         e.degree = 12, e.knots = {1.74, 2.04, 2.34, 2.64, 1.7976931348623157e308}, e.multiplicities = {12, 1, 1, 1, 12};
         e.pointCount = 16, e.points = std::vector<double>(48, 1.44);
         // Index 46 is the y of the last of the 16 points, the one the clamped end rests on.
         e.points[46] = std::numeric_limits<double>::max();
       }},
  };
  for (auto const& [what, spoil] : faults) {
    SCOPED_TRACE(what);
    ForeignExporter exporter;
    // The fields must be spoiled before the importer asks, as a reassigned vector has a new buffer
    // and the return is counted by comparing pointers.
    spoil(exporter);
    EXPECT_EQ(exporter.importer().CreateGKCurve(), nullptr);
    // Borrowed arrays go back exactly once even when nothing is built.
    EXPECT_EQ(exporter.returns, 1);
  }

  KOVAGkGeometryExporter own(nullptr);
  EXPECT_EQ(KOVAGkGeometryImporter(&own, {}).CreateGKBSpline(), nullptr) << "the empty answer";
}

TEST(Importer, TakesWeightsOf0WhereOtherPointsAct) {
  ForeignExporter exporter;
  exporter.degree = 2, exporter.pointCount = 4, exporter.multiplicities = {2, 1, 2};
  exporter.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  // At the inner knot 2 the second point has a share of 2/3 and the third 1/3, so with weights 0
  // and 1 the denominator is still 1/3. The second point acts nowhere alone, which is why a weight
  // of 0 or 1e-310 is accepted here though it is refused at an end.
  for (std::vector<double> const& weights : {std::vector<double>{1, 0, 1, 1}, {1, 1e-310, 0.5, 1}}) {
    exporter.rational = weights;
    KOVABSCurve3DHandle const spline = exporter.importer().CreateGKBSpline();
    ASSERT_TRUE(spline.IsValid());
    EXPECT_EQ(spline->eval(1, nullptr), KOVAPoint3D(0, 0, 0));
    EXPECT_THAT(spline->eval(4, nullptr), IsNear(KOVAPoint3D(0, 1, 0), 1e-15));
  }
}

TEST(Importer, BuildsNothingOfOtherTypesOrWithoutAnswers) {
  ForeignExporter exporter;
  // Type codes for which the importer has no curve to build, although the stub's data would be
  // sound.
  for (int const code : {0, 2, 5, 6}) {
    exporter.type = static_cast<KOVA3DCurveType>(code);
    EXPECT_EQ(exporter.importer().CreateGKCurve(), nullptr);
  }

  exporter.dataResult = KOVIResult::Failure;
  // An exporter whose data queries fail and a missing exporter must both lead to null from every
  // creator.
  for (KOVAGkGeometryImporter const& importer : {exporter.importer(), KOVAGkGeometryImporter(nullptr, {})})
    EXPECT_FALSE(importer.CreateGKCurve() || importer.CreateGKLine() || importer.CreateGKEllipse() ||
                 importer.CreateGKBSpline());
  // A failed query lends nothing, so nothing may be given back.
  EXPECT_EQ(exporter.returns, 0);
}

}  // namespace
