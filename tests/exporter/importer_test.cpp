#include <functional>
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
    answer = type;
    return KOVIResult::Success;
  }
  KOVIResult GetCurveParameterization(KOVAIdentifier const& curve, double& s, double& h, bool& flag) override {
    if (!map) return KOVAGeometryExporter::GetCurveParameterization(curve, s, h, flag);
    std::tie(s, h, flag) = *map;
    return KOVIResult::Success;
  }
  KOVIResult GetLinearCurveData(KOVAIdentifier const&, double* root, double* direction) override {
    KOVAPoint3D(1, 2, 3).toArray(root);
    KOVAPoint3D(1, 0, 0).toArray(direction);
    return dataResult;
  }
  KOVIResult GetEllipticalCurveData(KOVAIdentifier const&, double& major, double& minor, double* center, double* xAxis,
                                    double* normal) override {
    GetEllipticalCurveData(KOVAEllipseDef3D({}, {2, 0, 0}, {0, 1, 0}), major, minor, center, xAxis, normal);
    return dataResult;
  }
  KOVIResult GetNurbsCurveData(KOVAIdentifier const&, int& p, int& n, double*& xyz, int& k, double*& values,
                               int*& counts, double*& weights, KOVAParamClosureType& code) override {
    std::tie(p, n, k, code) = std::tuple(degree, pointCount, static_cast<int>(knots.size()), closure);
    std::tie(xyz, values, counts) = std::tuple(points.data(), knots.data(), multiplicities.data());
    weights = rational.empty() ? nullptr : rational.data();
    return dataResult;
  }
  KOVIResult DeleteNurbsCurveData(double*& xyz, double*& values, int*& counts, double*&) override {
    if (xyz == points.data() && values == knots.data() && counts == multiplicities.data()) ++returns;
    return KOVIResult::Success;
  }
  using KOVAGkGeometryExporter::GetEllipticalCurveData;

  KOVAGkGeometryImporter importer() { return {this, {}}; }

  KOVA3DCurveType type = KOVA3DCurveType::Nurbs;
  long dataResult = KOVIResult::Success;
  std::optional<std::tuple<double, double, bool>> map;
  int degree = 1, pointCount = 3;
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
  KOVABaseCurve3DHandle const bases[] = {new KOVALine3D({1, 2, 3}, {2, 1, 2}),
                                         new KOVAEllipse3D({1, 2, 3}, {2, 1, 2}, {-4, 4, 2}),
                                         new KOVABSCurve3D(knotForm("rational clamped").curve<3>())};
  for (KOVABaseCurve3DHandle const& base : bases) {
    for (Gk_LinMap const map : {Gk_LinMap(2, 0.5), Gk_LinMap(-2, 0.5)}) {
      KOVACurve3DHandle const curve = KOVACurve3D::Create(base, &map);
      KOVABaseCurve3DHandle const rebuilt = KOVAGkGeometryImporter(&exporter, exporter.Identify(curve)).CreateGKCurve();
      ASSERT_TRUE(rebuilt.IsValid());
      EXPECT_EQ(rebuilt->GetKOVACurveType(), base->GetKOVACurveType());
      KOVACurveDerivatives3D before(2), after(2);
      for (double const fraction : {0.2, 0.7}) {
        rebuilt->invert(curve->eval(curve->principalRange().locate(fraction), &before), &after);
        EXPECT_THAT(after[0], IsNear(before[0], 1e-9));
        EXPECT_THAT(after[1].Normalize(), IsNear(before[1].Normalize(), 1e-9));
      }
    }
  }
}

TEST(Importer, AppliesAForeignParameterization) {
  struct Case {
    std::optional<std::tuple<double, double, bool>> map;
    double rootX, directionX, minorY;
    double knotOfLastPoint;
  };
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
    EXPECT_EQ(exporter.returns, 1);
  }
}

