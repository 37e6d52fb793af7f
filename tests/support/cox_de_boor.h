#pragma once

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

/// B-splines by their recursive definition on the full knot vector. Slow, and independent of the library's kernel: it
/// reads nothing but the breaks, the degree and the control points. Outside the domain the end spans are continued.
namespace oracle {

/// The k-th derivative at `t` of the basis function of control point `i`.
double basis(Gk_Partition const& knots, int i, double t, int k = 0);

/// The k-th derivative of the homogeneous curve.
template <int Dim>
KOVAWeightPointOf<Dim> weighted(KOVABSplineDefOf<Dim> const& curve, double t, int k = 0);
/// The derivative of order k in u and l in v of the homogeneous surface.
KOVAWeightPoint3D weighted(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, int k = 0, int l = 0);

/// The Cartesian curve point.
template <int Dim>
KOVAPointOf<Dim> point(KOVABSplineDefOf<Dim> const& curve, double t) {
  return weighted(curve, t).GetCoords();
}
/// The Cartesian surface point.
inline KOVAPoint3D point(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv) {
  return weighted(net, uv).GetCoords();
}

}  // namespace oracle
