/*
 * Containers that own flat coordinate arrays for points, Bezier curves and Bezier patches. The
 * Bezier constructors copy their input through copyOf, so null values mean control points at zero.
 */
#include "kova/piecewise/glib_values.h"

#include <algorithm>

#include "piecewise/kernels/flat_arrays.h"
#include "piecewise/kernels/polynomial.h"

using kova::copyOf;

// A negative product gives an empty array, though the members keep the arguments as passed.
GLIB_Point_Array::GLIB_Point_Array(int dim, int count)
    : m_Dim(dim), m_NumPts(count), m_pPts(std::max(dim * count, 0)) {}

GLIB_Bez_CntrPts::GLIB_Bez_CntrPts(int degree, int dim, double const* values)
    : m_Degree(degree), m_Dim(dim), m_pCntrPts(copyOf(values, (degree + 1) * dim)) {}

GLIB_Point GLIB_Bez_CntrPts::GetIthCtrlPt(int i) const {
  return {m_Dim, kova::ConstPolynomial(m_pCntrPts.data(), m_Degree, m_Dim)[i]};
}

// A point of another dimension is refused and changes nothing; i runs from 0 to m_Degree.
bool GLIB_Bez_CntrPts::SetIthCtrlPt(GLIB_Point const& point, int i) {
  if (point.GetDim() != m_Dim) return false;
  std::copy_n(point.GetCoords().begin(), m_Dim, kova::Polynomial(m_pCntrPts.data(), m_Degree, m_Dim)[i]);
  return true;
}

GLIB_Bez_CntrMat::GLIB_Bez_CntrMat(int uDegree, int vDegree, int dim, double const* values)
    : m_UDegree(uDegree),
      m_VDegree(vDegree),
      m_Dim(dim),
      m_pCntrPts(copyOf(values, (uDegree + 1) * (vDegree + 1) * dim)) {}
