#pragma once

#include "kova/foundation/control_item.h"
#include "kova/foundation/gk_tridiagsys.h"

/// Multiplies by a tri-diagonal matrix, and solves for it, with weighted points or whole rows as the unknowns.
///
/// Weights take part like any coordinate. Each operation is linear in the number of rows and returns as many items as
/// it was given, sharing nothing with them. Items beyond the rows of the matrix come back as zero points or empty
/// rows; so do all, if there are too few. Nothing is pivoted, and no pivot is tested.
template <class Item>
class KOVATriDiagSolverOf {
 public:
  using Sequence = kova::SequenceOf<Item>;  ///< The polygon of points or the net of rows.

  /// Shares the rows of `system`, and never writes them.
  explicit KOVATriDiagSolverOf(Gk_TriDiagSys const& system) : _system(system) {}

  /// The product of the matrix with `x`. The two corner entries count only if `periodic` is set.
  Sequence apply(Sequence const& x, bool periodic) const;
  /// The items whose product with the matrix, open or cyclic, is `b`.
  Sequence solve(Sequence const& b, bool periodic) const;
  /// The items whose product with the cyclic matrix is `b`.
  Sequence solve_corner(Sequence const& b) const { return solve(b, true); }

 private:
  Gk_TriDiagSys _system;
};

extern template class KOVATriDiagSolverOf<KOVAWeightPoint2D>;
extern template class KOVATriDiagSolverOf<KOVAWeightPoint3D>;
extern template class KOVATriDiagSolverOf<KOVAPolygonWeight3D>;

using KOVATriDiagSolverWeightPoint2D = KOVATriDiagSolverOf<KOVAWeightPoint2D>;      ///< Solves for 2D points.
using KOVATriDiagSolverWeightPoint3D = KOVATriDiagSolverOf<KOVAWeightPoint3D>;      ///< Solves for 3D points.
using KOVATriDiagSolverPolygonWeight3D = KOVATriDiagSolverOf<KOVAPolygonWeight3D>;  ///< Solves for rows of a net.
