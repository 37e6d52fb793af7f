/*
 * A sphere is parametrised by stereographic projection from the pole (0, 0, −1), so that its
 * points are rational in u and v and no uv reaches that pole. The placed sphere is the unit sphere
 * under a morph: evaluation maps unit points out, while inversion maps the point back first and
 * leaves the rest to the unit sphere. The morph and its stored inverse must therefore change
 * together.
 */
#include "kova/surfaces/kinds/gk_nurbssphere.h"

#include <vector>

#include "kova/base/gk_errmgr.h"

#include "foundation/knot_tools.h"
#include "surfaces/kinds/formulas.h"
#include "surfaces/kinds/sampled_net.h"
#include "surfaces/surface_support.h"

namespace {

using kova::cubic;
using kova::evenlySpaced;

/// The unit sphere in homogeneous form, which is quadratic in u and in v.
KOVAWeightPoint3D homogeneousAt(KOVAPoint2D const& uv) {
  // The coordinates are already multiplied by the weight, which is at least 1. At uv = (1, 0) they
  // are (2, 0, 0) with weight 2, the point (1, 0, 0); uv = (0, 0) gives (0, 0, 1).
  double const squared = uv.squaredLength();
  return {KOVAPoint3D(2 * uv[0], 2 * uv[1], 1 - squared), 1 + squared, false};
}

/// The point at `uv` of the unit sphere's image under `morph`.
KOVAPoint3D evalMorphed(KOVAMorph3D const& morph, KOVAPoint2D const& uv, Gk_Flat3* frame) {
  KOVAWeightPoint3D const homogeneous = homogeneousAt(uv);
  KOVAPoint3D const unit = homogeneous.GetCoords();
  KOVAPoint3D const point = morph.mapPoint(unit);
  if (frame) {
    KOVAPoint3D const fromPole = unit + KOVAPoint3D(0, 0, 1);
    double const factor = 2 / homogeneous.GetWeight();
    // This is the quotient rule with the point itself put back in. At uv = (1, 0) the factor is 1
    // and fromPole is (1, 0, 1), so du = (0, 0, −1).
    KOVAPoint3D const du = factor * (KOVAPoint3D(1, 0, 0) - uv[0] * fromPole);
    KOVAPoint3D const dv = factor * (KOVAPoint3D(0, 1, 0) - uv[1] * fromPole);
    kova::setFirstOrder(*frame, point, morph.mapVector(du), morph.mapVector(dv));
  }
  return point;
}

}  // namespace

KOVAPoint3D Gk_NurbsUnitSphere::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  return evalMorphed({}, uv, frame);
}

KOVAPoint2D Gk_NurbsUnitSphere::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  // The pole of projection would make the divisor below 0.
  KOVA_CHECK(!Gk_Func::equal(point[2], -1, Gk_Def::FuzzReal));
  KOVAPoint2D const uv = KOVAPoint2D(point[0], point[1]) / (1 + point[2]);
  if (frame) eval(uv, frame);
  return uv;
}

Gk_Partition Gk_NurbsUnitSphere::paramPrtn(Gk_Domain const& domain, bool uDirection) const {
  int const count = uDirection ? uBreakCount : vBreakCount;
  std::vector<double> const breaks = evenlySpaced(domain, count);
  Gk_Partition knots(cubic, Gk_Def::FuzzKnot);
  for (int i = 0; i < count; ++i) knots.insert(breaks[i], i == 0 || i == count - 1 ? cubic : 1);
  return knots;
}

// Samples are taken in homogeneous form, where the sphere is polynomial; plain points are rational
// in u and v, and a polynomial net through them would not follow the sphere exactly.
KOVABSplineNetDef3D Gk_NurbsUnitSphere::bspline(Gk_Span const& span) const {
  return kova::sampledNet(kova::NetDirection::through(evenlySpaced(span.uDomain(), uBreakCount)),
                          kova::NetDirection::through(evenlySpaced(span.vDomain(), vBreakCount)), homogeneousAt);
}

Gk_StreoGraphicSphere::Gk_StreoGraphicSphere(KOVAPoint3D const& center, double radius, KOVAPoint3D const& axis) {
  KOVAPoint3D const z = axis.Normalize();
  KOVAPoint3D const x = z.Orthogonalize();
  _morph = kova::placement(center, x, cross(z, x), z, radius);
  _inverseMorph = _morph.inverse();
}

KOVAPoint3D Gk_StreoGraphicSphere::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  return evalMorphed(_morph, uv, frame);
}

KOVAPoint2D Gk_StreoGraphicSphere::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  KOVAPoint3D const local = _inverseMorph.mapPoint(point);
  // The unit sphere's inversion expects a point on the sphere, hence the scaling to length 1. With
  // radius 2, a point 6 from the centre along x becomes (3, 0, 0), then (1, 0, 0), and gets uv =
  // (1, 0). The centre has no direction and passes unchanged, which gives uv = (0, 0).
  KOVAPoint3D const foot = local.Length() > Gk_Def::FuzzReal ? local.Normalize() : local;
  KOVAPoint2D const uv = Gk_NurbsUnitSphere().invert(foot, nullptr);
  // The frame is filled here, not by the unit sphere, so that it comes out in the placed sphere's
  // space.
  if (frame) eval(uv, frame);
  return uv;
}

KOVABSplineNetDef3D Gk_StreoGraphicSphere::bspline(Gk_Span const& span, Gk_ApproxInfo const*,
                                                   Gk_SurfApproxInfoHandle*) const {
  KOVABSplineNetDef3D net = Gk_NurbsUnitSphere().bspline(span);
  net.Transform(_morph, false);
  return net;
}

KOVIResult Gk_StreoGraphicSphere::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const { return kova::noBox(box); }

void Gk_StreoGraphicSphere::apply(KOVAMorph3D const& morph) {
  _morph = _morph.multiply(morph);
  _inverseMorph = _morph.inverse();
}

// Every call fails the check: this surface shows no definition to a visitor.
void Gk_StreoGraphicSphere::traverse(Gk_SurfaceCallback3*) const { KOVA_CHECK(false); }
