/*
 * Builds cubic nets by sampling a surface at chosen parameters and interpolating the samples. Each
 * direction is prepared first, as knots with one node per break, and sampling then visits every
 * pair of nodes. Failure is reported by an empty direction, net or spline rather than an error, so
 * callers have to test for it.
 */
#include "surfaces/kinds/sampled_net.h"

#include <algorithm>
#include <cmath>

#include "algorithms/interpolation/interpolate.h"

namespace kova {

NetDirection NetDirection::alongArcs(Gk_NurbsConic const& conic, Gk_Domain const& angles, Gk_LinMap const& map) {
  NetDirection direction{conic.paramPrtn(angles), {}};
  KOVADynamicArray<double> const nodeAngles = conic.angles(angles);
  KOVADynamicArray<double> const weights = conic.weights(angles);
  // Node i takes every second weight, so node 3 uses weights[6].
  for (int i = 0; i < nodeAngles.size(); ++i) direction.nodes.push_back({map(nodeAngles[i]), weights[2 * i]});
  return direction;
}

NetDirection NetDirection::through(std::span<double const> parameters) {
  auto const isNoStep = [](double from, double to) { return !hasLength({from, to}); };
  // Steps of FuzzKnot or less, backward steps and non-finite values all yield a direction without
  // nodes, which isUsable() rejects.
  if (parameters.size() < 2 || std::ranges::adjacent_find(parameters, isNoStep) != parameters.end()) return {};
  NetDirection direction{interpolationKnots(parameters), {}};
  for (double const parameter : parameters) direction.nodes.push_back({parameter, 1});
  return direction;
}

KOVAPolygonNetWeight3D tabulate(int rows, int columns, std::function<KOVAWeightPoint3D(int, int)> const& pointAt) {
  KOVAPolynetWeightPoint3D net(rows, columns, KOVAWeightPoint3D());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) net[i][j] = pointAt(i, j);
  return net;
}

bool isFinite(KOVAPolygonNetWeight3D const& net) {
  for (KOVAPolygonWeight3D const& row : net)
    for (KOVAWeightPoint3D const& point : row)
      for (double const component : point.components())
        if (!std::isfinite(component)) return false;
  return true;
}

KOVABSplineNetDef3D sampledNet(NetDirection const& u, NetDirection const& v,
                               std::function<KOVAWeightPoint3D(KOVAPoint2D const&)> const& sampleAt) {
  // Tested before any sampling: 1024 by 1024 nodes just pass, 1025 by 1024 do not.
  if (!u.isUsable() || !v.isUsable() || isTooLarge(u.nodeCount(), v.nodeCount())) return {};
  bool areSamplesFinite = true;
  auto const weightedSample = [&](int i, int j) {
    KOVAWeightPoint3D const sample =
        sampleAt({u.nodes[i].parameter, v.nodes[j].parameter}) * (u.nodes[i].weight * v.nodes[j].weight);
    // The flag gathers failures because tabulate cannot stop early; it is read once all samples
    // are taken, before they reach the interpolation.
    for (double const component : sample.components()) areSamplesFinite = areSamplesFinite && std::isfinite(component);
    return sample;
  };
  KOVAPolygonNetWeight3D const samples = tabulate(u.nodeCount(), v.nodeCount(), weightedSample);
  if (!areSamplesFinite) return {};
  // Finite samples far apart can still overflow in the interpolation.
  KOVABSplineNetDef3D net = interpolateNet(u.knots, v.knots, samples);
  return isFinite(net.controlNet()) ? net : KOVABSplineNetDef3D();
}

Gk_Domain arcParameters(Gk_Domain const& angles) {
  Gk_NurbsConic const arcs;
  return {arcs.mapAngle(angles.low(), angles), arcs.mapAngle(angles.high(), angles)};
}

KOVABSplineDef3D generatrixOf(KOVABaseCurve3D const& curve, Gk_Domain const& domain, Gk_ApproxInfo const* info) {
  // Without info the tolerance falls back to FuzzPos.
  KOVABSplineDef3D spline = curve.bspline(domain, info ? info->tolerance : Gk_Def::FuzzPos, nullptr);
  // Fewer than two breaks leave no span, so the result has no control points, which is what the
  // swept surface's bspline checks.
  return spline.knots().breakCount() < 2 ? KOVABSplineDef3D() : spline;
}

}  // namespace kova
