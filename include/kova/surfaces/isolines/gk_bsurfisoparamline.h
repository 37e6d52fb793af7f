#pragma once

#include "kova/curves/KOVABSCurve.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

/// A B-spline net that gives its iso-parametric lines.
///
/// Each is a new, exact curve with the knots, the degree and the periodicity of the direction in which it runs, and
/// shares nothing with the net. A periodic direction folds `t` into its period, and any other continues its end spans.
/// A line whose control points all lie within 2e-6 of their neighbours, as on a pole, gives the empty handle, and so
/// does one whose control points overflow, as far out along a continued end span.
class Gk_BSurfIsoParamline final : public KOVABSplineNetDef3D {
 public:
  /// Shares the storage of `net`.
  explicit Gk_BSurfIsoParamline(KOVABSplineNetDef3D const& net) : KOVABSplineNetDef3D(net) {}

  KOVABSCurve3DHandle isoU(double t) const { return lineAt(0, t); }  ///< The curve along which u = `t`, by v.
  KOVABSCurve3DHandle isoV(double t) const { return lineAt(1, t); }  ///< The curve along which v = `t`, by u.

 private:
  KOVABSCurve3DHandle lineAt(int axis, double t) const;
};
