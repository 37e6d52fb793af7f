/*
 * Evaluates B-spline curves and nets as sums of control points times the basis functions of
 * `Recursion`. `basis` and `weighted` work in double, `carefulPoint` and `cartesian` in long
 * double. For Cartesian derivatives, `cartesian` hands `quotients` a function that yields
 * homogeneous derivatives, and `quotients` divides the weight out order by order. Only the
 * `cartesian` overloads ask the recursion to move breaks near the parameter onto it; the others
 * take the breaks where they are.
 */
#include "support/cox_de_boor.h"

#include <array>
#include <cmath>
#include <vector>

#include "kova/base/gk_func.h"

#include "support/basis_recursion.h"

namespace oracle {
namespace {

/// Homogeneous components in long double, the weight last.
using Exact = std::array<long double, 4>;

// The coordinates are used as already multiplied by the weight, so points can be summed directly
// and divided once at the end.
Exact exactly(KOVAWeightPoint3D const& point) { return {point[0], point[1], point[2], point.GetWeight()}; }

void addTo(Exact& sum, long double factor, Exact const& term) {
  for (int c = 0; c < 4; ++c) sum[c] += factor * term[c];
}

/// The homogeneous derivative of order `k` in u and `l` in v.
Exact exactDerivative(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, int k, int l) {
  Recursion<long double> const across(net.uKnots(), uv[0], true);
  Recursion<long double> const along(net.vKnots(), uv[1], true);
  std::vector<long double> const uValues = across(k);
  std::vector<long double> const vValues = along(l);
  Exact sum{};
  // Only the control points whose functions act at `uv` enter the sum. `first()` turns a position
  // in the list of values into an index in the net.
  for (int i = 0; i < static_cast<int>(uValues.size()); ++i)
    for (int j = 0; j < static_cast<int>(vValues.size()); ++j)
      addTo(sum, uValues[i] * vValues[j], exactly(net.controlPoint(across.first() + i)[along.first() + j]));
  return sum;
}

/// The Cartesian derivatives up to the total order `order`, by Leibniz's rule in long double, with the size that the
/// rounding of each is relative to: that of the homogeneous derivative, and those of the lower orders, carried
/// through the rule.
Quotients quotients(int order, auto const& homogeneous) {
  // Filled only where k + l is at most `order`; the rule never reads beyond that triangle.
  std::vector<std::vector<Exact>> h(order + 1, std::vector<Exact>(order + 1));
  std::vector<std::vector<Exact>> s(order + 1, std::vector<Exact>(order + 1));
  std::vector<std::vector<long double>> sizes(order + 1, std::vector<long double>(order + 1));
  Quotients result{KOVAMatrixOfKOVAPoint3D(order + 1, order + 1), KOVAMatrixOfdouble(order + 1, order + 1)};
  for (int k = 0; k <= order; ++k)
    for (int l = 0; k + l <= order; ++l) h[k][l] = homogeneous(k, l);
  // A vanishing weight is replaced by 1, so that the divisions below do not give infinities or
  // NaN.
  long double const weight = h[0][0][3] == 0 ? 1 : h[0][0][3];
  auto const size = [](Exact const& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); };
  for (int k = 0; k <= order; ++k) {
    for (int l = 0; k + l <= order; ++l) {
      // The homogeneous derivative is the sum over i and j of binomials * weight derivative (i, j)
      // * Cartesian derivative (k - i, l - j). Taking away all terms but (0, 0) leaves the weight
      // times the wanted one. With x = 6, x' = 5, w = 2 and w' = 1, the point is 3 and its
      // derivative (5 - 1 * 3) / 2 = 1.
      Exact rest = h[k][l];
      long double terms = size(rest);
      for (int i = 0; i <= k; ++i) {
        // Skips (0, 0), which holds the unknown itself. The other terms need lower orders only,
        // which the ascending outer loops have already stored.
        for (int j = i == 0 ? 1 : 0; j <= l; ++j) {
          long double const factor = (long double)Gk_Func::binCoeff(k, i) * Gk_Func::binCoeff(l, j) * h[i][j][3];
          addTo(rest, -factor, s[k - i][l - j]);
          // Absolute values keep cancellation from hiding rounding: in the example the size is (5
          // + 1 * 3) / 2 = 4, though the derivative is 1.
          terms += std::abs(factor) * sizes[k - i][l - j];
        }
      }
      for (int c = 0; c < 3; ++c) {
        s[k][l][c] = rest[c] / weight;
        result.derivatives.elem(k, l)[c] = static_cast<double>(s[k][l][c]);
      }
      sizes[k][l] = terms / std::abs(weight);
      result.sizes.elem(k, l) = static_cast<double>(sizes[k][l]);
    }
  }
  return result;
}

}  // namespace

