#include "kova/foundation/KOVABSplineNetDef3D.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"
#include "kova/foundation/KOVAPolynetUtil.h"
#include "kova/foundation/gk_polygonutil.h"

#include "foundation/basis_triangle.h"
#include "foundation/blending.h"
#include "foundation/definition_support.h"
#include "foundation/knot_tools.h"
#include "foundation/quotient_rule.h"

namespace {

using Pole = KOVABSplineNetDef3D::Pole;

KOVAPolygonNetWeight3D rowsOfArrays(double const* coordinates, double const* weights, int nU, int nV) {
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

/// sum = factor · term, for the first term of a sum.
constexpr auto setTo = [](kova::Homogeneous<3>& sum, double factor, auto const& term) {
  kova::assign(sum, factor, term);
};
/// sum += factor · term, for the others.
constexpr auto addTo = [](kova::Homogeneous<3>& sum, double factor, auto const& term) {
  kova::accumulate(sum, factor, term);
};

/// Writes to `sums[k (order + 1) + l]`, for k + l up to `order`, the derivative of order k in u and l in v of the
/// span's net, moved by -`origin` where there is one, blending each column along u first. Each basis has a function.
template <class Order>
void blendColumnsFirst(KOVAPolygonWeight3D const* rows, kova::Basis<Order> const& uBasis,
                       kova::Basis<Order> const& vBasis, Order order, kova::Origin<3> const* origin,
                       kova::Homogeneous<3>* sums) {
  int const size = order + 1;
  int const first = vBasis.firstPoint();
  kova::Terms<3, kova::roomFor<Order>, Order> alongU(size);
  auto const addPoint = [&](int i, int j, auto add) {
    KOVAWeightPoint3D const& point = rows[i][first + j];
    kova::Homogeneous<3> const control = origin ? kova::movedBy<3>(*origin, point) : kova::bare<3>(point);
    for (int k = 0; k <= order; ++k) add(alongU[k], uBasis(k, i), control);
  };
  auto const addColumn = [&](int j, auto add) {
    addPoint(0, j, setTo);
    for (int i = 1; i < uBasis.count(); ++i) addPoint(i, j, addTo);
    for (int k = 0; k <= order; ++k)
      for (int l = 0; k + l <= order; ++l) add(sums[k * size + l], vBasis(l, j), alongU[k]);
  };
  addColumn(0, setTo);
  for (int j = 1; j < vBasis.count(); ++j) addColumn(j, addTo);
}

/// As `blendColumnsFirst`, blending each row along v first.
template <class Order>
void blendRowsFirst(KOVAPolygonWeight3D const* rows, kova::Basis<Order> const& uBasis, kova::Basis<Order> const& vBasis,
                    Order order, kova::Origin<3> const* origin, kova::Homogeneous<3>* sums) {
  int const size = order + 1;
  kova::Terms<3, kova::roomFor<Order>, Order> alongV(size);
  auto const addRow = [&](int i, auto add) {
    kova::writeBlend(origin, rows[i].data(), vBasis, order, alongV.data());
    for (int k = 0; k <= order; ++k)
      for (int l = 0; k + l <= order; ++l) add(sums[k * size + l], uBasis(k, i), alongV[l]);
  };
  addRow(0, setTo);
  for (int i = 1; i < uBasis.count(); ++i) addRow(i, addTo);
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

  if (origin) *origin = {};
  if (!uBasis.fitsInto(surface.uSize()) || !vBasis.fitsInto(surface.vSize()) || uBasis.count() < 1 ||
      vBasis.count() < 1) [[unlikely]] {
    kova::Sums<3, room * room, Order> zero(size * size);
    return use(zero.data());
  }
  // The blends write the first term of each sum in place of a zero, for clearing costs more than a term: only the
  // entries above `order` are cleared.
  kova::Terms<3, room * room, Order> derivatives(size * size);
  for (int k = 1; k <= order; ++k)
    for (int l = order - k + 1; l <= order; ++l) derivatives[k * size + l] = {};

  KOVAPolygonWeight3D const* const rows = &surface.controlPoint(uBasis.firstPoint());
  if (origin) *origin = kova::originAt(rows[0][vBasis.firstPoint()]);
  // Blending along the direction of more functions first leaves the other the fewer passes.
  if (uBasis.count() > vBasis.count())
    blendColumnsFirst(rows, uBasis, vBasis, order, origin, derivatives.data());
  else
    blendRowsFirst(rows, uBasis, vBasis, order, origin, derivatives.data());
  use(derivatives.data());
}

/// Where a net of these degrees evaluates at `uv` without the general kernel: well inside a span each way, with
/// points for every basis function.
template <int UDegree, int VDegree>
struct InlineSpan {
  double const* uKnot = nullptr;
  double const* vKnot = nullptr;
  KOVAWeightPoint3D const* corner = nullptr;  ///< The first control point that acts.
  int rowStride = 0;                          ///< From a row of the span to the next, in rows.

  InlineSpan(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv)
      : uKnot(kova::spanAround(net.uKnots(), kova::Fixed<UDegree>(), uv[0])),
        vKnot(kova::spanAround(net.vKnots(), kova::Fixed<VDegree>(), uv[1])) {
    if (!uKnot || !vKnot) return;
    int const firstRow = kova::firstPointOf(net.uKnots(), uKnot);
    int const firstColumn = kova::firstPointOf(net.vKnots(), vKnot);
    if (firstRow + UDegree >= net.uSize() || firstColumn + VDegree >= net.vSize()) return;
    rows = &net.controlPoint(firstRow);
    corner = rows[0].data() + firstColumn;
    column = firstColumn;
  }

  bool found() const { return corner != nullptr; }
  /// The points of row `i` of the span that act, the first of them first.
  KOVAWeightPoint3D const* row(int i) const { return rows[i].data() + column; }

 private:
  KOVAPolygonWeight3D const* rows = nullptr;
  int column = 0;
};

/// Writes the point at `uv` of a net of these degrees, or returns false where that takes the general kernel: near a
/// knot, outside the domain, or where the net has too few points for its knots. The quotient takes one division.
template <int UDegree, int VDegree>
[[gnu::flatten]] bool evalPointInline(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, KOVAPoint3D& point) {
  InlineSpan<UDegree, VDegree> const span(net, uv);
  if (!span.found()) return false;
  double uBasis[UDegree + 1];
  double vBasis[VDegree + 1];
  kova::fillSpan(span.uKnot, uv[0], kova::Fixed<UDegree>(), kova::Fixed<0>(), uBasis);
  kova::fillSpan(span.vKnot, uv[1], kova::Fixed<VDegree>(), kova::Fixed<0>(), vBasis);
  kova::Homogeneous<3> sum{};
  for (int i = 0; i <= UDegree; ++i) {
    KOVAWeightPoint3D const* const row = span.row(i);
    kova::Homogeneous<3> alongV{};
    for (int j = 0; j <= VDegree; ++j) kova::accumulate(alongV, vBasis[j], row[j]);
    kova::accumulate(sum, uBasis[i], alongV);
  }
  kova::storeCartesian(sum, point);
  return true;
}

/// Writes the Cartesian derivatives at `uv` of a net of these degrees as `evalCartesian` does, or returns false as
/// `evalPointInline` does. They are taken of the net measured from the span's first control point.
template <int UDegree, int VDegree, int Order>
[[gnu::flatten]] bool evalDerivativesInline(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv,
                                            kova::Fixed<Order> order, KOVAPoint3D* derivatives) {
  InlineSpan<UDegree, VDegree> const span(net, uv);
  if (!span.found()) return false;
  constexpr int size = Order + 1;
  double uBasis[(UDegree + 1) * size];
  double vBasis[(VDegree + 1) * size];
  kova::fillSpan(span.uKnot, uv[0], kova::Fixed<UDegree>(), order, uBasis);
  kova::fillSpan(span.vKnot, uv[1], kova::Fixed<VDegree>(), order, vBasis);
  kova::Origin<3> const origin = kova::originAt(*span.corner);
  std::array<kova::Homogeneous<3>, size * size> sums{};
  for (int i = 0; i <= UDegree; ++i) {
    KOVAWeightPoint3D const* const row = span.row(i);
    std::array<kova::Homogeneous<3>, size> alongV{};
    for (int j = 0; j <= VDegree; ++j) {
      kova::Homogeneous<3> const moved = kova::movedBy(origin, row[j]);
      for (int l = 0; l <= Order; ++l) kova::accumulate(alongV[l], vBasis[j * size + l], moved);
    }
    for (int k = 0; k <= Order; ++k)
      for (int l = 0; k + l <= Order; ++l) kova::accumulate(sums[k * size + l], uBasis[i * size + k], alongV[l]);
  }
  kova::surfaceQuotients(sums.data(), order, derivatives);
  kova::addOrigin(derivatives[0], origin);
  return true;
}

/// Calls `action(uDegree, vDegree)` with `Fixed` degrees, for degrees up to 3 each way, the nets of which real
/// models are made for the most part; returns false for others.
template <class Action>
bool withLowDegrees(KOVABSplineNetDef3D const& net, Action action) {
  constexpr int highest = 3;
  return kova::withFixedDegree<highest>(net.uDegree(), [&](auto uDegree) {
    return kova::withFixedDegree<highest>(net.vDegree(), [&](auto vDegree) { return action(uDegree, vDegree); });
  });
}

/// `evalCartesian` of a net of low degrees, for the orders that evaluation and inversion ask for all the time.
template <class Order>
bool evalLowDegrees(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, Order order, KOVAPoint3D* derivatives) {
  if constexpr (std::is_same_v<Order, int>) {
    return false;
  } else {
    return withLowDegrees(net, [&](auto uDegree, auto vDegree) {
      if constexpr (Order::value == 0) {
        return evalPointInline<uDegree(), vDegree()>(net, uv, *derivatives);
      } else {
        return evalDerivativesInline<uDegree(), vDegree()>(net, uv, order, derivatives);
      }
    });
  }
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
                                         bool uPeriodic, bool vPeriodic, bool collapse) {
  using kova::Arrays;
  Arrays const u = kova::describedBy(uDegree, nU, coords, nUKnots, uKnotValues, uMults);
  Arrays const v = kova::describedBy(vDegree, nV, coords, nVKnots, vKnotValues, vMults);
  if (u == Arrays::Nothing && v == Arrays::Nothing) return;
  if (!KOVA_CHECK(u == Arrays::Definition && v == Arrays::Definition)) return;
  *this = {Gk_Partition(uDegree, uKnotValues, nUKnots, uMults, nUKnots, false, Gk_Def::FuzzKnot),
           Gk_Partition(vDegree, vKnotValues, nVKnots, vMults, nVKnots, false, Gk_Def::FuzzKnot),
           rowsOfArrays(coords, weights, nU, nV),
           uPeriodic,
           vPeriodic,
           Pole::Undecided,
           Pole::Undecided,
           collapse};
}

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

bool KOVABSplineNetDef3D::isConsistent() const {
  int const columns = vSize();
  auto const isFull = [columns](KOVAPolygonWeight3D const& row) { return row.size() == columns; };
  return KOVABSplineDefPolygon3D::isConsistent() && kova::fitsExactly(_vKnots, columns) &&
         std::all_of(controlNet().begin(), controlNet().end(), isFull);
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
  if (n == 0 && evalLowDegrees(*this, uv, kova::Fixed<0>(), derivatives.data())) return;
  kova::withOrder(n, [&](auto order) {
    if (order > 0 && evalLowDegrees(*this, uv, order, derivatives.data())) return;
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
