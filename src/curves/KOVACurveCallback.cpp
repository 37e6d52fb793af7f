/*
 * Supplies the fallback handlers of the curve visitors: a kind of curve that a visitor does not
 * override ends in a failed check, except that the 2D default turns the curve into a B-spline and
 * passes that on.
 */
#include "kova/curves/KOVACurveCallback.h"

#include "kova/base/gk_errmgr.h"

void KOVACurveCallback3D::doCallback(KOVALineDef3D const& /*line*/) { KOVA_CHECK(false); }

void KOVACurveCallback3D::doCallback(KOVAEllipseDef3D const& /*ellipse*/) { KOVA_CHECK(false); }

void KOVACurveCallback3D::doCallback(KOVABSCurveDef3D const& /*spline*/) { KOVA_CHECK(false); }

void KOVACurveCallback3D::doCallback(KOVAIntersectionCurveDef3D const& /*curve*/) { KOVA_CHECK(false); }

void KOVACurveCallback3D::doCallback(KOVASPCurveDef3D const& /*curve*/) { KOVA_CHECK(false); }

void KOVACurveCallback3D::doDefaultCallback(KOVABaseCurve3D const* /*curve*/) {
  KOVAAssert(false, "KOVACurveCallback::doDefaultCallback should not be called\n");
}

void KOVACurveCallback2D::doCallback(KOVALineDef2D const& /*line*/) { KOVA_CHECK(false); }

void KOVACurveCallback2D::doCallback(KOVAEllipseDef2D const& /*ellipse*/) { KOVA_CHECK(false); }

void KOVACurveCallback2D::doCallback(KOVABSCurveDef2D const& /*spline*/) { KOVA_CHECK(false); }

void KOVACurveCallback2D::doDefaultCallback(KOVABaseCurve2D const* curve) {
  if (!curve) return;
  // _map leads from the curve's parameter to that of _domain: with 2u + 1, a _domain of [1, 5]
  // asks the curve for [0, 2].
  KOVABSCurveDef2D const spline(curve->bspline(_domain.mapped(_map.inverse()), _tolerance, nullptr));
  // Set before the handler runs, since the spline's domain may differ from the one requested.
  _domain = spline.domain().mapped(_map);
  doCallback(spline);
}
