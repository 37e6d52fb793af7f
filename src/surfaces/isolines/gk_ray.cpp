#include "kova/surfaces/isolines/gk_ray.h"

#include <cmath>

#include "kova/base/gk_errmgr.h"
#include "kova/surfaces/isolines/gk_arc.h"

namespace {

/// The length of the principal range of a curve that is closed over it; 0 for any other.
double periodOf(KOVACurve3D const& curve) {
  Gk_Domain const range = curve.principalRange();
  if (!(range.length() > 0)) return 0;
  KOVAPoint3D const start = curve.eval(range.low(), nullptr);
  return start.IsWithinTolerance(curve.eval(range.high(), nullptr), Gk_Def::FuzzPos) ? range.length() : 0;
}

/// `t`, which lies outside `domain`, moved by the fewest periods that bring it to the domain or past it.
double shiftedTowards(Gk_Domain const& domain, double t, double period) {
  if (period == 0) return t;
  auto const wholePeriods = [&](double gap) { return period * std::ceil((gap - domain.tolerance()) / period); };
  return domain.isAbove(t) ? t - wholePeriods(t - domain.high()) : t + wholePeriods(domain.low() - t);
}

bool liesOn(Gk_Arc3 const& arc, double t) { return std::isfinite(t) && arc.domain().isContained(t); }

double nearerEnd(Gk_Arc3 const& arc, KOVAPoint3D const& point) {
  return point.DistanceTo(arc.end()) < point.DistanceTo(arc.start()) ? arc.domain().high() : arc.domain().low();
}

}  // namespace

Gk_Ray3::Gk_Ray3(Gk_Arc3 const* arc, KOVAPoint3D point) : Gk_Ray3(arc, arc ? arc->domain().low() : 0) {
  if (!arc || !arc->isDefined()) return;
  KOVACurve3D const& curve = *arc->getCurve();
  _parameter = curve.invert(point, &_derivatives);
  _isEvaluated = liesOn(*arc, _parameter);
  if (_isEvaluated) return;

  // A shifted foot is evaluated anew: a curve that is closed need not be periodic, and may have a kink at its seam.
  _parameter = shiftedTowards(arc->domain(), _parameter, periodOf(curve));
  if (!liesOn(*arc, _parameter)) _parameter = nearerEnd(*arc, point);
}

double Gk_Ray3::par() {
  KOVA_CHECK(_hasParameter);
  return _parameter;
}

KOVACurveDerivatives3D const& Gk_Ray3::evaluated() {
  if (_isEvaluated || !_arc) return _derivatives;
  if (_arc->isDefined()) {
    _arc->getCurve()->eval(_parameter, &_derivatives);
  } else {
    _derivatives.setDerivative(0, _arc->start());
  }
  _isEvaluated = true;
  return _derivatives;
}
