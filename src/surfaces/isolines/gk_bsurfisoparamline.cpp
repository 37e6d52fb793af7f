#include "kova/surfaces/isolines/gk_bsurfisoparamline.h"

#include <cmath>

#include "kova/foundation/KOVATPolygonUtil.h"
#include "kova/foundation/gk_basisfunction.h"

namespace {

constexpr double collapseTolerance = 2e-6;

/// The rows (`axis` 0) or the columns of `net`, blended by the basis functions of that axis at `t`.
KOVAPolygonWeight3D blendAcross(KOVABSplineNetDef3D const& net, int axis, double t) {
  Gk_BasisFunction const basis(net.knotsAlong(axis));
  int span = 0;
  KOVADynamicArray<double> const values = basis.basisFunctions(t, &span);
  int const first = span - basis.degree() + 1;

  int const count = axis == 0 ? net.vSize() : net.uSize();
  KOVAPolygonWeight3D points(count, {});
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < values.size(); ++k)
      points[i] += values[k] * (axis == 0 ? net.controlPoint(first + k, i) : net.controlPoint(i, first + k));
  return points;
}

/// Whether every point and weight of `points` is a number. Far out along a continued end span they overflow.
bool isFinite(KOVAPolygonWeight3D const& points) {
  for (int i = 0; i < points.size(); ++i) {
    KOVAPoint3D const& coords = points[i].GetWeightedCoords();
    if (!std::isfinite(points[i].GetWeight()) || !std::isfinite(coords[0]) || !std::isfinite(coords[1]) ||
        !std::isfinite(coords[2]))
      return false;
  }
  return true;
}

}  // namespace

KOVABSCurve3DHandle Gk_BSurfIsoParamline::lineAt(int axis, double t) const {
  if (vSize() == 0) return {};
  if (isPeriodicAlong(axis)) t = knotsAlong(axis).domain().principalParam(t);
  KOVAPolygonWeight3D const points = blendAcross(*this, axis, t);
  if (!isFinite(points) || KOVATPolygonUtil3D::isCollapsed(points, collapseTolerance)) return {};

  int const running = 1 - axis;
  return new KOVABSCurve3D(KOVABSplineDef3D(knotsAlong(running).Copy(), points, isPeriodicAlong(running)));
}
