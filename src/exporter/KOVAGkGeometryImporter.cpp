#include "kova/exporter/KOVAGkGeometryImporter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

#include "foundation/knot_tools.h"

namespace {

constexpr double halfRange = std::numeric_limits<double>::max() / 2;

bool isFinite(std::span<double const> values) {
  return std::ranges::all_of(values, [](double value) { return std::isfinite(value); });
}

/// Whether the length of a vector, and so its direction, comes out to the last digit: its square neither overflows
/// nor loses digits below the smallest normal number. The zero vector has no direction.
bool isMeasurable(KOVAVector const& vector) {
  double const squaredLength = vector.squaredLength();
  return squaredLength >= std::numeric_limits<double>::min() && squaredLength <= std::numeric_limits<double>::max();
}

struct Parameterization {
  double scale = 1;
  double shift = 0;
  bool forward = true;

  // The query is optional: an exporter without it leaves the identity.
  Parameterization(KOVAGeometryExporter& exporter, KOVAIdentifier const& curve) {
    exporter.GetCurveParameterization(curve, scale, shift, forward);
  }

  double signedScale() const { return forward ? scale : -scale; }
  bool isReversed() const { return forward == (scale < 0); }
  bool isRegular() const { return std::isfinite(scale) && std::isfinite(shift) && scale != 0; }
};

/// What an exporter says of a B-spline curve. Nothing is known of it until it has been checked.
struct NurbsAnswer {
  int degree = 0;
  int pointCount = 0;
  int knotCount = 0;
  double* points = nullptr;
  double* knots = nullptr;
  int* multiplicities = nullptr;
  double* weights = nullptr;
  KOVAParamClosureType closure = KOVAParamClosureType::Unknown;

  bool isPeriodic() const {
    return closure == KOVAParamClosureType::Closed || closure == KOVAParamClosureType::Periodic;
  }

  bool isConsistent() const {
    if (!points || !knots || !multiplicities || degree < 1 || pointCount <= degree) return false;
    long long total = 0;
    for (int i = 0; i < knotCount; ++i) {
      // The knots are distinct values, each with a knot at least.
      if ((i > 0 && knots[i] == knots[i - 1]) || multiplicities[i] < 1) return false;
      total += multiplicities[i];
    }
    if (total - degree + 1 != pointCount) return false;
    auto const breakAt = [this](int i) { return Gk_BreakPt(knots[i], multiplicities[i]); };
    // At an inner knot of more than p copies the curve comes apart: an imported curve holds together.
    if (!kova::hasEvaluableBreaks(degree, knotCount, breakAt, Gk_Def::FuzzKnot, degree)) return false;
    // A coordinate or weight that is no finite number would spread through every point of the curve.
    return isFinite({points, 3 * static_cast<std::size_t>(pointCount)}) &&
           (!weights || isFinite({weights, static_cast<std::size_t>(pointCount)}));
  }
};

bool hasLength(Gk_Domain const& domain) { return domain.isFinite() && !domain.isDegenerate(); }

/// Whether evaluation can divide by the differences of knots that it forms: every difference is a number, which for a
/// periodic spline includes its images beyond the domain, and no span is so short that its reciprocal overflows.
bool hasDivisibleSpans(Gk_Partition const& knots) {
  std::span<double const> const flat = knots.flatKnots();
  if (flat.empty() || !std::isfinite(flat.back() - flat.front())) return false;
  for (int i = 1; i < knots.breakCount(); ++i)
    if (!std::isfinite(1 / (knots.value(i) - knots.value(i - 1)))) return false;
  return true;
}

/// Whether each of `values` lies within half the largest number, so that a blend of them stays finite although its
/// basis may sum to a little more than 1 in rounding, and so does the difference of two.
bool isBlendable(std::span<double const> values) {
  return std::ranges::all_of(values, [](double value) { return std::abs(value) <= halfRange; });
}

/// Whether the control points of `spline`, in the `coordinates` given and as stored, w·P and w, are blendable.
bool hasBlendablePoints(KOVABSplineDef3D const& spline, std::span<double const> coordinates) {
  KOVAPolygonWeight3D const& points = spline.controlPoints();
  return isBlendable(coordinates) && std::all_of(points.begin(), points.end(), [](KOVAWeightPoint3D const& point) {
           return isBlendable(point.components());
         });
}

/// Whether evaluation can divide by the denominator, the blend of the weights, all over the domain: it is above 0,
/// and its reciprocal does not overflow.
///
/// With no weight below 0 it is 0 only where every control point that acts has the weight 0. Inside a span all of
/// the span's points act, at its ends only some, so it is enough to look at the middle of each span and at each break.
/// A tiny weight, such as one below the normal numbers, fails where it acts alone.
bool hasDenominator(KOVABSplineDef3D const& spline) {
  KOVAPolygonWeight3D const& points = spline.controlPoints();
  if (std::any_of(points.begin(), points.end(), [](KOVAWeightPoint3D const& point) { return point.GetWeight() < 0; }))
    return false;
  Gk_Partition const& knots = spline.knots();
  auto const canDivideAt = [&](double t) {
    double const denominator = spline.eval(t).GetWeight();
    return denominator > 0 && std::isfinite(1 / denominator);
  };
  for (int i = knots.begin(); i < knots.end(); ++i)
    if (!canDivideAt(knots.value(i)) || !canDivideAt(std::midpoint(knots.value(i), knots.value(i + 1)))) return false;
  return canDivideAt(knots.value(knots.end()));
}

KOVABSCurve3D* buildCurve(NurbsAnswer const& answer, Parameterization const& parameterization) {
  if (!answer.isConsistent() || !parameterization.isRegular()) return nullptr;
  KOVABSplineDef3D spline(answer.degree, answer.pointCount, answer.points, answer.knotCount, answer.knots,
                          answer.multiplicities, answer.weights, answer.isPeriodic());
  Gk_LinMap const map(parameterization.signedScale(), parameterization.shift);
  if (!hasLength(spline.domain()) || !hasLength(spline.domain().mapped(map))) return nullptr;
  spline.apply(map);
  if (!hasDivisibleSpans(spline.knots())) return nullptr;
  if (!hasBlendablePoints(spline, {answer.points, 3 * static_cast<std::size_t>(answer.pointCount)})) return nullptr;
  if (answer.weights && !hasDenominator(spline)) return nullptr;
  return new KOVABSCurve3D(KOVABSCurveDef3D(spline));
}

}  // namespace

