/*
 * Pairs the knots of one direction with a net of control points, handing edits to the net and,
 * where knots are involved, to the knots as well.
 */
#include "kova/foundation/KOVABSplineDefPolygon3D.h"

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/foundation/gk_polygonutil.h"

KOVABSplineDefPolygon3D KOVABSplineDefPolygon3D::Copy() const { return {knots().Copy(), _net.Copy(), isPeriodic()}; }

void KOVABSplineDefPolygon3D::detach() {
  knots().detach();
  _net.detach();
}

bool KOVABSplineDefPolygon3D::isRational() const { return Gk_PolygonUtil::checkRationality(_net); }

void KOVABSplineDefPolygon3D::Transform(KOVAMorph3D const& morph, bool isVector) { _net.Transform(morph, isVector); }

void KOVABSplineDefPolygon3D::reverse() {
  // Reversing only the net or only the knots would change the shape, not just its direction.
  _net.detach();
  _net.reverse();
  KOVABSplineDef::reverse();
}

void KOVABSplineDefPolygon3D::dump(KOVAStreamFormatter& out) const {
  out.line("#KOVABSplineDefPolygon3D :");
  KOVAStreamFormatter::Indent const nested(out);
  KOVABSplineDef::dump(out);
  _net.Dump(out);
}
