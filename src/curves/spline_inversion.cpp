#include "curves/spline_inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "kova/algorithms/search/KOVABSplineUtil.h"
#include "kova/base/KOVAScratch.h"

#include "foundation/basis_kernel.h"
#include "foundation/basis_triangle.h"
#include "foundation/bezier_piece.h"
#include "foundation/blending.h"
#include "foundation/polygon_location.h"
#include "foundation/quotient_rule.h"

namespace kova {
namespace {

/// The control points of a curve piece, which lies in their convex hull.
template <int Dim>
using Hull = std::span<KOVAWeightPointOf<Dim> const>;

/// Whether the curve piece that `hull` controls is so small that any of its points will do as the answer. Where a
/// weight is not positive the piece leaves the hull, out to where the weight vanishes, however close its points lie.
template <int Dim>
bool isSpeck(Hull<Dim> hull) {
  return std::all_of(hull.begin(), hull.end(), [&](KOVAWeightPointOf<Dim> const& control) {
    return control.GetWeight() > 0 && control.IsWithinTolerance(hull.front(), Gk_Def::FuzzPos / 4);
  });
}

/// Whether a parameter is one of the curve's own, not one of the continuation of an open end.
template <int Dim>
bool isOnDomain(KOVABSplineDefOf<Dim> const& curve, double t) {
  return curve.isPeriodic() ? std::isfinite(t) : curve.domain().isContained(t);
}

/// De Casteljau's algorithm at `share`, in place: the `p` + 1 Bezier coefficients become those of the part of the
/// polynomial before it, or after it. The degree is an `int` or a `Fixed` one.
template <class Degree, class Value>
void keepBefore(Degree p, Value* coefficients, double share) {
  for (int level = 1; level <= p; ++level)
    for (int j = p; j >= level; --j)
      coefficients[j] = coefficients[j - 1] + share * (coefficients[j] - coefficients[j - 1]);
}

template <class Degree, class Value>
void keepAfter(Degree p, Value* coefficients, double share) {
  for (int level = 1; level <= p; ++level)
    for (int j = 0; j + level <= p; ++j) coefficients[j] += share * (coefficients[j + 1] - coefficients[j]);
}

/// The highest degree whose cuts are unrolled.
inline constexpr int highestUnrolledCut = 15;

/// Turns the Bezier coefficients of a polynomial of degree `p` on [0, 1] into those of the same polynomial on [`low`,
/// `high`], which may lie outside it, by two cuts. The first keeps the longer of [`low`, 1] and [0, `high`], so that
/// the second cuts at a share within [0, 1].
template <class Value>
void restrictBezier(int p, Value* coefficients, double low, double high) {
  auto const restrict = [&](auto degree) {
    if (std::abs(1 - low) >= std::abs(high)) {
      keepAfter(degree, coefficients, low);
      keepBefore(degree, coefficients, (high - low) / (1 - low));
    } else {
      keepBefore(degree, coefficients, high);
      keepAfter(degree, coefficients, low / high);
    }
    return true;
  };
  if (!withFixedDegree<highestUnrolledCut>(p, restrict)) restrict(p);
}

/// A foot with its distance from the point.
template <int Dim>
struct Candidate {
  CurveFoot<Dim> foot;
  double gap = std::numeric_limits<double>::infinity();
};

/// A stretch of one span that is still to be searched, with a lower bound of its distance from the point. Made whole
/// where it is made, so that the room of a queue is left as it is until a piece takes it.
struct Piece {
  double floor;
  double low;
  double high;
  int first;          ///< The first of the span's control points.
  bool isWeightless;  ///< Whether a Bezier weight of the piece is not positive.

  /// The order of a queue that gives the piece with the least floor first, and those without one last; of two with one
  /// floor, the shorter, so that where many reach the point, as where it lies on the curve, one is followed down.
  friend bool operator<(Piece const& a, Piece const& b) {
    return std::pair(rank(a), a.high - a.low) > std::pair(rank(b), b.high - b.low);
  }

  static double rank(Piece const& piece) {
    return piece.floor < 0 ? std::numeric_limits<double>::infinity() : piece.floor;
  }
};

/// The jets and points of a curve, as its evaluations give them. Beyond its knots, by more than their tolerance, no
/// knot moves to the parameter, so that the supports of the basis of an end span do not depend on it: their
/// reciprocals are taken once for each end, where parameters lie beyond it.
template <int Dim>
class CurveJets {
 public:
  explicit CurveJets(KOVABSplineDefOf<Dim> const& curve) : _curve(curve) {}

  /// The curve's jet at `t`, as `evalCartesian` gives it.
  void evaluate(double t, Jet<Dim>& jet) const {
    if (!isOutside(t) || !evaluateBeyondKnots(t, jet)) _curve.evalCartesian(principalParam(_curve, t), jet);
  }

  /// The reciprocals of the supports in the triangle of the basis of the end span whose control points start at
  /// `first`, where they have been taken for parameters beyond an end, in the layout of `reciprocalAt`; null where
  /// they have not.
  double const* reciprocalsOf(int first) const {
    for (EndBasis const& end : _ends)
      if (end.firstPoint >= 0 && end.firstPoint == first) return end.inverse.data();
    return nullptr;
  }

  /// The curve's point alone at `t`, as `evalCartesian` gives it without derivatives: from the coordinates as they
  /// stand.
  void evaluatePoint(double t, KOVAPointOf<Dim>& point) const {
    if (!isOutside(t) || !evaluatePointBeyondKnots(t, point)) _curve.evalCartesian(t, std::span(&point, 1));
  }

 private:
  /// Whether `t` lies outside the knots. Most parameters lie within them, and are told so first.
  bool isOutside(double t) const {
    std::span<double const> const flat = _curve.knots().flatKnots();
    return !flat.empty() && (t < flat.front() || t > flat.back());
  }

  /// The reciprocals and terms of the end beyond which `t` lies by more than the knots' tolerance, taken where they
  /// are not yet; null where it does not lie there.
  struct EndBasis;
  EndBasis* endBeyond(double t) const {
    int const p = _curve.degree();
    Gk_Partition const& knots = _curve.knots();
    std::span<double const> const flat = knots.flatKnots();
    if (_curve.isPeriodic() || p < 1 || p > highestEndDegree || knots.n_knots() < 2 * p || flat.empty()) return nullptr;
    double const tolerance = knots.tolerance();
    bool const isLow = t < flat.front() && !(flat.front() - t <= tolerance);
    bool const isHigh = t > flat.back() && !(t - flat.back() <= tolerance);
    if (!isLow && !isHigh) return nullptr;
    EndBasis& end = _ends[isHigh ? 1 : 0];
    // They cost no more divisions than one evaluation of the triangle as it comes.
    if (end.firstPoint < 0) {
      // Beyond the knots every parameter has the same first point, and so the same origin and terms.
      end.firstPoint = Basis<Fixed<0>>(knots, t, Fixed<0>()).firstPoint();
      double const* const knot = flat.data() + end.firstPoint + p - 1;
      for (int j = 1; j <= p; ++j)
        for (int i = 1; i <= j; ++i) end.inverse[reciprocalAt(j, i)] = 1 / (knot[i] - knot[i - j]);
      end.fits = end.firstPoint + p + 1 <= _curve.controlPoints().size();
      if (end.fits) {
        end.origin = originAt(_curve.controlPoint(end.firstPoint));
        for (int i = 0; i <= p; ++i)
          end.terms[i] = movedBy<Dim>(end.origin, _curve.controlPoints()[end.firstPoint + i]);
      }
    }
    return &end;
  }

  /// The point alone of an end span's polynomial at `t`, where `t` lies beyond the knots by more than their
  /// tolerance. False where it does not lie there.
  [[gnu::noinline]] bool evaluatePointBeyondKnots(double t, KOVAPointOf<Dim>& point) const {
    EndBasis const* const end = endBeyond(t);
    if (!end) return false;
    int const p = _curve.degree();
    double const* const knot = _curve.knots().flatKnots().data() + end->firstPoint + p - 1;
    std::array<double, highestEndDegree + 1> values;
    withFixedDegree<highestEndDegree>(p, [&](auto degree) {
      fillTriangleWith([knot](int i) { return knot[i]; },
                       [&inverse = end->inverse](int j, int i) { return inverse[reciprocalAt(j, i)]; }, t, degree,
                       Fixed<0>(), values.data());
      return true;
    });
    // The sum as `writeBlend` makes it of the bare components, the first term in place of a zero.
    Homogeneous<Dim> sum{};
    if (end->fits) {
      KOVAWeightPointOf<Dim> const* const points = _curve.controlPoints().data() + end->firstPoint;
      assign(sum, values[0], bare(points[0]));
      for (int i = 1; i <= p; ++i) accumulate(sum, values[i], bare(points[i]));
    }
    curveQuotients(&sum, Fixed<0>(), &point);
    return true;
  }

