#include "surfaces/kinds/net_inversion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "algorithms/net_proximity.h"
#include "foundation/polygon_location.h"
#include "surfaces/kinds/net_cell.h"

namespace kova {
namespace {

using Net = KOVABSplineNetDef3D;
using Pole = Net::Pole;

constexpr double infinity = std::numeric_limits<double>::infinity();

/// Whether the net has at least one span each way, and the control points for them all.
bool isSearchable(Net const& net) {
  auto const fits = [](Gk_Partition const& knots, int count) {
    return knots.degree() >= 1 && count > knots.degree() && count == knots.pointCount();
  };
  return fits(net.uKnots(), net.uSize()) && fits(net.vKnots(), net.vSize());
}

/// The place nearest to `target` on the rows of the control net, a collapsed first or last row apart.
Gk_PrxmtyNode nearestOnRows(Net const& net, KOVAPoint3D const& target) {
  int const first = net.uPole() == Pole::Start ? 1 : 0;
  int const end = net.uPole() == Pole::End ? net.uSize() - 1 : net.uSize();
  Gk_PrxmtyNode node{.dist = infinity};
  for (int i = first; i < end; ++i) {
    auto const pointAt = [row = net.controlPoint(i).data()](int j) -> auto const& { return row[j]; };
    PolygonLocation const place = nearestLocation(net.vSize(), pointAt, target);
    if (place.index >= 0 && place.distance < node.dist) node = {0, place.ratio, i, place.index, place.distance};
  }
  return node;
}

/// The parameters that go with the place on the control net that is nearest to `target`.
KOVAPoint2D guessFromControlNet(Net const& net, KOVAPoint3D const& target) {
  Gk_PrxmtyNode node;
  bool const isOnlyPoles = (net.uPole() == Pole::Both && net.uSize() == 2) ||  //
                           (net.vPole() == Pole::Both && net.vSize() == 2);
  if (!isOnlyPoles) {
    node = nearestOnRows(net, target);
    refineOnTriangles(net, target, node);
  }
  return {net.uKnots().guessKnotCPData(node.uIndex, node.u), net.vKnots().guessKnotCPData(node.vIndex, node.v)};
}

/// Bounds the convex hull of control points, as seen from a target: by a box, and by a slab across one direction.
class Hull {
 public:
  /// `across` is a unit vector, or zero.
  Hull(KOVAPoint3D const& target, KOVAPoint3D const& across) : _target(target), _across(across) {
    _low.fill(infinity);
    _high.fill(-infinity);
  }

  void add(KOVAWeightPoint3D const& point) {
    KOVAPoint3D const offset = point.GetWeightedCoords() * (1 / point.GetWeight()) - _target;
    Extents const extents{offset[0], offset[1], offset[2], offset * _across, point.GetWeight()};
    for (std::size_t i = 0; i < extents.size(); ++i) {
      _low[i] = std::min(_low[i], extents[i]);
      _high[i] = std::max(_high[i], extents[i]);
    }
  }

  /// A surface keeps to the hull of its control points only if their weights have one sign.
  bool holdsSurface() const { return gap(weight) > 0; }
  /// Whether all that the points shape is farther from the target than `reach`.
  bool isBeyond(double reach) const {
    return holdsSurface() && (gap(slab) > reach || KOVAPoint3D(gap(0), gap(1), gap(2)).Length() > reach);
  }

 private:
  using Extents = std::array<double, 5>;
  static constexpr int slab = 3;
  static constexpr int weight = 4;

  /// How far 0 lies outside one of the ranges.
  double gap(int i) const { return std::max({_low[i], -_high[i], 0.0}); }

  KOVAPoint3D _target;
  KOVAPoint3D _across;
  Extents _low;
  Extents _high;
};

/// Improves on a foot by halving the net's rectangle again and again, and iterating from the middle of every cell.
///
/// A cell is given up when its hull shows that none of its points is twice as near as the best foot so far. A cell that
/// holds the target is never given up, so the starts close in on it until one succeeds; while for a target off the
/// surface the search soon ends.
class SubdivisionSearch {
 public:
  SubdivisionSearch(Gk_BSSurface3 const& surface, KOVAPoint3D const& target, Foot const& foot)
      : _surface(surface), _net(surface.net()), _limits(limitsOf(_net)), _target(target), _patch(_net) {
    accept(foot);
  }

