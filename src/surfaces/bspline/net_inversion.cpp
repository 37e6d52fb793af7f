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
/// Up to this many control points, looking at each for the nearest costs less than an evaluation or two.
constexpr int fewPoints = 256;

/// Whether the net has at least one span each way, and the control points for them all.
bool isSearchable(Net const& net) {
  auto const fits = [](Gk_Partition const& knots, int count) {
    return knots.degree() >= 1 && count > knots.degree() && count == knots.pointCount();
  };
  return fits(net.uKnots(), net.uSize()) && fits(net.vKnots(), net.vSize());
}

/// Rows or columns of a net, from `first` to before `end`, every `stride`-th.
struct Lines {
  int first;
  int end;
  int stride = 1;

  /// The lines within `reach` of `line`, every one of them.
  Lines around(int line, int reach) const { return {std::max(first, line - reach), std::min(end, line + reach + 1)}; }
  /// About the square root of their number, spread evenly.
  Lines coarse() const {
    int const step = coarseStride(end - first);
    return {first + step / 2, end, step};
  }
};

/// The control point in `rows` and `columns` that is nearest to `target`; of equally near ones, the first. A point at
/// distance d from the target, with weight w, has |w P - w T| = |w| d, which spares a division for each point. A point
/// without weight is never the nearest.
Gk_PrxmtyNode nearestControlPoint(Net const& net, KOVAPoint3D const& target, Lines const& rows, Lines const& columns) {
  Gk_PrxmtyNode node;
  double least = infinity;
  for (int i = rows.first; i < rows.end; i += rows.stride) {
    KOVAWeightPoint3D const* const row = net.controlPoint(i).data();
    for (int j = columns.first; j < columns.end; j += columns.stride) {
      double const weight = row[j].GetWeight();
      double const squaredGap = (row[j].GetWeightedCoords() - weight * target).squaredLength();
      if (squaredGap < least * (weight * weight)) {
        least = squaredGap / (weight * weight);
        node.uIndex = i;
        node.vIndex = j;
      }
    }
  }
  node.dist = std::sqrt(least);
  return node;
}

/// The control point nearest to `target`, those of a collapsed first or last row or column apart: a pole is a point
/// of every row or column at once, and a start there could not tell in which direction to leave it. On a large net,
/// the point is sought only around the nearest one of a coarse grid: a place on a far part of the net that the grid
/// misses makes a worse start, not a wrong answer.
Gk_PrxmtyNode nearestControlPoint(Net const& net, KOVAPoint3D const& target) {
  Lines const rows{net.hasPole(0, Pole::Start) ? 1 : 0, net.uSize() - (net.hasPole(0, Pole::End) ? 1 : 0)};
  Lines const columns{net.hasPole(1, Pole::Start) ? 1 : 0, net.vSize() - (net.hasPole(1, Pole::End) ? 1 : 0)};
  if ((rows.end - rows.first) * (columns.end - columns.first) <= fewPoints)
    return nearestControlPoint(net, target, rows, columns);

  Lines const coarseRows = rows.coarse();
  Lines const coarseColumns = columns.coarse();
  Gk_PrxmtyNode const coarse = nearestControlPoint(net, target, coarseRows, coarseColumns);
  if (!std::isfinite(coarse.dist)) return nearestControlPoint(net, target, rows, columns);
  return nearestControlPoint(net, target, rows.around(coarse.uIndex, coarseRows.stride),
                             columns.around(coarse.vIndex, coarseColumns.stride));
}

/// The parameters that go with the place on the control net that is nearest to `target`.
KOVAPoint2D guessFromControlNet(Net const& net, KOVAPoint3D const& target) {
  Gk_PrxmtyNode node;
  bool const isOnlyPoles = (net.uPole() == Pole::Both && net.uSize() == 2) ||  //
                           (net.vPole() == Pole::Both && net.vSize() == 2);
  if (!isOnlyPoles) {
    node = nearestControlPoint(net, target);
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
    Foot foot = descendToFoot(_surface, _target, start, _limits);
    // Where u and v run nearly alike, as on a sliver of a patch, the descent can crawl along a curved valley and stop
    // short; from where it stopped, steps of the tangent plane close in on a point of the surface.
    if (!foot.isTarget()) {
      Foot const onward = firstOrderFoot(_surface, _target, foot.uv, _limits, nullptr);
      if (onward.distance < foot.distance) foot = onward;
    }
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
    // The half whose middle lies nearer goes first, so that the cells close in on the target before they run out.
    std::array<Cell, 2> parts = halves(cell, axis);
    auto const gapAtMiddle = [&](Cell const& part) {
      return _surface.eval({part[0].middle(), part[1].middle()}, nullptr).DistanceTo(_target);
    };
    if (gapAtMiddle(parts[1]) < gapAtMiddle(parts[0])) std::swap(parts[0], parts[1]);
    for (Cell const& half : parts) searchPatch(half, axis);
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

  Foot const first = firstOrderFoot(surface, target, guessFromControlNet(net, target), limitsOf(net), frame);
  if (first.distance <= exactEnough) return first.uv;

  KOVAPoint2D const uv = SubdivisionSearch(surface, target, first.uv).run();
  if (frame) surface.eval(uv, frame);
  return uv;
}

}  // namespace kova
