// Inversion and snapping of arcs and curves.

#include <algorithm>
#include <array>

#include "kova/base/gk_errmgr.h"
#include "kova/piecewise/glib_pp_crv.h"

#include "piecewise/curve/inversion.h"
#include "piecewise/kernels/flat_arrays.h"

using kova::polynomialOf;

namespace {

constexpr int maxArcSteps = 10;
constexpr int maxCurveSteps = 50;
/// The distance between two unit vectors that lie about 97° apart.
constexpr double maxSnapTurn = 1.5;

/// The arc of component `k` alone.
GLIB_PP_Arc componentArc(GLIB_PP_Arc const& arc, int k) {
  // The new arc keeps the range of the old one, so a parameter found on it holds for the full arc
  // too.
  std::vector<double> const coeffs = kova::componentOf(arc.GetCoeff(), arc.GetDegree() + 1, arc.GetDim(), k);
  return {arc.GetDegree(), arc.GetStartParam(), arc.GetEndParam(), false, 1, coeffs.data()};
}

/// Whether there is any way to go from a point of an arc to `target`, which must be of its dimension.
bool isApart(GLIB_Point const& point, GLIB_Point const& target) {
  // A target of the wrong dimension counts as not apart, so the snapping methods leave the arc
  // alone and still report true.
  return KOVA_CHECK(target.GetDim() == point.GetDim()) && (target - point).Length() >= Gk_Def::FuzzReal;
}

/// The coefficients of the polynomial, of at most this `degree`, that spreads a shift of 1 at `t` over an arc.
std::array<double, 3> bumpAt(double t, int degree) {
  // The value is 1 at `t`, 1 - t² at the start and t² at the end. For t = 0.5 the coefficients are
  // 0.75, 1.5, -2, which give 0.75, 1 and 0.25 at start, middle and end. So the ends usually move
  // too.
  if (degree >= 2) return {1 - t * t, 2 * t * (t + 1), -(2 * t + 1)};
  // Of all straight lines through (t, 1), this one has the least integral of its square.
  double const slope = degree == 1 ? 1.5 * (2 * t - 1) / (1 - 3 * t + 3 * t * t) : 0;
  // At t = 0.5 the slope is 0 and the line shifts as a whole; at t = 1 it is 1.5, moving the end
  // by 1 and the start by -0.5. The divisor above is at least 0.25.
  return {1 - t * slope, slope, 0};
}

}  // namespace

double GLIB_PP_Arc::GuessParam(GLIB_Point const& target) const {
  if (IsDegenerate()) return m_EndParam;
  kova::NearestChord const chord = kova::nearestChord(*this, m_Degree + 1, target);
  // The ratio is not clamped, so the guess may leave the range: -0.4 on the chord from 0 to 0.5
  // gives -0.2. Invert brings it back before its first step.
  return std::lerp(chord.start, chord.end, chord.ratio);
}

double GLIB_PP_Arc::Invert(GLIB_Point const& target, double guess, GLIB_Point* foot) const {
  kova::NewtonRule const rule{maxArcSteps, m_Degree >= 2, GLIB_Shared::GetZero()};
  // Every parameter is answered by this one arc. The search finds a foot near the guess, not
  // necessarily the nearest one.
  double const u = kova::newtonFoot([this](double) { return this; }, GetInterval(), rule, target, guess);
  if (foot) *foot = Eval(u);
  return u;
}

double GLIB_PP_Arc::Invert(GLIB_Point const& target, GLIB_Point* foot) const {
  return Invert(target, GuessParam(target), foot);
}

double GLIB_PP_Arc::InvertForValue(int k, double value) const {
  // Solves for a value as a point inversion in one dimension. If the component never takes the
  // value, the result is where the search came to rest.
  return componentArc(*this, k).Invert(GLIB_Point(1, &value));
}

double GLIB_PP_Arc::InvertForValue(int k, double value, double guess) const {
  return componentArc(*this, k).Invert(GLIB_Point(1, &value), guess, nullptr);
}

bool GLIB_PP_Arc::SnapEndTo(GLIB_Point const& target) {
  GLIB_Point const end = kova::endPoint(*this);
  if (!isApart(end, target)) return true;

  GLIB_Point const shift = target - end;
  // The distance between the direction of the move and the end tangent: 0 if they agree, 2 if they
  // are opposite.
  double const turn = (kova::normalised(shift) - kova::normalised(kova::derivativeAt(*this, m_EndParam))).Length();
  // Such a move would pull the end back over the arc, so it is skipped unless it is tiny. The
  // result is true all the same, so callers cannot tell from it whether the end moved.
  bool const wouldFoldBack = m_Degree > 1 && m_Dim == 3 && turn > maxSnapTurn && shift.Length() > Gk_Def::FuzzSnap;
  if (!wouldFoldBack) kova::snapEnd(polynomialOf(*this), target.GetCoords().data());
  return true;
}

