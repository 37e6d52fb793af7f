// Builds a valid curve, pcurve and net, and runs a sequence of edits and conversions on them. Whatever comes of a step,
// if it is valid and small enough, is what the next one works on.

#include "fuzz/edit/shapes.h"
#include "fuzz/edit/steps.h"
#include "fuzz/support/laws.h"

namespace {

constexpr int mostSteps = 12;
constexpr int highestDegree = 20;
constexpr int mostPoints = 400;

template <int Dim>
bool isSmall(KOVABSplineDefOf<Dim> const& curve) {
  return curve.degree() <= highestDegree && curve.controlPoints().size() <= mostPoints / 4;
}

bool isSmall(KOVABSplineNetDef3D const& net) {
  return net.uDegree() + net.vDegree() <= highestDegree && net.uSize() * net.vSize() <= mostPoints;
}

template <class Spline>
void goOnWith(Spline const& result, Spline& current) {
  if (requireFit(result) && isSmall(result)) current = result;
}

struct Model {
  KOVABSplineDef3D curve;
  KOVABSplineDef2D pcurve;
  KOVABSplineNetDef3D net;

  void step(Input& in) {
    Sharer const curveSharer(curve);
    Sharer const pcurveSharer(pcurve);
    Sharer const netSharer(net);
    switch (in.between(0, 19)) {
      case 0:
        return goOnWith(throughObject(in, curve), curve);
      case 1:
        return goOnWith(throughObject(in, pcurve), pcurve);
      case 2:
        return goOnWith(throughPieces(in, curve), curve);
      case 3:
        return goOnWith(throughPieces(in, pcurve), pcurve);
      case 4:
        return goOnWith(throughPieces(in, net), net);
      case 5:
        return goOnWith(isoLine(in, net), curve);
      case 6:
        return goOnWith(lift(in, pcurve, net), curve);
      case 7:
      case 8:
        return goOnWith(throughSurface(in, net, curve), net);
      case 9:
      case 10:
        return goOnWith(edit(in, pcurve), pcurve);
      case 11:
      case 12:
      case 13:
        return goOnWith(edit(in, net), net);
      default:
        return goOnWith(edit(in, curve), curve);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  // The shapes are read from the start and the steps from the middle, so that a short input has some of both.
  Input shapes(data, size / 2);
  Input steps(data + size / 2, size - size / 2);
  Model model{makeCurve<3>(shapes), makeCurve<2>(shapes), makeNet(shapes)};
  if (!isSmall(model.net)) return 0;
  for (int i = 0; i < mostSteps && !steps.isEmpty(); ++i) model.step(steps);
  return 0;
}
