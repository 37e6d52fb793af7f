/*
 * An ellipsoid is held as a centre and three axis vectors whose lengths are its radii, and is
 * parametrised by longitude u and latitude v. Evaluation mixes the axes by the harmonics of both
 * angles. Inversion goes back through anglesOf, whose result is the answer on a sphere and a
 * starting guess otherwise. The two must agree on the parametrisation, and the spline net follows
 * evaluation, which it samples.
 */
#include "kova/surfaces/kinds/gk_ellipsoid.h"

#include "kova/base/KOVAStreamFormatter.h"

#include "curves/harmonics.h"
#include "surfaces/kinds/foot_search.h"
#include "surfaces/kinds/formulas.h"
#include "surfaces/kinds/sampled_net.h"
#include "surfaces/surface_support.h"

namespace {

/// The parameters of the point where the ray from the centre to `point` meets the ellipsoid.
KOVAPoint2D anglesOf(Gk_Ellipsoid3Def const& ellipsoid, KOVAPoint3D const& point) {
  // Cramer's rule gives the coordinates along the axes. Of its divisor only the sign matters to an angle.
  KOVAPoint3D const acrossZ = cross(ellipsoid.xAxis(), ellipsoid.yAxis());
  // A mirror can leave the axes left-handed, which makes the divisor negative; reversing the ray
  // makes up for that. With centre 0 and axes (2, 0, 0), (0, 1, 0), (0, 0, 1), the point (2, 1, 0)
  // gives x = 2 and y = 2, so longitude π/4: the angle is measured in units of the axes, not in
  // space.
  KOVAPoint3D const ray = (point - ellipsoid.center()) * (acrossZ * ellipsoid.zAxis() < 0 ? -1 : 1);
  double const x = ray * cross(ellipsoid.yAxis(), ellipsoid.zAxis());
  double const y = ray * cross(ellipsoid.zAxis(), ellipsoid.xAxis());
  // The root is not negative, which keeps the latitude within −π/2 to π/2.
  return {Gk_Func::atan2(y, x), Gk_Func::atan2(ray * acrossZ, std::sqrt(x * x + y * y))};
}

}  // namespace

Gk_Ellipsoid3Def::Gk_Ellipsoid3Def(KOVAPoint3D const& center, KOVAPoint3D const& xAxis, KOVAPoint3D const& yAxis,
                                   KOVAPoint3D const& zAxis)
    : _center(center), _xAxis(xAxis), _yAxis(yAxis), _zAxis(zAxis) {}

// Only lengths are compared, so the answer presumes axes at right angles.
bool Gk_Ellipsoid3Def::isSphere() const {
  double const radius = _xAxis.Length();
  return Gk_Func::equal(_yAxis.Length(), radius, Gk_Def::FuzzPos) &&
         Gk_Func::equal(_zAxis.Length(), radius, Gk_Def::FuzzPos);
}

void Gk_Ellipsoid3Def::apply(KOVAMorph3D const& morph) {
  _center = morph.mapPoint(_center);
  for (KOVAPoint3D* axis : {&_xAxis, &_yAxis, &_zAxis}) *axis = morph.mapVector(*axis);
}

void Gk_Ellipsoid3Def::dump(KOVAStreamFormatter& out) const {
  out.line("Ellipsoid :");
  KOVAStreamFormatter::Indent const nested(out);
  out << "X Axis " << _xAxis << KOVAStreamFormatter::endLine;
  out << "Y Axis " << _yAxis << KOVAStreamFormatter::endLine;
  out << "Z Axis " << _zAxis << KOVAStreamFormatter::endLine;
  out << "Center " << _center << KOVAStreamFormatter::endLine;
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Ellipsoid3Def const& ellipsoid) {
  ellipsoid.dump(out);
  return out;
}

Gk_BaseSurface3Handle Gk_Ellipsoid3::clone() const { return new Gk_Ellipsoid3(*this); }

KOVAPoint3D Gk_Ellipsoid3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  kova::Harmonics const longitude(uv[0]);
  kova::Harmonics const latitude(uv[1]);
  auto const derivative = [&](int i, int j) {
    KOVAPoint3D const radial = longitude.mix(xAxis(), yAxis(), i);
    // The centre and the z axis do not depend on longitude and drop out. At a pole the cosine is
    // 0, so the first derivative by longitude vanishes there.
    if (i > 0) return latitude.cos(j) * radial;
    return j > 0 ? latitude.mix(radial, zAxis(), j) : center() + latitude.mix(radial, zAxis());
  };
  // The latitudes run from −π/2 to π/2: a pole is approached from the side of the equator.
  auto const insideAlong = [&](int axis) {
    if (axis == 0) return kova::Inside::Around;
    return latitude.sin() > 0 ? kova::Inside::Below : kova::Inside::Above;
  };
  return kova::evalEveryOrder(frame, derivative, KOVA2PI, Gk_Def::KOVAPI, insideAlong);
}

KOVAPoint2D Gk_Ellipsoid3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  KOVAPoint2D const angles = anglesOf(*this, point);
  // On a sphere the ray from the centre meets the surface at right angles, so its angles are
  // already those of the foot.
  if (!isSphere()) return kova::invertOnConics(*this, point, angles, frame);
  if (frame) eval(angles, frame);
  return angles;
}

KOVABSplineNetDef3D Gk_Ellipsoid3::bspline(Gk_Span const& span, Gk_ApproxInfo const*,
                                           Gk_SurfApproxInfoHandle* record) const {
  Gk_Span const netSpan(kova::arcParameters(span.uDomain()), kova::arcParameters(span.vDomain()));
  kova::recordExactNet(record, netSpan, span, Gk_ApproxInfo::Form::Rational);
  return Gk_NurbsConic().bsplineUVConic(this, span);
}

KOVIResult Gk_Ellipsoid3::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const { return kova::noBox(box); }

void Gk_Ellipsoid3::traverse(Gk_SurfaceCallback3* visitor) const { kova::show<Gk_Ellipsoid3Def>(*this, visitor); }

KOVASnapper3D* Gk_Ellipsoid3::getSnapper() const { return new Gk_Ellipsoid3Snapper(this); }

bool Gk_Ellipsoid3Snapper::snapPoint(KOVAPoint3D* point) {
  // The centre goes first: a point there has no direction to normalise.
  if (policy().snapPos(_ellipsoid->center(), point)) return true;
  KOVAPoint3D const direction = (*point - _ellipsoid->center()).Normalize();
  // The cross product of unit vectors has the sine of their angle as its length, so both ends of
  // the z axis are caught. No single longitude belongs to a point there, and it is left unsnapped.
  bool const isOnAxis = cross(direction, _ellipsoid->zAxis().Normalize()).Length() <= policy().getVecTol();
  return !isOnAxis && kova::snapToFoot(*_ellipsoid, policy(), point);
}
