#include "kova/surfaces/gk_surface.h"

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/surfaces/gk_surfacecallback.h"

#include "curves/registry.h"
#include "foundation/knot_tools.h"

namespace {

/// Whether the map is exactly the identity; rows compare with a tolerance.
bool isIdentity(Gk_BiLinMap const& map) {
  return map.uRow.uScale == 1 && map.uRow.vScale == 0 && map.uRow.shift == 0 &&  //
         map.vRow.uScale == 0 && map.vRow.vScale == 1 && map.vRow.shift == 0;
}

Gk_Span mapped(Gk_Span span, Gk_BiLinMap const& map) {
  span.apply(map);
  return span;
}

}  // namespace

constinit kova::Registry<Gk_Surface3> Gk_Surface3::_mapIdToSurface;

Gk_Surface3::Gk_Surface3(Gk_BaseSurface3Handle const& surface, bool forward, Gk_BiLinMap const& map)
    : _surface(surface), _map(map), _isForward(forward), _isMapped(!isIdentity(map)) {}

Gk_Surface3::~Gk_Surface3() { _mapIdToSurface.forget(*this); }

Gk_Surface3* Gk_Surface3::Create(Gk_BaseSurface3Handle const& surface, bool forward, Gk_BiLinMap const& map) {
  return _mapIdToSurface.intern(surface, forward, map);
}

Gk_Surface3* Gk_Surface3::Get(unsigned long identifier) { return _mapIdToSurface.find(identifier); }

Gk_Surface3Handle Gk_Surface3::Copy() const { return Create(_surface->clone(), _isForward, _map); }

Gk_BaseSurface3Handle Gk_Surface3::clone() const {
  Gk_BaseSurface3Handle const copy = _surface->clone();
  return copy ? new Gk_Surface3(copy, _isForward, _map) : nullptr;
}

void Gk_Surface3::express(Gk_Flat3& frame) const {
  if (_isMapped) frame.apply(_map);
  if (!_isForward) frame.flipNormal();
}

KOVAPoint3D Gk_Surface3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  KOVAPoint3D const point = _surface->eval(_isMapped ? _map.invert(uv) : uv, frame);
  if (frame) express(*frame);
  return point;
}

KOVAPoint2D Gk_Surface3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  KOVAPoint2D const inner = _surface->invert(point, frame);
  KOVAPoint2D uv = _map.apply(inner);
  for (int const axis : {0, 1}) uv[axis] = kova::keptFinite(uv[axis]);
  if (!frame) return uv;
  // Where the map rounds the answer away, as a large shift does to a small change, the frame is that of the place
  // that the answer stands for.
  if (KOVAPoint2D const held = _isMapped ? _map.invert(uv) : uv; !(held == inner)) _surface->eval(held, frame);
  express(*frame);
  return uv;
}

Gk_Domain Gk_Surface3::uPrincipalRange() const {
  return (_map.isCross() ? _surface->vPrincipalRange() : _surface->uPrincipalRange()).mapped(_map.mapOntoU());
}

Gk_Domain Gk_Surface3::vPrincipalRange() const {
  return (_map.isCross() ? _surface->uPrincipalRange() : _surface->vPrincipalRange()).mapped(_map.mapOntoV());
}

KOVABSplineNetDef3D Gk_Surface3::bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                                         Gk_SurfApproxInfoHandle* record) const {
  KOVABSplineNetDef3D net = _surface->bspline(mapped(span, _map.inverse()), info, record);
  if (record && record->IsValid()) {
    (*record)->setSpan(mapped((*record)->getSpan(), _map));
    (*record)->setOriginalSpan(mapped((*record)->getOriginalSpan(), _map));
  }
  return net.apply(_map);
}

KOVABSplineNetDef3D Gk_Surface3::bspline(Gk_ApproxInfo const* info, Gk_SurfApproxInfoHandle* record) const {
  return _surface->bspline(info, record).apply(_map);
}

KOVIResult Gk_Surface3::GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const {
  return _surface->GetBoundingBox(mapped(span, _map.inverse()), box);
}

void Gk_Surface3::traverse(Gk_SurfaceCallback3* visitor) const {
  if (visitor) visitor->enterWrapper(_map, _isForward);
  _surface->traverse(visitor);
}

bool Gk_Surface3::snapToPoint(KOVAPoint3D const& point, KOVAPoint2D& uv) {
  KOVAPoint2D inner = _map.invert(uv);
  return _surface->snapToPoint(point, inner);
}

KOVADynamicArray<Gk_SurfacePole> Gk_Surface3::getPoles() const {
  KOVADynamicArray<Gk_SurfacePole> poles = _surface->getPoles();
  poles.detach();
  for (Gk_SurfacePole& pole : poles) pole.apply(_map);
  return poles;
}

void Gk_Surface3::dump(KOVAStreamFormatter& out) const {
  out << "#Forward :" << (_isForward ? "true" : "false") << KOVAStreamFormatter::endLine << _map;
  _surface->dump(out);
}
