#pragma once

#include <vector>

#include "kova/base/KOVAMatrix.h"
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
/// The Cartesian curve point from basis functions and sums in long double: where the weight is a near cancellation, as
/// close to a place where it vanishes, its digits hold points that double loses, however it is evaluated.
template <int Dim>
KOVAPointOf<Dim> carefulPoint(KOVABSplineDefOf<Dim> const& curve, double t);
/// The Cartesian surface point.
inline KOVAPoint3D point(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv) {
  return weighted(net, uv).GetCoords();
}

/// Cartesian derivatives, entry (k, l) of order k in u and l in v, with the size that the rounding of each is
/// relative to where the homogeneous derivatives are formed in double and Leibniz's rule is taken from them: the
/// length of the homogeneous derivative and the sizes of the lower orders, each times the weight's derivative that it
/// meets in the rule, over the weight. The rule carries the rounding of the lower orders on as it does these sizes.
struct Quotients {
  KOVAMatrixOfKOVAPoint3D derivatives;
  KOVAMatrixOfdouble sizes;
};

/// The derivatives of the curve of orders 0 to `order` (entries (k, 0)), and those of the net for k + l up to `order`.
/// The homogeneous derivatives and the rule for the quotient are taken in long double, whose range holds the products
/// of weights far below the normal numbers, and whose digits hold more of the cancellation in the rule. A break within
/// the knot tolerance of the parameter is taken to lie at it, as the library's evaluation takes it.
Quotients cartesian(KOVABSplineDef3D const& curve, double t, int order);
Quotients cartesian(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, int order);

}  // namespace oracle
