#pragma once

#include "kova/algorithms/search/KOVABSplineNetProximity3D.h"

namespace kova {

/// `KOVABSplineNetProximity3D::findClosestCV` without a copy of the net. Even a sharing copy changes reference counts,
/// which inversion has no time for.
void refineOnTriangles(KOVABSplineNetDef3D const& net, KOVAPoint3D const& target, Gk_PrxmtyNode& node);

}  // namespace kova
