// Areas, bounds, lengths and corners of arcs and curves.

#include <algorithm>
#include <array>
#include <cmath>

#include "kova/base/gk_errmgr.h"
#include "kova/piecewise/glib_pp_crv.h"

#include "piecewise/arc_tools.h"
#include "piecewise/curve/arc_search.h"
#include "piecewise/kernels/flat_arrays.h"

namespace {

constexpr int minSampleSize = 5;
// Bounds the refinement: a cubic starts at 6 chords and ends at 6 * 1024 = 6144 at most.
constexpr int maxDoublings = 10;
// In percent, so lengths settle when they differ by no more than one part in 10,000.
constexpr double settledPercent = 0.01;

/// The integral of y dx from 0 to `t`.
double areaUpTo(kova::ConstPolynomial arc, double t) {
  // Integrates y dx term by term: y's power j and x's power m give y_j * m * x_m * t^(m + j) / (m
  // + j). The inner loop sums over m and the outer over j, both by Horner's scheme. For x = t, y =
  // t the passes leave t / 2, then t² / 2. As m stops at 1, the divisor is never 0.
  double area = 0;
  for (int j = arc.degree; j >= 0; --j) {
    double sum = 0;
    for (int m = arc.degree; m >= 1; --m) sum = sum * t + m * arc[m][0] / (m + j);
    area = (area + arc[j][1] * sum) * t;
  }
  return area;
}

std::vector<GLIB_Interval> boundsOf(GLIB_PP_Arc const& arc, double a, double b) {
  return kova::boundsOf(kova::bezierPoints(arc, a, b, 0));
}

/// Calls `visit(arc, from, to)` for the share of every arc in [`a`, `b`], in order.
template <class Visit>
void forEachPiece(kova::ArcSlots arcs, double a, double b, Visit const& visit) {
  for (int i = kova::firstArcReaching(arcs, a, 0); i < std::ssize(arcs); i = kova::nextArc(arcs, i + 1)) {
    auto const [start, end] = arcs[i]->GetInterval();
    // Clips to the arc's own range, so parts of [`a`, `b`] before the first arc or beyond the last
    // add nothing.
    if (start <= b) visit(*arcs[i], std::max(start, a), std::min(end, b));
    // Written as a negation so that a `b` that is not a number also ends the walk.
    if (!(end < b)) break;
  }
}

/// Whether `a` ≤ `b` both lie within the GLIB zero of one joint. Beside an arc too short to tell its two joints apart
/// in this way, they never do.
bool lieAtOneJoint(kova::ArcSlots arcs, double a, double b) {
  double const zero = GLIB_Shared::GetZero();
  int const i = kova::firstArcReaching(arcs, a, zero);
  if (i + 1 >= std::ssize(arcs) || !arcs[i + 1]) return false;
  double const joint = arcs[i]->GetEndParam();
  double const shorter = std::min(joint - arcs[i]->GetStartParam(), arcs[i + 1]->GetEndParam() - joint);
  return joint - a <= zero && b - joint <= zero && shorter > 2 * zero;
}

}  // namespace

// The deviation is relative to `reference`, which must not be 0; FindCurvedLength tests for that
// before it calls.
double findErrorDevPerc(double reference, double value) { return 100 * std::abs(reference - value) / reference; }

// Twice the degree, but at least 5: degree 2 gives 5 and degree 3 gives 6.
int findSampleSize(int degree) { return std::max(2 * degree, minSampleSize); }

double GLIB_PP_Arc::GetUArea(double a, double b) const {
  if (!KOVA_CHECK(m_Dim >= 2)) return 0;
  kova::ConstPolynomial const arc = kova::polynomialOf(*this);
  // The difference of two integrals from 0, so swapping `a` and `b` flips the sign.
  return areaUpTo(arc, GetNormalisedParam(b)) - areaUpTo(arc, GetNormalisedParam(a));
}

GLIB_Interval* GLIB_PP_Arc::FindBound() const { return kova::newArrayOf(boundsOf(*this, m_StartParam, m_EndParam)); }

GLIB_Interval* GLIB_PP_Arc::FindBound(double a, double b) const {
  // Going through GetBezCntrPts lets a part beyond the end be wrapped back in, which the helper
  // boundsOf does not do.
  std::unique_ptr<GLIB_Bez_CntrPts const> const bezier(GetBezCntrPts(a, b, 0));
  return kova::newArrayOf(kova::boundsOf(*bezier));
}

