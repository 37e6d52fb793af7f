/*
 * Presents a base curve as periodic by folding the parameter into the principal range before
 * evaluation. Domains, inversion answers and Newton starts stay unfolded and go straight to or
 * from the base, and a morph changes the base in place.
 */
#include "kova/curves/KOVAPeriodicCurve3D.h"

#include <cmath>

int KOVAPeriodicCurve3D::GetKOVACurveType() const { return _base->GetKOVACurveType(); }

KOVAPoint3D KOVAPeriodicCurve3D::eval(double t, Derivatives* derivatives) const {
  // With a principal range from 0 to 2π, t = 7 is evaluated at about 0.72.
  return _base->eval(principalParam(t), derivatives);
}

namespace {

/// The base's answer `t`, with the record, unless null, of the parameter to which the view's `eval` folds it. Folding
/// rounds, and far out that makes another point.
double withRecordOfFolded(KOVABaseCurve3D const& base, double t, double folded, KOVACurveDerivatives3D* derivatives) {
  if (derivatives && folded != t && std::isfinite(t)) base.eval(folded, derivatives);
  return t;
}

}  // namespace

double KOVAPeriodicCurve3D::invert(Point const& point, Derivatives* derivatives) const {
  double const t = _base->invert(point, derivatives);
  // The base has already filled the record for t, so it is replaced only if folding moves the
  // parameter. The caller still gets the unfolded t.
  return withRecordOfFolded(*_base, t, principalParam(t), derivatives);
}

double KOVAPeriodicCurve3D::invertNewton(Point const& point, Derivatives* derivatives, double start) const {
  double const t = _base->invertNewton(point, derivatives, start);
  return withRecordOfFolded(*_base, t, principalParam(t), derivatives);
}

// Folding the ends separately would break a domain across the seam: [6, 7] would turn into 6 and
// about 0.72.
double KOVAPeriodicCurve3D::length(Gk_Domain const& domain) const { return _base->length(domain); }

void KOVAPeriodicCurve3D::apply(KOVAMorph3D const& morph) { _base->apply(morph); }

KOVIResult KOVAPeriodicCurve3D::GetBoundingBox(Gk_Domain const& domain, KOVABox3D& box) const {
  return _base->GetBoundingBox(domain, box);
}

KOVABSplineDef3D KOVAPeriodicCurve3D::bspline(Gk_Domain const& domain, double tolerance, double* error) const {
  return _base->bspline(domain, tolerance, error);
}

KOVABSplineDef3D KOVAPeriodicCurve3D::bspline(Gk_Domain const& domain, double tolerance) const {
  return _base->bspline(domain, tolerance, nullptr);
}

Gk_Domain KOVAPeriodicCurve3D::getDomain() const { return _base->getDomain(); }

void KOVAPeriodicCurve3D::traverse(KOVACurveCallback3D* callback) const { _base->traverse(callback); }

KOVASnapperOf<3>* KOVAPeriodicCurve3D::getSnapper() const { return _base->getSnapper(); }

void KOVAPeriodicCurve3D::dump(KOVAStreamFormatter& out) const { _base->dump(out); }
