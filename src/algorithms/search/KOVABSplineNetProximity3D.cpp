#include "kova/algorithms/search/KOVABSplineNetProximity3D.h"

#include <algorithm>
#include <optional>

#include "kova/base/gk_errmgr.h"

#include "algorithms/search/net_proximity.h"

namespace {

using Pole = KOVABSplineNetDef3D::Pole;

/// A place in the parallelogram that two edges span, and its distance from the target.
struct Projection {
  double s;
  double t;
  double distance;
};

std::optional<Projection> project(KOVAPoint3D const& target, KOVAPoint3D const& p0, KOVAPoint3D const& p1,
                                  KOVAPoint3D const& p2) {
  KOVAPoint3D const first = p1 - p0;
  KOVAPoint3D const second = p2 - p0;
  double const a = first * first;
  double const b = first * second;
  double const c = second * second;
  double const gram = a * c - b * b;
  if (cross(first, second).Length() / 2 <= Gk_Def::FuzzReal || gram == 0) return std::nullopt;

  KOVAPoint3D const offset = target - p0;
  double const alongFirst = offset * first;
  double const alongSecond = offset * second;
  double const s = std::clamp((c * alongFirst - b * alongSecond) / gram, 0.0, 1.0);
  double const t = std::clamp((a * alongSecond - b * alongFirst) / gram, 0.0, 1.0);
  return Projection{s, t, (offset - s * first - t * second).Length()};
}

/// The fraction, counted from the lower index, of a place at `ratio` of the way from index `from` to its neighbour
/// `to`.
double fractionBetween(int from, int to, double ratio) { return to < from ? 1 - ratio : ratio; }

/// The nearest place on the triangles at control point (i, j); the first of equally near ones.
std::optional<Gk_PrxmtyNode> nearestAround(KOVABSplineNetDef3D const& net, KOVAPoint3D const& target, int i, int j) {
  // A collapsed column spans no triangles itself. They fan out to it from the column beside it.
  int corner = j;
  if (j == 0 && net.hasPole(1, Pole::Start)) {
    corner = 1;
  } else if (j == net.vSize() - 1 && net.hasPole(1, Pole::End)) {
    corner = j - 1;
  }
  if (Gk_Func::notInRange(0, corner, net.vSize() - 1)) return std::nullopt;

  auto const point = [&](int row, int column) { return net.controlPoint(row, column).GetCoords(); };
  std::optional<Gk_PrxmtyNode> nearest;
  for (int const k : {i - 1, i + 1}) {
    for (int const l : {corner - 1, corner + 1}) {
      bool const exists = k >= 0 && k < net.uSize() && l >= 0 && l < net.vSize();
      if (!exists || (corner != j && l != j)) continue;
      std::optional<Projection> const place = project(target, point(i, corner), point(k, corner), point(i, l));
      if (place && (!nearest || place->distance < nearest->dist))
        nearest = {fractionBetween(i, k, place->s), fractionBetween(corner, l, place->t), std::min(i, k),
                   std::min(corner, l), place->distance};
    }
  }
  return nearest;
}

}  // namespace

void kova::refineOnTriangles(KOVABSplineNetDef3D const& net, KOVAPoint3D const& target, Gk_PrxmtyNode& node) {
  if (net.vSize() == 0 || !KOVA_CHECK(node.uIndex >= 0)) return;
  node.vIndex = std::max(node.vIndex, 0);
  int const i = node.uIndex;
  int const j = node.vIndex;
  node = nearestAround(net, target, i, j).value_or(node);

  auto const weight = [&](int row, int column) { return net.controlPoint(row, column).GetWeight(); };
  if (node.uIndex < net.uSize() - 1)
    node.u = Gk_Func::projectConvexRatio(node.u, weight(node.uIndex, j), weight(node.uIndex + 1, j));
  if (node.vIndex < net.vSize() - 1)
    node.v = Gk_Func::projectConvexRatio(node.v, weight(i, node.vIndex), weight(i, node.vIndex + 1));
}

bool KOVABSplineNetProximity3D::findClosestTriangPrm(KOVAPoint3D const& p0, KOVAPoint3D const& p1,
                                                     KOVAPoint3D const& p2, double* dist, double* s, double* t) const {
  std::optional<Projection> const place = project(_target, p0, p1, p2);
  if (!place) return false;
  if (dist) *dist = place->distance;
  if (s && t) {
    *s = place->s;
    *t = place->t;
  }
  return true;
}

void KOVABSplineNetProximity3D::findClosestCV(Gk_PrxmtyNode* node) const {
  if (node) kova::refineOnTriangles(_net, _target, *node);
}
