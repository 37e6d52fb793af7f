#pragma once

#include "kova/foundation/control_item.h"
#include "kova/foundation/gk_tridiagsys.h"

/// Multiplies by a tri-diagonal matrix, and solves for it, with weighted points or whole rows as the unknowns.
///
/// Weights take part like any coordinate. Each operation is linear in the number of rows and gives as many items as
/// it was given, sharing nothing with them. Items beyond the rows of the matrix come back as zero points or empty
/// rows; so do all, if there are too few. Nothing is pivoted, and no pivot is tested.
///
/// The three bands are laid out as in `Gk_TriDiagSys`. The caller keeps them of one length; they are never written.
template <class Item>
struct KOVATriDiagSolverOf {
  using Sequence = kova::SequenceOf<Item>;  ///< The polygon of points or the net of rows.

  KOVADynamicArray<double> upper;     ///< The band above the diagonal.
  KOVADynamicArray<double> diagonal;  ///< The diagonal, with an entry for each row.
  KOVADynamicArray<double> lower;     ///< The band below the diagonal.

  /// The solver that shares the bands of `system`.
  static KOVATriDiagSolverOf of(Gk_TriDiagSys const& system) {
    return {system.upper(), system.diagonal(), system.lower()};
  }

  /// The product of the matrix with `x`. The two corner entries count only if `periodic` is set.
  Sequence apply(Sequence const& x, bool periodic) const;
  /// The items whose product with the matrix, open or cyclic, is `b`.
  Sequence solve(Sequence const& b, bool periodic) const;
  /// Replaces `items`, of which there must be one for each row, by what `solve` gives for them.
  void solveInPlace(Sequence& items, bool periodic) const;
  /// The items whose product with the cyclic matrix is `b`.
  Sequence solve_corner(Sequence const& b) const { return solve(b, true); }
};

extern template struct KOVATriDiagSolverOf<KOVAWeightPoint2D>;
extern template struct KOVATriDiagSolverOf<KOVAWeightPoint3D>;
extern template struct KOVATriDiagSolverOf<KOVAPolygonWeight3D>;

using KOVATriDiagSolverWeightPoint2D = KOVATriDiagSolverOf<KOVAWeightPoint2D>;      ///< Solves for 2D points.
using KOVATriDiagSolverWeightPoint3D = KOVATriDiagSolverOf<KOVAWeightPoint3D>;      ///< Solves for 3D points.
using KOVATriDiagSolverPolygonWeight3D = KOVATriDiagSolverOf<KOVAPolygonWeight3D>;  ///< Solves for rows of a net.
