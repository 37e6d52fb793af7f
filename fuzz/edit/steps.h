#pragma once

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

#include "fuzz/support/input.h"

// The steps of a run. Each takes a valid spline, does one thing to it, requires the laws of that, and gives the spline
// with which the run may go on. The argument stays as it is.

/// An edit of the knots, the domain, the parameter or the control points.
template <int Dim>
KOVABSplineDefOf<Dim> edit(Input& in, KOVABSplineDefOf<Dim> const& curve);
KOVABSplineNetDef3D edit(Input& in, KOVABSplineNetDef3D const& net);

/// The conversion to power-basis pieces, operations on those, and the way back.
template <int Dim>
KOVABSplineDefOf<Dim> throughPieces(Input& in, KOVABSplineDefOf<Dim> const& curve);
KOVABSplineNetDef3D throughPieces(Input& in, KOVABSplineNetDef3D const& net);

/// Evaluation, inversion, snapping and export through a curve object and its wrappers.
template <int Dim>
KOVABSplineDefOf<Dim> throughObject(Input& in, KOVABSplineDefOf<Dim> const& curve);
/// The same for a surface that is made of the net, of the curve or of neither. Gives the net of that surface.
KOVABSplineNetDef3D throughSurface(Input& in, KOVABSplineNetDef3D const& net, KOVABSplineDef3D const& curve);

/// An iso-parametric line of the net.
KOVABSplineDef3D isoLine(Input& in, KOVABSplineNetDef3D const& net);
/// The image of the pcurve on the net, on a surface of another kind, or between two nets.
KOVABSplineDef3D lift(Input& in, KOVABSplineDef2D const& pcurve, KOVABSplineNetDef3D const& net);
