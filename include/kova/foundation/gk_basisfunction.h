#pragma once

#include "kova/base/KOVAMatrix.h"
#include "kova/foundation/gk_partition.h"

/// The B-spline basis of a knot partition.
///
/// It shares the partition's knots and never writes them: a break within the tolerance of the parameter is taken to
/// lie at the parameter for that one evaluation. Outside the domain the first or the last span is continued.
///
/// `span`, unless null, receives the flat index L of the knot at which the parameter's span starts. Basis function i
/// of the p + 1 that are returned goes with control point L - p + 1 + i.
class Gk_BasisFunction : public Gk_Partition {
 public:
  /// The basis of `knots`, of their degree.
  explicit Gk_BasisFunction(Gk_Partition const& knots) : Gk_Partition(knots) {}

  /// The break at which the span of `t` starts, from `begin()` to `end()` - 1.
  int findSpan(double t) const;
  /// The values of the basis functions that act at `t`.
  KOVADynamicArray<double> basisFunctions(double t, int* span) const;
  /// Element (k, i) is the k-th derivative of basis function i at `t`, for k from 0 to `n`.
  KOVAMatrixOfdouble derivBasisFunctions(double t, int n, int* span) const;
};
