#include "kova/algorithms/search/KOVABSplineUtil.h"

#include "foundation/polygon_location.h"

namespace {

/// The place on `polygon` nearest to `point`, always on a segment if there is one: the last control point is the end
/// of the last segment, and a polygon without length answers with its start.
template <int Dim>
kova::PolygonLocation locate(KOVAPolygonOf<KOVAWeightPointOf<Dim>> const& polygon, KOVAPointOf<Dim> const& point,
                             KOVAWeightPointOf<Dim>* location) {
  auto const pointAt = [points = polygon.data()](int i) -> auto const& { return points[i]; };
  kova::PolygonLocation place = kova::nearestLocation(polygon.size(), pointAt, point);
  if (place.index < 0) {
    if (location && !polygon.empty()) *location = polygon.front();
    return {0, 0};
  }
  if (place.index == polygon.size() - 1) place = {place.index - 1, 1};
  if (location) *location = (1 - place.ratio) * polygon[place.index] + place.ratio * polygon[place.index + 1];
  return place;
}

}  // namespace

template <int Dim>
double KOVABSplineUtilOf<Dim>::guessKnotValue(KOVABSplineDefOf<Dim> const& curve, Point const& point,
                                              WeightPoint* location) {
  kova::PolygonLocation const place = locate(curve.controlPoints(), point, location);
  return curve.knots().guessKnotCPData(place.index, place.ratio);
}

template <int Dim>
double KOVABSplineUtilOf<Dim>::findKnotToInsert(Point const& point, WeightPoint* location) const {
  kova::PolygonLocation const place = locate(_curve.controlPoints(), point, location);
  return _curve.knots().knotToInsert(place.index, place.ratio);
}

template class KOVABSplineUtilOf<2>;
template class KOVABSplineUtilOf<3>;
