/*
 * Cuts a B-spline at a parameter or down to an interval. A cut raises the knot there to p copies,
 * which leaves the shape alone, and then copies out the knots and control points on the wanted
 * side. The insertion is made in the spline being cut, so the stored spline can gain knots. For a
 * subset, a periodic spline is first opened at the start of the interval.
 */
#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"

#include <type_traits>

#include "kova/base/gk_errmgr.h"
#include "kova/base/gk_func.h"
#include "kova/foundation/control_item.h"

namespace {

/// Makes `t` a break of full multiplicity and returns its index; that of a domain end if `t` lies outside.
template <class Spline>
int cutAt(Spline& spline, double t) {
  // The returned bool is of no use here, as it is also false when the break already has its p
  // copies.
  spline.insertKnot(t, spline.degree());
  Gk_Partition& knots = spline.knots();
  int cut = 0;
  knots.bsearch(t, &cut);
  return Gk_Func::notInRange(knots.begin(), cut, knots.end()) ? knots.end() : cut;
}

/// The knots and control points that act between two breaks, or the empty spline if these are the same.
template <class Spline>
Spline pieceBetween(Spline const& spline, int startBreak, int endBreak) {
  if (startBreak == endBreak) return {};
  // A cubic with breaks 0, 1 and 2 of 3 copies each has 7 points. Cut at 1, the first piece takes
  // points 0 to 3 and the second 3 to 6, so the point on the cut goes to both.
  int const first = spline.knots().knotIndex(startBreak) - spline.degree() + 1;
  int const last = spline.knots().knotIndex(endBreak - 1) + 1;

  Spline piece(spline.knots().Copy(), {}, false);
  // One knot goes with each dropped point, which keeps their numbers matched.
  piece.knots().dropKnots(first, spline.controlPoints().size() - 1 - last);
  piece.controlPoints().reserve(last - first + 1);
  for (int i = first; i <= last; ++i) piece.controlPoints().add(kova::ownCopy(spline.controlPoint(i)));
  return piece;
}

template <class Spline>
Spline pieceBefore(Spline& spline, double t) {
  if (!spline.isConsistent()) return {};
  int const cut = cutAt(spline, t);
  return pieceBetween(spline, spline.knots().begin(), cut);
}

template <class Spline>
Spline pieceAfter(Spline& spline, double t) {
  if (!spline.isConsistent()) return {};
  int const cut = cutAt(spline, t);
  return pieceBetween(spline, cut, spline.knots().end());
}

}  // namespace

template <class Spline>
bool KOVABSplineSplitUtil<Spline>::split(double t, Spline& before, Spline& after) {
  if (_spline.isPeriodic() || !_spline.isConsistent()) return false;
  int const cut = cutAt(_spline, t);
  Gk_Partition const& knots = _spline.knots();
  // A cut at a domain end leaves the output for the empty side as it was, and the call still
  // returns true.
  if (cut != knots.begin()) before = pieceBetween(_spline, knots.begin(), cut);
  if (cut != knots.end()) after = pieceBetween(_spline, cut, knots.end());
  return true;
}

template <class Spline>
Spline KOVABSplineSplitUtil<Spline>::subset(Gk_Domain const& interval) {
  Gk_Domain const domain = _spline.domain();
  KOVA_CHECK(interval.isFinite());
  KOVA_CHECK(domain.isContained(interval));
  if (std::is_same_v<Spline, KOVABSpline3D> && domain.isSame(interval)) return _spline.Copy();

  // An interval across the seam stays whole: with the period [0, 4], a wanted [3, 5] is opened to
  // [3, 7] and then cut at 5.
  bool const wraps = _spline.isPeriodic() && !interval.isUnbounded();
  Gk_Domain const wanted = wraps ? interval : domain.intersection(interval);
  if (!(wanted.length() > domain.tolerance())) return {};

  if (!_spline.isPeriodic()) {
    if (domain.isLow(wanted.low())) return pieceBefore(_spline, wanted.high());
    if (domain.isHigh(wanted.high())) return pieceAfter(_spline, wanted.low());
  }
  Spline rest = _spline.isPeriodic() ? _spline.splitOpen(wanted.low()) : pieceAfter(_spline, wanted.low());
  return pieceBefore(rest, wanted.high());
}

template class KOVABSplineSplitUtil<KOVABSpline2D>;
template class KOVABSplineSplitUtil<KOVABSpline3D>;
template class KOVABSplineSplitUtil<KOVABSplinePolygon3D>;
