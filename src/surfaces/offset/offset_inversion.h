#pragma once

#include <array>
#include <optional>

#include "kova/foundation/KOVABSplineNetDef3D.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

namespace kova {

/// `Gk_OffsetSurface3::invert`: Newton's iteration on the offset from the reference's foot. Where the reference is a
/// B-spline surface, the answer keeps to its rectangle, with periodic directions folded; where it is not the point
/// itself, a search by branch and bound over the reference's pieces for the nearest point of the offset, within
/// `FuzzPos`, and within the budget of the inversion on a net. It never ends farther than the first answer kept to the
/// rectangle. `target` is a copy, since the caller's may be an entry of `frame`.
KOVAPoint2D invertOnOffset(Gk_OffsetSurface3 const& offset, KOVAPoint3D target, Gk_Flat3* frame);

/// The second derivatives along uu, uv and vv of the points P + e N of `net` at `uv`, for e = `distance` and N the unit
/// normal of Pu × Pv, from the net's derivatives up to the third order; none where Pu × Pv vanishes. An evaluation of
/// the offset leaves the net's second derivatives in its frames, since its own take the third ones.
std::optional<std::array<KOVAPoint3D, 3>> offsetSecondDerivatives(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv,
                                                                  double distance);

/// The least of 2 g·x + x'Q x over the rectangle where each coordinate k of x lies between `steps[k][0]` and
/// `steps[k][1]`, which holds 0, for g = `slope` and Q = `matrix` (xx, xy, yy), which need not be positive: at most 0,
/// and not a number where any term is none or infinite, or the form's value at a place that decides overflows.
double leastOfQuadratic(KOVAPoint2D const& slope, std::array<double, 3> const& matrix,
                        std::array<std::array<double, 2>, 2> const& steps);

}  // namespace kova
