/*
 * Joins two B-spline curves into one. Both are clamped and brought to one degree, then the first
 * is turned round or put behind the second as their matching end points require, and the control
 * polygons are joined at a shared point. This is done on the stored curves themselves, so a merge
 * can leave them changed.
 */
#include "kova/algorithms/editing/KOVABSplineMergeUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "kova/base/gk_func.h"
#include "kova/foundation/control_item.h"

namespace {

/// How the first curve is put against the second.
struct Arrangement {
  bool reversed = false;
  bool follows = false;
};

// The first curve's end meeting the second's start needs no test, as that is the default. Curves
// with no ends in contact get the default too and are still joined.
template <class Polygon>
Arrangement arrangementOf(Polygon const& first, Polygon const& second, double tolerance) {
  if (first.front().IsWithinTolerance(second.back(), tolerance)) return {.reversed = false, .follows = true};
  if (first.back().IsWithinTolerance(second.back(), tolerance)) return {.reversed = true, .follows = true};
  return {.reversed = first.front().IsWithinTolerance(second.front(), tolerance), .follows = false};
}

template <class Curve>
bool matchDegrees(Curve& first, Curve& second) {
  int const lead = first.degree() - second.degree();
  return lead == 0 || (lead > 0 ? second.degreeElevate(lead) : first.degreeElevate(-lead));
}

template <class Curve>
Curve reversed(Curve curve) {
  curve.reverse();
  return curve;
}

/// Continues `head`, whose parameters stay, by `tail`, whose weights stay. Both are clamped and of one degree.
template <class Curve>
Curve concatenate(Curve const& head, Curve const& tail) {
  Curve joined = head.Copy();
  auto& points = joined.controlPoints();
  auto const& more = tail.controlPoints();
  // One factor on all homogeneous points leaves a rational curve in place. Weight 2 at the end of
  // `head` and 1 at the start of `tail` give 0.5, so the two ends are averaged at equal weight.
  double const ratio = more.front().GetWeight() / points.back().GetWeight();
  if (!Gk_Func::equal(ratio, 1.0, Gk_Def::FuzzReal)) points *= ratio;
  points.back() = kova::blend(0.5, points.back(), 0.5, more.front());
  for (int i = 1; i < more.size(); ++i) points.add(more[i]);

  // Domains [0, 2] and [5, 6] give a shift of -3, so the break at 6 lands on 3. The first break of
  // `tail` is left out because the p copies at the end of `head` serve both.
  double const shift = head.domain().high() - tail.domain().low();
  std::vector<Gk_BreakPt> breaks(head.knots().breaks().begin(), head.knots().breaks().end());
  for (Gk_BreakPt const& point : tail.knots().breaks().subspan(1)) {
    // Breaks that fell together would have more than p copies, and tear the curve.
    double const least = std::nextafter(breaks.back().value, std::numeric_limits<double>::infinity());
    breaks.emplace_back(std::max(point.value + shift, least), point.multiplicity);
  }
  joined.knots() = Gk_Partition(head.degree(), std::move(breaks), head.knots().tolerance());
  return joined;
}

}  // namespace

template <int Dim>
KOVABSplineOf<Dim> KOVABSplineMergeUtilOf<Dim>::merge(bool inOrder, double tolerance) {
  for (Curve* const curve : {&_first, &_second}) {
    if (!curve->isConsistent()) return {};
    // Only on clamped ends are the end control points the curve's end points.
    curve->setPeriodicFlag(false);
    curve->clampEnds();
  }
  if (!matchDegrees(_first, _second)) return {};

  Arrangement const first =
      inOrder ? Arrangement() : arrangementOf(_first.controlPoints(), _second.controlPoints(), tolerance);
  if (first.reversed) _first.reverse();
  // `concatenate` keeps the parameters of its first argument. Joining the reversed curves and
  // turning the result back puts the first curve last and still keeps its parameters.
  Curve merged =
      first.follows ? reversed(concatenate(reversed(_first), reversed(_second))) : concatenate(_first, _second);
  merged.setPeriodicFlag(merged.controlPoints().front().IsWithinTolerance(merged.controlPoints().back(), tolerance));
  return merged;
}

template class KOVABSplineMergeUtilOf<2>;
template class KOVABSplineMergeUtilOf<3>;
