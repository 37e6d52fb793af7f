#pragma once

#include "kova/piecewise/glib_pp_arc.h"

#include "piecewise/kernels/polynomial.h"

/// @file
/// What curves and patches need of an arc beyond its public operations. Nothing here checks a parameter against the
/// range, or an order against the degree.

namespace kova {

inline Polynomial polynomialOf(GLIB_PP_Arc& arc) { return {arc.GetCoeff(), arc.GetDegree(), arc.GetDim()}; }
inline ConstPolynomial polynomialOf(GLIB_PP_Arc const& arc) { return {arc.GetCoeff(), arc.GetDegree(), arc.GetDim()}; }
inline Polynomial polynomialOf(GLIB_Bez_CntrPts& bezier) {
  return {bezier.m_pCntrPts.data(), bezier.m_Degree, bezier.m_Dim};
}

inline GLIB_Point startPoint(GLIB_PP_Arc const& arc) { return arc.Eval(arc.GetStartParam()); }
inline GLIB_Point endPoint(GLIB_PP_Arc const& arc) { return arc.Eval(arc.GetEndParam()); }

inline GLIB_Point normalised(GLIB_Point vector) {
  vector.Normalize();
  return vector;
}

/// The first three coordinates; those that `point` does not have are 0.
inline KOVAPoint3D inSpace(GLIB_Point const& point) {
  KOVAPoint3D result;
  for (int k = 0; k < 3 && k < point.GetDim(); ++k) result[k] = point.GetCoords()[k];
  return result;
}

/// The derivative of this `order` at `u`, with respect to the normalised parameter and in homogeneous form.
GLIB_Point derivativeAt(GLIB_PP_Arc const& arc, double u, int order = 1);

/// Writes the derivatives of orders 1 to `order` at `t`. A point that is too short for one is reported.
void writeDerivatives(ConstPolynomial polynomial, double t, int order, GLIB_Point* derivatives);

/// The first derivative of the Cartesian point at `t`: for `rational` data it has one coordinate less than they have.
GLIB_Point cartesianDerivative(ConstPolynomial polynomial, bool rational, double t);
/// The same for an arc, at its own parameter `u`.
inline GLIB_Point cartesianDerivativeAt(GLIB_PP_Arc const& arc, double u) {
  return cartesianDerivative(polynomialOf(arc), arc.IsRational(), arc.GetNormalisedParam(u));
}

/// The Bezier points of the part from `a` to `b`, of the arc's degree or of `degree` if that is higher.
GLIB_Bez_CntrPts bezierPoints(GLIB_PP_Arc const& arc, double a, double b, int degree);

/// The least and the greatest value of each component among these points.
std::vector<GLIB_Interval> boundsOf(GLIB_Bez_CntrPts const& bezier);

}  // namespace kova