TEST(Importer, TurnsAnEllipseRoundByTheFlagAloneWhenTheScaleIsZero) {
  ForeignExporter exporter;
  exporter.map = {0, 0, false};
  KOVAEllipse3DHandle const ellipse = exporter.importer().CreateGKEllipse();
  EXPECT_EQ(ellipse->minorAxis(), KOVAPoint3D(0, -1, 0));
}

TEST(Importer, HandsOverCurvesThatNeedNoHandle) {
  ForeignExporter exporter;
  for (KOVA3DCurveType const type : {KOVA3DCurveType::Line, KOVA3DCurveType::Ellipse, KOVA3DCurveType::Nurbs}) {
    exporter.type = type;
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
    EXPECT_EQ(spline->getData().isPeriodic(), code >= 2);
  }
}

TEST(Importer, GivesBackArraysThatDoNotFitAndBuildsNothing) {
  using E = ForeignExporter;
  std::pair<char const*, std::function<void(E&)>> const faults[] = {
      {"no points", [](E& e) { e.points = std::vector<double>(); }},
      {"degree 0", [](E& e) { e.degree = 0, e.pointCount = 4; }},
      {"too few points for the degree", [](E& e) { e.degree = 2, e.pointCount = 2; }},
      {"more points than the knots allow", [](E& e) { e.pointCount = 4; }},
      {"knots out of order", [](E& e) { e.knots[1] = 5; }},
      {"a knot that is no number", [](E& e) { e.knots[1] = notANumber; }},
      {"a multiplicity of 0",
       [](E& e) {
         e.multiplicities = {1, 0, 2};
       }},
      {"a sum that wraps round",
       [](E& e) {
         e.multiplicities = {0x7fffffff, 0x7fffffff, 5};
       }},
      {"a domain without length", [](E& e) { e.degree = 2, e.multiplicities = {1, 2, 1}; }},
      {"a scale of 0", [](E& e) { e.map = {0, 0, true}; }},
      {"a scale that collapses the domain", [](E& e) { e.map = {1e-300, 1, true}; }},
      {"a scale that overflows outside the domain",
       [](E& e) { e.degree = 2, e.knots = {1, 2, 1e300}, e.multiplicities = {2, 1, 1}, e.map = {1e10, 0, true}; }},
      {"an infinite shift", [](E& e) { e.map = {1, infinity, true}; }},
      {"a coordinate that is no number", [](E& e) { e.points[4] = notANumber; }},
      {"an infinite coordinate", [](E& e) { e.points[8] = -infinity; }},
      {"an infinite weight", [](E& e) { e.rational = {1, infinity, 1}; }},
  };
  for (auto const& [what, spoil] : faults) {
    SCOPED_TRACE(what);
    ForeignExporter exporter;
    spoil(exporter);
    EXPECT_EQ(exporter.importer().CreateGKCurve(), nullptr);
    EXPECT_EQ(exporter.returns, 1);
  }

  KOVAGkGeometryExporter own(nullptr);
  EXPECT_EQ(KOVAGkGeometryImporter(&own, {}).CreateGKBSpline(), nullptr) << "the empty answer";
}

TEST(Importer, BuildsNothingOfOtherTypesOrWithoutAnswers) {
  ForeignExporter exporter;
  for (int const code : {0, 2, 5, 6}) {
    exporter.type = static_cast<KOVA3DCurveType>(code);
    EXPECT_EQ(exporter.importer().CreateGKCurve(), nullptr);
  }

  exporter.dataResult = KOVIResult::Failure;
  for (KOVAGkGeometryImporter const& importer : {exporter.importer(), KOVAGkGeometryImporter(nullptr, {})})
    EXPECT_FALSE(importer.CreateGKCurve() || importer.CreateGKLine() || importer.CreateGKEllipse() ||
                 importer.CreateGKBSpline());
  EXPECT_EQ(exporter.returns, 0);
}

}  // namespace
