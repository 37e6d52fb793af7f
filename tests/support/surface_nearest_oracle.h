#pragma once

#include <vector>

#include "kova/base/KOVAPoint.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

namespace oracle {

/// The nearest point of a net's rectangle to a target, found by sampling the surface densely and refining the nearest
/// samples by Newton's iteration, in long double. It evaluates the net on its own, from the breaks, the degrees and the
/// control points, and knows nothing of the library's search.
class SurfaceNearest {
 public:
  struct Answer {
    KOVAPoint2D uv;
    double distance;
  };

  /// Samples `perSpan` parameters in each span each way, and the breaks.
  explicit SurfaceNearest(KOVABSplineNetDef3D const& net, int perSpan = 8);

  /// The nearest point: refined from the `starts` nearest samples that are least among their neighbours, and from the
  /// nearest sample of all.
  Answer operator()(KOVAPoint3D const& target, int starts = 6) const;

  /// The Cartesian point at `uv`.
  KOVAPoint3D point(KOVAPoint2D const& uv) const;

 private:
  struct Jet;
  using Real = long double;

  Jet jetAt(Real u, Real v) const;
  Answer refine(KOVAPoint3D const& target, int i, int j) const;

  KOVABSplineNetDef3D _net;
  std::vector<Real> _uKnots, _vKnots;  ///< Every knot, the outermost repeating their neighbours.
  std::vector<double> _us, _vs;        ///< The sampled parameters each way.
  std::vector<KOVAPoint3D> _samples;   ///< u-major.
};

}  // namespace oracle
