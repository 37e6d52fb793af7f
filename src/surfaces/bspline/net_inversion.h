#pragma once

#include "kova/surfaces/bspline/gk_bssurface.h"

#include "surfaces/newton_foot.h"

namespace kova {

/// The net's rectangle, with its periodic directions.
inline ParameterLimits limitsOf(KOVABSplineNetDef3D const& net) {
  return {net.span(), {net.isUPeriodic(), net.isVPeriodic()}};
}

/// The work that one inversion may do beyond its first foot: cells of the rectangle looked at (each the Bezier patch
/// of a piece of one span, or the control points of several spans), and descents to a foot. Of the cells, at most
/// `maxWaiting` wait at once: with fewer than two places left, the search deepens the cell it took last, and with
/// none, it ends as if its budget were spent. On the stack, an inversion takes some 64 KB in all: room for three
/// Bezier patches of up to degree 15 each way (8 KB each), and for their Cartesian points while one is measured (6 KB),
/// 72 bytes a waiting cell (18 KB), and the evaluations and descents.
constexpr int maxPieces = 1024;
constexpr int maxDescents = 64;
constexpr int maxWaiting = 256;

/// `Gk_BSSurface3::invert`: Newton's iteration from a guess made on the control net; where that does not find the
/// point, a search by branch and bound for the nearest one, within `FuzzPos`, and within the budget above.
/// `target` is a copy, since the caller's may be an entry of `frame`.
KOVAPoint2D invertOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D target, Gk_Flat3* frame);

}  // namespace kova
