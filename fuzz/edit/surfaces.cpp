/*
 * Builds random surfaces out of draws from the fuzz input. makeSurface picks a bare surface of
 * some kind, records the parameter rectangle that belongs to it, and then wraps it in further
 * layers. The plane, cone, ellipsoid and torus all start from makeEllipse, while spun and swept
 * surfaces take their curve from makeProfile. Each value comes from the same Input, so adding or
 * reordering draws changes what a given input produces.
 */
#include "fuzz/edit/surfaces.h"

#include <cmath>

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVALine.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/gk_surface.h"
#include "kova/surfaces/kinds/gk_sweptsurface.h"
#include "kova/surfaces/kinds/gk_torus.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

namespace {

// Braces evaluate their elements from left to right, which the arguments of a plain call need not
// do, so the coordinates are drawn in a fixed order.
KOVAPoint3D makePosition(Input& in) { return {in.ordinary(), in.ordinary(), in.ordinary()}; }

KOVAEllipseDef3D makeEllipse(Input& in) {
  KOVAPoint3D const major = in.direction();
  return {makePosition(in), major, major.Orthogonalize() * major.Length() * in.oneOf({1.0, 1.0, 0.5, 3.0, 1e-3})};
}

KOVACurve3DHandle makeProfile(Input& in, KOVABSplineDef3D const& curve) {
  KOVABaseCurve3DHandle profile = new KOVABSCurve3D(curve);
  // Both draws may hit, and then the ellipse replaces the line.
  if (in.rarely(4)) profile = new KOVALine3D{makePosition(in), in.direction()};
  if (in.rarely(4)) profile = new KOVAEllipse3D(makeEllipse(in));
  // Drawn even when the flag then leaves it unused.
  Gk_LinMap const map = in.map();
  return KOVACurve3D::Create(profile, in.flag() ? &map : nullptr);
}

Gk_BaseSurface3Handle makeBareSurface(Input& in, KOVABSplineNetDef3D const& net, KOVABSplineDef3D const& curve) {
  switch (in.between(0, 9)) {
    case 0:
      return new Gk_Plane3(makePlane(in));
    case 1:
      return new Gk_Cone3(makeCone(in));
    case 2:
      return new Gk_Ellipsoid3(makeEllipsoid(in));
    case 3:
      return new Gk_Torus3{makeEllipse(in), in.oneOf({0.5, 1.0, 4.0}), in.flag()};
    case 4:
    case 5:
      return new Gk_SpunSurface3(makeSpun(in, curve));
    case 6:
      return new Gk_SweptSurface3(Gk_SweptSurface3Def{makeProfile(in, curve), in.direction()});
    // Takes 7, 8 and 9, so the spline net comes up for more values than any other kind.
    default:
      return new Gk_BSSurface3(net);
  }
}

}  // namespace

Gk_Plane3Def makePlane(Input& in) {
  KOVAEllipseDef3D const axes = makeEllipse(in);
  return {axes.center(), axes.majorAxis(), axes.minorAxis()};
}

Gk_Cone3Def makeCone(Input& in) {
  // Cosine and sine come from one angle, so their squares add up to 1. An angle of 0 gives the
  // pair 1 and 0, 1.57 a cosine of about 0.0008, and 2.8 a negative cosine.
  double const angle = in.oneOf({0.0, 0.4, -0.4, 1.57, 2.8});
  return {makeEllipse(in), std::cos(angle), std::sin(angle), in.oneOf({1.0, 2.5, -1.0}), false};
}

Gk_Ellipsoid3Def makeEllipsoid(Input& in) {
  KOVAEllipseDef3D const equator = makeEllipse(in);
  KOVAPoint3D const pole = equator.normal() * equator.majorRadius() * in.oneOf({1.0, -1.0, 0.4});
  return {equator.center(), equator.majorAxis(), equator.minorAxis(), pole};
}

Gk_SpunSurface3Def makeSpun(Input& in, KOVABSplineDef3D const& curve) {
  KOVACurve3DHandle const profile = makeProfile(in, curve);
  Gk_Domain const range = profile->principalRange();
  // With the flag set, the axis passes through the start of the profile, so that end stays in
  // place as the curve spins.
  KOVAPoint3D const root = in.flag() ? profile->eval(range.low(), nullptr) : makePosition(in);
  KOVAPoint3D const axis = in.direction();
  return {profile, root, axis, axis.Orthogonalize(), in.flag() ? in.interval(range) : range};
}

PlacedSurface makeSurface(Input& in, KOVABSplineNetDef3D const& net, KOVABSplineDef3D const& curve) {
  PlacedSurface placed{makeBareSurface(in, net, curve), {}};
  // These names refer to the members of `placed`, so assigning to them changes what is returned.
  auto& [surface, home] = placed;
  // Taken before any wrapping. Offsets and bounds leave it as it is, so nested bounds are all
  // drawn around the same rectangle, not around each other.
  home = {surface->uPrincipalRange(), surface->vPrincipalRange()};
  for (int const axis : {0, 1})
    if (home[axis].isUnbounded()) home[axis] = net.span()[axis];

  for (int layers = in.between(0, 3); layers > 0; --layers) {
    if (in.flag()) {
      surface = new Gk_OffsetSurface3(surface, in.number());
    } else if (in.rarely(3)) {
      surface = new Gk_BoundedSurface3(surface, placed.rectangle(in));
    } else if (!Gk_Surface3::Get(surface->GetPersistentIdentifier())) {
      Gk_BiLinMap const map = in.planeMap();
      surface = Gk_Surface3::Create(surface, in.flag(), map);
      // The wrapper has new parameters, so `home` must follow, or later bounds would be drawn in
      // the old ones.
      home.apply(map);
    }
  }
  return placed;
}