KOVABaseCurve3D* KOVAGkGeometryImporter::CreateGKCurve() const {
  KOVA3DCurveType type = KOVA3DCurveType::Unknown;
  if (!_exporter || !_exporter->GetCurveType(_curve, type).IsSuccess()) return nullptr;
  switch (type) {
    case KOVA3DCurveType::Line:
      return CreateGKLine();
    case KOVA3DCurveType::Ellipse:
      return CreateGKEllipse();
    case KOVA3DCurveType::Nurbs:
      return CreateGKBSpline();
    default:
      return nullptr;
  }
}

KOVALine3D* KOVAGkGeometryImporter::CreateGKLine() const {
  double root[3]{}, direction[3]{};
  if (!_exporter || !_exporter->GetLinearCurveData(_curve, root, direction).IsSuccess()) return nullptr;
  Parameterization const parameterization(*_exporter, _curve);
  KOVAVector const step = KOVAVector::fromArray(direction) * parameterization.scale;
  KOVAPoint3D const start = KOVAPoint3D::fromArray(root) + step * parameterization.shift;
  // A line runs from its root by arc length along the step's direction. Numbers that are not finite, a direction or
  // a scale of 0, and products that overflow leave it without one or the other.
  if (!isFinite(start.components()) || !isMeasurable(step)) return nullptr;
  return new KOVALine3D(start, parameterization.forward ? step : -step);
}

KOVAEllipse3D* KOVAGkGeometryImporter::CreateGKEllipse() const {
  double majorRadius = 0, minorRadius = 0, center[3]{}, xAxis[3]{}, normal[3]{};
  if (!_exporter ||
      !_exporter->GetEllipticalCurveData(_curve, majorRadius, minorRadius, center, xAxis, normal).IsSuccess())
    return nullptr;
  KOVAVector const x = KOVAVector::fromArray(xAxis);
  KOVAVector const up = KOVAVector::fromArray(normal);
  if (!(majorRadius > 0) || !(minorRadius > 0) || !isMeasurable(x) || !isMeasurable(up)) return nullptr;
  if (cross(up.Normalize(), x.Normalize()).Length() <= Gk_Def::FuzzReal) return nullptr;
  KOVAVector const y = cross(up, x);
  bool const isReversed = Parameterization(*_exporter, _curve).isReversed();
  KOVAEllipseDef3D const ellipse(KOVAPoint3D::fromArray(center), x * majorRadius, (isReversed ? -y : y) * minorRadius);
  // Axes whose squares are numbers are too short to carry a finite centre beyond the largest number.
  bool const hasRadii = isMeasurable(ellipse.majorAxis()) && isMeasurable(ellipse.minorAxis());
  return hasRadii && isFinite(ellipse.center().components()) ? new KOVAEllipse3D(ellipse) : nullptr;
}

KOVABSCurve3D* KOVAGkGeometryImporter::CreateGKBSpline() const {
  if (!_exporter) return nullptr;
  NurbsAnswer answer;
  KOVIResult const result =
      _exporter->GetNurbsCurveData(_curve, answer.degree, answer.pointCount, answer.points, answer.knotCount,
                                   answer.knots, answer.multiplicities, answer.weights, answer.closure);
  if (!result.IsSuccess()) return nullptr;
  KOVABSCurve3D* const curve = buildCurve(answer, Parameterization(*_exporter, _curve));
  _exporter->DeleteNurbsCurveData(answer.points, answer.knots, answer.multiplicities, answer.weights);
  return curve;
}
