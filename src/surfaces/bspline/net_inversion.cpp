#include "surfaces/bspline/net_inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "kova/base/gk_errmgr.h"

#include "algorithms/search/net_proximity.h"
#include "foundation/heap.h"
#include "foundation/point_kernel.h"
#include "foundation/polygon_location.h"
#include "surfaces/bspline/local_foot.h"
#include "surfaces/bspline/net_cell.h"
#include "surfaces/surface_view.h"

namespace kova {
namespace {

using Net = KOVABSplineNetDef3D;
using Pole = Net::Pole;

constexpr double infinity = std::numeric_limits<double>::infinity();
/// Up to this many control points, looking at each for the nearest costs less than an evaluation or two.
constexpr int fewPoints = 256;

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

/// The points and derivatives of a net as its surface gives them, but without the normal that the surface works out
/// where a first derivative counts as none, as along a pole: that takes derivatives up to the sixth order, and the
/// iterations toward a foot read only the derivatives themselves.
class NetPoints final : public SurfaceView {
 public:
  explicit NetPoints(Gk_BSSurface3 const& surface) : SurfaceView(surface), _net(surface.net()) {}

  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override {
    KOVAPoint2D place = uv;
    if (_net.isUPeriodic()) place[0] = foldedInto(_net.uKnots(), place[0]);
    if (_net.isVPeriodic()) place[1] = foldedInto(_net.vKnots(), place[1]);
    if (!frame || frame->uSize() == 0 || frame->vSize() != frame->uSize()) {
      KOVAPoint3D point;
      _net.evalCartesian(place, 0, {&point, 1});
      return point;
    }
    frame->forgetNormal();
    _net.evalCartesian(place, frame->uSize() - 1, frame->elements());
    return frame->elem(0, 0);
  }

 private:
  Net const& _net;
};

/// What the searches of a net share: the surface, the target, and the best foot so far, which is first `start`, the
/// one that a descent from the first foot finds.
class NetSearch {
 protected:
  NetSearch(Gk_BSSurface3 const& surface, KOVAPoint3D const& target, Foot const& start)
      : _surface(surface),
        _points(surface),
        _net(surface.net()),
        _limits(limitsOf(_net)),
        _target(target),
        _best(start) {}

  bool isFound() const { return isFoundAt(_best, _target); }

  std::array<Cell, 2> halves(Cell const& cell, int axis) const {
    std::array<Cell, 2> parts{cell, cell};
    std::array<Stretch, 2> const stretches = cell[axis].halves(_net.knotsAlong(axis));
    for (int i = 0; i < 2; ++i) parts[i][axis] = stretches[i];
    return parts;
  }

  /// The foot below `start`. Where u and v run nearly alike, as on a sliver of a patch, the descent can crawl along a
  /// curved valley and stop short; from where it stopped, steps of the tangent plane close in on a point of the
  /// surface.
  Foot footBelow(KOVAPoint2D const& start) const {
    Foot const foot = descendToFoot(_points, _target, start, _limits);
    if (foot.isTarget()) return foot;
    Foot const onward = closeInFrom(_points, _target, foot.uv, _limits);
    return onward.distance < foot.distance ? onward : foot;
  }

  Gk_BSSurface3 const& _surface;
  NetPoints _points;
  Net const& _net;
  ParameterLimits _limits;
  KOVAPoint3D const& _target;
  Foot _best;
};

/// The nearest point of the net's rectangle, by branch and bound: the rectangle is cut into cells, and a cell is given
/// up once no point of it can be nearer than the best foot so far, less `margin`. The corners of a patch lie on the
/// surface, and show where a descent finds a nearer foot.
///
/// The bound is the distance to the box, or to a separating plane, of the cell's control points. Next to the best foot
/// such bounds close in only with the square of the cell's size, so there the search proves instead that the squared
/// distance is convex over a patch round the foot, the foot's *basin*: then no point of it is nearer than the tangent
/// plane of that function at the foot allows.
class NearestSearch : NetSearch {
 public:
  NearestSearch(Gk_BSSurface3 const& surface, KOVAPoint3D const& target, Foot const& start)
      : NetSearch(surface, target, start), _view(_target, frameAt(_best.uv)), _patch(_net) {}

