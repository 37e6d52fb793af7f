/*
 * Bounds how far the points of a spline may stray through rounding, knot play and an imperfect
 * seam, and holds two splines to that bound. An Extent is gathered from all control points first;
 * the slack functions turn it into distances, with infinity where no bound holds. The shape checks
 * take parameters inside the longer spans of the edited spline, carry them back through the
 * inverse map and compare points, skipping those that placeOf turns away.
 */
#include "fuzz/edit/shape_laws.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "fuzz/support/laws.h"

namespace {

constexpr double epsilon = std::numeric_limits<double>::epsilon();
constexpr double unknown = std::numeric_limits<double>::infinity();
// Squares and products of numbers between this and its inverse neither overflow nor vanish.
constexpr double largest = 1e100;

/// The extremes of a set of control points.
struct Extent {
  double size = 0;
  double leastWeight = unknown;
  double greatestWeight = 0;
  bool isTame = true;

  template <class Polygon>
  void add(Polygon const& points) {
    for (auto const& point : points) {
      double const weight = point.GetWeight();
      double const length = point.GetCoords().Length();
      // NaN fails these comparisons, so a NaN weight or length makes the set untamed, as does a
      // weight of zero or less.
      isTame = isTame && weight > 1 / largest && weight < largest && length < largest;
      size = std::max(size, length);
      leastWeight = std::min(leastWeight, weight);
      greatestWeight = std::max(greatestWeight, weight);
    }
  }

  /// The most by which this change of a homogeneous point moves the Cartesian one.
  template <int Dim>
  double effectOf(KOVAWeightPointOf<Dim> const& change) const {
    // A change (d, dw) moves the Cartesian point x by (d - x dw) / w, at most this much. With size
    // 2, leastWeight 1, |d| = 0.1 and dw = 0.5 that is 1.1.
    return (change.Length() + size * std::abs(change.GetWeight())) / leastWeight;
  }
};

template <int Dim>
double speedOf(KOVABSplineDefOf<Dim> const& curve, Extent const& extent) {
  int const p = curve.degree();
  // The derivative of a B-spline has control points p (c[i+1] - c[i]) / (knot(i+p) - knot(i)), and
  // the largest of them bounds it. Degree 1, weights 1, points 3 apart and knots 2 apart give 1.5.
  double speed = 0;
  for (int i = 0; i + 1 < curve.controlPoints().size(); ++i) {
    // Over no width the curve jumps, and no probe comes near that.
    double const width = curve.knots().knot(i + p) - curve.knots().knot(i);
    if (width > 0 && width < 1 / largest) return unknown;
    if (width > 0)
      speed = std::max(speed, p * extent.effectOf(curve.controlPoint(i + 1) - curve.controlPoint(i)) / width);
  }
  return speed;
}

/// The weights of a curve may come round again with a common factor; those of one line of a net may not.
template <int Dim>
double seamGapOf(KOVABSplineDefOf<Dim> const& curve, Extent const& extent, bool mayGrow) {
  Gk_Partition const& knots = curve.knots();
  int const period = knots.periodCount();
  // This many points at the start come again one period later: 3 for degree 3 with a simple knot
  // at the seam, 1 with a triple knot.
  int const repeated = knots.degree() - knots.multiplicity(knots.end()) + 1;
  if (repeated < 1 || period + repeated != knots.pointCount()) return unknown;
  for (int k = period; k < knots.n_knots(); ++k)
    if (std::abs(knots.knot(k) - knots.knot(k - period) - knots.domain().length()) > 2 * playOf(knots)) return unknown;

  // A common factor on a homogeneous point leaves its Cartesian point alone. If the last point of
  // a clamped curve is twice the first, growth is 2 and the gap 0.
  double const growth = mayGrow ? curve.controlPoint(period).GetWeight() / curve.controlPoint(0).GetWeight() : 1;
  double gap = 0;
  for (int i = 0; i < repeated; ++i)
    gap = std::max(gap, extent.effectOf(curve.controlPoint(i + period) - growth * curve.controlPoint(i)));
  return gap;
}

template <int Dim>
double slackOfLine(KOVABSplineDefOf<Dim> const& curve, Extent const& extent, bool mayGrow) {
  if (!extent.isTame || playOf(curve.knots()) > largest) return unknown;
  // An edit blends each point up to p times, an evaluation as often, and a blend rounds four times.
  double const rounding = 8 * (curve.degree() + 1) * epsilon * extent.size * extent.greatestWeight / extent.leastWeight;
  double const equalWeights = Gk_Def::FuzzReal * extent.size;
  double const seamGap = curve.isPeriodic() ? seamGapOf(curve, extent, mayGrow) : 0;
  // The first term keeps the slack above zero when all points lie at the origin. Play is at least
  // FuzzReal, so an infinite speed stays infinite and does not become NaN.
  return 1 / largest + rounding + equalWeights + playOf(curve.knots()) * speedOf(curve, extent) + seamGap;
}

/// Where `t` lies on a spline; nowhere if it lies outside, or so near a break that it may fall on either side.
std::optional<double> placeOf(double t, Gk_Partition const& knots, bool isPeriodic, double play) {
  double const place = isPeriodic ? knots.domain().principalParam(t) : t;
  auto const isNear = [&](Gk_BreakPt const& point) { return std::abs(point.value - place) <= 4 * play; };
  // NaN is unequal to itself and so lies nowhere too. At a break of high multiplicity the curve
  // can jump, and a comparison there could fail for an unchanged shape.
  if (place != knots.domain().stick(place) || std::ranges::any_of(knots.breaks(), isNear)) return std::nullopt;
  return place;
}

/// The play of the knots `before` and `after` a map together, in the parameter before it.
double jointPlay(Gk_Partition const& before, Gk_Partition const& after, double scale) {
  // The map multiplies parameters by its scale, so play after it shrinks on the way back: 1e-6 at
  // scale 10 counts as 1e-7.
  return playOf(before) + playOf(after) / std::abs(scale);
}

}  // namespace

