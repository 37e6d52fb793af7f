/*
 * Sends the curves, parameter curves and surfaces of a recorded corpus through the geometry
 * exporter and compares the arrays that come out with the records. A plain exporter has to give
 * the recorded numbers and a scaled one, for a document in inches, the same lengths over 25.4.
 * Curves also go back through the importer, are evaluated at recorded samples and are exported a
 * second time.
 */
#include "support/corpus_test.h"

#include <gmock/gmock.h>

#include "kova/exchange/KOVADocument.h"
#include "kova/exporter/KOVAGkGeometryImporter.h"
#include "kova/exporter/KOVAGkScaledGeometryExporter.h"
#include "kova/surfaces/bspline/gk_bssurface.h"

#include "exporter/queries.h"
#include "support/corpus_definitions.h"
#include "support/knot_forms.h"
#include "support/points.h"

namespace {

using testing::DoubleNear;
using testing::Each;
using testing::Pointwise;

// Relative to a shape's size: the tests multiply it by the record's size.
constexpr double rounding = 1e-15;

// The order matters, because expectArrays compares these numbers one by one with the start of the
// answer. For a surface the caller appends v to u.
Numbers numbersOf(corpus::Knots const& knots) {
  return {1.0 * knots.degree, knots.pointCount, knots.periodic ? 3 : 0, knots.values, knots.multiplicities};
}

class CorpusExporter : public CorpusTest {
 protected:
  // Expects the record's arrays from the plain exporter, the same over 25.4 from the scaled one, and that asking
  // changes neither the answers nor `definition`, whose storage the interned object shares.
  void expectArrays(char const* query, KOVAIdentifier const& object, corpus::Shape const& record, Numbers const& knots,
                    KOVABSplineDef const& definition) {
    std::string const before = fingerprintOf(definition);
    Answer const answer = ask(query, _plain, object);
    ASSERT_EQ(answer.result, KOVIResult::Success);
    // Ends the helper if the answer is too short, since the iterator below would otherwise run
    // past its end.
    ASSERT_GE(answer.others.size(), knots.size());
    auto const endOfKnots = answer.others.begin() + knots.size();
    EXPECT_THAT(knots, testing::ElementsAreArray(answer.others.begin(), endOfKnots));

    // Coordinates may come as lengths, which follow the unit, or as plain numbers behind the
    // knots. Joining both lets one comparison serve the three kinds of shape.
    Numbers coordinates = answer.lengths;
    coordinates.add(std::vector(endOfKnots, answer.others.end()));
    EXPECT_THAT(coordinates, Pointwise(DoubleNear(rounding * record.size), record.coordinates));
    // Weights that are all the same do not show in the shape, and may be left out.
    if (answer.weights)
      EXPECT_EQ(*answer.weights, record.weights);
    else
      EXPECT_THAT(record.weights, Each(DoubleNear(record.weights[0], 2 * Gk_Def::FuzzReal)));

    Answer const inInches = ask(query, _scaled, object);
    expectSameAnswer(inInches, answer, 25.4, rounding * record.size / 25.4);
    // Asked a second time, with factor 1 and no tolerance, the scaled exporter must repeat itself
    // exactly. Scaling shared arrays in place would show here or in the fingerprint below.
    expectSameAnswer(ask(query, _scaled, object), inInches, 1, 0);
    EXPECT_EQ(fingerprintOf(definition), before);
  }

  // Declared before the exporters, which hold its address, so it is destroyed after them.
  KOVADocument _document{KOVAUnit::Inch};
  KOVAGkGeometryExporter _plain{&_document};
  KOVAGkScaledGeometryExporter _scaled{&_document};
};

TEST_F(CorpusExporter, GivesBackTheArraysOfEveryCurve) {
  for (corpus::Curve const& record : curves()) {
    SCOPED_TRACE(record.name);
    KOVABSplineDef3D const definition = definitionOf(record);
    KOVACurve3DHandle const curve = KOVACurve3D::Create(new KOVABSCurve3D(definition), nullptr);
    expectArrays("NurbsCurveData", _plain.Identify(curve), record, numbersOf(record.knots), definition);
  }
}

TEST_F(CorpusExporter, GivesBackTheArraysAndTheDomainOfEveryPCurve) {
  for (corpus::PCurve const& record : pcurves()) {
    SCOPED_TRACE(record.name);
    KOVABSplineDef2D const definition = definitionOf(record);
    KOVACurve2DHandle const pcurve = KOVACurve2D::Create(new KOVABSCurve2D(definition), {});
    expectArrays("NurbsPCurveData", _plain.Identify(pcurve), record, numbersOf(record.knots), definition);
    EXPECT_EQ(ask("PCurveDomain", _plain, _plain.Identify(pcurve)).others,
              Numbers(record.knots.low(), record.knots.high()));
  }
}

TEST_F(CorpusExporter, GivesBackTheArraysOfEverySurface) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    KOVABSplineNetDef3D const definition = definitionOf(record);
    Gk_Surface3Handle const surface = Gk_Surface3::Create(new Gk_BSSurface3(definition), true, {});
    Numbers knots = numbersOf(record.u);
    knots.add(numbersOf(record.v));
    expectArrays("NurbsSurfaceData", _plain.Identify(surface), record, knots, definition);
  }
}

TEST_F(CorpusExporter, EveryCurveSurvivesExportAndImport) {
  for (corpus::Curve const& record : curves()) {
    SCOPED_TRACE(record.name);
    KOVACurve3DHandle const curve = KOVACurve3D::Create(new KOVABSCurve3D(definitionOf(record)), nullptr);
    KOVABaseCurve3DHandle const rebuilt = KOVAGkGeometryImporter(&_plain, _plain.Identify(curve)).CreateGKCurve();
    // The importer reads through the scaled exporter, so this curve is in inches, and its points
    // are multiplied by 25.4 before they are compared.
    KOVABaseCurve3DHandle const inInches = KOVAGkGeometryImporter(&_scaled, _scaled.Identify(curve)).CreateGKCurve();
    // Both handles are dereferenced below, so a failed import ends the test here.
    ASSERT_TRUE(rebuilt.IsValid() && inInches.IsValid());
    for (corpus::Curve::Sample const& sample : record.samples) {
      EXPECT_THAT(rebuilt->eval(sample.t, nullptr), IsNear(sample.point, 1e-12 * record.size));
      EXPECT_THAT(inInches->eval(sample.t, nullptr) * 25.4, IsNear(sample.point, 1e-12 * record.size));
    }

    // Exporting the rebuilt curve has to repeat the first export, so a round trip loses no more
    // than rounding.
    KOVACurve3DHandle const again = KOVACurve3D::Create(rebuilt, nullptr);
    expectSameAnswer(ask("NurbsCurveData", _plain, _plain.Identify(again)),
                     ask("NurbsCurveData", _plain, _plain.Identify(curve)), 1, rounding * record.size);
  }
}

}  // namespace
