/*
 * Compares evaluation through the library's spline definitions with the yardstick's evaluation of
 * the same records. Each contest pairs a definitionWork with a yardstickWork on the same shapes,
 * so the ratio reflects the evaluators and not the data. Two further figures check that building a
 * definition scales with its points and that evaluation leaves the heap alone.
 */
#include <array>
#include <utility>
#include <vector>

#include "figures.h"
#include "shapes.h"
#include "support/allocations.h"
#include "support/corpus_definitions.h"

namespace bench {
namespace {

// Pairs each definition with its parameters and leaves the question to `ask`, so curves and
// surfaces share this code through the overloads of definitionOf and parametersOf.
template <class Record, class Ask>
Work definitionWork(std::vector<Record> const& records, Ask ask) {
  return askingEach(
      records, [](Record const& r) { return std::pair(definitionOf(r), parametersOf(r)); }, ask);
}

template <class Record>
Contest points(std::vector<Record> const& records) {
  return {definitionWork(records, [](auto const& shape, auto const& at) { return shape.eval(at).GetCoords(); }),
          yardstickWork<0>(records)};
}

Contest curveDerivatives() {
  auto const ask = [](KOVABSplineDef3D const& curve, double t) {
    // Static, so the array is constructed once and not at each query. Its three entries hold the
    // point and two derivatives, to match evaluate<2>.
    static std::array<KOVAPoint3D, 3> derivatives;
    curve.evalCartesian(t, derivatives);
    return derivatives[0];
  };
  return {definitionWork(models().curves, ask), yardstickWork<2>(models().curves)};
}

Contest surfaceDerivatives() {
  auto const ask = [](KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv) {
    static std::array<KOVAPoint3D, 9> derivatives;
    net.evalCartesian(uv, 2, derivatives);
    return derivatives[0];
  };
  return {definitionWork(models().surfaces, ask), yardstickWork<2>(models().surfaces)};
}

Work building(int pointCount) {
  // The record is generated once, at capture; a run times only the conversion to a definition.
  return {[record = generatedCurve(3, pointCount)] { benchmark::DoNotOptimize(definitionOf(record)); },
          static_cast<double>(pointCount)};
}

double allocationsAtDegree15() {
  // Only the subject is run, so what the yardstick allocates does not count. Degree 15 with 20
  // points gives 5 spans.
  Work const curve = points(std::vector{generatedCurve(15, 20)}).subject;
  Work const surface = points(std::vector{generatedSurface(15, 20)}).subject;
  return static_cast<double>(allocationsOf(curve.run) + allocationsOf(surface.run));
}

Ratio const curvePoint("foundation: curve point / evaluate<0>", 1.2, [] { return points(models().curves); });
// A limit below 1 demands that the library beat the yardstick: 0.7 means at most 70% of its time.
Ratio const curveJet("foundation: curve derivatives / evaluate<2>", 0.7, curveDerivatives);
Ratio const surfacePoint("foundation: surface point / evaluate<0>", 1.3, [] { return points(models().surfaces); });
Ratio const surfaceJet("foundation: surface derivatives / evaluate<2>", 0.9, surfaceDerivatives);
Ratio const longCurve("foundation: point of a cubic of 100,000 / evaluate<0>", 2,
                      [] { return points(std::vector{generatedCurve(3, 100'000)}); });
// Building in linear time gives about 1; quadratic time would give about 100.
Ratio const longBuild("foundation: building a cubic of 100,000 / of 1,000, a point", 3, [] {
  return Contest{building(100'000), building(1'000)};
});
Count const heap("foundation: allocations in eval at degree 15", 0, allocationsAtDegree15);

}  // namespace
}  // namespace bench
