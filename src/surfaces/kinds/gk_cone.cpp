#include "kova/surfaces/kinds/gk_cone.h"

#include <array>
#include <cmath>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"

#include "curves/harmonics.h"
#include "surfaces/kinds/foot_search.h"
#include "surfaces/kinds/formulas.h"
#include "surfaces/kinds/sampled_net.h"
#include "surfaces/surface_support.h"

namespace {

/// By how much of the base a section grows per unit of u.
double growthOf(Gk_Cone3Def const& cone) { return cone.scale() * cone.sine() / cone.base().majorRadius(); }

/// How the centre of a section moves per unit of u.
KOVAPoint3D advanceOf(Gk_Cone3Def const& cone) { return -cone.scale() * cone.cosine() * cone.base().normal(); }

/// The parameters of the foot of `point` on the ruling at `v`.
KOVAPoint2D footOnRuling(Gk_Cone3Def const& cone, KOVAPoint3D const& point, double v) {
  KOVAPoint3D const radial = kova::Harmonics(v).mix(cone.base().majorAxis(), cone.base().minorAxis());
  KOVAPoint3D const ruling = growthOf(cone) * radial + advanceOf(cone);
  return {(point - cone.base().center() - radial) * ruling / ruling.squaredLength(), v};
}

/// Whether `point` lies beyond the apex, where the sections are turned by half a turn.
bool isBeyondApex(Gk_Cone3Def const& cone, KOVAPoint3D const& point) {
  KOVAPoint3D const advance = advanceOf(cone);
  return advance.squaredLength() + growthOf(cone) * ((point - cone.base().center()) * advance) < 0;
}

}  // namespace

Gk_Cone3Def::Gk_Cone3Def(KOVAEllipseDef3D const& base, double cosine, double sine, double scale, bool isCylinder)
    : _base(base),
      _cosine(cosine),
      _sine(sine),
      _scale(scale),
      _isCylinder(isCylinder || Gk_Func::equal(sine, 0, Gk_Def::FuzzReal)) {}

Gk_Cone3Def::Gk_Cone3Def(Gk_Cone3Def const& other)
    : Gk_Cone3Def(other._base, other._cosine, other._sine, other._scale, other._isCylinder) {}

KOVAPoint3D Gk_Cone3Def::getApex() const {
  KOVA_CHECK(!isCylinder());
  return _base.center() + _base.normal() * (_base.majorRadius() * _cosine / _sine);
}

void Gk_Cone3Def::apply(KOVAMorph3D const& morph) {
  _base.apply(morph);
  // The normal of the base must keep pointing to the apex.
  if (morph.isMirror()) _base.reverseMinorAxis();
  _scale *= morph.scaleFactor();
}

void Gk_Cone3Def::dump(KOVAStreamFormatter& out) const {
  out.line("Cone :");
  KOVAStreamFormatter::Indent const nested(out);
  out << _base << KOVAStreamFormatter::endLine;
  out.line("Cosine: ", _cosine, "Sine: ", _sine);
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Cone3Def const& cone) {
  cone.dump(out);
  return out;
}

Gk_BaseSurface3Handle Gk_Cone3::clone() const { return new Gk_Cone3(*this); }

int Gk_Cone3::GetGkSurfaceType3() const { return isCylinder() ? Gk_SurfaceType3::Cylinder : Gk_SurfaceType3::Cone; }

KOVAPoint3D Gk_Cone3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  KOVA_CHECK(sine() >= 0 && cosine() >= 0);
  double const u = uv[0];
  kova::Harmonics const v(uv[1]);
  double const growth = growthOf(*this);
  KOVAPoint3D const advance = advanceOf(*this);
  auto const derivative = [&](int i, int j) {
    if (i > 1) return KOVAPoint3D();
    KOVAPoint3D const radial = v.mix(base().majorAxis(), base().minorAxis(), j) * (i == 0 ? 1 + growth * u : growth);
    if (j > 0) return radial;
    return i == 0 ? base().center() + radial + u * advance : radial + advance;
  };
  // The rulings run on through the apex to the other nappe, so the domain lies on both sides of it.
  double const reach = std::abs(1 / growth);
  return kova::evalEveryOrder(frame, derivative, reach, KOVA2PI, [](int) { return kova::Inside::Around; });
}

KOVAPoint2D Gk_Cone3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  double const angle = base().angleOf(point);
  if (base().isCircle()) {
    // The closed form is that of the base's nappe. Beyond the apex the sections are turned by half a turn, so a point
    // there lies on the ruling of the opposite angle.
    kova::Foot foot = kova::footAt(*this, point, footOnRuling(*this, point, angle));
    if (!foot.isTarget())
      foot = kova::nearerOf(foot, kova::footAt(*this, point, footOnRuling(*this, point, angle + Gk_Def::KOVAPI)));
    if (frame) eval(foot.uv, frame);
    return foot.uv;
  }
  double const v = isBeyondApex(*this, point) ? angle + Gk_Def::KOVAPI : angle;
  return kova::invertOnConics(*this, point, footOnRuling(*this, point, v), frame);
}

KOVABSplineNetDef3D Gk_Cone3::bspline(Gk_Span const& span, Gk_ApproxInfo const*,
                                      Gk_SurfApproxInfoHandle* record) const {
  Gk_Span const netSpan(span.uDomain(), kova::arcParameters(span.vDomain()));
  kova::recordExactNet(record, netSpan, span, Gk_ApproxInfo::Form::Rational);
  std::array<double, 2> const rulingEnds{span.uDomain().low(), span.uDomain().high()};
  return Gk_NurbsConic().bsplineVConic(this, span, rulingEnds.data(), rulingEnds.size(), {});
}

KOVIResult Gk_Cone3::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const { return kova::noBox(box); }

void Gk_Cone3::traverse(Gk_SurfaceCallback3* visitor) const { kova::show<Gk_Cone3Def>(*this, visitor); }

KOVADynamicArray<Gk_SurfacePole> Gk_Cone3::getPoles() const {
  if (isCylinder()) return {};
  double const u = -1 / growthOf(*this);
  return {Gk_SurfacePole(getApex(), {u, 0}, {u, KOVA2PI})};
}
