#include "kova/foundation/KOVABSplineNetDef3D.h"

#include <utility>
#include <vector>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/foundation/KOVAPolynetUtil.h"
#include "kova/foundation/gk_polygonutil.h"

#include "foundation/blending.h"
#include "foundation/definition_support.h"
#include "foundation/quotient_rule.h"

namespace {

using Pole = KOVABSplineNetDef3D::Pole;

KOVAPolygonNetWeight3D netOfArrays(double const* coordinates, double const* weights, int nU, int nV) {
  KOVAPolygonNetWeight3D net;
  net.reserve(nU);
  for (int i = 0; i < nU; ++i) net.add(kova::polygonOfArrays<3>(coordinates, weights, i * nV, nV));
  return net;
}

/// The pole code of a direction of `count` control lines, of which `isCollapsed` tests one.
template <class Test>
Pole poleOf(int count, Test isCollapsed) {
  bool const atStart = isCollapsed(0);
  if (isCollapsed(count - 1)) return atStart ? Pole::Both : Pole::End;
  return atStart ? Pole::Start : Pole::None;
}

Pole reversed(Pole pole) {
  if (pole == Pole::Start) return Pole::End;
  return pole == Pole::End ? Pole::Start : pole;
}

/// Calls `use(derivatives)` with the homogeneous derivatives of `surface` at `uv`, laid out as in `evalDeriv`. With
/// an `origin`, they are those of the surface moved by minus the first control point that acts there, which it is set
/// to: Cartesian derivatives do not depend on the origin, but their digits do.
template <class Order, class Use>
[[gnu::flatten, gnu::noinline]] void withDerivatives(KOVABSplineNetDef3D const& surface, KOVAPoint2D const& uv,
                                                     Order order, Use use, kova::Origin<3>* origin = nullptr) {
  kova::Basis const uBasis(surface.uKnots(), uv[0], order);
  kova::Basis const vBasis(surface.vKnots(), uv[1], order);
  int const size = order + 1;
  constexpr int room = kova::roomFor<Order>;
  kova::Sums<3, room * room, Order> derivatives(size * size);

  if (origin) *origin = {};
  if (uBasis.fitsInto(surface.uSize()) && vBasis.fitsInto(surface.vSize())) [[likely]] {
    KOVAPolygonWeight3D const* const rows = &surface.controlPoint(uBasis.firstPoint());
    if (origin) *origin = kova::originAt(rows[0][vBasis.firstPoint()]);
    for (int i = 0; i < uBasis.count(); ++i) {
      kova::Sums<3, room, Order> alongV(size);
      if (origin)
        kova::blendPointsFrom(*origin, rows[i].data(), vBasis, order, alongV.data());
      else
        kova::blendPoints(rows[i].data(), vBasis, order, alongV.data());
      for (int k = 0; k <= order; ++k)
        for (int l = 0; k + l <= order; ++l) kova::accumulate(derivatives[k * size + l], uBasis(k, i), alongV[l]);
    }
  }
  use(derivatives.data());
}

}  // namespace

KOVABSplineNetDef3D::KOVABSplineNetDef3D(Gk_Partition const& uKnots, Gk_Partition const& vKnots,
                                         KOVAPolynetWeightPoint3D const& net, bool uPeriodic, bool vPeriodic,
                                         Pole uPole, Pole vPole, bool collapse)
    : KOVABSplineDefPolygon3D(uKnots, net, uPeriodic),
      _vPeriodic(vPeriodic),
      _vKnots(vKnots),
      _uPole(uPole),
      _vPole(vPole) {
  if (uDegree() > 0 && vDegree() > 0) setPoles(collapse, Gk_Def::FuzzPos);
}

KOVABSplineNetDef3D::KOVABSplineNetDef3D(KOVABSplineDefPolygon3D const& uSide, bool vPeriodic,
                                         Gk_Partition const& vKnots)
    : KOVABSplineNetDef3D(uSide.knots(), vKnots, uSide.controlPoints(), uSide.isPeriodic(), vPeriodic) {}

KOVABSplineNetDef3D::KOVABSplineNetDef3D(int uDegree, int vDegree, int nU, int nV, double const* coords,
                                         double const* weights, int nUKnots, double const* uKnotValues,
                                         int const* uMults, int nVKnots, double const* vKnotValues, int const* vMults,
                                         bool uPeriodic, bool vPeriodic, bool collapse)
    : KOVABSplineNetDef3D(Gk_Partition(uDegree, uKnotValues, nUKnots, uMults, nUKnots, false, Gk_Def::FuzzKnot),
                          Gk_Partition(vDegree, vKnotValues, nVKnots, vMults, nVKnots, false, Gk_Def::FuzzKnot),
                          netOfArrays(coords, weights, nU, nV), uPeriodic, vPeriodic, Pole::Undecided, Pole::Undecided,
                          collapse) {}

KOVABSplineNetDef3D KOVABSplineNetDef3D::Copy() const {
  return {KOVABSplineDefPolygon3D::Copy(), _vPeriodic, _vKnots.Copy()};
}

