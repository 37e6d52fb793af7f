#include "algorithms/interpolation/interpolate.h"

#include <utility>
#include <vector>

#include "kova/algorithms/interpolation/KOVABInterp.h"

namespace kova {
namespace {

constexpr int cubic = 3;

template <class Definition, class Sequence>
Definition throughPoints(Gk_InterpPartition const& knots, Sequence const& points) {
  if (points.size() != knots.nodeCount()) return {};
  KOVABInterpOf<Definition> interpolator(knots, Sequence(knots.itemCount(), typename Sequence::value_type()), false);
  for (int node = 0; node < points.size(); ++node) interpolator.iPoint(node) = points[node];
  for (int node = 0; node < points.size(); ++node) {
    if (knots.hasMinusTangent(node)) interpolator.computeMinusTangent(node);
    if (knots.hasPlusTangent(node)) interpolator.computePlusTangent(node);
  }
  interpolator.fixTangents();
  return interpolator.bspline();
}

}  // namespace

Gk_Partition interpolationKnots(std::span<double const> parameters, int innerMultiplicity) {
  std::vector<Gk_BreakPt> breaks;
  if (parameters.size() >= 2) {
    breaks.reserve(parameters.size());
    for (double const t : parameters) breaks.emplace_back(t, innerMultiplicity);
    breaks.front().multiplicity = breaks.back().multiplicity = cubic;
  }
  return {cubic, std::move(breaks), Gk_Def::FuzzKnot};
}

KOVABSplineDef2D interpolate(Gk_Partition const& knots, KOVAPolygonWeight2D const& points) {
  return throughPoints<KOVABSplineDef2D>({knots, false}, points);
}

KOVABSplineDef3D interpolate(Gk_Partition const& knots, KOVAPolygonWeight3D const& points) {
  return throughPoints<KOVABSplineDef3D>({knots, false}, points);
}

KOVABSplineDefPolygon3D interpolate(Gk_Partition const& knots, KOVAPolygonNetWeight3D const& rows) {
  return throughPoints<KOVABSplineDefPolygon3D>({knots, false}, rows);
}

KOVABSplineNetDef3D interpolateNet(Gk_Partition const& uKnots, Gk_Partition const& vKnots,
                                   KOVAPolygonNetWeight3D const& points) {
  KOVABSplineDefPolygon3D alongU = interpolate(uKnots, points);
  Gk_InterpPartition const alongV(vKnots, false);
  for (KOVAPolygonWeight3D& row : alongU.controlPoints())
    row = throughPoints<KOVABSplineDef3D>(alongV, row).controlPoints();
  if (alongU.controlPoints().columnCount() == 0) return {};
  return {alongU, false, vKnots};
}

}  // namespace kova
