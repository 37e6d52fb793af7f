// Feeds the importer from an exporter that answers with arbitrary numbers and arrays, and evaluates, inverts and
// exports what comes back.

#include <algorithm>
#include <cmath>

#include "kova/exporter/KOVAGkGeometryImporter.h"

#include "fuzz/import/arbitrary_exporter.h"
#include "fuzz/support/curve_queries.h"
#include "fuzz/support/laws.h"

namespace {

constexpr int mostQueries = 8;
/// The points between the ends of a domain at which a curve is looked at, besides its breaks.
constexpr int samples = 16;

/// Requires that whatever the importer builds is a curve: a finite point at the ends of its domain, between them, and
/// at every break of a B-spline. A line has no ends, and is looked at over the size of a model.
KOVABaseCurve3DHandle checked(KOVABaseCurve3DHandle curve) {
  if (!curve) return curve;
  Gk_Domain const range = curve->principalRange();
  Gk_Domain const domain = range.isUnbounded() ? Gk_Domain(-1e3, 1e3) : range;
  auto const requireFinite = [&](double t) {
    KOVAPoint3D const point = curve->eval(t, nullptr);
    bool const isFinite = std::ranges::all_of(point.components(), [](double x) { return std::isfinite(x); });
    require(isFinite, "an imported curve has finite points over its domain");
  };
  for (int i = 0; i <= samples; ++i) requireFinite(domain.locate(static_cast<double>(i) / samples));
  if (auto const* const spline = dynamic_cast<KOVABSCurve3D const*>(curve.get())) {
    Gk_Partition const& knots = spline->getData().knots();
    for (int i = knots.begin(); i <= knots.end(); ++i) requireFinite(knots.value(i));
  }
  return curve;
}

/// Whether a spline holds together: no inner break has more knots than the degree.
bool holdsTogether(Gk_Partition const& knots) {
  for (int i = 1; i + 1 < knots.breakCount(); ++i)
    if (knots.multiplicity(i) > knots.degree()) return false;
  return true;
}

KOVABaseCurve3DHandle imported(Input& in) {
  ArbitraryExporter exporter(in);
  KOVABaseCurve3DHandle curve = KOVAGkGeometryImporter(&exporter, {}).CreateGKCurve();
  require(exporter.loans() == 0, "the importer gives back the arrays that it was lent, once");
  return checked(curve);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  // The answers are read from the start and the queries from the last third, so that a short input has some of both.
  Input answers(data, size - size / 3);
  Input in(data + size - size / 3, size / 3);
  KOVABaseCurve3DHandle curve = imported(answers);
  for (int i = 0; i < mostQueries && curve; ++i) {
    if (auto const* const spline = dynamic_cast<KOVABSCurve3D const*>(curve.get())) {
      require(isValid(spline->getData()), "an imported B-spline is valid");
      require(holdsTogether(spline->getData().knots()), "an imported B-spline does not come apart at a knot");
    }
    Gk_LinMap const map = in.map();
    KOVACurve3DHandle const wrapper = KOVACurve3D::Create(curve, in.flag() ? &map : nullptr);
    requireFit(query<3>(in, in.flag() ? *wrapper : *curve));
    if (in.rarely(4)) curve = checked(exportAndImport(in, *wrapper));
    if (in.isEmpty()) break;
  }
  return 0;
}
