#include <cmath>
#include <memory>

#include "kova/piecewise/glib_pp_crv.h"
#include "kova/piecewise/glib_pp_surf.h"
#include "kova/piecewise/glib_shared.h"

#include "fuzz/edit/shape_laws.h"
#include "fuzz/edit/steps.h"
#include "fuzz/support/laws.h"

namespace {

/// Whether pieces can follow these knots: their joints are closed, so the spline must not jump.
bool isContinuous(Gk_Partition const& knots) {
  for (int i = knots.begin() + 1; i < knots.end(); ++i)
    if (knots.multiplicity(i) > knots.degree()) return false;
  return true;
}

/// Whether both ends of `part` lie on a joint or clear of it. From nearer than the GLIB zero a bound counts as on the
/// joint, and the piece on its other side is continued up to it.
bool isClearCut(Gk_Domain const& part, Gk_Partition const& knots) {
  for (double const bound : {part.low(), part.high()}) {
    double const place = knots.domain().principalParam(bound);
    for (Gk_BreakPt const& joint : knots.breaks())
      if (place != joint.value && std::abs(place - joint.value) <= GLIB_Shared::GetZero()) return false;
  }
  return true;
}

/// The coefficients in the power basis are up to 3^p times the control points, and so is their rounding. The slack
/// has room for that up to a degree of about 10.
bool suitsPowerBasis(int degree) { return degree <= 10; }

/// Each knot that is removed may cost the tolerance.
double costOfWayBack(Gk_Partition const& knots) { return GLIB_Shared::GetTol() * knots.degree() * knots.breakCount(); }

template <int Dim>
KOVABSplineDefOf<Dim> splineOf(GLIB_PP_Crv const& pieces, Gk_Domain const& part) {
  if constexpr (Dim == 2)
    return pieces.GetGkBs2(part.low(), part.high());
  else
    return pieces.GetGkBs3(part.low(), part.high());
}

template <int Dim>
void workOn(Input& in, GLIB_PP_Crv& pieces, Gk_Partition const& knots) {
  Gk_Domain const part = in.interval(knots);
  GLIB_Point const point = in.flag() ? in.point<Dim>() : pieces.Eval(part.low());
  GLIB_Point derivatives[4] = {point, point, point, point};
  double foot = 0;
  switch (in.between(0, 5)) {
    case 0:
      pieces.EvalDeriv(part.high(), in.between(0, 3), derivatives);
      pieces.GetG1DiscArcIndices(in.number());
      break;
    case 1:
      pieces.GetUArea(part.low(), part.high());
      delete[] pieces.FindBound(part.low(), part.high());
      break;
    case 2:
      pieces.SnapTo(point, &foot, in.number(), in.flag());
      break;
    case 3:
      pieces.Reverse();
      break;
    case 4:
      pieces.Invert(point, part.high(), derivatives);
      break;
    default:
      pieces.Invert(point);
  }
}

void workOn(Input& in, GLIB_PP_Surf& patches, KOVAPoint2D const& uv) {
  GLIB_Point derivatives[4] = {GLIB_Point(3), GLIB_Point(3), GLIB_Point(3), GLIB_Point(3)};
  patches.EvalUDeriv(uv[0], uv[1], in.between(0, 3), derivatives);
  patches.EvalVDeriv(uv[0], uv[1], in.between(0, 3), derivatives);
  patches.EvalNormal(uv[0], uv[1]);
  std::unique_ptr<GLIB_PP_Crv> const line(in.flag() ? patches.MakeCrvUIsoparam(uv[0])
                                                    : patches.MakeCrvVIsoparam(uv[1]));
  if (line) requireFit(line->GetGkBs3());
  patches.apply(in.morph<3>());
  patches.Make_G0_Continuous();
}

}  // namespace

template <int Dim>
KOVABSplineDefOf<Dim> throughPieces(Input& in, KOVABSplineDefOf<Dim> const& curve) {
  GLIB_PP_Crv pieces(curve);
  if (in.flag()) {
    workOn<Dim>(in, pieces, curve.knots());
    return splineOf<Dim>(pieces, in.interval(curve.knots()));
  }
  KOVABSplineDefOf<Dim> const back = splineOf<Dim>(pieces, in.interval(curve.knots()));
  if (curve.isRational() || !isContinuous(curve.knots()) || !suitsPowerBasis(curve.degree())) return back;

  KOVABSplineDefOf<Dim> const open = opened(curve);
  double const closing = pieces.IsClosed() ? GLIB_Shared::GetTol() : 0;
  double const bound = slackOf(open) + closing;
  for (double const t : probesOf(curve.knots()))
    requireWithin((pieces.Eval(t) - curve.eval(t).GetCoords()).Length(), bound, "the arcs trace the curve");
  if (requireFit(back) && isClearCut(back.domain(), curve.knots()))
    requireSameShape(open, back, {}, closing + (Dim == 2 ? 0 : costOfWayBack(curve.knots())));
  return back;
}

template KOVABSplineDef2D throughPieces(Input&, KOVABSplineDef2D const&);
template KOVABSplineDef3D throughPieces(Input&, KOVABSplineDef3D const&);

KOVABSplineNetDef3D throughPieces(Input& in, KOVABSplineNetDef3D const& net) {
  GLIB_PP_Surf patches(net);
  Gk_Span const part(in.interval(net.uKnots()), in.interval(net.vKnots()));
  if (in.flag()) {
    workOn(in, patches, part.corner(0));
    return patches.GetGkBsSurf(Gk_Def::FuzzKnot, in.flag());
  }
  KOVABSplineNetDef3D const back = patches.GetGkBsSurf(part[0].low(), part[1].low(), part[0].high(), part[1].high());
  if (net.isURational() || net.isVRational() || !isContinuous(net.uKnots()) || !isContinuous(net.vKnots()) ||
      !suitsPowerBasis(net.uDegree() + net.vDegree()))
    return back;

  // Patches continue beyond their ends, periodic or not.
  KOVABSplineNetDef3D const open = opened(net);
  double const slack = slackOf(open);
  for (KOVAPoint2D const& uv : probesOf(net)) {
    double point[3] = {};
    patches.Eval(uv[0], uv[1], point);
    requireWithin(KOVAPoint3D::fromArray(point).DistanceTo(net.eval(uv).GetCoords()), slack,
                  "the patches trace the surface");
  }
  if (requireFit(back) && isClearCut(part[0], net.uKnots()) && isClearCut(part[1], net.vKnots()))
    requireSameShape(open, back, {}, costOfWayBack(net.uKnots()) + costOfWayBack(net.vKnots()));
  return back;
}
