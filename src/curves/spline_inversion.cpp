#include "curves/spline_inversion.h"

#include <algorithm>
#include <cmath>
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

/// The distance from `point` to the curve at the parameter of `foot`.
template <int Dim>
double gapOf(CurveFoot<Dim> const& foot, KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point) {
  return point.DistanceTo(foot.settled ? foot.jet[0] : curve.eval(principalParam(curve, foot.t)).GetCoords());
}

/// Improves on a foot that missed the point, by searching every span that could hold the point.
///
/// Newton's iteration from the middle of the span mostly finds it. Where that runs off as well, or stalls at a cusp or
/// on a very short span, the span is halved again and again. A piece lies in the hull of its Bezier points, so only
/// pieces that cannot hold the point are dropped, and one that holds it shrinks until any of its parameters will do.
template <int Dim>
class SpanSearch {
 public:
  SpanSearch(KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point, CurveFoot<Dim> const& miss)
      : _curve(curve), _point(point), _best(miss), _gap(gapOf(miss, curve, point)), _piece(curve.degree() + 1) {}

  CurveFoot<Dim> run() {
    int const p = _curve.degree();
    int const pointCount = std::min(_curve.controlPoints().size(), _curve.knots().pointCount());
    auto const pointAt = [points = _curve.controlPoints().data()](int i) -> auto const& { return points[i]; };
    for (int first = 0; first + p < pointCount && !isFound(); ++first) {
      first = std::max(first, endOfFarRun(first, pointCount, pointAt, _point, Gk_Def::FuzzPos) - p);
      if (first + p < pointCount) searchSpan(first);
    }
    return _best;
  }

 private:
  /// Far more than the halving needs, unless the coordinates are too large to tell positions `FuzzPos` apart.
  static constexpr int maxPiecesASpan = 2000;

  bool isFound() const { return _gap <= Gk_Def::FuzzPos; }

  void consider(CurveFoot<Dim> const& foot) {
    double const gap = gapOf(foot, _curve, _point);
    if (!(gap < _gap) && !std::isnan(_gap)) return;
    _best = foot;
    _gap = gap;
  }

  /// Searches the span whose control points start at `first`.
  void searchSpan(int first) {
    int const p = _curve.degree();
    _controls = Hull<Dim>(_curve.controlPoints().data() + first, p + 1);
    _knot = _curve.knots().flatKnots().data() + first;
    double const low = _knot[p - 1];
    double const high = _knot[p];
    if (!(low < high) || !boxHolds(_controls, _point)) return;
    consider(localFoot(_curve, _point, std::midpoint(low, high)));
    _piecesLeft = maxPiecesASpan;
    searchPiece(low, high);
  }

  /// Whether the best foot lies on the piece from `low` to `high`, and no other place of the piece can be within
  /// `FuzzPos` of the point.
  bool passesOnlyAtTheBest(Hull<Dim> hull, double low, double high) const {
    double const t = principalParam(_curve, _best.t);
    if (!_best.settled || t < low || t > high) return false;
    KOVAPointOf<Dim> const tangent = _best.jet[1].Normalize();
    double const ahead = std::abs((_point - _best.jet[0]) * tangent);
    // Any place of such a piece within `FuzzPos` of the point is within twice `ahead` + `FuzzPos` of the foot.
    return _gap > Gk_Def::FuzzPos + 2 * (ahead + Gk_Def::FuzzPos) && runsAlong(hull, tangent);
  }

  void searchPiece(double low, double high) {
    if (isFound() || --_piecesLeft < 0) return;
    std::copy(_controls.begin(), _controls.end(), _piece.begin());
    cutToBezier(_curve.degree(), _knot, low, high,
                [&](int i, int neighbour, double ratio) { _piece[i] += ratio * (_piece[neighbour] - _piece[i]); });
    Hull<Dim> const hull = _piece.span();
    // For a point just off the curve, the plane through the best foot drops its neighbourhood long before the boxes do.
    if (isBeyond(hull, _point, (_best.jet[0] - _point).Normalize()) || !boxHolds(hull, _point)) return;
    if (passesOnlyAtTheBest(hull, low, high)) return;

    double const middle = std::midpoint(low, high);
    if (isSpeck(hull) || middle == low || middle == high) return settleAt(middle);
    searchPiece(low, middle);
    searchPiece(middle, high);
  }

  void settleAt(double t) {
    // On a fast curve even a step below the usual tolerance moves the point by more than `FuzzPos`.
    consider(localFoot(_curve, _point, t, 0));
    if (isFound()) return;
    CurveFoot<Dim> unrefined;
    unrefined.t = t;
    _curve.evalCartesian(t, unrefined.jet);
    consider(unrefined);
  }

  KOVABSplineDefOf<Dim> const& _curve;
  KOVAPointOf<Dim> const& _point;
  CurveFoot<Dim> _best;
  double _gap;
  Hull<Dim> _controls;            ///< Of the span that is being searched.
  double const* _knot = nullptr;  ///< The first of its 2p knots.
  int _piecesLeft = 0;
  KOVAScratch<KOVAWeightPointOf<Dim>, stackCount> _piece;
};

}  // namespace

template <int Dim>
CurveFoot<Dim> nearestFoot(KOVABSplineDefOf<Dim> const& curve, KOVAPointOf<Dim> const& point) {
  CurveFoot<Dim> const foot = localFoot(curve, point, KOVABSplineUtilOf<Dim>::guessKnotValue(curve, point, nullptr));
  if (gapOf(foot, curve, point) <= Gk_Def::FuzzPos) return foot;
  // No plane would separate a piece from a point that is not finite.
  return std::isfinite(point.squaredLength()) ? SpanSearch<Dim>(curve, point, foot).run() : foot;
}

template CurveFoot<2> nearestFoot(KOVABSplineDef2D const&, KOVAPoint2D const&);
template CurveFoot<3> nearestFoot(KOVABSplineDef3D const&, KOVAPoint3D const&);

}  // namespace kova
