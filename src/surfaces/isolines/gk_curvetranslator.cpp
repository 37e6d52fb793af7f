/*
 * Rebuilds a visited line, ellipse or B-spline as a new curve, moved by `_morph` and wrapped with
 * `_map`.
 */
#include "kova/surfaces/isolines/gk_curvetranslator.h"

#include "kova/curves/KOVAPeriodicCurve3D.h"

namespace {

KOVABaseCurve3DHandle repeating(KOVABaseCurve3DHandle const& curve) {
  return new KOVAPeriodicCurve3D(curve, curve->principalRange());
}

}  // namespace

void Gk_CurveTranslator::doCallback(KOVALineDef3D const& line) { adopt(new KOVALine3D(line)); }

void Gk_CurveTranslator::doCallback(KOVAEllipseDef3D const& ellipse) { adopt(repeating(new KOVAEllipse3D(ellipse))); }

void Gk_CurveTranslator::doCallback(KOVABSCurveDef3D const& spline) {
  // `adopt` moves the curve in place, so it must get data of its own.
  KOVABaseCurve3DHandle const copy = new KOVABSCurve3D(spline.getData().Copy());
  adopt(spline.getData().isPeriodic() ? repeating(copy) : copy);
}

void Gk_CurveTranslator::adopt(KOVABaseCurve3DHandle const& copy) {
  copy->apply(_morph);
  _result = KOVACurve3D::Create(copy, &_map);
}
