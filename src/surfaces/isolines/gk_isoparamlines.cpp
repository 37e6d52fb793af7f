/*
 * Supplies the lines of constant u and v on surfaces given by a formula. Ellipses come from the
 * point and the first two derivatives at the start of the line, rulings get a unit direction, and
 * profiles are moved as copies. Where a curve's parameter then differs from the surface's, a
 * separate map converts it, and must follow the same choice of axes as the curve.
 */
#include "kova/surfaces/isolines/gk_isoparamlines.h"

#include <algorithm>

#include "kova/surfaces/isolines/gk_curvetranslator.h"

#include "surfaces/kinds/formulas.h"

namespace {

constexpr double quarterTurn = Gk_Def::KOVAPI / 2;

/// The surface's frame where the line of this constant `t` has its other parameter at 0.
Gk_Flat3 frameAtStart(Gk_BaseSurface3 const& surface, bool isUConstant, double t) {
  // Size 3 makes room for the second derivatives, which the ellipses need.
  Gk_Flat3 frame(3);
  surface.eval(isUConstant ? KOVAPoint2D(t, 0) : KOVAPoint2D(0, t), &frame);
  return frame;
}

/// The line u = `t` of a surface whose v is the angle on an ellipse.
KOVAEllipseDef3D ellipseAtU(Gk_BaseSurface3 const& surface, double t) {
  Gk_Flat3 const frame = frameAtStart(surface, true, t);
  return kova::ellipseFrom(frame.elem(0, 0), frame.elem(0, 1), frame.elem(0, 2));
}

/// The line v = `t` of a surface whose u is the angle on an ellipse.
KOVAEllipseDef3D ellipseAtV(Gk_BaseSurface3 const& surface, double t) {
  Gk_Flat3 const frame = frameAtStart(surface, false, t);
  return kova::ellipseFrom(frame.elem(0, 0), frame.elem(1, 0), frame.elem(2, 0));
}

KOVAEllipse3DHandle unlessCollapsed(KOVAEllipseDef3D const& ellipse) {
  // One vanishing radius is enough, since the ellipse is then flat or a mere point.
  if (std::min(ellipse.majorRadius(), ellipse.minorRadius()) <= Gk_Def::FuzzReal) return {};
  return new KOVAEllipse3D(ellipse);
}

bool startsOnLongerAxis(KOVAEllipseDef3D const& ellipse) {
  // Radii that are equal within the tolerance pass, so rounding does not turn a circle.
  return Gk_Func::lesseq(ellipse.minorRadius(), ellipse.majorRadius(), Gk_Def::FuzzReal);
}

/// A copy of `curve` under a rigid `motion`, in the same parameter.
KOVACurve3DHandle movedCopy(KOVACurve3D const& curve, KOVAMorph3D const& motion) {
  Gk_CurveTranslator translator({}, 1, motion);
  curve.traverse(&translator);
  return translator.result();
}

}  // namespace

KOVALine3DHandle Gk_PlaneIsoParamLine::isoU(double t) const {
  return new KOVALine3D(_plane->eval({t, 0}, nullptr), _plane->vAxis());
}

KOVALine3DHandle Gk_PlaneIsoParamLine::isoV(double t) const {
  return new KOVALine3D(_plane->eval({0, t}, nullptr), _plane->uAxis());
}

KOVAEllipse3DHandle Gk_ConeIsoParamLine::isoU(double t) const { return unlessCollapsed(ellipseAtU(*_cone, t)); }

KOVALine3DHandle Gk_ConeIsoParamLine::isoV(double t) const {
  Gk_Flat3 const frame = frameAtStart(*_cone, false, t);
  return new KOVALine3D(frame.elem(0, 0), frame.elem(1, 0).Normalize());
}

Gk_LinMap Gk_ConeIsoParamLine::rulingMap(double t) const {
  // The line in `isoV` has a unit direction, so its parameter is a length: with a derivative of
  // length 3, u = 2 lies at 6 on the line.
  return {frameAtStart(*_cone, false, t).elem(1, 0).Length(), 0};
}

KOVAEllipse3DHandle Gk_EllipsoidIsoParamLine::isoU(double t) const {
  KOVAEllipseDef3D const meridian = ellipseAtU(*_ellipsoid, t);
  if (startsOnLongerAxis(meridian)) return new KOVAEllipse3D(meridian);
  // Puts the longer axis first. At φ + 90° this ellipse gives cos φ · major + sin φ · minor, the
  // old point at φ, hence the quarter turn in `meridianMap`.
  return new KOVAEllipse3D(meridian.center(), -meridian.minorAxis(), meridian.majorAxis());
}

KOVAEllipse3DHandle Gk_EllipsoidIsoParamLine::isoV(double t) const {
  KOVAEllipseDef3D const parallel = ellipseAtV(*_ellipsoid, t);
  if (startsOnLongerAxis(parallel)) return unlessCollapsed(parallel);
  // The axes turn the other way here, so `parallelMap` shifts by -90°. Unlike meridians, parallels
  // shrink to a point at the poles, where the result is null.
  return unlessCollapsed({parallel.center(), parallel.minorAxis(), -parallel.majorAxis()});
}

Gk_LinMap Gk_EllipsoidIsoParamLine::meridianMap(double t) const {
  return {1, startsOnLongerAxis(ellipseAtU(*_ellipsoid, t)) ? 0 : quarterTurn};
}

Gk_LinMap Gk_EllipsoidIsoParamLine::parallelMap(double t) const {
  return {1, startsOnLongerAxis(ellipseAtV(*_ellipsoid, t)) ? 0 : -quarterTurn};
}

KOVAEllipse3DHandle Gk_TorusIsoParamLine::isoU(double t) const { return new KOVAEllipse3D(ellipseAtU(*_torus, t)); }

KOVAEllipse3DHandle Gk_TorusIsoParamLine::isoV(double t) const { return new KOVAEllipse3D(ellipseAtV(*_torus, t)); }

KOVAEllipse3DHandle Gk_SpunSurfaceIsoParamLine::isoU(double t) const {
  KOVAEllipseDef3D const circle = ellipseAtU(*_spun, t);
  // Null where the profile meets the axis; both radii of a circle are equal, so testing one is
  // enough.
  return circle.majorRadius() >= Gk_Def::FuzzPos ? new KOVAEllipse3D(circle) : nullptr;
}

KOVACurve3DHandle Gk_SpunSurfaceIsoParamLine::isoV(double t) const {
  KOVAPoint3D const& root = _spun->axis().rootPoint();
  KOVAMorph3D const turn(_spun->axis().direction(), t);
  // The rotation is about a line through the origin, so the axis is moved there first and back
  // afterwards.
  return movedCopy(*_spun->RevolvedCurve(), KOVAMorph3D(-root).multiply(turn).multiply(KOVAMorph3D(root)));
}

KOVALine3DHandle Gk_SweptSurfaceIsoParamLine::isoU(double t) const {
  // The direction is normalized here but not in `isoV`: with a direction of length 4, v = 0.5 lies
  // at 2 on this line.
  return new KOVALine3D(_swept->SweptCurve()->eval(t, nullptr), _swept->direction().Normalize());
}

KOVACurve3DHandle Gk_SweptSurfaceIsoParamLine::isoV(double t) const {
  return movedCopy(*_swept->SweptCurve(), KOVAMorph3D(t * _swept->direction()));
}
