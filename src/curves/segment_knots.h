#pragma once

#include "kova/foundation/gk_partition.h"

namespace kova {

/// The knots of degree 1 at the two ends of `domain`.
inline Gk_Partition segmentKnots(Gk_Domain const& domain) {
  Gk_Partition knots(1, Gk_Def::FuzzKnot);
  knots.insert(domain.low(), 1);
  knots.insert(domain.high(), 1);
  return knots;
}

}  // namespace kova
