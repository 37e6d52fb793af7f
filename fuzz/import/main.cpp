// Feeds the importer from an exporter that answers with arbitrary numbers and arrays, and evaluates, inverts and
// exports what comes back.

#include "kova/exporter/KOVAGkGeometryImporter.h"

#include "fuzz/import/arbitrary_exporter.h"
#include "fuzz/support/curve_queries.h"
#include "fuzz/support/laws.h"

namespace {

constexpr int mostQueries = 8;

KOVABaseCurve3DHandle imported(Input& in) {
  ArbitraryExporter exporter(in);
  KOVABaseCurve3DHandle curve = KOVAGkGeometryImporter(&exporter, {}).CreateGKCurve();
  require(exporter.loans() == 0, "the importer gives back the arrays that it was lent, once");
  return curve;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  // The answers are read from the start and the queries from the last third, so that a short input has some of both.
  Input answers(data, size - size / 3);
  Input in(data + size - size / 3, size / 3);
  KOVABaseCurve3DHandle curve = imported(answers);
  for (int i = 0; i < mostQueries && curve; ++i) {
    if (auto const* const spline = dynamic_cast<KOVABSCurve3D const*>(curve.get()))
      require(isValid(spline->getData()), "an imported B-spline is valid");
    Gk_LinMap const map = in.map();
    KOVACurve3DHandle const wrapper = KOVACurve3D::Create(curve, in.flag() ? &map : nullptr);
    requireFit(query<3>(in, in.flag() ? *wrapper : *curve));
    if (in.rarely(4)) curve = exportAndImport(in, *wrapper);
    if (in.isEmpty()) break;
  }
  return 0;
}
