#pragma once

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_plane.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"
#include "kova/surfaces/kinds/gk_sweptsurface.h"
#include "kova/surfaces/kinds/gk_torus.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

/// @file
/// A new surface from a definition. It has a net of its own, and shares the curve or surface that the definition
/// refers to; its `clone` shares nothing.

namespace kova {

inline Gk_Plane3Handle surfaceFrom(Gk_Plane3Def const& plane) { return new Gk_Plane3(plane); }
inline Gk_BSSurface3Handle surfaceFrom(Gk_BSSurface3Def const& spline) {
  return new Gk_BSSurface3(spline.net().Copy());
}
inline Gk_Ellipsoid3Handle surfaceFrom(Gk_Ellipsoid3Def const& ellipsoid) { return new Gk_Ellipsoid3(ellipsoid); }
inline Gk_Cone3Handle surfaceFrom(Gk_Cone3Def const& cone) { return new Gk_Cone3(cone); }
inline Gk_Torus3Handle surfaceFrom(Gk_Torus3Def const& torus) { return new Gk_Torus3(torus); }
inline Gk_SpunSurface3Handle surfaceFrom(Gk_SpunSurface3Def const& spun) { return new Gk_SpunSurface3(spun); }
inline Gk_SweptSurface3Handle surfaceFrom(Gk_SweptSurface3Def const& swept) { return new Gk_SweptSurface3(swept); }
inline Gk_OffsetSurface3Handle surfaceFrom(Gk_OffsetSurface3Def const& offset) { return new Gk_OffsetSurface3(offset); }

}  // namespace kova
