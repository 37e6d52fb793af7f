#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"
#include "kova/curves/KOVAPeriodicCurve3D.h"
#include "kova/exporter/KOVAGkGeometryExporter.h"
#include "kova/exporter/KOVAGkGeometryImporter.h"

#include "fuzz/edit/shape_laws.h"
#include "fuzz/edit/steps.h"
#include "fuzz/support/curve_queries.h"
#include "fuzz/support/laws.h"
#include "support/cox_de_boor.h"
#include "support/curve_nearest_oracle.h"

namespace {

// The oracle's time doubles with every degree.
constexpr int highestOracleDegree = 7;
// The samples of each span where the nearest point of a domain is sought.
constexpr int denseProbes = 32;

template <int Dim>
void requireTrueEvaluation(KOVABaseCurveOf<Dim> const& object, KOVABSplineDefOf<Dim> const& curve) {
  if (curve.degree() > highestOracleDegree) return;
  double const slack = slackOf(opened(curve));
  for (double const t : probesOf(curve.knots()))
    requireWithin(object.eval(t, nullptr).DistanceTo(oracle::point(curve, t)), slack, "evaluation is true");
}

template <int Dim>
bool isFinite(KOVAPointOf<Dim> const& point) {
  return std::isfinite(point.squaredLength());
}

/// Requires that an inversion fills its record with the curve's own record at the parameter that it returns.
template <int Dim>
void requireOwnRecord(Input& in, KOVABaseCurveOf<Dim> const& curve, KOVAPointOf<Dim> const& point) {
  KOVACurveDerivativesOf<Dim> record(in.between(1, 4));
  double const start = in.parameter(curve.principalRange());
  double const t = in.flag() ? curve.invert(point, &record) : curve.invertNewton(point, &record, start);
  KOVACurveDerivativesOf<Dim> expected(record.size());
  curve.eval(t, &expected);
  for (int k = 0; k < record.size(); ++k) {
    if (!isFinite(expected[k])) return;
    requireWithin(record[k].DistanceTo(expected[k]), 1e-12 * (1 + expected[k].Length()),
                  "an inversion's record is that of its parameter");
  }
}

/// Requires that the point at `t` of a curve whose points are true to `slack` inverts to itself, to a parameter within
/// the principal range, to `play`, if the curve `hasEnds` (and `t` is then moved into that range first); and that a
/// point off it does not invert to a place farther from it than the ends.
template <int Dim>
void requireInversionOnTheCurve(Input& in, KOVABaseCurveOf<Dim> const& curve, double t, bool hasEnds, double slack,
                                double play = 0) {
  Gk_Domain const range = curve.principalRange();
  KOVAPointOf<Dim> const onCurve = curve.eval(hasEnds ? range.stick(t) : t, nullptr);
  if (!isFinite(onCurve) || !(slack <= Gk_Def::FuzzPos)) return;
  // Far out, the point itself and the parameter of a wrapper are rounded. A parameter can come no nearer to a point
  // than its rounding moves the curve, and on a fast curve far from 0 that is more than the tolerance.
  constexpr double rounding = 16 * std::numeric_limits<double>::epsilon();
  double const parameterRounding = rounding * std::max(std::abs(range.low()), std::abs(range.high()));
  auto const roundingAt = [&](double s) {
    KOVACurveDerivativesOf<Dim> record(2);
    curve.eval(s, &record);
    return parameterRounding * record[1].Length();
  };
  slack += rounding * onCurve.Length();
  play += range.tolerance() + parameterRounding;
  double const found = curve.invert(onCurve, nullptr);
  require(std::isfinite(found), "a finite point inverts to a finite parameter");
  // The curve may run far faster at the point than at the answer, as in a span as short as the rounding.
  double const roundingMoves = std::max(roundingAt(found), roundingAt(hasEnds ? range.stick(t) : t));
  requireWithin(curve.eval(found, nullptr).DistanceTo(onCurve), Gk_Def::FuzzPos + slack + roundingMoves,
                "a point of a curve inverts to itself");
  require(!hasEnds || (found >= range.low() - play && found <= range.high() + play),
          "a point of a curve with ends inverts into its domain");
  requireOwnRecord(in, curve, onCurve);

  KOVAPointOf<Dim> const point = onCurve + in.point<Dim>();
  if (!isFinite(point)) return;
  double const foot = curve.invert(point, nullptr);
  require(std::isfinite(foot), "a finite point inverts to a finite parameter");
  double const gap = curve.eval(foot, nullptr).DistanceTo(point);
  // Distances from a point far out are known only to a few units in the last place of its coordinates.
  slack += roundingAt(foot) + rounding * point.Length();
  if (!hasEnds || gap <= Gk_Def::FuzzPos + slack) return;
  double const nearerEnd =
      std::min(curve.eval(range.low(), nullptr).DistanceTo(point), curve.eval(range.high(), nullptr).DistanceTo(point));
  // An answer at an end is the inner curve's, mapped with the rounding of the wrapper's parameter.
  slack += std::max(roundingAt(range.low()), roundingAt(range.high()));
  // One within the play of an end counts as that end, as the domain's law above lets it, and lies as far from it as
  // the curve moves over the play.
  for (double const end : {range.low(), range.high()}) {
    if (!(std::abs(foot - end) <= play)) continue;
    KOVACurveDerivativesOf<Dim> record(2);
    curve.eval(end, &record);
    slack += play * record[1].Length();
  }
  requireWithin(gap, nearerEnd + slack, "a point inverts no farther than the ends");
}

/// The least distance from `point` to the points of `curve` at the probes of its knots, each also refined by Newton's
/// iteration and kept within the domain.
/// Whether the weight of the continuation of `curve` stays positive from its end at `end` to `t`. There it is one
/// polynomial, that of the end span: over each of a few pieces of that stretch its Bernstein coefficients, from its
/// Taylor series at the piece's far end, must all be positive. Samples alone cannot tell a weight that only touches
/// zero between them.
template <int Dim>
bool keepsPositiveWeight(KOVABSplineDefOf<Dim> const& curve, double end, double t) {
  int const p = curve.degree();
  constexpr int pieces = 8;
  auto const binomial = [](int n, int k) {
    double product = 1;
    for (int m = 0; m < k; ++m) product = product * (n - m) / (m + 1);
    return product;
  };
  for (int piece = 0; piece < pieces; ++piece) {
    double const near = end + (t - end) * piece / pieces;
    double const far = end + (t - end) * (piece + 1) / pieces;
    // The series in s from 0 at the far end to 1 at the near one.
    std::array<double, highestOracleDegree + 1> power{};
    double factorial = 1;
    for (int k = 0; k <= p; ++k) {
      factorial *= std::max(k, 1);
      power[k] = oracle::weighted(curve, far, k).GetWeight() * std::pow(near - far, k) / factorial;
    }
    std::array<double, highestOracleDegree + 1> bernstein{};
    double size = 0;
    for (int j = 0; j <= p; ++j) {
      for (int k = 0; k <= j; ++k) bernstein[j] += binomial(j, k) / binomial(p, k) * power[k];
      size += std::abs(bernstein[j]);
    }
    for (int j = 0; j <= p; ++j)
      if (!(bernstein[j] > 1e-12 * size)) return false;
  }
  return true;
}

template <int Dim>
double sampledNearest(KOVABaseCurveOf<Dim> const& object, KOVABSplineDefOf<Dim> const& curve,
                      KOVAPointOf<Dim> const& point) {
  double nearest = std::numeric_limits<double>::infinity();
  for (double const t : probesOf(curve.knots()))
    for (double const s : {t, object.invertNewton(point, nullptr, t)}) {
      double const own = curve.isPeriodic() ? s : curve.domain().stick(s);
      nearest = std::min(nearest, object.eval(own, nullptr).DistanceTo(point));
    }
  return nearest;
}

/// Requires that a point off a B-spline curve inverts no farther than the nearest of a sampled set of its points; and
/// that a point beside the continuation of an open end, beyond that end, which is the nearest point of the domain,
/// where the continuation's points are not lost in rounding, inverts no farther than it lies from the continuation.
template <int Dim>
void requireNearestFoot(Input& in, KOVABaseCurveOf<Dim> const& object, KOVABSplineDefOf<Dim> const& curve) {
  double slack = slackOf(curve);
  if (!(slack <= Gk_Def::FuzzPos)) return;
  constexpr double rounding = 16 * std::numeric_limits<double>::epsilon();
  KOVAPointOf<Dim> const point = object.eval(in.parameter(curve.knots()), nullptr) + in.point<Dim>();
  if (!isFinite(point)) return;
  slack += rounding * point.Length();
  double const gap = object.eval(object.invert(point, nullptr), nullptr).DistanceTo(point);
  requireWithin(gap, sampledNearest(object, curve, point) + Gk_Def::FuzzPos + slack,
                "a point inverts no farther than the nearest of the curve's sampled points");
  requireNoFartherThanTheLocalFoot(object, curve, point);

  if (curve.isPeriodic() || curve.degree() > highestOracleDegree) return;
  // The continuation is that of the end span of the domain, which on unclamped knots lies inside the breaks.
  bool const isAfter = in.flag();
  Gk_Domain const domain = curve.domain();
  double const end = isAfter ? domain.high() : domain.low();
  double spanLength = domain.length();
  for (Gk_BreakPt const& point : curve.knots().breaks())
    if (point.value > domain.low() && point.value < domain.high())
      spanLength = std::min(spanLength, std::abs(point.value - end));
  double const t = end + (isAfter ? 1 : -1) * in.oneOf({0.1, 0.5, 1.0, 3.0}) * spanLength;
  KOVACurveDerivativesOf<Dim> record(2);
  KOVAPointOf<Dim> const beside = object.eval(t, &record);
  double const speed = record[1].Length();
  // Where an evaluation in greater precision agrees, the continuation's points are not lost in rounding: another one
  // in double may share the cancellation of a weight close to vanishing. Past a place where the weight vanishes, it is
  // another branch of the curve.
  if (!(speed > 0) || !isFinite(beside)) return;
  constexpr int roundingProbes = 4;
  for (int k = -roundingProbes; k <= roundingProbes; ++k) {
    double const near = t + k * 1e-3 * spanLength;
    KOVAPointOf<Dim> const there = object.eval(near, nullptr);
    if (!(there.DistanceTo(oracle::carefulPoint(curve, near)) <= Gk_Def::FuzzPos / 64)) return;
    // Nor may the points at the next parameters stray from where the speed takes them, nor from the careful ones
    // there: a whole number of span lengths from the end, the basis values are exact, and the point alone there shows
    // none of the rounding that its neighbours have.
    double const next = std::nextafter(std::nextafter(near, HUGE_VAL), HUGE_VAL);
    KOVAPointOf<Dim> const after = object.eval(next, nullptr);
    if (!(after.DistanceTo(there) <= 2 * std::abs(next - near) * speed + Gk_Def::FuzzPos / 64) ||
        !(after.DistanceTo(oracle::carefulPoint(curve, next)) <= Gk_Def::FuzzPos / 64))
      return;
  }
  if (!keepsPositiveWeight(curve, end, t)) return;
  KOVAPointOf<Dim> across;
  across[std::abs(record[1][0]) < 0.5 * speed ? 0 : Dim - 1] = 1;
  across = across - (across * record[1] / (speed * speed)) * record[1];
  double const distance = in.oneOf({1e-3, 1e-2}) * spanLength * speed;
  KOVAPointOf<Dim> const off = beside + distance * across.Normalize();
  // The continuation is searched where the point lies beyond the end, as the curve leaves it.
  KOVACurveDerivativesOf<Dim> atEnd(2);
  KOVAPointOf<Dim> const endPoint = object.eval(end, &atEnd);
  if (!isFinite(off) || !((isAfter ? 1 : -1) * ((off - endPoint) * atEnd[1]) > 0)) return;
  // And there the end is the nearest point of the domain, which a denser sampling, refined round each of its dips,
  // tells better: a narrow dip next to an end escapes samples alone.
  auto const pointAt = [&](double s) { return object.eval(s, nullptr); };
  double domainNearest = std::min(
      sampledNearest(object, curve, off),
      oracle::curveNearest(pointAt, oracle::denseParameters(curve.knots(), domain, denseProbes), off).distance);
  // The answer itself, where it lies on the domain, is a point of the domain too: one nearer than the end shows that
  // the end is not the nearest, however narrow the dip that the samples missed.
  double const answer = object.invert(off, nullptr);
  double const found = object.eval(answer, nullptr).DistanceTo(off);
  if (domain.isContained(answer)) domainNearest = std::min(domainNearest, found);
  if (!(off.DistanceTo(endPoint) <= domainNearest + Gk_Def::FuzzPos / 2)) return;
  requireWithin(found, distance + Gk_Def::FuzzPos + slack + rounding * off.Length(),
                "a point beside a continuation inverts no farther than it lies from it");
}

/// Lines and ellipses of ordinary sizes from the input, some of them degenerate, bare and in wrappers, on the laws of
/// inversion.
void requireInversionOnAnalyticCurves(Input& in) {
  KOVAPoint3D const root(in.ordinary(), in.ordinary(), in.ordinary());
  KOVAPoint3D const along = in.rarely() ? KOVAPoint3D() : in.direction();
  KOVAPoint3D const across = in.rarely() ? KOVAPoint3D() : in.oneOf({1.0, 1e-9, 1e3}) * in.direction();
  KOVABaseCurve3DHandle curve;
  if (in.flag()) {
    curve = new KOVALine3D(root, along);
  } else {
    curve = new KOVAEllipse3D(root, along, across - (across * along.Normalize()) * along.Normalize());
    if (in.flag()) curve = new KOVAPeriodicCurve3D(curve, {0, KOVA2PI});
  }
  Gk_LinMap const map = in.map();
  KOVACurve3DHandle const wrapper = KOVACurve3D::Create(curve, &map);
  double const slack = 16 * std::numeric_limits<double>::epsilon() * (root.Length() + along.Length() + across.Length());
  KOVABaseCurve3D const& object = in.flag() ? *wrapper : *curve;
  requireInversionOnTheCurve<3>(in, object, in.parameter(object.principalRange()), false, slack);

  KOVAPoint2D const start(in.ordinary(), in.ordinary());
  KOVABaseCurve2DHandle const line =
      new KOVALine2D(start, in.rarely() ? KOVAPoint2D() : KOVAPoint2D(along[0], along[1]));
  requireInversionOnTheCurve<2>(in, *line, in.parameter(Gk_Domain(-1, 1)), false, slack);
}

KOVABSplineDef2D askWrapped(Input& in, KOVABSplineDef2D const& curve) {
  KOVABaseCurve2DHandle const object = new KOVABSCurve2D(curve);
  requireTrueEvaluation<2>(*object, curve);
  requireNearestFoot<2>(in, *object, curve);
  requireTrueInversion(*object, curve, curve.domain().stick(in.parameter(curve.knots())));
  KOVACurve2DHandle const wrapper = KOVACurve2D::Create(object, in.map());
  if (in.flag()) wrapper->negate();
  KOVABaseCurve2D const& either = in.flag() ? static_cast<KOVABaseCurve2D const&>(*wrapper) : *object;
  double const play = playOf(curve.knots()) * (&either == &*object ? 1 : std::abs(wrapper->getMap().scale()));
  requireInversionOnTheCurve<2>(in, either, in.parameter(either.principalRange()), !curve.isPeriodic(), slackOf(curve),
                                play);

  KOVAGkGeometryExporter exporter(nullptr);
  int degree = 0, pointCount = 0, knotCount = 0, *multiplicities = nullptr;
  double *points = nullptr, *knots = nullptr, *weights = nullptr;
  KOVAParamClosureType closure{};
  KOVIResult const result = exporter.GetNurbsPCurveData(exporter.Identify(wrapper), degree, pointCount, points,
                                                        knotCount, knots, multiplicities, weights, closure);
  require(result.IsSuccess(), "a B-spline pcurve is exported");
  requireSameShape<2>(curve, {degree, pointCount, points, knotCount, knots, multiplicities, weights, false});
  exporter.DeleteNurbsPCurveData(points, knots, multiplicities, weights);

  return query<2>(in, in.flag() ? *wrapper : *object);
}

KOVABSplineDef3D askWrapped(Input& in, KOVABSplineDef3D const& curve) {
  KOVABaseCurve3DHandle object = new KOVABSCurve3D(curve);
  requireTrueEvaluation<3>(*object, curve);
  requireNearestFoot<3>(in, *object, curve);
  requireTrueInversion(*object, curve, curve.domain().stick(in.parameter(curve.knots())));
  bool const isViewed = in.rarely();
  if (isViewed) object = new KOVAPeriodicCurve3D(object, in.interval(curve.knots()));
  KOVACurve3DHandle const wrapper = KOVACurve3D::Create(object, nullptr);

  KOVAGkGeometryExporter exporter(nullptr);
  if (KOVABSCurve3DHandle const again = KOVAGkGeometryImporter(&exporter, exporter.Identify(wrapper)).CreateGKBSpline())
    requireSameShape(curve, again->getData());
  if (in.flag()) wrapper->negate();
  if (in.rarely()) exportAndImport(in, *wrapper);

  KOVACurve3D mapped(wrapper, in.map());
  // A view of a spline over another interval than its period is no curve that could keep the laws.
  KOVABaseCurve3D const& either = in.flag() ? static_cast<KOVABaseCurve3D const&>(mapped) : *object;
  double const play = playOf(curve.knots()) / (&either == &*object ? 1 : std::abs(mapped.getMap().scale()));
  if (!isViewed)
    requireInversionOnTheCurve<3>(in, either, in.parameter(either.principalRange()), !curve.isPeriodic(),
                                  slackOf(curve), play);
  if (in.rarely()) requireInversionOnAnalyticCurves(in);
  if (in.rarely()) return mapped.GetReversedBspline(in.interval(mapped.principalRange()), in.number());
  return query<3>(in, in.flag() ? mapped : *object);
}

}  // namespace

template <int Dim>
KOVABSplineDefOf<Dim> throughObject(Input& in, KOVABSplineDefOf<Dim> const& curve) {
  return askWrapped(in, curve);
}

template KOVABSplineDef2D throughObject(Input&, KOVABSplineDef2D const&);
template KOVABSplineDef3D throughObject(Input&, KOVABSplineDef3D const&);
