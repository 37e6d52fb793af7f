#include "surfaces/kinds/foot_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "kova/curves/KOVACurveType.h"

#include "surfaces/kinds/formulas.h"

namespace kova {
namespace {

/// The least number of pieces in which a curve is searched.
constexpr int minPieces = 16;
/// How often a point slides along one parameter line and then the other.
constexpr int slides = 6;

/// Where Newton's iteration leads from `start`; or `start` itself, if it leads astray.
Foot refined(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start) {
  Foot const foot = newtonFoot(surface, target, start, {}, nullptr);
  return foot.isTarget() ? foot : nearerOf(foot, footAt(surface, target, start));
}

KOVAPoint2D deliver(Gk_BaseSurface3 const& surface, Foot const& foot, Gk_Flat3* frame) {
  if (frame) {
    *frame = Gk_Flat3(newtonFrameSize);
    surface.eval(foot.uv, frame);
  }
  return foot.uv;
}

/// The parameter of the point nearest to `target` on the parameter line through `uv`, an ellipse or a straight line,
/// that runs along `axis`.
double footAlong(int axis, Gk_BaseSurface3 const& surface, KOVAPoint2D uv, KOVAPoint3D const& target) {
  uv[axis] = 0;
  Gk_Flat3 frame(3);
  KOVAPoint3D const point = surface.eval(uv, &frame);
  KOVAPoint3D const& first = frame.elem(1 - axis, axis);
  KOVAPoint3D const& second = frame.elem(2 - 2 * axis, 2 * axis);
  if (second == KOVAPoint3D()) return (target - point) * first / first.squaredLength();
  return ellipseFrom(point, first, second).footAngleOf(target);
}

/// Cuts `range` into pieces over which the curve turns little. A span of a B-spline can turn about as often as its
/// degree says.
std::vector<double> pieceEnds(KOVABaseCurve3D const& curve, Gk_Domain const& range) {
  std::vector<double> breaks{range.low()};
  int degree = 0;
  if (curve.GetKOVACurveType() == KOVACurveType::BSpline) {
    KOVABSplineDef3D const spline = curve.bspline(range);
    degree = spline.degree();
    for (Gk_BreakPt const& knot : spline.knots().breaks())
      if (knot.value > range.low() && knot.value < range.high()) breaks.push_back(knot.value);
  }
  int const spanCount = static_cast<int>(breaks.size());
  breaks.push_back(range.high());

  int const steps = std::max(degree, (minPieces + spanCount - 1) / spanCount);
  std::vector<double> parameters;
  for (int span = 0; span < spanCount; ++span)
    for (int step = 0; step < steps; ++step)
      parameters.push_back(std::lerp(breaks[span], breaks[span + 1], static_cast<double>(step) / steps));
  parameters.push_back(range.high());
  return parameters;
}

/// Looks for the point of a curve whose path passes nearest to a target.
///
/// A piece is halved for as long as its paths spread as far as they stay from the target. So the pieces close in on a
/// path through the target, also where the paths fold back, as they do near an axis; and the others are soon given up.
class PathSearch {
 public:
  PathSearch(KOVABaseCurve3D const& curve, CurveMotion const& motion, KOVAPoint3D const& target)
      : _curve(curve), _motion(motion), _target(motion.pathOf(target)) {}

  /// The parameter of the nearest path that is found in `range`.
  double run(Gk_Domain const& range) {
    std::vector<double> const ends = pieceEnds(_curve, range);
    Sample start = sampleAt(ends.front());
    for (std::size_t i = 1; i < ends.size() && !isFound(); ++i) {
      Sample const end = sampleAt(ends[i]);
      _halvingsLeft = maxHalvings;
      search(start, end);
      start = end;
    }
    return _nearest.t;
  }

 private:
  /// Far more than a piece needs, unless the curve runs through infinity or its points are lost in rounding.
  static constexpr int maxHalvings = 500;

  struct Sample {
    double t = 0;
    KOVAPoint3D path;
    double distance = std::numeric_limits<double>::infinity();
  };

  bool isFound() const { return _nearest.distance <= Gk_Def::FuzzPos / 2; }

  Sample sampleAt(double t) {
    KOVAPoint3D const path = _motion.pathOf(_curve.eval(t, nullptr));
    Sample const sample{t, path, path.DistanceTo(_target)};
    if (sample.distance < _nearest.distance) _nearest = sample;
    return sample;
  }

  void search(Sample const& start, Sample const& end) {
    if (isFound() || --_halvingsLeft < 0) return;
    Sample const middle = sampleAt(std::midpoint(start.t, end.t));
    double const spread = start.path.DistanceTo(middle.path) + middle.path.DistanceTo(end.path);
    bool const isWithinReach = std::min({start.distance, middle.distance, end.distance}) <= spread;
    if (!isWithinReach || middle.t == start.t || middle.t == end.t) return;
    bool const isStartNearer = start.distance <= end.distance;
    search(isStartNearer ? start : end, middle);
    search(isStartNearer ? end : start, middle);
  }

  KOVABaseCurve3D const& _curve;
  CurveMotion const& _motion;
  KOVAPoint3D _target;
  Sample _nearest;
  int _halvingsLeft = 0;
};

}  // namespace

KOVAPoint2D invertOnConics(Gk_BaseSurface3 const& surface, KOVAPoint3D target, KOVAPoint2D const& start,
                           Gk_Flat3* frame) {
  Foot const first = refined(surface, target, start);
  if (first.isTarget()) return deliver(surface, first, frame);

  KOVAPoint2D uv = first.uv;
  for (int slide = 0; slide < slides; ++slide) uv[slide % 2] = footAlong(slide % 2, surface, uv, target);
  return deliver(surface, nearerOf(first, refined(surface, target, uv)), frame);
}

KOVAPoint2D invertOnMovedCurve(Gk_BaseSurface3 const& surface, KOVABaseCurve3D const& curve, CurveMotion const& motion,
                               KOVAPoint3D target, double guess, Gk_Domain const& range, Gk_Flat3* frame) {
  auto const startAt = [&](double t) { return KOVAPoint2D(t, motion.between(curve.eval(t, nullptr), target)); };
  Foot const first = refined(surface, target, startAt(guess));
  // The end span of a spline, continued, can run over the spline itself, as that of a closed circle does.
  bool const isOnContinuation = curve.GetKOVACurveType() == KOVACurveType::BSpline && !range.isContained(first.uv[0]);
  if ((first.isTarget() && !isOnContinuation) || !range.isFinite()) return deliver(surface, first, frame);

  Foot const second = descendToFoot(surface, target, startAt(PathSearch(curve, motion, target).run(range)), {});
  return deliver(surface, second.isTarget() ? second : nearerOf(first, second), frame);
}

}  // namespace kova
