#include "support/corpus_test.h"

#include <array>

#include "support/corpus_definitions.h"
#include "support/points.h"

namespace {

using CorpusDefinitions = CorpusTest;

constexpr double pointAccuracy = 1e-12;
constexpr double firstAccuracy = 1e-10;
constexpr double secondAccuracy = 1e-7;

template <int Dim>
void expectReferenceValues(corpus::CurveOf<Dim> const& record) {
  SCOPED_TRACE(record.name);
  KOVABSplineDefOf<Dim> const curve = definitionOf(record);
  for (auto const& sample : record.samples) {
    EXPECT_THAT(curve.eval(sample.t).GetCoords(), IsNear(sample.point, pointAccuracy * record.size));
    std::array<KOVAPointOf<Dim>, 3> d;
    curve.evalCartesian(sample.t, d);
    EXPECT_THAT(d[0], IsNear(sample.point, pointAccuracy * record.size));
    EXPECT_THAT(d[1], IsNear(sample.d1, firstAccuracy * record.scaleOf(sample.d1)));
    EXPECT_THAT(d[2], IsNear(sample.d2, secondAccuracy * record.scaleOf(sample.d2)));
  }
}

TEST_F(CorpusDefinitions, CurvesGiveTheReferenceValues) {
  for (corpus::Curve const& record : curves()) expectReferenceValues(record);
  for (corpus::PCurve const& record : pcurves()) expectReferenceValues(record);
}

TEST_F(CorpusDefinitions, SurfacesGiveTheReferenceValues) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    KOVABSplineNetDef3D const net = definitionOf(record);
    for (auto const& sample : record.samples) {
      EXPECT_THAT(net.eval(sample.uv).GetCoords(), IsNear(sample.point, pointAccuracy * record.size));
      KOVAMatrixOfKOVAPoint3D d(3, 3);
      net.evalCartesian(sample.uv, 2, d.elements());
      EXPECT_THAT(d.elem(0, 0), IsNear(sample.point, pointAccuracy * record.size));
      EXPECT_THAT(d.elem(1, 0), IsNear(sample.du, firstAccuracy * record.scaleOf(sample.du)));
      EXPECT_THAT(d.elem(0, 1), IsNear(sample.dv, firstAccuracy * record.scaleOf(sample.dv)));
      EXPECT_THAT(d.elem(2, 0), IsNear(sample.duu, secondAccuracy * record.scaleOf(sample.duu)));
      EXPECT_THAT(d.elem(1, 1), IsNear(sample.duv, secondAccuracy * record.scaleOf(sample.duv)));
      EXPECT_THAT(d.elem(0, 2), IsNear(sample.dvv, secondAccuracy * record.scaleOf(sample.dvv)));
    }
  }
}

}  // namespace
