#pragma once

#include <cstdint>
#include <vector>

#include "kova/base/KOVAPoint.h"
#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineDefPolygon3D.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

/// Ends the run as a finding unless the `law` `holds`.
void require(bool holds, char const* law);
/// The same unless `error` is at most `bound`. Under an infinite bound nothing is known, and anything goes.
void requireWithin(double error, double bound, char const* law);

/// Whether there are as many control points as the knots call for.
template <int Dim>
bool fits(KOVABSplineDefOf<Dim> const& curve);
bool fits(KOVABSplineNetDef3D const& net);

/// Whether the breaks are finite, increase, have at least one knot each, and leave a span for the domain.
bool isSound(Gk_Partition const& knots);

template <int Dim>
bool isValid(KOVABSplineDefOf<Dim> const& curve) {
  return fits(curve) && isSound(curve.knots());
}
inline bool isValid(KOVABSplineNetDef3D const& net) {
  return fits(net) && isSound(net.uKnots()) && isSound(net.vKnots());
}

/// Whether this is how an operation says that it has no result.
template <int Dim>
bool isEmpty(KOVABSplineDefOf<Dim> const& curve) {
  return curve.controlPoints().empty();
}
inline bool isEmpty(KOVABSplineNetDef3D const& net) { return net.vSize() == 0; }

/// Requires a result that is empty, or whose knots and points fit. Returns whether it is valid, too.
template <class Spline>
bool requireFit(Spline const& spline) {
  require(isEmpty(spline) || fits(spline), "knots and points fit");
  return isValid(spline);
}

/// Every number of a definition, to the last bit.
using Fingerprint = std::vector<std::uint64_t>;
template <int Dim>
Fingerprint fingerprintOf(KOVABSplineDefOf<Dim> const& curve);
Fingerprint fingerprintOf(KOVABSplineNetDef3D const& net);

/// Shares the storage of a spline for as long as it lives, and then requires that no bit of it has changed.
template <class Spline>
class Sharer {
 public:
  explicit Sharer(Spline const& spline) : _spline(spline), _fingerprint(fingerprintOf(spline)) {}
  Sharer(Sharer const&) = delete;
  Sharer& operator=(Sharer const&) = delete;
  ~Sharer() { require(fingerprintOf(_spline) == _fingerprint, "sharers stay whole"); }

 private:
  Spline _spline;
  Fingerprint _fingerprint;
};
