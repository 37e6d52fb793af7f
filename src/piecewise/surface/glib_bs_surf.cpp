/*
 * Keeps a B-spline surface in plain arrays: control values with v running fastest and, for each
 * direction, the distinct knots beside their multiplicities. A removal routine meant for curves
 * does the knot work, with whole grid rows as its control items. The v direction borrows the u
 * path by transposing the grid before and after. Counts and arrays must therefore change together,
 * since every later step takes its strides from the counts.
 */
#include "kova/piecewise/glib_bs_surf.h"

#include "kova/base/gk_errmgr.h"

#include "piecewise/kernels/flat_arrays.h"
#include "piecewise/kernels/knot_removal.h"
#include "piecewise/spline_arrays.h"

// Along u a grid is a spline whose control items are its rows. Along v, the transposed grid is.

using kova::copyOf;
using kova::transposed;

namespace {

// One control item is a full row: with 5 points of 3 values along v it is 15 doubles, which stay
// or go together.
kova::RemovalRule gridRule(int degree, int dim, int rowLength) {
  return {degree, dim, rowLength * dim, kova::AtTolerance::Refuse};
}

void removeUKnots(GLIB_BS_Surf& record, std::vector<int> const& tries) {
  record.m_NumUCtrlPts -= kova::removeKnots(gridRule(record.m_UDegree, record.m_Dim, record.m_NumVCtrlPts),
                                            record.m_pUKnots, record.m_pUKnotMult, record.m_pCtrlPts, tries);
  // The knot array can get shorter in a removal, so the count is read from it afresh. The point
  // count above falls by the number of removals that succeeded.
  record.m_NumUKnots = static_cast<int>(record.m_pUKnots.size());
}

void exchangeDirections(GLIB_BS_Surf& record) {
  // This has to come before the swaps, because it needs the old counts to read the grid. The
  // closed and periodic flags stay where they are, so a record exchanged once is fit only for code
  // that ignores them, as removeUKnots does.
  record.m_pCtrlPts = transposed(record.m_pCtrlPts.data(), record.m_NumUCtrlPts, record.m_NumVCtrlPts, record.m_Dim);
  std::swap(record.m_UDegree, record.m_VDegree);
  std::swap(record.m_NumUCtrlPts, record.m_NumVCtrlPts);
  std::swap(record.m_NumUKnots, record.m_NumVKnots);
  std::swap(record.m_pUKnotMult, record.m_pVKnotMult);
  std::swap(record.m_pUKnots, record.m_pVKnots);
}

// The second exchange works with the reduced count: a 5 by 7 grid becomes 7 by 5, loses one row to
// give 6 by 5, and returns as 5 by 6.
void removeVKnots(GLIB_BS_Surf& record, std::vector<int> const& tries) {
  exchangeDirections(record);
  removeUKnots(record, tries);
  exchangeDirections(record);
}

}  // namespace

GLIB_BS_Surf::GLIB_BS_Surf(int uDegree, int vDegree, int numUCtrlPts, int numVCtrlPts, int dim, bool rational,
                           double const* ctrlPts, int numUKnots, int numVKnots, int const* uMult, int const* vMult,
                           double const* uKnots, double const* vKnots, bool uClosed, bool vClosed, bool uPeriodic,
                           bool vPeriodic)
    : m_UDegree(uDegree),
      m_VDegree(vDegree),
      m_NumUCtrlPts(numUCtrlPts),
      m_NumVCtrlPts(numVCtrlPts),
      m_Dim(dim),
      m_IsRational(rational),
      m_pCtrlPts(copyOf(ctrlPts, numUCtrlPts * numVCtrlPts * dim)),
      m_NumUKnots(numUKnots),
      m_NumVKnots(numVKnots),
      m_pUKnotMult(copyOf(uMult, numUKnots)),
      m_pVKnotMult(copyOf(vMult, numVKnots)),
      m_pUKnots(copyOf(uKnots, numUKnots)),
      m_pVKnots(copyOf(vKnots, numVKnots)),
      m_IsUClosed(uClosed),
      m_IsVClosed(vClosed),
      m_IsUPeriodic(uPeriodic),
      m_IsVPeriodic(vPeriodic) {}

