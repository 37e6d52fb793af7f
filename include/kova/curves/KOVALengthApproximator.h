#pragma once

#include "kova/base/gk_domain.h"
#include "kova/curves/KOVACurveCallback.h"

/// A visitor that measures an arc of a circle. It ignores the maps of the wrappers that it passes through.
///
/// Any other ellipse leaves the length as it is. So does any other kind of curve, which is also reported.
class KOVALengthApproximator : public KOVACurveCallback3D {
 public:
  /// Measures over the angles of `domain`.
  explicit KOVALengthApproximator(Gk_Domain const& domain) : _arc(domain) {}

  using KOVACurveCallback3D::doCallback;
  void doCallback(KOVAEllipseDef3D const& ellipse) override;

  /// The length on the circle last visited; 0 before there was one.
  double length() const { return _length; }

 private:
  Gk_Domain _arc;
  double _length = 0;
};
