/*
 * Answers questions of position about one polygon in 2D or 3D, handing the collapse test to
 * `Gk_PolygonUtil` and the search to `kova::nearestLocation`.
 */
#include "kova/foundation/KOVATPolygonUtil.h"

#include "kova/foundation/gk_polygonutil.h"

#include "foundation/polygon_location.h"

template <int Dim>
bool KOVATPolygonUtilOf<Dim>::isCollapsed(Polygon const& polygon, double tolerance) {
  return Gk_PolygonUtil::isCollapsed(polygon, tolerance);
}

// Negative where `p` lies before the start of leg `i`; point `i + 1` has to exist.
template <int Dim>
double KOVATPolygonUtilOf<Dim>::intrvlDotPoint(int i, Point const& p) const {
  Point const start = _polygon[i].GetCoords();
  return (_polygon[i + 1].GetCoords() - start) * (p - start);
}

template <int Dim>
int KOVATPolygonUtilOf<Dim>::findLocation(Point const& p, double* ratio, double* distance) const {
  auto const pointAt = [points = _polygon.data()](int i) { return points[i]; };
  kova::PolygonLocation const nearest = kova::nearestLocation(_polygon.size(), pointAt, p);
  // A negative index goes back at once, and `ratio` and `distance` keep what the caller had in
  // them.
  return nearest.index < 0 ? nearest.index : nearest.deliver(ratio, distance);
}

template class KOVATPolygonUtilOf<2>;
template class KOVATPolygonUtilOf<3>;
