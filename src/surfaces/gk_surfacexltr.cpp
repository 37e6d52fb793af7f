/*
 * Rebuilds a wrapped surface from the definition that a traversal delivers. Each overload turns
 * its definition into a base surface, and `wrap` puts the parameter map and the combined sense on
 * it.
 */
#include "kova/surfaces/gk_surfacexltr.h"

#include "surfaces/surface_from.h"

using kova::surfaceFrom;

void Gk_SurfaceXltr::doCallback(Gk_Plane3Def const& plane, bool sense) { wrap(surfaceFrom(plane), sense); }
void Gk_SurfaceXltr::doCallback(Gk_BSSurface3Def const& spline, bool sense) { wrap(surfaceFrom(spline), sense); }
void Gk_SurfaceXltr::doCallback(Gk_Ellipsoid3Def const& ellipsoid, bool sense) { wrap(surfaceFrom(ellipsoid), sense); }
void Gk_SurfaceXltr::doCallback(Gk_Cone3Def const& cone, bool sense) { wrap(surfaceFrom(cone), sense); }
void Gk_SurfaceXltr::doCallback(Gk_Torus3Def const& torus, bool sense) { wrap(surfaceFrom(torus), sense); }
void Gk_SurfaceXltr::doCallback(Gk_SpunSurface3Def const& spun, bool sense) { wrap(surfaceFrom(spun), sense); }
void Gk_SurfaceXltr::doCallback(Gk_SweptSurface3Def const& swept, bool sense) { wrap(surfaceFrom(swept), sense); }
void Gk_SurfaceXltr::doCallback(Gk_OffsetSurface3Def const& offset, bool sense) { wrap(surfaceFrom(offset), sense); }

void Gk_SurfaceXltr::wrap(Gk_BaseSurface3Handle const& surface, bool sense) {
  // Equal flags give a forward surface, so two reversals cancel: false and false yield true.
  _result = Gk_Surface3::Create(surface, _sense == sense, _map);
}
