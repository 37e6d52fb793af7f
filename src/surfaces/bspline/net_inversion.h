#pragma once

#include <array>
#include <span>

#include "kova/foundation/gk_bilinmap.h"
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
/// none, a cell that would go last is left unseen. On the stack, an inversion takes at most some 41 KB: room for the
/// waiting cells (64 bytes each, 12 KB), for one Bezier patch of up to degree 15 each way that is kept (8 KB), and
/// either for a second one and the Cartesian points of one while they are measured (14 KB), or for a descent and its
/// evaluations, a pole's included (17 KB).
constexpr int maxPieces = 1024;
constexpr int maxDescents = 64;
constexpr int maxWaiting = 192;

/// A place of a grid over a rectangle that lies no farther from a target than any place next to it, and its distance.
struct Valley {
  KOVAPoint2D uv;
  double distance;
};
/// The most places along each axis of such a grid, and the most valleys kept: the nearest.
constexpr int maxGridPlaces = 40;
constexpr int maxValleys = 8;

/// The valleys of the grid of `places`, at most `maxGridPlaces` along each axis, over `surface`, the nearest first, in
/// `valleys`; returns how many. A grid laid in a net's parameters over a surface that maps them has the map in
/// `toSurface`, and the valleys come in the surface's parameters.
int valleysOf(Gk_BaseSurface3 const& surface, std::array<std::span<double const>, 2> const& places,
              Gk_BiLinMap const* toSurface, KOVAPoint3D const& target, std::array<Valley, maxValleys>& valleys);

/// The nearest foot that descents from `valleys` find within `limits`. Where u and v all but run alike, a descent can
/// crawl a long way in tiny steps, where Newton's steps, free to go uphill for a while, reach the foot: each start
/// takes the nearer of the two.
Foot footFromValleys(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, std::span<Valley const> valleys,
                     ParameterLimits const& limits);

/// `Gk_BSSurface3::invert`: Newton's iteration from a guess made on the control net; where that does not find the
/// point, a search by branch and bound for the nearest one, within `FuzzPos` / 2, and within the budget above.
/// `target` is a copy, since the caller's may be an entry of `frame`.
///
/// What the budget can cost: where it runs out, a nearer foot than the answer may lie in a cell not yet looked at. What
/// it can never cost: the search answers the best foot it has seen, and where it ran out, the local search runs as
/// well, within a budget of its own (see `localFootOnNet`: 4,096 cells and 512 descents at most), and the nearer of the
/// two answers stands. So the answer is never farther than that of `localFootOnNet`, beyond `FuzzPos` / 2, and a point
/// of the surface inverts to itself unless both budgets run out first, as where the weights pass through zero in span
/// after span.
KOVAPoint2D invertOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D target, Gk_Flat3* frame);

}  // namespace kova