double* GLIB_PP_Arc::GetVol() const {
  std::vector<GLIB_Interval> bounds = boundsOf(*this, m_StartParam, m_EndParam);
  // Makes room for three axes, so the six numbers below exist even for a planar arc, whose third
  // interval is a default one.
  bounds.resize(3);
  return kova::newArrayOf(std::array{bounds[0].m_Start, bounds[0].m_End, bounds[1].m_Start, bounds[1].m_End,
                                     bounds[2].m_Start, bounds[2].m_End});
}

double GLIB_PP_Arc::Length(int segments) const {
  double length = 0;
  GLIB_Point from = kova::startPoint(*this);
  for (int i = 0; i < segments; ++i) {
    // In the last round the ratio is exactly 1, and std::lerp then returns m_EndParam itself, so
    // the final chord reaches the end. With no segments the length is 0.
    GLIB_Point const to = Eval(std::lerp(m_StartParam, m_EndParam, (i + 1.0) / segments));
    length += (to - from).Length();
    from = to;
  }
  return length;
}

double GLIB_PP_Arc::FindCurvedLength() const {
  int segments = findSampleSize(m_Degree);
  double length = Length(segments);
  for (int doublings = 0; doublings < maxDoublings; ++doublings) {
    double const coarser = length;
    segments *= 2;
    length = Length(segments);
    // The test for 0 avoids a division by zero; a mere point therefore runs through all doublings.
    // Going from 9.9995 to 10 is a change of about 0.005 percent and stops the loop.
    if (coarser != 0 && findErrorDevPerc(coarser, length) <= settledPercent) break;
  }
  return length;
}

KOVADynamicArray<int> GLIB_PP_Crv::GetG1DiscArcIndices(double tolerance) const {
  KOVADynamicArray<int> corners;
  // A closed curve has one joint more, from the last arc back to the first: four arcs have four
  // joints when closed and three when open.
  int const joints = IsClosed() ? NumArcs() : NumArcs() - 1;
  for (int i = 0; i < joints; ++i) {
    GLIB_PP_Arc const* const before = GetArc(i);
    GLIB_PP_Arc const* const after = GetArc((i + 1) % NumArcs());
    if (!before || !after) continue;
    GLIB_Point const arriving = kova::normalised(kova::derivativeAt(*before, before->GetEndParam()));
    GLIB_Point const leaving = kova::normalised(kova::derivativeAt(*after, after->GetStartParam()));
    // Both vectors have unit length, so a change of speed is no corner. The tolerance is a
    // distance, not an angle: a right-angled turn gives about 1.41. The index stored is that of
    // the arc before the joint.
    if ((leaving - arriving).Length() > tolerance) corners.add(i);
  }
  return corners;
}

double GLIB_PP_Crv::GetUArea(double a, double b) const {
  if (a > b) return -GetUArea(b, a);
  if (lieAtOneJoint(m_pArcs, a, b)) return 0;
  double area = 0;
  forEachPiece(m_pArcs, a, b,
               [&area](GLIB_PP_Arc const& arc, double from, double to) { area += arc.GetUArea(from, to); });
  return area;
}

GLIB_Interval* GLIB_PP_Crv::FindBound(double a, double b) const {
  if (!GetArc(0)) return nullptr;
  if (a > b) std::swap(a, b);
  // A part that lies wholly outside shrinks to the nearer end.
  b = std::max(firstArc()->GetStartParam(), b);
  if (m_pArcs.back()) a = std::min(m_pArcs.back()->GetEndParam(), a);

  std::vector<GLIB_Interval> bounds;
  forEachPiece(m_pArcs, a, b, [&bounds](GLIB_PP_Arc const& arc, double from, double to) {
    std::vector<GLIB_Interval> const piece = boundsOf(arc, from, to);
    // The first piece seeds the box, because merging into default intervals could draw in values
    // that are not on the curve.
    if (bounds.empty()) bounds = piece;
    for (std::size_t k = 0; k < std::min(bounds.size(), piece.size()); ++k)
      bounds[k] = {std::min(bounds[k].m_Start, piece[k].m_Start), std::max(bounds[k].m_End, piece[k].m_End)};
  });
  // Fixes the length of the result to GetDim(), even if no piece was visited.
  bounds.resize(GetDim());
  return kova::newArrayOf(bounds);
}
