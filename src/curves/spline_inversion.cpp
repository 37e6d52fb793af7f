#include "curves/spline_inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

#include "kova/algorithms/search/KOVABSplineUtil.h"
#include "kova/base/KOVAScratch.h"

#include "foundation/basis_kernel.h"
#include "foundation/bezier_piece.h"
#include "foundation/polygon_location.h"

namespace kova {
namespace {

/// The control points of a curve piece, which lies in their convex hull.
template <int Dim>
using Hull = std::span<KOVAWeightPointOf<Dim> const>;

/// Whether a plane with this unit `normal` keeps the curve piece that `hull` controls farther than `FuzzPos` from
/// `point`. The sides are taken in homogeneous form, which needs no division and holds for control weights of any sign.
template <int Dim>
bool isBeyond(Hull<Dim> hull, KOVAPointOf<Dim> const& point, KOVAPointOf<Dim> const& normal) {
  double const level = point * normal + Gk_Def::FuzzPos;
  return std::all_of(hull.begin(), hull.end(), [&](KOVAWeightPointOf<Dim> const& control) {
    return control.GetWeightedCoords() * normal > level * control.GetWeight();
  });
}

/// Whether the box of `hull` holds `point`, within `FuzzPos`.
template <int Dim>
bool boxHolds(Hull<Dim> hull, KOVAPointOf<Dim> const& point) {
  for (int i = 0; i < Dim; ++i) {
    KOVAPointOf<Dim> axis;
    axis[i] = 1;
    if (isBeyond(hull, point, axis) || isBeyond(hull, point, -axis)) return false;
  }
  return true;
}

/// Whether the curve piece that `hull` controls is so small that any of its points will do as the answer.
template <int Dim>
bool isSpeck(Hull<Dim> hull) {
  return std::all_of(hull.begin(), hull.end(), [&](KOVAWeightPointOf<Dim> const& control) {
    return control.IsWithinTolerance(hull.front(), Gk_Def::FuzzPos / 4);
  });
}

/// Whether every chord of the curve piece that `hull` controls is within 60° of the unit vector `direction`.
template <int Dim>
bool runsAlong(Hull<Dim> hull, KOVAPointOf<Dim> const& direction) {
  auto const strays = [&](KOVAWeightPointOf<Dim> const& from, KOVAWeightPointOf<Dim> const& to) {
    KOVAPointOf<Dim> const edge = to.GetCoords() - from.GetCoords();
    return !(from.GetWeight() > 0 && to.GetWeight() > 0 && 2 * (edge * direction) >= edge.Length());
  };
  return std::adjacent_find(hull.begin(), hull.end(), strays) == hull.end();
}

/// The foot that is the curve's point at `t`, without a search.
template <int Dim>
CurveFoot<Dim> footAt(KOVABSplineDefOf<Dim> const& curve, double t) {
  CurveFoot<Dim> foot;
  foot.t = t;
  curve.evalCartesian(principalParam(curve, t), foot.jet);
  return foot;
}

/// Whether a parameter is one of the curve's own, not one of the continuation of an open end.
template <int Dim>
bool isOnDomain(KOVABSplineDefOf<Dim> const& curve, double t) {
  return curve.isPeriodic() ? std::isfinite(t) : curve.domain().isContained(t);
}

/// A foot with its distance from the point.
template <int Dim>
struct Candidate {
  CurveFoot<Dim> foot;
  double gap = std::numeric_limits<double>::infinity();
};

/// Improves on a foot that missed the point, or found it on the continuation of an end, by searching every span that
/// could hold the point.
///
/// Newton's iteration from the middle of the span mostly finds it. Where that runs off as well, or stalls at a cusp or
/// on a very short span, the span is halved again and again. A piece lies in the hull of its Bezier points, so only
/// pieces that cannot hold the point are dropped, and one that holds it shrinks until any of its parameters will do.
///
/// Each start is a candidate as well as the foot that it leads to, and so are the ends of the domain: on a curve whose
/// speed nearly vanishes, Newton's steps can lead far onto a continuation, where rounding leaves nothing of the curve.
template <int Dim>
class SpanSearch {
 public:
  SpanSearch(KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point)
      : _curve(curve), _point(point), _piece(curve.degree() + 1) {}

