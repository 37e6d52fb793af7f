#pragma once

#include "kova/surfaces/bspline/gk_bssurface.h"

#include "surfaces/newton_foot.h"

namespace kova {

/// The net's rectangle, with its periodic directions.
inline ParameterLimits limitsOf(KOVABSplineNetDef3D const& net) {
  return {net.span(), {net.isUPeriodic(), net.isVPeriodic()}};
}

/// `Gk_BSSurface3::invert`: Newton's iteration from a guess made on the control net, and a search by subdivision
/// where that does not find the point. `target` is a copy, since the caller's may be an entry of `frame`.
KOVAPoint2D invertOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D target, Gk_Flat3* frame);

}  // namespace kova