  /// The best foot, and whether it is sure to be the nearest point, within `margin`: whether the search ended before
  /// its budget did, or at the point itself.
  std::pair<Foot, bool> run() {
    if (!std::isfinite(_best.distance)) return {_best, false};
    settleBest();
    KOVAScratch<Piece, maxWaiting> queue(maxWaiting);
    _queue = queue.data();
    std::array<Measured, 2> patches;
    Cell const whole{Stretch::of(_net.uKnots()), Stretch::of(_net.vKnots())};
    if (whole[0].spanCount() > 1 || whole[1].spanCount() > 1) {
      pushSpans(whole);
    } else {
      _patch.extract(whole, _view);
      _heldCell = whole;
      patches[0] = measure(whole, 1, _patch);
      settle(patches[0]);
    }
    while (_queueSize > 0 && !isFound()) {
      // Where the queue could not take both halves of a cell, the search goes on with its last entry, a leaf of the
      // heap, whose removal keeps it one, and so deepens until cells drop out.
      if (_queueSize + 1 < maxWaiting) {
        if (_isSettled && !_hasBasin && ++_turns % lowestTurn == 0) {
          takeLowest();
        } else {
          std::pop_heap(_queue, _queue + _queueSize, isLater);
        }
      }
      Piece const piece = _queue[--_queueSize];
      if (!isOpen(piece.bound)) continue;
      int const count = split(piece, patches);
      for (int k = 0; k < count && !isFound(); ++k) settle(patches[k]);
    }
    return {_best, isFound() || !_isCut};
  }

 private:
  /// A cell, with the order in which it is taken, a bound below on the distance of its points, and the axis along
  /// which a cell within one span is to be halved.
  struct Piece {
    Piece() = default;
    Piece(Cell const& cell, double bound, double corner, int nextAxis)
        : cell(cell),
          order(std::isfinite(corner) ? (bound + corner) / 2 : bound),
          bound(below(bound)),
          nextAxis(nextAxis) {}

    /// The nearest float at or below `bound`. It only serves to give the cell up, which a lower bound never does
    /// wrongly, and keeps the queue short.
    static float below(double bound) {
      float const rounded = static_cast<float>(bound);
      return rounded > bound ? std::nextafter(rounded, -std::numeric_limits<float>::infinity()) : rounded;
    }

    Cell cell;
    /// Cells go first by the mean of what they may hold and what they are sure to: of the many whose bound is all but
    /// 0, as along a patch that is all but a curve, the small ones round the target go first, and close in on it.
    double order;
    float bound;
    int nextAxis;
  };
  static bool isLater(Piece const& a, Piece const& b) { return a.order > b.order; }

  /// While the best foot is a clear minimum without a basin, every this many turns the cell taken is the one that may
  /// lie nearest, whatever its order. Round such a foot, as at the bottom of a long, shallow valley, the cells close in
  /// only with the square of their size, and each of them goes early: a cell that goes late but holds a nearer foot
  /// would wait for ever.
  static constexpr int lowestTurn = 4;

  /// Moves the cell with the least bound to the end of the queue, and keeps the rest a heap.
  void takeLowest() {
    Piece* const end = _queue + _queueSize;
    auto const isLower = [](Piece const& a, Piece const& b) { return a.bound < b.bound; };
    takeFromHeap(_queue, end, std::min_element(_queue, end, isLower), isLater);
  }

  /// The search's own rounding: a cell whose points are at most this much nearer than the best foot is given up, and
  /// so is a speck smaller than this whose corners show it. So the answer comes within it of the nearest point.
  static constexpr double margin = Gk_Def::FuzzPos / 2;
  /// The least ratio of the Hessian's eigenvalues at a foot that counts it a clear minimum.
  static constexpr double conditioning = 1e-6;
  /// The share of the foot's span each way that is first tried as its basin, and the halvings of it that follow. A
  /// larger first try seldom holds a convex bowl, and costs a cut and a test more than the cells it spares.
  static constexpr double firstBasinShare = 1.0 / 16;
  static constexpr int maxBasinHalvings = 4;

  /// Whether a cell with points as near as `bound` may still hold a nearer foot.
  bool isOpen(double bound) const { return !(bound > _best.distance - margin); }

  Gk_Flat3 frameAt(KOVAPoint2D const& uv) const {
    Gk_Flat3 frame(newtonFrameSize);
    _surface.eval(uv, &frame);
    return frame;
  }

