/*
 * Treats a row of arcs as one curve: a parameter is wrapped if the curve is closed, the arc
 * holding it is looked up, and that arc does the work. m_pArcs gives the order and may hold null
 * slots, so loops test each one; ownership lies apart from it. The wrapping depends on
 * EndCond_Type, which SetEndCond derives from the arcs, so it has to run after they are in place
 * and joined.
 */
#include "kova/piecewise/glib_pp_crv.h"

#include <algorithm>
#include <numeric>

#include "kova/base/gk_domain.h"
#include "kova/base/gk_errmgr.h"

#include "piecewise/arc_tools.h"
#include "piecewise/curve/arc_search.h"
#include "piecewise/kernels/flat_arrays.h"

GLIB_PP_Crv::GLIB_PP_Crv(int count, GLIB_PP_Arc* const* arcs, int dim) {
  if (KOVA_CHECK(count > 0 && arcs)) {
    // The curve takes over the arcs, which must come from `new` and must not be deleted by the
    // caller. The array of pointers itself is only read.
    m_SingleArcs = std::vector<std::unique_ptr<GLIB_PP_Arc>>(arcs, arcs + count);
    m_pArcs.assign(arcs, arcs + count);
  }
  // Joints are closed before the ends are judged, since snapping can alter the last arc and with
  // it the end point and tangent.
  Make_G0_Continuous();
  SetEndCond(dim);
}

// The slots first point at the other curve's arcs and are then replaced one by one by copies.
// These are owned singly, however the other curve stores its own, and null slots stay null so that
// indices agree.
GLIB_PP_Crv::GLIB_PP_Crv(GLIB_PP_Crv const& other) : m_pArcs(other.m_pArcs), EndCond_Type(other.EndCond_Type) {
  m_SingleArcs.reserve(m_pArcs.size());
  for (GLIB_PP_Arc*& slot : m_pArcs)
    if (slot) slot = m_SingleArcs.emplace_back(std::make_unique<GLIB_PP_Arc>(*slot)).get();
}

GLIB_PP_Arc* GLIB_PP_Crv::GetArc(int i) const { return KOVA_CHECK(i >= 0 && i < NumArcs()) ? m_pArcs[i] : nullptr; }

int GLIB_PP_Crv::GetArcIndex(double u) const {
  int const i = kova::firstArcHolding(m_pArcs, u, GLIB_Shared::GetZero());
  // A parameter that no arc holds also yields 0, so this answer alone does not prove that the
  // first arc holds it.
  return i == kova::noArc ? 0 : i;
}

GLIB_Interval GLIB_PP_Crv::GetInterval() const {
  // GetArc(0) also fails for an empty curve, which keeps back() from being called on an empty
  // vector.
  if (!GetArc(0) || !m_pArcs.back()) return {};
  return {m_pArcs.front()->GetStartParam(), m_pArcs.back()->GetEndParam()};
}

int GLIB_PP_Crv::GetDim() const { return firstArc() ? firstArc()->GetDim() : 0; }

int GLIB_PP_Crv::GetMaxDegree() const {
  int degree = 0;
  for (GLIB_PP_Arc* const arc : m_pArcs)
    if (arc) degree = std::max(degree, arc->GetDegree());
  return degree;
}

int GLIB_PP_Crv::GetMinDegree() const {
  // Starts from a real degree, since starting from 0 would make 0 the minimum of any curve.
  int degree = firstArc() ? firstArc()->GetDegree() : 0;
  for (GLIB_PP_Arc* const arc : m_pArcs)
    if (arc) degree = std::min(degree, arc->GetDegree());
  return degree;
}

bool GLIB_PP_Crv::IsRational() const { return firstArc() && firstArc()->IsRational(); }

bool GLIB_PP_Crv::Is3DCurve() const { return GetDim() == (IsRational() ? 4 : 3); }

bool GLIB_PP_Crv::IsDegenerate() const {
  // A curve without arcs, or with null slots only, counts as degenerate.
  return std::all_of(m_pArcs.begin(), m_pArcs.end(), [](auto const* arc) { return !arc || arc->IsDegenerate(); });
}

bool GLIB_PP_Crv::IsClosed(double a, double b) const {
  return IsClosed() && (Eval(a) - Eval(b)).Length() <= GLIB_Shared::GetZero();
}

bool GLIB_PP_Crv::IsPeriodic(double a, double b) const {
  return IsPeriodic() && IsClosed(a, b) && unitTangentAt(a) == unitTangentAt(b);
}

