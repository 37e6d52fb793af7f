// Lifting two pcurves, each on its own surface, to one curve between the surfaces.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "kova/piecewise/lifting/glib_crv_2dto3d.h"

#include "piecewise/lifting/lifter.h"
#include "piecewise/sampling.h"

namespace {

// Each step keeps about 0.618 of the interval, so 100 steps would shrink it by a factor of about
// 10⁻²¹. The cap matters only if rounding keeps the interval above the resolution.
constexpr int maxGoldenSteps = 100;

/// A parameter of the following curve, with the distance from its image to the leading point.
struct Probe {
  double t;
  double gap;
};

/// The best probe of a golden-section search between `a` and `b`.
template <class Measure>
Probe goldenSection(double a, double b, Measure const& probeAt) {
  constexpr double longerPart = std::numbers::phi - 1;
  double const resolution = Gk_Def::FuzzReal * (b - a);
  // On 0 to 1 the probes stand at about 0.382 and 0.618.
  Probe left = probeAt(std::lerp(b, a, longerPart));
  Probe right = probeAt(std::lerp(a, b, longerPart));
  for (int step = 0; step < maxGoldenSteps && b - a > resolution; ++step) {
    // The part beyond the worse probe is dropped. Because 0.618² is 0.382, the surviving probe
    // already stands where the shorter interval needs one, and each step measures only one new
    // point. With several minima, the search settles in one of them.
    if (left.gap < right.gap) {
      b = right.t;
      right = left;
      left = probeAt(std::lerp(b, a, longerPart));
    } else {
      a = left.t;
      left = right;
      right = probeAt(std::lerp(a, b, longerPart));
    }
  }
  return left.gap < right.gap ? left : right;
}

/// The parameter on the following `knots` that corresponds to leading sample `i` in proportion.
double stationOf(Gk_Partition const& knots, double const* samples, int i, double scale) {
  // The start of one domain maps to the start of the other, so both pcurves must run the same way.
  // With leading samples from 0 to 2 and a following domain from 10 to 14, `scale` is 2 and sample
  // 0.5 lands on 11.
  return knots.domain().low() + scale * (samples[i] - samples[0]);
}

/// A pcurve on its B-spline surface.
struct Side {
  Side(KOVABSplineDef2D const& pcurve, KOVABSplineNetDef3D const& net)
      : curve(pcurve),
        surface(net),
        steps(kova::stepsPerSpan(pcurve, kova::totalDegree(net))),
        image(kova::sampleImage(pcurve, surface, steps)) {}

  Gk_Partition const& knots() const { return curve.getData().knots(); }

  // Members are initialized in the order of declaration, and `image` reads `surface` and `steps`,
  // so it must stay behind them.
  KOVABSCurve2D curve;
  Gk_BSSurface3 surface;
  int steps;
  KOVAPolygon3D image;  ///< At its own samples.
};

KOVAPolygon3D midpointsBetween(Side const& leading, Side const& following, KOVASnapper3D& snapper) {
  int const count = leading.image.size();
  // An empty answer becomes a failed lifting in `curveThrough`.
  if (count < 2) return {};
  // Two more than the samples, for the domain ends that `fillKnotsWithinSpan` puts around them.
  std::vector<double> samples(count + 2);
  fillKnotsWithinSpan(leading.knots(), leading.steps, samples.data());
  return createPolygonNet(samples.data(), count, leading.curve, leading.surface, following.knots(), following.curve,
                          following.surface, snapper);
}

}  // namespace

KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurveA, KOVABSplineNetDef3D const& netA,
                                 KOVABSplineDef2D const& pcurveB, KOVABSplineNetDef3D const& netB,
                                 KOVASnapper3D& snapper, double tol, Gk_Domain* domain) {
  Side const a(pcurveA, netA);
  if (kova::staysInOnePlace(a.image)) return kova::noCurve(domain);

  Side const b(pcurveB, netB);
  // The side with fewer samples leads, and A leads on a tie. Whichever leads, the result runs over
  // the domain of A.
  KOVAPolygon3D const midpoints =
      a.image.size() <= b.image.size() ? midpointsBetween(a, b, snapper) : midpointsBetween(b, a, snapper);
  return kova::curveThrough(midpoints, tol, pcurveA.domain(), domain);
}

// `samples` needs room for two numbers more than there are parameters. One span from 0 to 1 in 2
// steps gives 0, 0, 0.5, 1, 1, so the samples proper have the indices 1 to count. Without
// parameters nothing is written.
void fillKnotsWithinSpan(Gk_Partition const& knots, int steps, double* samples) {
  std::vector<double> const parameters = kova::sampleParameters(knots, steps);
  if (parameters.empty()) return;
  samples[0] = parameters.front();
  std::copy(parameters.begin(), parameters.end(), samples + 1);
  samples[parameters.size() + 1] = knots.domain().high();
}