  /// Looks from the new best foot, and finds its basin.
  void settleBest() {
    Gk_Flat3 const frame = frameAt(_best.uv);
    _view = View(_target, frame);
    KOVAPoint3D const gap = frame.elem(0, 0) - _target;
    _squaredBest = gap * gap;
    _slope = KOVAPoint2D(2 * (gap * frame.elem(1, 0)), 2 * (gap * frame.elem(0, 1)));
    _hasBasin = false;
    _isSettled = isMinimum(frame);
    // The basin is sought as a rectangle round the foot, so that the cells next to it lie apart from the foot, and
    // within the span whose polynomials gave the slope.
    std::optional<Cell> const span = spanOfDerivatives(_net, _best.uv);
    if (!span) return;
    for (double share = firstBasinShare; !_hasBasin && share > firstBasinShare / (2 << maxBasinHalvings); share /= 2) {
      Cell cell = *span;
      for (int axis = 0; axis < 2; ++axis) {
        double const reach = share * ((*span)[axis].high - (*span)[axis].low);
        cell[axis].low = std::max((*span)[axis].low, _best.uv[axis] - reach);
        cell[axis].high = std::min((*span)[axis].high, _best.uv[axis] + reach);
        if (!(cell[axis].low < cell[axis].high)) return;
      }
      std::optional<double> const weights = bowlOver(cell);
      if (!weights || !(*weights < 1)) continue;
      _basin = cell;
      _basinWeights = *weights;
      _hasBasin = std::isfinite(_slope[0]) && std::isfinite(_slope[1]);
    }
  }

  /// How much the weights vary over `cell`, if it is sure to be a basin of the best foot. On a frame of its own, so
  /// that its patch takes no room on the stack while the search evaluates the surface.
  [[gnu::noinline]] std::optional<double> bowlOver(Cell const& cell) const {
    BezierPatch patch(_net);
    patch.extract(cell, _view);
    return patch.bowlOf(_best.distance, basinRadius());
  }

  /// Whether the frame's point is a foot where the distance is least nearby, and clearly so: its gradient vanishes
  /// and its Hessian is well away from singular, which it is not where u and v run nearly alike and descents stall.
  bool isMinimum(Gk_Flat3 const& frame) const {
    KOVAPoint3D const gap = frame.elem(0, 0) - _target;
    KOVAPoint3D const& du = frame.elem(1, 0);
    KOVAPoint3D const& dv = frame.elem(0, 1);
    double const a = du * du + gap * frame.elem(2, 0);
    double const b = du * dv + gap * frame.elem(1, 1);
    double const c = dv * dv + gap * frame.elem(0, 2);
    double const largest = (a + c) / 2 + std::hypot((a - c) / 2, b);
    double const least = (a * c - b * b) / largest;
    double const sliding = std::hypot(gap * du, gap * dv) / std::sqrt(largest);
    return largest > 0 && least > conditioning * largest && sliding <= margin;
  }

  /// Whether `cell` lies within the basin, where |G|² - r² w² is convex, with r the best distance less the margin:
  /// then that function lies above its tangent plane at the foot, which is where the squared distance f and its
  /// gradient g are known. Over the basin's parameters x, that plane is w0² (f - r² + g·(x - x0)) less at most
  /// w0² (f - r²) times the variation of the weights. Where it is positive, no point of the cell is nearer than r.
  bool isInBasin(Cell const& cell) const {
    for (int axis = 0; axis < 2; ++axis) {
      Stretch const& part = cell[axis];
      Stretch const& whole = _basin[axis];
      if (part.firstSpan != whole.firstSpan || part.lastSpan != whole.lastSpan || part.low < whole.low ||
          part.high > whole.high)
        return false;
    }
    double const radius = basinRadius();
    double plane = (_squaredBest - radius * radius) * (1 - _basinWeights);
    for (int axis = 0; axis < 2; ++axis)
      plane +=
          std::min(_slope[axis] * (cell[axis].low - _best.uv[axis]), _slope[axis] * (cell[axis].high - _best.uv[axis]));
    return plane >= 0;
  }
  double basinRadius() const { return std::max(0.0, _best.distance - margin); }

  /// A cell within one span, with the measures of its patch, its nearest corner, and the axis along which it is to be
  /// halved.
  struct Measured {
    Cell cell;
    BezierPatch::Measures measures;
    std::pair<double, KOVAPoint2D> corner;
    int axis;
  };

