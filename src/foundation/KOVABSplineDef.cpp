/*
 * Evaluates and edits B-spline curves made of a knot vector, a polygon of weighted control points
 * and a periodic flag. Evaluation goes through `withDerivatives`, which builds the basis at the
 * parameter, blends the acting points into homogeneous derivatives and passes them to a callback
 * that stores them as they are or turns them into Cartesian ones. The base class looks after the
 * knots, and the template adds the points, so an edit such as a reversal has to reach both to keep
 * them matched.
 */
#include "kova/foundation/KOVABSplineDef.h"

#include <algorithm>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"
#include "kova/foundation/gk_polygonutil.h"

#include "foundation/basis_triangle.h"
#include "foundation/blending.h"
#include "foundation/definition_support.h"
#include "foundation/knot_tools.h"
#include "foundation/point_kernel.h"
#include "foundation/quotient_rule.h"

namespace {

/// Calls `use(derivatives)` with the homogeneous derivatives of `curve` at `t`. With an `origin`, they are those of the
/// curve moved by minus the first control point that acts there, which it is set to: Cartesian derivatives do not
/// depend on the origin, but their digits do.
template <int Dim, class Order, class Use>
[[gnu::flatten, gnu::noinline]] void withDerivatives(KOVABSplineDefOf<Dim> const& curve, double t, Order order, Use use,
                                                     std::type_identity_t<kova::Origin<Dim>>* origin = nullptr) {
  kova::Basis const basis(curve.knots(), t, order);
  kova::Terms<Dim, kova::roomFor<Order>, Order> derivatives(order + 1);
  // Cleared before the size test, so that a caller of the zero fallback does not add back a stale
  // origin.
  if (origin) *origin = {};
  // The knots may call for more points than the polygon holds, as in an empty definition. The
  // result is then zero throughout, instead of a read past the last point.
  if (basis.fitsInto(curve.controlPoints().size())) [[likely]] {
    if (origin) *origin = kova::originAt(curve.controlPoint(basis.firstPoint()));
    kova::writeBlend(origin, curve.controlPoints().data(), basis, order, derivatives.data());
  } else {
    std::fill(derivatives.begin(), derivatives.end(), kova::Homogeneous<Dim>{});
  }
  // The array lives in this call, so `use` must copy what it needs and not keep the pointer.
  use(derivatives.data());
}

/// The definition that plain arrays describe; the empty one, reported, where they describe none.
template <int Dim>
KOVABSplineDefOf<Dim> ofArrays(int degree, int nPoints, double const* coordinates, int nBreaks,
                               double const* breakValues, int const* multiplicities, double const* weights,
                               bool periodic) {
  kova::Arrays const described = kova::describedBy(degree, nPoints, coordinates, nBreaks, breakValues, multiplicities);
  // Both cases return the empty definition, but only inconsistent arrays trip the check:
  // describing nothing is a legitimate request.
  if (!KOVA_CHECK(described != kova::Arrays::Inconsistent) || described == kova::Arrays::Nothing) return {};
  return {Gk_Partition(degree, breakValues, nBreaks, multiplicities, nBreaks, false, Gk_Def::FuzzKnot),
          kova::polygonOfArrays<Dim>(coordinates, weights, 0, nPoints), periodic};
}

}  // namespace

bool KOVABSplineDef::fitsKnots(int pointCount) const { return kova::fitsExactly(_knots, pointCount); }

void KOVABSplineDef::reparametrize(Gk_Domain const& target) {
  // The knots are rewritten in place, so they are first separated from other holders of the same
  // partition.
  _knots.detach();
  _knots.reparametrize(target);
}

void KOVABSplineDef::apply(Gk_LinMap map) {
  // The reversal goes in as a callback, which leaves it to `mapKnots` to decide whether the map
  // calls for one.
  kova::mapKnots(_knots, map, [this] { reverse(); });
}

void KOVABSplineDef::reverse() {
  _knots.detach();
  _knots.reverse();
}

void KOVABSplineDef::dump(KOVAStreamFormatter& out) const { out.line("#Periodicity : ", _periodic) << _knots; }

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVABSplineDef const& definition) {
  definition.dump(out);
  return out;
}

template <int Dim>
KOVABSplineDefOf<Dim>::KOVABSplineDefOf(int degree, int nPoints, double const* coordinates, int nBreaks,
                                        double const* breakValues, int const* multiplicities, double const* weights,
                                        bool periodic)
    : KOVABSplineDefOf(
          ofArrays<Dim>(degree, nPoints, coordinates, nBreaks, breakValues, multiplicities, weights, periodic)) {}

