/*
 * Puts a linear map of the parameter in front of a base curve. Parameters and domains go through
 * the inverse map on their way to the base, and answers and derivatives come back through the map
 * itself. Curves can share a base, so changing only the map leaves the others alone, while a
 * change to the base shows in all of them. A registry hands out the curves and finds them by
 * identifier.
 */
#include "kova/curves/KOVACurve.h"
#include "kova/curves/KOVACurveCallback.h"

#include "curves/held_answer.h"
#include "curves/registry.h"
#include "foundation/knot_tools.h"

// Initialised at compile time, so that static objects elsewhere can create curves before `main`.
constinit kova::Registry<KOVACurve2D> KOVACurve2D::_mapIdToPCurve;

KOVACurve2D* KOVACurve2D::Create(KOVABaseCurve2DHandle const& base, Gk_LinMap map) {
  return _mapIdToPCurve.intern(base, map);
}

KOVACurve2D* KOVACurve2D::Get(unsigned long id) { return _mapIdToPCurve.find(id); }

KOVACurve2D::~KOVACurve2D() { _mapIdToPCurve.forget(*this); }

// Reverses the direction through the map alone; the base is not touched.
void KOVACurve2D::negate() { _map = -_map; }

// The base is cloned as well, so a later `apply` on the copy does not move the original.
KOVACurve2DHandle KOVACurve2D::Copy() const { return Create(_base->clone(), _map); }

bool KOVACurve2D::isDefined() const { return _base.IsValid() && _base->isDefined(); }

// Makes the wrapper directly, whereas `Copy` goes through the registry.
KOVABaseCurve2DHandle KOVACurve2D::clone() const { return new KOVACurve2D(_base->clone(), _map); }

KOVAPoint2D KOVACurve2D::eval(double t, Derivatives* derivatives) const {
  // With scale 2 and shift 1, t = 5 evaluates the base at (5 - 1) / 2 = 2.
  Point const point = _base->eval(_map.invert(t), derivatives);
  // The base fills in derivatives by its own parameter, which must be converted to this curve's.
  if (derivatives) derivatives->apply(_map);
  return point;
}

double KOVACurve2D::invert(Point const& point, Derivatives* derivatives) const {
  double const onBase = _base->invert(point, derivatives);
  double const t = fromBase(onBase, derivatives);
  double const answer = kova::heldAnswer(
      point, onBase, t, principalRange(), [&](double s) { return _map.invert(s); },
      [&](double s) { return _base->eval(s, nullptr); });
  // The record belongs to `t`. If another parameter is chosen, it must be filled again to match
  // the answer.
  if (answer != t && derivatives) eval(answer, derivatives);
  return answer;
}

double KOVACurve2D::invertNewton(Point const& point, Derivatives* derivatives, double start) const {
  // The start is given in this curve's parameter and the base expects its own.
  return fromBase(_base->invertNewton(point, derivatives, _map.invert(start)), derivatives);
}

double KOVACurve2D::fromBase(double onBase, Derivatives* derivatives) const {
  double const t = kova::keptFinite(_map(onBase));
  if (!derivatives) return t;
  // The map's rounding can take the answer to another parameter of the base, whose record it then must be.
  if (double const there = _map.invert(t); there != onBase && !std::isnan(there)) _base->eval(there, derivatives);
  // Must come last: until here the record is in terms of the base, and a new evaluation would undo
  // the conversion.
  derivatives->apply(_map);
  return t;
}

bool KOVACurve2D::snapToPoint(Point const& point, double t) { return _base->snapToPoint(point, _map.invert(t)); }

// Length does not depend on the parameter, so only the domain needs converting.
double KOVACurve2D::length(Gk_Domain const& domain) const { return _base->length(domain.mapped(_map.inverse())); }

Gk_Domain KOVACurve2D::principalRange() const { return _base->principalRange().mapped(_map); }

// Moves the base in place, and with it every curve that shares it.
void KOVACurve2D::apply(KOVAMorph2D const& morph) {
  if (_base.IsValid()) _base->apply(morph);
}

KOVIResult KOVACurve2D::GetBoundingBox(Gk_Domain const& domain, KOVABox2D& box) const {
  return _base->GetBoundingBox(domain.mapped(_map.inverse()), box);
}

KOVABSplineDef2D KOVACurve2D::bspline(Gk_Domain const& domain, double tolerance, double* error) const {
  KOVABSplineDef2D spline = _base->bspline(domain.mapped(_map.inverse()), tolerance, error);
  // The knots come back in the base's parameter and are moved to this curve's.
  spline.apply(_map);
  return spline;
}

Gk_Domain KOVACurve2D::getDomain() const { return _base->getDomain(); }

void KOVACurve2D::traverse(KOVACurveCallback2D* callback) const {
  // The callback must know the map before the base is visited, as the base reports its own
  // parameters.
  if (callback) callback->apply(_map);
  if (_base.IsValid()) _base->traverse(callback);
}

KOVASnapperOf<2>* KOVACurve2D::getSnapper() const { return _base->getSnapper(); }

void KOVACurve2D::dump(KOVAStreamFormatter& out) const { _base->dump(out << _map); }

unsigned long KOVACurve2D::GetPersistentIdentifier() const {
  // A curve without a base has the identifier 0.
  return _base.IsValid() ? _base->GetPersistentIdentifier() : 0;
}
