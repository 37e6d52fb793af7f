#pragma once

#include <functional>
#include <vector>

#include "kova/foundation/KOVABSplineNetDef3D.h"

/// Clamped knots with simple inner breaks at these values.
Gk_Partition clamped(int degree, std::vector<double> const& values);
/// Clamped knots of `spanCount` equal spans over [0, 1].
Gk_Partition even(int degree, int spanCount);

/// The net whose control points are `shape(s, t)`, with weights `weight(s, t)`, for s and t in equal steps from 0 to 1.
KOVABSplineNetDef3D netOf(
    Gk_Partition const& u, Gk_Partition const& v, std::function<KOVAPoint3D(double, double)> const& shape,
    std::function<double(double, double)> const& weight = [](double, double) { return 1; });
/// The net of these rows of Cartesian points, all of weight 1: row i holds the points of the i-th value of u. It is
/// periodic along v where `isVPeriodic`, and along u where `isUPeriodic`.
KOVABSplineNetDef3D netOfRows(Gk_Partition const& u, Gk_Partition const& v,
                              std::vector<std::vector<KOVAPoint3D>> const& points, bool isVPeriodic = false,
                              bool isUPeriodic = false);
