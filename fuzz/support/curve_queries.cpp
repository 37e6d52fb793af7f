/*
 * Runs one operation, chosen by the input bytes, on a curve, or sends the curve through an
 * exporter and back. query draws its arguments before it picks the operation, and returns an empty
 * definition, which requireFit accepts, unless the pick was a conversion.
 */
#include "fuzz/support/curve_queries.h"

#include "kova/exchange/KOVADocument.h"
#include "kova/exporter/KOVAGkGeometryImporter.h"
#include "kova/exporter/KOVAGkScaledGeometryExporter.h"

template <int Dim>
KOVABSplineDefOf<Dim> query(Input& in, KOVABaseCurveOf<Dim> const& curve) {
  Gk_Domain const range = curve.principalRange();
  KOVACurveDerivativesOf<Dim> record(in.rarely(32) ? 19 : in.between(0, 5));
  auto* const derivatives = in.flag() ? &record : nullptr;
  KOVAPointOf<Dim> const onCurve = curve.eval(in.parameter(range), derivatives);
  KOVAPointOf<Dim> const point = in.flag() ? in.point<Dim>() : onCurve;
  Gk_Domain const interval = in.interval(range);
  // Only a bounded range gives isAffordable a finite length to divide by. An interval of 13
  // periods ends the query here; one of 12 goes on.
  if (!range.isUnbounded() && !isAffordable(interval, range)) return {};
  KOVABoxOf<Dim> box;
  double error = 0;
  switch (in.between(0, 7)) {
    case 0:
      curve.invertNewton(point, derivatives, in.parameter(range));
      break;
    case 1:
      curve.length(interval);
      curve.GetBoundingBox(interval, box);
      break;
    case 2:
      snapNear(in, point, std::unique_ptr<KOVASnapperOf<Dim>>(curve.getSnapper()));
      break;
    case 3:
      dumpAway(curve);
      break;
    case 4:
      // Snapping and the morph go to a clone because curve is const. The interval still dates from
      // the range before them.
      if (auto const clone = curve.clone()) {
        clone->snapToPoint(point, in.parameter(range));
        clone->apply(in.morph<Dim>());
        return clone->bspline(interval);
      }
      break;
    case 5:
      return curve.bspline(interval, in.number(), &error);
    default:
      curve.eval(curve.invert(point, derivatives), nullptr);
  }
  return {};
}

template KOVABSplineDef2D query<2>(Input&, KOVABaseCurve2D const&);
template KOVABSplineDef3D query<3>(Input&, KOVABaseCurve3D const&);

KOVABaseCurve3DHandle exportAndImport(Input& in, KOVACurve3D const& curve) {
  KOVADocument document(in.flag() ? KOVAUnit::Inch : KOVAUnit::Millimeter);
  KOVAGkScaledGeometryExporter exporter(&document);
  // The identifier comes first because the later exporter calls name the curve by it. Their
  // answers are dropped, and only the importer's curve is returned.
  KOVAIdentifier const id = exporter.Identify(&curve);
  double radius = 0, range[2], point[3], tangent[3], normal[3];
  exporter.GetCurveDomain(id, range);
  exporter.GetCircularCurveData(id, radius, point, tangent, normal);
  exporter.GetCurveEvalAtParam(id, in.parameter(curve.principalRange()), point, tangent);
  return KOVAGkGeometryImporter(&exporter, id).CreateGKCurve();
}