KOVABSplineNetDef3D KOVABSplineNetDef3D::transpose() const {
  return {_vKnots.Copy(), uKnots().Copy(), controlNet().transposed(), _vPeriodic, isUPeriodic(), _vPole, _uPole};
}

void KOVABSplineNetDef3D::detach() {
  KOVABSplineDefPolygon3D::detach();
  _vKnots.detach();
}

bool KOVABSplineNetDef3D::isVRational() const { return Gk_PolygonUtil::checkCrossRationality(controlNet()); }

void KOVABSplineNetDef3D::setPoles(bool collapse, double tolerance) {
  _uPole = _vPole = Pole::None;
  if (vSize() == 0) return;

  auto const columnIsCollapsed = [&](int j) {
    return KOVAPolynetUtil::isVPlgnCollapsed(controlNet(), j, collapse, tolerance);
  };
  auto const rowIsCollapsed = [&](int i) {
    return KOVAPolynetUtil::isUPlgnCollapsed(controlNet(), i, collapse, tolerance);
  };
  if (isVClampedEnds()) _vPole = poleOf(vSize(), columnIsCollapsed);
  if (isUClampedEnds()) _uPole = poleOf(uSize(), rowIsCollapsed);
}

KOVAWeightPoint3D KOVABSplineNetDef3D::eval(KOVAPoint2D const& uv) const {
  KOVAWeightPoint3D point;
  withDerivatives(*this, uv, kova::Fixed<0>(), [&](auto const* homogeneous) { kova::store(point, homogeneous[0]); });
  return point;
}

KOVAMatrixOfKOVAWeightPoint3D KOVABSplineNetDef3D::evalDeriv(KOVAPoint2D const& uv, int n) const {
  KOVAMatrixOfKOVAWeightPoint3D derivatives(n + 1, n + 1);
  evalDeriv(uv, n, derivatives.elements());
  return derivatives;
}

void KOVABSplineNetDef3D::evalDeriv(KOVAPoint2D const& uv, int n, std::span<KOVAWeightPoint3D> derivatives) const {
  kova::withOrder(n, [&](auto order) {
    withDerivatives(*this, uv, order, [&](auto const* homogeneous) {
      for (int i = 0; i < (order + 1) * (order + 1); ++i) kova::store(derivatives[i], homogeneous[i]);
    });
  });
}

void KOVABSplineNetDef3D::evalCartesian(KOVAPoint2D const& uv, int n, std::span<KOVAPoint3D> derivatives) const {
  kova::withOrder(n, [&](auto order) {
    auto const quotients = [&](auto const* homogeneous) {
      kova::surfaceQuotients(homogeneous, order, derivatives.data());
    };
    // A point keeps its digits wherever the surface lies; only derivatives lose them to its distance from the origin.
    if (order == 0) return withDerivatives(*this, uv, order, quotients);
    kova::Origin<3> origin;
    withDerivatives(*this, uv, order, quotients, &origin);
    kova::addOrigin(derivatives.front(), origin);
  });
}

void KOVABSplineNetDef3D::adjustError(KOVAPoint2D const& uv, KOVAWeightPoint3D const& error) {
  if (vSize() == 0) return;
  // On a closed surface the weights of a line and of its repetition have one ratio all along, so the first ones tell.
  auto const rowWeight = [this](int i) { return controlPoint(i, 0).GetWeight(); };
  auto const columnWeight = [this](int j) { return controlPoint(0, j).GetWeight(); };
  auto const rows = kova::leastNormShares(uKnots(), isUPeriodic(), uSize(), rowWeight, uv[0]);
  auto const columns = kova::leastNormShares(_vKnots, _vPeriodic, vSize(), columnWeight, uv[1]);

  // A row may share its points with its repetition, so all new points are computed before any is written.
  std::vector<std::pair<KOVAWeightPoint3D*, KOVAWeightPoint3D>> moves;
  for (kova::ErrorShare const& row : rows) {
    for (kova::ErrorShare const& column : columns) {
      KOVAWeightPoint3D& point = controlPoint(row.point, column.point);
      moves.emplace_back(&point, point + row.factor * column.factor * error);
    }
  }
  for (auto const& [point, moved] : moves) *point = moved;
}

void KOVABSplineNetDef3D::reverse() {
  KOVABSplineDefPolygon3D::reverse();
  _uPole = reversed(_uPole);
}

void KOVABSplineNetDef3D::reverseV() {
  controlNet().detach();
  controlNet().reverseEachRow();
  _vKnots.detach();
  _vKnots.reverse();
  _vPole = reversed(_vPole);
}

KOVABSplineNetDef3D KOVABSplineNetDef3D::apply(Gk_BiLinMap const& map) {
  if (map.isCross()) *this = transpose();
  apply(map.mapOntoU());
  kova::mapKnots(_vKnots, map.mapOntoV(), [this] { reverseV(); });
  return *this;
}

void KOVABSplineNetDef3D::dump(KOVAStreamFormatter& out) const {
  out.line("#KOVABSplineNetDef3D :");
  KOVAStreamFormatter::Indent const nested(out);
  KOVABSplineDef(_vKnots, _vPeriodic).dump(out);
  KOVABSplineDefPolygon3D::dump(out);
}