  /// The jet of an end span's polynomial at `t`, as `evalCartesian` gives it, where `t` lies beyond the knots by more
  /// than their tolerance. False where it does not lie there.
  [[gnu::noinline]] bool evaluateBeyondKnots(double t, Jet<Dim>& jet) const {
    EndBasis const* const found = endBeyond(t);
    if (!found) return false;
    EndBasis const& end = *found;
    int const p = _curve.degree();
    double const* const knot = _curve.knots().flatKnots().data() + end.firstPoint + p - 1;
    Fixed<2> const order;
    Terms<Dim, roomFor<Fixed<2>>, Fixed<2>> sums(order + 1);
    std::fill(sums.begin(), sums.end(), Homogeneous<Dim>{});
    // With a degree that the compiler knows, the sums are unrolled.
    withFixedDegree<highestEndDegree>(p, [&](auto degree) {
      std::array<double, (highestEndDegree + 1) * (order + 1)> values;
      fillTriangleWith([knot](int i) { return knot[i]; },
                       [&inverse = end.inverse](int j, int i) { return inverse[reciprocalAt(j, i)]; }, t, degree, order,
                       values.data());
      if (!end.fits) return true;
      // The sums as `writeBlend` makes them, the first term in place of a zero.
      auto const basis = [&](int k, int i) { return values[i * (order + 1) + k]; };
      for (int k = 0; k <= order; ++k) assign(sums[k], basis(k, 0), end.terms[0]);
      for (int i = 1; i <= degree; ++i)
        for (int k = 0; k <= order; ++k) accumulate(sums[k], basis(k, i), end.terms[i]);
      return true;
    });
    curveQuotients(sums.data(), order, jet.data());
    addOrigin(jet.front(), end.fits ? end.origin : Origin<Dim>{});
    return true;
  }

  /// The place of the reciprocal of the support of function i − 1 at level j of the triangle.
  static constexpr int reciprocalAt(int j, int i) { return j * (j - 1) / 2 + i - 1; }

  /// The highest degree whose end spans are evaluated beyond the knots with reciprocals taken once.
  static constexpr int highestEndDegree = 12;

  /// The reciprocals of the supports of an end span's basis beyond the knots; with the origin that its points are
  /// measured from and those points as terms of the sums, where the curve has them all.
  struct EndBasis {
    int firstPoint = -1;  ///< Negative until they are taken.
    bool fits = false;
    std::array<double, reciprocalAt(highestEndDegree, highestEndDegree) + 1> inverse;
    Origin<Dim> origin;
    std::array<Homogeneous<Dim>, highestEndDegree + 1> terms;
  };

  KOVABSplineDefOf<Dim> const& _curve;
  mutable std::array<EndBasis, 2> _ends;  ///< Beyond the low and the high end of the knots.
};

/// Finds the nearest point of the curve by branch and bound, where the first foot missed the point or may not be the
/// nearest one.
///
/// A piece of the curve lies in the convex hull of its Bezier points where their weights are positive, so the
/// distance from the point to a box around them bounds the distance to the piece from below. Pieces are taken in the
/// order of that bound; a piece whose bound is no less than the best distance found, less `slack`, cannot hold a
/// nearer point and is dropped, and the others are halved. Where the point of a piece's middle is nearer than the best,
/// Newton's iteration goes on from there. The box is taken in the frame of the best foot, whose first axis points from
/// the point to that foot, so that next to the foot a piece is dropped once its bend is below the slack.
///
/// Each start is a candidate as well as the foot that it leads to, and so are the ends of the domain: on a curve whose
/// speed nearly vanishes, Newton's steps can lead far onto a continuation, where rounding leaves nothing of the curve.
template <int Dim>
class SpanSearch {
 public:
  SpanSearch(KOVABSplineDefOf<Dim> const& curve, CurveJets<Dim> const& jets, KOVAPointOf<Dim> const& point)
      : _curve(curve),
        _jets(jets),
        _point(point),
        _domain(curve.domain()),
        _isPeriodic(curve.isPeriodic()),
        _piece(curve.degree() + 1),
        _span(curve.degree() + 1),
        _endSpans(findEndSpans()) {
    for (int k = 0; k < Dim; ++k) _frame[k][k] = 1;
    _slack = std::max(Gk_Def::FuzzPos / 4, roundingSlack * std::numeric_limits<double>::epsilon() * point.Length());
  }

  /// The foot within `FuzzPos` of the point with a parameter of the curve, if there is one; otherwise the nearest
  /// candidate.
  CurveFoot<Dim> run(LocalRun<Dim> const& initial) {
    _initial = &initial;
    CurveFoot<Dim> const& first = initial.foot;
    double const start = initial.start;
    consider(first);
    if (!isFound() && isOnDomain(first.t) && isCutShort(first)) consider(localFoot(_curve, _point, first.t, 0));
    // The start's jet is the run's first: where it is no nearer than the best foot, no point alone there counts.
    if (!isFound() && initial.evaluations > 0 && isOnDomain(start)) {
      CurveFoot<Dim> const atStart = initial.startFoot();
      if (_point.DistanceTo(atStart.jet[0]) < _best.gap && isNearer(start)) consider(atStart);
    } else if (!isFound() && isNearer(start)) {
      consider(footOf(start));
    }
    // An end that is the start has been weighed with it.
    Gk_Domain const domain = _curve.domain();
    for (double const t : {domain.low(), domain.high()})
      if (!isFound() && t != start && isEndNearer(t)) consider(footOf(t));

    int const p = _curve.degree();
    int const pointCount = std::min(_curve.controlPoints().size(), _curve.knots().pointCount());
    auto const pointAt = [points = _curve.controlPoints().data()](int i) -> auto const& { return points[i]; };
    // An open curve's domain may lie inside its knots: only its own spans are searched.
    auto const [lowSpan, highSpan] = endSpans();
    int const lastSpan = _isPeriodic ? pointCount - 1 - p : highSpan;
    for (int first = _isPeriodic ? 0 : lowSpan; first <= lastSpan && !isFound(); ++first) {
      first = std::max(first, endOfFarRun(first, pointCount, pointAt, _point, reach()) - p);
      if (first <= lastSpan) queueSpan(first);
    }
    searchQueued();
    // A continuation only counts where it is nearer than the best foot of the domain, so it is searched after that
    // one, each end with pieces of its own, so that a foot beyond one end that is hard to close in on leaves the
    // other end its search.
    for (auto const& [first, side] : {std::pair{lowSpan, -1.0}, std::pair{highSpan, 1.0}}) {
      if (_curve.isPeriodic() || isFound() || pointCount <= p) break;
      _piecesLeft = maxContinuationPieces;
      _startsLeft = maxNewtonStarts;
      _evaluationsLeft = maxStartEvaluations;
      queueContinuation(first, side);
      searchQueued();
    }
    // Only a point off the curve may go to a continuation, and only where that is clearly nearer: far out, rounding
    // leaves little of a curve whose speed nearly vanishes.
    return isFound() || !(_beyond.gap < _best.gap - Gk_Def::FuzzPos) ? _best.foot : _beyond.foot;
  }

 private:
  void searchQueued() {
    while (_queued > 0 && !isFound()) {
      std::pop_heap(_queue.begin(), _queue.begin() + _queued);
      Piece const piece = _queue[--_queued];
      if (isWorthSearching(piece)) halve(piece);
    }
    _queued = 0;
  }

  /// Whether the budget lets `piece` be halved, and spends it. Past `maxPiecesAnInversion`, a piece that may touch the
  /// point is still halved, so that a point of the curve is found.
  bool mayHalve(Piece const& piece) {
    if (--_piecesLeft >= 0) return true;
    return !isBeyond(piece) && 0 <= piece.floor && piece.floor <= Gk_Def::FuzzPos / 2 && --_touchingLeft >= 0;
  }

  /// The highest degree whose continuation is checked; beyond it no continuation counts.
  static constexpr int maxCarefulDegree = 31;
  /// Room for pieces in the queue; beyond it a piece is searched at once, depth first.
  static constexpr int queueRoom = 64;
  /// The slack of the bound, in rounding errors of the point's coordinates, where those exceed a share of `FuzzPos`.
  static constexpr double roundingSlack = 8;

  bool isFound() const { return _best.gap <= Gk_Def::FuzzPos; }

  /// `isOnDomain`, with the domain that the search keeps.
  bool isOnDomain(double t) const { return _isPeriodic ? std::isfinite(t) : _domain.isContained(t); }

  /// The distance within which the curve may still hold a point nearer than the best foot.
  double reach() const { return std::max(Gk_Def::FuzzPos, _best.gap - _slack); }

  /// Whether `piece` may hold a point nearer than the best foot: on a continuation, nearer than the best foot of the
  /// domain by `FuzzPos`.
  bool isWorthSearching(Piece const& piece) const {
    if (!isBeyond(piece)) return piece.floor < reach();
    // Round a place where the weight vanishes the pieces have no bound. Beyond it lies another branch, which is not
    // searched: pieces that start past it are dropped. One that starts before it is halved like any other, since the
    // curve runs fastest, and so lies beside most points, just before such a place.
    double const nearEnd = piece.high <= _domain.low() ? piece.high : piece.low;
    bool const isAtEnd = nearEnd == _domain.low() || nearEnd == _domain.high();
    if (piece.isWeightless && !isAtEnd && !keepsItsWeight(nearEnd)) return false;
    return piece.floor < continuationReach();
  }

