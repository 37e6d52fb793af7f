/*
 * Converts interpolation data into a B-spline and back. The data hold each node's point, with a
 * slot beside it wherever the knots ask for a tangent. The control points come from solving the
 * tri-diagonal system of the knots, once fixTangents has turned the derivatives in the slots into
 * Bezier points; construction from a spline multiplies by that system instead. The knots decide
 * the layout of the data, so both have to be reversed together.
 */
#include "kova/algorithms/interpolation/KOVABInterp.h"

#include "kova/algorithms/interpolation/KOVATriDiagSolver.h"
#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_func.h"

#include "foundation/definition_support.h"

using kova::blend;
using kova::scaled;

template <class Definition>
KOVABInterpOf<Definition>::KOVABInterpOf(Gk_Partition const& knots, Sequence const& data, bool periodic,
                                         bool holdsControlPoints)
    : KOVABInterpOf(Gk_InterpPartition(knots, periodic), data, periodic) {
  // The delegated constructor has set up the system by now. Its product with the control points
  // gives node points and Bezier points, which is what bspline solves from.
  if (holdsControlPoints) _interpPoints = KOVATriDiagSolverOf<Item>::of(triDiagSys()).apply(data, false);
}

// The corner entries of a collocation system are 0, so the open product serves a periodic spline as well.
template <class Definition>
KOVABInterpOf<Definition>::KOVABInterpOf(Definition const& spline)
    : KOVABInterpOf(spline.knots(), spline.controlPoints(), spline.isPeriodic(), true) {}

template <class Definition>
KOVABInterpOf<Definition> KOVABInterpOf<Definition>::Copy() const {
  // The last argument is false because these are interpolation data already; true would multiply
  // them by the system once more.
  return {knots().Copy(), _interpPoints.Copy(), _periodic, false};
}

template <class Definition>
void KOVABInterpOf<Definition>::estimate(int node, Side side) {
  if (!fillsLayout()) return;
  // Differences of the points come first, so that neither a far origin nor equal weights leave rounding behind.
  auto const chordFrom = [&](int from) { return blend(1.0, iPoint(from + side), -1.0, iPoint(from)); };
  double const nearStep = stepFrom(node, side);
  if (Gk_Func::notInRange(0, node + 2 * side, nodeCount() - 1)) {
    slot(node, side) = scaled(1 / nearStep, chordFrom(node));
    return;
  }
  double const farStep = stepFrom(node + side, side);
  double const nearShare = nearStep / (nearStep + farStep);
  slot(node, side) = blend((1 + nearShare) / nearStep, chordFrom(node), -nearShare / farStep, chordFrom(node + side));
}

template <class Definition>
template <class Visit>
void KOVABInterpOf<Definition>::forEachSlot(Visit visit) {
  if (!fillsLayout()) return;
  for (int node = 0; node < nodeCount(); ++node) {
    if (hasMinusTangent(node)) visit(slot(node, minus), iPoint(node), stepFrom(node, minus));
    if (hasPlusTangent(node)) visit(slot(node, plus), iPoint(node), stepFrom(node, plus));
  }
}

// Has to run once, after the last tangent is set and before bspline. Point 2 with derivative 6 and
// step 0.5 gives 2 + 0.5 / 3 * 6 = 3, from which unFixTangents gets 6 again.
template <class Definition>
void KOVABInterpOf<Definition>::fixTangents() {
  forEachSlot([](Item& item, Item const& point, double step) { item = blend(1.0, point, step / 3, item); });
}

template <class Definition>
void KOVABInterpOf<Definition>::unFixTangents() {
  forEachSlot(
      [](Item& item, Item const& point, double step) { item = scaled(3 / step, blend(1.0, item, -1.0, point)); });
}

template <class Definition>
Definition KOVABInterpOf<Definition>::bspline() const {
  if (!isSolvable()) return {};
  return {knots(), KOVATriDiagSolverOf<Item>::of(triDiagSys()).solve(_interpPoints, _periodic), _periodic};
}

template <class Definition>
void KOVABInterpOf<Definition>::reverseData() {
  // The one slot of a double break has to end up before its point again, and hold the Bezier point of the other side.
  // The curve is C1 there, so that point lies on the same tangent.
  for (int node = 1; isSolvable() && node + 1 < nodeCount(); ++node) {
    if (!hasMinusTangent(node) || hasPlusTangent(node)) continue;
    // The two steps have opposite signs, so the new point lies across the node: steps -1 and 2,
    // point 5 and slot 4 give the ratio -2 and 3 * 5 - 2 * 4 = 7.
    double const ratio = stepFrom(node, plus) / stepFrom(node, minus);
    Item const opposite = blend(1 - ratio, iPoint(node), ratio, minusTangent(node));
    minusTangent(node) = std::exchange(iPoint(node), opposite);
  }
  _interpPoints.reverse();
}

template <class Definition>
void KOVABInterpOf<Definition>::reverse() {
  reverseData();
  // Comes last, because reverseData still reads the old layout and steps.
  Gk_InterpPartition::operator=(reversed());
}

template <class Definition>
void KOVABInterpOf<Definition>::apply(Gk_LinMap const& map) {
  kova::mapKnots(*this, map, [this] { reverse(); });
}

template <class Definition>
void KOVABInterpOf<Definition>::reparametrize(Gk_Domain const& target) {
  detach();
  Gk_Partition::reparametrize(target);
}

// The knots are not compared: both operands have to share them and hold their tangents in the same
// form.
template <class Definition>
KOVABInterpOf<Definition>& KOVABInterpOf<Definition>::operator+=(KOVABInterpOf const& other) {
  _interpPoints += other._interpPoints;
  return *this;
}

template <class Definition>
KOVABInterpOf<Definition>& KOVABInterpOf<Definition>::operator-=(KOVABInterpOf const& other) {
  _interpPoints -= other._interpPoints;
  return *this;
}

template <class Definition>
KOVABInterpOf<Definition>& KOVABInterpOf<Definition>::operator*=(double factor) {
  _interpPoints *= factor;
  return *this;
}

template <class Definition>
KOVABInterpOf<Definition>& KOVABInterpOf<Definition>::operator/=(double divisor) {
  _interpPoints /= divisor;
  return *this;
}

template <class Definition>
void KOVABInterpOf<Definition>::dump(KOVAStreamFormatter& out) const {
  out.line("Gk_BInterp :");
  KOVAStreamFormatter::Indent const nested(out);
  out << knots() << _interpPoints;
}

template class KOVABInterpOf<KOVABSplineDef2D>;
template class KOVABInterpOf<KOVABSplineDef3D>;
template class KOVABInterpOf<KOVABSplineDefPolygon3D>;
