/*
 * Puts a linear map from its own parameter t to that of a base curve in front of the base.
 * Parameters and domains go through _map on their way to the base and through its inverse on the
 * way back; points pass unchanged, and derivatives are rescaled. Create and Get share one
 * registry, which the destructor tells when a wrapper goes. Methods such as eval use the base
 * untested, so the handle must be valid by then.
 */
#include "kova/curves/KOVACurve.h"
#include "kova/curves/KOVACurveCallback.h"

#include "curves/held_answer.h"
#include "curves/registry.h"
#include "foundation/knot_tools.h"

namespace {

/// The map from the parameter of a new wrapper to that of `base`, unless another is asked for. A base that is a
/// wrapper itself reports the map that it already applies.
Gk_LinMap defaultMapOf(KOVABaseCurve3D const& base) {
  // With an inner map of 2t, repeating that map in the outer wrapper would take t = 1 to 4 on the
  // innermost base instead of 2.
  return dynamic_cast<KOVACurve3D const*>(&base) ? Gk_LinMap() : base.GetParamMap();
}

/// The map whose value at t is that of `map` at −t.
Gk_LinMap runBackwards(Gk_LinMap const& map) { return {-map.scale(), map.shift()}; }

/// `spline`, which is in the base's parameter, in that of a wrapper with this map.
KOVABSplineDef3D seenThrough(Gk_LinMap const& map, KOVABSplineDef3D spline) {
  spline.apply(map.inverse());
  return spline;
}

}  // namespace

constinit kova::Registry<KOVACurve3D> KOVACurve3D::_mapIdToCurve;

KOVACurve3D* KOVACurve3D::Create(KOVABaseCurve3DHandle const& base, Gk_LinMap const* map) {
  if (!base.IsValid()) return nullptr;
  return _mapIdToCurve.intern(base, map ? *map : defaultMapOf(*base));
}

KOVACurve3D* KOVACurve3D::Get(unsigned long id) { return _mapIdToCurve.find(id); }

KOVACurve3D::~KOVACurve3D() { _mapIdToCurve.forget(*this); }

// After this a map 2t + 3 is −2t + 3, so the point once found at t = 1 is found at t = −1.
void KOVACurve3D::negate() { _map = runBackwards(_map); }

KOVACurve3DHandle KOVACurve3D::Copy() const { return Create(_base->clone(), &_map); }

KOVABSplineDef3D KOVACurve3D::GetReversedBspline(Gk_Domain const& domain, double tolerance) const {
  // The domain is in the reversed parameter, and _map itself stays as it is. With an identity
  // _map, the domain [−2, −1] reads the base over [1, 2], and the spline comes back over [−2, −1].
  Gk_LinMap const reversed = runBackwards(_map);
  return seenThrough(reversed, _base->bspline(domain.mapped(reversed), tolerance, nullptr));
}

bool KOVACurve3D::isDefined() const { return _base.IsValid() && _base->isDefined(); }

KOVABaseCurve3DHandle KOVACurve3D::clone() const { return new KOVACurve3D(_base->clone(), _map); }

int KOVACurve3D::GetKOVACurveType() const { return _base->GetKOVACurveType(); }

bool KOVACurve3D::GetParamScale(double& scale) const {
  scale = _map.scale();
  return true;
}

bool KOVACurve3D::GetParamShift(double& shift) const {
  shift = _map.shift();
  return true;
}

KOVAPoint3D KOVACurve3D::eval(double t, Derivatives* derivatives) const {
  Point const point = _base->eval(_map(t), derivatives);
  // This is the chain rule: the inverse map has the scale 1 / s, so the k-th derivative is
  // multiplied by s to the power k. At a scale of 2 the first doubles and the second grows
  // fourfold.
  if (derivatives) derivatives->apply(_map.inverse());
  return point;
}

double KOVACurve3D::invert(Point const& point, Derivatives* derivatives) const {
  double const onBase = _base->invert(point, derivatives);
  double const t = fromBase(onBase, derivatives);
  double const answer = kova::heldAnswer(
      point, onBase, t, principalRange(), [&](double s) { return _map(s); },
      [&](double s) { return _base->eval(s, nullptr); });
  // The record was filled for t, so another answer needs a fresh one, taken through this eval to
  // have the wrapper's scale.
  if (answer != t && derivatives) eval(answer, derivatives);
  return answer;
}

double KOVACurve3D::invertNewton(Point const& point, Derivatives* derivatives, double start) const {
  return fromBase(_base->invertNewton(point, derivatives, _map(start)), derivatives);
}

double KOVACurve3D::fromBase(double onBase, Derivatives* derivatives) const {
  double const t = kova::keptFinite(_map.invert(onBase));
  if (!derivatives) return t;
  // The map's rounding can take the answer to another parameter of the base, whose record it then must be.
  if (double const there = _map(t); there != onBase && !std::isnan(there)) _base->eval(there, derivatives);
  // This must follow the possible second evaluation, which overwrites the record with derivatives
  // in the base's parameter.
  derivatives->apply(_map.inverse());
  return t;
}

bool KOVACurve3D::snapToPoint(Point const& point, double t) { return _base->snapToPoint(point, _map(t)); }

double KOVACurve3D::length(Gk_Domain const& domain) const { return _base->length(domain.mapped(_map)); }

Gk_Domain KOVACurve3D::principalRange() const { return _base->principalRange().mapped(_map.inverse()); }

void KOVACurve3D::apply(KOVAMorph3D const& morph) {
  if (!_base.IsValid()) return;
  double const before = defaultMapOf(*_base).scale();
  _base->apply(morph);
  double const after = defaultMapOf(*_base).scale();
  // Keeps each t on the same material point when the morph changes the scale that the base
  // reports. If that goes from 2 to 6, a map 2t + 4 becomes 6t + 12. A base that is a wrapper
  // counts as scale 1 both times, so the map stays.
  if (after != before && before != 0) _map = {_map.scale() / before * after, _map.shift() / before * after};
}

KOVIResult KOVACurve3D::GetBoundingBox(Gk_Domain const& domain, KOVABox3D& box) const {
  return _base->GetBoundingBox(domain.mapped(_map), box);
}

KOVABSplineDef3D KOVACurve3D::bspline(Gk_Domain const& domain, double tolerance, double* error) const {
  return seenThrough(_map, _base->bspline(domain.mapped(_map), tolerance, error));
}

KOVABSplineDef3D KOVACurve3D::bspline(double tolerance, double* error) const {
  return seenThrough(_map, _base->bspline(tolerance, error));
}

Gk_Domain KOVACurve3D::getDomain() const { return _base->getDomain(); }

void KOVACurve3D::traverse(KOVACurveCallback3D* callback) const {
  // The map goes first, so that the callback has it when the base hands over its definition.
  if (callback) callback->apply(_map);
  if (_base.IsValid()) _base->traverse(callback);
}

KOVASnapperOf<3>* KOVACurve3D::getSnapper() const { return _base->getSnapper(); }

void KOVACurve3D::dump(KOVAStreamFormatter& out) const { _base->dump(out << _map); }

unsigned long KOVACurve3D::GetPersistentIdentifier() const {
  return _base.IsValid() ? _base->GetPersistentIdentifier() : 0;
}
