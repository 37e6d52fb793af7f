#include "kova/surfaces/kinds/gk_torus.h"

#include <algorithm>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/curves/gk_nurbsconic.h"
#include "kova/curves/snapping/KOVAEllipseSnapper3D.h"

#include "curves/harmonics.h"
#include "surfaces/kinds/foot_search.h"
#include "surfaces/kinds/formulas.h"
#include "surfaces/surface_support.h"

namespace {

Gk_Torus3Def::Kind kindOf(bool crossesAxis, bool isApple) {
  if (!crossesAxis) return Gk_Torus3Def::Kind::Ring;
  return isApple ? Gk_Torus3Def::Kind::Apple : Gk_Torus3Def::Kind::Lemon;
}

/// The v of `point` in the tube's section at `u`, for a positive minor radius.
double tubeAngleOf(KOVAEllipseDef3D const& spine, KOVAPoint3D const& point, double u) {
  KOVAPoint3D const radial = kova::Harmonics(u).mix(spine.majorAxis(), spine.minorAxis());
  KOVAPoint3D const offset = point - spine.center() - radial;
  // The section is an ellipse, whose half axes are as the major radius is to `radial`.
  return Gk_Func::atan2(offset * spine.normal() * radial.squaredLength(), offset * radial * spine.majorRadius());
}

}  // namespace

Gk_Torus3Def::Gk_Torus3Def(KOVAPoint3D const& center, KOVAPoint3D const& axis, KOVAPoint3D const& majorAxis,
                           double minorRadius, bool isApple)
    : _spine(center, majorAxis, cross(axis.Normalize(), majorAxis)),
      _minorRadius(minorRadius),
      _kind(kindOf(minorRadius - Gk_Def::FuzzReal > majorAxis.Length(), isApple)) {}

Gk_Torus3Def::Gk_Torus3Def(KOVAEllipseDef3D const& spine, double minorRadius, bool isApple)
    : _spine(spine), _minorRadius(minorRadius), _kind(kindOf(minorRadius > spine.majorRadius(), isApple)) {}

void Gk_Torus3Def::apply(KOVAMorph3D const& morph) {
  _spine.apply(morph);
  _minorRadius *= morph.scaleFactor();
}

void Gk_Torus3Def::dump(KOVAStreamFormatter& out) const {
  out.line("Torus :");
  KOVAStreamFormatter::Indent const nested(out);
  out << _spine << KOVAStreamFormatter::endLine;
  out.line("Minor Radius: ", _minorRadius);
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Torus3Def const& torus) {
  torus.dump(out);
  return out;
}

Gk_BaseSurface3Handle Gk_Torus3::clone() const { return new Gk_Torus3(*this); }

KOVAPoint3D Gk_Torus3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  kova::Harmonics const u(uv[0]);
  kova::Harmonics const v(uv[1]);
  double const ratio = minorRadius() / base().majorRadius();
  KOVAPoint3D const up = minorRadius() * base().normal();
  auto const derivative = [&](int i, int j) {
    double const reach = (j == 0 ? 1 : 0) + ratio * v.cos(j);
    KOVAPoint3D const radial = reach * u.mix(base().majorAxis(), base().minorAxis(), i);
    if (i > 0) return radial;
    return j > 0 ? radial + v.sin(j) * up : base().center() + radial + v.sin() * up;
  };
  // Periodic both ways, so a tube that meets the axis has the domain on both sides of the circles where it does.
  return kova::evalEveryOrder(frame, derivative, KOVA2PI, KOVA2PI, [](int) { return kova::Inside::Around; });
}

KOVAPoint2D Gk_Torus3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  // The plane through the axis and the point holds two sections of the tube, and each has a near and a far side.
  auto const footInSection = [&](double u) {
    double const v = tubeAngleOf(base(), point, u);
    return kova::nearerOf(kova::footAt(*this, point, {u, v}), kova::footAt(*this, point, {u, v + Gk_Def::KOVAPI}));
  };
  double const u = base().angleOf(point);
  KOVAPoint2D uv = kova::nearerOf(footInSection(u), footInSection(u + Gk_Def::KOVAPI)).uv;
  if (!base().isCircle()) uv = kova::invertOnConics(*this, point, uv, nullptr);
  if (frame) eval(uv, frame);
  return uv;
}

KOVABSplineNetDef3D Gk_Torus3::bspline(Gk_Span const& span, Gk_ApproxInfo const*, Gk_SurfApproxInfoHandle*) const {
  return Gk_NurbsConic().bsplineUVConic(this, span);
}

KOVIResult Gk_Torus3::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const { return kova::noBox(box); }

void Gk_Torus3::traverse(Gk_SurfaceCallback3* visitor) const { kova::show<Gk_Torus3Def>(*this, visitor); }

KOVASnapper3D* Gk_Torus3::getSnapper() const { return new Gk_Torus3Snapper(this); }

KOVADynamicArray<Gk_SurfacePole> Gk_Torus3::getPoles() const {
  if (type() == Kind::Ring) return {};
  // A transformation can round two nearly equal radii into the other order.
  double const opening = std::acos(std::min(base().majorRadius() / minorRadius(), 1.0));
  auto const poleAt = [this](double v) {
    return Gk_SurfacePole(eval({Gk_Def::KOVAPI / 2, v}, nullptr), {0, v}, {KOVA2PI, v});
  };
  return {poleAt(Gk_Def::KOVAPI - opening), poleAt(Gk_Def::KOVAPI + opening)};
}

Gk_Torus3Snapper::Gk_Torus3Snapper(Gk_Torus3 const* torus) : _torus(torus), _spine(torus->base()) {
  push(new KOVAEllipseSnapper3D(_spine));
}

bool Gk_Torus3Snapper::snapPoint(KOVAPoint3D* point) {
  return KOVASnapperStack3D::snapPoint(point) || kova::snapToFoot(*_torus, policy(), point);
}
