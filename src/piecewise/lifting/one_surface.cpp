// Lifting a pcurve onto its surface.

#include <cmath>

#include "kova/curves/KOVALine.h"
#include "kova/piecewise/glib_shared.h"
#include "kova/piecewise/lifting/glib_crv_2dto3d.h"

#include "piecewise/lifting/lifter.h"

namespace {

using kova::Snapping;

/// A cone, an ellipsoid or a surface of revolution is sampled like a B-spline surface of this total degree.
constexpr int roundSurfaceDegree = 9;

// The line runs by arc length, so the domain handed back is 0 to its length in space and not the
// domain of the pcurve.
KOVACurve3DHandle lineBetween(KOVAPoint3D const& start, KOVAPoint3D const& end, Gk_Domain* domain) {
  double const length = start.DistanceTo(end);
  // Keeps `Normalize` from meeting a null vector. The finite test also turns away NaN, and `length
  // > 0` holds even if the GLIB zero were 0.
  bool const hasDirection = std::isfinite(length) && length > 0 && length >= GLIB_Shared::GetZero();
  if (!hasDirection) return kova::noCurve(domain);
  return kova::deliverCurve(new KOVALine3D(start, (end - start).Normalize()), {0, length}, domain);
}

KOVACurve3DHandle liftBySampling(KOVABSplineDef2D const& pcurve, Gk_BaseSurface3 const& surface, int surfaceDegree,
                                 KOVASnapper3D& snapper, Snapping::Under controller, double tol, Gk_Domain* domain) {
  KOVAPolygon3D samples = kova::sampleImage(pcurve, surface, kova::stepsPerSpan(pcurve, surfaceDegree));
  // The test runs on the true image, before snapping moves any sample. Samples that snapping then
  // brings together are thinned out in `curveThrough`, which gives no curve if fewer than two
  // remain.
  if (kova::staysInOnePlace(samples)) return kova::noCurve(domain);

  Snapping snapping(snapper, controller);
  for (KOVAPoint3D& sample : samples) sample = snapping.snapped(sample);
  return kova::curveThrough(samples, tol, pcurve.domain(), domain);
}

KOVACurve3DHandle liftOntoRound(KOVABSplineDef2D const& pcurve, Gk_BaseSurface3 const& surface, KOVASnapper3D& snapper,
                                double tol, Gk_Domain* domain) {
  // Unlike the plane and the net, these surfaces let the snapper keep a controller of its own. A
  // straight pcurve gets 1 · 9 steps in each span, and any higher degree reaches the cap of 10.
  return liftBySampling(pcurve, surface, roundSurfaceDegree, snapper, Snapping::Under::OwnControllerIfAny, tol, domain);
}

}  // namespace

// A plane maps control points to control points, so the pcurve is carried over without sampling
// and `tol` plays no part. Snapping acts on the control points, which need not lie on the curve.
KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, Gk_Plane3Def const& plane, KOVASnapper3D& snapper,
                                 double /*tol*/, Gk_Domain* domain) {
  Gk_Plane3 const surface(plane);
  Snapping snapping(snapper, Snapping::Under::DefaultController);
  auto const imageOf = [&](KOVAWeightPoint2D const& uv) {
    return snapping.snapped(surface.eval(uv.GetCoords(), nullptr));
  };

  // Without a point there is no curve to carry over, however exact the mapping.
  if (pcurve.controlPoints().empty()) return kova::noCurve(domain);
  // Two control points span a straight segment whatever their weights, so knots and weights are
  // dropped in favour of a line.
  if (pcurve.controlPoints().size() == 2) {
    // Snapped in a statement of its own, the start is sure to come before the end; two calls in
    // one argument list could run in either order.
    KOVAPoint3D const start = imageOf(pcurve.controlPoint(0));
    return lineBetween(start, imageOf(pcurve.controlPoint(1)), domain);
  }

  KOVAPolygonWeight3D points;
  points.reserve(pcurve.controlPoints().size());
  // Weights pass through unchanged, and with the copied knots and the periodic flag they keep the
  // parametrization of the pcurve.
  for (KOVAWeightPoint2D const& uv : pcurve.controlPoints()) {
    // A control point at infinity is a vector, which has no place to be snapped to.
    points.add(uv.GetWeight() == 0 ? KOVAWeightPoint3D(uv[0] * plane.uAxis() + uv[1] * plane.vAxis(), 0, false)
                                   : KOVAWeightPoint3D(imageOf(uv), uv.GetWeight(), true));
  }
  KOVABSplineDef3D const image(pcurve.knots().Copy(), points, pcurve.isPeriodic());
  return kova::deliverCurve(new KOVABSCurve3D(image), image.domain(), domain);
}

KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, KOVABSplineNetDef3D const& net, KOVASnapper3D& snapper,
                                 double tol, Gk_Domain* domain) {
  // Tested before the surface is built from the net, as a domain without length has no curve to
  // sample.
  if (pcurve.domain().isDegenerate()) return kova::noCurve(domain);
  // The temporary surface lives until the whole call has returned, so passing it by reference
  // holds for all the sampling. The same goes for the round surfaces below.
  return liftBySampling(pcurve, Gk_BSSurface3(net), kova::totalDegree(net), snapper, Snapping::Under::DefaultController,
                        tol, domain);
}

KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, Gk_Cone3Def const& cone, KOVASnapper3D& snapper,
                                 double tol, Gk_Domain* domain) {
  return liftOntoRound(pcurve, Gk_Cone3(cone), snapper, tol, domain);
}

KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, Gk_Ellipsoid3Def const& ellipsoid,
                                 KOVASnapper3D& snapper, double tol, Gk_Domain* domain) {
  return liftOntoRound(pcurve, Gk_Ellipsoid3(ellipsoid), snapper, tol, domain);
}

KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, Gk_SpunSurface3Def const& spun, KOVASnapper3D& snapper,
                                 double tol, Gk_Domain* domain) {
  return liftOntoRound(pcurve, Gk_SpunSurface3(spun), snapper, tol, domain);
}
