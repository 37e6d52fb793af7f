#include "surfaces/offset/offset_inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <span>

#include "kova/surfaces/bspline/gk_bssurface.h"

#include "foundation/point_kernel.h"
#include "surfaces/bspline/net_cell.h"
#include "surfaces/bspline/net_inversion.h"
#include "surfaces/newton_foot.h"
#include "surfaces/surface_view.h"

namespace kova {
namespace {

using Net = KOVABSplineNetDef3D;

constexpr double infinity = std::numeric_limits<double>::infinity();

/// A reference that is a B-spline surface, inside wrappers or offsets: the surface, the map from its parameters to the
/// offset's, how far the offset lies from it and on which side of it, whether that is through another offset, and the
/// net's rectangle in the offset's parameters, to which the answer keeps.
struct NetReference {
  Gk_BSSurface3 const& surface;
  Gk_BiLinMap map;
  bool isMapped;
  double reach;
  double signedReach;  ///< Along the net's unit normal of Pu × Pv.
  OffsetSide side;
  bool isChain;
  ParameterLimits limits;

  KOVAPoint2D toOffset(KOVAPoint2D const& uv) const { return isMapped ? map.apply(uv) : uv; }
  /// Limits of the net's parameters in the offset's.
  ParameterLimits toOffset(ParameterLimits const& limits) const {
    if (!isMapped) return limits;
    bool const isCross = map.isCross();
    ParameterLimits mapped;
    for (int axis = 0; axis < 2; ++axis) {
      int const from = isCross ? 1 - axis : axis;
      mapped.span[axis] = limits.span[from].mapped(axis == 0 ? map.mapOntoU() : map.mapOntoV());
      mapped.isPeriodic[axis] = limits.isPeriodic[from];
    }
    return mapped;
  }
};

/// The sum of the distances of the offsets within `surface`, each taken along the normal of the innermost surface as
/// the wrappers between turn it over, and added up in the order in which an evaluation adds them: from the innermost
/// outward. Where the distances are large and of both signs, another order rounds to another sum, and the search would
/// bound points that lie elsewhere than those that the offset gives.
double distanceWithin(Gk_BaseSurface3 const* surface) {
  if (auto const* wrapper = dynamic_cast<Gk_Surface3 const*>(surface)) {
    double const within = distanceWithin(wrapper->surface().get());
    return wrapper->isForward() == wrapper->map().isForward() ? within : -within;
  }
  if (auto const* offset = dynamic_cast<Gk_OffsetSurface3 const*>(surface))
    return offset->distance() + distanceWithin(offset->ReferenceSurface().get());
  return 0;
}

// An offset of an offset is the offset of the innermost surface by the sum of the distances.
std::optional<NetReference> netReferenceOf(Gk_OffsetSurface3 const& offset) {
  Gk_BiLinMap map;
  bool isMapped = false;
  bool isChain = false;
  // The sum lies along the offset's normal, which each wrapper that turns the normal over turns from the net's.
  double const total = offset.distance() + distanceWithin(offset.ReferenceSurface().get());
  double alongNet = total;
  // An empty handle on the way ends it with no net.
  Gk_BaseSurface3 const* inner = offset.ReferenceSurface().get();
  while (true) {
    if (auto const* wrapper = dynamic_cast<Gk_Surface3 const*>(inner)) {
      // The map of an inner wrapper acts first.
      if (wrapper->isMapped()) map.compose(wrapper->map(), false);
      isMapped = isMapped || wrapper->isMapped();
      if (wrapper->isForward() != wrapper->map().isForward()) alongNet = -alongNet;
      inner = wrapper->surface().get();
    } else if (auto const* within = dynamic_cast<Gk_OffsetSurface3 const*>(inner)) {
      isChain = true;
      inner = within->ReferenceSurface().get();
    } else {
      break;
    }
  }
  auto const* surface = dynamic_cast<Gk_BSSurface3 const*>(inner);
  if (!surface) return std::nullopt;
  OffsetSide const side = alongNet > 0 ? OffsetSide::Along : alongNet < 0 ? OffsetSide::Against : OffsetSide::Either;
  NetReference reference{*surface, map, isMapped, std::abs(total), alongNet, side, isChain, {}};
  reference.limits = reference.toOffset(limitsOf(surface->net()));
  return reference;
}

/// How far inside from a pole at `end`, an end of `knots`, the parameters lie that are just beyond its knot tolerance,
/// whatever their rounding: within it the offset has the pole's frame. At an end of 0 the tolerance itself is not
/// beyond it.
double insetBeyondPole(Gk_Partition const& knots, double end) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  return std::max(Gk_Def::FuzzKnot, knots.tolerance()) * (1 + 8 * eps) + 8 * eps * std::abs(end);
}

/// The periodic directions of `net`, as bits 1 << axis, whose seam collapses to one point, to within the tolerance of
/// the net's poles: beside it the offset fans out round that point as it does beside a pole, on both sides of the seam.
/// On a frame of its own, so that its patch takes no room on the stack of the search that asks.
[[gnu::noinline]] int collapsedSeams(Net const& net) {
  int seams = 0;
  BezierPatch patch(net);
  for (int axis = 0; axis < 2; ++axis) {
    if (!net.isPeriodicAlong(axis)) continue;
    Gk_Partition const& knots = net.knotsAlong(axis);
    Gk_Partition const& alongKnots = net.knotsAlong(1 - axis);
    int const firstSpan = Stretch::of(knots).firstSpan;
    Stretch const all = Stretch::of(alongKnots);
    std::optional<KOVAPoint3D> seam;
    bool isCollapsed = true;
    for (int span = all.firstSpan; span <= all.lastSpan && isCollapsed; ++span) {
      Cell cell;
      cell[axis] = Stretch::of(knots, firstSpan, firstSpan);
      cell[1 - axis] = Stretch::of(alongKnots, span, span);
      if (!(cell[1 - axis].low < cell[1 - axis].high)) continue;
      patch.extract(cell, View());
      std::optional<KOVAPoint3D> const point = patch.collapsedSide(axis, false, Gk_Def::FuzzPos);
      isCollapsed = point && (!seam || point->DistanceTo(*seam) <= Gk_Def::FuzzPos);
      if (!seam) seam = point;
    }
    if (isCollapsed && seam) seams |= 1 << axis;
  }
  return seams;
}

/// Gives `frame`, the offset's frame of the second order at `uv`, the offset's own second derivatives, where it has
/// the reference's. At a pole the frame stays as the offset's evaluation gives it.
void takeOwnSecondDerivatives(NetReference const& reference, KOVAPoint2D const& uv, Gk_Flat3& frame) {
  if (frame.isSingular() || !frame.hasNormal()) return;
  Net const& net = reference.surface.net();
  KOVAPoint2D place = reference.isMapped ? reference.map.invert(uv) : uv;
  if (net.isUPeriodic()) place[0] = foldedInto(net.uKnots(), place[0]);
  if (net.isVPeriodic()) place[1] = foldedInto(net.vKnots(), place[1]);
  std::optional<std::array<KOVAPoint3D, 3>> own = offsetSecondDerivatives(net, place, reference.signedReach);
  if (!own) return;
  // In the offset's parameters, as its evaluation expresses the net's frame.
  if (reference.isMapped) {
    Gk_BiLinMap const& map = reference.map;
    bool const isCross = map.isCross();
    if (isCross) std::swap((*own)[0], (*own)[2]);
    double const perU = 1 / (isCross ? map.uRow.vScale : map.uRow.uScale);
    double const perV = 1 / (isCross ? map.vRow.uScale : map.vRow.vScale);
    (*own)[0] *= perU * perU;
    (*own)[1] *= perU * perV;
    (*own)[2] *= perV * perV;
  }
  frame.elem(2, 0) = (*own)[0];
  frame.elem(1, 1) = (*own)[1];
  frame.elem(0, 2) = (*own)[2];
}

/// The point, and every entry of `frame` unless null, as not a number: no step is taken to such a place.
KOVAPoint3D nothing(Gk_Flat3* frame) {
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  if (frame)
    for (int i = 0; i < frame->uSize(); ++i)
      for (int j = 0; j < frame->vSize(); ++j) frame->elem(i, j) = KOVAPoint3D(none, none, none);
  return {none, none, none};
}

/// The offset, for the descents of one search: it counts the places that they ask for, and once they have used up
/// `budget` answers points that are not a number, which no descent takes a step to. So a descent that stalls, as where
/// the offset has an edge along a pole of its reference, cannot take the search's time.
///
/// The offset's first derivatives take the reference's second ones, so a frame of the first order costs it the same
/// evaluation as one of the second; and a descent often asks again for the place where it stands, at the other order,
/// or to close in from there. So the last such frame is kept, and one of either order at its place is copied from it.
/// That counts against the budget all the same: the descents that it lets the search take are those that it took
/// when each place was evaluated afresh.
///
/// Most descents of a search end at the same few feet, and spend most of their steps closing in on them. So the feet
/// at which whole descents ended are kept, and a later descent that comes to one of them, at its point to within
/// `radius` and at all but its parameters, is told that the offset ends there, by points that are not a number, which
/// cost nothing: from there it would take the steps that the earlier one took, and end at the same foot. It has come
/// there only with a step to a place no farther from the target, beyond rounding, than any before, since a place that
/// it tries and finds farther is none that it goes on from; and only with a step at most half as long as the one
/// before, since one that closes in slowly crawls, and where a crawl ends tells how the frames below are to be taken.
///
/// A frame of the offset has the reference's second derivatives, which its own differ from by the distance times
/// those of the normal. Newton's steps on such frames close in on a foot only linearly where the offset bends much,
/// as where its distance nears a radius of the reference's curvature, and a descent may crawl for all of its steps.
/// Once one has, and the frames' second derivatives mislead its steps at its end, the frames of the second order have
/// the offset's own, from the net's third derivatives, at the cost of another evaluation of the net. A descent that
/// crawls with those too crawls for other reasons, and the frames are the offset's again for good.
class MeteredSurface final : public SurfaceView {
 public:
  MeteredSurface(Gk_OffsetSurface3 const& surface, NetReference const& reference, KOVAPoint3D const& target, int budget,
                 double radius)
      : SurfaceView(surface), _reference(reference), _target(target), _left(budget), _radius(radius) {
    for (int axis = 0; axis < 2; ++axis) _nearby[axis] = nearbyShare * reference.limits.span[axis].length();
  }

  bool isSpent() const { return _left <= 0; }

  /// From now on, notes whether every place asked for is one that `narrower`, within `limits`, would leave as it is
  /// and that lies on none of its sides but those it shares with `limits`. A descent that stays at such places, on a
  /// rectangle that does not fold, takes the same steps within `narrower` as within `limits`: its steps lead to the
  /// same places, and the shared sides block the same ones.
  void watch(ParameterLimits const& narrower, ParameterLimits const& limits) {
    _narrower = narrower;
    _wider = limits;
    _isWithin = true;
    _asked = 0;
  }
  bool isWithin() const { return _isWithin; }
  /// The places asked for since `watch`.
  int asked() const { return _asked; }
  /// Whether frames of the second order have the offset's own second derivatives, and whether they may yet come to.
  bool isSecondOrder() const { return _frames == Frames::Own; }
  bool mayTakeSecondOrder() const { return _frames == Frames::Offset; }
  /// From now on, frames of the second order have the offset's own second derivatives, or, where `isOwn` is false, the
  /// offset's, for good.
  void takeSecondOrder(bool isOwn) {
    _frames = isOwn ? Frames::Own : Frames::OffsetForGood;
    _isKept = false;
  }
  /// Counts the places asked for since `watch` once more, for a descent that would ask for them all again.
  void askAgain() { _left = std::max(0, _left - _asked); }

  /// From now on, a descent within `limits` starts, over the whole rectangle where `isWhole`: it has come to none of
  /// the feet kept.
  void beginDescent(ParameterLimits const& limits, bool isWhole) {
    _descentLimits = limits.span;
    _isWholeDescent = isWhole;
    _hasArrived = false;
    _nearest = infinity;
  }
  /// Whether the descent came to one of the feet kept.
  bool hasArrived() const { return _hasArrived; }
  /// Keeps `foot`, at which the descent ended, unless one of the feet kept is already there.
  void keep(Foot const& foot) {
    if (!std::isfinite(foot.distance)) return;
    KOVAPoint3D const point = _isKept && _keptAt == foot.uv ? _kept.elem(0, 0) : viewed().eval(foot.uv, nullptr);
    if (isAtEnd(foot.uv, point)) return;
    _ends[_nextEnd] = End{foot.uv, point, _isWholeDescent, _descentLimits};
    _nextEnd = (_nextEnd + 1) % maxEnds;
    _endCount = std::min(_endCount + 1, maxEnds);
  }

  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override {
    if (_hasArrived) return nothing(frame);
    for (int axis = 0; axis < 2 && _isWithin; ++axis) {
      Gk_Domain const& narrow = _narrower.span[axis];
      Gk_Domain const& wide = _wider.span[axis];
      double const t = uv[axis];
      _isWithin = (narrow.low() < t && t < narrow.high()) || (t == narrow.low() && t == wide.low()) ||
                  (t == narrow.high() && t == wide.high());
    }
    bool const isKeepable =
        frame && frame->uSize() >= 2 && frame->uSize() <= newtonFrameSize && frame->vSize() == frame->uSize();
    ++_asked;
    if (_left <= 0) return nothing(frame);
    --_left;
    if (isKeepable && _isKept && _keptAt == uv) return noteArrival(uv, copyKept(*frame));
    if (!isKeepable) return noteArrival(uv, viewed().eval(uv, frame));
    viewed().eval(uv, &_kept);
    if (_frames == Frames::Own) takeOwnSecondDerivatives(_reference, uv, _kept);
    _keptAt = uv;
    _isKept = true;
    return noteArrival(uv, copyKept(*frame));
  }

 private:
  /// The place of a foot at which a descent ended, and its point; whether the descent was over the whole rectangle,
  /// and its limits.
  struct End {
    KOVAPoint2D uv;
    KOVAPoint3D point;
    bool isWhole;
    Gk_Span limits;
  };
  /// The feet kept, and the share of the rectangle's extent along each axis within which the parameters of a foot's
  /// place count as its own.
  static constexpr int maxEnds = 8;
  static constexpr double nearbyShare = 1e-6;
  /// The most that a step of a descent may move its point, as a share of how far the step before moved it, for the
  /// descent to close in fast.
  static constexpr double closingShare = 0.5;

