/*
 * Measures and smooths the corners of a B-spline curve at its joints, where a control point and
 * its two neighbours decide whether the tangent direction is continuous. One way takes the joints
 * out of the knots and the control points, the other moves the middle point onto the line through
 * its neighbours. Joints are found from the knots, so the methods that use them first check that
 * the control points fit. The curve is changed in place.
 */
#include "kova/algorithms/repair/KOVABSplineDiscUtil.h"

#include <algorithm>

#include "kova/base/gk_errmgr.h"

#include "algorithms/repair/joints.h"

namespace {

template <int Dim>
double deviationAt(KOVABSplineDefOf<Dim> const& curve, kova::Joint const& joint) {
  auto const& points = curve.controlPoints();
  return KOVABSplineDiscUtilOf<Dim>::getDeviationRatio(points[joint.before].GetCoords(), points[joint.at].GetCoords(),
                                                       points[joint.after].GetCoords());
}

template <int Dim>
void tweak(KOVABSplineDefOf<Dim>& curve, kova::Joint const& joint) {
  auto& points = curve.controlPoints();
  KOVABSplineDiscUtilOf<Dim>::modifyBezPoints(points[joint.before], points[joint.at], points[joint.after], joint.ratio);
  // The copy keeps both entries of the joint's point equal; if just one moved, a closed curve
  // would come apart at its seam.
  points[joint.repeated] = points[joint.at];
}

/// Whether there is a curve whose joints, which are found from the knots alone, name control points that it has.
/// Without a degree it has no joints.
template <int Dim>
bool fitsItsKnots(KOVABSplineDefOf<Dim> const* curve) {
  return curve && (curve->degree() == 0 || curve->controlPoints().size() == curve->knots().pointCount());
}

template <int Dim>
kova::Joint seamOf(KOVABSplineDefOf<Dim> const& curve) {
  return kova::seamJoint(curve.knots(), curve.controlPoints().size());
}

}  // namespace

// Divides the distance of p1 from the line through p0 and p2 by their chord: (0, 0), (1, 1), (4,
// 0) give 1 / 4. Too short a chord gives 0, which the callers take for no corner.
template <int Dim>
double KOVABSplineDiscUtilOf<Dim>::getDeviationRatio(Point const& p0, Point const& p1, Point const& p2) {
  double const chord = p0.DistanceTo(p2);
  if (!KOVA_CHECK(chord >= Gk_Def::FuzzPos)) return 0;
  return kova::footOnLine(p0, p1, p2).DistanceTo(p1) / chord;
}

template <int Dim>
void KOVABSplineDiscUtilOf<Dim>::modifyBezPoints(WeightPoint const& p0, WeightPoint& p1, WeightPoint const& p2,
                                                 double t) {
  // The old place of p1 has no say; only its weight stays. With equal weights, t = 0.25 puts it a
  // quarter of the way from p0 to p2.
  p1 = WeightPoint(kova::blend(1 - t, p0, t, p2).GetCoords(), p1.GetWeight(), true);
}

template <int Dim>
bool KOVABSplineDiscUtilOf<Dim>::isG1AtSeam() const {
  if (!fitsItsKnots(_definition)) return false;
  int const count = _definition->controlPoints().size();
  return count >= 3 && kova::hasSeam(_definition->knots(), _definition->isPeriodic(), count) &&
         deviationAt(*_definition, seamOf(*_definition)) <= _tolerance;
}

template <int Dim>
void KOVABSplineDiscUtilOf<Dim>::makeG1KnotRemoval() {
  if (!fitsItsKnots(_definition) || _definition->degree() < 2 || _definition->isRational()) return;
  // Found before the knots change, since the joints index the old control points.
  std::vector<kova::Joint> const joints = kova::innerJoints(_definition->knots());
  if (joints.empty()) return;
  _definition->knots() = kova::withoutJoints(_definition->knots());
  _definition->controlPoints() = kova::withoutJoints(_definition->controlPoints(), joints);
}

template <int Dim>
void KOVABSplineDiscUtilOf<Dim>::makeG1BezFootTweak() {
  if (!fitsItsKnots(_definition)) return;
  for (kova::Joint const& joint : kova::innerJoints(_definition->knots()))
    if (deviationAt(*_definition, joint) > _tolerance) tweak(*_definition, joint);
  // Unlike an inner joint, the seam moves only if it is within the tolerance already, so a clear
  // corner there stays.
  if (isG1AtSeam()) tweak(*_definition, seamOf(*_definition));
}

template <int Dim>
void KOVABSplineDiscUtilOf<Dim>::makeG1() {
  makeG1KnotRemoval();
  makeG1BezFootTweak();
}

// Keeps just the first and the last point: A, B, C become the segment from A to C, however far off
// B lies.
template <int Dim>
void KOVABSplineDiscUtilOf<Dim>::removeFirstOrderKnots() {
  if (!_definition || _definition->degree() >= 2) return;
  auto const& points = _definition->controlPoints();
  if (points.size() < 2 || _definition->knots().breakCount() < 2) return;
  *_definition = KOVABSplineDefOf<Dim>(kova::singleSpan(_definition->knots()), {points.front(), points.back()}, false);
}

template class KOVABSplineDiscUtilOf<2>;
template class KOVABSplineDiscUtilOf<3>;

double KOVABSplineDiscUtil3D::getAngDeviationRatio(Point const& p0, Point const& p1, Point const& p2) const {
  if (p0.IsWithinTolerance(p1, tolerance()) || p1.IsWithinTolerance(p2, tolerance())) return 1;
  Point const arriving = (p1 - p0).Normalize();
  Point const leaving = (p2 - p1).Normalize();
  // The sine alone cannot tell a turn of 150 degrees from one of 30, as both give 0.5, so a turn
  // beyond 90 counts as 1.
  return arriving * leaving < 0 ? 1 : cross(arriving, leaving).Length();
}

bool KOVABSplineDiscUtil3D::isG1AtAllKnotDegreeMultiplicities() const {
  if (!fitsItsKnots(definition())) return false;
  auto const position = [this](int i) { return definition()->controlPoint(i).GetCoords(); };
  auto const isCorner = [&](kova::Joint const& joint) {
    // The ratio alone misses a curve that doubles back: 0, 5, 3 on a line deviate by 0, but the
    // direction flips and the angle gives 1.
    return deviationAt(*definition(), joint) > tolerance() ||
           getAngDeviationRatio(position(joint.before), position(joint.at), position(joint.after)) > tolerance();
  };
  return std::ranges::none_of(kova::innerJoints(definition()->knots()), isCorner);
}
