#include "kova/surfaces/gk_boundedsurface.h"

#include <algorithm>
#include <cmath>

#include "surfaces/pole_normal.h"
#include "surfaces/surface_support.h"

namespace {

/// `t` moved by whole periods into `bounds`, or as near to them as it gets, and then clamped. No period is 0, nor
/// infinite, as a principal range that runs to infinity on one side has it.
///
/// Bounds shorter than a period take the image nearest their middle. Longer ones, and bounds open to one side, take
/// the first image past the end that `t` lies beyond, which moves it least: bounds can reach as far as the largest
/// double, and their middle with them.
double nearestImage(double t, Gk_Domain const& bounds, double period) {
  if (period > 0 && std::isfinite(period) && std::isfinite(t) && !bounds.isContained(t)) {
    if (bounds.isFinite() && bounds.length() < period) {
      t -= period * std::round((t - bounds.locate(0.5)) / period);
    } else if (t > bounds.high()) {
      t = bounds.high() - std::fmod(std::fmod(bounds.high() - t, period) + period, period);
    } else if (t < bounds.low()) {
      t = bounds.low() + std::fmod(std::fmod(t - bounds.low(), period) + period, period);
    }
  }
  return bounds.stick(t);
}

/// `bounds` if they cut out one whole `period`, else the default interval.
Gk_Domain principalPart(Gk_Domain const& period, Gk_Domain const& bounds) {
  bool const isWhole = !period.isUnbounded() && bounds.isBoundary(period.low()) && bounds.isBoundary(period.high());
  return isWhole ? bounds : Gk_Domain();
}

/// The normal at `uv` on a bound of `bounds`, where `surface` has a pole on whose two sides its normals disagree, as at
/// the apex of a cone: the limit from inside the bounds. Zero where there is none.
KOVAPoint3D normalWithin(Gk_BaseSurface3 const& surface, Gk_Span const& bounds, KOVAPoint2D const& uv) {
  Gk_Flat3 deep(kova::poleOrder + 1);
  surface.eval(uv, &deep);
  kova::Vanishing const vanishing = kova::vanishingOf(deep, {});
  if (vanishing != kova::Vanishing::Du && vanishing != kova::Vanishing::Dv) return {};
  int const axis = static_cast<int>(vanishing);
  kova::Inside const inside = kova::insideOf(bounds[1 - axis], uv[1 - axis]);
  if (inside == kova::Inside::Around) return {};
  kova::PoleTable table;
  kova::tabulatePole(table, [&](int i, int j) { return deep.elem(i, j); });
  return kova::limitNormal(table, axis, inside, {});
}

}  // namespace

Gk_BoundedSurface3::Gk_BoundedSurface3(Gk_BaseSurface3Handle const& surface, Gk_Span const& span)
    : _surface(surface), _span(kova::orderedBounds(span.uDomain()), kova::orderedBounds(span.vDomain())) {}

KOVAPoint3D Gk_BoundedSurface3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  KOVAPoint2D const inside = _span.stick(uv);
  KOVAPoint3D const point = _surface->eval(inside, frame);
  // A bound may cut the surface at a pole that has no normal for want of a side, which the bound now gives.
  if (frame && frame->isSingular() && !frame->hasNormal())
    if (KOVAPoint3D const normal = normalWithin(*_surface, _span, inside); normal.Length() > 0)
      frame->setPoleNormal(normal);
  return point;
}

KOVAPoint2D Gk_BoundedSurface3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  return bringInside(_surface->invert(point, frame), frame);
}

KOVAPoint2D Gk_BoundedSurface3::invertNewton(KOVAPoint3D const& point, Gk_Flat3* frame, KOVAPoint2D start) const {
  return bringInside(_surface->invertNewton(point, frame, start), frame);
}

Gk_Domain Gk_BoundedSurface3::uPrincipalRange() const { return principalPart(_surface->uPrincipalRange(), uSpan()); }

Gk_Domain Gk_BoundedSurface3::vPrincipalRange() const { return principalPart(_surface->vPrincipalRange(), vSpan()); }

KOVAPoint2D Gk_BoundedSurface3::bringInside(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  KOVAPoint2D inside(nearestImage(uv[0], uSpan(), _surface->uPrincipalRange().length()),
                     nearestImage(uv[1], vSpan(), _surface->vPrincipalRange().length()));
  // The principal range along an open curve is no period, and a shift by it can lead to the far end of the bounds.
  auto const moveTo = [&](KOVAPoint2D const& place) {
    return _surface->eval(place, nullptr).DistanceTo(_surface->eval(uv, nullptr));
  };
  for (int axis = 0; axis < 2; ++axis) {
    KOVAPoint2D unshifted = inside;
    unshifted[axis] = _span[axis].stick(uv[axis]);
    if (unshifted != inside && moveTo(unshifted) < moveTo(inside) - Gk_Def::FuzzPos) inside = unshifted;
  }
  if (frame) eval(inside, frame);
  return inside;
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_BoundedSurface3 const& surface) {
  surface.dump(out);
  return out;
}