  /// Whether `point`, at `uv`, comes to one of the feet kept at which the descent would end. One within narrower
  /// limits ends where one over the whole rectangle does, and where one within the same limits does; one over the
  /// whole rectangle may go on across the sides of narrower limits.
  bool isAtEnd(KOVAPoint2D const& uv, KOVAPoint3D const& point) const {
    return std::ranges::any_of(std::span(_ends.data(), _endCount), [&](End const& end) {
      bool const isAlike = end.isWhole || (!_isWholeDescent && isSame(end.limits, _descentLimits));
      return isAlike && point.DistanceTo(end.point) <= _radius && std::abs(uv[0] - end.uv[0]) <= _nearby[0] &&
             std::abs(uv[1] - end.uv[1]) <= _nearby[1];
    });
  }
  static bool isSame(Gk_Span const& a, Gk_Span const& b) {
    for (int axis = 0; axis < 2; ++axis)
      if (a[axis].low() != b[axis].low() || a[axis].high() != b[axis].high()) return false;
    return true;
  }
  /// Notes whether the descent, which asked for `uv` and was given `point`, came to one of the feet kept.
  KOVAPoint3D const& noteArrival(KOVAPoint2D const& uv, KOVAPoint3D const& point) const {
    double const distance = point.DistanceTo(_target);
    if (std::isfinite(_nearest)) {
      // Near a foot the distance is flat to its rounding, and the descent goes on to places that are no farther
      // beyond it.
      constexpr double rounding = 4 * std::numeric_limits<double>::epsilon();
      if (!(distance <= _nearest * (1 + rounding) + rounding * _target.Length())) return point;
      double const move = point.DistanceTo(_nearestPoint);
      if (!(move > 0)) return point;
      _hasArrived = move <= closingShare * _lastMove && isAtEnd(uv, point);
      _lastMove = move;
    } else {
      _lastMove = infinity;
    }
    _nearest = distance;
    _nearestPoint = point;
    return point;
  }

  KOVAPoint3D copyKept(Gk_Flat3& frame) const {
    for (int i = 0; i < frame.uSize(); ++i)
      for (int j = 0; j < frame.vSize(); ++j) frame.elem(i, j) = _kept.elem(i, j);
    frame.takeNormalOf(_kept);
    return _kept.elem(0, 0);
  }

  NetReference const& _reference;
  KOVAPoint3D const& _target;
  mutable int _left;
  mutable int _asked = 0;
  ParameterLimits _narrower;
  ParameterLimits _wider;
  mutable bool _isWithin = false;
  mutable Gk_Flat3 _kept{newtonFrameSize};
  mutable KOVAPoint2D _keptAt;
  mutable bool _isKept = false;
  enum class Frames { Offset, Own, OffsetForGood };
  Frames _frames = Frames::Offset;
  double _radius;
  std::array<double, 2> _nearby{};
  std::array<End, maxEnds> _ends{};
  int _endCount = 0;
  int _nextEnd = 0;
  Gk_Span _descentLimits;
  bool _isWholeDescent = true;
  mutable bool _hasArrived = false;
  mutable double _nearest = infinity;   ///< The least distance from the target of the places of the descent.
  mutable KOVAPoint3D _nearestPoint;    ///< The point of that place.
  mutable double _lastMove = infinity;  ///< How far the descent moved when it last came nearer.
};

/// The offset whose frames of the second order have its own second derivatives, for the steps that settle an answer:
/// once `budget` places have been asked for, it answers points that are not a number.
class OwnSecondOrder final : public SurfaceView {
 public:
  OwnSecondOrder(Gk_OffsetSurface3 const& surface, NetReference const& reference, int budget)
      : SurfaceView(surface), _reference(reference), _left(budget) {}

  int left() const { return _left; }
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override {
    if (_left <= 0) return nothing(frame);
    --_left;
    KOVAPoint3D const point = viewed().eval(uv, frame);
    if (frame && frame->uSize() >= 3 && frame->vSize() >= 3) takeOwnSecondDerivatives(_reference, uv, *frame);
    return point;
  }

 private:
  NetReference const& _reference;
  mutable int _left;
};

/// The nearest point of the offset, by branch and bound on the pieces of the reference's net. The distance of a target
/// X from an offset point S + dN differs from that of S by at most |d|, so a piece whose distances from X lie between
/// lo and hi holds no point of the offset nearer than lo - |d| or |d| - hi. A piece is given up once that bound is no
/// nearer than the best foot so far, less `_margin`. The offset's point in the middle of every piece is a candidate,
/// and the middles of the first pieces taken are the starts of descents on the offset.
///
/// The bound is weakest where the pieces cross the sphere of radius |d| round X, along a curve of the parameters, and
/// there the search may spend its budget before it proves the best foot nearest.
class OffsetSearch {
 public:
  /// `mayBeOnIt` tells whether the target may be a point of the offset.
  OffsetSearch(Gk_OffsetSurface3 const& offset, NetReference const& reference, KOVAPoint3D const& target,
               Foot const& start, bool mayBeOnIt)
      : _rounding(4 * std::numeric_limits<double>::epsilon() * (target.Length() + reference.reach)),
        _margin(std::max(Gk_Def::FuzzPos / 2, _rounding)),
        _offset(offset),
        _metered(offset, reference, target, descentEvaluations, _margin / 2),
        _reference(reference),
        _net(reference.surface.net()),
        _target(target),
        _limits(reference.limits),
        _best(start),
        _view(target, frameAt(start.uv)),
        _mayBeOnIt(mayBeOnIt) {}

  KOVAPoint2D run() {
    KOVAScratch<Piece, waiting> queue(waiting);
    _queue = queue.data();
    Cell const whole{Stretch::of(_net.uKnots()), Stretch::of(_net.vKnots())};
    _bestCell = whole;
    _pendingBasin = _best;
    tryCornersOf(whole);
    pushSpans(whole);
    searchQueue();
    bool const isUnsure =
        !isFound() && (!_isQueueWhole || std::ranges::any_of(std::span(_queue, _queueSize),
                                                             [&](Piece const& piece) { return isOpen(piece.bound); }));
    closeIn();
    // Where the budget ran out first, a point of the offset that is the target itself may lie over a cell that the
    // search never came to. Its bound is 0 however small the cell, and few other cells keep one that small: the cells
    // are searched once more for such a point alone, without descents, unless the best foot is already within the
    // margin. Where the queue lost none of them, the cells left hold every point of the offset that may be nearer,
    // and the search goes on from them.
    bool const isTargetSought = _mayBeOnIt && _queueSize > 0 && !isFound();
    if (isTargetSought) {
      _ceiling = _margin;
      _descents = maxDescents;
      _pieces = 0;
      _pieceBudget = targetPieces;
      if (_isQueueWhole) {
        std::make_heap(_queue, _queue + _queueSize, later());
      } else {
        _queueSize = 0;
        pushSpans(whole);
      }
      searchQueue();
      closeInAlongSides();
      closeInFromCellsLeft();
      closeIn();
    }
    if (isUnsure && !isFound()) closeInFromValleys();
    if (isTargetSought) closeInAlongBreaks();
    settle();
    if (isUnsure) settleOnOwnFrames();
    closeInBesideSeams();
    return _best.uv;
  }

 private:
  /// A cell, with a bound below on the distance of its points of the offset, the distance of the offset's point in its
  /// middle, the axis along which a cell within one span is to be halved, and the size of its piece of the offset: a
  /// cell of tiny spans round a sharp edge of the reference may hold as much of the offset as any.
  struct Piece {
    Cell cell;
    double bound;
    double middle;
    int nextAxis;
    double extent;
  };
  /// Whether `a` goes after `b`. For the first descents, the cells whose pieces of the offset are larger go first, and
  /// spread the descents over the whole offset: one from the middle of a large cell on the right sheet finds the foot
  /// there, where all the cells near the target may lie on another sheet. For the next ones, cells go first by their
  /// bound and then by their size, and so along the sphere where the bounds are 0. Then the cells whose middle is
  /// nearer go first, and close in on the feet nearby, which lie close together where the offset folds.
  bool isLater(Piece const& a, Piece const& b) const {
    if (_descents < broadDescents) return a.extent != b.extent ? a.extent < b.extent : a.bound > b.bound;
    if (_descents < maxDescents) return a.bound != b.bound ? a.bound > b.bound : a.extent < b.extent;
    auto const promise = [](Piece const& p) { return std::isfinite(p.middle) ? (p.bound + p.middle) / 2 : p.bound; };
    return promise(a) > promise(b);
  }
  /// `isLater` as the heap takes it.
  struct Later {
    OffsetSearch const* search;
    bool operator()(Piece const& a, Piece const& b) const { return search->isLater(a, b); }
  };
  Later later() const { return {this}; }

  /// How far the offset's points are known: far from the origin, or at a distance that dwarfs the net, only to a few
  /// units of their last place, and so is the distance of any of them from the target.
  double const _rounding;
  /// The search's own rounding: a cell whose points are at most this much nearer than the best foot is given up.
  double const _margin;
  /// The places of the queue. Where it is full, a new cell takes the place of a worse one, and so fewer places lose
  /// little; with these the queue takes 7 KB of the stack. A split adds 16 KB for two Bezier patches of up to degree
  /// 15 each way, and 6 KB for their Cartesian points while one is measured; a descent adds the evaluations of the
  /// offset instead.
  static constexpr int waiting = maxWaiting / 2;
  /// The evaluations of the offset that the descents of one search may take: some 150 for each of them. A descent
  /// mostly takes a few dozen, but one that stalls, as along an edge of the offset over a pole of its reference, may
  /// take thousands.
  static constexpr int descentEvaluations = 16000;
  /// The pieces of the search proper. Each costs the split of a patch, the bounds of both halves, with the cone of
  /// their normals, and the offset's points at their middles, besides a descent from the first ones: several times a
  /// piece of the search on the net. Where its bounds cannot prove the best foot nearest, as round a circle of equal
  /// feet or where the offset fans out, more pieces seldom find a nearer one, and this is the ceiling of its cost.
  static constexpr int searchPieces = maxPieces / 4;
  /// The pieces of the search for the target alone: without descents each costs a split and an evaluation.
  static constexpr int targetPieces = 4 * maxPieces;
  /// The cells left by the search for the target alone from which the last steps are taken.
  static constexpr int cellsToCloseInFrom = 8;
  /// The descents from the largest cells.
  static constexpr int broadDescents = maxDescents / 4;
  /// The evaluations after which a descent counts as crawling, and the share of the model of the squared distance by
  /// which the frames' second derivatives must mislead it for the offset's own to be taken.
  static constexpr int crawlingDescent = 40;
  static constexpr double misleadingShare = 0.1;
  /// The share of the foot's span each way that is first tried as its basin, and the halvings of it that follow.
  static constexpr double firstBasinShare = 1.0 / 16;
  static constexpr int maxBasinHalvings = 6;
  /// The basins kept: the newest replace the oldest.
  static constexpr int maxBasins = 4;
  /// The pieces after which a search for a target that may lie on the offset proves the basins of its feet.
  static constexpr int piecesBeforeBasin = 64;
  /// How many times its margin the best foot may lie from the target for the steps from near middles, and how often
  /// they are taken.
  static constexpr double nearlyFound = 64;
  static constexpr int maxCloseIns = 8;
  /// The places along a pole or a side at which the offset is looked at, and the golden sections that close in on the
  /// nearest.
  static constexpr int lineSamples = 64;
  static constexpr int goldenSections = 64;
  /// How near a pole, as a share of the net's parameters across it, a best foot counts as next to it.
  static constexpr double poleReach = 1.0 / 64;
  /// The even places along a pole on each line beside it, the places that close in on either end fourfold, and the
  /// most lines after the first, each four times as far from the pole as the one before: the first lies just beyond
  /// the knot tolerance, and the last 4^14 times as far, some 0.027.
  static constexpr int fanSamples = 32;
  static constexpr int fanEndLevels = 10;
  static constexpr int maxFanLevels = 14;
  /// The search for creases: how many times a stretch of a line of the grid is halved where the net may fold on it;
  /// the cosine of the turn of the normals between places above which it need not be, where the net does not run
  /// back; the halvings that find a crease; the share of the turn across a crease at either edge of its fan that the
  /// golden sections leave out; how many times the best foot's distance the sphere round the nearest crease may lie
  /// from the target for the crease to be followed across the lines of the grid.
  static constexpr int foldDepth = 5;
  static constexpr double foldTurn = 0.5;
  static constexpr int foldHalvings = 64;
  static constexpr double fanEdge = 0.001;
  static constexpr double followReach = 4;

  /// Where the best foot lies within the margin, no cell is open any more. Nearer than `FuzzPos` is not enough: where
  /// the offset crosses itself, another sheet may pass that near the target, with a foot of its own.
  bool isFound() const { return _best.distance <= _margin; }

