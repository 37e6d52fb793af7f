/*
 * Converts a spline definition to a record of flat arrays and back, and removes knots from that
 * record. Knots are kept as distinct values with a parallel array of multiplicities, and control
 * points as one run of numbers, m_Dim to a point. Whatever shortens these arrays must also correct
 * m_NumCtrlPts and m_NumKnots, so both record-changing methods go through one helper.
 */
#include "kova/piecewise/glib_bs_crv.h"

#include "kova/base/gk_errmgr.h"

#include "piecewise/kernels/flat_arrays.h"
#include "piecewise/kernels/knot_removal.h"
#include "piecewise/spline_arrays.h"

using kova::copyOf;

namespace {

kova::RemovalRule curveRule(int degree, int dim) { return {degree, dim, dim, kova::AtTolerance::Accept}; }

// The kernel's count is taken off m_NumCtrlPts because every removed knot copy costs one control
// point. m_NumKnots counts distinct values instead, so it is read again from the array.
void removeKnots(GLIB_BS_Crv& record, std::span<int const> tries) {
  record.m_NumCtrlPts -= kova::removeKnots(curveRule(record.m_Degree, record.m_Dim), record.m_pKnots,
                                           record.m_pKnotMult, record.m_pCtrlPts, tries);
  record.m_NumKnots = static_cast<int>(record.m_pKnots.size());
}

template <int Dim>
GLIB_BS_Crv recordOf(KOVABSplineDefOf<Dim> const& spline) {
  int const pointCount = spline.controlPoints().size();
  int const breakCount = spline.knots().breakCount();
  KOVA_CHECK(pointCount > 0 && breakCount > 0);

  bool const rational = spline.isRational();
  std::vector<double> values;
  kova::appendValues(values, spline.controlPoints(), rational);
  std::vector<double> knots;
  std::vector<int> multiplicities;
  for (Gk_BreakPt const& point : spline.knots().breaks()) {
    knots.push_back(point.value);
    multiplicities.push_back(point.multiplicity);
  }
  // A rational spline stores its weight as one more number per point, so in 2D m_Dim becomes 3.
  // The periodic flag fills both the closed and the periodic argument.
  return GLIB_BS_Crv(spline.degree(), pointCount, rational ? Dim + 1 : Dim, rational, breakCount, values.data(),
                     multiplicities.data(), knots.data(), spline.isPeriodic(), spline.isPeriodic());
}

template <int Dim>
KOVABSplineDefOf<Dim> definitionOf(GLIB_BS_Crv const& record) {
  int const needed = record.m_IsRational ? Dim + 1 : Dim;
  // Only too small a dimension gives an empty definition. A polynomial 3D record read as 2D has 3
  // numbers where 2 are needed, and is still converted with a stride of 3.
  if (!KOVA_CHECK(record.m_Dim == needed) && record.m_Dim < needed) return {};
  return {kova::partitionOfArrays(record.m_Degree, record.m_NumCtrlPts, record.m_pKnots, record.m_pKnotMult,
                                  Gk_Def::FuzzKnot),
          kova::polygonOfValues<Dim>(record.m_pCtrlPts, record.m_Dim, record.m_IsRational),
          record.m_IsClosed || record.m_IsPeriodic};
}

}  // namespace

GLIB_BS_Crv::GLIB_BS_Crv(int degree, int numCtrlPts, int dim, bool rational, int numKnots, double const* ctrlPts,
                         int const* mult, double const* knots, bool closed, bool periodic)
    : m_Degree(degree),
      m_NumCtrlPts(numCtrlPts),
      m_Dim(dim),
      m_NumKnots(numKnots),
      m_pKnotMult(copyOf(mult, numKnots)),
      m_pCtrlPts(copyOf(ctrlPts, numCtrlPts * dim)),
      m_pKnots(copyOf(knots, numKnots)),
      m_IsClosed(closed),
      m_IsPeriodic(periodic),
      m_IsRational(rational) {}

GLIB_BS_Crv::GLIB_BS_Crv(KOVABSplineDef2D const& spline) : GLIB_BS_Crv(recordOf(spline)) {}

GLIB_BS_Crv::GLIB_BS_Crv(KOVABSplineDef3D const& spline) : GLIB_BS_Crv(recordOf(spline)) {}

double* GLIB_BS_Crv::GetKnotVector(bool complete) const {
  return kova::newArrayOf(kova::flatKnots(m_Degree, m_pKnots, m_pKnotMult, complete));
}

int GLIB_BS_Crv::RemoveCurveKnot(int dim, int numCtrlPts, int degree, double* knots, double* ctrlPts, double u, int r,
                                 int num, int s, int* removed) {
  *removed = kova::removeKnot(curveRule(degree, dim), knots, ctrlPts, numCtrlPts, {u, r, s}, num);
  // The result is 0 whatever happened; how many copies went is told by `removed` alone.
  return 0;
}

void GLIB_BS_Crv::RemoveIthKnotJtimes(int i, int j) { removeKnots(*this, kova::triesForOneKnot(m_pKnotMult, i, j)); }

void GLIB_BS_Crv::RemoveAllExtraKnots() {
  // One copy of each knot is spared: multiplicity 3 gives 2 tries, multiplicity 1 gives none.
  std::vector<int> tries = m_pKnotMult;
  for (int& copies : tries) --copies;
  removeKnots(*this, tries);
}

KOVABSplineDef2D GLIB_BS_Crv::GetGkBs2() const { return definitionOf<2>(*this); }

KOVABSplineDef3D GLIB_BS_Crv::GetGkBs3() const { return definitionOf<3>(*this); }