  /// The foot within `FuzzPos` of the point with a parameter of the curve, if there is one; otherwise the nearest
  /// candidate.
  CurveFoot<Dim> run(CurveFoot<Dim> const& first, double start) {
    consider(first);
    if (!isFound() && isOnDomain(_curve, first.t) && isCutShort(first)) consider(localFoot(_curve, _point, first.t, 0));
    Gk_Domain const domain = _curve.domain();
    for (double const t : {start, domain.low(), domain.high()})
      if (!isFound() && isNearer(t)) consider(footAt(_curve, t));

    int const p = _curve.degree();
    int const pointCount = std::min(_curve.controlPoints().size(), _curve.knots().pointCount());
    auto const pointAt = [points = _curve.controlPoints().data()](int i) -> auto const& { return points[i]; };
    for (int first = 0; first + p < pointCount && !isFound(); ++first) {
      first = std::max(first, endOfFarRun(first, pointCount, pointAt, _point, Gk_Def::FuzzPos) - p);
      if (first + p < pointCount) searchSpan(first);
    }
    // Only a point off the curve may go to a continuation, and only where that is clearly nearer: far out, rounding
    // leaves little of a curve whose speed nearly vanishes.
    return isFound() || !(_beyond.gap < _best.gap - Gk_Def::FuzzPos) ? _best.foot : _beyond.foot;
  }

 private:
  /// Far more than the halving needs, unless the coordinates are too large to tell positions `FuzzPos` apart.
  static constexpr int maxPiecesASpan = 2000;

  bool isFound() const { return _best.gap <= Gk_Def::FuzzPos; }

  void consider(CurveFoot<Dim> const& foot) {
    double const gap = _point.DistanceTo(foot.jet[0]);
    if (std::isnan(gap) || !std::isfinite(foot.t)) return;
    bool const isOwn = isOnDomain(_curve, foot.t);
    if (!isOwn && !isTrueContinuation(foot.t)) return;
    Candidate<Dim>& rival = isOwn ? _best : _beyond;
    if (gap < rival.gap) rival = {foot, gap};
  }

  /// Whether the continuation of an end span at `t`, outside the domain, is more than rounding. Extrapolation
  /// multiplies the rounding of the span's control points by the sum of the basis functions' magnitudes, (1 + 2 r)^p at
  /// r lengths of the span from the end. Far out the rounding of the basis itself grows faster still, so the points at
  /// the neighbouring parameters must also lie as far from the point at `t` as the curve's speed takes them.
  bool isTrueContinuation(double t) const { return isAboveModelledRounding(t) && isSmoothAt(t); }

  bool isAboveModelledRounding(double t) const {
    int const p = _curve.degree();
    std::span<double const> const knots = _curve.knots().flatKnots();
    int const pointCount = std::min(_curve.controlPoints().size(), _curve.knots().pointCount());
    bool const isBelow = t < _curve.domain().low();
    int const first = isBelow ? 0 : pointCount - 1 - p;
    double const low = knots[first + p - 1];
    double const high = knots[first + p];
    double const reach = (isBelow ? low - t : t - high) / (high - low);
    double size = 0;
    double leastWeight = std::numeric_limits<double>::infinity();
    double greatestWeight = 0;
    for (KOVAWeightPointOf<Dim> const& control : Hull<Dim>(_curve.controlPoints().data() + first, p + 1)) {
      size = std::max(size, control.GetCoords().Length());
      leastWeight = std::min(leastWeight, std::abs(control.GetWeight()));
      greatestWeight = std::max(greatestWeight, std::abs(control.GetWeight()));
    }
    double const rounding = std::numeric_limits<double>::epsilon() * size * greatestWeight / leastWeight;
    return rounding * std::pow(1 + 2 * reach, p) <= Gk_Def::FuzzPos / 16;
  }

  bool isSmoothAt(double t) const {
    std::array<KOVAPointOf<Dim>, 2> here;
    _curve.evalCartesian(t, here);
    double const next = std::nextafter(std::nextafter(t, infinity), infinity);
    double const moved = _curve.eval(next).GetCoords().DistanceTo(here[0]);
    return moved <= 2 * (next - t) * here[1].Length() + Gk_Def::FuzzPos / 16;
  }

  static constexpr double infinity = std::numeric_limits<double>::infinity();

  /// Whether the curve's point at `t` is nearer than the best foot, which its point alone tells.
  bool isNearer(double t) const {
    return _point.DistanceTo(_curve.eval(principalParam(_curve, t)).GetCoords()) < _best.gap;
  }

  /// Whether Newton's iteration ended at `foot` with a step that moves the point by a share of `FuzzPos`: on a fast
  /// curve even a step below the usual least one does.
  bool isCutShort(CurveFoot<Dim> const& foot) const {
    return std::abs(dampedStep(_point, foot.jet)) * foot.jet[1].Length() > Gk_Def::FuzzPos / 4;
  }

