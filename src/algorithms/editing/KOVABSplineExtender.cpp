/*
 * Lengthens or shortens B-spline curves and nets along their parameters, by continuing the
 * outermost polynomial span or by cutting. One routine moves the start of a clamped spline; the
 * end is moved by way of the reversed spline. Nets go through the same curve code, with whole rows
 * as control points for u and a transposed net for v. Outcomes travel as optionals up to
 * `deliver`, which writes to the caller's object on success and returns whether there was one.
 */
#include "kova/algorithms/editing/KOVABSplineExtender.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"
#include "kova/foundation/control_item.h"

// The edits below take a spline by value and give nothing when they refuse, so a refusal changes nothing.
namespace {

bool liesBelow(double a, double b) { return b - a > Gk_Def::FuzzReal; }

/// A spline of degree 0 has no polynomial to continue, but is not refused.
template <class Spline>
bool canBeExtended(Spline const& spline) {
  return spline.isConsistent() ||
         (spline.degree() == 0 && spline.controlPoints().size() == spline.knots().pointCount());
}

/// Replaces the first p + 1 control points of a clamped spline by the blossoms of its first span, with `t` in the
/// place of the start.
template <class Spline>
void moveClampedStart(Spline& spline, double t) {
  Gk_Partition& knots = spline.knots();
  auto& points = spline.controlPoints();
  int const p = knots.degree();
  // Ascending `j` reads points[j + 1] before this pass changes it. For p = 1 with breaks 0 and 1,
  // points 0 and 10 and t = -1, alpha is (1 + 1) / (1 - 0) = 2, so the first point becomes 2 * 0 -
  // 10 = -10, on the same line as before.
  for (int count = p; count > 0; --count) {
    for (int j = 0; j < count; ++j) {
      double const alpha = (knots.knot(p + j) - t) / (knots.knot(p + j) - knots.value(0));
      points[j] = kova::blend(alpha, points[j], 1 - alpha, points[j + 1]);
    }
  }
  // The blends above divide by the distance to the old start, so it is replaced last.
  knots.setValue(0, t);
}

/// Whether every coordinate and weight of the control points, or of the rows of a net's, is a finite number.
template <class Points>
bool isFinite(Points const& points) {
  return std::all_of(points.begin(), points.end(), [](auto const& point) {
    if constexpr (requires { point.components(); }) {
      auto const components = point.components();
      return std::all_of(components.begin(), components.end(), [](double c) { return std::isfinite(c); });
    } else {
      return isFinite(point);
    }
  });
}

/// Refuses a start so far out that the continuation's control points overflow.
template <class Spline>
std::optional<Spline> withStartAt(Spline spline, double t) {
  if (!canBeExtended(spline) || !std::isfinite(t)) return std::nullopt;
  spline.detach();
  if (spline.degree() > 0) {
    spline.clampStart();
    // The new start must stay before break 1, or the breaks would lose their order. A `t` between
    // the old start and break 1 passes, and shortens the spline.
    if (spline.knots().value(1) - t <= spline.knots().tolerance()) return std::nullopt;
    bool const wasFinite = isFinite(spline.controlPoints());
    moveClampedStart(spline, t);
    if (wasFinite && !isFinite(spline.controlPoints())) return std::nullopt;
  }
  spline.knots().setTolerance(Gk_Def::FuzzKnot);
  spline.setPeriodicFlag(false);
  return spline;
}

// If [0, 1] is to end at 3, the reversed spline runs over [-1, 0], its start moves to -3, and
// reversing back gives [0, 3].
template <class Spline>
std::optional<Spline> withEndAt(Spline spline, double t) {
  spline.reverse();
  std::optional<Spline> moved = withStartAt(spline, -t);
  if (moved) moved->reverse();
  return moved;
}

// Grows and never shrinks: [0, 1] with [-1, 0.5] wanted becomes [-1, 1]. If the end cannot be
// moved, the start is not tried.
template <class Spline>
std::optional<Spline> extended(Spline const& spline, Gk_Domain const& wanted) {
  if (!canBeExtended(spline)) return std::nullopt;
  std::optional<Spline> result = spline.Copy();
  if (liesBelow(spline.domain().high(), wanted.high())) result = withEndAt(*result, wanted.high());
  if (result && liesBelow(wanted.low(), spline.domain().low())) result = withStartAt(*result, wanted.low());
  return result;
}

template <class Spline>
std::optional<Spline> trimmed(Spline const& spline, Gk_Domain const& wanted) {
  Gk_Domain const domain = spline.domain();
  // Negative when the two are apart: [0, 10] against [12, 15] gives 10 - 12 = -2, which is
  // refused. The negated comparison below refuses NaN as well.
  double const overlap = std::min(wanted.high(), domain.high()) - std::max(wanted.low(), domain.low());
  if (!spline.isConsistent() || !(overlap > domain.tolerance())) return std::nullopt;

  bool const cutsEnd = liesBelow(wanted.high(), domain.high());
  bool const cutsStart = liesBelow(domain.low(), wanted.low());
  if (!cutsEnd && !cutsStart) return spline.Copy();

  // `split` refuses periodic splines, so the working spline has the flag off.
  Spline result(spline.knots(), spline.controlPoints(), false);
  Spline offcut;
  if (cutsEnd) KOVABSplineSplitUtil<Spline>(result).split(wanted.high(), result, offcut);
  if (cutsStart) KOVABSplineSplitUtil<Spline>(result).split(wanted.low(), offcut, result);
  return result;
}

template <class Value>
bool deliver(std::optional<Value> const& outcome, Value& target) {
  if (outcome) target = *outcome;
  return outcome.has_value();
}

using Net = KOVABSplineNetDef3D;
using RowEdit = std::optional<KOVABSplinePolygon3D> (*)(KOVABSplinePolygon3D const&, Gk_Domain const&);

// The rows act as control points of a curve in u. Both periodic flags are off in the result, even
// if the interval changes nothing. A net without rows skips `edit` and counts as a success.
std::optional<Net> editedInU(Net const& net, RowEdit edit, Gk_Domain const& interval) {
  std::optional<KOVABSplinePolygon3D> const uSide =
      net.uSize() == 0 ? KOVABSplinePolygon3D() : edit({net.uKnots(), net.controlNet(), false}, interval);
  if (!uSide) return std::nullopt;
  return Net(*uSide, false, net.vKnots().Copy());
}

std::optional<Net> editedInV(Net const& net, RowEdit edit, Gk_Domain const& interval) {
  std::optional<Net> const transposed = editedInU(net.transpose(), edit, interval);
  if (!transposed) return std::nullopt;
  return transposed->transpose();
}

// A failure in v discards the finished u edit too, so no half-edited net gets out.
std::optional<Net> editedInBoth(Net const& net, RowEdit edit, Gk_Span const& rectangle) {
  std::optional<Net> const halfway = editedInU(net, edit, rectangle.uDomain());
  return halfway ? editedInV(*halfway, edit, rectangle.vDomain()) : std::nullopt;
}

}  // namespace

