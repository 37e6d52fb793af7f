#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "kova/algorithms/search/KOVABSplineUtil.h"
#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

#include "fuzz/support/laws.h"

/// The same spline, not flagged periodic.
template <int Dim>
KOVABSplineDefOf<Dim> opened(KOVABSplineDefOf<Dim> const& curve) {
  return {curve.knots(), curve.controlPoints(), false};
}
inline KOVABSplineNetDef3D opened(KOVABSplineNetDef3D const& net) {
  return {net.uKnots(), net.vKnots(), net.controlNet(), false, false};
}

/// How far a knot may move without anyone being at fault: by its tolerance, and by rounding.
double playOf(Gk_Partition const& knots);

/// How far the points of a valid spline may move without anyone being at fault. That is the sum of
///
/// - the rounding of its control points, and that weights within `FuzzReal` count as equal;
/// - the play of its knots, times the bound on its speed that the control polygon gives;
/// - if it is flagged periodic, the distance by which its control points fail to repeat.
///
/// About 1e-8 for an ordinary spline of size 1. Infinite where nothing is known: for a weight that is not positive, a
/// number near overflow or underflow, or periodic knots that do not repeat.
template <int Dim>
double slackOf(KOVABSplineDefOf<Dim> const& curve);
double slackOf(KOVABSplineNetDef3D const& net);

/// A parameter inside every span that is clearly longer than the play of the knots.
std::vector<double> probesOf(Gk_Partition const& knots);
/// Pairs in which each of those along u, and each of those along v, occurs.
std::vector<KOVAPoint2D> probesOf(KOVABSplineNetDef3D const& net);

/// Requires after(map(t)) = before(t) wherever both are defined, within their slack and `allowance`. A periodic
/// `before` is defined everywhere.
template <int Dim>
void requireSameShape(KOVABSplineDefOf<Dim> const& before, KOVABSplineDefOf<Dim> const& after,
                      Gk_LinMap const& map = {}, double allowance = 0);
void requireSameShape(KOVABSplineNetDef3D const& before, KOVABSplineNetDef3D const& after, Gk_BiLinMap const& map = {},
                      double allowance = 0);

/// Requires that inversion on `shape`, which is the object of `spline`, finds its point at `place`. That is promised to
/// `FuzzPos`, and so only where the slack of the spline is no more than that.
template <class Shape, class Spline, class Place>
void requireTrueInversion(Shape const& shape, Spline const& spline, Place const& place) {
  auto const point = shape.eval(place, nullptr);
  double const slack = slackOf(spline);
  if (slack > Gk_Def::FuzzPos || std::isnan(point.Length())) return;
  double const gap = shape.eval(shape.invert(point, nullptr), nullptr).DistanceTo(point);
  requireWithin(gap, Gk_Def::FuzzPos + slack, "inversion finds a point that lies on the shape");
}

/// Requires that a point off the B-spline curve `shape`, whose definition is `spline`, inverts no farther than the foot
/// that Newton's iteration reaches from the start that the control polygon suggests, where that foot lies on the
/// domain: the search for the nearest point begins there, and its budget may cost a nearer foot but never that one.
template <class Shape, int Dim>
void requireNoFartherThanTheLocalFoot(Shape const& shape, KOVABSplineDefOf<Dim> const& spline,
                                      KOVAPointOf<Dim> const& point) {
  if (!(slackOf(spline) <= Gk_Def::FuzzPos) || !std::isfinite(point.squaredLength())) return;
  double const start = KOVABSplineUtilOf<Dim>::guessKnotValue(spline, point, nullptr);
  double const local = shape.invertNewton(point, nullptr, start);
  if (!spline.isPeriodic() && !spline.domain().isContained(local)) return;
  double const localGap = shape.eval(local, nullptr).DistanceTo(point);
  double const gap = shape.eval(shape.invert(point, nullptr), nullptr).DistanceTo(point);
  requireWithin(gap, localGap + 16 * std::numeric_limits<double>::epsilon() * (point.Length() + localGap),
                "a point off a curve inverts no farther than the foot of Newton's iteration from its guess");
}

/// Requires that `knots` have the `expected` domain, as nearly as their play allows.
void requireDomain(Gk_Partition const& knots, Gk_Domain const& expected);
