#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVACurve.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"
#include "kova/curves/KOVAPeriodicCurve3D.h"

#include "figures.h"
#include "shapes.h"
#include "support/allocations.h"
#include "support/corpus_definitions.h"

namespace bench {
namespace {

KOVABaseCurve3DHandle curveOf(corpus::Curve const& record) { return new KOVABSCurve3D(definitionOf(record)); }

/// The work of evaluating every curve into `record`, which may be null.
Work evaluating(std::vector<corpus::Curve> const& records, KOVACurveDerivatives3D* record) {
  auto const prepare = [](corpus::Curve const& curve) { return std::pair(curveOf(curve), parametersOf(curve)); };
  return askingEach(records, prepare, [record](auto const& curve, double t) { return curve->eval(t, record); });
}

Contest evaluatingPoints(std::vector<corpus::Curve> const& records) {
  return {evaluating(records, nullptr), yardstickWork<0>(records)};
}

Contest evaluatingRecords(std::vector<corpus::Curve> const& records) {
  static KOVACurveDerivatives3D record(3);
  return {evaluating(records, &record), yardstickWork<2>(records)};
}

/// The work of inverting random points of every curve, each moved by `offset`.
Work inverting(std::vector<corpus::Curve> const& records, KOVAPoint3D const& offset) {
  auto const prepare = [&](corpus::Curve const& record) {
    KOVABaseCurve3DHandle const curve = curveOf(record);
    std::vector<KOVAPoint3D> points;
    for (double const t : parametersOf(record)) points.push_back(curve->eval(t, nullptr) + offset);
    return std::pair(curve, points);
  };
  return askingEach(records, prepare,
                    [](auto const& curve, KOVAPoint3D const& point) { return curve->invert(point, nullptr); });
}

/// A unit vector across the curve at a point where its tangent is `tangent`.
KOVAPoint3D acrossOf(KOVAPoint3D const& tangent) {
  KOVAPoint3D const ahead = tangent.Normalize();
  KOVAPoint3D const axis = std::abs(ahead[2]) < 0.9 ? KOVAPoint3D(0, 0, 1) : KOVAPoint3D(1, 0, 0);
  return (axis - (axis * ahead) * ahead).Normalize();
}

/// The work of inverting random points of every curve, each moved across the curve by `share` of its size.
Work invertingAcross(std::vector<corpus::Curve> const& records, double share) {
  auto const prepare = [share](corpus::Curve const& record) {
    KOVABaseCurve3DHandle const curve = curveOf(record);
    KOVACurveDerivatives3D derivatives(2);
    std::vector<KOVAPoint3D> points;
    for (double const t : parametersOf(record)) {
      KOVAPoint3D const point = curve->eval(t, &derivatives);
      points.push_back(point + share * record.radius * acrossOf(derivatives[1]));
    }
    return std::pair(curve, points);
  };
  return askingEach(records, prepare,
                    [](auto const& curve, KOVAPoint3D const& point) { return curve->invert(point, nullptr); });
}

/// How large a curve is taken to be, for how far off it a point lies.
enum class Size {
  halfDiagonal,     ///< Half the diagonal of the box of the control points: the curve's own size, wherever it lies.
  largestMagnitude  ///< The largest absolute coordinate of the control points: large for a small curve far out.
};

double sizeOf(corpus::Curve const& record, Size size) {
  return size == Size::halfDiagonal ? record.radius : record.size;
}

/// Points of `record`'s curve at its random parameters, each moved by each of `shares` of its size in a random
/// direction.
std::vector<KOVAPoint3D> randomlyOff(corpus::Curve const& record, KOVABaseCurve3D const& curve,
                                     std::vector<double> const& shares, Size size) {
  std::mt19937 random(static_cast<unsigned>(record.coordinates.size()));
  std::normal_distribution<> normal;
  std::vector<KOVAPoint3D> points;
  for (double const share : shares) {
    for (double const t : parametersOf(record)) {
      KOVAPoint3D const direction = KOVAPoint3D(normal(random), normal(random), normal(random)).Normalize();
      points.push_back(curve.eval(t, nullptr) + share * sizeOf(record, size) * direction);
    }
  }
  return points;
}

/// The work of inverting points of every curve moved off it by each of `shares` of its size in random directions.
Work invertingRandomlyOff(std::vector<corpus::Curve> const& records, std::vector<double> const& shares,
                          Size size = Size::halfDiagonal) {
  auto const prepare = [&](corpus::Curve const& record) {
    KOVABaseCurve3DHandle const curve = curveOf(record);
    return std::pair(curve, randomlyOff(record, *curve, shares, size));
  };
  Work work = askingEach(records, prepare,
                         [](auto const& curve, KOVAPoint3D const& point) { return curve->invert(point, nullptr); });
  work.items *= static_cast<double>(shares.size());
  return work;
}

/// The curve whose points off it by `shares` take longest to invert, each curve timed by the best of a few rounds.
corpus::Curve slowestOff(std::vector<corpus::Curve> const& records, std::vector<double> const& shares, Size size) {
  using Clock = std::chrono::steady_clock;
  corpus::Curve const* slowest = &records.front();
  double longest = 0;
  for (corpus::Curve const& record : records) {
    KOVABaseCurve3DHandle const curve = curveOf(record);
    std::vector<KOVAPoint3D> const points = randomlyOff(record, *curve, shares, size);
    double best = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 3; ++round) {
      auto const start = Clock::now();
      for (KOVAPoint3D const& point : points) benchmark::DoNotOptimize(curve->invert(point, nullptr));
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (best > longest) longest = best, slowest = &record;
  }
  return *slowest;
}

Contest invertingACubic(int pointCount) {
  std::vector const records{generatedCurve(3, pointCount)};
  return {inverting(records, {}), yardstickWork<2>(records)};
}

double allocationsOfEveryKind() {
  KOVABaseCurve3DHandle const spline = curveOf(generatedCurve(15, 20));
  std::vector<KOVABaseCurve3DHandle> curves{new KOVALine3D({0, 0, 0}, {1, 2, 3}),
                                            new KOVAEllipse3D({0, 0, 0}, {3, 0, 0}, {0, 1, 0}), spline,
                                            new KOVAPeriodicCurve3D(spline, spline->getDomain())};
  for (KOVABaseCurve3DHandle const& base : std::vector(curves)) curves.emplace_back(new KOVACurve3D(base, {-2, 1}));
  KOVACurveDerivatives3D record(3);
  return static_cast<double>(allocationsOf([&] {
    for (KOVABaseCurve3DHandle const& curve : curves) {
      curve->eval(0.3, &record);
      curve->invert(curve->eval(0.3, nullptr), nullptr);
    }
  }));
}

Ratio const point("curves: eval / evaluate<0>", 0.9, [] { return evaluatingPoints(models().curves); });
Ratio const derivatives("curves: eval with a record of 3 / evaluate<2>", 0.6,
                        [] { return evaluatingRecords(models().curves); });
Ratio const onCurve("curves: invert on the curve / evaluate<2>", 3.2, [] {
  return Contest{inverting(models().curves, {}), yardstickWork<2>(models().curves)};
});
Ratio const offCurve("curves: invert 1e-4 off the curve / evaluate<2>", std::nullopt, [] {
  return Contest{inverting(models().curves, {6e-5, 8e-5, 0}), yardstickWork<2>(models().curves)};
});
Ratio const farOffCurve("curves: invert 3e-2 of the size off the curve / evaluate<2>", std::nullopt, [] {
  return Contest{invertingAcross(models().curves, 3e-2), yardstickWork<2>(models().curves)};
});
Ratio const randomlyNearCurve(
    "curves: invert 1e-3 of the size off, random directions / invert on the curve", std::nullopt, [] {
      return Contest{invertingRandomlyOff(models().curves, {1e-3}), inverting(models().curves, {})};
    });
Ratio const randomlyOffCurve("curves: invert 3e-2 of the size off, random directions / invert on the curve", 8, [] {
  return Contest{invertingRandomlyOff(models().curves, {3e-2}), inverting(models().curves, {})};
});
Ratio const randomlyFarOffCurve("curves: invert 1e-1 of the size off, random directions / invert on the curve", 8, [] {
  return Contest{invertingRandomlyOff(models().curves, {1e-1}), inverting(models().curves, {})};
});
Ratio const slowestOffCurve("curves: the slowest curve, 3e-2 and 1e-1 off at random / invert on the curve", 50, [] {
  std::vector<double> const shares{3e-2, 1e-1};
  std::vector const slowest{slowestOff(models().curves, shares, Size::halfDiagonal)};
  return Contest{invertingRandomlyOff(slowest, shares), inverting(models().curves, {})};
});
// A small curve far from the origin has a large largest coordinate: points off it by a share of that lie far off.
Ratio const randomlyOffLargest(
    "curves: invert 3e-2 of the largest coordinate off, random directions / invert on the curve", 8, [] {
      return Contest{invertingRandomlyOff(models().curves, {3e-2}, Size::largestMagnitude),
                     inverting(models().curves, {})};
    });
Ratio const randomlyFarOffLargest(
    "curves: invert 1e-1 of the largest coordinate off, random directions / invert on the curve", 8, [] {
      return Contest{invertingRandomlyOff(models().curves, {1e-1}, Size::largestMagnitude),
                     inverting(models().curves, {})};
    });
Ratio const slowestOffLargest(
    "curves: the slowest curve, 3e-2 and 1e-1 of the largest coordinate off at random / invert on the curve", 50, [] {
      std::vector<double> const shares{3e-2, 1e-1};
      std::vector const slowest{slowestOff(models().curves, shares, Size::largestMagnitude)};
      return Contest{invertingRandomlyOff(slowest, shares, Size::largestMagnitude), inverting(models().curves, {})};
    });
Ratio const longCurve("curves: invert on a cubic of 100 / evaluate<2>", std::nullopt,
                      [] { return invertingACubic(100); });
Ratio const veryLongCurve("curves: invert on a cubic of 1,000 / evaluate<2>", std::nullopt,
                          [] { return invertingACubic(1'000); });
/// The work of inverting `point` on `curve`, one query an item.
Work invertingOne(KOVABaseCurve3DHandle const& curve, KOVAPoint3D const& point) {
  return {[curve, point] { benchmark::DoNotOptimize(curve->invert(point, nullptr)); }, 1};
}

/// The work of one evaluation with two derivatives on `curve`, the unit in which a query's cost is told.
Work evaluatingOnce(KOVABaseCurve3DHandle const& curve) {
  auto record = std::make_shared<KOVACurveDerivatives3D>(3);
  std::vector<double> parameters;
  for (int i = 0; i < 16; ++i) parameters.push_back((i + 0.5) / 16);
  return {[curve, record, parameters] {
            for (double const t : parameters) benchmark::DoNotOptimize(curve->eval(t, record.get()));
          },
          static_cast<double>(parameters.size())};
}

/// Rational Bezier curves of high degree: a query costs about as many evaluations with two derivatives wherever the
/// point lies, beyond an end (where the answer is that end or its continuation), beside the curve, or far off.
bool const highDegrees = [] {
  for (int const degree : {25, 100}) {
    auto const curve = [degree] { return curveOf(generatedCurve(degree, degree + 1)); };
    std::string const name = "curves: invert on a Bezier of degree " + std::to_string(degree) + ", ";
    std::string const unit = " / eval with a record of 3";
    Ratio(name + "beyond its start" + unit, 300, [curve] {
      KOVABaseCurve3DHandle const bezier = curve();
      KOVACurveDerivatives3D record(2);
      KOVAPoint3D const start = bezier->eval(0, &record);
      return Contest{invertingOne(bezier, start - 10 * record[1].Normalize()), evaluatingOnce(bezier)};
    });
    Ratio(name + "beside it" + unit, 300, [curve] {
      KOVABaseCurve3DHandle const bezier = curve();
      KOVACurveDerivatives3D record(2);
      KOVAPoint3D const point = bezier->eval(0.4, &record);
      return Contest{invertingOne(bezier, point + 0.5 * acrossOf(record[1])), evaluatingOnce(bezier)};
    });
    Ratio(name + "far off" + unit, 300, [curve] {
      KOVABaseCurve3DHandle const bezier = curve();
      KOVAPoint3D const point = bezier->eval(0.5, nullptr) + KOVAPoint3D(3, -4, 12) * 20;
      return Contest{invertingOne(bezier, point), evaluatingOnce(bezier)};
    });
  }
  return true;
}();

Count const heap("curves: allocations in eval and invert, bare and wrapped", 0, allocationsOfEveryKind);

Count const sameCurves("curves of every group: distance to the yardstick, in 1e-15 of size", 100, [] {
  return 1e15 * largestDistanceInGroups(curveGroups(), curveOf, [](auto const& curve, double t) {
           return yardstick::evaluate<0>(curve, t)[0];
         });
});

/// Each group of generated curves, with figures of its own.
bool const groups = [] {
  for (Group<corpus::Curve> const& group : curveGroups()) {
    std::string const name = "curves of " + group.name + ": ";
    auto const shapes = group.shapes;
    Ratio(name + "eval / evaluate<0>", 0.9, [shapes] { return evaluatingPoints(shapes()); });
    Ratio(name + "eval with a record of 3 / evaluate<2>", std::nullopt,
          [shapes] { return evaluatingRecords(shapes()); });
  }
  return true;
}();

}  // namespace
}  // namespace bench
