/*
 * Evaluates, differentiates and converts the coefficients of a single arc. Functions given an arc
 * view its coefficients as a polynomial and translate its own parameters to normalised ones, while
 * those given a polynomial expect a normalised parameter already. Results are written straight
 * into points sized beforehand.
 */
#include "piecewise/arc_tools.h"

#include <algorithm>

#include "kova/base/gk_errmgr.h"

#include "piecewise/kernels/flat_arrays.h"

namespace kova {

GLIB_Point derivativeAt(GLIB_PP_Arc const& arc, double u, int order) {
  GLIB_Point derivative(arc.GetDim());
  differentiate(polynomialOf(arc), arc.GetNormalisedParam(u), order, derivative.GetCoords().data());
  return derivative;
}

void writeDerivatives(ConstPolynomial polynomial, double t, int order, GLIB_Point* derivatives) {
  for (int i = 0; i < order; ++i) {
    GLIB_Point& derivative = derivatives[i];
    int const dim = KOVA_CHECK(derivative.GetDim() >= polynomial.width) ? polynomial.width : derivative.GetDim();
    // The width may shrink to what the point holds, but the stride stays that of the data, so
    // coefficients are still found.
    differentiate({polynomial.data, polynomial.degree, dim, polynomial.stride}, t, i + 1,
                  derivative.GetCoords().data());
  }
}

GLIB_Point cartesianDerivative(ConstPolynomial polynomial, bool rational, double t) {
  GLIB_Point derivative(polynomial.width);
  differentiate(polynomial, t, 1, derivative.GetCoords().data());
  if (!rational || polynomial.width < 1) return derivative;

  int const dim = polynomial.width - 1;
  GLIB_Point point(polynomial.width);
  evaluate(polynomial, t, point.GetCoords().data());
  double const weight = point[dim];
  // From (wP)' = w'P + wP'. Homogeneous point (6, 2) with derivative (5, 1) gives (5 - 6 * 0.5) /
  // 2 = 1; the weight's entry cancels and is dropped.
  GLIB_Point const quotientRule = (derivative - point * (derivative[dim] / weight)) / weight;
  return {dim, quotientRule.GetCoords().data()};
}

GLIB_Bez_CntrPts bezierPoints(GLIB_PP_Arc const& arc, double a, double b, int degree) {
  GLIB_Bez_CntrPts bezier(std::max(arc.GetDegree(), degree), arc.GetDim());
  Polynomial const points = polynomialOf(bezier);
  assign(points, polynomialOf(arc));
  if (a != arc.GetStartParam() || b != arc.GetEndParam())
    restrictTo(points, arc.GetNormalisedParam(a), arc.GetNormalisedParam(b));
  // Comes last, because the restriction works on power coefficients.
  powerToBernstein(points);
  return bezier;
}

// A Bezier curve stays in the hull of its points, so these intervals enclose it, though not always
// tightly.
std::vector<GLIB_Interval> boundsOf(GLIB_Bez_CntrPts const& bezier) {
  std::vector<GLIB_Interval> bounds;
  for (int k = 0; k < bezier.m_Dim; ++k) {
    std::vector<double> const values = componentOf(bezier.m_pCntrPts.data(), bezier.m_Degree + 1, bezier.m_Dim, k);
    auto const [low, high] = std::minmax_element(values.begin(), values.end());
    bounds.emplace_back(*low, *high);
  }
  return bounds;
}

}  // namespace kova