  /// The best foot may be the middle of a cell, which a few steps take to the foot nearby. Across a knot, or the seam
  /// of a periodic net, the offset may have a kink at which such steps stall; within the spans of the cell that the
  /// best foot came from it is smooth.
  void closeIn() {
    if (_best.distance <= exactEnough) return;
    Foot const start = _best;
    Foot const onward = firstOrderFoot(_offset, _target, start.uv, _limits, nullptr);
    if (onward.distance < _best.distance) _best = onward;
    if (_best.distance <= exactEnough) return;
    Foot const within = firstOrderFoot(_offset, _target, start.uv, spansOf(_bestCell), nullptr);
    if (within.distance < _best.distance) _best = within;
    closeInOffPoles();
    closeInAlongPoles();
    closeInBesidePoles();
  }
  /// Steps downhill from the best foot, each halved as often as it must be: where the offset's valley is long and
  /// narrow across, as over the short spans of a net of high degree, the descents of the search may stop on its floor
  /// well short of its lowest place. A descent that stalls where its steps only slide along a side of the rectangle
  /// may go on from there afresh, and does while each comes nearer by more than rounding.
  void settle() {
    for (int round = 0; round < settleRounds && _best.distance > exactEnough; ++round) {
      Foot const settled = settleToFoot(_offset, _target, _best.uv, _limits);
      if (!(settled.distance < _best.distance)) return;
      bool const isNearer = settled.distance < _best.distance - _rounding;
      _best = settled;
      if (!isNearer) return;
    }
  }
  /// The most descents that settle the answer.
  static constexpr int settleRounds = 4;
  /// Where the budget ran out before the search was sure, the best foot may lie on the slope of a valley so narrow
  /// across, as beside a crease of the offset, that the frames' second derivatives, the reference's, which the offset's
  /// own differ from by the distance times those of the normal, send each step across it, and the descents stop well
  /// short of its floor. There the descents go on with the offset's own, for as long as each comes nearer by a share
  /// of the tolerance, within a budget of evaluations of their own. Along a valley that is long as well, the steps
  /// crawl down its floor, and may use up that budget on their way: then the answer is carried on along the floor.
  void settleOnOwnFrames() {
    OwnSecondOrder const own(_offset, _reference, ownFrameEvaluations);
    KOVAPoint2D way;
    KOVAPoint2D turn;
    while (_best.distance > exactEnough) {
      Foot const settled = settleToFoot(own, _target, _best.uv, _limits);
      if (!(settled.distance < _best.distance)) break;
      bool const isNearer = settled.distance < _best.distance - std::max(_rounding, Gk_Def::FuzzPos / 16);
      turn = settled.uv - _best.uv - way;
      way = settled.uv - _best.uv;
      _best = settled;
      if (!isNearer) return;
    }
    if (own.left() <= 0) carryAlongTheFloor(way, turn);
  }
  /// The evaluations that those descents may take: some tens mostly, and a few hundred along a long valley.
  static constexpr int ownFrameEvaluations = 1024;
  /// Where the descents ran out of their budget still on their way, the answer moves on the way that the last of them
  /// went, straight on and round the turn that it took from the one before, twice as far each time, and each move
  /// comes back down to the floor by a short descent, for as long as that brings it nearer: the valley may be so
  /// narrow that any move along it lands on its side.
  void carryAlongTheFloor(KOVAPoint2D const& way, KOVAPoint2D const& turn) {
    // Descents that never came nearer went no way.
    if (way[0] == 0 && way[1] == 0) return;
    int left = carryEvaluations;
    for (bool isCarried = true; isCarried && left > 0 && _best.distance > exactEnough;) {
      isCarried = false;
      for (int bent = 0; bent < 2; ++bent) {
        Foot const from = _best;
        for (double reach = 1; left > 0; reach *= 2) {
          KOVAPoint2D const uv = _limits.constrain(from.uv + reach * way + (bent * reach * (reach + 1) / 2) * turn);
          int const steps = std::min(left, carryDescent);
          OwnSecondOrder const down(_offset, _reference, steps);
          Foot const carried = settleToFoot(down, _target, uv, _limits);
          left -= steps - down.left();
          if (!(carried.distance < _best.distance)) break;
          _best = carried;
          isCarried = true;
        }
      }
    }
  }
  /// The evaluations that moves along the floor may take, and those of one move's descent.
  static constexpr int carryEvaluations = 256;
  static constexpr int carryDescent = 24;
  /// Beside the seam of a periodic direction that collapses to one point, the offset fans out round that point on
  /// either side of the seam, each with normals of its own, as it does beside a pole, over a stretch across the seam
  /// that may be as narrow: where the search has not found the target, both sides are searched as the side of a pole
  /// is, and the answer settles from there. This comes last, and only ever takes a nearer foot.
  void closeInBesideSeams() {
    if (isFound()) return;
    int const seams = collapsedSeams(_net);
    double const before = _best.distance;
    for (int axis = 0; axis < 2; ++axis) {
      if ((seams & (1 << axis)) == 0) continue;
      for (bool const isStart : {true, false}) {
        if (isFound()) return;
        Fan const fan = fanBeside(axis, isStart);
        std::optional<Gk_Domain> const open = openStretchBeside(axis, fan.strip);
        if (open) searchBesidePole(axis, fan.side, isStart ? 1 : -1, fan.inset, fan.levels, *open);
      }
    }
    if (!(_best.distance < before)) return;
    settle();
    settleOnOwnFrames();
  }
  /// Within the knot tolerance of a pole of the net, the offset has the pole's frame, whose first derivatives are the
  /// reference's: along the pole they all but vanish, though the offset's points move there with the pole's normal, so
  /// that steps stall on it. Next to it the normals may turn so fast that the offset's points nearest the target lie
  /// only just beyond the tolerance, where steps that aim at them from farther in land on the pole. So from a best foot
  /// on a pole, the steps are taken once more from just beyond the tolerance, and kept there.
  void closeInOffPoles() {
    if (_best.distance <= exactEnough) return;
    KOVAPoint2D const at = _reference.isMapped ? _reference.map.invert(_best.uv) : _best.uv;
    ParameterLimits off = limitsOf(_net);
    KOVAPoint2D start = at;
    bool isOnPole = false;
    for (int axis = 0; axis < 2; ++axis) {
      if (off.isPeriodic[axis]) continue;
      Gk_Domain const whole = off.span[axis];
      double low = whole.low();
      double high = whole.high();
      double const inset = insetBeyondPole(_net.knotsAlong(axis), at[axis]);
      if (_net.hasPole(axis, Net::Pole::Start) && std::abs(at[axis] - low) <= Gk_Def::FuzzKnot) {
        low += inset;
        start[axis] = low;
        isOnPole = true;
      }
      if (_net.hasPole(axis, Net::Pole::End) && std::abs(at[axis] - high) <= Gk_Def::FuzzKnot) {
        high -= inset;
        start[axis] = high;
        isOnPole = true;
      }
      if (!(low < high)) return;
      off.span[axis] = Gk_Domain(low, high);
    }
    if (!isOnPole) return;
    ParameterLimits const limits = _reference.toOffset(off);
    Foot foot = descendToFoot(_offset, _target, _reference.toOffset(start), limits);
    if (!foot.isTarget()) {
      Foot const onward = firstOrderFoot(_offset, _target, foot.uv, limits, nullptr);
      if (onward.distance < foot.distance) foot = onward;
    }
    if (foot.distance < _best.distance) _best = foot;
  }
  /// On a pole the offset's points move with the pole's normal, while its first derivatives along the pole, the
  /// reference's, all but vanish: no step leads along it, and where the pole's points lie apart by a little, the cells
  /// along it are never given up, nor do steps from next to it come back to it. So from a best foot on a pole, and
  /// from one within a few times the margin of a target that may be a point of the offset, or next to a pole, the line
  /// of each such pole is searched by itself: the offset's points at even places along it, and round the nearest of
  /// them, golden sections.
  void closeInAlongPoles() {
    if (isFound()) return;
    bool const isNearly = _mayBeOnIt && _best.distance <= nearlyFound * _margin;
    KOVAPoint2D const at = _reference.isMapped ? _reference.map.invert(_best.uv) : _best.uv;
    ParameterLimits const whole = limitsOf(_net);
    for (int axis = 0; axis < 2; ++axis) {
      if (whole.isPeriodic[axis]) continue;
      for (Net::Pole const end : {Net::Pole::Start, Net::Pole::End}) {
        double const pole = end == Net::Pole::Start ? whole.span[axis].low() : whole.span[axis].high();
        double const apart = std::abs(at[axis] - pole);
        bool const isNear = _mayBeOnIt && apart <= poleReach * (whole.span[axis].high() - whole.span[axis].low());
        // The cells left on the pole need it searched once.
        bool const isLeftOpen = (_polesLeftOpen & poleBit(axis, end)) != 0;
        _polesLeftOpen &= ~poleBit(axis, end);
        if (_net.hasPole(axis, end) && (isNearly || isNear || isLeftOpen || apart <= Gk_Def::FuzzKnot) &&
            isPoleOpen(axis, end == Net::Pole::Start))
          searchAlongLine(axis, pole, whole.span[1 - axis]);
      }
    }
  }
  /// Whether the pole where `axis` starts, or ends, may hold a point of the offset as near as the best foot, by the
  /// bounds of the patches of a strip along it a few times the knot tolerance wide, which hold the pole's points.
  bool isPoleOpen(int axis, bool isStart) const {
    Gk_Partition const& knots = _net.knotsAlong(axis);
    Stretch const all = Stretch::of(knots);
    int const span = isStart ? all.firstSpan : all.lastSpan;
    Stretch const endSpan = Stretch::of(knots, span, span);
    double const width =
        std::min(poleStripInsets * insetBeyondPole(knots, isStart ? all.low : all.high), endSpan.high - endSpan.low);
    Stretch const strip{span, span, isStart ? all.low : all.high - width, isStart ? all.low + width : all.high};
    return stretchBeside(axis, strip, _best.distance, _best.distance, true).has_value();
  }
  /// The width of that strip, in insets beyond the knot tolerance.
  static constexpr double poleStripInsets = 4;
  /// Along a side of the rectangle the offset may move so fast across it that no middle of the cells, which are
  /// halved no finer than the knot tolerance, comes near its points there, nor does a step from farther in reach them.
  /// Where the search for the target alone runs out with every cell that may hold the target still in its queue, each
  /// side is searched by itself, as a pole is, over the stretch of those cells along it: along the side, and on lines
  /// beside it, whose points may lie far from those of the side where the offset crosses it that fast.
  void closeInAlongSides() {
    if (!_isQueueWhole) return;
    Cell const whole{Stretch::of(_net.uKnots()), Stretch::of(_net.vKnots())};
    ParameterLimits const limits = limitsOf(_net);
    for (int axis = 0; axis < 2 && !isFound(); ++axis) {
      if (limits.isPeriodic[axis]) continue;
      for (bool const isLow : {true, false}) {
        double const side = isLow ? whole[axis].low : whole[axis].high;
        std::optional<Gk_Domain> along;
        for (Piece const& piece : std::span(_queue, _queueSize)) {
          if (!isOpen(piece.bound) || (isLow ? piece.cell[axis].low : piece.cell[axis].high) != side) continue;
          Stretch const& stretch = piece.cell[1 - axis];
          along = along ? Gk_Domain(std::min(along->low(), stretch.low), std::max(along->high(), stretch.high))
                        : Gk_Domain(stretch.low, stretch.high);
        }
        if (!along || isFound()) continue;
        searchAlongLine(axis, side, *along);
        Fan const fan = fanBeside(axis, isLow);
        if (!isFound()) searchBesidePole(axis, side, isLow ? 1 : -1, fan.inset, fan.levels, *along);
      }
    }
  }
  /// At a break of the knots inside the rectangle where the net is only continuous, and at the seam of a periodic
  /// direction whose ends are clamped, the normal may jump, and the offset's sheet on either side ends there as it does
  /// at a side of the rectangle. A point of it next to the break may lie on a narrow strip between the break and a
  /// fold of the offset, which steps from the middles of the cells, beyond the fold, never reach, while the bounds of
  /// cells far from the origin may prove nothing. Where the search for the target alone runs out, the sides of breaks
  /// that the cells left open touch, the nearest few of them by those cells' middles, are searched as a side is: along
  /// a line just beyond the knot tolerance, over the stretch of those cells, or over all of it where the queue lost
  /// cells for want of room. Steps that keep to that side close in from the line's nearest place. This comes last,
  /// and only ever takes a nearer foot.
  void closeInAlongBreaks() {
    if (isFound()) return;
    std::array<BreakSide, maxBreakSides> sides;
    int count = 0;
    for (int axis = 0; axis < 2; ++axis) {
      Gk_Partition const& knots = _net.knotsAlong(axis);
      Stretch const whole = Stretch::of(knots);
      for (int index = knots.begin(); index <= knots.end(); ++index) {
        bool const isStart = index == knots.begin();
        bool const isEnd = index == knots.end();
        bool const isBreak = isStart || isEnd ? _net.isPeriodicAlong(axis) && knots.isClamped(isStart)
                                              : knots.multiplicity(index) >= knots.degree();
        if (!isBreak) continue;
        double const at = knots.value(index);
        double const inset = insetBeyondPole(knots, at);
        for (bool const isBelow : {true, false}) {
          if ((isStart && isBelow) || (isEnd && !isBelow)) continue;
          double const line = isBelow ? at - inset : at + inset;
          if (!(whole.low < line && line < whole.high)) continue;
          BreakSide side{axis, line, isBelow ? Gk_Domain(whole.low, line) : Gk_Domain(line, whole.high), {}, infinity};
          std::optional<Gk_Domain> along;
          for (Piece const& piece : std::span(_queue, _queueSize)) {
            Stretch const& across = piece.cell[axis];
            bool const touches = isBelow ? across.low < at && at <= across.high : across.low <= at && at < across.high;
            if (!touches || !isOpen(piece.bound)) continue;
            Stretch const& stretch = piece.cell[1 - axis];
            along = along ? Gk_Domain(std::min(along->low(), stretch.low), std::max(along->high(), stretch.high))
                          : Gk_Domain(stretch.low, stretch.high);
            side.nearest = std::min(side.nearest, piece.middle);
          }
          if (!along) continue;
          // Where the queue lost cells for want of room, those that it lost may lie anywhere along the line.
          side.along = _isQueueWhole ? *along : Gk_Domain(_net.span()[1 - axis]);
          int place = std::min(count, maxBreakSides - 1);
          if (count == maxBreakSides && !(side.nearest < sides[place].nearest)) continue;
          for (; place > 0 && side.nearest < sides[place - 1].nearest; --place) sides[place] = sides[place - 1];
          sides[place] = side;
          count = std::min(count + 1, maxBreakSides);
        }
      }
    }
    for (BreakSide const& side : std::span(sides.data(), count)) {
      if (isFound()) return;
      KOVAPoint2D const nearest = searchAlongLine(side.axis, side.place, side.along);
      // The steps start from the line's nearest place even where another sheet passes nearer: the target's own strip
      // may reach the break only farther off. They keep to the line's side of the break, and do not fold across a seam.
      ParameterLimits off = limitsOf(_net);
      off.span[side.axis] = side.beside;
      off.isPeriodic[side.axis] = false;
      ParameterLimits const limits = _reference.toOffset(off);
      Foot foot = descendToFoot(_offset, _target, nearest, limits);
      if (!foot.isTarget()) {
        Foot const onward = firstOrderFoot(_offset, _target, foot.uv, limits, nullptr);
        if (onward.distance < foot.distance) foot = onward;
      }
      if (foot.distance < _best.distance) _best = foot;
    }
  }
  /// The side of a break that `closeInAlongBreaks` searches: the axis across which the break lies, the line along
  /// which it is searched, the stretch of that line that cells left open touch, and the distance of the nearest middle
  /// of those cells, which puts the sides in order.
  struct BreakSide {
    int axis;
    double place;
    Gk_Domain beside;  ///< The stretch across the break, on the line's side of it, to which the steps keep.
    Gk_Domain along;
    double nearest;
  };
  /// The sides of breaks searched at most.
  static constexpr int maxBreakSides = 4;
  /// The offset's points at even places along the line of the net's parameters where `axis` has the value `at`, and
  /// round the nearest of them, golden sections; returns the place where those end, in the offset's parameters.
  KOVAPoint2D searchAlongLine(int axis, double at, Gk_Domain const& along) {
    auto const placeAt = [&](double t) {
      return _reference.toOffset(axis == 0 ? KOVAPoint2D(at, t) : KOVAPoint2D(t, at));
    };
    auto const footAt = [&](double t) {
      return Foot{placeAt(t), _offset.eval(placeAt(t), nullptr).DistanceTo(_target)};
    };
    return placeAt(searchEvenly(along.low(), along.high(), lineSamples, footAt));
  }
  /// `footAt` at `samples` + 1 even places from `low` to `high`, and golden sections between the neighbours of the
  /// nearest, where the distance falls to a valley; returns the place where those end.
  template <class FootAt>
  double searchEvenly(double low, double high, int samples, FootAt const& footAt) {
    double const step = (high - low) / samples;
    Foot nearest{_best.uv, infinity};
    int place = 0;
    for (int k = 0; k <= samples; ++k) {
      Foot const foot = footAt(low + step * k);
      if (foot.distance < nearest.distance) {
        nearest = foot;
        place = k;
      }
    }
    if (nearest.distance < _best.distance) _best = nearest;
    return goldenSection(low + step * std::max(0, place - 1), low + step * std::min(samples, place + 1), footAt);
  }
  /// Beside a pole the normals turn from the pole's to those inside over a stretch of the parameters across it that may
  /// be many times smaller than its span, as where its points lie only a little apart: there the offset fans out round
  /// the pole, with its points a distance |d| from it, and halving cells comes to that stretch only after dozens of
  /// halvings. Where the end span along the pole may hold a nearer point, the offset is looked at along lines at
  /// distances from the pole that grow fourfold from just beyond the knot tolerance, and round the nearest place,
  /// golden sections along the pole and across it, on a scale of the logarithm of the distance, close in.
  void closeInBesidePoles() {
    if (isFound()) return;
    ParameterLimits const whole = limitsOf(_net);
    for (int axis = 0; axis < 2; ++axis) {
      if (whole.isPeriodic[axis]) continue;
      for (Net::Pole const end : {Net::Pole::Start, Net::Pole::End}) {
        if (!_net.hasPole(axis, end)) continue;
        bool const isStart = end == Net::Pole::Start;
        Fan const fan = fanBeside(axis, isStart);
        std::optional<Gk_Domain> const open = openStretchBeside(axis, fan.strip);
        if (open) searchBesidePole(axis, fan.side, isStart ? 1 : -1, fan.inset, fan.levels, *open);
      }
    }
  }
  /// The lines of a search beside the side of the rectangle where `axis` starts, or ends: the side, the first line's
  /// distance from it, just beyond the knot tolerance, the lines after the first, each four times as far, as many as
  /// fit into half the end span, and the strip of the end span that they cover.
  struct Fan {
    double side;
    double inset;
    int levels;
    Stretch strip;
  };
  Fan fanBeside(int axis, bool isStart) const {
    Stretch const all = Stretch::of(_net.knotsAlong(axis));
    Stretch const endSpan = Stretch::of(_net.knotsAlong(axis), isStart ? all.firstSpan : all.lastSpan,
                                        isStart ? all.firstSpan : all.lastSpan);
    double const side = isStart ? all.low : all.high;
    double const inset = insetBeyondPole(_net.knotsAlong(axis), side);
    int levels = 0;
    while (levels < maxFanLevels && inset * std::exp2(2 * (levels + 1)) < (endSpan.high - endSpan.low) / 2) ++levels;
    double const extent = inset * std::exp2(2 * levels);
    Stretch strip = endSpan;
    if (isStart) {
      strip.high = std::min(endSpan.high, side + extent);
    } else {
      strip.low = std::max(endSpan.low, side - extent);
    }
    return {side, inset, levels, strip};
  }
  /// The stretch along a pole over which the strip `across` beside it may hold a point of the offset nearer than the
  /// best foot, by the bounds of its patches at the pole, if there is one: a strip that lies well within the distance
  /// from the target holds none, as one far beyond it does, and neither does one whose normals turn too little.
  [[gnu::noinline]] std::optional<Gk_Domain> openStretchBeside(int axis, Stretch const& across) const {
    return stretchBeside(axis, across, std::min(_best.distance - _margin, _ceiling), _best.distance - _margin, false);
  }
  /// The stretch along a pole over which the strip `across` beside it may hold a point of the offset that comes as near
  /// as `reach`; a patch whose bound is no more than `wanted` has it taken with a narrower cone of normals, where that
  /// may help. A patch whose weights do not have one sign, which its control points do not bound, counts as one that
  /// may where `isUnboundedOpen`.
  std::optional<Gk_Domain> stretchBeside(int axis, Stretch const& across, double reach, double wanted,
                                         bool isUnboundedOpen) const {
    auto const isWithin = [reach](double bound) { return !(bound > reach); };
    Gk_Partition const& knots = _net.knotsAlong(1 - axis);
    Stretch const all = Stretch::of(knots);
    BezierPatch patch(_net);
    std::optional<Gk_Domain> open;
    for (int span = all.firstSpan; span <= all.lastSpan; ++span) {
      Stretch const along = Stretch::of(knots, span, span);
      if (!(along.low < along.high)) continue;
      Cell cell;
      cell[axis] = across;
      cell[1 - axis] = along;
      patch.extract(cell, _view);
      Hull const hull = patch.measures().hull;
      bool const isOpenPatch =
          hull.holdsSurface()
              ? isWithin(provedBound(boundAtPole(hull.lowerBound(), hull.upperBound()))) &&
                    isWithin(patch.offsetBound(hull, _reference.reach, OffsetSide::Either, wanted).bound)
              : isUnboundedOpen;
      if (!isOpenPatch) continue;
      open = open ? Gk_Domain(open->low(), along.high) : Gk_Domain(along.low, along.high);
    }
    return open;
  }
  void searchBesidePole(int axis, double pole, double inward, double inset, int levels, Gk_Domain const& along) {
    // The place at `level` of the logarithm, in steps of fourfold, from the pole, and `t` along it.
    auto const footAt = [&](double level, double t) {
      double const across = pole + inward * inset * std::exp2(2 * level);
      KOVAPoint2D const uv = _reference.toOffset(axis == 0 ? KOVAPoint2D(across, t) : KOVAPoint2D(t, across));
      return Foot{uv, _offset.eval(uv, nullptr).DistanceTo(_target)};
    };
    // Even places along the pole, and next to either end, where a corner of the net may collapse as well, places that
    // close in on it fourfold.
    std::array<double, fanSamples + 1 + 2 * fanEndLevels> spots;
    int count = 0;
    double const step = (along.high() - along.low()) / fanSamples;
    for (int k = 0; k <= fanSamples; ++k) {
      if (k == fanSamples)
        for (int level = 1; level <= fanEndLevels; ++level)
          spots[count++] = along.high() - step * std::exp2(-2 * level);
      spots[count++] = along.low() + step * k;
      if (k == 0)
        for (int level = fanEndLevels; level >= 1; --level) spots[count++] = along.low() + step * std::exp2(-2 * level);
    }
    // The nearest place on each line.
    std::array<Foot, maxFanLevels + 1> nearest;
    nearest.fill(Foot{_best.uv, infinity});
    std::array<int, maxFanLevels + 1> places{};
    int nearestLevel = 0;
    for (int level = 0; level <= levels; ++level) {
      for (int k = 0; k < count; ++k) {
        Foot const foot = footAt(level, spots[k]);
        if (foot.distance < nearest[level].distance) {
          nearest[level] = foot;
          places[level] = k;
        }
      }
      if (nearest[level].distance < nearest[nearestLevel].distance) nearestLevel = level;
    }
    if (nearest[nearestLevel].distance < _best.distance) _best = nearest[nearestLevel];
    // Along the line of the nearest place, and along the line just beyond the tolerance, where the offset's points
    // are those of the pole's normals, which turn along it as fast as anywhere: golden sections close in round the
    // nearest place of each. Then, from the nearer, across the lines.
    std::array<double, 2> sections{};
    std::array<Foot, 2> settled{Foot{_best.uv, infinity}, Foot{_best.uv, infinity}};
    for (int k = 0; k < (nearestLevel == 0 ? 1 : 2); ++k) {
      int const level = k == 0 ? nearestLevel : 0;
      int const place = places[level];
      sections[k] = goldenSection(spots[std::max(0, place - 1)], spots[std::min(count - 1, place + 1)],
                                  [&](double s) { return footAt(level, s); });
      settled[k] = footAt(level, sections[k]);
    }
    int const nearer = settled[1].distance < settled[0].distance ? 1 : 0;
    double const t = sections[nearer];
    double const around = nearer == 0 ? nearestLevel : 0;
    double const level = goldenSection(std::max(0.0, around - 1), std::min<double>(levels, around + 1),
                                       [&](double s) { return footAt(s, t); });
    // Then steps, from there, over the net beyond the knot tolerance of the pole.
    ParameterLimits off = limitsOf(_net);
    Gk_Domain const across = off.span[axis];
    off.span[axis] = inward > 0 ? Gk_Domain(pole + inset, across.high()) : Gk_Domain(across.low(), pole - inset);
    off.isPeriodic[axis] = false;
    ParameterLimits const limits = _reference.toOffset(off);
    Foot foot = descendToFoot(_offset, _target, footAt(level, t).uv, limits);
    if (!foot.isTarget()) {
      Foot const onward = firstOrderFoot(_offset, _target, foot.uv, limits, nullptr);
      if (onward.distance < foot.distance) foot = onward;
    }
    if (foot.distance < _best.distance) _best = foot;
    closeInNextToCorners(axis, along, std::min<double>(levels, cornerLevels), {spots[1], spots[count - 2]}, footAt);
  }
  /// Where the stretch `along` a pole ends at a corner of the rectangle, a fold of the net that meets the pole there
  /// may fan the offset out over a stretch so short along the pole and so narrow across the lines beside it that no
  /// place but those next to the corner lies in it: golden sections across the first `levels` lines close in from the
  /// place next to each such corner, the first or the last of `nextToEnds`.
  template <class FootAt>
  void closeInNextToCorners(int axis, Gk_Domain const& along, double levels, std::array<double, 2> const& nextToEnds,
                            FootAt const& footAt) {
    Gk_Domain const side = limitsOf(_net).span[1 - axis];
    for (int end = 0; end < 2; ++end) {
      if (isFound() || (end == 0 ? along.low() != side.low() : along.high() != side.high())) continue;
      goldenSection(0, levels, [&](double s) { return footAt(s, nextToEnds[end]); });
    }
  }
  /// How many lines from the pole the golden sections next to a corner span.
  static constexpr double cornerLevels = 2;
  /// The place between `low` and `high` at which `footAt` is nearest, by golden sections; the best foot takes the
  /// nearest of those tried.
  template <class FootAt>
  double goldenSection(double low, double high, FootAt const& footAt) {
    double const place = leastBetween(low, high, goldenSections, [&](double t) { return footAt(t).distance; });
    Foot const nearer = footAt(place);
    if (nearer.distance < _best.distance) _best = nearer;
    return place;
  }
  /// The place between `low` and `high` at which `valueAt` is least, by `sections` golden sections.
  template <class ValueAt>
  static double leastBetween(double low, double high, int sections, ValueAt const& valueAt) {
    constexpr double golden = 0.6180339887498949;
    double a = high - golden * (high - low);
    double b = low + golden * (high - low);
    double atA = valueAt(a);
    double atB = valueAt(b);
    for (int k = 0; k < sections && low < a && b < high; ++k) {
      if (atA <= atB) {
        high = b;
        b = a;
        atB = atA;
        a = high - golden * (high - low);
        atA = valueAt(a);
      } else {
        low = a;
        a = b;
        atA = atB;
        b = low + golden * (high - low);
        atB = valueAt(b);
      }
    }
    return atA <= atB ? a : b;
  }
  /// Where the search for the target alone runs out, the best foot may lie on another stretch of the offset that
  /// passes near the target, round which the cells took the pieces, while the cells left over the target's own stretch
  /// are still too large for their middles to come near. Steps from those middles reach it: they are taken from the
  /// nearest few of the cells left that may hold the target.
  void closeInFromCellsLeft() {
    // The nearest of them, nearest first.
    std::array<Piece const*, cellsToCloseInFrom> nearest{};
    int count = 0;
    for (Piece const& piece : std::span(_queue, _queueSize)) {
      if (!isOpen(piece.bound) || !std::isfinite(piece.middle)) continue;
      int place = std::min(count, cellsToCloseInFrom - 1);
      if (count == cellsToCloseInFrom && !(piece.middle < nearest[place]->middle)) continue;
      for (; place > 0 && piece.middle < nearest[place - 1]->middle; --place) nearest[place] = nearest[place - 1];
      nearest[place] = &piece;
      count = std::min(count + 1, cellsToCloseInFrom);
    }
    for (Piece const* piece : std::span(nearest.data(), count)) {
      if (isFound()) return;
      Foot const foot = firstOrderFoot(_offset, _target, middleOf(piece->cell), _limits, nullptr);
      if (foot.distance < _best.distance) improve(foot, piece->cell);
    }
  }
  bool isOpen(double bound) const { return !(bound > std::min(_best.distance - _margin, _ceiling)); }