  /// Halves the cell of `piece`: queues the halves of several spans, and measures into `patches` those within one span,
  /// which `settle` is to queue; returns how many. Its second patch takes room on the stack only here, and not while
  /// the search descends to a foot. Of the halves of a patch, the one that is likelier to be halved next is kept.
  [[gnu::noinline]] int split(Piece const& piece, std::array<Measured, 2>& patches) {
    Cell const& cell = piece.cell;
    bool const isPatch = cell[0].spanCount() == 1 && cell[1].spanCount() == 1;
    int const axis = isPatch ? piece.nextAxis : cell[0].spanCount() >= cell[1].spanCount() ? 0 : 1;
    std::array<Cell, 2> const parts = halves(cell, axis);
    BezierPatch other(_net);
    if (isPatch) {
      if (isSpent()) return 0;
      if (!_heldCell || !isSame(*_heldCell, cell)) _patch.extract(cell, _view);
      _patch.halve(axis, other);
      patches[0] = measure(parts[0], axis, _patch);
      patches[1] = measure(parts[1], axis, other);
      _heldCell = parts[0];
      if (orderOf(patches[1]) < orderOf(patches[0])) {
        _patch.assign(other);
        _heldCell = parts[1];
      }
      int count = 0;
      for (; count < 2 && !isSpent(); ++count) ++_pieces;
      return count;
    }
    int count = 0;
    for (Cell const& half : parts) {
      if (isSpent()) break;
      ++_pieces;
      if (half[0].spanCount() > 1 || half[1].spanCount() > 1) {
        pushSpans(half);
      } else if (count == 0) {
        _patch.extract(half, _view);
        _heldCell = half;
        patches[count++] = measure(half, axis, _patch);
      } else {
        other.extract(half, _view);
        patches[count++] = measure(half, axis, other);
      }
    }
    return count;
  }

  static bool isSame(Cell const& a, Cell const& b) {
    for (int axis = 0; axis < 2; ++axis)
      if (a[axis].firstSpan != b[axis].firstSpan || a[axis].lastSpan != b[axis].lastSpan ||
          a[axis].low != b[axis].low || a[axis].high != b[axis].high)
        return false;
    return true;
  }

  void pushSpans(Cell const& cell) {
    Hull const hull = hullOfSpans(_net, cell, _view);
    if (isOpen(hull.lowerBound()) && isOpen(boundOfSpansInModelAxes(_net, cell, _target)))
      push(Piece(cell, hull.lowerBound(), infinity, 0));
  }

  /// Measures `patch`, that of `cell`, which came of halving another along `lastAxis`. It is to be halved along its
  /// longer control polygon where the weights keep the surface in the hull, else by turns.
  Measured measure(Cell const& cell, int lastAxis, BezierPatch const& patch) const {
    Measured result{cell, patch.measures(), nearestCorner(cell, patch), 0};
    int axis = result.measures.hull.holdsSurface() ? result.measures.longerAxis : 1 - lastAxis;
    if (!cell[axis].isDivisible()) axis = 1 - axis;
    result.axis = axis;
    return result;
  }
  static double orderOf(Measured const& patch) { return (patch.measures.lowerBound + patch.corner.first) / 2; }

  /// Queues a measured cell, unless it is shown to hold nothing nearer; its corners may lead to a nearer foot.
  void settle(Measured const& patch) {
    auto const& [hull, bound, longerAxis] = patch.measures;
    auto [nearest, corner] = patch.corner;
    // A patch that may pass through the target is worth a descent from a corner nearer than the best foot, however
    // little: where u and v run nearly alike, descents stop short along a valley, and one from nearer gets closer.
    bool const mayHoldTarget = bound <= margin && !_isSettled;
    if (nearest < _best.distance - margin || mayHoldTarget) {
      descendFrom(corner);
      nearest = std::min(nearest, _best.distance);
    }
    Cell const& cell = patch.cell;
    if (!isOpen(bound) || (_hasBasin && isInBasin(cell))) return;
    // A speck is all but as good as its corners: its points lie within its diameter of them. It is given up where
    // that leaves them no nearer than the best foot, less the margin; otherwise it is halved like any other cell.
    bool const isSpeck = hull.holdsSurface() && hull.diameter() < margin && !isOpen(nearest - hull.diameter());
    if (isSpeck || !(cell[0].isDivisible() || cell[1].isDivisible())) return;
    push(Piece(cell, bound, nearest, patch.axis));
  }