void GLIB_PP_Crv::SetEndCond(int) {
  // Must come first, because Eval wraps parameters on a closed curve. With an old Closed still
  // set, `b` could be answered by the start, and the ends would seem to meet.
  EndCond_Type = GLIB_EndCond::Open;
  auto const [a, b] = GetInterval();
  if (!hasEndArcs() || (NumArcs() == 1 && GetMaxDegree() == 1)) return;

  double const tolerance = GLIB_Shared::GetTol();
  GLIB_Point const start = Eval(a);
  GLIB_Point const middle = Eval(std::midpoint(a, b));
  GLIB_Point const end = Eval(b);
  bool const endsMeet = (start - end).Length() <= tolerance;
  // A curve whose start, middle and end all coincide within the tolerance is nearly a point and
  // stays Open, although its ends meet.
  bool const isTiny = (start - middle).Length() < tolerance && (end - middle).Length() < tolerance;
  if (!endsMeet || isTiny) return;

  if (Is3DCurve()) m_pArcs.back()->SnapEndTo(start);
  // Both tangents are taken while the curve still counts as Open, so the one at `b` comes from the
  // last arc and not from the first. It follows the snap, which may have bent that arc.
  EndCond_Type = unitTangentAt(a) == unitTangentAt(b) ? GLIB_EndCond::Periodic : GLIB_EndCond::Closed;
}

double GLIB_PP_Crv::wrapped(double u) const {
  if (!IsClosed()) return u;
  return Gk_Domain(m_pArcs.front()->GetStartParam(), m_pArcs.back()->GetEndParam()).principalParam(u);
}

GLIB_PP_Arc const* GLIB_PP_Crv::arcAt(double u) const {
  // The tolerance comes second: real spans can be shorter than it, and must not be answered by their neighbours.
  int i = kova::firstArcHolding(m_pArcs, u, 0);
  if (i == kova::noArc) i = kova::firstArcHolding(m_pArcs, u, GLIB_Shared::GetZero());
  return i == kova::noArc ? nullptr : m_pArcs[i];
}

GLIB_Point GLIB_PP_Crv::unitTangentAt(double u) const {
  u = wrapped(u);
  GLIB_PP_Arc const* const arc = arcAt(u);
  return arc ? kova::normalised(kova::cartesianDerivativeAt(*arc, u)) : GLIB_Point(GetDim() - (IsRational() ? 1 : 0));
}

GLIB_Point GLIB_PP_Crv::Eval(double u) const {
  u = wrapped(u);
  GLIB_PP_Arc const* const arc = arcAt(u);
  return arc ? arc->Eval(u) : GLIB_Point(GetDim());
}

int GLIB_PP_Crv::Eval(double u, int* dim, double** coords) const {
  GLIB_Point const point = Eval(u);
  *dim = point.GetDim();
  *coords = kova::newArrayOf(point.GetCoords());
  return 0;
}

bool GLIB_PP_Crv::EvalDeriv(double u, int order, GLIB_Point* derivatives) const {
  u = wrapped(u);
  // Searches without tolerance and without a second try, so a parameter just outside the arcs can
  // fail here though Eval answers it.
  int const i = kova::firstArcHolding(m_pArcs, u, 0);
  return i != kova::noArc && m_pArcs[i]->EvalDeriv(u, order, derivatives);
}

int GLIB_PP_Crv::Reverse() {
  for (GLIB_PP_Arc* const arc : m_pArcs)
    if (arc) arc->Reverse();
  // Each arc has negated its range, so the order must turn as well: [0, 1], [1, 3] become [-1, 0],
  // [-3, -1], and reversing the row makes the parameters rise again.
  std::reverse(m_pArcs.begin(), m_pArcs.end());
  return 0;
}

int GLIB_PP_Crv::ReverseU() {
  for (GLIB_PP_Arc* const arc : m_pArcs)
    if (arc) arc->ReverseU();
  return 0;
}

int GLIB_PP_Crv::Reparameterize(double scale, double shift) {
  Gk_LinMap const map(scale, shift);
  for (GLIB_PP_Arc* const arc : m_pArcs) {
    if (!arc) continue;
    arc->SetStartParam(map(arc->GetStartParam()));
    arc->SetEndParam(map(arc->GetEndParam()));
  }
  return 0;
}

void GLIB_PP_Crv::apply(KOVAMorph3D const& morph) {
  for (GLIB_PP_Arc* const arc : m_pArcs)
    if (arc) arc->apply(morph);
}

void GLIB_PP_Crv::Make_G0_Continuous() {
  // The later arc's start is the fixed point of each joint and the earlier arc gives way. A null
  // slot leaves the joints beside it as they are, and SnapEndTo may decline a move that folds
  // back.
  for (int i = 0; i + 1 < NumArcs(); ++i)
    if (m_pArcs[i] && m_pArcs[i + 1]) m_pArcs[i]->SnapEndTo(kova::startPoint(*m_pArcs[i + 1]));
}
