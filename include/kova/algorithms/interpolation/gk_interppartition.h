#pragma once

#include "kova/foundation/gk_partition.h"
#include "kova/foundation/gk_tridiagsys.h"

/// The knots of a cubic interpolation, with the layout of its data and its collocation system.
///
/// Each break of the domain is a *node*, counted from 0, at which the curve passes through a point. The data items
/// follow each other node by node as [minus tangent] point [plus tangent]: a double break has the minus (left)
/// tangent, and a triple break has both. The first node has no minus tangent and the last no plus (right) tangent, so
/// the multiplicities 3, 1, 3 ask for: point, start tangent, point, end tangent, point.
///
/// Only cubic knots with triple ends, and no higher multiplicity inside, have a system that fits the data. The tables
/// are made once: they survive a change of parameter, but no other change of the knots. Copies share all storage.
class Gk_InterpPartition : public Gk_Partition {
 public:
  /// No knots, no nodes and no rows.
  Gk_InterpPartition() = default;
  /// Shares the breaks of `knots`. The tables are the same for either flag.
  Gk_InterpPartition(Gk_Partition const& knots, bool periodic);

  /// The interpolation partition of the reversed knots, which shares nothing with this one.
  [[nodiscard]] Gk_InterpPartition reversed() const;

  /// The number of nodes.
  int nodeCount() const { return _dataIndex.size(); }
  /// The number of data items.
  int itemCount() const { return _dataIndex.empty() ? 0 : _dataIndex.back() + 1; }
  /// For each node, the position of its point among the data items.
  KOVADynamicArray<int> const& dataIndex() const { return _dataIndex; }
  /// The matrix that takes control points to data items.
  Gk_TriDiagSys const& triDiagSys() const { return _triDiagSys; }

  /// The break of `node`.
  Gk_BreakPt const& breakOf(int node) const { return (*this)[_firstBreak + node]; }
  /// Whether a tangent precedes the point of `node`.
  bool hasMinusTangent(int node) const { return node != 0 && breakOf(node).multiplicity > 1; }
  /// Whether a tangent follows the point of `node`.
  bool hasPlusTangent(int node) const { return node != nodeCount() - 1 && breakOf(node).multiplicity > 2; }

 private:
  int _firstBreak = 0;
  KOVADynamicArray<int> _dataIndex;
  Gk_TriDiagSys _triDiagSys;
};