  /// The distance of the patch's nearest corner, and its parameters.
  static std::pair<double, KOVAPoint2D> nearestCorner(Cell const& cell, BezierPatch const& patch) {
    std::pair<double, KOVAPoint2D> nearest{infinity, {}};
    for (int k = 0; k < 4; ++k) {
      Homogeneous<3> const& point = patch.corner(k);
      if (!(point[3] != 0)) continue;
      double const distance = KOVAPoint3D(point[0], point[1], point[2]).Length() / std::abs(point[3]);
      if (distance < nearest.first) {
        nearest = {distance, {(k & 1) ? cell[0].high : cell[0].low, (k & 2) ? cell[1].high : cell[1].low}};
      }
    }
    return nearest;
  }

  /// Whether no more cells are to be looked at: the point is found, or the budget is spent, and cells that might
  /// have held a nearer foot are left unseen.
  bool isSpent() {
    if (isFound()) return true;
    _isCut = _isCut || _pieces >= maxPieces;
    return _pieces >= maxPieces;
  }

  /// Where the queue is full, the cell that would go last of those waiting and this one is left unseen. It is one of
  /// the leaves of the heap, and a leaf may be replaced by a cell that goes earlier, which then rises to its place.
  void push(Piece const& piece) {
    if (_queueSize < maxWaiting) {
      _queue[_queueSize++] = piece;
      std::push_heap(_queue, _queue + _queueSize, isLater);
      return;
    }
    _isCut = true;
    Piece* const leaves = _queue + _queueSize / 2;
    Piece* const last =
        std::max_element(leaves, _queue + _queueSize, [](Piece const& a, Piece const& b) { return a.order < b.order; });
    if (!(piece.order < last->order)) return;
    *last = piece;
    std::push_heap(_queue, last + 1, isLater);
  }

  /// A corner is nearer than the best foot: the foot below it, once the budget of descents is spent the corner
  /// itself, at the distance of the surface's own point there. Where the weights nearly cancel, the corner of a halved
  /// patch may stray far from that point; a descent ends no farther than where it starts.
  void descendFrom(KOVAPoint2D const& start) {
    Foot foot;
    if (_descents < maxDescents) {
      ++_descents;
      foot = footBelow(start);
    } else {
      foot = {start, _surface.eval(start, nullptr).DistanceTo(_target)};
    }
    if (!(foot.distance < _best.distance)) return;
    _best = foot;
    settleBest();
  }

  View _view;
  /// The patch of a cell that is likely to be halved soon, and that cell. Those made before the view last moved serve
  /// as well, since every view has its origin at the target and keeps distances.
  BezierPatch _patch;
  std::optional<Cell> _heldCell;
  double _squaredBest = 0;
  KOVAPoint2D _slope;  ///< Of the squared distance at the best foot.
  Cell _basin{};
  double _basinWeights = 0;  ///< How much the weights vary over the basin.
  bool _hasBasin = false;
  bool _isSettled = false;  ///< Whether the best foot is surely a local minimum.
  Piece* _queue = nullptr;
  int _queueSize = 0;
  int _turns = 0;
  int _pieces = 0;
  int _descents = 0;
  bool _isCut = false;  ///< Whether a cell was left unseen for want of budget.
};

/// The search whose answer the nearest one never falls behind: it halves the net's rectangle again and again, depth
/// first, and descends from the middle of each cell. A cell is given up when its hull shows that none of its points is
/// twice as near as the best foot so far. So a cell that holds the target is never given up, and the starts close in
/// on the target until one reaches it: what that costs is set by how often the surface passes near the target, not by
/// the size of the net. For a target off the surface it soon ends, at a foot that is not always the nearest.
///
/// Its cost has a ceiling: a budget of cells for the whole search, of which a span takes a share, and budgets of
/// descents. A descent starts from the middle of each span, and within a span only from a middle that is nearer than
/// the best foot, which the descent can only bring nearer; once those are spent, such a middle itself becomes the foot.
/// None of this gives up the cells that hold the target, which keep closing in on it while cells are left.
class LocalSearch : NetSearch {
 public:
  LocalSearch(Gk_BSSurface3 const& surface, KOVAPoint3D const& target, Foot const& start)
      : NetSearch(surface, target, start), _view(viewOfBest()), _patch(_net) {}

