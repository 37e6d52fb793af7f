#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "kova/piecewise/glib_bsutil.h"
#include "kova/piecewise/glib_pp_crv.h"

#include "shapes.h"
#include "support/allocations.h"
#include "support/corpus_definitions.h"

namespace bench {
namespace {

constexpr int degree = 3;
constexpr int fewArcs = 100;
constexpr int manyArcs = 10'000;
constexpr double growthLimit = 3;

KOVABSplineDef3D splineOf(int spans, bool rational = false) {
  corpus::Curve record = generatedCurve(degree, spans + degree);
  if (!rational) std::fill(record.weights.begin(), record.weights.end(), 1);
  return definitionOf(record);
}

/// Evaluation at as many scattered parameters as the long curve has arcs, so that its arcs do not stay in the cache.
Work evaluation(int arcs) {
  KOVABSplineDef3D const spline = splineOf(arcs);
  std::vector<double> parameters;
  for (int i = 0; i < manyArcs; ++i) parameters.push_back(spline.domain().locate(std::fmod(i * std::numbers::phi, 1)));
  return {[curve = GLIB_PP_Crv(spline), parameters] {
            for (double const u : parameters) benchmark::DoNotOptimize(curve.Eval(u));
          },
          manyArcs};
}

Work inversion(int arcs) {
  GLIB_PP_Crv const curve(splineOf(arcs));
  GLIB_Point const target = curve.Eval(0.61 * arcs) + KOVAPoint3D(0, 0.05, 0.05);
  return {[curve, target] { benchmark::DoNotOptimize(curve.Invert(target)); }, static_cast<double>(arcs)};
}

/// A rational span gives degree + 1 arcs.
template <bool Rational>
Work toPieces(int arcs) {
  int const spans = Rational ? arcs / (degree + 1) : arcs;
  return {[spline = splineOf(spans, Rational)] { benchmark::DoNotOptimize(GLIB_PP_Crv(spline)); },
          static_cast<double>(arcs)};
}

/// The same conversion where the caller asks for the arcs themselves, each a heap object of its own. Measured alone,
/// in a young process, it mostly times the system handing out fresh pages, which only the long curve needs.
Work toLooseArcs(int arcs) {
  return {[spline = splineOf(arcs)] {
            GLIB_PP_Arc** loose = nullptr;
            int count = 0;
            GetPPFromGkBs3(spline, &loose, &count);
            std::for_each_n(loose, count, std::default_delete<GLIB_PP_Arc>());
            delete[] loose;
          },
          static_cast<double>(arcs)};
}

Work toBSpline(int arcs) {
  return {[curve = GLIB_PP_Crv(splineOf(arcs))] { benchmark::DoNotOptimize(curve.GetGkBs3()); },
          static_cast<double>(arcs)};
}

Ratio growthOf(std::string const& what, Work (*work)(int)) {
  return {"piecewise: " + what + ", 10,000 arcs / 100 arcs", growthLimit, [work] {
            return Contest{work(manyArcs), work(fewArcs)};
          }};
}

Ratio const evalGrowth = growthOf("Eval", evaluation);
Ratio const invertGrowth = growthOf("Invert an arc", inversion);
Ratio const toPiecesGrowth = growthOf("to pieces an arc", toPieces<false>);
Ratio const approximationGrowth = growthOf("rational to pieces an arc", toPieces<true>);
Ratio const toLooseArcsGrowth = growthOf("to loose arcs an arc", toLooseArcs);
Ratio const toBSplineGrowth = growthOf("to B-spline an arc", toBSpline);

Count const evalAllocations("piecewise: allocations of Eval and EvalDeriv", 0, [] {
  GLIB_PP_Crv const curve(splineOf(fewArcs));
  std::vector derivatives(degree, GLIB_Point(3));
  return allocationsOf([&] {
    benchmark::DoNotOptimize(curve.Eval(7.5));
    curve.EvalDeriv(7.5, degree, derivatives.data());
  });
});

}  // namespace
}  // namespace bench
