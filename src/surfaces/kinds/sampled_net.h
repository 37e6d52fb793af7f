#pragma once

#include <functional>
#include <span>
#include <vector>

#include "kova/curves/KOVABaseCurve.h"
#include "kova/curves/gk_nurbsconic.h"
#include "kova/surfaces/gk_basesurface.h"

// Exact nets by interpolation: where a surface is quadratic in homogeneous form, the cubic net through samples at
// three breaks in a row, with the tangents of their parabola, is the surface itself.
namespace kova {

/// One direction of such a net: its knots, and what is sampled at each break.
struct NetDirection {
  struct Node {
    double parameter;  ///< The surface's own.
    double weight;     ///< What the homogeneous sample is multiplied by.
  };

  Gk_Partition knots;
  std::vector<Node> nodes;

  /// Along a conic: the ends and the middles of the arcs over `angles`, which `map` takes to the surface's parameter.
  static NetDirection alongArcs(Gk_NurbsConic const& conic, Gk_Domain const& angles, Gk_LinMap const& map = {});
  /// Through these parameters, which the net keeps. The direction is not usable unless they increase.
  static NetDirection through(std::span<double const> parameters);

  int nodeCount() const { return static_cast<int>(nodes.size()); }
  /// Whether there is something to interpolate, and each node has a break of its own.
  bool isUsable() const { return nodeCount() >= 2 && knots.breakCount() == nodeCount(); }
};

/// Whether so many samples can only come from a span of absurdly many turns, whose net would exhaust the memory.
inline bool isTooLarge(int rows, int columns) {
  constexpr long long maxSamples = 1 << 20;
  return static_cast<long long>(rows) * columns > maxSamples;
}

/// Whether every coordinate and weight of `net` is finite. A net of a span so long that the surface's points overflow
/// over it is not, and is no net to give.
bool isFinite(KOVAPolygonNetWeight3D const& net);

/// The net of `rows` × `columns` points `pointAt(i, j)`, each row with storage of its own.
KOVAPolygonNetWeight3D tabulate(int rows, int columns, std::function<KOVAWeightPoint3D(int, int)> const& pointAt);

/// The bicubic net through `sampleAt` the nodes of two directions; empty unless both are usable, not too large, and
/// every sample and every control point is finite, as they are not where the surface's points overflow.
KOVABSplineNetDef3D sampledNet(NetDirection const& u, NetDirection const& v,
                               std::function<KOVAWeightPoint3D(KOVAPoint2D const&)> const& sampleAt);

/// The knot interval of the quarter arcs over `angles`.
Gk_Domain arcParameters(Gk_Domain const& angles);

/// Whether an interval is finite, runs forwards and is longer than `FuzzKnot`.
inline bool hasLength(Gk_Domain const& domain) { return domain.isFinite() && domain.length() > Gk_Def::FuzzKnot; }

/// The B-spline of `curve` over `domain`, within the tolerance that `info` asks for or else `FuzzPos`; the empty one
/// when it has no length.
KOVABSplineDef3D generatrixOf(KOVABaseCurve3D const& curve, Gk_Domain const& domain, Gk_ApproxInfo const* info);

}  // namespace kova
