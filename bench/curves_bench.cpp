#include <algorithm>
#include <cmath>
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
Ratio const longCurve("curves: invert on a cubic of 100 / evaluate<2>", std::nullopt,
                      [] { return invertingACubic(100); });
Ratio const veryLongCurve("curves: invert on a cubic of 1,000 / evaluate<2>", std::nullopt,
                          [] { return invertingACubic(1'000); });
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
