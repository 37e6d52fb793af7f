/*
 * Provides the fallback answers of a geometry exporter: the queries defined here return
 * NotImplemented and leave their arguments as they were. A caller that sets its defaults before
 * asking therefore still has them afterwards.
 */
#include "kova/exporter/KOVAGeometryExporter.h"

// KOVAGkGeometryExporter::Identify passes the curve, pcurve and surface strings into the
// identifiers it builds. They are literals, so the pointers stay valid for the whole run.
char const* const KOVAGeometryExporter::KOVAGeometryTypePoint = "KOVAGeometryTypePoint";
char const* const KOVAGeometryExporter::KOVAGeometryTypePCurve = "KOVAGeometryTypePCurve";
char const* const KOVAGeometryExporter::KOVAGeometryTypeCurve = "KOVAGeometryTypeCurve";
char const* const KOVAGeometryExporter::KOVAGeometryTypeSurface = "KOVAGeometryTypeSurface";

KOVARepType const& KOVAGeometryExporter::GetType() const {
  // Static storage keeps the returned reference valid after the call, and each call refers to the
  // same object.
  static constexpr KOVARepType KovaGeometry("Geometry");
  return KovaGeometry;
}

// Parameterization in the importer ignores this result and relies on the untouched arguments:
// scale 1, shift 0, forward.
KOVIResult KOVAGeometryExporter::GetCurveParameterization(KOVAIdentifier const&, double&, double&, bool&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryExporter::GetCurveDomain(KOVAIdentifier const&, double*) { return KOVIResult::NotImplemented; }

KOVIResult KOVAGeometryExporter::GetIntersectionCurveData(KOVAIdentifier const&, KOVAIdentifier&, KOVAIdentifier&, int&,
                                                          double*&, double**&, double**&, bool&, bool&) {
  return KOVIResult::NotImplemented;
}

// Frees nothing and resets no pointer, in step with the query above, which hands out no arrays.
KOVIResult KOVAGeometryExporter::DeleteIntersectionCurveData(int, double*&, double**&, double**&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryExporter::GetSPCurveData(KOVAIdentifier const&, KOVAIdentifier&, KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryExporter::GetCurveEvalAtParam(KOVAIdentifier const&, double, double*, double*) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryExporter::GetPCurveParameterization(KOVAIdentifier const&, double&, double&, bool&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryExporter::GetPCurveDomain(KOVAIdentifier const&, double*) { return KOVIResult::NotImplemented; }

KOVIResult KOVAGeometryExporter::GetSurfaceParameterization(KOVAIdentifier const&, double&, double&, double&, double&,
                                                            double&, double&, bool&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryExporter::GetSurfaceEvalAtParam(KOVAIdentifier const&, double*, double*, double*) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceData(KOVAIdentifier const&, KOVAIdentifier&,
                                                                              KOVAIdentifier&, KOVAIdentifier&, double*,
                                                                              KOVABlendConvexity&) {
  return KOVIResult::NotImplemented;
}
