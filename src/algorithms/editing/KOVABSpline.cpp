#include "kova/algorithms/editing/KOVABSpline.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "kova/base/gk_errmgr.h"
#include "kova/base/gk_func.h"
#include "kova/foundation/control_item.h"

#include "algorithms/editing/degree_elevation.h"
#include "algorithms/editing/seam.h"
#include "algorithms/interpolation/interpolate.h"
#include "foundation/knot_tools.h"

namespace {

/// One step of Boehm's knot insertion: one more copy of break `i`, which may have none so far.
///
/// The break may lie outside the domain. The points that could only be had from beyond the stored ones are then left
/// meaningless: they do not act on the domain, and the caller drops them.
template <class Def>
void insertCopy(Def& spline, int i) {
  Gk_Partition& knots = spline.knots();
  auto& points = spline.controlPoints();
  int const p = knots.degree();
  int const first = std::max(knots.knotIndex(i) - p + 2, 1);
  int const last = std::min(knots.knotIndex(i - 1) + 1, points.size() - 1);

  points.insert(last + 1, kova::ownCopy(points[last]));
  for (int j = last; j >= first; --j) {
    double const low = knots.knot(j - 1);
    double const high = knots.knot(j + p - 1);
    double const alpha = (high - knots.value(i)) / (high - low);
    points[j] = kova::blend(alpha, points[j - 1], 1 - alpha, points[j]);
  }
  knots.setMultiplicity(i, knots.multiplicity(i) + 1);
}

/// Brings break `i` up to `multiplicity`. Returns whether it had fewer copies.
template <class Def>
bool raiseBreak(Def& spline, int i, int multiplicity) {
  if (spline.knots().multiplicity(i) >= multiplicity) return false;
  spline.detach();
  while (spline.knots().multiplicity(i) < multiplicity) insertCopy(spline, i);
  return true;
}

/// Raises the break at `t`, which is made if there is none. The spline owns its knots.
template <class Def>
void raiseKnot(Def& spline, double t, int multiplicity) {
  raiseBreak(spline, spline.knots().insert(t, 0), multiplicity);
}

/// `raiseBreak` for a break of a periodic spline and for its images, whole periods away. These are found by counting
/// breaks, since their stored values may be off by more than the knot tolerance.
template <class Def>
bool raiseBreakAndImages(Def& spline, int i, int multiplicity) {
  Gk_Partition const& knots = spline.knots();
  if (knots.multiplicity(i) >= multiplicity) return false;
  int const period = kova::spanCount(knots);
  for (int image = i % period; image < knots.breakCount(); image += period) raiseBreak(spline, image, multiplicity);
  return true;
}

/// The same for a `t` that is no break yet. Only p - 1 knots are kept on either side of the domain, so no image
/// farther off can count.
template <class Def>
bool insertBreakAndImages(Def& spline, double t, int multiplicity) {
  if (multiplicity < 1) return false;
  double const period = spline.domain().length();
  double const first = spline.knots().flatKnots().front();
  double const last = spline.knots().flatKnots().back();
  for (int turns = 1 - spline.degree(); turns < spline.degree(); ++turns) {
    double const image = t + turns * period;
    if (first < image && image < last) raiseKnot(spline, image, multiplicity);
  }
  return true;
}

template <class Def>
void dropOutermost(Def& spline, int nFront, int nBack) {
  if (nFront == 0 && nBack == 0) return;
  spline.detach();
  spline.knots().dropKnots(nFront, nBack);
  spline.controlPoints().makeOpen(nFront, nBack);
}

/// Keeps what the period from the break at `start` to the break at `end` needs, as a periodic spline.
template <class Def>
void wrap(Def& spline, double start, double end) {
  spline.detach();
  int nFront = 0;
  int nBack = 0;
  spline.knots().makeOpen(start, end, &nFront, &nBack);
  spline.controlPoints().makeOpen(nFront, nBack);
  spline.setPeriodicFlag(true);
}

/// Whether an inner break has more than p copies, so that the spline may jump there.
bool hasOverfullBreak(Gk_Partition const& knots) {
  for (int i = knots.begin() + 1; i < knots.end(); ++i)
    if (knots.multiplicity(i) > knots.degree()) return true;
  return false;
}

/// One period of periodic knots, clamped at both ends, from the break `cut`, which lands on `start`. The breaks keep
/// their places however near each other they lie: only where the shift rounds a break onto the one before, or below
/// it, do the two become one, with the knots of both.
Gk_Partition knotsOnceRound(Gk_Partition const& knots, int cut, double start) {
  int const p = knots.degree();
  double const period = knots.domain().length();
  double const shift = start - knots.value(cut);
  // Knots that come round to where they are stored keep every digit.
  double const nextShift = Gk_Func::equal(shift, -period, knots.tolerance()) ? 0 : shift + period;
  std::vector<Gk_BreakPt> breaks{{start, p}};
  auto const add = [&breaks](double value, int multiplicity) {
    if (value > breaks.back().value) {
      breaks.emplace_back(value, multiplicity);
    } else {
      breaks.back().multiplicity += multiplicity;
    }
  };
  for (int i = cut + 1; i <= knots.end(); ++i) add(knots.value(i) + shift, knots.multiplicity(i));
  for (int i = knots.begin() + 1; i <= cut; ++i) add(knots.value(i) + nextShift, i == cut ? p : knots.multiplicity(i));
  return {p, std::move(breaks), knots.tolerance()};
}

/// The control points that go with `knotsOnceRound`.
template <class Sequence>
Sequence pointsOnceRound(Sequence const& points, Gk_Partition const& knots, int cut) {
  int const p = knots.degree();
  // The last stored point is the first of the next round.
  int const repeated = p - knots.multiplicity(knots.end());
  double const growth = kova::seamFactor(points[repeated], points.back()).value_or(1.0);
  Sequence round;
  round.reserve(points.size());
  for (int i = knots.knotIndex(cut) - p + 1; i < points.size() - 1; ++i) round.add(kova::ownCopy(points[i]));
  for (int i = repeated; i <= knots.knotIndex(cut - 1) + 1; ++i) round.add(kova::scaled(growth, points[i]));
  return round;
}

bool increasesClearly(KOVADynamicArray<double> const& parameters) {
  auto const stalls = [](double t, double next) { return !std::isfinite(next - t) || next - t <= Gk_Def::FuzzKnot; };
  return std::adjacent_find(parameters.begin(), parameters.end(), stalls) == parameters.end();
}

KOVABSplineDef3D hermiteCubic(KOVAPolygonWeight3D const& points, KOVAPolygonWeight3D const& tangents,
                              KOVADynamicArray<double> const& parameters) {
  int const n = points.size();
  if (n < 2 || tangents.size() != n || parameters.size() != n || !increasesClearly(parameters)) return {};

  Gk_Partition const knots = kova::interpolationKnots(parameters, 2);

  // With double knots the inner points need no control point: each lies between two inner Bezier points.
  KOVAPolygonWeight3D polygon{points.front()};
  for (int i = 1; i < n; ++i) {
    double const third = (parameters[i] - parameters[i - 1]) / 3;
    polygon.add(points[i - 1] + third * tangents[i - 1]);
    polygon.add(points[i] - third * tangents[i]);
  }
  polygon.add(points.back());
  return {knots, polygon, (points.front() - points.back()).Length() <= Gk_Def::FuzzPos};
}

}  // namespace