  Foot run() {
    if (!std::isfinite(_best.distance)) return _best;
    Cell const whole{Stretch::of(_net.uKnots()), Stretch::of(_net.vKnots())};
    searchSpans(whole, boundOfSpans(whole));
    return _best;
  }

 private:
  /// The cells of the whole search, and the share of them that one span may take at most. A span whose hulls never
  /// close in, as where the weight passes through zero, uses its share up, and halves those of the later ones.
  static constexpr int maxCells = 4096;
  static constexpr int maxCellsInASpan = 512;
  static constexpr int minCellsInASpan = 32;
  /// The descents from the middles of spans, whatever their distance, and those from middles of cells nearer than the
  /// best foot, each of which brings it nearer.
  static constexpr int maxSpanDescents = 4 * maxDescents;
  static constexpr int maxNearerDescents = 4 * maxDescents;
  /// The halvings of a span, more than the parameters of an ordinary span can take each way.
  static constexpr int maxDepth = 128;

  double reach() const { return _best.distance / 2; }

  View viewOfBest() const {
    Gk_Flat3 frame(2);
    _surface.eval(_best.uv, &frame);
    return {_target, frame};
  }

  void improve(Foot const& foot) {
    if (!(foot.distance < _best.distance - Gk_Def::FuzzReal)) return;
    _best = foot;
    _view = viewOfBest();
    ++_views;
  }

  /// Looks below the middle of a cell, whose point lies `gap` from the target: from that of a whole span while such
  /// descents are left, since spans lie apart and each may hold a foot of its own; else only from a middle nearer than
  /// the best foot, and once those descents are spent, that middle itself becomes the foot.
  void weighMiddle(KOVAPoint2D const& middle, double gap, bool isSpan) {
    if (isSpan && _spanDescents < maxSpanDescents) {
      ++_spanDescents;
      improve(footBelow(middle));
      return;
    }
    if (!(gap < _best.distance)) return;
    if (_nearerDescents < maxNearerDescents) {
      ++_nearerDescents;
      improve(footBelow(middle));
    } else {
      improve({middle, gap});
    }
  }

  /// The distance of the surface's point at the middle of `cell`: a patch's own corners stray where weights cancel.
  double gapAt(Cell const& cell) const {
    return _surface.eval({cell[0].middle(), cell[1].middle()}, nullptr).DistanceTo(_target);
  }

  /// A bound below on the distance of the points of a cell of whole spans.
  double boundOfSpans(Cell const& cell) const {
    double const bound = hullOfSpans(_net, cell, _view).lowerBound();
    if (bound > reach()) return bound;
    return std::max(bound, boundOfSpansInModelAxes(_net, cell, _target));
  }

  /// Searches a cell of whole spans, whose points lie at least `bound` from the target; of its halves, the one that
  /// may lie nearer goes first.
  void searchSpans(Cell const& cell, double bound) {
    if (isFound() || bound > reach() || _cellsLeft <= 0) return;
    int const axis = cell[0].spanCount() >= cell[1].spanCount() ? 0 : 1;
    if (cell[axis].spanCount() > 1) {
      std::array<Cell, 2> const parts = halves(cell, axis);
      std::array<double, 2> const bounds{boundOfSpans(parts[0]), boundOfSpans(parts[1])};
      int const first = bounds[1] < bounds[0] ? 1 : 0;
      searchSpans(parts[first], bounds[first]);
      searchSpans(parts[1 - first], bounds[1 - first]);
    } else {
      int const share = std::min(_cellsInASpan, _cellsLeft);
      int const left = searchPatch(cell, share);
      _cellsLeft -= share - std::max(left, 0);
      if (left < 0) _cellsInASpan = std::max(_cellsInASpan / 2, minCellsInASpan);
    }
  }

