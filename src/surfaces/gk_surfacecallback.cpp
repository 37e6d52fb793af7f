/*
 * Presents a surface to the visitor as a B-spline approximation, and gathers the parameter maps
 * and senses of nested wrappers.
 */
#include "kova/surfaces/gk_surfacecallback.h"

#include "kova/surfaces/bspline/gk_bssurface.h"

void Gk_SurfaceCallback3::doCallback(KOVAConstRadiusRBBlendDef const&, bool) {}

void Gk_SurfaceCallback3::doDefaultCallback(Gk_BaseSurface3 const* surface) {
  if (!surface) return;
  // `_span` is in outer parameters, so the inverse map leads to the surface's own.
  Gk_Span inner = _span;
  inner.apply(_map.inverse());
  Gk_ApproxInfo const request{Gk_Def::FuzzPos};
  Gk_BSSurface3Def const spline(surface->bspline(inner, &request, &_approxInfo));

  _span = spline.net().span();
  _span.apply(_map);
  doCallback(spline, true);
}

void Gk_SurfaceCallback3::enterWrapper(Gk_BiLinMap const& wrapperMap, bool forward) {
  _map.compose(wrapperMap, false);
  _sense = _sense == forward;
}
