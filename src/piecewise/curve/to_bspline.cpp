// From a piecewise curve back to a B-spline.

#include <algorithm>
#include <cmath>
#include <functional>

#include "kova/base/gk_errmgr.h"
#include "kova/piecewise/glib_bs_crv.h"
#include "kova/piecewise/glib_pp_crv.h"

#include "piecewise/arc_tools.h"
#include "piecewise/curve/arc_search.h"
#include "piecewise/spline_arrays.h"

namespace {

/// A part of a closed curve that runs round more often than this is a mistake, and would exhaust the memory.
constexpr double maxLaps = 1000;

/// A bound of a part of a curve, in a given lap of its periodic continuation.
struct Bound {
  double lap;
  double param;  ///< In the curve's own range.
  int arc;
};

/// The stretch of one arc that becomes a Bezier segment.
struct Piece {
  GLIB_PP_Arc const* arc;
  double from;
  double to;
};

/// A part of a curve as pieces, and the knots between which they lie.
struct Part {
  std::vector<Piece> pieces;
  std::vector<double> knots;
};

/// Cuts parts out of a curve of at least one slot.
class PartCutter {
 public:
  PartCutter(kova::ArcSlots arcs, GLIB_Interval const& range, bool wraps)
      : _arcs(arcs),
        _range(range),
        _period(range.m_End - range.m_Start),
        _window(std::min(GLIB_Shared::GetZero(), _period * Gk_Def::FuzzSnap / count())),
        _wraps(wraps) {}

  /// The part from `a` to `b`; without pieces if there is none.
  Part cut(double a, double b) const {
    Bound const first = startAt(a);
    Bound const last = endAt(b);
    if (!(last.lap - first.lap <= maxLaps) || last.lap < first.lap) return {};

    Part part{{}, {a}};
    int const end = last.arc + static_cast<int>(last.lap - first.lap) * count();
    for (int j = first.arc; j <= end; ++j) {
      GLIB_PP_Arc const* const arc = _arcs[j % count()];
      if (!arc) return {};
      int const laps = j / count();
      if (j > first.arc) part.knots.push_back(arc->GetStartParam() + (first.lap + laps) * _period);
      part.pieces.push_back(
          {arc, j == first.arc ? first.param : arc->GetStartParam(), j == end ? last.param : arc->GetEndParam()});
    }
    part.knots.push_back(b);
    bool const increases =
        std::adjacent_find(part.knots.begin(), part.knots.end(), std::greater_equal()) == part.knots.end();
    if (!increases) return {};
    return part;
  }

 private:
  int count() const { return static_cast<int>(_arcs.size()); }

  /// On a joint, a part starts with the later arc; near several, on the nearest.
  Bound startAt(double a) const {
    double const lap = _wraps ? std::floor((a - _range.m_Start + _window) / _period) : 0;
    double const param = a - lap * _period;
    int const arc = kova::arcNearestBy(_arcs, param, param == _range.m_Start ? 0 : _window, false);
    return {lap, param, KOVA_CHECK(arc != kova::noArc) ? arc : 0};
  }

  /// On a joint, a part ends with the earlier arc; near several, on the nearest.
  Bound endAt(double b) const {
    double const lap = _wraps ? std::ceil((b - _range.m_End - _window) / _period) : 0;
    double const param = b - lap * _period;
    int const arc = kova::arcNearestBy(_arcs, param, param == _range.m_End ? 0 : _window, true);
    return {lap, param, KOVA_CHECK(arc != kova::noArc) ? arc : count() - 1};
  }

  kova::ArcSlots _arcs;
  GLIB_Interval _range;
  double _period;
  /// A bound this near to a joint lies on it. The curve's own ends do not: the whole curve takes every arc.
  double _window;
  bool _wraps;
};

void averageJoint(GLIB_Bez_CntrPts& before, GLIB_Bez_CntrPts& after) {
  GLIB_Point const end = before.GetIthCtrlPt(before.m_Degree);
  GLIB_Point const start = after.GetIthCtrlPt(0);
  if ((end - start).Length() < Gk_Def::FuzzReal) return;
  GLIB_Point const middle = 0.5 * (end + start);
  before.SetIthCtrlPt(middle, before.m_Degree);
  after.SetIthCtrlPt(middle, 0);
}

/// The control values of the pieces as Bezier segments of one `degree`, each sharing its start with the one before.
std::vector<double> controlValues(std::span<Piece const> pieces, int degree) {
  std::vector<double> values;
  GLIB_Bez_CntrPts previous(0, 0);
  for (Piece const& piece : pieces) {
    GLIB_Bez_CntrPts segment = kova::bezierPoints(*piece.arc, piece.from, piece.to, degree);
    if (!values.empty()) {
      averageJoint(previous, segment);
      values.resize(values.size() - segment.m_Dim);
    }
    values.insert(values.end(), segment.m_pCntrPts.begin(), segment.m_pCntrPts.end());
    previous = std::move(segment);
  }
  return values;
}

}  // namespace

GLIB_BS_Crv* GLIB_PP_Crv::GetBsCrv(double a, double b) const {
  if (m_pArcs.empty() || !(a < b) || !std::isfinite(b - a)) return nullptr;
  Part const part = PartCutter(m_pArcs, GetInterval(), IsClosed()).cut(a, b);
  if (part.pieces.empty()) return nullptr;

  GLIB_PP_Arc const& first = *part.pieces.front().arc;
  int degree = 1;
  for (Piece const& piece : part.pieces) {
    if (!KOVA_CHECK(piece.arc->GetDim() == first.GetDim())) return nullptr;
    degree = std::max(degree, piece.arc->GetDegree());
  }
  std::vector<int> const multiplicities = kova::bezierMultiplicities(part.knots, degree);

  int const segments = static_cast<int>(part.pieces.size());
  // Far beyond the curve's range, the continued arcs' control points overflow: there is no part to convert.
  std::vector<double> const values = controlValues(part.pieces, degree);
  if (!std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); })) return nullptr;
  return new GLIB_BS_Crv(degree, segments * degree + 1, first.GetDim(), first.IsRational(), segments + 1, values.data(),
                         multiplicities.data(), part.knots.data(), IsClosed(a, b), IsPeriodic(a, b));
}

void GLIB_PP_Crv::FixCtrlPtAtBezierJoint(GLIB_Bez_CntrPts* const* segments, int count) const {
  for (int i = 0; i + 1 < count; ++i)
    if (segments[i] && segments[i + 1]) averageJoint(*segments[i], *segments[i + 1]);
}

KOVABSplineDef3D GLIB_PP_Crv::GetGkBs3(double a, double b) const {
  std::unique_ptr<GLIB_BS_Crv> const record(GetBsCrv(a, b));
  if (!record) return {};
  record->RemoveAllExtraKnots();
  return record->GetGkBs3();
}

KOVABSplineDef2D GLIB_PP_Crv::GetGkBs2(double a, double b) const {
  std::unique_ptr<GLIB_BS_Crv const> const record(GetBsCrv(a, b));
  return record ? record->GetGkBs2() : KOVABSplineDef2D();
}

KOVABSplineDef3D GLIB_PP_Crv::GetGkBs3() const {
  return hasEndArcs() ? GetGkBs3(GetInterval().m_Start, GetInterval().m_End) : KOVABSplineDef3D();
}

KOVABSplineDef2D GLIB_PP_Crv::GetGkBs2() const {
  return hasEndArcs() ? GetGkBs2(GetInterval().m_Start, GetInterval().m_End) : KOVABSplineDef2D();
}