KOVAPolygon3D createPolygonNet(double const* samples, int count, KOVABSCurve2D const& leadingCurve,
                               Gk_BSSurface3 const& leadingSurface, Gk_Partition const& followingKnots,
                               KOVABSCurve2D const& followingCurve, Gk_BSSurface3 const& followingSurface,
                               KOVASnapper3D& snapper) {
  double const leadingRange = count > 1 ? samples[count] - samples[0] : 0;
  // A leading range without length gives scale 0, which puts every station at the start of the
  // following domain instead of dividing by zero.
  double const scale = leadingRange > 0 ? followingKnots.domain().length() / leadingRange : 0;

  kova::Snapping snapping(snapper, kova::Snapping::Under::DefaultController);
  KOVAPolygon3D midpoints;
  for (int i = 1; i <= count; ++i) {
    KOVAPoint3D const point = snapping.snapped(kova::imageAt(leadingCurve, leadingSurface, samples[i]));
    double const guess = stationOf(followingKnots, samples, i, scale);
    KOVAPoint3D const guessed = kova::imageAt(followingCurve, followingSurface, guess);
    // The proportional guess only starts the search. It is measured unsnapped, while the leading
    // point it is measured against is already snapped.
    double const foot =
        minimizeGap(followingCurve, followingSurface, followingKnots, point, guessed, guess, i, count, samples, scale);
    // Both ends of the gap are snapped, but their midpoint is not.
    midpoints.add(0.5 * (point + snapping.snapped(kova::imageAt(followingCurve, followingSurface, foot))));
  }
  return midpoints;
}

// Walks from station to station while the gap shrinks, then refines between the two neighbours of
// the best one. `t` must be the station of `index`, or the neighbours would not enclose it.
double minimizeGap(KOVABSCurve2D const& curve, Gk_BSSurface3 const& surface, Gk_Partition const& knots,
                   KOVAPoint3D const& point, KOVAPoint3D const& current, double t, int index, int count,
                   double const* samples, double scale) {
  Probe here{t, point.DistanceTo(current)};
  // However close a neighbour is, it is measured: the way to the foot may lead through a very short span.
  auto const neighbour = [&](int i) {
    // Past either end the neighbour is `here` itself, whose equal gap stops the walk and closes
    // the bracket on that side. The capture by reference makes this the current `here`, even after
    // a move.
    if (i < 1 || i > count) return here;
    double const station = stationOf(knots, samples, i, scale);
    return Probe{station, calcDistBetPts(curve, surface, station, point)};
  };

  Probe below = neighbour(index - 1);
  Probe above = neighbour(index + 1);
  // With gaps 5, 3, 2, 4, 6 and a start at the fourth, one move reaches 2, with 3 and 4 on its
  // sides. The strict comparison makes each move lower the gap, so the walk must end.
  while (below.gap < here.gap) {
    above = std::exchange(here, below);
    below = neighbour(--index - 1);
  }
  // After a move downwards, `above` is the former, worse `here`, so this loop runs only if the
  // first did not.
  while (above.gap < here.gap) {
    below = std::exchange(here, above);
    above = neighbour(++index + 1);
  }
  return findMinGap(below.t, above.t, here.t, below.gap, above.gap, here.gap, curve, surface, point);
}

double findMinGap(double low, double high, double current, double /*lowGap*/, double /*highGap*/, double /*currentGap*/,
                  KOVABSCurve2D const& curve, Gk_BSSurface3 const& surface, KOVAPoint3D const& point) {
  auto const probeAt = [&](double t) { return Probe{t, calcDistBetPts(curve, surface, t, point)}; };
  Gk_Domain const range(std::min(low, high), std::max(low, high));
  Probe best = probeAt(range.stick(current));
  // The golden section never probes the ends and may settle in a poorer dip, so the ends and the
  // current parameter compete with it. On a tie the earlier candidate stays.
  for (Probe const& other : {probeAt(low), probeAt(high), goldenSection(range.low(), range.high(), probeAt)})
    if (other.gap < best.gap) best = other;
  return best.t;
}

double calcDistBetPts(KOVABSCurve2D const& curve, Gk_BSSurface3 const& surface, double t, KOVAPoint3D const& point) {
  return point.DistanceTo(kova::imageAt(curve, surface, t));
}