  Foot run() {
    searchSpans({Stretch::of(_net.uKnots()), Stretch::of(_net.vKnots())});
    return _best;
  }

 private:
  /// Ends the search in a span whose hulls never close in, as where the weight passes through zero.
  static constexpr int maxCellsInASpan = 2000;

  bool isFound() const { return _best.distance <= Gk_Def::FuzzPos; }
  double reach() const { return _best.distance / 2; }

  void accept(Foot const& foot) {
    _best = foot;
    _towardsBest = (_surface.eval(foot.uv, nullptr) - _target).Normalize();
  }

  template <class Search>
  void searchHalves(Cell cell, int axis, Search search) {
    for (Stretch const& half : cell[axis].halves(_net.knotsAlong(axis))) {
      cell[axis] = half;
      if (!isFound()) (this->*search)(cell);
    }
  }

  /// Searches a cell of whole spans.
  void searchSpans(Cell const& cell) {
    Hull hull(_target, _towardsBest);
    for (int i = cell[0].firstSpan; i <= cell[0].lastSpan + _net.uDegree(); ++i)
      for (int j = cell[1].firstSpan; j <= cell[1].lastSpan + _net.vDegree(); ++j) hull.add(_net.controlPoint(i, j));
    if (hull.isBeyond(reach())) return;

    int const axis = cell[0].spanCount() >= cell[1].spanCount() ? 0 : 1;
    if (cell[axis].spanCount() > 1) return searchHalves(cell, axis, &SubdivisionSearch::searchSpans);
    _cellsLeft = maxCellsInASpan;
    searchPatch(cell);
  }

  /// Searches a cell within one span.
  void searchPatch(Cell const& cell) {
    if (--_cellsLeft < 0) return;
    _patch.extract(cell);
    Hull hull(_target, _towardsBest);
    for (int i = 0; i < _patch.rowCount(); ++i)
      for (int j = 0; j < _patch.columnCount(); ++j) hull.add(_patch.point(i, j));
    if (hull.isBeyond(reach())) return;

    Foot const foot = newtonFoot(_surface, _target, {cell[0].middle(), cell[1].middle()}, _limits, nullptr);
    if (foot.distance < _best.distance - Gk_Def::FuzzReal) accept(foot);

    int const axis = lengthAlong(0) >= lengthAlong(1) ? 0 : 1;
    if (cell[axis].isDivisible()) searchHalves(cell, axis, &SubdivisionSearch::searchPatch);
  }

  /// The length of the longest control polygon of the present patch in one direction.
  double lengthAlong(int axis) const {
    auto const point = [&](int line, int k) { return axis == 0 ? _patch.point(k, line) : _patch.point(line, k); };
    int const lineCount = _net.knotsAlong(1 - axis).degree() + 1;
    double longest = 0;
    for (int line = 0; line < lineCount; ++line) {
      double length = 0;
      for (int k = 0; k < _net.knotsAlong(axis).degree(); ++k) length += point(line, k).DistanceTo(point(line, k + 1));
      longest = std::max(longest, length);
    }
    return longest;
  }

  Gk_BSSurface3 const& _surface;
  Net const& _net;
  ParameterLimits _limits;
  KOVAPoint3D _target;
  BezierPatch _patch;
  Foot _best{};
  KOVAPoint3D _towardsBest;  ///< across the surface near the best foot, where cells are thinnest
  int _cellsLeft = 0;
};

}  // namespace

KOVAPoint2D invertOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D const& point, Gk_Flat3* frame) {
  Net const& net = surface.net();
  if (!isSearchable(net)) return newtonFoot(surface, point, {}, limitsOf(net), frame).uv;

  KOVAPoint3D const target = point;  // the caller's may be an entry of the frame
  Foot const first = newtonFoot(surface, target, guessFromControlNet(net, target), limitsOf(net), frame);
  if (first.distance <= Gk_Def::FuzzPos || !std::isfinite(first.distance)) return first.uv;

  KOVAPoint2D const uv = SubdivisionSearch(surface, target, first).run().uv;
  if (frame) surface.eval(uv, frame);
  return uv;
}

}  // namespace kova
