/*
 * Describes an intersection curve by its points and two limits, and derives from them whether it
 * is closed or periodic.
 */
#include "kova/curves/KOVAIntersectionCurveDef.h"

KOVAIntersectionCurvePoint::KOVAIntersectionCurvePoint(KOVAPoint3D const& position, double const* param,
                                                       KOVAVector const* tangent)
    : _position(position) {
  if (param) _param = *param;
  if (tangent) _tangent = *tangent;
}

KOVAIntersectionCurveLimit::KOVAIntersectionCurveLimit(char type, KOVAIntersectionCurvePoint const& /*reference*/,
                                                       KOVAIntersectionCurvePoint const* point)
    : _type(type) {
  SetPoint(point);
}

// A null pointer keeps the point already stored; it does not clear it.
void KOVAIntersectionCurveLimit::SetPoint(KOVAIntersectionCurvePoint const* point) {
  if (point) _point = *point;
}

bool KOVAIntersectionCurveDef3D::IsClosed() const {
  return _start.GetType() == KOVAIntersectionCurveLimit::Closed && _end.GetType() == KOVAIntersectionCurveLimit::Closed;
}

bool KOVAIntersectionCurveDef3D::IsPeriodic() const {
  if (!IsClosed() || _points.empty()) return false;
  KOVAVector const* const first = _points.front().GetTangent();
  KOVAVector const* const last = _points.back().GetTangent();
  // Being closed is not enough: the first and last points must both have a tangent, and these must
  // be equal, so a loop with a corner at its seam is not periodic.
  return first && last && *first == *last;
}
