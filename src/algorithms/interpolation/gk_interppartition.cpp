#include "kova/algorithms/interpolation/gk_interppartition.h"

Gk_InterpPartition::Gk_InterpPartition(Gk_Partition const& knots, bool periodic)
    : Gk_Partition(knots), _triDiagSys(knots, periodic) {
  if (degree() < 1 || n_knots() < degree()) return;
  int const nodes = end() - begin() + 1;
  _dataIndex.reserve(nodes);
  for (int node = 0, item = 0; node < nodes; ++node) {
    if (hasMinusTangent(node)) ++item;
    _dataIndex.add(item++);
    if (hasPlusTangent(node)) ++item;
  }
}

Gk_InterpPartition Gk_InterpPartition::reversed() const {
  Gk_Partition knots = Copy();
  knots.reverse();
  return {knots, false};
}
