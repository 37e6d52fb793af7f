/*
 * Finds where each node's point sits in the interpolation data, leaving a slot before or after it
 * for each tangent the knots ask for.
 */
#include "kova/algorithms/interpolation/gk_interppartition.h"

Gk_InterpPartition::Gk_InterpPartition(Gk_Partition const& knots, bool periodic)
    : Gk_Partition(knots), _triDiagSys(knots, periodic) {
  if (degree() < 1 || n_knots() < degree()) return;
  _firstBreak = begin();
  _dataIndex = KOVADynamicArray<int>(end() - _firstBreak + 1, 0);
  // Three nodes with tangents at the two ends only get the indices 0, 2 and 4.
  for (int node = 0, item = 0; node < nodeCount(); ++node) {
    if (hasMinusTangent(node)) ++item;
    _dataIndex[node] = item++;
    if (hasPlusTangent(node)) ++item;
  }
}

Gk_InterpPartition Gk_InterpPartition::reversed() const {
  Gk_Partition knots = Copy();
  knots.reverse();
  return {knots, false};
}