  /// Considers where Newton's iteration leads from `start`, and the start itself.
  void tryFrom(double start, double leastStep = Gk_Def::FuzzReal) {
    CurveFoot<Dim> first;
    bool isFirst = true;
    auto const evaluate = [&](double t, Jet<Dim>& jet) {
      _curve.evalCartesian(principalParam(_curve, t), jet);
      if (isFirst) first = {t, jet};
      isFirst = false;
    };
    CurveFoot<Dim> foot = newtonFoot(_point, start, evaluate, leastStep);
    if (leastStep > 0 && isCutShort(foot)) foot = localFoot(_curve, _point, foot.t, 0);
    consider(foot);
    if (!isFound()) consider(first);
  }

  /// Searches the span whose control points start at `first`.
  void searchSpan(int first) {
    int const p = _curve.degree();
    _controls = Hull<Dim>(_curve.controlPoints().data() + first, p + 1);
    _knot = _curve.knots().flatKnots().data() + first;
    double const low = _knot[p - 1];
    double const high = _knot[p];
    if (!(low < high) || !boxHolds(_controls, _point)) return;
    tryFrom(std::midpoint(low, high));
    _piecesLeft = maxPiecesASpan;
    searchPiece(low, high);
  }

  /// Whether the best foot lies on the piece from `low` to `high`, and no other place of the piece can be within
  /// `FuzzPos` of the point.
  bool passesOnlyAtTheBest(Hull<Dim> hull, double low, double high) const {
    CurveFoot<Dim> const& best = _best.foot;
    double const t = principalParam(_curve, best.t);
    if (t < low || t > high) return false;
    KOVAPointOf<Dim> const tangent = best.jet[1].Normalize();
    double const ahead = std::abs((_point - best.jet[0]) * tangent);
    // Any place of such a piece within `FuzzPos` of the point is within twice `ahead` + `FuzzPos` of the foot.
    return _best.gap > Gk_Def::FuzzPos + 2 * (ahead + Gk_Def::FuzzPos) && runsAlong(hull, tangent);
  }

  void searchPiece(double low, double high) {
    if (isFound() || --_piecesLeft < 0) return;
    std::copy(_controls.begin(), _controls.end(), _piece.begin());
    cutToBezier(_curve.degree(), _knot, low, high,
                [&](int i, int neighbour, double ratio) { _piece[i] += ratio * (_piece[neighbour] - _piece[i]); });
    Hull<Dim> const hull = _piece.span();
    // For a point just off the curve, the plane through the best foot drops its neighbourhood long before the boxes do.
    if (isBeyond(hull, _point, (_best.foot.jet[0] - _point).Normalize()) || !boxHolds(hull, _point)) return;
    if (passesOnlyAtTheBest(hull, low, high)) return;

    double const middle = std::midpoint(low, high);
    // On a fast curve even a step below the usual least one moves the point by more than `FuzzPos`.
    if (isSpeck(hull) || middle == low || middle == high) return tryFrom(middle, 0);
    searchPiece(low, middle);
    searchPiece(middle, high);
  }

  KOVABSplineDefOf<Dim> const& _curve;
  KOVAPointOf<Dim> const& _point;
  Candidate<Dim> _best;           ///< The nearest foot with a parameter of the curve.
  Candidate<Dim> _beyond;         ///< The nearest on the continuation of an open end.
  Hull<Dim> _controls;            ///< Of the span that is being searched.
  double const* _knot = nullptr;  ///< The first of its 2p knots.
  int _piecesLeft = 0;
  KOVAScratch<KOVAWeightPointOf<Dim>, stackCount> _piece;
};

}  // namespace

template <int Dim>
CurveFoot<Dim> nearestFoot(KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point) {
  double const start = KOVABSplineUtilOf<Dim>::guessKnotValue(curve, point, nullptr);
  CurveFoot<Dim> const foot = localFoot(curve, point, start);
  if (point.DistanceTo(foot.jet[0]) <= Gk_Def::FuzzPos && isOnDomain(curve, foot.t)) return foot;
  // No plane would separate a piece from a point that is not finite.
  return std::isfinite(point.squaredLength()) ? SpanSearch<Dim>(curve, point).run(foot, start) : foot;
}

template CurveFoot<2> nearestFoot(KOVABSplineDef2D const&, KOVAPoint2D const&);
template CurveFoot<3> nearestFoot(KOVABSplineDef3D const&, KOVAPoint3D const&);

}  // namespace kova
