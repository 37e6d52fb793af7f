#include "kova/curves/gk_nurbsconic.h"

#include <cmath>

#include "kova/curves/KOVABaseCurve.h"

#include "algorithms/interpolation/interpolate.h"
#include "foundation/knot_tools.h"

namespace {

/// An interval of angles cut into equal arcs. Without arcs, only `count` and `nodeCount` have a meaning.
struct Arcs {
  Arcs(Gk_NurbsConic const& conic, Gk_Domain const& interval)
      : count(conic.numArcs(interval)),
        halfAngle(count > 0 ? interval.length() / (2 * count) : 0),
        halfSpan(std::tan(halfAngle / 2)),
        firstMiddle(interval.low() + halfAngle) {}

  /// The number of the ends and middles of the arcs.
  int nodeCount() const { return count > 0 ? 2 * count + 1 : 0; }
  /// The weight at a node; the even ones are the ends.
  double weight(int node) const { return node % 2 == 0 ? 1 + halfSpan * halfSpan : 1; }

  int count;
  double halfAngle;    ///< Half an arc, as an angle.
  double halfSpan;     ///< Half an arc, in the B-spline's parameter.
  double firstMiddle;  ///< The middle of the first arc, in both.
};

}  // namespace

int Gk_NurbsConic::numArcs(Gk_Domain const& interval) const {
  if (!(interval.length() <= maxArcs * maxAngle)) return 0;
  // Counted by adding, so that an interval whose end is a sum of whole arcs is not rounded up to one arc more.
  int count = 0;
  double reached = interval.low();
  for (; reached < interval.high(); ++count) {
    if (reached + maxAngle == reached) return 0;
    reached += maxAngle;
  }
  return count;
}

KOVADynamicArray<double> Gk_NurbsConic::angles(Gk_Domain const& interval) const {
  Arcs const arcs(*this, interval);
  KOVADynamicArray<double> result(arcs.nodeCount(), 0.0);
  for (int i = 0; i < arcs.nodeCount(); ++i) result[i] = interval.low() + arcs.halfAngle * i;
  return result;
}

KOVADynamicArray<double> Gk_NurbsConic::weights(Gk_Domain const& interval) const {
  Arcs const arcs(*this, interval);
  KOVADynamicArray<double> result(2 * arcs.nodeCount() - 1, 0.0);
  for (int i = 0; i < arcs.nodeCount(); ++i) result[2 * i] = arcs.weight(i);
  return result;
}

Gk_Partition Gk_NurbsConic::paramPrtn(Gk_Domain const& interval) const {
  Arcs const arcs(*this, interval);
  Gk_Partition knots(kova::cubic, Gk_Def::FuzzKnot);
  for (int i = 0; i < arcs.nodeCount(); ++i)
    knots.insert(arcs.firstMiddle + arcs.halfSpan * (i - 1), i % 2 == 0 ? kova::cubic : 1);
  return knots;
}

double Gk_NurbsConic::mapAngle(double angle, Gk_Domain const& interval) const {
  Arcs const arcs(*this, interval);
  if (!(arcs.halfAngle > 0) || !std::isfinite(angle)) return angle;
  if (!interval.isContained(angle) && Gk_Func::equal(interval.length(), KOVA2PI, Gk_Def::FuzzReal))
    angle += angle > interval.high() ? -KOVA2PI : KOVA2PI;
  double const arc = std::round((angle - arcs.firstMiddle) / (2 * arcs.halfAngle));
  double const fromMiddle = angle - (arcs.firstMiddle + 2 * arc * arcs.halfAngle);
  return arcs.firstMiddle + 2 * arc * arcs.halfSpan + std::tan(fromMiddle / 2);
}

double Gk_NurbsConic::mapParam(double t, Gk_Partition const& knots) const {
  if (knots.breakCount() < 2 || !std::isfinite(t)) return t;
  double const firstMiddle = knots.value(1);
  double const halfSpan = firstMiddle - knots.value(0);
  double const arc = std::round((t - firstMiddle) / (2 * halfSpan));
  double const fromMiddle = t - (firstMiddle + 2 * arc * halfSpan);
  return firstMiddle + 4 * arc * std::atan(halfSpan) + 2 * std::atan(fromMiddle);
}

KOVABSplineDef3D KOVANurbsConicCurve3D::bspline(KOVABaseCurve3D const* curve, Gk_Domain const& interval) const {
  Arcs const arcs(*this, interval);
  if (arcs.halfSpan <= Gk_Def::FuzzKnot) return {};
  KOVAPolygonWeight3D nodes;
  for (double const angle : angles(interval))
    nodes.add(KOVAWeightPoint3D(curve->eval(angle, nullptr), arcs.weight(nodes.size()), true));
  return kova::interpolate(paramPrtn(interval), nodes);
}
