/*
 * Turns a pcurve into a 3D spline by lifting it onto a surface that the input picks: the net
 * itself, the net paired with its transpose, or a plane, cone, ellipsoid or spun surface. The
 * curve that comes back is converted to a spline over the domain handed along with it.
 */
#include <algorithm>

#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/piecewise/lifting/glib_crv_2dto3d.h"

#include "fuzz/edit/shapes.h"
#include "fuzz/edit/steps.h"
#include "fuzz/edit/surfaces.h"

namespace {

/// The pcurve, scaled and moved so that the unit square comes to lie in `rectangle`.
KOVABSplineDef2D placed(KOVABSplineDef2D const& pcurve, Gk_Span const& rectangle) {
  KOVABSplineDef2D result = pcurve.Copy();
  // The shorter side sets one scale for both directions, which keeps the proportions: in a 4 by 2
  // rectangle the unit square becomes 2 by 2 at corner 0.
  double const scale = std::min(rectangle[0].length(), rectangle[1].length());
  result.Transform(KOVAMorph2D({}, rectangle.corner(0), scale), false);
  return result;
}

KOVACurve3DHandle imageOf(Input& in, KOVABSplineDef2D const& pcurve, KOVABSplineNetDef3D const& net,
                          Gk_Domain* domain) {
  KOVAPointSnapper3D snapper(net.controlPoint(0, 0).GetCoords());
  double const spacing = in.flag() ? in.number() : Gk_Def::FuzzPos;
  // Now and then the pcurve stays unplaced, so it may run outside the net's span.
  KOVABSplineDef2D const onNet = in.rarely() ? pcurve : placed(pcurve, net.span());
  switch (in.between(0, 6)) {
    case 0:
      return ConstructCurve(pcurve, makePlane(in), snapper, spacing, domain);
    case 1:
      return ConstructCurve(pcurve, makeCone(in), snapper, spacing, domain);
    case 2:
      return ConstructCurve(pcurve, makeEllipsoid(in), snapper, spacing, domain);
    case 3:
      return ConstructCurve(pcurve, makeSpun(in, {net.vKnots(), net.controlPoint(0), false}), snapper, spacing, domain);
    case 4: {
      KOVABSplineNetDef3D const other = net.transpose();
      KOVABSplineDef2D const onOther = placed(in.flag() ? makeCurve<2>(in) : pcurve, other.span());
      return ConstructCurve(onNet, net, onOther, other, snapper, spacing, domain);
    }
    default:
      return ConstructCurve(onNet, net, snapper, spacing, domain);
  }
}

}  // namespace

KOVABSplineDef3D lift(Input& in, KOVABSplineDef2D const& pcurve, KOVABSplineNetDef3D const& net) {
  Gk_Domain domain;
  // This must come before the conversion, which reads `domain`; a null image gives an empty
  // spline.
  KOVACurve3DHandle const image = imageOf(in, pcurve, net, &domain);
  return image ? image->bspline(domain) : KOVABSplineDef3D();
}
