// Interpolation and degree elevation cost time and memory in proportion to their data.

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "kova/algorithms/editing/KOVABSpline.h"
#include "kova/algorithms/interpolation/KOVABInterpNet.h"

#include "figures.h"
#include "support/allocations.h"

namespace {

using bench::Contest;
using bench::Count;
using bench::Ratio;
using bench::Work;

// Every figure here divides a cost per item on large data by the same cost on small data. Cost in
// proportion to the data gives about 1. A cost that grew with the square of the point count would
// give about 100 for the curves, far above 3.
constexpr double allowedGrowth = 3;

// Neighbouring breaks lie at least 0.7 apart, so the knots rise strictly. Threefold end knots
// clamp the cubic: 5 breaks give 3 + 1 + 1 + 1 + 3 = 9 knots, which suit 7 points, hence the n + 2
// points that the callers pass.
Gk_Partition unevenKnots(int n) {
  std::vector<Gk_BreakPt> breaks;
  for (int i = 0; i < n; ++i) breaks.emplace_back(i + 0.3 * std::sin(i), i == 0 || i == n - 1 ? 3 : 1);
  return {3, breaks, Gk_Def::FuzzKnot};
}

KOVAPolygonWeight3D wave(int count, double phase) {
  KOVAPolygonWeight3D points;
  for (int i = 0; i < count; ++i) points.add(KOVAWeightPoint3D({0.1 * i, phase, std::sin(0.1 * i + phase)}, 1, true));
  return points;
}

Work curveThrough(int n) {
  // Knots and data are captured, so they are built once, before any timing or heap reading; a run
  // pays only for the interpolation.
  auto const run = [knots = unevenKnots(n), data = wave(n + 2, 0)] {
    KOVABInterpWeightPoint3D interpolator(knots, data, false, false);
    interpolator.computeBeginTangent();
    interpolator.computeEndTangent();
    interpolator.fixTangents();
    benchmark::DoNotOptimize(interpolator.bspline());
  };
  return {run, 1.0 * n};
}

Work netThrough(int n) {
  KOVAPolynetWeightPoint3D data;
  for (int i = 0; i < n + 2; ++i) data.add(wave(n + 2, 0.1 * i));
  // One knot vector serves both directions, which is why the net must have n + 2 points each way.
  auto const run = [knots = unevenKnots(n), data] {
    KOVABInterpNetWeightPoint3D interpolator(knots, knots, data, false, false);
    for (bool const alongU : {true, false}) {
      interpolator.computeBeginTangent(alongU);
      interpolator.computeEndTangent(alongU);
      interpolator.fixTangents(alongU);
    }
    benchmark::DoNotOptimize(interpolator.bsplineNet());
  };
  return {run, 1.0 * n * n};
}

// A clamped cubic on n - 2 breaks has n points, so the knots and the wave agree.
Work elevating(int n) {
  auto const run = [curve = KOVABSpline3D(unevenKnots(n - 2), wave(n, 0), false)] {
    // Elevation changes the curve in place. A fresh copy lets every run start from the same cubic,
    // and the cost of copying is part of the figure.
    KOVABSpline3D raised = curve;
    raised.degreeElevate(1);
    benchmark::DoNotOptimize(raised);
  };
  return {run, 1.0 * n};
}

// The caller has already built the work when the first reading is taken, so its input data stays
// out of the difference.
double bytesAnItem(Work const& work) {
  long const before = heapUseSoFar().bytes;
  work.run();
  return (heapUseSoFar().bytes - before) / work.items;
}

Ratio const curveTime("algorithms: interpolate 100,000 points / 1,000, time a point", allowedGrowth, [] {
  return Contest{curveThrough(100'000), curveThrough(1'000)};
});
Count const curveMemory("algorithms: interpolate 100,000 points / 1,000, bytes a point", allowedGrowth,
                        [] { return bytesAnItem(curveThrough(100'000)) / bytesAnItem(curveThrough(1'000)); });
Ratio const netTime("algorithms: interpolate a 300 x 300 net / 30 x 30, time a point", allowedGrowth, [] {
  return Contest{netThrough(300), netThrough(30)};
});
Count const netMemory("algorithms: interpolate a 300 x 300 net / 30 x 30, bytes a point", allowedGrowth,
                      [] { return bytesAnItem(netThrough(300)) / bytesAnItem(netThrough(30)); });
Ratio const elevationTime("algorithms: elevate 100,000 points / 1,000, time a point", allowedGrowth, [] {
  return Contest{elevating(100'000), elevating(1'000)};
});
Count const elevationMemory("algorithms: elevate 100,000 points / 1,000, bytes a point", allowedGrowth,
                            [] { return bytesAnItem(elevating(100'000)) / bytesAnItem(elevating(1'000)); });

}  // namespace
