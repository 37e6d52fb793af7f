/*
 * Supplies the fallback behaviour of curves: inversion by Newton's method on top of `eval`, and
 * neutral or failing answers for what a curve type does not provide. A type that overrides `eval`
 * gets `invertNewton` from it.
 */
#include "kova/curves/KOVABaseCurve.h"

#include "kova/base/gk_errmgr.h"

#include "curves/newton_foot.h"

template <int Dim>
double KOVACurveInterfaceOf<Dim>::invertNewton(Point const& point, Derivatives* derivatives, double start) const {
  // The iteration needs a record even if the caller wants none. The qualified call stays in this
  // version and does not go to an override.
  if (!derivatives) {
    Derivatives own(3);
    return KOVACurveInterfaceOf::invertNewton(point, &own, start);
  }
  // The iteration reads the point and its first two derivatives, so a record of another size is
  // replaced.
  if (derivatives->size() != 3) *derivatives = Derivatives(3);
  auto const evaluate = [&](double t, kova::Jet<Dim>& jet) {
    eval(t, derivatives);
    jet = {(*derivatives)[0], (*derivatives)[1], (*derivatives)[2]};
  };
  // The point may be an entry of the record that the iteration overwrites.
  return kova::newtonFoot(Point(point), start, evaluate).t;
}

template <int Dim>
bool KOVACurveInterfaceOf<Dim>::snapToPoint(Point const& /*point*/, double /*t*/) {
  // A curve that cannot be changed refuses to snap.
  return false;
}

template <int Dim>
KOVIResult KOVACurveInterfaceOf<Dim>::GetBoundingBox(Gk_Domain const& /*domain*/, KOVABoxOf<Dim>& box) const {
  // Reports on each call, and the box is reset so that no old bounds remain in it.
  KOVAAssert(false, "GetBoundingBox not implemented");
  box.Reset();
  return KOVIResult::Failure;
}

template <int Dim>
KOVABSplineDefOf<Dim> KOVACurveInterfaceOf<Dim>::bspline(Gk_Domain const& /*domain*/, double /*tolerance*/,
                                                         double* /*error*/) const {
  // An empty spline means that there is none; `error` is not written.
  return {};
}

template class KOVACurveInterfaceOf<2>;
template class KOVACurveInterfaceOf<3>;

bool KOVABaseCurve3D::GetParamShift(double& shift) const {
  shift = 0;
  return true;
}

Gk_LinMap KOVABaseCurve3D::GetParamMap() const {
  double scale = 1;
  double shift = 0;
  // A getter that fails may already have written to its argument, so the neutral value is set
  // again.
  if (!GetParamScale(scale)) scale = 1;
  if (!GetParamShift(shift)) shift = 0;
  return {scale, shift};
}

KOVABSplineDef3D KOVABaseCurve3D::bspline(double /*tolerance*/, double* /*error*/) const { return {}; }
