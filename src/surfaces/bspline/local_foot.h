#pragma once

#include "kova/surfaces/bspline/gk_bssurface.h"

namespace kova {

/// The local search for a foot of `target` on a B-spline surface: Newton's iteration from a guess made on the control
/// net, then a search that halves the rectangle depth first round the places within half the distance of the best foot,
/// and descends from them. It finds the points of the surface, but for a point off the surface its foot need not be the
/// nearest. Its cost has a ceiling: 4,096 cells in all, of which a span takes at most 512, and fewer once a span has
/// used its share up, as where the weights pass through zero; a descent from the middle of each span, 256 at most, and
/// within spans up to 256 from middles of cells nearer than the best foot, beyond which such a middle itself becomes
/// the foot. Inversion answers no farther than this, beyond `FuzzPos` / 2.
KOVAPoint2D localFootOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D const& target);

}  // namespace kova