  /// Searches the cells of one span, depth first, up to `cells` of them; returns how many are left, less than 0 where
  /// they ran out. The half of a cell whose middle lies nearer goes first, so that the cells close in on the target
  /// before they run out. That half is cut from the patch of its cell, while the view is still the one that the patch
  /// was taken in, which costs a fraction of taking it from the net again.
  int searchPatch(Cell const& span, int cells) {
    struct Entry {
      Cell cell;
      int lastAxis;
      bool isSpan;
      double gapAtMiddle;
    };
    std::array<Entry, maxDepth + 1> stack;
    int depth = 0;
    stack[depth++] = {span, 0, true, gapAt(span)};
    bool isHeld = false;  // Whether the patch is that of the cell on top of the stack.
    while (depth > 0 && !isFound() && --cells >= 0) {
      auto const [cell, lastAxis, isSpan, gap] = stack[--depth];
      if (!isHeld) _patch.extract(cell, _view);
      isHeld = false;
      BezierPatch::Measures const measures = _patch.measures();
      Hull const& hull = measures.hull;
      if (measures.lowerBound > reach() || _patch.boundInModelAxes() > reach()) continue;
      bool const holdsBest = cell[0].holds(_best.uv[0]) && cell[1].holds(_best.uv[1]);
      int const views = _views;
      weighMiddle({cell[0].middle(), cell[1].middle()}, gap, isSpan && !holdsBest);
      int const axis = hull.holdsSurface() ? measures.longerAxis : 1 - lastAxis;
      if (!cell[axis].isDivisible()) continue;
      std::array<Cell, 2> const parts = halves(cell, axis);
      std::array<double, 2> const gaps{gapAt(parts[0]), gapAt(parts[1])};
      int const first = gaps[1] < gaps[0] ? 1 : 0;
      if (depth + 2 <= static_cast<int>(stack.size()))
        stack[depth++] = {parts[1 - first], axis, false, gaps[1 - first]};
      stack[depth++] = {parts[first], axis, false, gaps[first]};
      if (views == _views) {
        _patch.keepHalf(axis, first == 1);
        isHeld = true;
      }
    }
    return cells;
  }

  View _view;
  BezierPatch _patch;
  int _cellsLeft = maxCells;
  int _cellsInASpan = maxCellsInASpan;
  int _spanDescents = 0;
  int _nearerDescents = 0;
  int _views = 0;  ///< How often the view has moved.
};

/// Each search on a frame of its own, so that the stack holds only one at a time.
[[gnu::noinline]] std::pair<Foot, bool> nearestFoot(Gk_BSSurface3 const& surface, KOVAPoint3D const& target,
                                                    Foot const& start) {
  return NearestSearch(surface, target, start).run();
}

[[gnu::noinline]] Foot localFoot(Gk_BSSurface3 const& surface, KOVAPoint3D const& target, Foot const& start) {
  return LocalSearch(surface, target, start).run();
}

/// Places along each axis of the grid that `valleyFoot` looks over: a few for each span, within limits.
constexpr int minSamples = 12;
constexpr int maxSamples = 32;
static_assert(maxSamples <= maxGridPlaces);

/// The nearest foot that descents find from the lowest places of a grid over the net's rectangle. Where a search gives
/// up before it is sure, the nearest point may lie in a valley that no place nearer than its best foot leads into, as
/// where two sheets of the surface all but coincide: a grid shows the valleys however far apart they lie. On a frame of
/// its own, so that the grid takes no room on the stack while the searches run.
[[gnu::noinline]] Foot valleyFoot(Gk_BSSurface3 const& surface, KOVAPoint3D const& target) {
  NetPoints const points(surface);
  Net const& net = surface.net();
  Gk_Span const span = net.span();
  std::array<std::array<double, maxSamples>, 2> room;
  std::array<std::span<double const>, 2> places;
  for (int axis = 0; axis < 2; ++axis) {
    int const count = std::clamp(3 * (net.knotsAlong(axis).breakCount() - 1) + 1, minSamples, maxSamples);
    for (int i = 0; i < count; ++i) room[axis][i] = span[axis].locate(i / (count - 1.0));
    places[axis] = std::span(room[axis].data(), count);
  }
  std::array<Valley, maxValleys> valleys;
  int const count = valleysOf(points, places, nullptr, target, valleys);
  return footFromValleys(points, target, std::span(valleys.data(), count), limitsOf(net));
}

/// Where the searches start: the foot that a descent from the first foot finds, evaluated without a pole's normal.
Foot searchStart(Gk_BSSurface3 const& surface, KOVAPoint3D const& target, Foot const& first) {
  return descendToFoot(NetPoints(surface), target, first.uv, limitsOf(surface.net()));
}

}  // namespace

KOVAPoint2D localFootOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D const& target) {
  Net const& net = surface.net();
  if (!isSearchable(net)) return newtonFoot(surface, target, {}, limitsOf(net), nullptr).uv;
  Foot const first =
      firstOrderFoot(NetPoints(surface), target, guessFromControlNet(net, target), limitsOf(net), nullptr);
  if (first.distance <= exactEnough) return first.uv;
  return localFoot(surface, target, searchStart(surface, target, first)).uv;
}