  /// Where the search runs out before it is sure, the nearest point may lie in a valley of the offset that neither a
  /// descent nor the middle of a cell came near, as where the offset folds and its valleys lie apart, each with a foot
  /// of its own: a grid over the net's rectangle shows the valleys however far apart they lie, and descents from the
  /// nearest of them close in, as on a net. The grid holds every break of the knots, so that a span however short, as
  /// in a cluster of tiny spans round a sharp edge whose offset sweeps a wide arc, has places of its own. On a frame of
  /// its own, so that the grid takes no room on the stack while the search runs.
  [[gnu::noinline]] void closeInFromValleys() {
    std::array<std::array<double, maxGridPlaces>, 2> room;
    std::array<std::span<double const>, 2> places;
    for (int axis = 0; axis < 2; ++axis) places[axis] = gridPlacesAlong(_net.knotsAlong(axis), room[axis]);
    std::array<Valley, maxValleys> valleys;
    int const count = valleysOf(_offset, places, _reference.isMapped ? &_reference.map : nullptr, _target, valleys);
    Foot const foot = footFromValleys(_offset, _target, std::span(valleys.data(), count), _limits);
    if (foot.distance < _best.distance) _best = foot;
    closeInAcrossFolds(places);
  }

  /// Where the net turns back on itself across a crease, as where it folds over a line along which Pu × Pv vanishes,
  /// its normal flips over a stretch of the parameters that may be far narrower than a step of the grid or a cell, and
  /// there the offset fans out into a half-tube of radius |d| round the crease. The fan's points are the offset's like
  /// any others, and may be the nearest, though no place of the grid and no middle of a cell comes near them. So along
  /// the lines of the grid, between places next to each other whose normals lie more than a quarter-turn apart, the
  /// crease is found, and round it the nearest point of the fan; between places whose normals lie far apart, or where
  /// the net runs back, the stretch is looked at more closely. From the nearest of those points, steps close in along
  /// the crease.
  void closeInAcrossFolds(std::array<std::span<double const>, 2> const& places) {
    if (_best.distance <= exactEnough) return;
    double const before = _best.distance;
    // Row by row along v, each place of the grid looked at once: the stretches along u within a row, and those along
    // v from the row before. A place with no normal, as on a crease itself, lies between the two round it.
    std::array<std::optional<LinePlace>, maxGridPlaces> above;
    for (double const v : places[1]) {
      std::optional<LinePlace> left;
      for (std::size_t i = 0; i < places[0].size(); ++i) {
        double const u = places[0][i];
        auto const [alongU, alongV] = placesAt({u, v});
        if (!alongU.normal) continue;
        if (left) searchForFold(0, v, *left, alongU);
        if (above[i]) searchForFold(1, u, *above[i], alongV);
        left = alongU;
        above[i] = alongV;
      }
    }
    // The crease whose fan holds the best foot, or else whose arc passed nearest, is followed first. Those whose arcs
    // passed nearest may be others, which run across other lines, and are followed as well.
    Crease const first = _holdingCrease.holdsBestFoot ? _holdingCrease : _nearestArcs.front();
    auto const arcs = _nearestArcs;
    followCrease(first, places);
    Foot const followed = _best;
    for (Crease const& crease : arcs)
      if (!isSame(crease, first)) followCrease(crease, places);
    // Steps close in from the best foot of the fans, and from that of the first crease, which may lead elsewhere.
    auto const closeInFrom = [&](Foot const& from) {
      if (!(from.distance < before)) return;
      Foot const onward = firstOrderFoot(_offset, _target, from.uv, _limits, nullptr);
      if (onward.distance < _best.distance) _best = onward;
    };
    Foot const fanned = _best;
    closeInFrom(fanned);
    if (!(followed.uv == fanned.uv)) closeInFrom(followed);
  }

