/*
 * Checks the structure of splines, records their bits and ends the process when a law is broken.
 * The public fits overloads reduce curves and nets to one test of knots against a point count, and
 * requireWithin reports through require. Fingerprints flatten knots and points into 64-bit words,
 * which Sharer compares.
 */
#include "fuzz/support/laws.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kova/base/gk_errmgr.h"

namespace {

bool fits(Gk_Partition const& knots, int pointCount) {
  // A cubic needs at least 4 points, and exactly as many as its knots call for.
  return knots.degree() >= 1 && pointCount > knots.degree() && pointCount == knots.pointCount();
}

// Comparing bits tells 0.0 from -0.0 and lets a NaN equal an identical NaN, which comparing
// doubles would not.
void append(Fingerprint& print, double value) { print.push_back(std::bit_cast<std::uint64_t>(value)); }

void append(Fingerprint& print, Gk_Partition const& knots) {
  for (Gk_BreakPt const& point : knots.breaks()) append(print, point.value);
  for (double const knot : knots.flatKnots()) append(print, knot);
}

void append(Fingerprint& print, KOVAPolygon const& points) {
  for (int i = 0; i < points.size(); ++i)
    for (double const component : points.GetPoint(i).components()) append(print, component);
}

}  // namespace

// A report is the library's proper answer to much of what the fuzzers ask.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Gk_ErrMgr::setHandler([](KOVAReport const&) {});
  return 0;
}

void require(bool holds, char const* law) {
  if (holds) return;
  std::fprintf(stderr, "Broken law: %s\n", law);
  // Aborting makes libFuzzer keep the input as a crash.
  std::abort();
}

void requireWithin(double error, double bound, char const* law) {
  // A NaN error fails against a finite bound, since the comparison is false; a NaN bound passes,
  // as an infinite one does.
  bool const holds = error <= bound || !std::isfinite(bound);
  if (!holds) std::fprintf(stderr, "Off by %g, where %g is allowed\n", error, bound);
  require(holds, law);
}

template <int Dim>
bool fits(KOVABSplineDefOf<Dim> const& curve) {
  return fits(curve.knots(), curve.controlPoints().size());
}

template bool fits(KOVABSplineDef2D const&);
template bool fits(KOVABSplineDef3D const&);

bool fits(KOVABSplineNetDef3D const& net) {
  auto const rowFits = [&](KOVAPolygonWeight3D const& row) { return fits(net.vKnots(), row.size()); };
  // all_of is true for no rows, but a uSize of 0 has already failed the first test.
  return fits(net.uKnots(), net.uSize()) && std::all_of(net.controlNet().begin(), net.controlNet().end(), rowFits);
}

bool isSound(Gk_Partition const& knots) {
  for (int i = 0; i < knots.breakCount(); ++i) {
    // Finiteness is tested first because a NaN would slip through the order test below, where its
    // comparisons are false.
    if (!std::isfinite(knots.value(i)) || knots.multiplicity(i) < 1) return false;
    if (i > 0 && knots.value(i) <= knots.value(i - 1)) return false;
  }
  return knots.domain().length() > 0;
}

template <int Dim>
Fingerprint fingerprintOf(KOVABSplineDefOf<Dim> const& curve) {
  Fingerprint print;
  append(print, curve.knots());
  append(print, curve.controlPoints());
  return print;
}

template Fingerprint fingerprintOf(KOVABSplineDef2D const&);
template Fingerprint fingerprintOf(KOVABSplineDef3D const&);

Fingerprint fingerprintOf(KOVABSplineNetDef3D const& net) {
  Fingerprint print;
  append(print, net.uKnots());
  append(print, net.vKnots());
  for (KOVAPolygonWeight3D const& row : net.controlNet()) append(print, row);
  return print;
}