KOVAPoint2D invertOnNet(Gk_BSSurface3 const& surface, KOVAPoint3D target, Gk_Flat3* frame) {
  Net const& net = surface.net();
  if (!isSearchable(net)) return newtonFoot(surface, target, {}, limitsOf(net), frame).uv;

  // The frame at the first foot is the surface's own, with the normal it gives at a pole; without a frame, the
  // iteration goes without that normal.
  KOVAPoint2D const guess = guessFromControlNet(net, target);
  Foot const first = frame ? firstOrderFoot(surface, target, guess, limitsOf(net), frame)
                           : firstOrderFoot(NetPoints(surface), target, guess, limitsOf(net), nullptr);
  if (first.distance <= exactEnough) return first.uv;

  // Both searches start from the same descent, which the local search would otherwise repeat.
  Foot const start = searchStart(surface, target, first);
  auto [best, isSure] = nearestFoot(surface, target, start);
  if (!isSure) {
    Foot const local = localFoot(surface, target, start);
    if (local.distance < best.distance) best = local;
    // Once their budgets of descents are spent, the searches take the corners and middles of cells as they stand: the
    // nearest of them may lie beside a foot that is nearer still.
    Foot const below = descendToFoot(NetPoints(surface), target, best.uv, limitsOf(net));
    if (below.distance < best.distance) best = below;
    Foot const valley = valleyFoot(surface, target);
    if (valley.distance < best.distance) best = valley;
  }
  if (frame) surface.eval(best.uv, frame);
  return best.uv;
}

int valleysOf(Gk_BaseSurface3 const& surface, std::array<std::span<double const>, 2> const& places,
              Gk_BiLinMap const* toSurface, KOVAPoint3D const& target, std::array<Valley, maxValleys>& valleys) {
  std::array<int, 2> const counts{static_cast<int>(places[0].size()), static_cast<int>(places[1].size())};
  if (!KOVA_CHECK(counts[0] <= maxGridPlaces && counts[1] <= maxGridPlaces)) return 0;
  auto const place = [&](int i, int j) {
    KOVAPoint2D const uv(places[0][i], places[1][j]);
    return toSurface ? toSurface->apply(uv) : uv;
  };
  std::array<double, maxGridPlaces * maxGridPlaces> gaps;
  auto const gap = [&](int i, int j) -> double& { return gaps[i * maxGridPlaces + j]; };
  for (int i = 0; i < counts[0]; ++i) {
    for (int j = 0; j < counts[1]; ++j) {
      double const distance = surface.eval(place(i, j), nullptr).DistanceTo(target);
      gap(i, j) = std::isnan(distance) ? infinity : distance;
    }
  }
  auto const isLowest = [&](int i, int j) {
    for (int ni = std::max(i - 1, 0); ni <= std::min(i + 1, counts[0] - 1); ++ni)
      for (int nj = std::max(j - 1, 0); nj <= std::min(j + 1, counts[1] - 1); ++nj)
        if (gap(ni, nj) < gap(i, j)) return false;
    return std::isfinite(gap(i, j));
  };

  int count = 0;
  for (int i = 0; i < counts[0]; ++i) {
    for (int j = 0; j < counts[1]; ++j) {
      double const here = gap(i, j);
      if (!isLowest(i, j) || (count == maxValleys && !(here < valleys[count - 1].distance))) continue;
      int k = std::min(count, maxValleys - 1);
      for (; k > 0 && here < valleys[k - 1].distance; --k) valleys[k] = valleys[k - 1];
      valleys[k] = {place(i, j), here};
      count = std::min(count + 1, maxValleys);
    }
  }
  return count;
}

Foot footFromValleys(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, std::span<Valley const> valleys,
                     ParameterLimits const& limits) {
  Foot best{{}, infinity};
  for (Valley const& valley : valleys) {
    Foot foot = descendToFoot(surface, target, valley.uv, limits);
    if (!foot.isTarget()) {
      Foot const onward = closeInFrom(surface, target, foot.uv, limits);
      if (onward.distance < foot.distance) foot = onward;
      Foot const direct = newtonFoot(surface, target, valley.uv, limits, nullptr);
      if (direct.distance < foot.distance) foot = direct;
    }
    if (foot.distance < best.distance) best = foot;
  }
  return best;
}

}  // namespace kova
