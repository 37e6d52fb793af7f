#pragma once

#include "kova/surfaces/bspline/gk_bssurface.h"

namespace kova {

/// The local search for a foot of `target` on a B-spline surface: Newton's iteration from a guess made on the control
/// net, then a search that halves the rectangle depth first round the places within half the distance of the best
/// foot, and descends from them. It finds the points of the surface, but for a point off the surface its foot need not
/// be the nearest. It gives up a span after 4,000 cells, and fewer once a span has used them up, as where the weights
/// pass through zero. Inversion answers no farther than this, beyond `FuzzPos` / 2.
KOVAPoint2D localFootOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D const& target);

}  // namespace kova