  /// The distance within which a continuation may still hold a foot that counts: nearer than the best foot of the
  /// domain by `FuzzPos`, and, once it holds one, nearer than that one, less the slack. A foot that does not count yet,
  /// as one that the first run came to before the domain was searched, bounds nothing: a nearer one may count.
  double continuationReach() const {
    double const counting = _best.gap - Gk_Def::FuzzPos;
    return _beyond.gap < counting ? _beyond.gap - _slack : counting;
  }

  /// How much farther than the nearest foot of the domain an end may lie from the point for its continuation to be
  /// searched.
  static constexpr double endShare = 1.0 / 64;

  bool isBeyond(Piece const& piece) const {
    return !_isPeriodic && (piece.high <= _domain.low() || piece.low >= _domain.high());
  }

  /// The distance below which a point of `piece` improves on the best foot.
  double bestGapFor(Piece const& piece) const { return isBeyond(piece) ? std::min(_best.gap, _beyond.gap) : _best.gap; }

  void consider(CurveFoot<Dim> const& foot) {
    double gap = _point.DistanceTo(foot.jet[0]);
    if (std::isnan(gap) || !std::isfinite(foot.t)) return;
    bool const isOwn = isOnDomain(foot.t);
    Candidate<Dim>& rival = isOwn ? _best : _beyond;
    if (!(gap < rival.gap)) return;
    if (!isOwn) {
      // A foot of a continuation counts only where it is clearly nearer than the best foot of the domain, and only as
      // near as the farthest of the points alone round it. The same foot again, as a run that repeats one leads to,
      // has the same points and counts no nearer.
      if (!(gap < _best.gap - Gk_Def::FuzzPos) || (std::isfinite(rival.gap) && foot.t == rival.foot.t)) return;
      // Nor does one that did not count before: the rival only comes nearer.
      if (std::ranges::find(_discarded, foot.t) != _discarded.end()) return;
      // Each of those points is evaluated only while the foot still counts.
      std::array<KOVAPointOf<Dim>, 3> alone;
      std::array<double, 3> const parameters = parametersAround(foot.t);
      for (int k = 0; k < 3; ++k) {
        _jets.evaluatePoint(parameters[k], alone[k]);
        gap = std::max(gap, _point.DistanceTo(alone[k]));
        if (!(gap < rival.gap)) return discard(foot.t);
      }
      if (!isTrueContinuation(foot, alone)) return discard(foot.t);
    }
    rival = {foot, gap};
    if (isOwn) alignFrame();
  }

  /// Keeps `t` among the parameters of the last feet of a continuation that did not count.
  void discard(double t) { _discarded[_discardedCount++ % _discarded.size()] = t; }

  /// Turns the frame of the boxes towards the best foot: the first axis from the point to the foot, the second along
  /// the tangent there where it has one.
  void alignFrame() {
    KOVAPointOf<Dim> const towards = _best.foot.jet[0] - _point;
    if (!(_best.gap > 0) || !std::isfinite(_best.gap)) return;
    std::array<KOVAPointOf<Dim>, Dim> frame;
    frame[0] = towards / _best.gap;
    int filled = 1;
    auto const add = [&](KOVAPointOf<Dim> candidate, double least) {
      if (filled == Dim) return;
      double const size = candidate.Length();
      if (!(size > 0) || !std::isfinite(size)) return;
      candidate = candidate / size;
      for (int k = 0; k < filled; ++k) candidate = candidate - (candidate * frame[k]) * frame[k];
      double const left = candidate.Length();
      if (left > least) frame[filled++] = candidate / left;
    };
    add(_best.foot.jet[1], 1e-3);
    for (int k = 0; k < Dim; ++k) {
      KOVAPointOf<Dim> axis;
      axis[k] = 1;
      add(axis, 0.5);
    }
    if (filled == Dim) _frame = frame;
  }

  /// A lower bound of the distance from the point to the curve piece that `hull` controls: the distance to the box of
  /// its control points in the frame. Where a weight is not positive there is none, and it is −1.
  double floorOf(Hull<Dim> hull) const {
    std::array<double, Dim> least;
    std::array<double, Dim> most;
    least.fill(infinity);
    most.fill(-infinity);
    for (KOVAWeightPointOf<Dim> const& control : hull) {
      double const weight = control.GetWeight();
      if (!(weight > 0)) return noFloor;
      // Most curves are polynomials, whose unit weights leave the coordinates as they are.
      KOVAPointOf<Dim> const weighted = control.GetWeightedCoords();
      KOVAPointOf<Dim> const offset = (weight == 1 ? weighted : weighted / weight) - _point;
      for (int k = 0; k < Dim; ++k) {
        double const along = offset * _frame[k];
        least[k] = std::min(least[k], along);
        most[k] = std::max(most[k], along);
      }
    }
    double squared = 0;
    for (int k = 0; k < Dim; ++k) squared += std::pow(std::max({0.0, least[k], -most[k]}), 2);
    return std::isnan(squared) ? noFloor : std::sqrt(squared);
  }

  static constexpr double noFloor = -1;

  /// Gives `piece`, which `hull` controls, its lower bound. On a continuation, where a Bezier weight is not positive,
  /// that of the part where the weight is: with H = w (C − P) and w the weight, |C − P| = |H| / w there, and |H| is no
  /// less than the distance from the origin to the box of H's Bezier points, w no more than the largest Bezier
  /// weight. Next to a place where the weight vanishes the curve runs off, and this bound with it.
  void bound(Piece& piece, Hull<Dim> hull) const {
    piece.floor = floorOf(hull);
    piece.isWeightless =
        std::any_of(hull.begin(), hull.end(), [](auto const& control) { return !(control.GetWeight() > 0); });
    if (!piece.isWeightless || !isBeyond(piece)) return;
    std::array<double, Dim> least;
    std::array<double, Dim> most;
    least.fill(infinity);
    most.fill(-infinity);
    double heaviest = 0;
    for (KOVAWeightPointOf<Dim> const& control : hull) {
      KOVAPointOf<Dim> const offset = control.GetWeightedCoords() - control.GetWeight() * _point;
      for (int k = 0; k < Dim; ++k) {
        double const along = offset * _frame[k];
        least[k] = std::min(least[k], along);
        most[k] = std::max(most[k], along);
      }
      heaviest = std::max(heaviest, control.GetWeight());
    }
    double squared = 0;
    for (int k = 0; k < Dim; ++k) squared += std::pow(std::max({0.0, least[k], -most[k]}), 2);
    double const floor = std::sqrt(squared) / heaviest;
    piece.floor = heaviest > 0 && std::isfinite(floor) ? floor : noFloor;
  }

  /// How the slope of the squared distance from the point may run over a piece of the curve.
  struct Slopes {
    int changes = 0;  ///< The most times that it can change its sign.
    int atLow = 0;    ///< Its sign at the start of the piece: 0 where rounding leaves it open.
    int atHigh = 0;   ///< Its sign at the end.
  };

  /// The highest degree whose pieces are settled by their slopes in working room on the stack, in double precision.
  static constexpr int maxStackSlopeDegree = 15;
  /// The highest degree whose pieces are settled by their slopes at all; those of a higher one are only halved. Above
  /// `maxStackSlopeDegree` the terms take room on the heap; above `maxDoubleSlopeDegree` they are taken in extended
  /// precision, since they are scaled by binomials that overflow a double from degree 340 on.
  static constexpr int maxSettledDegree = 1024;
  static constexpr int maxDoubleSlopeDegree = 256;

  /// The room for the terms of a piece of degree `p`: H and ΔH in each coordinate, w and Δw, H · H′, |H|², the slope,
  /// and three rows of binomials.
  static constexpr int slopeRoom(int p) {
    return Dim * (2 * p + 1) + (2 * p + 1) + 2 * p + (2 * p + 1) + 3 * p + 6 * p;
  }

  /// The Bernstein coefficients of H = w (C − P) and of w over a piece, and of their first differences, each times its
  /// binomial, so that a product's are sums of products; with the sizes that their rounding scales with. They lie in
  /// room of `slopeRoom(degree)` numbers.
  template <class Real>
  struct SlopeTerms {
    int degree = 0;
    std::array<Real*, Dim> h{};
    std::array<Real*, Dim> dh{};
    Real* w = nullptr;
    Real* dw = nullptr;
    Real* along = nullptr;                 ///< H · H′, of degree 2p − 1.
    Real* squared = nullptr;               ///< |H|², of degree 2p.
    Real* slope = nullptr;                 ///< G, of degree 3p − 1 at most.
    Real const* rowOfDegree = nullptr;     ///< The binomials of p.
    Real const* rowBelowDegree = nullptr;  ///< Of p − 1.
    Real* spareRow = nullptr;              ///< Room for the binomials of G's degree, where there is no table.
    double reach = 0;                      ///< The size of the coordinates that H is made of.
    double most = 0;                       ///< The largest |H|.
    double mostStep = 0;                   ///< The largest |ΔH|.
    double heaviest = 0;                   ///< The largest weight.
    double mostChange = 0;                 ///< The largest |Δw|.

