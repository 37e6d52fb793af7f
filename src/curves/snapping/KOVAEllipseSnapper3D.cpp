/*
 * Snaps points to an ellipse's centre, then to its axis line through the stack, then to the curve
 * itself, and unit vectors to its major and minor directions.
 */
#include "kova/curves/snapping/KOVAEllipseSnapper3D.h"

#include "kova/curves/snapping/KOVALineSnapper.h"

KOVAEllipseSnapper3D::KOVAEllipseSnapper3D(KOVAEllipse3D const& ellipse)
    : _ellipse(ellipse), _axis(ellipse.center(), ellipse.normal()) {
  push(new KOVALineSnapper3D(_axis));
  push(new KOVAUnitVectorSnapper3D(ellipse.majorAxis().Normalize()));
  push(new KOVAUnitVectorSnapper3D(ellipse.minorAxis().Normalize()));
}

bool KOVAEllipseSnapper3D::snapPoint(KOVAPoint3D* point) {
  // The order decides: the ellipse is only inverted where neither the centre nor the stack took
  // the point.
  return policy().snapPos(_ellipse.center(), point) || KOVASnapperStack3D::snapPoint(point) ||
         policy().snapPos(_ellipse.eval(_ellipse.invert(*point, nullptr), nullptr), point);
}

KOVASnapper3D* KOVAEllipse3D::getSnapper() const { return new KOVAEllipseSnapper3D(*this); }
