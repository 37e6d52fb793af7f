/*
 * Offers a B-spline definition as a curve: evaluation, inversion, snapping and bounds all work on
 * the one definition it holds. Parameters of periodic splines are folded into the knots before
 * evaluation. Several queries take a domain but answer for the whole spline, so a caller who needs
 * a part must cut it with `subset` first.
 */
#include "kova/curves/KOVABSCurve.h"

#include <span>
#include <type_traits>

#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"
#include "kova/base/gk_errmgr.h"
#include "kova/curves/KOVACurveType.h"
#include "kova/curves/snapping/KOVASnapper.h"

#include "curves/spline_inversion.h"
#include "foundation/point_kernel.h"

template <int Dim>
Gk_Partition KOVABSCurveOf<Dim>::partition(Gk_Domain const& /*domain*/) const {
  return this->_data.knots().Copy();
}

template <int Dim>
void KOVABSCurveOf<Dim>::subset(Gk_Domain const& domain) {
  // Replaces the curve's own definition, so what lies outside the domain is lost to it.
  this->_data = KOVABSplineSplitUtilOf<Dim>(this->_data).subset(domain);
}

template <int Dim>
KOVAHandle<KOVABaseCurveOf<Dim>> KOVABSCurveOf<Dim>::clone() const {
  return new std::conditional_t<Dim == 2, KOVABSCurve2D, KOVABSCurve3D>(this->_data.Copy());
}

template <int Dim>
KOVAPointOf<Dim> KOVABSCurveOf<Dim>::eval(double t, Derivatives* derivatives) const {
  Point point;
  // Without a degree there is nothing to evaluate, and the answer is a default point.
  if (!KOVA_CHECK(this->_data.degree() != 0)) return point;
  if (this->_data.isPeriodic()) t = kova::foldedInto(this->_data.knots(), t);
  std::span<Point> const entries = derivatives ? derivatives->entriesToFill() : std::span<Point>();
  if (entries.empty()) {
    // The quick evaluation may decline, and then the general one computes the point.
    if (!kova::evalPointInline(this->_data, t, point)) this->_data.evalCartesian(t, std::span(&point, 1));
  } else {
    this->_data.evalCartesian(t, entries);
    // The first entry of the record is the point itself, so it is not evaluated twice.
    point = entries.front();
  }
  return point;
}

template <int Dim>
double KOVABSCurveOf<Dim>::invert(Point const& point, Derivatives* derivatives) const {
  if (!KOVA_CHECK(this->_data.isConsistent())) return 0;
  return kova::nearestFoot(this->_data, point).deliver(derivatives);
}

template <int Dim>
double KOVABSCurveOf<Dim>::invertNewton(Point const& point, Derivatives* derivatives, double start) const {
  // An inconsistent spline hands back the start unchanged, whereas `invert` answers 0.
  if (!KOVA_CHECK(this->_data.isConsistent())) return start;
  return kova::localFoot(this->_data, point, start).deliver(derivatives);
}

template <int Dim>
bool KOVABSCurveOf<Dim>::snapToPoint(Point const& point, double t) {
  constexpr double widestGap = 0.1;
  // The parameter must be brought to its principal value first, as both the evaluation and the
  // adjustment use it.
  t = kova::principalParam(this->_data, t);
  KOVAWeightPointOf<Dim> const onCurve = this->_data.eval(t);
  // The target takes the weight that the curve has at `t` before the two are subtracted.
  KOVAWeightPointOf<Dim> const gap = KOVAWeightPointOf<Dim>(point, onCurve.GetWeight(), true) - onCurve;
  // Written as a negation so that a NaN gap is refused too. A refused point leaves the curve as it
  // was.
  if (!(gap.Length() <= widestGap)) return false;
  this->_data.adjustError(t, gap);
  return true;
}

// An estimate from two chords that meet at the middle parameter, never longer than the true arc
// apart from rounding. A half circle of radius 1, split evenly, gives about 2.83 instead of 3.14.
// The middle point keeps a closed curve from measuring 0 merely because its ends coincide.
template <int Dim>
double KOVABSCurveOf<Dim>::length(Gk_Domain const& domain) const {
  Point const middle = eval(domain.locate(0.5), nullptr);
  return middle.DistanceTo(eval(domain.low(), nullptr)) + middle.DistanceTo(eval(domain.high(), nullptr));
}

template <int Dim>
KOVIResult KOVABSCurveOf<Dim>::GetBoundingBox(Gk_Domain const& /*domain*/, KOVABoxOf<Dim>& box) const {
  box.Reset();
  // With positive weights the curve lies in the hull of its control points, so their box holds it,
  // though often with room to spare.
  for (KOVAWeightPointOf<Dim> const& control : this->_data.controlPoints()) box.ExtendTo(control.GetCoords());
  return KOVIResult::Success;
}

template <int Dim>
KOVABSplineDefOf<Dim> KOVABSCurveOf<Dim>::bspline(Gk_Domain const& /*domain*/, double /*tolerance*/,
                                                  double* error) const {
  // The spline is handed over as it is, so there is no approximation error.
  if (error) *error = 0;
  return this->_data;
}

template <int Dim>
void KOVABSCurveOf<Dim>::traverse(KOVACurveCallbackOf<Dim>* callback) const {
  if (callback) callback->doCallback(*this);
}

template <int Dim>
KOVASnapperOf<Dim>* KOVABSCurveOf<Dim>::getSnapper() const {
  // Nothing here keeps the new snapper, so it passes to the caller.
  return new KOVASnapperOf<Dim>();
}

template class KOVABSCurveOf<2>;
template class KOVABSCurveOf<3>;

int KOVABSCurve3D::GetKOVACurveType() const { return KOVACurveType::BSpline; }