bool KOVABSpline3DExtender::Extend(Gk_Domain const& domain, KOVABSpline3D& result) const {
  return deliver(extended(_curve, domain), result);
}

// Unlike `Extend`, a refusal still writes to `result`, namely a copy of the whole curve; the
// returned bool tells the two cases apart.
bool KOVABSpline3DExtender::Trim(Gk_Domain const& domain, KOVABSpline3D& result) const {
  std::optional<KOVABSpline3D> const cut = trimmed(_curve, domain);
  result = cut ? *cut : _curve.Copy();
  return cut.has_value();
}

// `t` is not compared with the present domain, so unlike `Extend` this can also shorten the curve
// within its first span.
bool KOVABSpline3DExtender::ExtendLow(double t, KOVABSpline3D& curve) { return deliver(withStartAt(curve, t), curve); }

bool KOVABSpline3DExtender::ExtendHigh(double t, KOVABSpline3D& curve) { return deliver(withEndAt(curve, t), curve); }

bool KOVABSplineSurfExtender::ExtendU(Gk_Domain const& interval, KOVABSplineNetDef3D& net) {
  return deliver(editedInU(net, extended, interval), net);
}

bool KOVABSplineSurfExtender::ExtendV(Gk_Domain const& interval, KOVABSplineNetDef3D& net) {
  return deliver(editedInV(net, extended, interval), net);
}

bool KOVABSplineSurfExtender::ExtendUV(Gk_Span const& rectangle, KOVABSplineNetDef3D& result) const {
  return deliver(editedInBoth(_net, extended, rectangle), result);
}

bool KOVABSplineSurfExtender::TrimU(Gk_Domain const& interval, KOVABSplineNetDef3D& net) {
  return deliver(editedInU(net, trimmed, interval), net);
}

bool KOVABSplineSurfExtender::TrimV(Gk_Domain const& interval, KOVABSplineNetDef3D& net) {
  return deliver(editedInV(net, trimmed, interval), net);
}

// Unlike the curve's `Trim`, a refusal leaves `result` as it was.
bool KOVABSplineSurfExtender::TrimUV(Gk_Span const& rectangle, KOVABSplineNetDef3D& result) const {
  return deliver(editedInBoth(_net, trimmed, rectangle), result);
}