// Each call makes a new array that the record does not keep, so the caller has to release it.
double* GLIB_BS_Surf::GetUKnotVector(bool complete) const {
  return kova::newArrayOf(kova::flatKnots(m_UDegree, m_pUKnots, m_pUKnotMult, complete));
}

double* GLIB_BS_Surf::GetVKnotVector(bool complete) const {
  return kova::newArrayOf(kova::flatKnots(m_VDegree, m_pVKnots, m_pVKnotMult, complete));
}

// Works in place on the caller's arrays. The result is 0 even if no knot could go, so only
// `removed` tells what happened.
int GLIB_BS_Surf::RemoveSurfUKnot(int dim, int numUCtrlPts, int numVCtrlPts, int uDegree, double* knots,
                                  double* ctrlPts, double u, int r, int num, int s, int* removed) {
  *removed = kova::removeKnot(gridRule(uDegree, dim, numVCtrlPts), knots, ctrlPts, numUCtrlPts, {u, r, s}, num);
  return 0;
}

int GLIB_BS_Surf::RemoveSurfVKnot(int dim, int numUCtrlPts, int numVCtrlPts, int vDegree, double* knots,
                                  double* ctrlPts, double v, int r, int num, int s, int* removed) {
  std::vector<double> columns = transposed(ctrlPts, numUCtrlPts, numVCtrlPts, dim);
  *removed = kova::removeKnot(gridRule(vDegree, dim, numUCtrlPts), knots, columns.data(), numVCtrlPts, {v, r, s}, num);
  // The shorter rows are packed without gaps, so the stride changes. A 4 by 6 grid that loses one
  // column comes back as 20 points, and the last 4 of the 24 places keep old values.
  std::vector<double> const rows = transposed(columns.data(), numVCtrlPts - *removed, numUCtrlPts, dim);
  std::copy(rows.begin(), rows.end(), ctrlPts);
  return 0;
}

void GLIB_BS_Surf::RemoveIthUKnotJtimes(int i, int j) {
  removeUKnots(*this, kova::triesForOneKnot(m_pUKnotMult, i, j));
}

void GLIB_BS_Surf::RemoveIthVKnotJtimes(int i, int j) {
  removeVKnots(*this, kova::triesForOneKnot(m_pVKnotMult, i, j));
}

// The tries are a copy of the multiplicities, because the removal is handed the multiplicity array
// itself as well.
void GLIB_BS_Surf::RemoveAllExtraUKnots() { removeUKnots(*this, std::vector(m_pUKnotMult)); }

void GLIB_BS_Surf::RemoveAllExtraVKnots() { removeVKnots(*this, std::vector(m_pVKnotMult)); }

void GLIB_BS_Surf::RemoveAllExtraKnots() {
  RemoveAllExtraUKnots();
  RemoveAllExtraVKnots();
}

KOVABSplineNetDef3D GLIB_BS_Surf::GetGkBsSurf(double knotTol) const {
  // A rational point has its weight in the fourth value, so fewer than four cannot be read.
  // Further values are skipped, as the stride is `m_Dim`.
  if (!KOVA_CHECK(m_Dim >= (m_IsRational ? 4 : 3))) return {};
  std::size_t const rowSize = static_cast<std::size_t>(m_NumVCtrlPts) * m_Dim;
  KOVAPolynetWeightPoint3D net;
  for (int i = 0; i < m_NumUCtrlPts; ++i)
    net.add(kova::polygonOfValues<3>(std::span(m_pCtrlPts).subspan(i * rowSize, rowSize), m_Dim, m_IsRational));
  // Multiplicities may or may not count the outermost knots, and their sum decides. For degree 3
  // and 4 points, 3 + 3 = 6 leaves them out and 4 + 4 = 8 includes them.
  return {kova::partitionOfArrays(m_UDegree, m_NumUCtrlPts, m_pUKnots, m_pUKnotMult, knotTol),
          kova::partitionOfArrays(m_VDegree, m_NumVCtrlPts, m_pVKnots, m_pVKnotMult, knotTol), net,
          m_IsUClosed || m_IsUPeriodic, m_IsVClosed || m_IsVPeriodic};
}