template <class Def>
template <std::same_as<KOVABSplineDef3D>>
KOVAEditableBSpline<Def>::KOVAEditableBSpline(KOVAPolygonWeight3D const& points, KOVAPolygonWeight3D const& tangents,
                                              KOVADynamicArray<double> const& parameters)
    : Def(hermiteCubic(points, tangents, parameters)) {}

template <class Def>
bool KOVAEditableBSpline<Def>::insertKnot(double t, int multiplicity) {
  Gk_Domain const domain = this->domain();
  if (!isConsistent() || !Gk_Func::equal(t, domain.stick(t), Gk_Def::FuzzReal)) return false;
  if (this->isPeriodic()) return insertPeriodicKnots(t, multiplicity);
  if (!domain.isContained(t)) return false;

  Gk_Partition& knots = this->knots();
  knots.detach();
  int i = 0;
  if (knots.bsearch(t, &i)) return addKnot(i, multiplicity);
  raiseKnot(*this, t, 1);
  addKnot(i, multiplicity);
  return true;
}

template <class Def>
bool KOVAEditableBSpline<Def>::addKnot(int breakIndex, int multiplicity) {
  Gk_Partition const& knots = this->knots();
  if (!isConsistent() || Gk_Func::notInRange(knots.begin(), breakIndex, knots.end())) return false;
  if (this->isPeriodic()) return insertPeriodicKnots(knots.value(breakIndex), multiplicity);
  if (knots.multiplicity(breakIndex) == knots.degree()) return false;
  return raiseBreak(*this, breakIndex, std::min(multiplicity, knots.degree() + 1));
}

template <class Def>
bool KOVAEditableBSpline<Def>::refineKnotVector(Gk_Partition const& refinement) {
  bool const startsEarly = !Gk_Func::lesseq(this->domain().low(), refinement.domain().low(), Gk_Def::FuzzReal);
  bool const endsLate = !Gk_Func::lesseq(refinement.domain().high(), this->domain().high(), Gk_Def::FuzzReal);
  if (refinement.breakCount() > 0 && startsEarly && !endsLate) return false;

  // The refinement may be this spline's own partition, which the insertions change.
  Gk_Partition const wanted = refinement.Copy();
  bool inserted = true;
  for (Gk_BreakPt const& point : wanted.breaks()) inserted = insertKnot(point.value, point.multiplicity);
  return inserted;
}