    SlopeTerms(int p, Real* room) : degree(p) {
      for (int c = 0; c < Dim; ++c) h[c] = room, room += p + 1, dh[c] = room, room += p;
      w = room, room += p + 1;
      dw = room, room += p;
      along = room, room += 2 * p;
      squared = room, room += 2 * p + 1;
      slope = room, room += 3 * p;
      if (hasTable()) {
        rowOfDegree = tableRow<Real>(p);
        rowBelowDegree = tableRow<Real>(p - 1);
      } else {
        Real* const rowP = room;
        Real* const rowBelow = room + p + 1;
        binomialRow(p, rowP);
        binomialRow(p - 1, rowBelow);
        rowOfDegree = rowP;
        rowBelowDegree = rowBelow;
        spareRow = room + 2 * p + 1;
      }
    }

    /// Whether the binomials are those of the table.
    bool hasTable() const {
      if constexpr (std::is_same_v<Real, double>) return degree <= maxStackSlopeDegree;
      return false;
    }
  };

  /// The row of `n` in the table of binomials, for the terms that have one.
  template <class Real>
  static Real const* tableRow(int n) {
    if constexpr (std::is_same_v<Real, double>) return binomials[n].data();
    return nullptr;
  }

  /// The binomials of `n` over 0 to `n`, by their ratios.
  template <class Real>
  static void binomialRow(int n, Real* row) {
    row[0] = 1;
    for (int k = 1; k <= n; ++k) row[k] = row[k - 1] * (n - k + 1) / k;
  }

  /// The terms of the piece that `hull` controls, of degree `p`, a `Fixed` one or the terms' own; false where a weight
  /// is not positive.
  template <class Real, class Degree>
  bool gatherSlopeTerms(Hull<Dim> const& hull, SlopeTerms<Real>& terms, Degree p) const {
    double const pointSize = _point.Length();
    for (int i = 0; i <= p; ++i) {
      double const weight = hull[i].GetWeight();
      if (!(weight > 0)) return false;
      KOVAPointOf<Dim> const weighted = hull[i].GetWeightedCoords();
      KOVAPointOf<Dim> const offset = weighted - weight * _point;
      for (int c = 0; c < Dim; ++c) terms.h[c][i] = offset[c];
      terms.w[i] = weight;
      terms.reach = std::max(terms.reach, weighted.Length() + weight * pointSize);
      terms.most = std::max(terms.most, offset.squaredLength());
      terms.heaviest = std::max(terms.heaviest, weight);
    }
    for (int j = 0; j < p; ++j) {
      double step = 0;
      for (int c = 0; c < Dim; ++c) {
        terms.dh[c][j] = terms.h[c][j + 1] - terms.h[c][j];
        step += static_cast<double>(terms.dh[c][j] * terms.dh[c][j]);
      }
      terms.dw[j] = terms.w[j + 1] - terms.w[j];
      terms.mostStep = std::max(terms.mostStep, step);
      terms.mostChange = std::max(terms.mostChange, std::abs(static_cast<double>(terms.dw[j])));
    }
    terms.most = std::sqrt(terms.most);
    terms.mostStep = std::sqrt(terms.mostStep);
    for (int i = 0; i <= p; ++i) {
      for (int c = 0; c < Dim; ++c) terms.h[c][i] *= terms.rowOfDegree[i];
      terms.w[i] *= terms.rowOfDegree[i];
    }
    for (int j = 0; j < p; ++j) {
      for (int c = 0; c < Dim; ++c) terms.dh[c][j] *= terms.rowBelowDegree[j];
      terms.dw[j] *= terms.rowBelowDegree[j];
    }
    return true;
  }

  /// Writes the Bernstein coefficients, times their binomials, of G = w (H · H′) − w′ |H|², or of H · H′ alone where
  /// the weights do not change, into `terms.slope`, and returns G's degree.
  template <class Real, class Degree>
  static int slopeCoefficients(SlopeTerms<Real>& terms, Degree p) {
    std::fill_n(terms.along, 2 * p, Real{0});
    for (int c = 0; c < Dim; ++c)
      for (int i = 0; i <= p; ++i)
        for (int j = 0; j < p; ++j) terms.along[i + j] += terms.h[c][i] * terms.dh[c][j];
    if (terms.mostChange == 0) {
      std::copy_n(terms.along, 2 * p, terms.slope);
      return 2 * p - 1;
    }
    std::fill_n(terms.squared, 2 * p + 1, Real{0});
    for (int c = 0; c < Dim; ++c)
      for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= p; ++j) terms.squared[i + j] += terms.h[c][i] * terms.h[c][j];
    std::fill_n(terms.slope, 3 * p, Real{0});
    for (int i = 0; i <= p; ++i)
      for (int k = 0; k < 2 * p; ++k) terms.slope[i + k] += terms.w[i] * terms.along[k];
    for (int j = 0; j < p; ++j)
      for (int k = 0; k <= 2 * p; ++k) terms.slope[j + k] -= terms.dw[j] * terms.squared[k];
    return 3 * p - 1;
  }

  /// How often Bernstein coefficients (times their binomials, `row`) of the given degree change their sign, and their
  /// signs at the ends. A coefficient within `noise` times its binomial may have either sign.
  template <class Real>
  static Slopes signChangesOf(Real const* coefficients, Real const* row, int degree, double noise) {
    Slopes slopes;
    int last = 0;
    int open = 0;
    for (int k = 0; k <= degree; ++k) {
      Real const rounding = noise * row[k];
      int const sign = coefficients[k] > rounding ? 1 : coefficients[k] < -rounding ? -1 : 0;
      if (k == 0) slopes.atLow = sign;
      if (k == degree) slopes.atHigh = sign;
      if (sign == 0) {
        ++open;
        continue;
      }
      // Between two signs, `open` unknown ones make as many changes more, or one less, to keep the parity.
      bool const isChange = last != 0 && sign != last;
      slopes.changes += last == 0 ? open : (open + 1 - isChange) % 2 == 0 ? open + 1 : open;
      if (slopes.changes > 1) return slopes;
      last = sign;
      open = 0;
    }
    if (last == 0) return unsettledSlopes;
    slopes.changes += open;
    return slopes;
  }

  static constexpr Slopes unsettledSlopes{std::numeric_limits<int>::max(), 0, 0};

  /// How the slope of the squared distance runs over the piece that `hull` controls. With H the homogeneous
  /// coordinates of C − P and w the weight, the slope has the sign of G = w (H · H′) − w′ |H|², a polynomial whose
  /// Bernstein coefficients, products of those of H and w, change their sign at least as often as it does. A
  /// coefficient within the rounding of its terms may have either sign. The test costs about as much as an evaluation
  /// with two derivatives, at any degree, and does not depend on how far the point lies.
  Slopes slopesOver(Hull<Dim> hull) const {
    int const p = static_cast<int>(hull.size()) - 1;
    if (p > maxSettledDegree || p < 1) return unsettledSlopes;
    if (p <= maxStackSlopeDegree) {
      // With a degree that the compiler knows, the products are unrolled.
      std::array<double, slopeRoom(maxStackSlopeDegree)> room;
      Slopes slopes;
      withFixedDegree<maxStackSlopeDegree>(p, [&](auto degree) {
        slopes = slopesWith(hull, SlopeTerms<double>(p, room.data()), degree);
        return true;
      });
      return slopes;
    }
    if (p <= maxDoubleSlopeDegree) {
      std::vector<double> room(slopeRoom(p));
      return slopesWith(hull, SlopeTerms<double>(p, room.data()), p);
    }
    std::vector<long double> room(slopeRoom(p));
    return slopesWith(hull, SlopeTerms<long double>(p, room.data()), p);
  }

  template <class Real, class Degree>
  Slopes slopesWith(Hull<Dim> hull, SlopeTerms<Real>&& terms, Degree p) const {
    if (!gatherSlopeTerms(hull, terms, p)) return unsettledSlopes;
    int const degree = slopeCoefficients(terms, p);
    Real const* row = terms.spareRow;
    if (terms.hasTable())
      row = tableRow<Real>(degree);
    else
      binomialRow(degree, terms.spareRow);
    // Each coefficient is a weighted mean of products of the terms, so its rounding is a few of theirs.
    double const weight = terms.mostChange == 0 ? 1 : terms.heaviest;
    double const noise = 8 * (degree + Dim) * std::numeric_limits<double>::epsilon() *
                         (weight * (terms.reach * (terms.most + terms.mostStep) + terms.most * terms.mostStep) +
                          terms.mostChange * terms.most * (terms.reach + terms.most));
    return signChangesOf<Real>(terms.slope, row, degree, noise);
  }

  /// The binomials up to the degree of the slope of the squared distance on the stack, row by row.
  static constexpr auto binomials = [] {
    std::array<std::array<double, 3 * maxStackSlopeDegree>, 3 * maxStackSlopeDegree> table{};
    for (int n = 0; n < 3 * maxStackSlopeDegree; ++n) {
      table[n][0] = 1;
      for (int k = 1; k <= n; ++k) table[n][k] = table[n - 1][k - 1] + (k < n ? table[n - 1][k] : 0);
    }
    return table;
  }();

