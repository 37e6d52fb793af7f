#pragma once

#include "kova/curves/KOVACurve.h"
#include "kova/curves/KOVACurveCallback.h"

/// The visitor that makes a transformed, interned copy of a line, an ellipse or a B-spline curve.
///
/// The copy shares nothing with the visited curve, and has the map of the wrappers that the visit passed. So its point
/// at t is the image of the visited curve's, unless the morph stretches a line, which runs by arc length. An ellipse
/// and a periodic B-spline come inside a `KOVAPeriodicCurve3D`. Other kinds of curve are reported, and not copied.
class Gk_CurveTranslator final : public KOVACurveCallback3D {
 public:
  /// Of the domain, the tolerance and the morph, only the morph is used.
  using KOVACurveCallback3D::KOVACurveCallback3D;

  using KOVACurveCallback3D::doCallback;
  void doCallback(KOVALineDef3D const& line) override;
  void doCallback(KOVAEllipseDef3D const& ellipse) override;
  void doCallback(KOVABSCurveDef3D const& spline) override;

  /// The last copy made, or the empty handle.
  KOVACurve3DHandle const& result() const { return _result; }

 private:
  void adopt(KOVABaseCurve3DHandle const& copy);

  KOVACurve3DHandle _result;
};
