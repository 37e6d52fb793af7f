#pragma once

#include <cmath>
#include <memory>
#include <sstream>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/curves/KOVACurve.h"
#include "kova/curves/snapping/KOVASnapper.h"

#include "fuzz/support/input.h"

/// Evaluates, inverts, measures, snaps to or converts a curve of any kind, without changing it. Gives the B-spline if
/// it asked for one.
template <int Dim>
KOVABSplineDefOf<Dim> query(Input& in, KOVABaseCurveOf<Dim> const& curve);

/// Asks every curve query of an exporter in millimetres or in inches, and imports the curve again.
KOVABaseCurve3DHandle exportAndImport(Input& in, KOVACurve3D const& curve);

/// Whether a conversion over `interval` ends soon. It rightly takes time for every turn of a `period`, up to a number
/// of turns that the library refuses.
inline bool isAffordable(Gk_Domain const& interval, Gk_Domain const& period) {
  double const turns = std::abs(interval.length() / period.length());
  return !(turns > 12 && turns < 1e7);
}

/// Snaps a point near `point`, and a direction, with a new snapper; null is none.
template <int Dim>
void snapNear(Input& in, KOVAPointOf<Dim> point, std::unique_ptr<KOVASnapperOf<Dim>> snapper) {
  if (!snapper) return;
  point[0] += in.oneOf({0.0, 1e-7, 1e-3});
  snapper->snapPoint(&point);
  point = in.point<Dim>().Normalize();
  snapper->snapUnitVector(&point);
}

/// Writes the text of a curve or a surface, for nobody.
template <class Shape>
void dumpAway(Shape const& shape) {
  std::ostringstream text;
  KOVAStreamFormatter out(text);
  shape.dump(out);
}
