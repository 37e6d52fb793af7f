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

/// A surface of any kind, within up to three wrappers, bounds and offsets. It may share the storage of `net` or
/// `curve`.
Gk_BaseSurface3Handle makeSurface(Input& in, KOVABSplineNetDef3D const& net, KOVABSplineDef3D const& curve);

/// A rectangle in or around the one in which `surface` has its shape.
Gk_Span rectangleOn(Input& in, Gk_BaseSurface3 const& surface, Gk_Span const& fallback);