  /// Whether `piece`, which `hull` controls, holds no point nearer than those that are now tried: where the slope of
  /// the squared distance changes its sign at most once over it, the piece's nearest point is one of its ends, or the
  /// one place where the slope turns from falling to rising. Where rounding leaves the sign at an end open, the slope
  /// may fall from the start or rise to the end all the same, and the piece may hold that place: far from the point
  /// the slope near a foot is lost in the rounding of terms that grow with the square of the distance, while the
  /// point there may still lie nearer by far more than rounding.
  bool isSettled(Hull<Dim> hull, Piece const& piece) {
    Slopes const slopes = slopesOver(hull);
    if (slopes.changes > 1) return false;
    // On a continuation the distance may go on falling past the last piece that is searched, so Newton's iteration
    // goes on from an end there.
    auto const tryEnd = [&](double t) { isBeyond(piece) ? tryFrom(t) : consider(footOf(t)); };
    if (_point.DistanceTo(hull.front().GetCoords()) < bestGapFor(piece)) tryEnd(piece.low);
    if (_point.DistanceTo(hull.back().GetCoords()) < bestGapFor(piece)) tryEnd(piece.high);
    if (slopes.atLow <= 0 && slopes.atHigh >= 0 && !holdsItsValley(piece)) consider(valleyFoot(piece));
    return true;
  }

  /// Whether the best foot on the side of `piece` lies inside it, where Newton's iteration has come to rest at the
  /// bottom of a valley: then it is the one place in the piece where the slope of the squared distance changes its
  /// sign. That place lies within the piece, for the slope falls at its start and rises at its end, or may where
  /// rounding leaves a sign open; a foot at an end, as where Newton's iteration stops at a knot across which the curve
  /// bends, is not it. Nor is one where the damped step is only short because the curve bends hard, as on a tiny
  /// rational curve: its slope then still leads to the valley, which may lie far off.
  bool holdsItsValley(Piece const& piece) const {
    CurveFoot<Dim> const& foot = (isBeyond(piece) ? _beyond : _best).foot;
    double const t = principalParam(_curve, foot.t);
    // Newton's iteration takes no step where the speed is below `FuzzReal`: a foot there is only a point.
    return piece.low < t && t < piece.high && foot.jet[1].Length() > Gk_Def::FuzzReal && !isCutShort(foot) &&
           valleyStep(foot.jet).isAtBottom;
  }

  /// The slope of the squared distance at a jet and its bend, taken with its sign, from which Newton's step goes
  /// towards the bottom of a valley; and whether that step would still bring the point nearer.
  struct ValleyStep {
    double slope;     ///< Of the squared distance, halved.
    double bend;      ///< Its change, halved.
    bool isAtBottom;  ///< Whether the step would bring the point no nearer than rounding tells.
  };

  ValleyStep valleyStep(Jet<Dim> const& jet) const {
    auto const& [position, tangent, acceleration] = jet;
    KOVAPointOf<Dim> const offset = position - _point;
    double const slope = offset * tangent;
    double const bend = tangent.squaredLength() + offset * acceleration;
    // The step lowers the squared distance by about slope² / (2 bend).
    double const gain = bend > 0 ? slope * slope / (2 * bend) : infinity;
    double const rounding = 2 * std::numeric_limits<double>::epsilon() * _point.Length();
    return {slope, bend, slope == 0 || gain <= 2 * std::sqrt(offset.squaredLength()) * rounding};
  }

  /// The foot in `piece` where the slope of the squared distance, which falls at its start and rises at its end, or
  /// may where rounding leaves a sign open, changes its sign once: Newton's iteration, kept within the bracket round it
  /// by halving it where a step leaves it, until the next step would bring the point no nearer than rounding tells.
  /// Where the curve nearly stops, a step that moves the point by little may still bring it nearer by more than that.
  /// Where the slope at an open end has the sign of the other, there is no such place, and the iteration closes in on
  /// that end.
  CurveFoot<Dim> valleyFoot(Piece const& piece) {
    double low = piece.low;
    double high = piece.high;
    Candidate<Dim> const& best = isBeyond(piece) ? _beyond : _best;
    double t = low < best.foot.t && best.foot.t < high ? best.foot.t : std::midpoint(low, high);
    CurveFoot<Dim> foot;
    for (int step = 0; step < valleySteps; ++step) {
      foot = footOf(t);
      auto const [slope, bend, isAtBottom] = valleyStep(foot.jet);
      (slope < 0 ? low : high) = t;
      double next = bend > 0 ? t - slope / bend : std::midpoint(low, high);
      if (!(low < next && next < high)) next = std::midpoint(low, high);
      if (isAtBottom || next == t) break;
      t = next;
    }
    return foot;
  }

  /// The most evaluations that close in on the foot of one piece.
  static constexpr int valleySteps = 64;

  /// Queues the span whose control points start at `first`, if it could hold a nearer point.
  void queueSpan(int first) {
    int const p = _curve.degree();
    double const* knot = _curve.knots().flatKnots().data() + first;
    Piece span{floorOf(Hull<Dim>(_curve.controlPoints().data() + first, p + 1)), knot[p - 1], knot[p], first, false};
    if (!(span.low < span.high) || !isWorthSearching(span)) return;
    // The Bezier points lie closer round the piece than the span's control points do.
    Hull<Dim> const hull = cut(first, span.low, span.high);
    span.floor = std::max(span.floor, floorOf(hull));
    if (isWorthSearching(span) && !isSettled(hull, span)) queue(span);
  }

  /// Queues the continuation of the end span at `first` over `continuationSpans` of its lengths, a length a piece, on
  /// the side `side`, if the point lies beyond that end, and the end is about as near to it as the nearest foot of the
  /// domain.
  void queueContinuation(int first, double side) {
    int const p = _curve.degree();
    double const* knot = _curve.knots().flatKnots().data() + first;
    double const low = knot[p - 1];
    double const high = knot[p];
    double const end = side < 0 ? low : high;
    // The end point lies in the box of the span's control points.
    double const near = (1 + endShare) * _best.gap + Gk_Def::FuzzPos;
    if (!(low < high) || !(floorOf(Hull<Dim>(_curve.controlPoints().data() + first, p + 1)) <= near)) return;
    // The point and tangent of a jet are those of an evaluation without the second derivative: where the first run
    // started at the end, its first jet serves; otherwise the end's jet, which Newton's iteration from it starts with.
    std::array<KOVAPointOf<Dim>, 2> jet;
    if (end == _initial->start && _initial->evaluations > 0 && isOnDomain(end)) {
      CurveFoot<Dim> const atStart = _initial->startFoot();
      jet = {atStart.jet[0], atStart.jet[1]};
    } else {
      Jet<Dim> const full = footOf(end).jet;
      jet = {full[0], full[1]};
    }
    if (!(_point.DistanceTo(jet[0]) <= near) || !(side * ((_point - jet[0]) * jet[1]) > 0)) return;
    // Newton's iteration from the end mostly finds the foot, however far out, and has a budget of its own; the
    // pieces, a span long each, prove it.
    _evaluationsLeft += 2 * maxNewtonSteps;
    tryFrom(end);
    // Where the far end of the last searched piece lies, whose rounding is only looked at once another piece would be
    // searched beyond it: past the last one it decides nothing.
    double lastSearchedEnd = infinity;
    for (int k = 0; k < continuationSpans; ++k) {
      double const near = end + side * k * (high - low);
      double const far = end + side * (k + 1) * (high - low);
      Piece piece{0, std::min(near, far), std::max(near, far), first, false};
      if (!(piece.low < piece.high)) return;
      bound(piece, cut(first, piece.low, piece.high));
      // Past the piece where the weight vanishes lies another branch; past the one where rounding leaves nothing of
      // the curve, the continuation no longer counts.
      if (isWorthSearching(piece)) {
        if (lastSearchedEnd != infinity && !isAboveRounding(lastSearchedEnd)) return;
        queue(piece);
        lastSearchedEnd = far;
      }
      if (piece.isWeightless && !keepsItsWeight(far)) return;
      if (k + 2 < continuationSpans && k < restChecks &&
          holdsNothingNearer(first, far, end + side * continuationSpans * (high - low)))
        return;
    }
  }

  /// How many times the search looks at the rest of a continuation at once, after its first pieces.
  static constexpr int restChecks = 2;

  /// Whether the continuation of the end span at `first` between `from` and `to` is proved to hold no point that
  /// would be searched: its Bezier points, whose weights must all be positive, lie farther than a continuation's
  /// piece must come, by more than their rounding. The Bezier points of each piece of the stretch lie in their convex
  /// hull, and so in their box.
  bool holdsNothingNearer(int first, double from, double to) {
    Piece rest{0, std::min(from, to), std::max(from, to), first, false};
    if (!(rest.low < rest.high)) return false;
    Hull<Dim> const hull = cut(first, rest.low, rest.high);
    double largest = _point.Length();
    for (KOVAWeightPointOf<Dim> const& control : hull) {
      if (!(control.GetWeight() > 0)) return false;
      largest = std::max(largest, control.GetCoords().Length());
    }
    double const rounding = 64 * (_curve.degree() + 1) * std::numeric_limits<double>::epsilon() * largest;
    double const floor = floorOf(hull);
    return floor - rounding >= continuationReach();
  }

