#pragma once

#include "kova/algorithms/search/KOVABSplineNetProximity3D.h"

namespace kova {

/// `KOVABSplineNetProximity3D::findClosestCV` on a net that is only lent, so that no sharer count changes.
void refineOnTriangles(KOVABSplineNetDef3D const& net, KOVAPoint3D const& target, Gk_PrxmtyNode& node);

}  // namespace kova
