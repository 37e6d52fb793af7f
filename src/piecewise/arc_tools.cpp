#include "piecewise/arc_tools.h"

#include <algorithm>

#include "piecewise/kernels/flat_arrays.h"

namespace kova {

GLIB_Point derivativeAt(GLIB_PP_Arc const& arc, double u, int order) {
  GLIB_Point derivative(arc.GetDim());
  differentiate(polynomialOf(arc), arc.GetNormalisedParam(u), order, derivative.GetCoords().data());
  return derivative;
}

GLIB_Point cartesianDerivativeAt(GLIB_PP_Arc const& arc, double u) {
  GLIB_Point const derivative = derivativeAt(arc, u);
  if (!arc.IsRational() || arc.GetDim() < 1) return derivative;

  int const dim = arc.GetDim() - 1;
  GLIB_Point const point = arc.Eval(u);
  double const weight = point[dim];
  GLIB_Point const quotientRule = (derivative - point * (derivative[dim] / weight)) / weight;
  return {dim, quotientRule.GetCoords().data()};
}

GLIB_Bez_CntrPts bezierPoints(GLIB_PP_Arc const& arc, double a, double b, int degree) {
  GLIB_Bez_CntrPts bezier(std::max(arc.GetDegree(), degree), arc.GetDim());
  Polynomial const points = polynomialOf(bezier);
  assign(points, polynomialOf(arc));
  if (a != arc.GetStartParam() || b != arc.GetEndParam())
    restrictTo(points, arc.GetNormalisedParam(a), arc.GetNormalisedParam(b));
  powerToBernstein(points);
  return bezier;
}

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
