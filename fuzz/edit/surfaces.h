#pragma once

#include "kova/curves/KOVAEllipse.h"
#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_plane.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"

#include "fuzz/support/input.h"

// Valid surfaces that are given by a formula, round or elliptic.
Gk_Plane3Def makePlane(Input& in);
Gk_Cone3Def makeCone(Input& in);
Gk_Ellipsoid3Def makeEllipsoid(Input& in);
/// Spins `curve`, a line or an ellipse.
Gk_SpunSurface3Def makeSpun(Input& in, KOVABSplineDef3D const& curve);

/// A surface, and the rectangle in which it has its shape: its periods, its knots, or a part of what has no bounds.
struct PlacedSurface {
  Gk_BaseSurface3Handle surface;
  Gk_Span home;

  /// A rectangle in or around `home`.
  Gk_Span rectangle(Input& in) const { return {in.interval(home[0]), in.interval(home[1])}; }
};

/// A surface of any kind, in up to three wrappers, bounds and offsets. It may share the storage of `net` or `curve`.
PlacedSurface makeSurface(Input& in, KOVABSplineNetDef3D const& net, KOVABSplineDef3D const& curve);