  /// The net's point at `t` on the line of its parameters where the other axis than `axis` has the value `at`, its
  /// derivative along the line, and its unit normal, where it has one.
  struct LinePlace {
    double t;
    KOVAPoint3D point;
    KOVAPoint3D along;
    std::optional<KOVAPoint3D> normal;
  };
  LinePlace placeOnLine(int axis, double at, double t) {
    std::array<LinePlace, 2> const along = placesAt(axis == 0 ? KOVAPoint2D(t, at) : KOVAPoint2D(at, t));
    return along[axis];
  }
  /// The net's place at `uv` as a place of the line along u and of the line along v through it, with the normal that
  /// the surface gives: none where Pu × Pv is only rounding, as next to a pole. Where the first derivatives are of
  /// like lengths and lie well apart, that is the unit vector of their product, and the surface's own frame, which
  /// weighs the rounding, is spared.
  std::array<LinePlace, 2> placesAt(KOVAPoint2D const& uv) {
    --_foldPlacesLeft;
    std::array<KOVAPoint3D, 4> jet;
    _net.evalCartesian(uv, 1, jet);
    auto const& [point, alongV, alongU, unused] = jet;
    KOVAPoint3D const product = cross(alongU, alongV);
    double const speeds = alongU.Length() * alongV.Length();
    double const lopsided = std::min(alongU.Length(), alongV.Length()) / std::max(alongU.Length(), alongV.Length());
    if (product.Length() > plainSine * speeds && lopsided > plainRatio && std::isfinite(speeds)) {
      KOVAPoint3D const normal = product * (1 / product.Length());
      return {LinePlace{uv[0], point, alongU, normal}, LinePlace{uv[1], point, alongV, normal}};
    }
    Gk_Flat3 frame(2);
    _reference.surface.eval(uv, &frame);
    std::optional<KOVAPoint3D> normal;
    if (frame.hasNormal()) normal = frame.normal();
    return {LinePlace{uv[0], point, alongU, normal}, LinePlace{uv[1], point, alongV, normal}};
  }
  /// The least sine of the angle of the first derivatives, and the least ratio of their lengths, at which their product
  /// is far above its rounding.
  static constexpr double plainSine = 1e-3;
  static constexpr double plainRatio = 1e-4;

  /// Looks for creases of the net between `a` and `b`, places of one line, and for the nearest points of their fans.
  /// Where the normals lie far apart, or the net runs back, the stretch is halved first: a crease may hide another
  /// next to it, which turns the normal back.
  void searchForFold(int axis, double at, LinePlace const& a, LinePlace const& b, int depth = 0) {
    if (!a.normal || !b.normal || _foldPlacesLeft <= 0) return;
    if (depth == 0) _foldStretch = {a.t, b.t};
    double const turn = *a.normal * *b.normal;
    double const chord = a.point.DistanceTo(b.point);
    double const run = (a.along.Length() + b.along.Length()) / 2 * (b.t - a.t);
    double const middle = std::midpoint(a.t, b.t);
    if (depth < foldDepth && (turn < foldTurn || chord < run / 2) && a.t < middle && middle < b.t) {
      // A middle with no normal, as on the crease itself, leaves the stretch whole.
      LinePlace const between = placeOnLine(axis, at, middle);
      if (between.normal) {
        searchForFold(axis, at, a, between, depth + 1);
        searchForFold(axis, at, between, b, depth + 1);
        return;
      }
    }
    if (turn < 0 && mayHoldNearerFan(a, b, std::max(chord, run))) searchFan(axis, at, a, b);
  }

  /// Whether a crease between `a` and `b`, whose points lie `apart`, may hold a fan nearer than `followReach` times the
  /// best foot: its sphere of radius |d| lies about as far from the target as theirs do, give or take twice the way
  /// that the net goes between them.
  bool mayHoldNearerFan(LinePlace const& a, LinePlace const& b, double apart) const {
    auto const sphereGap = [&](LinePlace const& place) {
      return std::abs(_target.DistanceTo(place.point) - _reference.reach);
    };
    return std::min(sphereGap(a), sphereGap(b)) - 2 * apart < followReach * _best.distance;
  }

  /// Between `a` and `b`, whose normals lie more than a quarter-turn apart: the crease where the normal flips, and the
  /// stretch round it over which the normal turns from all but a's to all but b's, on which the offset fans out |d|
  /// round the crease's point. Where that sphere passes nearer than the best foot, golden sections along the stretch
  /// close in on the fan's nearest point.
  void searchFan(int axis, double at, LinePlace const& a, LinePlace const& b) {
    std::optional<LinePlace> const found = creaseBetween(axis, at, a, b);
    if (!found) return;
    LinePlace const& middle = *found;
    double const crease = middle.t;
    double const gap = std::abs(_target.DistanceTo(middle.point) - _reference.reach);
    double const reach = fanReachOf(a, middle, b);
    Crease const here{axis, at, _foldStretch[0], _foldStretch[1], gap, reach, false};
    keepArc(here);
    if (!(gap < _best.distance) || _foldPlacesLeft <= 0) return;
    double const before = _best.distance;
    auto const footAt = [&](double t) {
      KOVAPoint2D const uv = _reference.toOffset(axis == 0 ? KOVAPoint2D(t, at) : KOVAPoint2D(at, t));
      return Foot{uv, _offset.eval(uv, nullptr).DistanceTo(_target)};
    };
    double const low = turnedBy(axis, at, a, b, fanEdge, 0, a.t, crease).t;
    double const high = turnedBy(axis, at, a, b, 1 - fanEdge, 0, crease, b.t).t;
    searchEvenly(low, high, fanSamples, footAt);
    if (_best.distance < before) _holdingCrease = {here.axis, here.at, here.low, here.high, here.gap, reach, true};
  }

  /// The place of the crease between `a` and `b`, where the normal has turned half-way, found by halving, or none
  /// where the sphere of radius |d| round it lies no nearer than the best foot: the crease lies between the ends of
  /// the stretch left, and its point about as far from theirs as they lie apart.
  std::optional<LinePlace> creaseBetween(int axis, double at, LinePlace const& a, LinePlace const& b) {
    double const whole = angleBetween(*a.normal, *b.normal);
    std::array<LinePlace, 2> ends{a, b};
    for (int k = 0; k < foldHalvings && _foldPlacesLeft > 0; ++k) {
      double const middle = std::midpoint(ends[0].t, ends[1].t);
      if (!(ends[0].t < middle && middle < ends[1].t)) break;
      LinePlace const place = placeOnLine(axis, at, middle);
      double const turned = place.normal ? angleBetween(*a.normal, *place.normal) / whole : 1;
      if (std::abs(turned - 0.5) <= 0.25) return place;
      ends[turned < 0.5 ? 0 : 1] = place;
      double const apart = ends[0].point.DistanceTo(ends[1].point);
      if (std::abs(_target.DistanceTo(place.point) - _reference.reach) - apart >= _best.distance) return std::nullopt;
    }
    return ends[1];
  }

  /// Halves the stretch of the line from `low` to `high`, between `a` and `b`, towards the places whose normal has
  /// turned from a's by `share` of the whole turn to b's, until one has turned by a share within `spread` of it;
  /// returns that place, or the nearest beyond which the normal has turned by more.
  LinePlace turnedBy(int axis, double at, LinePlace const& a, LinePlace const& b, double share, double spread,
                     double low, double high) {
    double const whole = angleBetween(*a.normal, *b.normal);
    for (int k = 0; k < foldHalvings && _foldPlacesLeft > 0; ++k) {
      double const middle = std::midpoint(low, high);
      if (!(low < middle && middle < high)) break;
      LinePlace const place = placeOnLine(axis, at, middle);
      double const turned = place.normal ? angleBetween(*a.normal, *place.normal) / whole : 1;
      if (std::abs(turned - share) <= spread) return place;
      (turned < share ? low : high) = middle;
    }
    return placeOnLine(axis, at, high);
  }

  /// How near the target the fan round the crease at `middle`, between `a` and `b`, would come, were it the arc of
  /// radius |d| that turns from a's normal to b's in the plane of a's normal and the crease's: where the target lies
  /// off that arc's side, one of its ends. The crease that the search follows is the one whose fan comes nearest.
  double fanReachOf(LinePlace const& a, LinePlace const& middle, LinePlace const& b) const {
    KOVAPoint3D const toTarget = _target - middle.point;
    double const gap = std::abs(toTarget.Length() - _reference.reach);
    if (!middle.normal) return gap;
    KOVAPoint3D const first = *a.normal;
    KOVAPoint3D across = *middle.normal - (*middle.normal * first) * first;
    double const size = across.Length();
    if (!(size > 0)) return gap;
    across = across * (1 / size);
    double const whole = angleBetween(first, *b.normal);
    double const along = toTarget * first;
    double const aside = toTarget * across;
    double const heading = std::atan2(aside, along);
    double const reach = _reference.signedReach;
    double most = -infinity;
    for (double const turn : {0.0, whole, heading, heading + std::numbers::pi, heading - std::numbers::pi})
      if (0 <= turn && turn <= whole) most = std::max(most, reach * (along * std::cos(turn) + aside * std::sin(turn)));
    return std::sqrt(std::max(0.0, toTarget.squaredLength() + reach * reach - 2 * most));
  }

  /// A crease that the search came across: the axis and the line that it crossed, the stretch of the line between
  /// places of the grid that holds it, how near the target the sphere of radius |d| round it passes, and its arc
  /// (`fanReachOf`), and whether its fan holds the best foot.
  struct Crease {
    int axis = 0;
    double at = 0;
    double low = 0;
    double high = 0;
    double gap = infinity;
    double reach = infinity;
    bool holdsBestFoot = false;
  };
  static bool isSame(Crease const& a, Crease const& b) {
    return a.axis == b.axis && a.at == b.at && a.low == b.low && a.high == b.high;
  }
  /// Keeps `crease` among those whose arcs pass nearest, nearest first, once for each line and stretch.
  void keepArc(Crease const& crease) {
    auto const same = std::ranges::find_if(_nearestArcs, [&](Crease const& kept) { return isSame(kept, crease); });
    if (same != _nearestArcs.end()) {
      if (!(crease.reach < same->reach)) return;
      std::move(same + 1, _nearestArcs.end(), same);
      _nearestArcs.back() = Crease{};
    }
    auto const place =
        std::ranges::find_if(_nearestArcs, [&](Crease const& kept) { return crease.reach < kept.reach; });
    if (place == _nearestArcs.end()) return;
    std::move_backward(place, _nearestArcs.end() - 1, _nearestArcs.end());
    *place = crease;
  }
  /// The crease runs on across the lines of the grid. From `crease`, golden sections across the lines on either side of
  /// its own find the line on which its arc passes nearest, and its fan is searched there.
  void followCrease(Crease const& crease, std::array<std::span<double const>, 2> const& places) {
    if (!(crease.gap < followReach * _best.distance) || _foldPlacesLeft <= 0) return;
    std::span<double const> const lines = places[1 - crease.axis];
    auto const own = std::ranges::find(lines, crease.at);
    if (own == lines.end()) return;
    double const from = own == lines.begin() ? *own : *(own - 1);
    double const to = own + 1 == lines.end() ? *own : *(own + 1);
    // The fans met on the way lie in the crease's stretch of the lines.
    _foldStretch = {crease.low, crease.high};
    auto const endsOn = [&](double at) {
      return std::pair(placeOnLine(crease.axis, at, crease.low), placeOnLine(crease.axis, at, crease.high));
    };
    auto const isCrossed = [](LinePlace const& a, LinePlace const& b) {
      return a.normal && b.normal && *a.normal * *b.normal < 0;
    };
    double const at = leastBetween(from, to, creaseSections, [&](double line) {
      if (_foldPlacesLeft <= 0) return infinity;
      auto const [a, b] = endsOn(line);
      if (!isCrossed(a, b)) return infinity;
      std::optional<LinePlace> const middle = creaseBetween(crease.axis, line, a, b);
      return middle ? fanReachOf(a, *middle, b) : infinity;
    });
    auto const [a, b] = endsOn(at);
    if (isCrossed(a, b)) searchFan(crease.axis, at, a, b);
  }
  static double angleBetween(KOVAPoint3D const& a, KOVAPoint3D const& b) {
    return std::atan2(cross(a, b).Length(), a * b);
  }

  /// The places of the grid along an axis with `knots`: every break, and even places within each span, a few or as
  /// many as make `minGridPlaces` in all, where they leave room; or, where the breaks are too many for the room, even
  /// places.
  static std::span<double const> gridPlacesAlong(Gk_Partition const& knots, std::array<double, maxGridPlaces>& room) {
    std::span<Gk_BreakPt const> const breaks = knots.breaks();
    int const spans = static_cast<int>(breaks.size()) - 1;
    if (spans < 1) return {};
    if (spans + 1 > maxGridPlaces) {
      Gk_Domain const whole(breaks.front().value, breaks.back().value);
      for (int i = 0; i < maxGridPlaces; ++i) room[i] = whole.locate(i / (maxGridPlaces - 1.0));
      return room;
    }
    int const within =
        std::min(std::max((minGridPlaces - 2 + spans) / spans - 1, placesWithinSpan), (maxGridPlaces - 1) / spans - 1);
    int count = 0;
    for (int span = 0; span < spans; ++span) {
      Gk_Domain const stretch(breaks[span].value, breaks[span + 1].value);
      for (int k = 0; k <= within; ++k) room[count++] = stretch.locate(k / (within + 1.0));
    }
    room[count++] = breaks.back().value;
    return std::span(room.data(), count);
  }
  /// The least places of that grid along an axis, and the places within each span, where the room allows.
  static constexpr int minGridPlaces = 12;
  static constexpr int placesWithinSpan = 2;

