#include "kova/curves/KOVAPeriodicCurve3D.h"

int KOVAPeriodicCurve3D::GetKOVACurveType() const { return _base->GetKOVACurveType(); }

KOVAPoint3D KOVAPeriodicCurve3D::eval(double t, Derivatives* derivatives) const {
  return _base->eval(principalParam(t), derivatives);
}

double KOVAPeriodicCurve3D::invert(Point const& point, Derivatives* derivatives) const {
  return _base->invert(point, derivatives);
}

double KOVAPeriodicCurve3D::invertNewton(Point const& point, Derivatives* derivatives, double start) const {
  return _base->invertNewton(point, derivatives, start);
}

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