double playOf(Gk_Partition const& knots) {
  double const size = std::max(std::abs(knots.flatKnots().front()), std::abs(knots.flatKnots().back()));
  return std::max(knots.tolerance(), Gk_Def::FuzzReal) + 8 * epsilon * size;
}

template <int Dim>
double slackOf(KOVABSplineDefOf<Dim> const& curve) {
  Extent extent;
  extent.add(curve.controlPoints());
  return slackOfLine(curve, extent, true);
}

template double slackOf(KOVABSplineDef2D const&);
template double slackOf(KOVABSplineDef3D const&);

double slackOf(KOVABSplineNetDef3D const& net) {
  // One extent serves the whole net, since a point of the surface blends points of several rows
  // and columns.
  Extent extent;
  for (KOVAPolygonWeight3D const& row : net.controlNet()) extent.add(row);
  double alongU = 0;
  double alongV = 0;
  for (int j = 0; j < net.vSize(); ++j)
    alongU =
        std::max(alongU, slackOfLine<3>({net.uKnots(), net.controlNet().column(j), net.isUPeriodic()}, extent, false));
  for (KOVAPolygonWeight3D const& row : net.controlNet())
    alongV = std::max(alongV, slackOfLine<3>({net.vKnots(), row, net.isVPeriodic()}, extent, false));
  return alongU + alongV;
}

std::vector<double> probesOf(Gk_Partition const& knots) {
  std::vector<double> probes;
  for (int i = knots.begin(); i < knots.end(); ++i) {
    Gk_Domain const span(knots.value(i), knots.value(i + 1));
    // In a span of 16 plays, 0.37 leaves 5.9 to the nearer break and 0.71 leaves 4.6, both beyond
    // the 4 that placeOf rejects. The other spline's play widens that zone, so a probe may still
    // be dropped.
    if (span.length() > 16 * playOf(knots)) probes.push_back(span.locate(i % 2 == 0 ? 0.37 : 0.71));
  }
  return probes;
}

std::vector<KOVAPoint2D> probesOf(KOVABSplineNetDef3D const& net) {
  std::vector<double> const us = probesOf(net.uKnots());
  std::vector<double> const vs = probesOf(net.vKnots());
  std::vector<KOVAPoint2D> probes;
  // The remainders below would divide by zero on an empty list. Otherwise the shorter list starts
  // over: 3 and 5 parameters give 5 pairs, not 15.
  if (us.empty() || vs.empty()) return probes;
  for (std::size_t i = 0; i < std::max(us.size(), vs.size()); ++i)
    probes.emplace_back(us[i % us.size()], vs[i % vs.size()]);
  return probes;
}

template <int Dim>
void requireSameShape(KOVABSplineDefOf<Dim> const& before, KOVABSplineDefOf<Dim> const& after, Gk_LinMap const& map,
                      double allowance) {
  // The result's own flag does not count, or a damaged seam would excuse itself.
  double const bound = slackOf(before) + slackOf(opened(after)) + allowance;
  double const play = jointPlay(before.knots(), after.knots(), map.scale());
  for (double const t : probesOf(after.knots())) {
    if (std::optional<double> const place = placeOf(map.invert(t), before.knots(), before.isPeriodic(), play))
      requireWithin(after.eval(t).DistanceTo(before.eval(*place)), bound, "the curve keeps its shape");
  }
}

template void requireSameShape(KOVABSplineDef2D const&, KOVABSplineDef2D const&, Gk_LinMap const&, double);
template void requireSameShape(KOVABSplineDef3D const&, KOVABSplineDef3D const&, Gk_LinMap const&, double);

void requireSameShape(KOVABSplineNetDef3D const& before, KOVABSplineNetDef3D const& after, Gk_BiLinMap const& map,
                      double allowance) {
  double const bound = slackOf(before) + slackOf(opened(after)) + allowance;
  Gk_LinMap const onto[] = {map.mapOntoU(), map.mapOntoV()};
  for (KOVAPoint2D const& uv : probesOf(after)) {
    auto const placeAlong = [&](int axis) {
      // Under a cross map u of before lands on v of after, so axis 0 reads uv[1] and onto[1], but
      // still the u knots of before.
      int const image = map.isCross() ? 1 - axis : axis;
      double const play = jointPlay(before.knotsAlong(axis), after.knotsAlong(image), onto[image].scale());
      return placeOf(onto[image].invert(uv[image]), before.knotsAlong(axis), before.isPeriodicAlong(axis), play);
    };
    std::optional<double> const u = placeAlong(0);
    std::optional<double> const v = placeAlong(1);
    if (u && v) requireWithin(after.eval(uv).DistanceTo(before.eval({*u, *v})), bound, "the surface keeps its shape");
  }
}

void requireDomain(Gk_Partition const& knots, Gk_Domain const& expected) {
  Gk_Domain const domain = knots.domain();
  // Each end is measured by itself, so a shifted domain of the right length does not pass.
  double const error = std::max(std::abs(domain.low() - expected.low()), std::abs(domain.high() - expected.high()));
  requireWithin(error, 2 * (playOf(knots) + expected.tolerance()), "the domain is the one asked for");
}
