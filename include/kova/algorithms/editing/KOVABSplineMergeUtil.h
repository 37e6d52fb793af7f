#pragma once

#include "kova/algorithms/editing/KOVABSpline.h"

/// Joins two B-spline curves that meet end to end.
template <int Dim>
class KOVABSplineMergeUtilOf {
 public:
  using Curve = KOVABSplineOf<Dim>;  ///< The curves that it joins.

  /// Holds deep copies. The weights at the ends of the curves must not be 0.
  KOVABSplineMergeUtilOf(Curve const& first, Curve const& second) : _first(first.Copy()), _second(second.Copy()) {}

  /// The two curves as one, clamped, of the higher degree, and with a joint of full multiplicity.
  ///
  /// `inOrder` says that the second curve follows the first. Otherwise the first of these pairs of ends that meets
  /// within `tolerance` decides, and the held copy of the first curve stays reversed if it had to be:
  ///
  /// | first curve  | second curve   | result                 |
  /// |--------------|----------------|------------------------|
  /// | start        | end            | second, first          |
  /// | end          | end            | second, first reversed |
  /// | start        | start          | first reversed, second |
  /// | end, or none | start, or none | first, second          |
  ///
  /// The first curve keeps its parameters and the second its weights. The joint lies midway between the two ends,
  /// however far apart they are. A result whose own ends meet is flagged periodic. It is the empty curve if either
  /// curve is inconsistent, or cannot be raised to the degree of the other.
  Curve merge(bool inOrder, double tolerance);

 private:
  Curve _first;
  Curve _second;
};

extern template class KOVABSplineMergeUtilOf<2>;
extern template class KOVABSplineMergeUtilOf<3>;

using KOVABSplineMergeUtil2D = KOVABSplineMergeUtilOf<2>;  ///< Joins curves in the plane.
using KOVABSplineMergeUtil3D = KOVABSplineMergeUtilOf<3>;  ///< Joins curves in space.