  /// Whether the continuation's point at `t`, outside the domain, is more than rounding: whether it lies within
  /// `continuationRounding` of the point of an evaluation in greater precision.
  bool isAboveRounding(double t) const { return isTruePoint(t, footOf(t).jet[0]); }

  /// Whether `point`, the continuation's point at `t` as an evaluation gives it, lies within `continuationRounding` of
  /// the end span's polynomial there: surely so where a bound of its rounding is well below that, and otherwise where
  /// it lies that close to the point of an evaluation in greater precision.
  bool isTruePoint(double t, KOVAPointOf<Dim> const& point) const {
    return isSurelyTrue(t, point) || point.DistanceTo(carefulPointAt(t)) <= continuationRounding;
  }

  void queue(Piece const& piece) {
    if (_queued == queueRoom) return halve(piece);
    _queue[_queued++] = piece;
    std::push_heap(_queue.begin(), _queue.begin() + _queued);
  }

  /// The Bezier points of the piece of the span at `first` from `low` to `high`, in `_piece`.
  Hull<Dim> cut(int first, double low, double high) {
    int const p = _curve.degree();
    KOVAWeightPointOf<Dim> const* controls = _curve.controlPoints().data() + first;
    double const* knot = _curve.knots().flatKnots().data() + first;
    double const spanLow = knot[p - 1];
    double const spanHigh = knot[p];
    bool const isInside = spanLow <= low && high <= spanHigh;
    if (isInside) {
      std::copy(controls, controls + p + 1, _piece.begin());
      cutToBezier(p, knot, low, high,
                  [&](int i, int neighbour, double ratio) { _piece[i] += ratio * (_piece[neighbour] - _piece[i]); });
      return _piece.span();
    }
    // A piece of a continuation: the Bezier points of its end span are kept, for the next one.
    if (_continued != first) {
      std::copy(controls, controls + p + 1, _span.begin());
      cutToBezier(p, knot, spanLow, spanHigh,
                  [&](int i, int neighbour, double ratio) { _span[i] += ratio * (_span[neighbour] - _span[i]); });
      _continued = first;
    }
    std::copy(_span.begin(), _span.end(), _piece.begin());
    reparametrise(spanLow, spanHigh, low, high);
    return _piece.span();
  }

  /// Turns the Bezier points in `_piece`, of the polynomial on [`from`, `to`], into those of the same polynomial on
  /// [`low`, `high`].
  void reparametrise(double from, double to, double low, double high) {
    restrictBezier(_curve.degree(), _piece.data(), (low - from) / (to - from), (high - from) / (to - from));
  }

  /// Searches the two halves of `piece`.
  void halve(Piece const& piece) {
    if (!mayHalve(piece)) return;
    double const middle = std::midpoint(piece.low, piece.high);
    // On a fast curve even a step below the usual least one moves the point by more than `FuzzPos`.
    if (middle == piece.low || middle == piece.high) return tryFrom(middle, 0);
    std::array<Piece, 2> halves{Piece{0, piece.low, middle, piece.first, false},
                                Piece{0, middle, piece.high, piece.first, false}};
    std::array<bool, 2> isLeft{};
    for (int side = 0; side < 2; ++side) {
      Piece& half = halves[side];
      Hull<Dim> const hull = cut(half.first, half.low, half.high);
      // The last Bezier point of the first half is the curve's point at the middle.
      if (side == 0 && _point.DistanceTo(hull.back().GetCoords()) < bestGapFor(piece)) tryFrom(middle);
      bound(half, hull);
      if (!isWorthSearching(half) || isSettled(hull, half)) continue;
      if (isSpeck(hull)) {
        tryFrom(std::midpoint(half.low, half.high), 0);
        continue;
      }
      isLeft[side] = true;
    }
    for (int side = 0; side < 2; ++side)
      if (isLeft[side] && isWorthSearching(halves[side]) && !isFound()) queue(halves[side]);
  }

  /// Whether the continuation of an end span at `foot`, outside the domain, is more than rounding: its point must
  /// agree with the point that an evaluation in greater precision gives, and the point alone at the next parameter but
  /// one, the last of `alone`, must lie as far from it as the curve's speed takes it.
  bool isTrueContinuation(CurveFoot<Dim> const& foot, std::array<KOVAPointOf<Dim>, 3> const& alone) const {
    double const next = std::nextafter(std::nextafter(foot.t, infinity), infinity);
    // Each of the two points may be off by the rounding allowed. That test is the cheapest, and goes first.
    if (!(alone[2].DistanceTo(foot.jet[0]) <= 2 * (next - foot.t) * foot.jet[1].Length() + 2 * continuationRounding))
      return false;
    return keepsItsWeight(foot.t) && isTruePoint(foot.t, foot.jet[0]);
  }

  /// The first control points of the spans at the low and the high end of the domain, whose polynomials go on past
  /// it: where the knots go on beyond the domain, those are not the outermost spans.
  std::pair<int, int> endSpans() const { return _endSpans; }

  std::pair<int, int> findEndSpans() const {
    Gk_Partition const& knots = _curve.knots();
    int const p = _curve.degree();
    int const lastFirst = std::min(_curve.controlPoints().size(), knots.pointCount()) - 1 - p;
    int const low = knots.knotIndex(knots.begin()) + 1 - p;
    int const high = knots.knotIndex(knots.end() - 1) + 1 - p;
    return {std::clamp(low, 0, std::max(lastFirst, 0)), std::clamp(high, 0, std::max(lastFirst, 0))};
  }

  /// The end span at `t` outside the domain, with the p knots on each side of it.
  std::pair<int, double const*> endSpanAt(double t) const {
    auto const [low, high] = endSpans();
    int const first = t < _domain.low() ? low : high;
    return {first, _curve.knots().flatKnots().data() + first};
  }

  /// Whether the weight stays positive from the end to `t`: past a place where it vanishes, the continuation is
  /// another branch of the curve. The Bezier weights of that stretch tell where they are all positive, or where one
  /// at an end is not; otherwise its halves do, down to `weightPieces` pieces, past which it counts as vanishing.
  ///
  /// The answer for one side holds for every parameter nearer its end, so the search keeps, for each side, how far out
  /// the weight is known to stay positive and from where it is known not to.
  bool keepsItsWeight(double t) const {
    int const p = _curve.degree();
    if (p > maxCarefulDegree) return false;
    auto const [first, knot] = endSpanAt(t);
    int const side = t < knot[p - 1] ? 0 : 1;
    double const reach = std::abs(t - knot[p - 1 + side]);
    if (reach <= _weightKept[side]) return true;
    if (reach >= _weightLost[side]) return false;
    bool const keeps = weighs(p, first, knot, t);
    (keeps ? _weightKept : _weightLost)[side] = reach;
    return keeps;
  }

  /// Whether the weight stays positive from the end of the end span at `first`, with knots from `knot`, to `t`.
  bool weighs(int p, int first, double const* knot, double t) const {
    Weights weights;
    for (int i = 0; i <= p; ++i) weights[i] = _curve.controlPoints()[first + i].GetWeight();
    // A polynomial span keeps its one weight everywhere.
    if (weights[0] > 0 &&
        std::all_of(weights.begin(), weights.begin() + p + 1, [&](double w) { return w == weights[0]; }))
      return true;
    double const low = knot[p - 1];
    double const high = knot[p];
    cutToBezier(p, knot, low, high,
                [&](int i, int neighbour, double ratio) { weights[i] += ratio * (weights[neighbour] - weights[i]); });
    double const end = t < low ? low : high;
    std::array<Weights, weightPieces> stack;
    stack[0] = weights;
    restrictBezier(p, stack[0].data(), (std::min(end, t) - low) / (high - low),
                   (std::max(end, t) - low) / (high - low));
    int stacked = 1;
    for (int looked = 0; stacked > 0; ++looked) {
      Weights piece = stack[--stacked];
      if (!(piece[0] > 0) || !(piece[p] > 0)) return false;
      if (std::all_of(piece.begin(), piece.begin() + p + 1, [](double w) { return w > 0; })) continue;
      if (looked + 2 > weightPieces || stacked + 2 > weightPieces) return false;
      // The halves, by de Casteljau's algorithm.
      Weights& left = stack[stacked++];
      Weights& right = stack[stacked++];
      left[0] = piece[0];
      right[p] = piece[p];
      for (int level = 1; level <= p; ++level) {
        for (int j = 0; j + level <= p; ++j) piece[j] = 0.5 * (piece[j] + piece[j + 1]);
        left[level] = piece[0];
        right[p - level] = piece[p - level];
      }
    }
    return true;
  }

  using Weights = std::array<double, maxCarefulDegree + 1>;
  /// The most pieces of a stretch of a continuation whose weights are looked at.
  static constexpr int weightPieces = 64;

