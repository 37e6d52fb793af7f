#include "kova/exporter/KOVAGkGeometryImporter.h"

#include <algorithm>
#include <cmath>

namespace {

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
      if (!std::isfinite(knots[i]) || (i > 0 && knots[i] <= knots[i - 1]) || multiplicities[i] < 1) return false;
      total += multiplicities[i];
    }
    if (total - degree + 1 != pointCount) return false;
    // A coordinate or weight that is no finite number would spread through every point of the curve.
    auto const isFinite = [](double const* values, long long count) {
      return std::all_of(values, values + count, [](double value) { return std::isfinite(value); });
    };
    return isFinite(points, 3LL * pointCount) && (!weights || isFinite(weights, pointCount));
  }
};

bool hasLength(Gk_Domain const& domain) { return domain.isFinite() && !domain.isDegenerate(); }

KOVABSCurve3D* buildCurve(NurbsAnswer const& answer, Parameterization const& parameterization) {
  if (!answer.isConsistent() || !parameterization.isRegular()) return nullptr;
  KOVABSplineDef3D spline(answer.degree, answer.pointCount, answer.points, answer.knotCount, answer.knots,
                          answer.multiplicities, answer.weights, answer.isPeriodic());
  Gk_LinMap const map(parameterization.signedScale(), parameterization.shift);
  if (!hasLength(spline.domain()) || !hasLength(spline.domain().mapped(map))) return nullptr;
  if (!Gk_Domain(answer.knots[0], answer.knots[answer.knotCount - 1]).mapped(map).isFinite()) return nullptr;
  spline.apply(map);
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
  return new KOVALine3D(KOVAPoint3D::fromArray(root) + step * parameterization.shift,
                        parameterization.forward ? step : -step);
}

KOVAEllipse3D* KOVAGkGeometryImporter::CreateGKEllipse() const {
  double majorRadius = 0, minorRadius = 0, center[3]{}, xAxis[3]{}, normal[3]{};
  if (!_exporter ||
      !_exporter->GetEllipticalCurveData(_curve, majorRadius, minorRadius, center, xAxis, normal).IsSuccess())
    return nullptr;
  KOVAVector const x = KOVAVector::fromArray(xAxis);
  KOVAVector const y = cross(KOVAVector::fromArray(normal), x);
  bool const isReversed = Parameterization(*_exporter, _curve).isReversed();
  return new KOVAEllipse3D(KOVAPoint3D::fromArray(center), x * majorRadius, (isReversed ? -y : y) * minorRadius);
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
