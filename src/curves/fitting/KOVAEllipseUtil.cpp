/*
 * Fits a circle through the first, middle and last of a run of points and keeps it only if all the
 * points lie within tolerance. It also maps angles on an arc to a parameter built from half-angle
 * tangents.
 */
#include "kova/curves/fitting/KOVAEllipseUtil.h"

#include <cmath>

#include "kova/base/gk_errmgr.h"
#include "kova/curves/KOVALine.h"

#include "curves/fitting/fitting.h"
#include "foundation/spread.h"

namespace {

/// The longest arc, as an angle, that `mapAngle` maps in one piece.
constexpr double longestPiece = 1.5 * Gk_Def::KOVAPI;

KOVALineDef3D bisector(KOVAPoint3D const& from, KOVAPoint3D const& to, KOVAPoint3D const& normal) {
  // The cross product is perpendicular to the chord and lies in the circle's plane, so the centre
  // is on this line.
  return {from + 0.5 * (to - from), cross(to - from, normal)};
}

}  // namespace

KOVAEllipse3DHandle KOVAEllipseUtil::fitCircle(KOVAPolygon3D const& points, KOVASnapper3D* snapper) {
  double const tolerance = kova::fitTolerance(snapper);
  int const count = kova::wellSpreadCount(points, tolerance);
  if (count == 0) return {};

  KOVAPoint3D const& first = points[0];
  KOVAPoint3D const& middle = points[count / 2];
  KOVAPoint3D const& last = points[count - 1];
  KOVAPoint3D const normal = cross(middle - first, last - middle);
  // Nearly collinear points give almost no normal, and so no plane for the circle.
  if (!KOVA_CHECK(normal.Length() >= Gk_Def::FuzzPos)) return {};

  KOVAEllipse3DHandle const circle = fitCircle(normal.Normalize(), first, middle, last, snapper);
  return kova::passesThrough(*circle, points, tolerance) ? circle : KOVAEllipse3DHandle();
}

KOVAEllipse3DHandle KOVAEllipseUtil::fitCircle(KOVAPoint3D const& normal, KOVAPoint3D const& a, KOVAPoint3D const& b,
                                               KOVAPoint3D const& c, KOVASnapper3D* snapper) {
  KOVAPoint3D axis = normal;
  // The axis is snapped first because the bisectors and the minor axis are derived from it.
  if (snapper) snapper->snapUnitVector(&axis);
  KOVAPoint3D center = KOVALineDef3D::intersectPlanarLines(axis, bisector(a, b, axis), bisector(b, c, axis));
  if (snapper) snapper->snapPoint(&center);
  // The radius is measured to a, which therefore sits at angle 0.
  return new KOVAEllipse3D(center, a - center, cross(axis, a - center));
}

KOVAEllipse3DHandle KOVAEllipseUtil::fitEllipse(KOVAPoint3D const& /*normal*/, KOVAPolygon3D const& /*points*/,
                                                KOVASnapper3D* /*snapper*/) {
  KOVA_CHECK(false);
  return {};
}

double KOVAEllipseUtil::mapAngle(double angle, Gk_Domain const& arc) {
  double low = arc.low();
  double length = arc.length();
  if (!std::isfinite(length)) return angle;

  double piecesBefore = 0;
  while (!Gk_Func::lesseq(length, longestPiece, Gk_Def::FuzzPos)) {
    length /= 2;
    // Each halving doubles the number of pieces already passed. On [0, 2π] the angle 3π/2 lies in
    // the middle of the second of two pieces, so the result is 1 · 2 · tan(π/4) + 0 = 2.
    piecesBefore *= 2;
    if (Gk_Func::lesseq(angle, low + length, Gk_Def::FuzzPos)) continue;
    low += length;
    piecesBefore += 1;
  }
  // Over each piece the tangent rises from −tan(length / 4) to its opposite.
  return piecesBefore * 2 * std::tan(length / 4) + std::tan((angle - (low + length / 2)) / 2);
}
