#pragma once

#include "kova/foundation/KOVAPolygon.h"

/// Locates points on a weighted polygon. All distances are Cartesian.
template <int Dim>
class KOVATPolygonUtilOf {
 public:
  using Point = KOVAPointOf<Dim>;                         ///< What is located.
  using Polygon = KOVAPolygonOf<KOVAWeightPointOf<Dim>>;  ///< What it is located on.

  /// Shares the points of `polygon`.
  explicit KOVATPolygonUtilOf(Polygon const& polygon) : _polygon(polygon) {}

  /// Whether every point lies within `tolerance` of the one before it.
  static bool isCollapsed(Polygon const& polygon, double tolerance);

  /// The dot product of segment `i` with the vector from its start to `p`.
  double intrvlDotPoint(int i, Point const& p) const;

  /// Finds the place on the polygon that is nearest to `p`, and returns the index i of the point at or before it.
  ///
  /// That place is the homogeneous blend of the points i and i + 1 at `*ratio`, and lies `*distance` from `p`; either
  /// pointer may be null. Of equally near places the first is taken. Segments without length are passed over; if there
  /// is no other, the result is -1 and nothing is written.
  int findLocation(Point const& p, double* ratio, double* distance) const;

 private:
  Polygon _polygon;
};

extern template class KOVATPolygonUtilOf<2>;
extern template class KOVATPolygonUtilOf<3>;

using KOVATPolygonUtil2D = KOVATPolygonUtilOf<2>;  ///< Locates points on a polygon in the plane.
using KOVATPolygonUtil3D = KOVATPolygonUtilOf<3>;  ///< Locates points on a polygon in space.
