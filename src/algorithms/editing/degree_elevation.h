#pragma once

#include <span>
#include <vector>

#include "kova/foundation/control_item.h"
#include "kova/foundation/gk_partition.h"

namespace kova {

/// Finds what each control point of a clamped spline contributes to those of the same spline one degree higher.
///
/// A control point is the blossom of the spline at its knots, and the blossom of degree p + 1 is the mean of the p + 1
/// blossoms of degree p that leave one argument out. All of them come from a single run of the basis recurrence, fed
/// one argument at each level (Cohen, Lyche and Schumaker). The arguments are consecutive knots of a refinement, so
/// every term is exactly zero or positive: nothing cancels, however close the knots and however high the degree.
class ElevationShares {
 public:
  /// `knots` must outlive this object.
  explicit ElevationShares(Gk_Partition const& knots)
      : _knots(knots.flatKnots()), _degree(knots.degree()), _leading(_degree + 1), _omitting(_degree + 1) {}

  /// The shares of the control points `span` - p + 1 to `span` + 1 in the blossom at the p + 1 `arguments`. `span` is
  /// the flat index at which the old span starts that holds the knot before the arguments.
  std::span<double const> at(int span, std::span<double const> arguments);

 private:
  void advance(std::vector<double>& shares, int span, int level, double argument) const;

  std::span<double const> _knots;
  int _degree;
  std::vector<double> _leading;   ///< At level k, the blossom at the first k arguments.
  std::vector<double> _omitting;  ///< The sum of the blossoms at all but one of the first k + 1.
};

/// The control points, on the `raised` knots, of the clamped spline that `points` give on `knots`.
template <class Sequence>
Sequence elevatedPoints(Sequence const& points, Gk_Partition const& knots, Gk_Partition const& raised) {
  int const p = knots.degree();
  ElevationShares elevation(knots);
  Sequence elevated;
  elevated.reserve(raised.pointCount());
  elevated.add(ownCopy(points.front()));
  for (int b = 0; b + 1 < knots.breakCount(); ++b) {
    int const span = knots.knotIndex(b);
    for (int copy = 0; copy < raised.multiplicity(b); ++copy) {
      std::span<double const> const shares = elevation.at(span, raised.flatKnots().subspan(elevated.size(), p + 1));
      auto point = scaled(shares[p], points[span + 1]);
      for (int j = 0; j < p; ++j)
        if (shares[j] != 0) point = blend(1.0, point, shares[j], points[span - p + 1 + j]);
      elevated.add(point);
    }
  }
  return elevated;
}

}  // namespace kova
