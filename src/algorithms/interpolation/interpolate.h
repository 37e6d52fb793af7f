#pragma once

/// @file
/// Interpolation in one call, for the conversions that have samples but no derivatives.

#include <span>

#include "kova/foundation/KOVABSplineNetDef3D.h"

namespace kova {

/// The cubic knots with a break at each of the increasing `parameters`, triple at the ends. Empty for fewer than two.
Gk_Partition interpolationKnots(std::span<double const> parameters, int innerMultiplicity = 1);

/// The non-periodic spline on `knots` through `points`, one for each break, with every tangent that the knots ask for
/// estimated from them. Empty if the knots are not cubic with triple ends, or the count does not fit.
/// Points of weight 1 give control points of weight 1, exactly.
KOVABSplineDef3D interpolate(Gk_Partition const& knots, KOVAPolygonWeight3D const& points);
KOVABSplineDefPolygon3D interpolate(Gk_Partition const& knots, KOVAPolygonNetWeight3D const& rows);

/// The same without a copy: `points` become the control points of the result.
KOVABSplineDef2D interpolateInPlace(Gk_Partition const& knots, KOVAPolygonWeight2D& points);
KOVABSplineDef3D interpolateInPlace(Gk_Partition const& knots, KOVAPolygonWeight3D& points);

/// `interpolate` for a surface through `points[i][j]` at u break i and v break j. The twists are estimated too.
KOVABSplineNetDef3D interpolateNet(Gk_Partition const& uKnots, Gk_Partition const& vKnots,
                                   KOVAPolygonNetWeight3D const& points);

}  // namespace kova