  /// Takes the cells of the queue in turn, descends from them and halves them, until the best foot is found or the
  /// budget of pieces is spent.
  void searchQueue() {
    while (_queueSize > 0 && !isFound() && _pieces < _pieceBudget) {
      std::pop_heap(_queue, _queue + _queueSize, later());
      Piece const piece = _queue[--_queueSize];
      // A point of the offset that is the target mostly turns up within the first pieces, and its search then needs
      // no basin.
      if (_pendingBasin && (!_mayBeOnIt || _pieces >= piecesBeforeBasin)) {
        settleBasinOf(*_pendingBasin);
        _pendingBasin.reset();
      }
      if (!isOpen(piece.bound) || !isOpen(basinBoundOf(piece.cell))) continue;
      descendFrom(piece.cell);
      if (isFound()) break;
      std::array<Measured, 2> measured;
      int const count = split(piece, measured);
      for (int k = 0; k < count && !isFound(); ++k) settle(measured[k]);
    }
  }

  Gk_Flat3 frameAt(KOVAPoint2D const& uv) const {
    Gk_Flat3 frame(newtonFrameSize);
    _offset.eval(uv, &frame);
    return frame;
  }

  /// The bound on the offset's distance of a piece whose reference lies between `low` and `high` from the target.
  /// The search proper takes a cell at a pole by the first term alone, and so early: round the pole the offset fans
  /// out over a stretch that halving comes to late, and the steps from those cells find it. A cell that the bound at
  /// the pole gives up is given up all the same.
  double boundOf(Cell const& cell, double low, double high) const {
    double const reach = _reference.reach;
    double bound = low - reach;
    if (!touchesPole(cell)) {
      bound = std::max(bound, reach - high);
    } else if (_ceiling < infinity || !isOpen(provedBound(boundAtPole(low, high)))) {
      bound = boundAtPole(low, high);
    }
    return provedBound(bound);
  }
  /// The same at a pole. Where the reference has no normal, as at a collapsed boundary, the offset meets it: there its
  /// points are either those of the reference or a distance |d| from them, and the bound is the lesser of the two.
  double boundAtPole(double low, double high) const {
    double const reach = _reference.reach;
    return std::min(std::max(low - reach, reach - high), low);
  }
  /// `bound`, where it is a number and finite, and at least 0: otherwise it proves nothing.
  static double provedBound(double bound) { return std::isfinite(bound) ? std::max(0.0, bound) : 0; }
  bool touchesPole(Cell const& cell) const {
    for (int axis = 0; axis < 2; ++axis) {
      Stretch const whole = Stretch::of(_net.knotsAlong(axis));
      if ((_net.hasPole(axis, Net::Pole::Start) && cell[axis].low <= whole.low) ||
          (_net.hasPole(axis, Net::Pole::End) && cell[axis].high >= whole.high))
        return true;
    }
    return false;
  }

  /// The side of the net on which its offset lies over `cell`, in the coordinates of the view. On a pole the normal
  /// is a limit, and either side is taken.
  OffsetSide sideOf(Cell const& cell) const {
    return touchesPole(cell) ? OffsetSide::Either : _view.seen(_reference.side);
  }

  /// A cell within one span, with the bound of its patch, the axis along which it is to be halved, and whether the
  /// rounding of an evaluation blurs its points as far as the best foot lies.
  ///
  /// A patch of the reference that is a speck is no speck of the offset: over it the normal may turn as far as over
  /// any other patch, and swing the offset's points round the sphere of radius |d|. So a cell is halved for as long as
  /// it can be, and only its bound gives it up, or a blur that no halving clears.
  struct Measured {
    Cell cell;
    double bound;
    int axis;
    double extent;
    bool isBlurred = false;
  };

  /// Halves the cell of `piece`: queues the halves of several spans, and measures into `measured` those within one
  /// span, which `settle` is to queue; returns how many. The patches take room on the stack only here, and not while
  /// the search evaluates the offset.
  [[gnu::noinline]] int split(Piece const& piece, std::array<Measured, 2>& measured) {
    Cell const& cell = piece.cell;
    bool const isPatch = cell[0].spanCount() == 1 && cell[1].spanCount() == 1;
    int const axis = isPatch ? piece.nextAxis : cell[0].spanCount() >= cell[1].spanCount() ? 0 : 1;
    std::array<Cell, 2> parts{cell, cell};
    std::array<Stretch, 2> const stretches = cell[axis].halves(_net.knotsAlong(axis));
    for (int i = 0; i < 2; ++i) parts[i][axis] = stretches[i];
    std::array<BezierPatch, 2> patches{BezierPatch(_net), BezierPatch(_net)};
    if (isPatch) {
      patches[0].extract(cell, _view);
      patches[0].halve(axis, patches[1]);
    }
    int count = 0;
    for (int i = 0; i < 2; ++i) {
      if (isFound()) break;
      // Where the budget runs out, the parts left keep the piece's bound, and the queue still holds every cell that
      // may hold a nearer point.
      if (_pieces++ >= _pieceBudget) {
        for (int j = i; j < 2; ++j) push({parts[j], piece.bound, infinity, piece.nextAxis, piece.extent});
        break;
      }
      Cell const& part = parts[i];
      // The piece's bound holds for its parts as well.
      if (part[0].spanCount() > 1 || part[1].spanCount() > 1) {
        pushSpans(part, piece.bound);
        continue;
      }
      if (!isPatch) patches[i].extract(part, _view);
      measured[count] = measure(part, axis, patches[i]);
      measured[count].bound = std::max(measured[count].bound, piece.bound);
      ++count;
    }
    return count;
  }

  /// A cell of several spans keeps to the hull of the control points of its spans; `least` is a bound known already.
  void pushSpans(Cell const& cell, double least = 0) {
    Hull const hull = hullOfSpans(_net, cell, _view);
    double const first = std::max(least, boundOf(cell, hull.lowerBound(), hull.upperBound()));
    if (!isOpen(first)) return;
    OffsetMeasures const offset = offsetBoundOfSpans(_net, cell, _view, _reference.reach, sideOf(cell));
    double const bound = std::max(first, offset.bound);
    if (isOpen(bound)) push({cell, bound, infinity, 0, offset.extent});
  }

  Measured measure(Cell const& cell, int lastAxis, BezierPatch const& patch) const {
    auto const [hull, low, longerAxis] = patch.measures();
    int axis = hull.holdsSurface() ? longerAxis : 1 - lastAxis;
    if (!isHalvable(cell[axis])) axis = 1 - axis;
    // Where the weights pass through zero, none of the bounds closes in, and the search for the target alone, which
    // only adds to the first one, gives the patch up.
    if (_ceiling < infinity && !hull.holdsSurface()) return {cell, infinity, axis, 0};
    // Where an evaluation's rounding blurs the patch's points as far as the best foot lies, as where its control
    // points lie astronomically far, no bound on it or on its halves proves that it holds nothing nearer, nor could
    // a point of it be told from the target: its middle is tried, and it is halved no further.
    if (hull.holdsSurface() && !(patch.evaluationRounding(hull) < _best.distance))
      return {cell, std::max(boundOf(cell, low, hull.upperBound()), basinBoundOf(cell)), axis, 0, true};
    // The bound from the distances of the reference fails where its points lie about as far as the offset's distance
    // from the target; that from the tangent plane, near the points whose normal passes through the target; that from
    // the box of the offset's points, where its normals turn. They go from the cheapest on: a patch that one of them
    // gives up, `settle` drops, and it needs neither the others nor the size of its piece of the offset.
    double bound = std::max(boundOf(cell, low, hull.upperBound()), basinBoundOf(cell));
    if (!isOpen(bound)) return {cell, bound, axis, 0};
    bound = std::max(bound, patch.tangentBound(hull));
    if (!isOpen(bound)) return {cell, bound, axis, 0};
    // The search for the target alone halves its pieces until they are given up for the margin: for those its
    // bound takes the narrower cone. So does a cell at a pole, where the boxes of the derivatives hold no cone at all
    // and the cells would otherwise stay open down to the knot tolerance.
    double const wanted = _ceiling < infinity ? std::min(_best.distance - _margin, _ceiling)
                          : touchesPole(cell) ? _best.distance - _margin
                                              : infinity;
    OffsetMeasures const offset = patch.offsetBound(hull, _reference.reach, sideOf(cell), wanted);
    return {cell, std::max(bound, offset.bound), axis, offset.extent};
  }

  /// Whether a stretch is to be halved: parameters closer than the knot tolerance are one.
  static bool isHalvable(Stretch const& stretch) {
    return stretch.isDivisible() && stretch.high - stretch.low > Gk_Def::FuzzKnot;
  }

  static int poleBit(int axis, Net::Pole end) { return 1 << (2 * axis + (end == Net::Pole::Start ? 0 : 1)); }
  /// The poles within whose knot tolerance the whole of `cell` lies. There the offset has the pole's frame, and its
  /// points are those of the pole's normals, which turn along it: the cell holds points of the offset along the pole,
  /// and its bound never closes in, since the normals of its patch may point anywhere.
  int polesUnder(Cell const& cell) const {
    int poles = 0;
    for (int axis = 0; axis < 2; ++axis) {
      Stretch const whole = Stretch::of(_net.knotsAlong(axis));
      if (_net.hasPole(axis, Net::Pole::Start) && cell[axis].high - whole.low <= Gk_Def::FuzzKnot)
        poles |= poleBit(axis, Net::Pole::Start);
      if (_net.hasPole(axis, Net::Pole::End) && whole.high - cell[axis].low <= Gk_Def::FuzzKnot)
        poles |= poleBit(axis, Net::Pole::End);
    }
    return poles;
  }

  /// Queues a measured cell, unless it is shown to hold nothing nearer; its middle may be nearer than the best foot.
  void settle(Measured const& patch) {
    Cell const& cell = patch.cell;
    if (!isOpen(patch.bound)) return;
    double const middle = tryMiddleOf(cell);
    if (middle < _closeInBelow && isNearlyFound()) closeInFromMiddleOf(cell, middle);
    if (!isOpen(patch.bound) || patch.isBlurred) return;
    // The search along the pole looks at those points instead, once the cells are done.
    if (int const poles = polesUnder(cell)) {
      _polesLeftOpen |= poles;
      return;
    }
    if (!(isHalvable(cell[0]) || isHalvable(cell[1]))) return;
    push({cell, patch.bound, middle, patch.axis, patch.extent});
  }

  /// Whether the search has no descents left while its best foot lies only a few times its margin from the target,
  /// which may lie on the offset. There the offset may fold, as where its normal all but turns at a crease: the best
  /// foot is another sheet's point that passes near the target, and the cells close in on the target itself only
  /// slowly, as the sheets lie as near each other as the target. Steps from a middle that comes near lead to it.
  bool isNearlyFound() const {
    return _mayBeOnIt && _descents >= maxDescents && _closeIns < maxCloseIns && _best.distance <= nearlyFound * _margin;
  }
  /// Steps from the middle of `cell`, whose distance is `middle`; the next steps are taken from a middle that comes
  /// several times nearer.
  void closeInFromMiddleOf(Cell const& cell, double middle) {
    ++_closeIns;
    _closeInBelow = middle / 4;
    Foot const foot = firstOrderFoot(_offset, _target, middleOf(cell), _limits, nullptr);
    if (foot.distance < _best.distance) improve(foot, cell);
  }

  KOVAPoint2D middleOf(Cell const& cell) const { return _reference.toOffset({cell[0].middle(), cell[1].middle()}); }

  /// The corners of the rectangle, where the nearest point may lie without a descent ever coming to it.
  void tryCornersOf(Cell const& cell) {
    for (double const u : {cell[0].low, cell[0].high}) {
      for (double const v : {cell[1].low, cell[1].high}) {
        KOVAPoint2D const uv = _reference.toOffset({u, v});
        Foot const corner{uv, _offset.eval(uv, nullptr).DistanceTo(_target)};
        if (corner.distance < _best.distance) improve(corner, cell);
      }
    }
  }

  /// The distance of the offset's point in the middle of `cell`, which becomes the best foot where it is nearer.
  double tryMiddleOf(Cell const& cell) {
    Foot const middle{middleOf(cell), _offset.eval(middleOf(cell), nullptr).DistanceTo(_target)};
    if (middle.distance < _best.distance) improve(middle, cell);
    return middle.distance;
  }

  /// The foot below the middle of a cell that may hold a nearer point than the best foot. The cells go in the order
  /// of their promise, and of their size, so the first descents start from places spread over the offset, and the
  /// later ones from near the best foot, or from where the offset may come nearer.
  void descendFrom(Cell const& cell) {
    if (_descents >= maxDescents || _metered.isSpent()) return;
    // With the last broad descent, and with the last descent, the order of the cells changes.
    if (++_descents == broadDescents || _descents == maxDescents) std::make_heap(_queue, _queue + _queueSize, later());
    ParameterLimits const spans = spansOf(cell);
    _metered.watch(spans, _limits);
    Foot foot = descendOver(middleOf(cell), _limits);
    // A descent that crawls with the offset's own second derivatives crawls for other reasons.
    if (_metered.asked() > crawlingDescent) {
      if (_metered.isSecondOrder()) {
        _metered.takeSecondOrder(false);
      } else if (_metered.mayTakeSecondOrder() && isMisledByItsFrames(foot)) {
        _metered.takeSecondOrder(true);
      }
    }
    // The offset may have a kink at a knot, where the curvature of the reference jumps, and its nearest point there,
    // where descents across it stall. Within the spans of the cell it is smooth, and a descent that keeps to them
    // stops at the kink.
    if (!foot.isTarget() && (cell[0].spanCount() == 1 || cell[1].spanCount() == 1)) {
      bool isWhole = true;
      for (int axis = 0; axis < 2; ++axis) {
        Stretch const whole = Stretch::of(_net.knotsAlong(axis));
        Stretch const within = Stretch::of(_net.knotsAlong(axis), cell[axis].firstSpan, cell[axis].lastSpan);
        bool const isPeriodic = axis == 0 ? _net.isUPeriodic() : _net.isVPeriodic();
        isWhole = isWhole && !isPeriodic && within.low == whole.low && within.high == whole.high;
      }
      // Within spans that make the whole rectangle, and are not folded, the first descent has done it; so it has where
      // it kept to places at which the spans would have led it the same way, though its places count twice, as the
      // second descent's would have. Where the rectangle folds, a step across the seam may come back among them.
      bool const isSameWay = _metered.isWithin() && !_limits.isPeriodic[0] && !_limits.isPeriodic[1];
      if (!isWhole && isSameWay) {
        _metered.askAgain();
      } else if (!isWhole) {
        Foot const within = descendOver(middleOf(cell), spans);
        if (within.distance < foot.distance) foot = within;
      }
    }
    if (foot.distance < _best.distance) {
      improve(foot, cell);
      _pendingBasin = foot;
    }
  }

