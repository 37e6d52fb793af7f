/*
 * Answers questions about control polygons and nets: whether the points lie in a plane, whether
 * they all coincide, and whether their weights make the shape rational. Planarity first finds a
 * normal from a few points and then tests every edge against it. The weight tests compare within a
 * fixed tolerance and treat empty input as rational.
 */
#include "kova/foundation/gk_polygonutil.h"

#include <algorithm>
#include <cmath>

#include "kova/base/gk_def.h"
#include "kova/base/gk_func.h"

#include "foundation/spread.h"

namespace {

/// The normal, of no particular length, of the plane through the ends and the middle of the first `count` points.
/// Where these three are collinear, the point farthest from their line stands in for the middle.
KOVAPoint3D planeNormal(KOVAPolygon3D const& polygon, int count, double tolerance) {
  auto const normalThrough = [&](KOVAPoint3D const& middle) {
    // The cross product vanishes when the middle lies on the line through the two ends, and its
    // length grows with the distance from that line.
    return cross(middle - polygon[0], polygon[count - 1] - middle);
  };
  KOVAPoint3D normal = normalThrough(polygon[count / 2]);
  if (normal.Length() >= tolerance) return normal;
  for (KOVAPoint3D const& point : polygon) {
    KOVAPoint3D const candidate = normalThrough(point);
    if (candidate.squaredLength() > normal.squaredLength()) normal = candidate;
  }
  return normal;
}

bool differ(double weight, double other) { return !Gk_Func::equal(weight, other, Gk_Def::FuzzReal); }

template <class Polygon>
bool someWeightDiffers(Polygon const& polygon, double weight) {
  return std::any_of(polygon.begin(), polygon.end(),
                     [weight](auto const& point) { return differ(point.GetWeight(), weight); });
}

}  // namespace

void Gk_PolygonUtil::checkPlanarity(KOVAPoint3D& normal, bool& planar, KOVAPolygon3D const& polygon, double tolerance) {
  int const count = kova::wellSpreadCount(polygon, tolerance);
  // A count of 0 is reported as planar with a zero normal, so callers must not take planar to mean
  // that a direction exists.
  if (count == 0) {
    normal = KOVAPoint3D();
    planar = true;
    return;
  }
  normal = planeNormal(polygon, count, tolerance);
  // No point lies far enough from the line through the ends to fix a plane, so the answer is not
  // planar.
  if (normal.Length() < tolerance) {
    planar = false;
    return;
  }
  KOVAPoint3D const unit = normal.Normalize();
  auto const leavesPlane = [&](KOVAPoint3D const& a, KOVAPoint3D const& b) {
    // Measures how far an edge rises along the unit normal. The tolerance applies to each edge by
    // itself, not to the distance from one common plane.
    return std::abs(unit * (b - a)) > tolerance;
  };
  planar = std::adjacent_find(polygon.begin(), polygon.end(), leavesPlane) == polygon.end();
  normal = planar ? unit : KOVAPoint3D();
}

bool Gk_PolygonUtil::isCollapsed(KOVAPolygon const& polygon, double tolerance) {
  for (int i = 1; i < polygon.size(); ++i)
    if (!polygon.GetPoint(i).IsWithinTolerance(polygon.GetPoint(i - 1), tolerance)) return false;
  // Only neighbours are compared, and a polygon of no points or one counts as collapsed.
  return true;
}

bool Gk_PolygonUtil::checkRationality(KOVAPolygonWeight3D const& polygon) {
  // Here the reference weight is 1, so equal weights of 2 count as rational; the 2D overload
  // compares with the first weight and calls them not rational.
  return polygon.empty() || someWeightDiffers(polygon, 1);
}

bool Gk_PolygonUtil::checkRationality(KOVAPolygonWeight2D const& polygon) {
  return polygon.empty() || someWeightDiffers(polygon, polygon[0].GetWeight());
}

template <int Dim>
bool Gk_PolygonUtil::checkRationality(KOVAPolygonNetOf<Dim> const& net) {
  if (net.columnCount() == 0) return true;
  // Compares each row with row 0, so only changes from row to row count. Two rows with the weights
  // 1, 2 give false here but true in checkCrossRationality, which looks along each row.
  for (int i = 1; i < net.size(); ++i)
    for (int j = 0; j < net[i].size(); ++j)
      if (differ(net[i][j].GetWeight(), net[0][j].GetWeight())) return true;
  return false;
}

template <int Dim>
bool Gk_PolygonUtil::checkCrossRationality(KOVAPolygonNetOf<Dim> const& net) {
  return net.columnCount() == 0 || std::any_of(net.begin(), net.end(), [](auto const& row) {
           return !row.empty() && someWeightDiffers(row, row[0].GetWeight());
         });
}

// The templates are defined in this source file, so each dimension used elsewhere needs its
// instantiation here.
template bool Gk_PolygonUtil::checkRationality(KOVAPolygonNetWeight2D const&);
template bool Gk_PolygonUtil::checkRationality(KOVAPolygonNetWeight3D const&);
template bool Gk_PolygonUtil::checkCrossRationality(KOVAPolygonNetWeight2D const&);
template bool Gk_PolygonUtil::checkCrossRationality(KOVAPolygonNetWeight3D const&);
