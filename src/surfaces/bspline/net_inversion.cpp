#include "surfaces/bspline/net_inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "algorithms/search/net_proximity.h"
#include "foundation/polygon_location.h"
#include "surfaces/bspline/net_cell.h"

namespace kova {
namespace {

using Net = KOVABSplineNetDef3D;
using Pole = Net::Pole;

constexpr double epsilon = std::numeric_limits<double>::epsilon();
constexpr double infinity = std::numeric_limits<double>::infinity();
/// An answer this near to the point is not worth improving.
constexpr double exactEnough = 1e-10;
/// Up to this many rows, passing over the far ones saves less than it costs.
constexpr int fewRows = 10;

/// Whether the net has at least one span each way, and the control points for them all.
bool isSearchable(Net const& net) {
  auto const fits = [](Gk_Partition const& knots, int count) {
    return knots.degree() >= 1 && count > knots.degree() && count == knots.pointCount();
  };
  return fits(net.uKnots(), net.uSize()) && fits(net.vKnots(), net.vSize());
}

/// The control points of row `i`, as the searches of a polygon take them.
auto rowOf(Net const& net, int i) {
  return [row = net.controlPoint(i).data()](int j) -> auto const& { return row[j]; };
}

/// A bound on the distance from `target` to the rows from `first` to before `end`: that to the row which looks best
/// on a coarse grid of control points.
double roughDistance(Net const& net, int first, int end, KOVAPoint3D const& target) {
  int const uStride = coarseStride(end - first);
  int const vStride = coarseStride(net.vSize());
  int best = first;
  double least = infinity;
  for (int i = first + uStride / 2; i < end; i += uStride) {
    for (int j = vStride / 2; j < net.vSize(); j += vStride) {
      double const squaredDistance = (net.controlPoint(i, j).GetCoords() - target).squaredLength();
      best = squaredDistance < least ? i : best;
      least = std::min(least, squaredDistance);
    }
  }
  PolygonLocation const place = nearestLocation(net.vSize(), rowOf(net, best), target);
  return place.index >= 0 ? place.distance : infinity;
}

/// Whether far runs cover row `i`, so that no place on it comes within `reach` of `target`.
bool isOutOfReach(Net const& net, int i, KOVAPoint3D const& target, double reach) {
  for (int j = 0; j + 1 < net.vSize();) {
    int const lastFar = endOfFarRun(j, net.vSize(), rowOf(net, i), target, reach) - 1;
    if (lastFar <= j) return false;
    j = lastFar;
  }
  return true;
}

/// The place nearest to `target` on the rows of the control net, a collapsed first or last row apart.
Gk_PrxmtyNode nearestOnRows(Net const& net, KOVAPoint3D const& target) {
  int const first = net.uPole() == Pole::Start ? 1 : 0;
  int const end = net.uPole() == Pole::End ? net.uSize() - 1 : net.uSize();
  Gk_PrxmtyNode node{.dist = infinity};
  bool const isLarge = end - first > fewRows;
  double const rough = isLarge ? roughDistance(net, first, end, target) : infinity;
  for (int i = first; i < end; ++i) {
    if (isLarge && isOutOfReach(net, i, target, std::min(rough, node.dist) + Gk_Def::FuzzPos)) continue;
    PolygonLocation const place = nearestLocation(net.vSize(), rowOf(net, i), target);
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
  // Between control points without weight there is no ratio.
  auto const ratio = [](double fraction) { return std::isfinite(fraction) ? fraction : 0; };
  return {net.uKnots().guessKnotCPData(node.uIndex, ratio(node.u)),
          net.vKnots().guessKnotCPData(node.vIndex, ratio(node.v))};
}

/// Improves on a foot by halving the net's rectangle again and again, and descending from the middles of the cells.
///
/// A cell is given up when its hull shows that none of its points is twice as near as the best foot so far, or when
/// that foot is the only point of it on the line through the target. So a cell that holds the target is never given up,
/// and the starts close in on it until one succeeds; while for a target off the surface the search soon ends.
class SubdivisionSearch {
 public:
  SubdivisionSearch(Gk_BSSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start)
      : _surface(surface),
        _net(surface.net()),
        _limits(limitsOf(_net)),
        _target(target),
        _best(descendToFoot(surface, target, start, _limits)),
        _view(viewOfBest()),
        _patch(_net) {}

  KOVAPoint2D run() {
    if (std::isfinite(_best.distance)) searchSpans({Stretch::of(_net.uKnots()), Stretch::of(_net.vKnots())});
    return _best.uv;
  }

 private:
  /// Ends the search in a span whose hulls never close in, as where the weight passes through zero. That may be so in
  /// every span, so each that uses up its cells halves those of the later ones.
  static constexpr int maxCellsInASpan = 4000;
  static constexpr int minCellsInASpan = 32;

  /// Far enough from the origin, rounding keeps any two positions more than `FuzzPos` apart.
  bool isFound() const { return _best.isTarget() || _best.distance <= 4 * epsilon * _target.Length(); }
  double reach() const { return _best.distance / 2; }

  View viewOfBest() const {
    Gk_Flat3 frame(2);
    _surface.eval(_best.uv, &frame);
    return {_target, frame};
  }

  void descendFrom(KOVAPoint2D const& start) {
    Foot const foot = descendToFoot(_surface, _target, start, _limits);
    if (!(foot.distance < _best.distance - Gk_Def::FuzzReal)) return;
    _best = foot;
    _view = viewOfBest();
  }

  std::array<Cell, 2> halves(Cell const& cell, int axis) const {
    std::array<Cell, 2> parts{cell, cell};
    std::array<Stretch, 2> const stretches = cell[axis].halves(_net.knotsAlong(axis));
    for (int i = 0; i < 2; ++i) parts[i][axis] = stretches[i];
    return parts;
  }

  /// Searches a cell of whole spans.
  void searchSpans(Cell const& cell) {
    if (isFound()) return;
    Hull hull;
    for (int i = cell[0].firstSpan; i <= cell[0].lastSpan + _net.uDegree(); ++i)
      for (int j = cell[1].firstSpan; j <= cell[1].lastSpan + _net.vDegree(); ++j)
        hull.add(_view(_net.controlPoint(i, j)));
    if (hull.isBeyond(reach())) return;

    int const axis = cell[0].spanCount() >= cell[1].spanCount() ? 0 : 1;
    if (cell[axis].spanCount() > 1) {
      for (Cell const& half : halves(cell, axis)) searchSpans(half);
    } else {
      _cellsLeft = _cellsInASpan;
      searchPatch(cell, 0);
      if (_cellsLeft < 0) _cellsInASpan = std::max(_cellsInASpan / 2, minCellsInASpan);
    }
  }

  /// Searches a cell within one span, which came of halving another along `lastAxis`.
  void searchPatch(Cell const& cell, int lastAxis) {
    if (isFound() || --_cellsLeft < 0) return;
    _patch.extract(cell, _view);
    Hull const hull = _patch.hull();
    if (hull.isBeyond(reach())) return;
    bool const holdsBest = cell[0].holds(_best.uv[0]) && cell[1].holds(_best.uv[1]);
    if (holdsBest && _view.isHeadOn() && _patch.meetsSightOnce()) return;

    KOVAPoint2D const middle(cell[0].middle(), cell[1].middle());
    if (!holdsBest || _surface.eval(middle, nullptr).DistanceTo(_target) < _best.distance) descendFrom(middle);
    int const axis = hull.holdsSurface() ? _patch.longerAxis() : 1 - lastAxis;
    if (!cell[axis].isDivisible()) return;
    for (Cell const& half : halves(cell, axis)) searchPatch(half, axis);
  }

  Gk_BSSurface3 const& _surface;
  Net const& _net;
  ParameterLimits _limits;
  KOVAPoint3D const& _target;
  Foot _best;
  View _view;
  BezierPatch _patch;
  int _cellsLeft = 0;
  int _cellsInASpan = maxCellsInASpan;
};

}  // namespace

KOVAPoint2D invertOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D target, Gk_Flat3* frame) {
  Net const& net = surface.net();
  if (!isSearchable(net)) return newtonFoot(surface, target, {}, limitsOf(net), frame).uv;

  Foot const first = newtonFoot(surface, target, guessFromControlNet(net, target), limitsOf(net), frame);
  if (first.distance <= exactEnough) return first.uv;

  KOVAPoint2D const uv = SubdivisionSearch(surface, target, first.uv).run();
  if (frame) surface.eval(uv, frame);
  return uv;
}

}  // namespace kova