  /// How far a point of a continuation may lie from the careful one: a share of `FuzzPos`, within which positions are
  /// one.
  static constexpr double continuationRounding = Gk_Def::FuzzPos / 4;

  /// Whether a bound of the rounding of `point`, the end span's point at `t` as an evaluation with derivatives gives
  /// it, is below half `continuationRounding`. That evaluation measures the control points from the span's first one.
  /// Beyond the knots the basis functions take both signs and grow; each step of their triangle rounds by a share of
  /// the same triangle taken with the magnitudes of its factors, and the sums by a share of their terms' magnitudes.
  /// The bound is generous: where it holds, the point lies within `continuationRounding` of the careful one, whose own
  /// rounding is smaller by far. Near a knot, but not at it, the evaluation moves the knot to the parameter, and only
  /// the careful point tells; so it does past an end span that is not the outermost one.
  bool isSurelyTrue(double t, KOVAPointOf<Dim> const& point) const {
    int const p = _curve.degree();
    if (p > maxCarefulDegree || !std::isfinite(point.squaredLength())) return false;
    auto const [first, knot] = endSpanAt(t);
    // Where the domain lies inside the spans, the evaluation past its end may take another span's polynomial.
    int const pointCount = std::min(_curve.controlPoints().size(), _curve.knots().pointCount());
    if (first != (t < _domain.low() ? 0 : pointCount - 1 - p)) return false;
    double const tolerance = _curve.knots().tolerance();
    if (std::any_of(knot, knot + 2 * p, [&](double k) { return t != k && !(std::abs(t - k) > tolerance); }))
      return false;
    // The basis at t, and its triangle with magnitudes, over the knots of the span from knot[p - 1] to knot[p].
    std::array<double, maxCarefulDegree + 1> basis;
    std::array<double, maxCarefulDegree + 1> sizes;
    basis[0] = sizes[0] = 1;
    double const* const inverses = supportInverses(t < _domain.low() ? 0 : 1, first, knot);
    for (int j = 1; j <= p; ++j) {
      double saved = 0;
      double savedSize = 0;
      for (int r = 0; r < j; ++r) {
        double const left = t - knot[p - j + r];
        double const right = knot[p + r] - t;
        double const inverse = inverses ? inverses[inverseAt(j, r)] : 1 / (knot[p + r] - knot[p - j + r]);
        double const share = basis[r] * inverse;
        double const shareSize = sizes[r] * inverse;
        basis[r] = saved + right * share;
        sizes[r] = savedSize + std::abs(right) * shareSize;
        saved = left * share;
        savedSize = std::abs(left) * shareSize;
      }
      basis[j] = saved;
      sizes[j] = savedSize;
    }
    Origin<Dim> const origin = originAt(_curve.controlPoint(first));
    KOVAPointOf<Dim> from;
    for (int c = 0; c < Dim; ++c) from[c] = origin[c];
    double weight = 0;
    double weights = 0;
    double terms = 0;
    for (int i = 0; i <= p; ++i) {
      KOVAWeightPointOf<Dim> const& control = _curve.controlPoint(first + i);
      double const w = control.GetWeight();
      // A weight other than 1 rounds its product with the origin.
      double const moving = w == 1 ? 0 : std::abs(w) * from.Length();
      weight += basis[i] * w;
      weights += sizes[i] * std::abs(w);
      terms += sizes[i] * ((control.GetWeightedCoords() - w * from).Length() + moving);
    }
    double const share = 16 * (p + 2) * std::numeric_limits<double>::epsilon();
    if (!(weight > 4 * share * weights)) return false;
    double const bound = 2 * share * (terms + point.DistanceTo(from) * weights) / weight +
                         2 * std::numeric_limits<double>::epsilon() * point.Length();
    return bound <= continuationRounding / 2;
  }

  /// The reciprocals of the supports in the triangle of the basis of the end span on `side`, whose control points
  /// start at `first` and knots at `knot`, taken once for each side, or those that the evaluations beyond the knots
  /// have taken for that span; null above `maxInverseDegree`.
  double const* supportInverses(int side, int first, double const* knot) const {
    int const p = _curve.degree();
    if (p > maxInverseDegree) return nullptr;
    std::array<double, inverseAt(maxInverseDegree + 1, 0)>& inverses = _inverses[side];
    if (!_hasInverses[side]) {
      if (double const* const taken = _jets.reciprocalsOf(first)) return taken;
      for (int j = 1; j <= p; ++j)
        for (int r = 0; r < j; ++r) inverses[inverseAt(j, r)] = 1 / (knot[p + r] - knot[p - j + r]);
      _hasInverses[side] = true;
    }
    return inverses.data();
  }

  static constexpr int maxInverseDegree = 12;
  static constexpr int inverseAt(int j, int r) { return j * (j - 1) / 2 + r; }
  mutable std::array<std::array<double, inverseAt(maxInverseDegree + 1, 0)>, 2> _inverses;
  mutable std::array<bool, 2> _hasInverses{};

  /// The point of the end span's polynomial at `t`, by de Boor's algorithm in extended precision.
  KOVAPointOf<Dim> carefulPointAt(double t) const {
    int const p = _curve.degree();
    auto const [first, knot] = endSpanAt(t);
    std::array<std::array<long double, Dim + 1>, maxCarefulDegree + 1> blend;
    KOVAPointOf<Dim> point;
    if (p > maxCarefulDegree) {
      for (int c = 0; c < Dim; ++c) point[c] = std::numeric_limits<double>::quiet_NaN();
      return point;
    }
    for (int j = 0; j <= p; ++j) {
      KOVAWeightPointOf<Dim> const& control = _curve.controlPoints()[first + j];
      for (int c = 0; c <= Dim; ++c) blend[j][c] = control[c];
    }
    for (int r = 1; r <= p; ++r) {
      for (int j = p; j >= r; --j) {
        long double const left = knot[j - 1];
        long double const ratio = (t - left) / (knot[j + p - r] - left);
        for (int c = 0; c <= Dim; ++c) blend[j][c] = (1 - ratio) * blend[j - 1][c] + ratio * blend[j][c];
      }
    }
    for (int c = 0; c < Dim; ++c) point[c] = static_cast<double>(blend[p][c] / blend[p][Dim]);
    return point;
  }

  /// Where the curve's points alone are looked at round a foot of a continuation, as its evaluation without
  /// derivatives gives them: at `t` and at the parameters two units of the last place before and after it, where a
  /// wrapper's map may take it. That evaluation takes the coordinates as they stand, where the one with derivatives
  /// takes them from a nearby origin: out on a continuation, far from the origin, the point alone can lose digits that
  /// the jet keeps.
  static std::array<double, 3> parametersAround(double t) {
    return {std::nextafter(std::nextafter(t, -infinity), -infinity), t,
            std::nextafter(std::nextafter(t, infinity), infinity)};
  }

  static constexpr double infinity = std::numeric_limits<double>::infinity();
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();

  /// `isNearer` at an end of the domain. Where the knots there are clamped, the curve passes through the end control
  /// point, which its evaluation gives to within rounding: a foot that only that rounding makes nearer is no nearer.
  bool isEndNearer(double end) const {
    Gk_Partition const& knots = _curve.knots();
    bool const isLow = end == _domain.low();
    if (_isPeriodic || !knots.isClamped(isLow)) return isNearer(end);
    int const p = _curve.degree();
    auto const [lowSpan, highSpan] = endSpans();
    int const at = isLow ? lowSpan : highSpan + p;
    if (at >= std::min(_curve.controlPoints().size(), knots.pointCount())) return isNearer(end);
    KOVAWeightPointOf<Dim> const& control = _curve.controlPoint(at);
    if (!(control.GetWeight() > 0)) return isNearer(end);
    return _point.DistanceTo(control.GetCoords()) < _best.gap;
  }

  /// Whether the curve's point at `t` is nearer than the best foot, which its point alone tells.
  bool isNearer(double t) const {
    return _point.DistanceTo(_curve.eval(principalParam(_curve, t)).GetCoords()) < _best.gap;
  }

  /// Whether Newton's iteration ended at `foot` with a step that moves the point by a share of `FuzzPos`: on a fast
  /// curve even a step below the usual least one does.
  bool isCutShort(CurveFoot<Dim> const& foot) const {
    return std::abs(dampedStep(_point, foot.jet)) * foot.jet[1].Length() > Gk_Def::FuzzPos / 4;
  }

  /// The most evaluations that Newton's iteration from the starts of the search spends on the domain, and again on
  /// each continuation. Far out on a continuation rounding can leave the distance without a valley, where each
  /// iteration would otherwise run to its end.
  static constexpr int maxStartEvaluations = 128;

