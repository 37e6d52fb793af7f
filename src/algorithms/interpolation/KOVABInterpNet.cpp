/*
 * Interpolates a surface as a tensor product: a u interpolator whose items are whole rows, plus
 * the v knots that the rows share. A tangent step runs once on the u side, or row by row along v.
 * Construction from a surface multiplies by the u system and then by the v system, and bsplineNet
 * solves both again. Reversing or exchanging directions has to change the net and its knots
 * together.
 */
#include "kova/algorithms/interpolation/KOVABInterpNet.h"

#include "kova/algorithms/interpolation/KOVATriDiagSolver.h"
#include "kova/base/KOVAStreamFormatter.h"

#include "foundation/definition_support.h"

KOVABInterpNetWeightPoint3D::KOVABInterpNetWeightPoint3D(Gk_Partition const& uKnots, Gk_Partition const& vKnots,
                                                         KOVAPolynetWeightPoint3D const& net, bool uPeriodic,
                                                         bool vPeriodic)
    : _uSide(uKnots, net, uPeriodic, false), _vPeriodic(vPeriodic), _vKnots(vKnots, vPeriodic) {}

KOVABInterpNetWeightPoint3D::KOVABInterpNetWeightPoint3D(KOVABSplineNetDef3D const& surface)
    : _uSide(surface), _vPeriodic(surface.isVPeriodic()), _vKnots(surface.vKnots(), _vPeriodic) {
  auto const alongV = KOVATriDiagSolverWeightPoint3D::of(_vKnots.triDiagSys());
  for (KOVAPolygonWeight3D& row : _uSide.interpolationPoints()) row = alongV.apply(row, false);
}

KOVABInterpNetWeightPoint3D KOVABInterpNetWeightPoint3D::Copy() const {
  return {_uSide.Copy(), _vPeriodic, _vKnots.Copy()};
}

template <class Step>
void KOVABInterpNetWeightPoint3D::run(bool alongU, Step step) {
  if (alongU) {
    step(_uSide);
  } else {
    // Distinct rows matter for steps that rewrite what they read: run twice on one shared row,
    // fixTangents would take a Bezier point for a derivative.
    interpolationNet().forEachDistinctRow([&](int row) { step(vBInterp(row)); });
  }
}

void KOVABInterpNetWeightPoint3D::computeBeginTangent(bool alongU) {
  run(alongU, [](auto&& line) { line.computeBeginTangent(); });
}

void KOVABInterpNetWeightPoint3D::computeEndTangent(bool alongU) {
  run(alongU, [](auto&& line) { line.computeEndTangent(); });
}

void KOVABInterpNetWeightPoint3D::computeMinusTangent(bool alongU, int node) {
  run(alongU, [node](auto&& line) { line.computeMinusTangent(node); });
}

void KOVABInterpNetWeightPoint3D::computePlusTangent(bool alongU, int node) {
  run(alongU, [node](auto&& line) { line.computePlusTangent(node); });
}

void KOVABInterpNetWeightPoint3D::fixTangents(bool alongU) {
  run(alongU, [](auto&& line) { line.fixTangents(); });
}

void KOVABInterpNetWeightPoint3D::unFixTangents(bool alongU) {
  run(alongU, [](auto&& line) { line.unFixTangents(); });
}

KOVABSplineNetDef3D KOVABInterpNetWeightPoint3D::bsplineNet() const {
  // Row 0 speaks for the others along v, so the rows need equal lengths.
  if (!_uSide.isSolvable() || !vBInterp(0).isSolvable()) return {};
  KOVABSplineDefPolygon3D alongU = _uSide.bspline();
  auto const alongV = KOVATriDiagSolverWeightPoint3D::of(_vKnots.triDiagSys());
  for (KOVAPolygonWeight3D& row : alongU.controlPoints()) row = alongV.solve(row, _vPeriodic);
  return {alongU, _vPeriodic, _vKnots};
}

void KOVABInterpNetWeightPoint3D::reverseV() {
  run(false, [](auto&& line) { line.reverseData(); });
  // The rows turn first, while the v knots still hold the steps that reverseData reads. The rows
  // share these knots, which is why they are reversed once here and not with each row.
  _vKnots = _vKnots.reversed();
}

void KOVABInterpNetWeightPoint3D::reparametrize(Gk_Span const& target) {
  _uSide.reparametrize(target.uDomain());
  _vKnots.detach();
  _vKnots.reparametrize(target.vDomain());
}

void KOVABInterpNetWeightPoint3D::exchangeDirections() {
  // Entry (i, j) becomes (j, i), and the old v knots take the u side. This has to be complete
  // before the assignment below overwrites what it reads.
  KOVABInterpPolygonWeight3D const columns(_vKnots, interpolationNet().transposed(), _vPeriodic);
  *this = KOVABInterpNetWeightPoint3D(columns, isUPeriodic(), uKnots());
}

void KOVABInterpNetWeightPoint3D::apply(Gk_BiLinMap const& map) {
  // The exchange goes first, so the maps onto u and v meet the directions as they are after it.
  if (map.isCross()) exchangeDirections();
  _uSide.apply(map.mapOntoU());
  kova::mapKnots(_vKnots, map.mapOntoV(), [this] { reverseV(); });
}

void KOVABInterpNetWeightPoint3D::dump(KOVAStreamFormatter& out) const {
  out.line("Gk_BInterpNet :");
  KOVAStreamFormatter::Indent const nested(out);
  out.line("Periodicity : ", _vPeriodic);
  out << _vKnots;
  _uSide.dump(out);
}
