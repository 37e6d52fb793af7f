#include "surfaces/kinds/foot_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kova/curves/KOVACurveType.h"
#include "kova/curves/KOVAEllipse.h"

namespace kova {
namespace {

/// No curve is searched in fewer steps.
constexpr int minSteps = 32;
/// A span of a B-spline can turn about as often as its degree says.
constexpr int stepsPerDegree = 2;
/// The most chords from which a point is sought.
constexpr int maxStarts = 8;
/// How often a point slides along one parameter line and then the other.
constexpr int slides = 6;

/// The parameter of the point nearest to `target` on the parameter line through `uv`, an ellipse or a straight line,
/// that runs along `axis`.
double footAlong(int axis, Gk_BaseSurface3 const& surface, KOVAPoint2D uv, KOVAPoint3D const& target) {
  // At the angle 0 the first two derivatives of an ellipse are its minor axis and the opposite of its major one.
  uv[axis] = 0;
  Gk_Flat3 frame(3);
  KOVAPoint3D const point = surface.eval(uv, &frame);
  KOVAPoint3D const& first = frame.elem(1 - axis, axis);
  KOVAPoint3D const& second = frame.elem(2 - 2 * axis, 2 * axis);
  if (second == KOVAPoint3D()) return (target - point) * first / first.squaredLength();
  return KOVAEllipseDef3D(point + second, -second, first).footAngleOf(target);
}

/// Parameters over `range`, so close together that the curve is nearly straight between them.
std::vector<double> sampleParameters(KOVABaseCurve3D const& curve, Gk_Domain const& range) {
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

  int const steps = std::max(stepsPerDegree * degree, (minSteps + spanCount - 1) / spanCount);
  std::vector<double> parameters;
  for (int span = 0; span < spanCount; ++span)
    for (int step = 0; step < steps; ++step)
      parameters.push_back(std::lerp(breaks[span], breaks[span + 1], static_cast<double>(step) / steps));
  parameters.push_back(range.high());
  return parameters;
}

/// Where a chord of the sampled curve comes nearest to the path of the point sought.
struct Approach {
  double t;
  double distance;
  double chordLength;
};

/// The nearest approach, and after it those of the chords whose arc could bend far enough to meet the path.
std::vector<Approach> promisingApproaches(KOVABaseCurve3D const& curve, CurveMotion const& motion,
                                          KOVAPoint3D const& point, Gk_Domain const& range) {
  std::vector<double> const parameters = sampleParameters(curve, range);
  KOVAPoint3D const target = motion.pathOf(point);
  auto const offsetAt = [&](double t) { return motion.pathOf(curve.eval(t, nullptr)) - target; };

  std::vector<Approach> approaches;
  KOVAPoint3D start = offsetAt(parameters[0]);
  for (std::size_t i = 1; i < parameters.size(); ++i) {
    KOVAPoint3D const end = offsetAt(parameters[i]);
    KOVAPoint3D const chord = end - start;
    double const squared = chord.squaredLength();
    double const fraction = squared > 0 ? std::clamp(-(start * chord) / squared, 0.0, 1.0) : 0;
    double const distance = (start + fraction * chord).Length();
    if (std::isfinite(distance))
      approaches.push_back({std::lerp(parameters[i - 1], parameters[i], fraction), distance, std::sqrt(squared)});
    start = end;
  }
  if (approaches.empty()) return approaches;

  std::ranges::sort(approaches, {}, &Approach::distance);
  auto const isOutOfReach = [](Approach const& approach) { return approach.distance > approach.chordLength; };
  approaches.erase(std::remove_if(approaches.begin() + 1, approaches.end(), isOutOfReach), approaches.end());
  approaches.resize(std::min<std::size_t>(approaches.size(), maxStarts));
  return approaches;
}

}  // namespace

void FootSearch::consider(KOVAPoint2D const& uv) { keepIfNearer({uv, _surface.eval(uv, nullptr).DistanceTo(_target)}); }

void FootSearch::refine(KOVAPoint2D const& start, Gk_Flat3* frame) {
  keepIfNearer(newtonFoot(_surface, _target, start, {}, frame));
  if (!hasHit()) consider(start);
}

void FootSearch::refineOnConics(KOVAPoint2D const& start, Gk_Flat3* frame) {
  refine(start, frame);
  if (hasHit()) return;
  KOVAPoint2D uv = _nearest.uv;
  for (int slide = 0; slide < slides; ++slide) uv[slide % 2] = footAlong(slide % 2, _surface, uv, _target);
  refine(uv, frame);
}

KOVAPoint2D FootSearch::result(Gk_Flat3* frame) const {
  if (frame) _surface.eval(_nearest.uv, frame);
  return _nearest.uv;
}

void FootSearch::keepIfNearer(Foot const& foot) {
  // Near a foot the distance hardly changes, so rounding alone must not replace an earlier, better answer.
  if (std::isnan(_nearest.distance) || foot.distance < _nearest.distance - Gk_Def::FuzzReal) _nearest = foot;
}

KOVAPoint2D invertOnMovedCurve(Gk_BaseSurface3 const& surface, KOVABaseCurve3D const& curve, CurveMotion const& motion,
                               KOVAPoint3D const& point, double guess, Gk_Domain const& range, Gk_Flat3* frame) {
  // The end span of a spline, continued, can run over the spline itself, as that of a closed circle does.
  Gk_Domain const wanted = curve.GetKOVACurveType() == KOVACurveType::BSpline ? range : Gk_Domain();
  FootSearch search(surface, point);
  auto const hitsFrom = [&](double t) {
    FootSearch trial(surface, point);
    trial.refine({t, motion.between(curve.eval(t, nullptr), point)}, frame);
    bool const hits = trial.hasHit() && wanted.isContained(trial.nearest().uv[0]);
    if (hits) search.forget();
    search.keepIfNearer(trial.nearest());
    return hits;
  };
  if (!hitsFrom(guess) && range.isFinite()) {
    for (Approach const& approach : promisingApproaches(curve, motion, point, range))
      if (hitsFrom(approach.t)) break;
  }
  return search.result(frame);
}

}  // namespace kova
