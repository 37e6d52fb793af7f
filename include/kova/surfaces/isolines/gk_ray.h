#pragma once

#include "kova/curves/KOVACurveDerivatives.h"

class Gk_Arc3;

/// A point on an arc: its parameter, its position and its tangent.
///
/// Position and tangent are evaluated when they are first asked for, so the arc must outlive the ray. Copies of a ray
/// share them, and are not to be asked from two threads at once. Without an arc both are zero; on an arc without a
/// curve they are its start and zero.
class Gk_Ray3 {
 public:
  /// No arc, and no parameter.
  Gk_Ray3() = default;
  /// The point at `parameter`, which may lie outside the arc's domain.
  Gk_Ray3(Gk_Arc3 const* arc, double parameter) : _parameter(parameter), _arc(arc), _hasParameter(true) {}
  /// The foot of `point` on the arc's curve, moved into the arc's domain by whole periods if the curve is closed. Where
  /// the foot lies outside the arc, the end of the arc that is nearer to `point`; the start if they are equally near.
  Gk_Ray3(Gk_Arc3 const* arc, KOVAPoint3D point);

  /// The parameter on the arc's curve. Asking a ray that has none is reported, and gives 0.
  double par();
  /// The position.
  KOVAPoint3D pos() { return evaluated()[0]; }
  /// The first derivative, not normalised.
  KOVAPoint3D tangent() { return evaluated()[1]; }

 private:
  KOVACurveDerivatives3D const& evaluated();

  KOVACurveDerivatives3D _derivatives{2};
  double _parameter = 0;
  Gk_Arc3 const* _arc = nullptr;
  bool _hasParameter = false;
  bool _isEvaluated = false;
};