template <class Def>
bool KOVAEditableBSpline<Def>::insertPeriodicKnots(double t, int multiplicity) {
  Gk_Domain const period = this->domain();
  if (!isConsistent() || !period.isContained(t)) return false;

  this->detach();
  int const target = std::min(multiplicity, this->degree());
  Gk_Partition& knots = this->knots();
  int i = 0;
  bool const isBreak = knots.find(t, &i);
  // The ends of the period stay where they are.
  if (isBreak && knots.begin() < i && i < knots.end()) knots.setValue(i, t);
  bool const inserted = isBreak ? raiseBreakAndImages(*this, i, target) : insertBreakAndImages(*this, t, target);
  wrap(*this, period.low(), period.high());
  return inserted;
}

template <class Def>
void KOVAEditableBSpline<Def>::clampStart() {
  if (!isConsistent()) return;
  int const start = this->knots().begin();
  raiseBreak(*this, start, this->degree());
  dropOutermost(*this, this->knots().knotIndex(start) + 1 - this->degree(), 0);
  this->setPeriodicFlag(false);
}

template <class Def>
void KOVAEditableBSpline<Def>::clampEnd() {
  if (!isConsistent()) return;
  int const end = this->knots().end();
  raiseBreak(*this, end, this->degree());
  dropOutermost(*this, 0, this->knots().n_knots() - 1 - this->knots().knotIndex(end - 1) - this->degree());
  this->setPeriodicFlag(false);
}

template <class Def>
void KOVAEditableBSpline<Def>::clampEnds() {
  bool const periodic = this->isPeriodic();
  clampStart();
  clampEnd();
  this->setPeriodicFlag(periodic);
}

template <class Def>
bool KOVAEditableBSpline<Def>::degreeElevate(int steps) {
  if (steps < 1 || !isConsistent() || hasOverfullBreak(this->knots())) return false;

  clampEnds();
  ControlPoints& points = this->controlPoints();
  for (int step = 0; step < steps; ++step) {
    Gk_Partition raised = this->knots().Copy();
    raised.raiseDegree();
    points = kova::elevatedPoints(points, this->knots(), raised);
    this->knots() = raised;
  }
  if (this->isPeriodic()) {
    if (auto const growth = kova::seamFactor(points.front(), points.back()))
      points.back() = kova::scaled(*growth, points.front());
  }
  return true;
}

template <class Def>
void KOVAEditableBSpline<Def>::makePeriodic() {
  int const period = this->knots().periodCount();
  // A start with far more than p copies would make the period longer than the polygon.
  if (!isConsistent() || period > this->controlPoints().size()) return;
  // Knots whose period is about as long as the largest double have no continuation that a double can hold.
  Gk_Partition continued = this->knots().Copy();
  continued.makePeriodic(period);
  std::span<Gk_BreakPt const> const breaks = continued.breaks();
  if (!std::all_of(breaks.begin(), breaks.end(), [](Gk_BreakPt const& point) { return std::isfinite(point.value); }))
    return;
  this->detach();
  this->controlPoints().makePeriodic(this->degree(), period);
  this->knots().makePeriodic(period);
  this->setPeriodicFlag(false);
}

template <class Def>
void KOVAEditableBSpline<Def>::makeOpen(double start, double end) {
  Gk_Partition const& knots = this->knots();
  int first = 0;
  int last = 0;
  knots.find(start, &first);
  knots.find(end, &last);
  bool const namesPart = knots.begin() <= first && first < last && last <= knots.end();
  if (isConsistent() && namesPart && end - start > knots.tolerance()) wrap(*this, start, end);
}

template <class Def>
KOVAEditableBSpline<Def> KOVAEditableBSpline<Def>::splitOpen(double t) {
  if (!this->isPeriodic() || !isConsistent()) return {};

  double const folded = this->domain().principalParam(t);
  insertPeriodicKnots(folded, this->degree());
  Gk_Partition& knots = this->knots();
  int cut = 0;
  if (!KOVA_CHECK(knots.bsearch(folded, &cut) && knots.multiplicity(cut) >= knots.degree())) return {};

  KOVAEditableBSpline const opened(knotsOnceRound(knots, cut, t), pointsOnceRound(this->controlPoints(), knots, cut),
                                   false);
  // Far enough from the domain, a whole period is lost in the rounding of t, or overflows, or two breaks round to one
  // and pile up their knots, which changes the curve.
  Gk_Partition const& round = opened.knots();
  bool const keepsBreaks = round.end() - round.begin() == knots.end() - knots.begin();
  return opened.isConsistent() && opened.domain().isFinite() && keepsBreaks ? opened : KOVAEditableBSpline();
}

template class KOVAEditableBSpline<KOVABSplineDef2D>;
template class KOVAEditableBSpline<KOVABSplineDef3D>;
template class KOVAEditableBSpline<KOVABSplineDefPolygon3D>;
template KOVABSpline3D::KOVAEditableBSpline(KOVAPolygonWeight3D const&, KOVAPolygonWeight3D const&,
                                            KOVADynamicArray<double> const&);
