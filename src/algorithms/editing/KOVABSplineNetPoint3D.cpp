/*
 * Reparametrizes a spline net and cuts rectangles out of it, treating it in u as one curve of rows
 * and in v row by row.
 */
#include "kova/algorithms/editing/KOVABSplineNetPoint3D.h"

#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"

// The base class handles u and the v knots are handled here; the v step changes no control point.
void KOVABSplineNetPoint3D::reparametrize(Gk_Span const& target) {
  KOVABSplineDef::reparametrize(target.uDomain());
  vKnots().detach();
  vKnots().reparametrize(target.vDomain());
}

KOVABSplineNetPoint3D KOVABSplineNetPoint3D::uSubset(Gk_Domain const& interval) const {
  return {KOVABSplineSplitUtilPolygonWeight3D(*this).subset(interval), isVPeriodic(), vKnots().Copy()};
}

KOVABSplineNetPoint3D KOVABSplineNetPoint3D::vSubset(Gk_Domain const& interval) const {
  // Without a row there is no piece to take the v knots from.
  if (uSize() == 0) return {};
  // The knots of a piece do not depend on its points, so those of any row serve all.
  KOVAPolygonNetWeight3D rows;
  KOVABSpline3D piece;
  for (int i = 0; i < uSize(); ++i) {
    piece = KOVABSplineSplitUtilWeight3D(vBSpline(i)).subset(interval);
    rows.add(piece.controlPoints());
  }
  return {KOVABSplineDefPolygon3D(uKnots().Copy(), rows, isUPeriodic()), false, piece.knots()};
}

KOVABSplineNetPoint3D KOVABSplineNetPoint3D::subset(Gk_Span const& rectangle) const {
  return vSubset(rectangle.vDomain()).uSubset(rectangle.uDomain());
}