double basis(Gk_Partition const& knots, int i, double t, int k) {
  Recursion<> const functions(knots, t);
  // Functions outside the range that acts are zero, and the returned list has no entry for them.
  return i < functions.first() || i > functions.last() ? 0 : functions(k)[i - functions.first()];
}

template <int Dim>
KOVAWeightPointOf<Dim> weighted(KOVABSplineDefOf<Dim> const& curve, double t, int k) {
  Recursion<> const functions(curve.knots(), t);
  KOVAWeightPointOf<Dim> sum;
  for (int i = functions.first(); double const value : functions(k)) sum += value * curve.controlPoint(i++);
  return sum;
}

template <int Dim>
KOVAPointOf<Dim> carefulPoint(KOVABSplineDefOf<Dim> const& curve, double t) {
  Recursion<long double> const functions(curve.knots(), t);
  std::array<long double, Dim + 1> sum{};
  for (int i = functions.first(); long double const value : functions(0)) {
    KOVAWeightPointOf<Dim> const& control = curve.controlPoint(i++);
    // Sums coordinates and weight separately and rounds to double only after the division, so
    // digits lost to a cancelling weight are fewer.
    for (int c = 0; c < Dim; ++c) sum[c] += value * control[c];
    sum[Dim] += value * control.GetWeight();
  }
  KOVAPointOf<Dim> point;
  for (int c = 0; c < Dim; ++c) point[c] = static_cast<double>(sum[c] / sum[Dim]);
  return point;
}

// The header only declares these templates, so a further dimension needs its own line here to
// link.
template KOVAPoint2D carefulPoint(KOVABSplineDef2D const&, double);
template KOVAPoint3D carefulPoint(KOVABSplineDef3D const&, double);
template KOVAWeightPoint2D weighted(KOVABSplineDef2D const&, double, int);
template KOVAWeightPoint3D weighted(KOVABSplineDef3D const&, double, int);

KOVAWeightPoint3D weighted(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, int k, int l) {
  Recursion<> const functions(net.uKnots(), uv[0]);
  KOVAWeightPoint3D sum;
  // Each row of the net is evaluated as a curve in v, and the results are combined in u. This
  // works because the points are still homogeneous.
  for (int i = functions.first(); double const value : functions(k))
    sum += value * weighted(KOVABSplineDef3D(net.vKnots(), net.controlPoint(i++), false), uv[1], l);
  return sum;
}

Quotients cartesian(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, int order) {
  return quotients(order, [&](int k, int l) { return exactDerivative(net, uv, k, l); });
}

Quotients cartesian(KOVABSplineDef3D const& curve, double t, int order) {
  Recursion<long double> const functions(curve.knots(), t, true);
  return quotients(order, [&](int k, int l) {
    Exact sum{};
    // A curve has no second parameter, so its derivatives in v are zero and the rule shrinks to
    // the one for a single variable.
    if (l > 0) return sum;
    for (int i = functions.first(); long double const value : functions(k))
      addTo(sum, value, exactly(curve.controlPoint(i++)));
    return sum;
  });
}

}  // namespace oracle