  /// Considers where Newton's iteration leads from `start`, and the start itself.
  void tryFrom(double start, double leastStep = Gk_Def::FuzzReal) {
    // Past its budget of iterations the search only weighs the starts.
    if (--_startsLeft < 0 || _evaluationsLeft <= 0) return consider(footOf(start));
    // From a start that it has gone from before, the iteration goes the same way, unless the budget now ends it at
    // another step, to feet that have been weighed: only its cost is spent again.
    for (int k = 0; k < std::min(_runCount, rememberedRuns); ++k) {
      if (_runs[k].isRepeatedBy(start, leastStep, _evaluationsLeft)) {
        _evaluationsLeft -= _runs[k].first + _runs[k].second;
        return;
      }
    }
    // Where the budget now stops the iteration sooner than before, it goes the same way as far as it goes: the
    // parameters of that run tell where it ends.
    int const room = std::min(maxNewtonSteps, _evaluationsLeft);
    int cut = -1;
    for (int k = 0; k < std::min(_runCount, rememberedRuns) && cut < 0; ++k)
      if (_runs[k].start == start && _runs[k].leastStep == leastStep && room < _paths[k].length) cut = k;
    int const slot = _runCount++ % rememberedRuns;
    Path& path = _paths[slot];
    if (cut >= 0 && cut != slot) {
      std::copy_n(_paths[cut].parameters.begin(), room, path.parameters.begin());
      path.start = _paths[cut].start;
    }
    path.length = cut >= 0 ? room : 0;
    Run& run = _runs[slot];
    run = {start, leastStep, _evaluationsLeft, 0, 0, false};
    CurveFoot<Dim> first;
    int evaluations = 0;
    bool isRecorded = true;
    auto const evaluate = [&](double t, Jet<Dim>& jet) {
      --_evaluationsLeft;
      evaluateAt(t, jet);
      if (evaluations == 0) first = {t, jet};
      if (isRecorded) path.parameters[evaluations] = t;
      ++evaluations;
    };
    // A halving often meets the parameter from which the inversion started, and the iteration from it then goes as
    // it went then, where the budget does not stop it sooner: only the cost is spent again.
    Run const initial{_initial->start, Gk_Def::FuzzReal, maxNewtonSteps, _initial->evaluations, 0, false};
    CurveFoot<Dim> foot;
    if (initial.isRepeatedBy(start, leastStep, _evaluationsLeft) && _initial->evaluations > 0) {
      foot = _initial->foot;
      first = isOnDomain(start) ? _initial->startFoot() : footOf(start);
      _evaluationsLeft -= _initial->evaluations;
    } else if (cut >= 0) {
      first = *path.start;
      foot = footOf(path.parameters[room - 1]);
      _evaluationsLeft -= room;
    } else {
      foot = newtonFoot(_point, start, evaluate, leastStep, room);
      path.start = first;
      path.length = evaluations;
    }
    isRecorded = false;
    run.first = run.budget - _evaluationsLeft;
    run.isCutShort = leastStep > 0 && isCutShort(foot);
    if (run.isCutShort && _evaluationsLeft > 0)
      foot = newtonFoot(_point, foot.t, evaluate, 0, std::min(maxNewtonSteps, _evaluationsLeft));
    run.second = run.budget - run.first - _evaluationsLeft;
    consider(foot);
    if (!isFound()) consider(first);
  }

  /// The foot that is the curve's point at `t`, without a search.
  CurveFoot<Dim> footOf(double t) const {
    CurveFoot<Dim> foot;
    foot.t = t;
    evaluateAt(t, foot.jet);
    return foot;
  }

  /// The curve's jet at `t`, as `evalCartesian` gives it. Those at the ends of an open domain are kept: the search
  /// weighs the ends, goes on from them to the continuations, and comes back to them as the ends of spans.
  void evaluateAt(double t, Jet<Dim>& jet) const {
    if (_isPeriodic || (t != _domain.low() && t != _domain.high())) return _jets.evaluate(t, jet);
    std::optional<Jet<Dim>>& kept = _endJets[t == _domain.low() ? 0 : 1];
    if (!kept) _jets.evaluate(t, kept.emplace());
    jet = *kept;
  }

  /// A run of Newton's iteration from a start of the search, and what it cost: a first part, and a second one without
  /// a least step where the first one ended with a step that was cut short.
  struct Run {
    double start;
    double leastStep;
    int budget;  ///< The evaluations left when it started.
    int first;
    int second;
    bool isCutShort;

    /// Whether a run from `start` with `budget` evaluations left evaluates the same parameters: each part ends where
    /// it ended before, whether it settled there, which the budget cannot change as long as it leaves it as many
    /// evaluations, or was stopped by the budget, which must then stop it at the same count.
    bool isRepeatedBy(double from, double least, int left) const {
      if (from != start || least != leastStep) return false;
      auto const isSame = [](int used, int before, int now) {
        int const room = std::min(maxNewtonSteps, before);
        int const newRoom = std::min(maxNewtonSteps, now);
        return used < room ? newRoom >= used : newRoom == room;
      };
      if (!isSame(first, budget, left)) return false;
      if (!isCutShort) return true;
      if ((budget - first > 0) != (left - first > 0)) return false;
      return budget - first <= 0 || isSame(second, budget - first, left - first);
    }
  };
  /// How many of the last runs are kept.
  static constexpr int rememberedRuns = 8;

  /// The most evaluations of one run of Newton's iteration.
  static constexpr int maxNewtonSteps = 50;

  /// Where the first part of a run went: the foot at its start, and the first `length` parameters that it evaluated,
  /// in order. The foot is made only as a run records it, so that the room for the paths costs little where a search
  /// takes few runs.
  struct Path {
    std::optional<CurveFoot<Dim>> start;
    int length = 0;
    std::array<double, maxNewtonSteps> parameters;
  };

  KOVABSplineDefOf<Dim> const& _curve;
  CurveJets<Dim> const& _jets;
  KOVAPointOf<Dim> const& _point;
  Gk_Domain const _domain;  ///< The curve's.
  bool const _isPeriodic;
  Candidate<Dim> _best;    ///< The nearest foot with a parameter of the curve.
  Candidate<Dim> _beyond;  ///< The nearest on the continuation of an open end.
  /// The parameters of the last feet of a continuation that did not count; not a number where there are none.
  std::array<double, 4> _discarded{nan, nan, nan, nan};
  int _discardedCount = 0;
  double _slack = 0;  ///< How much nearer than the best foot a piece must be able to come to be searched.
  std::array<KOVAPointOf<Dim>, Dim> _frame{};  ///< The axes of the boxes: orthonormal.
  std::array<Piece, queueRoom> _queue;
  int _queued = 0;
  int _piecesLeft = maxPiecesAnInversion;
  int _startsLeft = maxNewtonStarts;
  int _evaluationsLeft = maxStartEvaluations;
  int _touchingLeft = maxTouchingPieces;
  std::array<Run, rememberedRuns> _runs;
  std::array<Path, rememberedRuns> _paths;  ///< Of the runs.
  int _runCount = 0;
  /// How far beyond the low and the high end the weight is known to stay positive, and from where it is known not to.
  mutable std::array<double, 2> _weightKept{0, 0};
  mutable std::array<double, 2> _weightLost{infinity, infinity};
  KOVAScratch<KOVAWeightPointOf<Dim>, stackCount> _piece;
  KOVAScratch<KOVAWeightPointOf<Dim>, stackCount> _span;  ///< The Bezier points of the end span at `_continued`.
  std::pair<int, int> const _endSpans;                    ///< Those of `endSpans`.
  int _continued = -1;
  LocalRun<Dim> const* _initial = nullptr;                  ///< The run from the first guess.
  mutable std::array<std::optional<Jet<Dim>>, 2> _endJets;  ///< At the low and the high end of the domain.
};

/// `SpanSearch::run`, in a frame of its own: the search's room on the stack is only taken where the first foot does
/// not settle the answer.
template <int Dim>
[[gnu::noinline]] CurveFoot<Dim> searchSpans(KOVABSplineDefOf<Dim> const& curve, CurveJets<Dim> const& jets,
                                             KOVAPointOf<Dim> const& point, LocalRun<Dim> const& initial) {
  return SpanSearch<Dim>(curve, jets, point).run(initial);
}

}  // namespace

template <int Dim>
[[gnu::flatten]] CurveFoot<Dim> nearestFoot(KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point) {
  if (curve.controlPoints().size() == 0) return {};
  double const start = KOVABSplineUtilOf<Dim>::guessKnotValue(curve, point, nullptr);
  CurveJets<Dim> const jets(curve);
  LocalRun<Dim> initial;
  initial.start = start;
  auto const evaluate = [&](double t, Jet<Dim>& jet) {
    // The iteration evaluates in place: before the second evaluation the jet is the start's.
    if (initial.evaluations == 1) initial.second = jet;
    jets.evaluate(t, jet);
    ++initial.evaluations;
  };
  initial.foot = newtonFoot(point, start, evaluate);
  CurveFoot<Dim> const& foot = initial.foot;
  if (point.DistanceTo(foot.jet[0]) <= Gk_Def::FuzzPos && isOnDomain(curve, foot.t)) return foot;
  // No plane would separate a piece from a point that is not finite.
  return std::isfinite(point.squaredLength()) ? searchSpans(curve, jets, point, initial) : foot;
}

template CurveFoot<2> nearestFoot(KOVABSplineDef2D const&, KOVAPoint2D const&);
template CurveFoot<3> nearestFoot(KOVABSplineDef3D const&, KOVAPoint3D const&);

}  // namespace kova
