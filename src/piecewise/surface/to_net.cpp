// From a piecewise surface back to a B-spline net.

#include <algorithm>

#include "kova/base/gk_errmgr.h"
#include "kova/piecewise/glib_bs_surf.h"
#include "kova/piecewise/glib_bsnetutil.h"
#include "kova/piecewise/glib_pp_surf.h"

#include "piecewise/spline_arrays.h"
#include "piecewise/surface/patch_tools.h"

/// The rows or the columns that a range of parameters covers.
struct GLIB_PP_Surf::Stretch {
  int first = 0;
  std::vector<double> knots;  ///< The bounds and the joints between them; empty for a range that covers nothing.
  bool isWhole = false;

  int count() const { return static_cast<int>(knots.size()) - 1; }
};

namespace {

/// How near to an end of `range` a bound lies on that end: never so near that the whole range could be skipped.
double windowOf(GLIB_Interval const& range) { return std::min(GLIB_Shared::GetZero(), kova::widthOf(range) / 2); }

/// The last strip of a scan that holds `t`, within the narrowest window of those scanned so far; null if none does.
template <class Iterator>
auto const* lastHolding(Iterator strip, Iterator end, double t) {
  decltype(&*strip) found = nullptr;
  for (double window = GLIB_Shared::GetZero(); strip != end; ++strip) {
    window = std::min(window, windowOf(strip->range));
    if (strip->range.m_Start - t <= window && t - strip->range.m_End <= window) found = &*strip;
  }
  return found;
}

/// Writes the Bezier block of the patch (`i`, `j`) into the record's grid, over the borders that it shares.
void insertBlock(GLIB_BS_Surf& record, int i, int j, GLIB_PP_Patch const& patch) {
  GLIB_UVBox const part(record.m_pUKnots[i], record.m_pVKnots[j], record.m_pUKnots[i + 1], record.m_pVKnots[j + 1]);
  GLIB_Bez_CntrMat const block = kova::bezierPoints(patch, part, record.m_UDegree, record.m_VDegree);
  std::ptrdiff_t const p = record.m_UDegree;
  std::ptrdiff_t const q = record.m_VDegree;
  std::ptrdiff_t const rowSize = (q + 1) * record.m_Dim;
  for (int row = 0; row <= p; ++row)
    std::copy_n(block.m_pCntrPts.begin() + row * rowSize, rowSize,
                record.m_pCtrlPts.begin() + ((i * p + row) * record.m_NumVCtrlPts + j * q) * record.m_Dim);
}

KOVABSplineNetDef3D smoothestNet(std::unique_ptr<GLIB_BS_Surf> const& record, double knotTol) {
  if (!record) return {};
  record->RemoveAllExtraKnots();
  return record->GetGkBsSurf(knotTol);
}

}  // namespace

GLIB_PP_Surf::Stretch GLIB_PP_Surf::stretch(int axis, double start, double end) const {
  std::vector<Strip> const& strips = m_Strips[axis];
  // On a joint, a stretch starts with the later strip and ends with the earlier one.
  Strip const* const first = lastHolding(strips.begin(), strips.end(), start);
  Strip const* const last = lastHolding(strips.rbegin(), strips.rend(), end);
  if (!first || !last || start >= end || last < first) return {};
  bool const skipsAStrip = last - first != last->index - first->index;
  if (skipsAStrip) return {};

  auto const [low, high] = range(axis);
  Stretch result{first->index, {start}, start - low <= windowOf(first->range) && high - end <= windowOf(last->range)};
  for (Strip const* strip = first; strip != last; ++strip) result.knots.push_back(strip[1].range.m_Start);
  result.knots.push_back(end);
  return result;
}

GLIB_BS_Surf* GLIB_PP_Surf::GetBsSurf(double uStart, double vStart, double uEnd, double vEnd) const {
  if (m_pPatches.empty()) return nullptr;
  Stretch const rows = stretch(0, uStart, uEnd);
  Stretch const columns = stretch(1, vStart, vEnd);
  if (!KOVA_CHECK(rows.count() > 0 && columns.count() > 0)) return nullptr;

  auto const patchOf = [&](int i, int j) { return GetPatch(rows.first + i, columns.first + j); };
  GLIB_PP_Patch const* const corner = patchOf(0, 0);
  int p = 1;
  int q = 1;
  for (int i = 0; i < rows.count(); ++i)
    for (int j = 0; j < columns.count(); ++j) {
      GLIB_PP_Patch const* const patch = patchOf(i, j);
      if (!KOVA_CHECK(patch && patch->GetDim() == corner->GetDim())) return nullptr;
      p = std::max(p, patch->GetUDegree());
      q = std::max(q, patch->GetVDegree());
    }

  auto record = std::make_unique<GLIB_BS_Surf>(
      p, q, rows.count() * p + 1, columns.count() * q + 1, corner->GetDim(), corner->IsRational(), nullptr,
      rows.count() + 1, columns.count() + 1, kova::bezierMultiplicities(rows.knots, p).data(),
      kova::bezierMultiplicities(columns.knots, q).data(), rows.knots.data(), columns.knots.data(),
      rows.isWhole && IsUClosed(), columns.isWhole && IsVClosed(), rows.isWhole && IsUPeriodic(),
      columns.isWhole && IsVPeriodic());
  for (int i = 0; i < rows.count(); ++i)
    for (int j = 0; j < columns.count(); ++j) insertBlock(*record, i, j, *patchOf(i, j));
  return record.release();
}

KOVABSplineNetDef3D GLIB_PP_Surf::GetGkBsSurf(double uStart, double vStart, double uEnd, double vEnd) const {
  return smoothestNet(std::unique_ptr<GLIB_BS_Surf>(GetBsSurf(uStart, vStart, uEnd, vEnd)), Gk_Def::FuzzKnot);
}

KOVABSplineNetDef3D GLIB_PP_Surf::GetGkBsSurf(double knotTol, bool smoothDegenerate) const {
  auto const [u, v] = GetUVBox();
  GLIB_BSNetUtil3 net(
      smoothestNet(std::unique_ptr<GLIB_BS_Surf>(GetBsSurf(u.m_Start, v.m_Start, u.m_End, v.m_End)), knotTol));
  if (smoothDegenerate) net.removeDegen();
  return net;
}
