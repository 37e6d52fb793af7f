#pragma once

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

#include "fuzz/support/input.h"

/// A valid curve, rational or not. Each end is clamped, partly clamped or unclamped, or the curve is periodic with a
/// seam of any multiplicity and a period that may be shorter than the degree. Spans may be very unequal, and control
/// points may coincide or lie in line.
template <int Dim>
KOVABSplineDefOf<Dim> makeCurve(Input& in);

/// A valid net with two such knot forms. It may have poles.
KOVABSplineNetDef3D makeNet(Input& in);
