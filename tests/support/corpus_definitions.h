#pragma once

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

#include "support/corpus.h"

namespace corpus {

/// The definition of a curve or pcurve, built from its plain arrays.
template <int Dim>
KOVABSplineDefOf<Dim> definitionOf(CurveOf<Dim> const& curve) {
  Knots const& knots = curve.knots;
  return {knots.degree,
          knots.pointCount,
          curve.coordinates.data(),
          static_cast<int>(knots.values.size()),
          knots.values.data(),
          knots.multiplicities.data(),
          curve.weights.data(),
          knots.periodic};
}

/// The definition of a surface, built from its plain arrays.
inline KOVABSplineNetDef3D definitionOf(Surface const& surface) {
  Knots const& u = surface.u;
  Knots const& v = surface.v;
  return KOVABSplineNetDef3D(u.degree, v.degree, u.pointCount, v.pointCount, surface.coordinates.data(),
                             surface.weights.data(), static_cast<int>(u.values.size()), u.values.data(),
                             u.multiplicities.data(), static_cast<int>(v.values.size()), v.values.data(),
                             v.multiplicities.data(), u.periodic, v.periodic, false);
}

}  // namespace corpus
