#include "kova/algorithms/editing/KOVABSplineExtender.h"
#include "kova/algorithms/editing/KOVABSplineMergeUtil.h"
#include "kova/algorithms/repair/KOVABSplineDiscUtil.h"
#include "kova/algorithms/search/KOVABSplineUtil.h"

#include "fuzz/edit/knot_edits.h"
#include "fuzz/edit/shapes.h"
#include "fuzz/edit/steps.h"
#include "fuzz/support/laws.h"

namespace {

template <int Dim>
using Curve = KOVABSplineDefOf<Dim>;

/// Requires that `after` is `before` written another way, or a part or a continuation of it.
template <int Dim>
Curve<Dim> judged(Curve<Dim> const& before, Curve<Dim> const& after, std::optional<Gk_Domain> domain = {}) {
  // A curve that is flagged periodic and does not repeat has no known place for a cut.
  if (before.isPeriodic() && std::isinf(slackOf(before))) domain.reset();
  if (isEmpty(after) && !domain) return after;
  require(isValid(after), "an edit gives a valid curve");
  if (domain) requireDomain(after.knots(), *domain);
  requireSameShape(before, after);
  return after;
}

template <int Dim>
Curve<Dim> withOtherKnots(Input& in, Curve<Dim> const& curve) {
  // Storage that has no other holder is edited in place.
  KOVABSplineOf<Dim> spline = in.flag() ? curve.Copy() : curve;
  std::optional<Gk_Domain> const domain = editKnots(in, spline);
  return judged<Dim>(curve, spline, domain);
}

template <int Dim>
Curve<Dim> withKnotNearPoint(Input& in, Curve<Dim> const& curve) {
  KOVABSplineOf<Dim> spline = curve;
  KOVAWeightPointOf<Dim> location;
  spline.insertKnot(KOVABSplineUtilOf<Dim>(curve).findKnotToInsert(in.point<Dim>(), &location), 1);
  return judged<Dim>(curve, spline, curve.domain());
}

template <int Dim>
Curve<Dim> mapped(Input& in, Curve<Dim> const& curve) {
  Curve<Dim> result = curve;
  Gk_LinMap map(-1, 0);
  if (in.rarely()) {
    // Such a target may ruin the knots, but not their number.
    result.reparametrize(in.interval(curve.knots()));
    return result;
  }
  if (in.flag())
    result.reverse();
  else
    result.apply(map = in.map());
  if (requireFit(result)) requireSameShape(curve, result, map);
  return result;
}

/// Another curve joined on, or the two halves of this one joined again.
template <int Dim>
Curve<Dim> merged(Input& in, Curve<Dim> const& curve) {
  KOVABSplineOf<Dim> first = opened(curve);
  KOVABSplineOf<Dim> second;
  if (in.flag()) {
    second = in.flag() ? makeCurve<Dim>(in) : curve;
    return KOVABSplineMergeUtilOf<Dim>(curve, second).merge(in.flag(), in.number());
  }
  KOVABSplineSplitUtilOf<Dim>(first).split(in.parameter(curve.knots()), first, second);
  if (isEmpty(second) || second.domain().low() < first.domain().high()) return curve;
  // Where the curve jumps, the joint lies midway.
  KOVABSplineOf<Dim> clamped[] = {first, second};
  for (KOVABSplineOf<Dim>& half : clamped) half.clampEnds();
  double const jump = clamped[0].controlPoints().back().DistanceTo(clamped[1].controlPoints().front());
  second.controlPoints() *= in.oneOf({1.0, 3.0});
  second.degreeElevate(in.between(0, 2));
  Curve<Dim> whole = KOVABSplineMergeUtilOf<Dim>(first, second).merge(true, Gk_Def::FuzzPos);
  if (requireFit(whole)) requireSameShape(curve, whole, {}, jump);
  return whole;
}

/// These write control points, which every sharer would rightly see, but must leave a sharer's knots fitting.
template <int Dim>
Curve<Dim> reshaped(Input& in, Curve<Dim> const& curve) {
  Curve<Dim> result = curve.Copy();
  Curve<Dim> const sharer = result;
  KOVABSplineDiscUtilOf<Dim> repair(&result, in.number());
  switch (in.between(0, 5)) {
    case 0:
      repair.makeG1();
      break;
    case 1:
      repair.makeG1BezFootTweak();
      break;
    case 2:
      repair.removeFirstOrderKnots();
      break;
    case 3:
      result.adjustError(in.parameter(curve.knots()), {in.point<Dim>(), 0, false});
      break;
    case 4:
      result.Transform(in.morph<Dim>(), in.flag());
      break;
    default:
      KOVABSplineOf<Dim> open = result;
      open.makeOpen(in.parameter(curve.knots()), in.parameter(curve.knots()));
      result = open;
  }
  require(isValid(result) && isValid(sharer), "a repair leaves the curve and its sharers valid");
  return result;
}

Curve<3> extendedOrTrimmed(Input& in, Curve<3> const& curve) {
  KOVABSpline3D result = curve;
  Gk_Domain const interval = in.interval(curve.knots());
  // What lies beyond the ends is no longer the next period.
  Curve<3> const open = opened(curve);
  switch (in.between(0, 3)) {
    case 0:
      KOVABSpline3DExtender(curve).Extend(interval, result);
      return judged<3>(open, result);
    case 1:
      KOVABSpline3DExtender::ExtendLow(interval.low(), result);
      return judged<3>(open, result);
    case 2:
      KOVABSpline3DExtender::ExtendHigh(interval.high(), result);
      return judged<3>(open, result);
    default:
      KOVABSpline3DExtender(curve).Trim(interval, result);
      return judged<3>(open, result, domainAfterCut(curve.knots(), interval));
  }
}

}  // namespace

template <int Dim>
KOVABSplineDefOf<Dim> edit(Input& in, KOVABSplineDefOf<Dim> const& curve) {
  if constexpr (Dim == 3)
    if (in.rarely(6)) return extendedOrTrimmed(in, curve);
  auto* const knots = withOtherKnots<Dim>;
  return in.oneOf({knots, knots, knots, knots, knots, withKnotNearPoint<Dim>, mapped<Dim>, merged<Dim>, reshaped<Dim>})(
      in, curve);
}

template KOVABSplineDef2D edit(Input&, KOVABSplineDef2D const&);
template KOVABSplineDef3D edit(Input&, KOVABSplineDef3D const&);
