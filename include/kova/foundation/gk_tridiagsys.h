#pragma once

#include "kova/base/KOVADynamicArray.h"
#include "kova/foundation/gk_partition.h"

/// A tri-diagonal matrix: the collocation system of cubic interpolation at the breaks of a partition.
///
/// Row k states data(k) = lower[k]·X(k − 1) + diagonal[k]·X(k) + upper[k]·X(k + 1) for the control points X. In a
/// cyclic system the first row's `lower` belongs to the last unknown, and the last row's `upper` to the first. A
/// *unit row* (0, 1, 0) stands for a data item that is a control point already. Copies share their rows.
class Gk_TriDiagSys {
 public:
  /// No rows.
  Gk_TriDiagSys() = default;
  /// One row for each control point of a cubic on `knots`, the same for either flag. Knots of another degree, or whose
  /// first or last break is not triple, give no rows.
  Gk_TriDiagSys(Gk_Partition const& knots, bool periodic);

  /// Appends a row.
  void addEquation(double lower, double diagonal, double upper);

  int size() const { return _diagonal.size(); }                           ///< The number of rows.
  KOVADynamicArray<double> const& upper() const { return _upper; }        ///< The band above the diagonal.
  KOVADynamicArray<double> const& diagonal() const { return _diagonal; }  ///< The diagonal.
  KOVADynamicArray<double> const& lower() const { return _lower; }        ///< The band below the diagonal.

  /// Writes a line for each row, indented like a staircase. Returns true.
  bool debug(KOVAStreamFormatter& out) const;

 private:
  KOVADynamicArray<double> _upper;
  KOVADynamicArray<double> _diagonal;
  KOVADynamicArray<double> _lower;
};
