#pragma once

#include "kova/surfaces/offset/gk_offsetsurface.h"

namespace kova {

/// `Gk_OffsetSurface3::invert`: Newton's iteration on the offset from the reference's foot. Where the reference is a
/// B-spline surface, the answer keeps to its rectangle, with periodic directions folded; where it is not the point
/// itself, a search by branch and bound over the reference's pieces for the nearest point of the offset, within
/// `FuzzPos`, and within the budget of the inversion on a net. It never ends farther than the first answer kept to the
/// rectangle. `target` is a copy, since the caller's may be an entry of `frame`.
KOVAPoint2D invertOnOffset(Gk_OffsetSurface3 const& offset, KOVAPoint3D target, Gk_Flat3* frame);

}  // namespace kova
