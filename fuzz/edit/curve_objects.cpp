#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVAPeriodicCurve3D.h"
#include "kova/exporter/KOVAGkGeometryExporter.h"
#include "kova/exporter/KOVAGkGeometryImporter.h"

#include "fuzz/edit/shape_laws.h"
#include "fuzz/edit/steps.h"
#include "fuzz/support/curve_queries.h"
#include "fuzz/support/laws.h"
#include "support/cox_de_boor.h"

namespace {

// The oracle's time doubles with every degree.
constexpr int highestOracleDegree = 7;

template <int Dim>
void requireTrueEvaluation(KOVABaseCurveOf<Dim> const& object, KOVABSplineDefOf<Dim> const& curve) {
  if (curve.degree() > highestOracleDegree) return;
  double const slack = slackOf(opened(curve));
  for (double const t : probesOf(curve.knots()))
    requireWithin(object.eval(t, nullptr).DistanceTo(oracle::point(curve, t)), slack, "evaluation is true");
}

KOVABSplineDef2D askWrapped(Input& in, KOVABSplineDef2D const& curve) {
  KOVABaseCurve2DHandle const object = new KOVABSCurve2D(curve);
  requireTrueEvaluation<2>(*object, curve);
  requireTrueInversion(*object, curve, curve.domain().stick(in.parameter(curve.knots())));
  KOVACurve2DHandle const wrapper = KOVACurve2D::Create(object, in.map());
  if (in.flag()) wrapper->negate();

  KOVAGkGeometryExporter exporter(nullptr);
  int degree = 0, pointCount = 0, knotCount = 0, *multiplicities = nullptr;
  double *points = nullptr, *knots = nullptr, *weights = nullptr;
  KOVAParamClosureType closure{};
  KOVIResult const result = exporter.GetNurbsPCurveData(exporter.Identify(wrapper), degree, pointCount, points,
                                                        knotCount, knots, multiplicities, weights, closure);
  require(result.IsSuccess(), "a B-spline pcurve is exported");
  requireSameShape<2>(curve, {degree, pointCount, points, knotCount, knots, multiplicities, weights, false});
  exporter.DeleteNurbsPCurveData(points, knots, multiplicities, weights);

  return query<2>(in, in.flag() ? *wrapper : *object);
}

KOVABSplineDef3D askWrapped(Input& in, KOVABSplineDef3D const& curve) {
  KOVABaseCurve3DHandle object = new KOVABSCurve3D(curve);
  requireTrueEvaluation<3>(*object, curve);
  requireTrueInversion(*object, curve, curve.domain().stick(in.parameter(curve.knots())));
  if (in.rarely()) object = new KOVAPeriodicCurve3D(object, in.interval(curve.knots()));
  KOVACurve3DHandle const wrapper = KOVACurve3D::Create(object, nullptr);

  KOVAGkGeometryExporter exporter(nullptr);
  if (KOVABSCurve3DHandle const again = KOVAGkGeometryImporter(&exporter, exporter.Identify(wrapper)).CreateGKBSpline())
    requireSameShape(curve, again->getData());
  if (in.flag()) wrapper->negate();
  if (in.rarely()) exportAndImport(in, *wrapper);

  KOVACurve3D mapped(wrapper, in.map());
  if (in.rarely()) return mapped.GetReversedBspline(in.interval(mapped.principalRange()), in.number());
  return query<3>(in, in.flag() ? mapped : *object);
}

}  // namespace

template <int Dim>
KOVABSplineDefOf<Dim> throughObject(Input& in, KOVABSplineDefOf<Dim> const& curve) {
  return askWrapped(in, curve);
}

template KOVABSplineDef2D throughObject(Input&, KOVABSplineDef2D const&);
template KOVABSplineDef3D throughObject(Input&, KOVABSplineDef3D const&);
