/*
 * Builds cubic splines and surfaces through points alone, with estimated tangents. One array
 * serves throughout: the points move to their places in the layout, derivatives fill the slots
 * between them and become Bezier points, and the tri-diagonal solve leaves the control points. A
 * surface goes through this twice, first along u with whole rows as items, then along v with each
 * resulting row. Knots and counts that do not fit give an empty definition.
 */
#include "algorithms/interpolation/interpolate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kova/algorithms/interpolation/KOVABInterp.h"
#include "kova/algorithms/interpolation/KOVATriDiagSolver.h"

#include "foundation/knot_tools.h"

namespace kova {
namespace {

template <int Dim>
bool hasUnitWeight(KOVAWeightPointOf<Dim> const& point) {
  return point.GetWeight() == 1;
}

template <class Sequence>
bool hasUnitWeight(Sequence const& items) {
  // A net recurses through its rows down to the points. One weight other than exactly 1 makes the
  // whole input count as rational, and an empty sequence passes.
  return std::all_of(items.begin(), items.end(), [](auto const& item) { return hasUnitWeight(item); });
}

template <int Dim>
void restoreUnitWeight(KOVAWeightPointOf<Dim>& point) {
  // Keeps the weighted coordinates instead of dividing by a weight that is off 1 only by rounding.
  point = {point.GetWeightedCoords(), 1, true};
}

template <class Sequence>
void restoreUnitWeight(Sequence& items) {
  for (auto& item : items) restoreUnitWeight(item);
}

/// The storage of `items` holds the points, then the interpolation data, and in the end the control points.
template <class Definition, class Sequence>
Definition throughPointsInPlace(Gk_InterpPartition const& knots, Sequence items) {
  int const nodeCount = knots.nodeCount();
  if (nodeCount == 0 || items.size() != nodeCount || knots.triDiagSys().size() != knots.itemCount()) return {};
  // Asked before the array grows, as the added items are not points yet.
  bool const isPolynomial = hasUnitWeight(items);
  items.endGrow(knots.itemCount() - nodeCount);
  KOVABInterpOf<Definition> interpolator(knots, items, false);
  // Runs backwards because a point never moves to a lower index. With targets 0, 2 and 4, going
  // forwards would put point 1 on index 2 before point 2 is read from there. Point 0 is in place
  // already.
  for (int node = nodeCount - 1; node > 0; --node) interpolator.iPoint(node) = items[node];
  for (int node = 0; node < nodeCount; ++node) {
    if (knots.hasMinusTangent(node)) interpolator.computeMinusTangent(node);
    if (knots.hasPlusTangent(node)) interpolator.computePlusTangent(node);
  }
  interpolator.fixTangents();
  KOVATriDiagSolverOf<typename Sequence::value_type>::of(knots.triDiagSys()).solveInPlace(items, false);
  // A very short span beside a long one magnifies the rounding of the weights until the spline would count as rational.
  if (isPolynomial) restoreUnitWeight(items);
  return {knots, items, false};
}

template <class Definition, class Sequence>
Definition throughPoints(Gk_InterpPartition const& knots, Sequence const& points) {
  Sequence items;
  items.reserve(knots.itemCount());
  // Rows share their points with those given; the interpolation only ever replaces whole rows.
  for (auto const& point : points) items.add(point);
  return throughPointsInPlace<Definition>(knots, items);
}

}  // namespace

Gk_Partition interpolationKnots(std::span<double const> parameters, int innerMultiplicity) {
  std::vector<Gk_BreakPt> breaks;
  if (parameters.size() >= 2) {
    breaks.reserve(parameters.size());
    for (double const t : parameters) breaks.emplace_back(t, innerMultiplicity);
    // Parameters 0, 1 and 3 with innerMultiplicity 1 get the multiplicities 3, 1 and 3.
    breaks.front().multiplicity = breaks.back().multiplicity = cubic;
  }
  return {cubic, std::move(breaks), Gk_Def::FuzzKnot};
}

KOVABSplineDef3D interpolate(Gk_Partition const& knots, KOVAPolygonWeight3D const& points) {
  return throughPoints<KOVABSplineDef3D>({knots, false}, points);
}

KOVABSplineDefPolygon3D interpolate(Gk_Partition const& knots, KOVAPolygonNetWeight3D const& rows) {
  return throughPoints<KOVABSplineDefPolygon3D>({knots, false}, rows);
}

KOVABSplineDef2D interpolateInPlace(Gk_Partition const& knots, KOVAPolygonWeight2D& points) {
  return throughPointsInPlace<KOVABSplineDef2D>({knots, false}, points);
}

KOVABSplineDef3D interpolateInPlace(Gk_Partition const& knots, KOVAPolygonWeight3D& points) {
  return throughPointsInPlace<KOVABSplineDef3D>({knots, false}, points);
}

KOVABSplineNetDef3D interpolateNet(Gk_Partition const& uKnots, Gk_Partition const& vKnots,
                                   KOVAPolygonNetWeight3D const& points) {
  KOVABSplineDefPolygon3D alongU = interpolate(uKnots, points);
  Gk_InterpPartition const alongV(vKnots, false);
  for (KOVAPolygonWeight3D& row : alongU.controlPoints())
    row = throughPoints<KOVABSplineDef3D>(alongV, row).controlPoints();
  // A row that fails along v comes back empty, so no columns means no surface.
  if (alongU.controlPoints().columnCount() == 0) return {};
  return {alongU, false, vKnots};
}

}  // namespace kova
