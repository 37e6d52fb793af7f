// The one operation of the curve interfaces that has to know the concrete classes.

#include "kova/curves/KOVABaseCurve.h"
#include "kova/curves/KOVAGkCurveCallBack.h"

namespace {

// Copies a curve by letting it hand its definition to a copier and building a new curve from what
// was caught. The handle is empty if neither a line nor a spline arrived.
KOVABaseCurve2DHandle rebuild(KOVABaseCurve2D const& curve) {
  KOVAGkPCurveCallBack copier;
  curve.traverse(&copier);
  if (auto const* line = copier.getLineDef()) return new KOVALine2D(*line);
  if (auto const* spline = copier.getBSCurveDef()) return new KOVABSCurve2D(*spline);
  return {};
}

// Works as in 2D, with ellipses as well. A curve that hands over only an intersection or surface
// curve definition gives an empty handle.
KOVABaseCurve3DHandle rebuild(KOVABaseCurve3D const& curve) {
  KOVAGkCurveCallBack copier;
  curve.traverse(&copier);
  if (auto const* line = copier.getLineDef()) return new KOVALine3D(*line);
  if (auto const* ellipse = copier.getEllipseDef()) return new KOVAEllipse3D(*ellipse);
  if (auto const* spline = copier.getBSCurveDef()) return new KOVABSCurve3D(*spline);
  return {};
}

}  // namespace

template <int Dim>
KOVAHandle<KOVABaseCurveOf<Dim>> KOVACurveInterfaceOf<Dim>::clone() const {
  // The cast is unchecked and relies on the object being a KOVABaseCurveOf.
  return rebuild(static_cast<KOVABaseCurveOf<Dim> const&>(*this));
}

template KOVABaseCurve2DHandle KOVACurveInterfaceOf<2>::clone() const;
template KOVABaseCurve3DHandle KOVACurveInterfaceOf<3>::clone() const;