bool GLIB_PP_Arc::SnapStartTo(GLIB_Point const& target) {
  if (isApart(kova::startPoint(*this), target)) kova::snapStart(polynomialOf(*this), target.GetCoords().data());
  return true;
}

bool GLIB_PP_Arc::SnapTo(GLIB_Point const& target, double*) {
  GLIB_Point foot;
  double const u = Invert(target, &foot);
  if (!isApart(foot, target)) return true;

  GLIB_Point const shift = target - foot;
  std::array<double, 3> const bump = bumpAt(GetNormalisedParam(u), m_Degree);
  // The bump is 1 at the foot, so adding shift times bump puts that point on the target. Powers
  // above 2 stay as they are.
  for (int i = 0; i <= std::min(m_Degree, 2); ++i)
    for (int k = 0; k < m_Dim; ++k) polynomialOf(*this)[i][k] += bump[i] * shift[k];
  return true;
}

double GLIB_PP_Crv::GuessParam(GLIB_Point const& target) const {
  if (!hasEndArcs() || IsDegenerate()) return GetInterval().m_Start;
  kova::NearestChord const chord = kova::nearestChord(*this, (GetMaxDegree() + 1) * NumArcs(), target);
  // Clamped, unlike on a single arc, because beyond the chord's ends another arc may apply.
  return std::lerp(chord.start, chord.end, std::clamp(chord.ratio, 0.0, 1.0));
}

double GLIB_PP_Crv::Invert(GLIB_Point const& target, double guess, GLIB_Point* foot) const {
  bool const isCurved = GetMinDegree() >= 2;
  // A single arc of degree below 2 turns off the curvature term for the whole curve. With a least
  // speed of 0, only a derivative of exactly zero length stops the step.
  kova::NewtonRule const rule{maxCurveSteps, isCurved, isCurved ? 0 : GLIB_Shared::GetZero()};
  double const u = kova::newtonFoot([this](double at) { return arcAt(at); }, GetInterval(), rule, target, guess);
  if (foot) *foot = Eval(u);
  return u;
}

double GLIB_PP_Crv::Invert(GLIB_Point const& target, GLIB_Point* foot) const {
  return Invert(target, GuessParam(target), foot);
}

bool GLIB_PP_Crv::SnapTo(GLIB_Point const& target, double* param, double limit, bool isLimited) {
  GLIB_Point foot;
  double const u = Invert(target, &foot);
  // Written before the tests, so the caller gets the foot's parameter even if the limit then
  // refuses the snap.
  if (param) *param = u;
  if (!isApart(foot, target)) return true;
  if (isLimited && (target - foot).Length() > limit) return false;

  int const i = GetArcIndex(u);
  if (GLIB_PP_Arc* const arc = GetArc(i)) {
    arc->SnapTo(target);
    // Snapping inside an arc shifts its ends as well, so the neighbours have to follow or the
    // joints would open.
    rejoinNeighbours(i);
  }
  return true;
}

void GLIB_PP_Crv::rejoinNeighbours(int i) {
  int const count = NumArcs();
  GLIB_PP_Arc const& arc = *m_pArcs[i];
  auto const neighbour = [&](int j) -> GLIB_PP_Arc* {
    // On a closed curve of four arcs, -1 becomes 3 and 4 becomes 0. A lone arc is left out, as it
    // would be its own neighbour.
    if (IsClosed() && count > 1) j = (j + count) % count;
    bool const fits = j >= 0 && j < count && m_pArcs[j] && m_pArcs[j]->GetDim() == arc.GetDim();
    return fits ? m_pArcs[j] : nullptr;
  };
  // Not `SnapEndTo`: if that declined, the curve would tear.
  if (GLIB_PP_Arc* const before = neighbour(i - 1))
    kova::snapEnd(polynomialOf(*before), kova::startPoint(arc).GetCoords().data());
  // SnapStartTo can be used here because it has no test for folding back.
  if (GLIB_PP_Arc* const after = neighbour(i + 1)) after->SnapStartTo(kova::endPoint(arc));
}
