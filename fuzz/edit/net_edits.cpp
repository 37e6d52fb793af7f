#include "kova/algorithms/editing/KOVABSplineExtender.h"
#include "kova/algorithms/editing/KOVABSplineNetPoint3D.h"
#include "kova/algorithms/repair/gk_bsplnetdiscutil.h"
#include "kova/piecewise/glib_bsnetutil.h"

#include "fuzz/edit/knot_edits.h"
#include "fuzz/edit/steps.h"
#include "fuzz/support/laws.h"

namespace {

using Net = KOVABSplineNetDef3D;

Gk_Span rectangleOn(Input& in, Net const& net) { return {in.interval(net.uKnots()), in.interval(net.vKnots())}; }

/// Requires that `after` is `before` written another way, or a part or a continuation of it.
Net judged(Net const& before, Net const& after, std::optional<Gk_Domain> uDomain = {},
           std::optional<Gk_Domain> vDomain = {}) {
  // A net that is flagged periodic and does not repeat has no known place for a cut.
  if ((before.isUPeriodic() || before.isVPeriodic()) && std::isinf(slackOf(before))) uDomain = vDomain = std::nullopt;
  if (isEmpty(after) && !(uDomain && vDomain)) return after;
  require(isValid(after), "an edit gives a valid net");
  if (uDomain) requireDomain(after.uKnots(), *uDomain);
  if (vDomain) requireDomain(after.vKnots(), *vDomain);
  requireSameShape(before, after);
  return after;
}

Net withOtherRows(Input& in, Net const& net) {
  // Storage that has no other holder is edited in place.
  KOVABSplinePolygon3D rows(in.flag() ? net.Copy() : net);
  std::optional<Gk_Domain> const domain = editKnots(in, rows);
  return judged(net, Net(rows, net.isVPeriodic(), net.vKnots()), domain, net.vKnots().domain());
}

Net withRaisedBreak(Input& in, Net const& net) {
  GLIB_BSNetUtil3 result(net);
  int const index = in.between(-1, 8);
  int const multiplicity = in.between(0, 7);
  in.flag() ? result.addUKnot(index, multiplicity) : result.addVKnot(index, multiplicity);
  return judged(net, result, net.uKnots().domain(), net.vKnots().domain());
}

Net subset(Input& in, Net const& net) {
  Gk_Span const rectangle = rectangleOn(in, net);
  return judged(net, KOVABSplineNetPoint3D(net).subset(rectangle), domainAfterCut(net.uKnots(), rectangle.uDomain()),
                domainAfterCut(net.vKnots(), rectangle.vDomain()));
}

Net extendedOrTrimmed(Input& in, Net const& net) {
  Gk_Span const rectangle = rectangleOn(in, net);
  // What lies beyond the ends is no longer the next period.
  Net const open = opened(net);
  Net result = net;
  if (in.flag()) {
    KOVABSplineSurfExtender(net).ExtendUV(rectangle, result);
    return judged(open, result);
  }
  if (!KOVABSplineSurfExtender(net).TrimUV(rectangle, result)) return result;
  return judged(open, result, domainAfterCut(net.uKnots(), rectangle.uDomain()),
                domainAfterCut(net.vKnots(), rectangle.vDomain()));
}

Net mapped(Input& in, Net const& net) {
  KOVABSplineNetPoint3D result = net;
  if (in.rarely()) {
    // Such a target may ruin the knots, but not their number.
    result.reparametrize(rectangleOn(in, net));
    return result;
  }
  Gk_BiLinMap const map = in.planeMap();
  result.apply(map);
  if (requireFit(result)) requireSameShape(net, result, map);
  return result;
}

/// These write control points, which every sharer would rightly see, but must leave a sharer's knots fitting.
Net reshaped(Input& in, Net const& net) {
  GLIB_BSNetUtil3 result(net.Copy());
  Net const sharer = result;
  Gk_BSplNetDiscUtil repair(&result, in.number());
  switch (in.between(0, 6)) {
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
      result.adjustError({in.parameter(net.uKnots()), in.parameter(net.vKnots())}, {in.point<3>(), 0, false});
      break;
    case 4:
      result.morph(in.morph<3>(), in.flag());
      break;
    case 5:
      result.setPoles(true, in.number());
      break;
    default:
      result.removeDegen();
  }
  require(isValid(result) && isValid(sharer), "a repair leaves the net and its sharers valid");
  return result;
}

}  // namespace

KOVABSplineNetDef3D edit(Input& in, KOVABSplineNetDef3D const& net) {
  auto* const rows = withOtherRows;
  return in.oneOf({rows, rows, rows, &withRaisedBreak, &subset, &extendedOrTrimmed, &mapped, &reshaped})(in, net);
}
