#pragma once

#include "kova/base/KOVAMorph.h"
#include "kova/exporter/KOVAGkGeometryExporter.h"

/// The exporter that answers in the unit of its document. It scales answers, never the geometry.
///
/// Positions, radii and distances are divided by the unit's length in millimetres. So are the directions of lines and
/// extrusions, which are then no unit vectors: that keeps the parameters valid, which are not scaled. The points of
/// `GetSurfaceEvalAtParam`, the radii of blends, domains, spans and pcurves stay in the library's unit.
class KOVAGkScaledGeometryExporter : public KOVAGkGeometryExporter {
 public:
  /// Reads the unit of `document` once. Without a document, or a unit of known length, nothing is scaled.
  explicit KOVAGkScaledGeometryExporter(KOVADocument* document);

  KOVIResult GetLinearCurveData(KOVAIdentifier const& curve, double* root, double* direction) override;
  KOVIResult GetCircularCurveData(KOVAIdentifier const& curve, double& radius, double* center, double* xAxis,
                                  double* normal) override;
  KOVIResult GetEllipticalCurveData(KOVAIdentifier const& curve, double& majorRadius, double& minorRadius,
                                    double* center, double* xAxis, double* normal) override;
  KOVIResult GetNurbsCurveData(KOVAIdentifier const& curve, int& degree, int& pointCount, double*& points,
                               int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                               KOVAParamClosureType& closure) override;
  KOVIResult GetIntersectionCurveData(KOVAIdentifier const& curve, KOVAIdentifier& firstSurface,
                                      KOVAIdentifier& secondSurface, int& pointCount, double*& points,
                                      double**& parameters, double**& tangents, bool& startTerminates,
                                      bool& endTerminates) override;
  KOVIResult GetCurveEvalAtParam(KOVAIdentifier const& curve, double t, double* point, double* tangent) override;
  KOVIResult GetPlanarSurfaceData(KOVAIdentifier const& surface, double* origin, double* xAxis,
                                  double* normal) override;
  KOVIResult GetSphericalSurfaceData(KOVAIdentifier const& surface, double& radius, double* center, double* xAxis,
                                     double* zAxis) override;
  KOVIResult GetCylindricalSurfaceData(KOVAIdentifier const& surface, double& radius, double* center, double* xAxis,
                                       double* zAxis) override;
  KOVIResult GetConicalSurfaceData(KOVAIdentifier const& surface, double& radius, double& halfAngle, double& sine,
                                   double* center, double* xAxis, double* zAxis) override;
  KOVIResult GetToroidalSurfaceData(KOVAIdentifier const& surface, double& majorRadius, double& minorRadius,
                                    KOVAToroidalSurfaceType& shape, double* center, double* xAxis,
                                    double* zAxis) override;
  KOVIResult GetNurbsSurfaceData(KOVAIdentifier const& surface, int& uDegree, int& vDegree, int& uSize, int& vSize,
                                 double*& points, double*& weights, int& uKnotCount, double*& uKnots,
                                 int*& uMultiplicities, int& vKnotCount, double*& vKnots, int*& vMultiplicities,
                                 KOVAParamClosureType& uClosure, KOVAParamClosureType& vClosure) override;
  KOVIResult GetRevolvedSurfaceData(KOVAIdentifier const& surface, double* axisPoint, double* axisDirection,
                                    double* xDirection, KOVAIdentifier& profile) override;
  KOVIResult GetExtrudedSurfaceData(KOVAIdentifier const& surface, double* direction, KOVAIdentifier& profile) override;
  KOVIResult GetOffsetSurfaceData(KOVAIdentifier const& surface, double& distance, KOVAIdentifier& reference) override;
  KOVIResult GetCartesianPointData(KOVAIdentifier const& point, double* coordinates) override;

  /// Scales `ellipse` in place, then writes its centre and the unit vectors along its major axis and its normal.
  KOVIResult SetOriginXAxisAndZAxisDataForCircleAndEllipse(KOVAEllipseDef3D& ellipse, double* origin, double* xAxis,
                                                           double* zAxis) const;

 private:
  KOVAMorph3D _scaling;
};
