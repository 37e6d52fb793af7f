/*
 * Pairs a curve with the stretch of it that counts and keeps both end points at hand. Without a
 * defined curve, the box shrinks to the start point and the spline is empty.
 */
#include "kova/surfaces/isolines/gk_arc.h"

#include <utility>

#include "kova/base/gk_errmgr.h"

Gk_Arc3::Gk_Arc3(KOVACurve3DHandle const& curve, Gk_Domain const& domain) : _curve(curve), _domain(domain) {
  if (!KOVA_CHECK(isDefined())) return;
  _start = curve->eval(domain.low(), nullptr);
  _end = curve->eval(domain.high(), nullptr);
}

Gk_Arc3::Gk_Arc3(KOVACurve3DHandle const& curve, Gk_Domain const& domain, KOVAPoint3D const& start,
                 KOVAPoint3D const& end)
    : _curve(curve), _domain(domain), _start(start), _end(end) {
  // The caller vouches for the end points; they are not compared with the curve.
  KOVA_CHECK(isDefined());
}

void Gk_Arc3::negate() {
  if (isDefined()) {
    // A base curve that cannot be cloned is shared; the direction lies in the wrapper alone.
    KOVACurve3DHandle const copy = _curve->Copy();
    _curve = copy ? copy : KOVACurve3DHandle(new KOVACurve3D(*_curve));
    _curve->negate();
  }
  // The reversed curve passes the same points at negated parameters: [2, 5] becomes [-5, -2], and
  // start and end change places.
  _domain = -_domain;
  std::swap(_start, _end);
}

KOVIResult Gk_Arc3::GetBoundingBox(Gk_Domain domain, KOVABox3D& box) const {
  return isDefined() ? _curve->GetBoundingBox(domain, box) : box.Set(_start, _start, Gk_Def::FuzzKnot);
}

KOVABSplineDef3D Gk_Arc3::bspline(double tolerance) const {
  return isDefined() ? _curve->bspline(_domain, tolerance, nullptr) : KOVABSplineDef3D();
}

void Gk_Arc3::dump(KOVAStreamFormatter&) const {}
