#include "kova/surfaces/gk_surface.h"

#include <array>
#include <cmath>
#include <utility>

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

namespace {

/// The parameters at or next to `uv` that `map` takes back nearest to `inner`, the answer of `surface`, which the map
/// takes to `uv` with the rounding of its sums. Those that it takes back within the principal ranges of `surface`
/// wherever `inner` lies within them go first: past the end of a period the surface folds over to its start, and
/// across a seam that is not smooth a place a unit of the last place off stands for another point.
KOVAPoint2D standingFor(Gk_BiLinMap const& map, KOVAPoint2D uv, KOVAPoint2D const& inner,
                        Gk_BaseSurface3 const& surface) {
  if (map.invert(uv) == inner) return uv;
  std::array<Gk_Domain, 2> const ranges{surface.uPrincipalRange(), surface.vPrincipalRange()};
  auto const isWithin = [&](int axis, double t) {
    return ranges[axis].isUnbounded() || (ranges[axis].low() <= t && t <= ranges[axis].high());
  };
  // How many ranges the place leaves that the answer keeps to, and how far it lies from the answer.
  auto const stray = [&](KOVAPoint2D const& at) {
    KOVAPoint2D const held = map.invert(at);
    int leaves = 0;
    for (int const axis : {0, 1}) leaves += isWithin(axis, inner[axis]) && !isWithin(axis, held[axis]);
    return std::pair(leaves, std::hypot(held[0] - inner[0], held[1] - inner[1]));
  };
  constexpr int mostSteps = 4;
  auto nearest = stray(uv);
  for (int step = 0; step < mostSteps && nearest.second > 0; ++step) {
    KOVAPoint2D best = uv;
    for (int const axis : {0, 1}) {
      for (double const toward : {-HUGE_VAL, HUGE_VAL}) {
        KOVAPoint2D next = uv;
        next[axis] = std::nextafter(uv[axis], toward);
        if (auto const there = stray(next); there < nearest) {
          nearest = there;
          best = next;
        }
      }
    }
    if (best == uv) break;
    uv = best;
  }
  return uv;
}

/// `uv`, or the place next to it whose point lies nearest `target`, where the place that `map` takes `uv` back to
/// stands for a point farther from `target` than `inner`'s, the answer of `surface`, by more than the tolerance. So
/// it may where the answer lies on a side of the surface's rectangle and the map rounds it past the side, onto the
/// continuation: there the surface may turn over, as an offset does where its reference stops along the side.
KOVAPoint2D nearestPlaceBeside(Gk_BiLinMap const& map, KOVAPoint2D const& uv, KOVAPoint2D const& inner,
                               Gk_BaseSurface3 const& surface, KOVAPoint3D const& target) {
  KOVAPoint2D const held = map.invert(uv);
  if (held == inner) return uv;
  double const answer = surface.eval(inner, nullptr).DistanceTo(target);
  double nearest = surface.eval(held, nullptr).DistanceTo(target);
  if (!(nearest > answer + Gk_Def::FuzzPos / 2)) return uv;
  KOVAPoint2D best = uv;
  for (int const du : {-1, 0, 1}) {
    for (int const dv : {-1, 0, 1}) {
      KOVAPoint2D next = uv;
      if (du != 0) next[0] = std::nextafter(uv[0], du * HUGE_VAL);
      if (dv != 0) next[1] = std::nextafter(uv[1], dv * HUGE_VAL);
      if (next == uv || !std::isfinite(next[0]) || !std::isfinite(next[1])) continue;
      double const distance = surface.eval(map.invert(next), nullptr).DistanceTo(target);
      if (distance < nearest) {
        nearest = distance;
        best = next;
      }
    }
  }
  return best;
}

/// The wrapper's answer for `target` through `map`, which `isMapped` tells from the identity: a copy, since the
/// caller's point may be an entry of `frame`, which the inner inversion fills. `frame`, if any, is left with the inner
/// surface's frame of the place that the answer stands for.
KOVAPoint2D answerThrough(Gk_BaseSurface3 const& surface, Gk_BiLinMap const& map, bool isMapped, KOVAPoint3D target,
                          Gk_Flat3* frame) {
  KOVAPoint2D const inner = surface.invert(target, frame);
  KOVAPoint2D uv = map.apply(inner);
  for (int const axis : {0, 1}) uv[axis] = kova::keptFinite(uv[axis]);
  if (isMapped && std::isfinite(uv[0]) && std::isfinite(uv[1]))
    uv = nearestPlaceBeside(map, standingFor(map, uv, inner, surface), inner, surface, target);
  if (!frame) return uv;
  // Where the map rounds the answer away, as a large shift does to a small change, the frame is that of the place
  // that the answer stands for.
  if (KOVAPoint2D const held = isMapped ? map.invert(uv) : uv; !(held == inner)) surface.eval(held, frame);
  return uv;
}

}  // namespace

KOVAPoint2D Gk_Surface3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  KOVAPoint2D const uv = answerThrough(*_surface, _map, _isMapped, point, frame);
  if (frame) express(*frame);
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