  /// Whether, at `foot`, the second derivatives of the offset's frames mislead Newton's steps: whether the terms of the
  /// model of the squared distance that they make differ from those that the offset's own make by a fair share of the
  /// latter's least eigenvalue. Elsewhere a descent crawls for other reasons, as along a boundary or round a pole.
  bool isMisledByItsFrames(Foot const& foot) const {
    Gk_Flat3 frame(newtonFrameSize);
    _offset.eval(foot.uv, &frame);
    Gk_Flat3 own = frame;
    takeOwnSecondDerivatives(_reference, foot.uv, own);
    KOVAPoint3D const gap = frame.elem(0, 0) - _target;
    KOVAPoint3D const& du = frame.elem(1, 0);
    KOVAPoint3D const& dv = frame.elem(0, 1);
    std::array<double, 3> const model{du * du + gap * own.elem(2, 0), du * dv + gap * own.elem(1, 1),
                                      dv * dv + gap * own.elem(0, 2)};
    std::array<double, 3> const error{gap * (own.elem(2, 0) - frame.elem(2, 0)),
                                      gap * (own.elem(1, 1) - frame.elem(1, 1)),
                                      gap * (own.elem(0, 2) - frame.elem(0, 2))};
    double const least = (model[0] + model[2]) / 2 - std::hypot((model[0] - model[2]) / 2, model[1]);
    return !(std::hypot(error[0], std::sqrt(2.0) * error[1], error[2]) <= misleadingShare * least);
  }

  void improve(Foot const& foot, Cell const& cell) {
    _best = foot;
    _bestCell = cell;
  }

  /// A rectangle of the net's parameters round a foot, within one span each way, over which no point of the offset
  /// comes nearer than `bound`. Once proved, it stays so as the best foot comes nearer.
  struct Basin {
    Cell cell;
    double bound;
  };

  /// The bound that the basins prove for `cell`, if one holds it; 0 otherwise.
  double basinBoundOf(Cell const& cell) const {
    double bound = 0;
    for (Basin const& basin : std::span(_basins.data(), _basinCount)) {
      bool isWithin = true;
      for (int axis = 0; axis < 2 && isWithin; ++axis) {
        Stretch const& part = cell[axis];
        Stretch const& whole = basin.cell[axis];
        isWithin = part.firstSpan == whole.firstSpan && part.lastSpan == whole.lastSpan && part.low >= whole.low &&
                   part.high <= whole.high;
      }
      if (isWithin) bound = std::max(bound, basin.bound);
    }
    return bound;
  }

  /// Next to a foot the bounds of the cells close in only with the square of their size, so that the cells round it
  /// are never given up. There the distance is proved to grow instead. With O the offset, X the target, e = O - X at
  /// the foot, J the offset's first derivatives there and R the rest of Taylor's series of O to the first order,
  ///
  ///   |O(x) - X|² >= |e|² + 2 e·J dx + |J dx|² + 2 e·R - 2 |J dx| |R|,
  ///
  /// where 2 e·R >= |e| dx'B dx less the spread of B times |dx|², B the second derivatives of the offset along e, and
  /// |R| <= M |dx|² / 2, M the largest. So it exceeds |e|² plus the least of 2 J'e·dx + dx'Q dx over the rectangle,
  /// where Q = J'J + |e| B less (the spread of |e| B plus |J| M |dx|) times the unit matrix. Round a foot inside the
  /// rectangle that least is below 0 unless Q is positive; at a foot on a side, where J'e points out of it, the
  /// distance grows inwards over a short enough stretch however the offset bends across the side, as where the target
  /// lies near a centre of its curvature there. The second derivatives of O = S + dN come from those of the net up to
  /// the third order, which the patch's control points bound, and from those of the normal, which only the net's parts
  /// along the normal turn.
  void settleBasinOf(Foot const& foot) {
    if (!std::isfinite(foot.distance) || foot.isTarget()) return;
    KOVAPoint2D const at = _reference.isMapped ? _reference.map.invert(foot.uv) : foot.uv;
    std::optional<Cell> const span = spanOfDerivatives(_net, at);
    if (!span) return;
    Gk_Flat3 frame(3);
    _reference.surface.eval(at, &frame);
    KOVAPoint3D const normal = cross(frame.elem(1, 0), frame.elem(0, 1));
    double const length = normal.Length();
    if (!(length > 0) || !std::isfinite(length)) return;
    KOVAPoint3D const unit = normal * (1 / length);
    // The side of the offset, from its own point.
    double const side = (_offset.eval(foot.uv, nullptr) - frame.elem(0, 0)) * unit;
    double const reach = _reference.reach;
    if (!(std::abs(std::abs(side) - reach) <= 1e-6 * reach + Gk_Def::FuzzPos)) return;
    double const d = side < 0 ? -reach : reach;
    KOVAPoint3D const gap = frame.elem(0, 0) + unit * d - _target;
    double const height = gap.Length();
    if (!(height > 0)) return;
    KOVAPoint3D const towards = gap * (1 / height);
    // The parameters are scaled to the net's speed at the foot, and to the offset's: each serves where the other
    // fails, as where the offset's speed all but vanishes in one direction, or the net's differs much from it.
    std::array<double, 2> const netSpeed{frame.elem(1, 0).Length(), frame.elem(0, 1).Length()};
    std::optional<ScaledFoot> const byNet = scaledFoot(frame, d, gap, netSpeed);
    if (!byNet) return;
    std::optional<ScaledFoot> const byOffset = scaledFoot(frame, d, gap, byNet->offsetSpeed);
    double const radius = std::max(0.0, _best.distance - _margin);
    double const slack = 1e-12 * (_target.Length() + height + reach);
    // The rectangle 2^scale times the first one tried, as a basin, if the bounds prove it one; and whether it is
    // the largest share of the span that is tried.
    auto const basinAt = [&](int scale) -> std::pair<std::optional<Basin>, bool> {
      Cell cell = *span;
      bool isWhole = true;
      for (int axis = 0; axis < 2; ++axis) {
        double extent = byNet->firstStep / netSpeed[axis];
        if (byOffset) extent = std::max(extent, byOffset->firstStep / byNet->offsetSpeed[axis]);
        double const most = firstBasinShare * ((*span)[axis].high - (*span)[axis].low);
        extent = std::ldexp(extent, scale);
        isWhole = isWhole && extent >= most;
        extent = std::min(extent, most);
        cell[axis].low = std::max((*span)[axis].low, at[axis] - extent);
        cell[axis].high = std::min((*span)[axis].high, at[axis] + extent);
        if (!(cell[axis].low < cell[axis].high)) return {std::nullopt, true};
      }
      std::optional<BezierPatch::DerivativeBounds> const bounds = derivativeBoundsOver(cell, towards, at, frame);
      if (!bounds) return {std::nullopt, true};
      double proved = 0;
      for (ScaledFoot const* scaled : {&*byNet, byOffset ? &*byOffset : nullptr})
        if (scaled) proved = std::max(proved, basinBound(*bounds, cell, at, *scaled).value_or(0) - slack);
      if (!(proved > radius)) return {std::nullopt, isWhole};
      return {Basin{cell, proved}, isWhole};
    };
    // Smaller rectangles until one is a basin, or until the span's share is no basin either.
    std::optional<Basin> basin;
    for (int scale = 0; scale >= -maxBasinHalvings && !basin; --scale) {
      auto const [found, isWhole] = basinAt(scale);
      basin = found;
      if (!found && isWhole && scale < 0) return;
    }
    if (!basin) return;
    if (_basinCount < maxBasins) {
      _basins[_basinCount++] = *basin;
    } else {
      _basins[_nextBasin] = *basin;
      _nextBasin = (_nextBasin + 1) % maxBasins;
    }
  }

  /// What the foot gives the proof of its basin, in parameters scaled by `speed`: the Gram matrix J'J and |J|, the
  /// net's least singular value, |e|, how far e/|e| lies from the normal or its opposite, and its cosine with it, |d|
  /// and d, the lengths of N_u and N_v and their products, and J'e; besides, the offset's speeds in the model's
  /// parameters, and the step from the foot over which its bend, estimated from the foot's own derivatives, leaves
  /// the distance convex with room to spare.
  struct ScaledFoot {
    std::array<double, 3> gram;
    double norm;
    double netSingular;
    double height;
    double aside;
    double cosine;
    double reach;
    double signedReach;
    std::array<double, 2> turn;
    std::array<double, 3> turns;
    KOVAPoint2D slope;
    std::array<double, 2> speed;
    std::array<double, 2> offsetSpeed;
    double firstStep;
  };

  /// The measures of a foot whose frame of the second order on the net is `frame`, with the offset's distance d and
  /// e = `gap`.
  static std::optional<ScaledFoot> scaledFoot(Gk_Flat3 const& frame, double d, KOVAPoint3D const& gap,
                                              std::array<double, 2> const& speed) {
    if (!(speed[0] > 0 && speed[1] > 0) || !std::isfinite(speed[0] + speed[1])) return std::nullopt;
    auto const scaled = [&](int i, int j) {
      return frame.elem(i, j) * (1 / (std::pow(speed[0], i) * std::pow(speed[1], j)));
    };
    KOVAPoint3D const tu = scaled(1, 0);
    KOVAPoint3D const tv = scaled(0, 1);
    KOVAPoint3D const tuu = scaled(2, 0);
    KOVAPoint3D const tuv = scaled(1, 1);
    KOVAPoint3D const tvv = scaled(0, 2);
    KOVAPoint3D const normal = cross(tu, tv);
    double const length = normal.Length();
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    KOVAPoint3D const unit = normal * (1 / length);
    auto const normalSlope = [&](KOVAPoint3D const& nd) { return (nd - unit * (unit * nd)) * (1 / length); };
    KOVAPoint3D const nu = normalSlope(cross(tuu, tv) + cross(tu, tuv));
    KOVAPoint3D const nv = normalSlope(cross(tuv, tv) + cross(tu, tvv));
    KOVAPoint3D const ou = tu + nu * d;
    KOVAPoint3D const ov = tv + nv * d;
    auto const [least, largest] = squaredSingularValues(ou, ov);
    auto const [netLeast, netLargest] = squaredSingularValues(tu, tv);
    if (!(least > 0 && netLeast > 0) || !std::isfinite(largest)) return std::nullopt;
    double const height = gap.Length();
    KOVAPoint3D const towards = gap * (1 / height);
    double const cosine = towards * unit;
    double const norm = std::sqrt(largest);
    double const bendAtFoot = tuu.Length() + 2 * tuv.Length() + tvv.Length() +
                              (std::abs(d) + height) * std::pow(nu.Length() + nv.Length(), 2);
    return ScaledFoot{{ou * ou, ou * ov, ov * ov},
                      norm,
                      std::sqrt(netLeast),
                      height,
                      (towards - unit * (cosine < 0 ? -1 : 1)).Length(),
                      cosine,
                      std::abs(d),
                      d,
                      {nu.Length(), nv.Length()},
                      {nu * nu, nu * nv, nv * nv},
                      KOVAPoint2D(gap * ou, gap * ov),
                      speed,
                      {ou.Length() * speed[0], ov.Length() * speed[1]},
                      least / (4 * norm * bendAtFoot)};
  }

  /// The least and the largest eigenvalue of the Gram matrix of a and b.
  static std::pair<double, double> squaredSingularValues(KOVAPoint3D const& a, KOVAPoint3D const& b) {
    double const aa = a * a;
    double const ab = a * b;
    double const bb = b * b;
    double const largest = (aa + bb) / 2 + std::hypot((aa - bb) / 2, ab);
    return {std::max(0.0, (aa * bb - ab * ab) / largest), largest};
  }

  /// The distance that no point of the offset over `cell` comes nearer than, if the bounds of the net's derivatives
  /// prove the distance convex enough there.
  ///
  /// Over the cell, with parameters scaled as at the foot: the net's least singular value keeps above s0 - |S''| r,
  /// r the farthest step, and with the components of its second derivatives along the normal, which lies within
  /// |N'| r of the foot's, those of N' = -(the shape operator) bound |N'| by a T that depends on itself and is solved
  /// for; then N'' = -|N'|² N plus a tangential part whose components along Su and Sv are -2 N'·Su' - N·Su''. Along e,
  /// the offset bends by e·S'' + d e·N'', whose first term the components along e of the patch's derivatives bound,
  /// and the second their lengths and the angle between e and N.
  static std::optional<double> basinBound(BezierPatch::DerivativeBounds const& bounds, Cell const& cell,
                                          KOVAPoint2D const& at, ScaledFoot const& foot) {
    std::array<double, 2> const& speed = foot.speed;
    std::array<double, 2> scale{};
    std::array<double, 2> farthest{};
    for (int axis = 0; axis < 2; ++axis) {
      scale[axis] = 1 / (speed[axis] * (cell[axis].high - cell[axis].low));
      farthest[axis] = std::max(at[axis] - cell[axis].low, cell[axis].high - at[axis]) * speed[axis];
    }
    double const step = std::hypot(farthest[0], farthest[1]);
    auto const factor = [&](int i, int j) { return std::pow(scale[0], i) * std::pow(scale[1], j); };
    auto const length = [&](int i, int j) { return bounds.length[i][j] * factor(i, j); };
    auto const along = [&](int i, int j) {
      return std::max(std::abs(bounds.low[i][j]), std::abs(bounds.high[i][j])) * factor(i, j);
    };
    double const luu = length(2, 0);
    double const luv = length(1, 1);
    double const lvv = length(0, 2);
    double const bend = std::sqrt(luu * luu + 2 * luv * luv + lvv * lvv);
    double const netSingular = foot.netSingular - step * bend;
    if (!(netSingular > step * bend)) return std::nullopt;
    auto const normalPart = [&](int i, int j, double aside) { return along(i, j) + aside * length(i, j); };
    double const shape =
        std::sqrt(std::pow(normalPart(2, 0, foot.aside), 2) + 2 * std::pow(normalPart(1, 1, foot.aside), 2) +
                  std::pow(normalPart(0, 2, foot.aside), 2));
    double const turn = shape / (netSingular - step * bend);
    double const aside = std::min(1.0, foot.aside + turn * step);
    double const uThird = std::max(normalPart(3, 0, aside), normalPart(1, 2, aside)) + normalPart(2, 1, aside);
    double const vThird = std::max(normalPart(2, 1, aside), normalPart(0, 3, aside)) + normalPart(1, 2, aside);
    double const tangential =
        std::hypot(2 * turn * std::hypot(luu, luv) + uThird, 2 * turn * std::hypot(luv, lvv) + vThird) / netSingular;
    double const normalBend = turn * turn + tangential;
    double const most = std::max(luu, lvv) + luv + foot.reach * normalBend;
    // The second derivatives along e of the offset, entry by entry: those of the net's part lie in the ranges of the
    // components along e of the patch's, and those of d e·N, where e·N_ab = -(e·N)(N_a·N_b) plus e's part across N
    // times N_ab's part along the tangent plane, round the foot's -d (e·N)(N_a·N_b).
    double const moved = std::sqrt(2.0) * normalBend * step;
    // The entry of the derivatives along the axes `first` and `second`, each 0 for u or 1 for v.
    auto const entry = [&](int first, int second) {
      int const i = (first == 0) + (second == 0);
      int const j = 2 - i;
      std::array<double, 2> const& turnAt = foot.turn;
      double const varied = moved * (turnAt[first] + turnAt[second]) + moved * moved;
      double const low = bounds.low[i][j] * factor(i, j);
      double const high = bounds.high[i][j] * factor(i, j);
      double const middle = (low + high) / 2 - foot.signedReach * foot.cosine * foot.turns[first + second];
      double const spread =
          (high - low) / 2 + foot.reach * (turn * step * (turnAt[first] + moved) * (turnAt[second] + moved) +
                                           std::abs(foot.cosine) * varied + aside * normalBend);
      return std::pair(middle, spread);
    };
    auto const [uuMiddle, uuSpread] = entry(0, 0);
    auto const [uvMiddle, uvSpread] = entry(0, 1);
    auto const [vvMiddle, vvSpread] = entry(1, 1);
    double const aa = foot.gram[0] + foot.height * uuMiddle;
    double const ab = foot.gram[1] + foot.height * uvMiddle;
    double const bb = foot.gram[2] + foot.height * vvMiddle;
    double const unsure = foot.height * std::sqrt(uuSpread * uuSpread + 2 * uvSpread * uvSpread + vvSpread * vvSpread);
    double const spread = foot.norm * most * step;
    double const size = std::abs(foot.gram[0]) + std::abs(foot.gram[2]) + unsure + spread;
    double const slack = unsure + spread + 1e-9 * size;
    std::array<std::array<double, 2>, 2> steps{};
    for (int axis = 0; axis < 2; ++axis)
      steps[axis] = {(cell[axis].low - at[axis]) * foot.speed[axis], (cell[axis].high - at[axis]) * foot.speed[axis]};
    double const lowest = leastOfQuadratic(foot.slope, {aa - slack, ab, bb - slack}, steps);
    if (!std::isfinite(lowest)) return std::nullopt;
    return std::sqrt(std::max(0.0, foot.height * foot.height + lowest));
  }