template <int Dim>
KOVABSplineDefOf<Dim> KOVABSplineDefOf<Dim>::Copy() const {
  return {knots().Copy(), _points.Copy(), isPeriodic()};
}

template <int Dim>
void KOVABSplineDefOf<Dim>::detach() {
  knots().detach();
  _points.detach();
}

template <int Dim>
bool KOVABSplineDefOf<Dim>::isRational() const {
  return Gk_PolygonUtil::checkRationality(_points);
}

template <int Dim>
KOVAWeightPointOf<Dim> KOVABSplineDefOf<Dim>::eval(double t) const {
  WeightPoint point;
  // Order 0 yields the single entry `homogeneous[0]`, and with no origin passed there is nothing
  // to add back.
  withDerivatives(*this, t, kova::Fixed<0>(), [&](auto const* homogeneous) { kova::store(point, homogeneous[0]); });
  return point;
}

template <int Dim>
KOVADynamicArray<KOVAWeightPointOf<Dim>> KOVABSplineDefOf<Dim>::evalDeriv(double t, int n) const {
  // `n` counts the derivatives beyond the point itself: n = 2 gives three entries, the point and
  // its first two derivatives.
  KOVADynamicArray<WeightPoint> derivatives(n + 1, WeightPoint());
  evalDeriv(t, derivatives);
  return derivatives;
}

template <int Dim>
void KOVABSplineDefOf<Dim>::evalDeriv(double t, std::span<WeightPoint> derivatives) const {
  // The span's length sets the order, so it needs at least the entry for the point. `withOrder`
  // passes the order on as a type of its own choosing, hence the generic lambda.
  kova::withOrder(static_cast<int>(derivatives.size()) - 1, [&](auto order) {
    withDerivatives(*this, t, order, [&](auto const* homogeneous) {
      for (int k = 0; k <= order; ++k) kova::store(derivatives[k], homogeneous[k]);
    });
  });
}

template <int Dim>
void KOVABSplineDefOf<Dim>::evalCartesian(double t, std::span<Point> derivatives) const {
  // A lone point first tries the inline path; where that returns false, the general evaluation
  // below takes over.
  if (derivatives.size() == 1 && kova::evalPointInline(*this, t, derivatives.front())) return;
  kova::withOrder(static_cast<int>(derivatives.size()) - 1, [&](auto order) {
    auto const quotients = [&](auto const* homogeneous) {
      kova::curveQuotients(homogeneous, order, derivatives.data());
    };
    // A point keeps its digits wherever the curve lies; only derivatives lose them to its distance from the origin.
    if (order == 0) return withDerivatives(*this, t, order, quotients);
    kova::Origin<Dim> origin;
    withDerivatives(*this, t, order, quotients, &origin);
    // Moving a curve by a constant changes its position but none of its derivatives, so the origin
    // returns to entry 0 alone. If the first acting point has x = 1000, a curve point at x =
    // 1000.5 is blended as 0.5, and 1000 is added here.
    kova::addOrigin(derivatives.front(), origin);
  });
}

template <int Dim>
void KOVABSplineDefOf<Dim>::adjustError(double t, WeightPoint const& error) {
  auto const weightOf = [this](int i) { return _points[i].GetWeight(); };
  // Each share names a control point and the fraction of `error` it takes. Only those points move;
  // the knots stay as they are.
  for (auto const [point, factor] : kova::leastNormShares(knots(), isPeriodic(), _points.size(), weightOf, t))
    _points[point] += factor * error;
}

template <int Dim>
void KOVABSplineDefOf<Dim>::Transform(KOVAMorphOf<Dim> const& morph, bool isVector) {
  _points.Transform(morph, isVector);
}

template <int Dim>
void KOVABSplineDefOf<Dim>::reverse() {
  // Points and knots must turn together, or each point would be paired with the wrong basis
  // function.
  _points.detach();
  _points.reverse();
  KOVABSplineDef::reverse();
}

template <int Dim>
void KOVABSplineDefOf<Dim>::dump(KOVAStreamFormatter& out) const {
  out.line("#KOVABSplineDef", Dim, "D :");
  KOVAStreamFormatter::Indent const nested(out);
  KOVABSplineDef::dump(out);
  _points.Dump(out);
}

// The members are defined in this source file, so other sources link against these instantiations;
// a further dimension needs its own line.
template class KOVABSplineDefOf<2>;
template class KOVABSplineDefOf<3>;