  /// The bounds of the net's derivatives over `cell`, those of the second order narrowed round their values in
  /// `frame`, the net's at `at`. On a frame of its own, so that the patch takes no room on the stack while the search
  /// evaluates the offset.
  [[gnu::noinline]] std::optional<BezierPatch::DerivativeBounds> derivativeBoundsOver(Cell const& cell,
                                                                                      KOVAPoint3D const& direction,
                                                                                      KOVAPoint2D const& at,
                                                                                      Gk_Flat3 const& frame) const {
    BezierPatch patch(_net);
    patch.extract(cell, View());
    std::optional<BezierPatch::DerivativeBounds> bounds = patch.derivativeBounds(direction);
    if (!bounds) return std::nullopt;
    // In the parameters of the cell's unit square, as the bounds are.
    double const uLength = cell[0].high - cell[0].low;
    double const vLength = cell[1].high - cell[1].low;
    bounds->narrowSecondAround(KOVAPoint2D((at[0] - cell[0].low) / uLength, (at[1] - cell[1].low) / vLength),
                               {frame.elem(2, 0) * (uLength * uLength), frame.elem(1, 1) * (uLength * vLength),
                                frame.elem(0, 2) * (vLength * vLength)},
                               direction);
    return bounds;
  }

  /// The parameters of the spans of `cell`, in the offset's, as a rectangle that does not fold.
  ParameterLimits spansOf(Cell const& cell) const {
    ParameterLimits spans;
    for (int axis = 0; axis < 2; ++axis) {
      Stretch const within = Stretch::of(_net.knotsAlong(axis), cell[axis].firstSpan, cell[axis].lastSpan);
      spans.span[axis] = Gk_Domain(within.low, within.high);
    }
    return _reference.toOffset(spans);
  }

  /// The foot below `start` within `limits`.
  Foot descendOver(KOVAPoint2D const& start, ParameterLimits const& limits) {
    _metered.beginDescent(limits, &limits == &_limits);
    Foot foot = descendToFoot(_metered, _target, start, limits);
    // From where a descent stalls in a curved valley, steps of the tangent plane close in on a point of the offset.
    if (!foot.isTarget() && !_metered.hasArrived()) {
      Foot const onward = firstOrderFoot(_metered, _target, foot.uv, limits, nullptr);
      if (onward.distance < foot.distance) foot = onward;
    }
    // A descent that came to a foot kept ends next to it.
    if (!_metered.hasArrived()) _metered.keep(foot);
    return foot;
  }

  /// Where the queue is full, the piece takes the place of the least promising one, if it promises more: along the
  /// sphere where the bounds are 0 there are more pieces than places, and the search goes on with the better ones.
  void push(Piece const& piece) {
    if (_queueSize < waiting) {
      _queue[_queueSize++] = piece;
      std::push_heap(_queue, _queue + _queueSize, later());
      return;
    }
    // The least promising piece is a leaf of the heap; the entries before a leaf make a heap of their own.
    Piece* const worst = std::max_element(_queue + _queueSize / 2, _queue + _queueSize,
                                          [&](Piece const& a, Piece const& b) { return isLater(b, a); });
    _isQueueWhole = false;
    if (!isLater(*worst, piece)) return;
    *worst = piece;
    std::push_heap(_queue, worst + 1, later());
  }

  Gk_OffsetSurface3 const& _offset;
  MeteredSurface _metered;
  NetReference const& _reference;
  Net const& _net;
  KOVAPoint3D const& _target;
  ParameterLimits const& _limits;  ///< Of the whole net, in the offset's parameters.
  Foot _best;
  Cell _bestCell{};  ///< The cell that the best foot came from.
  View _view;
  Piece* _queue = nullptr;
  int _queueSize = 0;
  int _pieces = 0;
  /// A bound beyond which cells are given up whatever the best foot: none at first, the search's rounding once it
  /// seeks only the target itself.
  double _ceiling = infinity;
  int _pieceBudget = searchPieces;  ///< The pieces that the search may halve.
  int _descents = 0;
  bool _mayBeOnIt;
  std::optional<Foot> _pendingBasin;  ///< A foot whose basin is yet to be proved.
  bool _isQueueWhole = true;          ///< Whether the queue has lost no cell for want of room.
  int _polesLeftOpen = 0;             ///< The poles, by `poleBit`, of cells given up with points that may be nearer.
  int _closeIns = 0;                  ///< The steps taken from near middles.
  double _closeInBelow = infinity;    ///< The distance below which a middle is near enough for them.
  std::array<Basin, maxBasins> _basins{};
  int _basinCount = 0;
  int _nextBasin = 0;
  /// The golden sections that follow a crease across the lines of the grid: to some 1e-5 of their distance, from
  /// where the steps close in.
  static constexpr int creaseSections = 24;
  /// The places of the net that the search for creases may look at, its ceiling, and those left.
  static constexpr int foldPlaces = 4096;
  int _foldPlacesLeft = foldPlaces;
  Crease _holdingCrease;  ///< The last crease whose fan gave the best foot.
  static constexpr int followedArcs = 4;
  std::array<Crease, followedArcs> _nearestArcs;  ///< The creases whose arcs passed nearest the target, nearest first.
  /// The stretch between two places of the grid that the search for creases is in: a crease that passes near is
  /// followed within it.
  std::array<double, 2> _foldStretch{};
};

/// The search on a frame of its own, so that its queue takes no room on the stack while the reference is inverted.
[[gnu::noinline]] KOVAPoint2D nearestOnOffset(Gk_OffsetSurface3 const& offset, NetReference const& reference,
                                              KOVAPoint3D const& target, Foot const& start, bool mayBeOnIt) {
  return OffsetSearch(offset, reference, target, start, mayBeOnIt).run();
}

/// The first answer kept to the net's rectangle. Beyond it, Newton's iteration runs onto the continuation of the end
/// spans, which is no part of the surface: an answer there is stuck to the rectangle and goes on from there within it,
/// as does the iteration from the reference's foot, and the nearer of the two stands.
Foot firstWithin(Gk_OffsetSurface3 const& offset, NetReference const& reference, KOVAPoint3D const& target,
                 KOVAPoint2D const& uv, KOVAPoint2D const& referenceFoot) {
  ParameterLimits const& limits = reference.limits;
  KOVAPoint2D const inside = limits.constrain(uv);
  // A periodic direction only folds, to the same point.
  bool const isOutside = (!limits.isPeriodic[0] && inside[0] != uv[0]) || (!limits.isPeriodic[1] && inside[1] != uv[1]);
  if (!isOutside) return {inside, offset.eval(inside, nullptr).DistanceTo(target)};
  Foot foot = newtonFoot(offset, target, inside, limits, nullptr);
  Foot const fromReference = newtonFoot(offset, target, limits.constrain(referenceFoot), limits, nullptr);
  if (fromReference.distance < foot.distance || !std::isfinite(foot.distance)) foot = fromReference;
  return foot;
}

}  // namespace

// With W = Pu × Pv, A = N · W and N' = (W' - N (N · W')) / A, A' = N · W' since N' lies across N, and so
//
//   N'' = (W'' - N (N · W'') - N' (N · W') - N (N' · W')) / A - N' (N · W') / A,
//
// each prime along its own parameter.
std::optional<std::array<KOVAPoint3D, 3>> offsetSecondDerivatives(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv,
                                                                  double distance) {
  std::array<KOVAPoint3D, 16> d;
  net.evalCartesian(uv, 3, d);
  auto const at = [&](int i, int j) -> KOVAPoint3D const& { return d[4 * i + j]; };
  KOVAPoint3D const w = cross(at(1, 0), at(0, 1));
  double const area = w.Length();
  if (!(area > 0) || !std::isfinite(area)) return std::nullopt;
  KOVAPoint3D const normal = w * (1 / area);
  KOVAPoint3D const wu = cross(at(2, 0), at(0, 1)) + cross(at(1, 0), at(1, 1));
  KOVAPoint3D const wv = cross(at(1, 1), at(0, 1)) + cross(at(1, 0), at(0, 2));
  KOVAPoint3D const wuu = cross(at(3, 0), at(0, 1)) + 2 * cross(at(2, 0), at(1, 1)) + cross(at(1, 0), at(2, 1));
  KOVAPoint3D const wuv = cross(at(2, 1), at(0, 1)) + cross(at(2, 0), at(0, 2)) + cross(at(1, 0), at(1, 2));
  KOVAPoint3D const wvv = cross(at(1, 2), at(0, 1)) + 2 * cross(at(1, 1), at(0, 2)) + cross(at(1, 0), at(0, 3));
  auto const turnOf = [&](KOVAPoint3D const& change) { return (change - normal * (normal * change)) / area; };
  KOVAPoint3D const nu = turnOf(wu);
  KOVAPoint3D const nv = turnOf(wv);
  // The second derivative of N along a and b, from W's along both, along a and along b, and N's along a and b.
  auto const bendOf = [&](KOVAPoint3D const& wab, KOVAPoint3D const& wa, KOVAPoint3D const& wb, KOVAPoint3D const& na,
                          KOVAPoint3D const& nb) {
    return turnOf(wab) - (nb * (normal * wa) + normal * (nb * wa) + na * (normal * wb)) / area;
  };
  return std::array<KOVAPoint3D, 3>{at(2, 0) + distance * bendOf(wuu, wu, wu, nu, nu),
                                    at(1, 1) + distance * bendOf(wuv, wu, wv, nu, nv),
                                    at(0, 2) + distance * bendOf(wvv, wv, wv, nv, nv)};
}

double leastOfQuadratic(KOVAPoint2D const& slope, std::array<double, 3> const& matrix,
                        std::array<std::array<double, 2>, 2> const& steps) {
  double const xx = matrix[0];
  double const xy = matrix[1];
  double const yy = matrix[2];
  if (!std::isfinite(slope[0] + slope[1] + xx + xy + yy + steps[0][0] + steps[0][1] + steps[1][0] + steps[1][1]))
    return std::numeric_limits<double>::quiet_NaN();
  auto const valueAt = [&](double x, double y) {
    return 2 * (slope[0] * x + slope[1] * y) + xx * x * x + 2 * xy * x * y + yy * y * y;
  };
  // At the corners; along each side where the form rises along it, at its least there; and inside where it is
  // positive, at its one stationary point. Terms that overflow leave a value that is no number, and no least.
  double least = 0;
  bool isNumber = true;
  auto const take = [&](double value) {
    isNumber = isNumber && !std::isnan(value);
    least = std::min(least, value);
  };
  for (int end = 0; end < 2; ++end) {
    double const x = steps[0][end];
    double const y = steps[1][end];
    take(valueAt(x, steps[1][0]));
    take(valueAt(x, steps[1][1]));
    if (yy > 0) take(valueAt(x, std::clamp(-(slope[1] + xy * x) / yy, steps[1][0], steps[1][1])));
    if (xx > 0) take(valueAt(std::clamp(-(slope[0] + xy * y) / xx, steps[0][0], steps[0][1]), y));
  }
  double const determinant = xx * yy - xy * xy;
  if (xx > 0 && determinant > 0) {
    double const x = (xy * slope[1] - yy * slope[0]) / determinant;
    double const y = (xy * slope[0] - xx * slope[1]) / determinant;
    if (steps[0][0] <= x && x <= steps[0][1] && steps[1][0] <= y && y <= steps[1][1]) take(valueAt(x, y));
  }
  return isNumber ? least : std::numeric_limits<double>::quiet_NaN();
}

KOVAPoint2D invertOnOffset(Gk_OffsetSurface3 const& offset, KOVAPoint3D target, Gk_Flat3* frame) {
  Gk_Surface3 const& reference = *offset.ReferenceSurface();
  std::optional<NetReference> const net = netReferenceOf(offset);
  // Through an offset of an offset, the foot on the innermost net, where the inner offset would search for its own.
  KOVAPoint2D foot;
  double footDistance = 0;
  if (net && net->isChain) {
    KOVAPoint2D const onNet = net->surface.invert(target, nullptr);
    foot = net->toOffset(onNet);
    footDistance = net->surface.eval(onNet, nullptr).DistanceTo(target);
  } else {
    foot = reference.invert(target, nullptr);
    if (net) footDistance = reference.eval(foot, nullptr).DistanceTo(target);
  }
  KOVAPoint2D uv = offset.invertNewton(target, nullptr, foot);
  if (net) {
    Foot const first = firstWithin(offset, *net, target, uv, foot);
    uv = first.uv;
    if (!(first.distance <= exactEnough) && std::isfinite(first.distance) && isSearchable(net->surface.net())) {
      // No point of the offset comes nearer than the reference's nearest point less the distance; an answer that
      // does, as beyond the offset on the side away from the reference, is the nearest, as far as the reference's
      // own search finds its nearest point.
      double const least = footDistance - net->reach;
      // Each point of the offset lies at the distance from the reference's point under it, and so no farther than
      // that from the reference's nearest point.
      bool const mayBeOnIt = !(least > Gk_Def::FuzzPos / 2);
      if (!(first.distance <= least + Gk_Def::FuzzPos / 2))
        uv = nearestOnOffset(offset, *net, target, first, mayBeOnIt);
    }
  }
  if (frame) {
    if (frame->uSize() != newtonFrameSize) *frame = Gk_Flat3(newtonFrameSize);
    offset.eval(uv, frame);
  }
  return uv;
}

}  // namespace kova
