/*
 * Answers the queries of KOVAGkGeometryExporter with lengths converted to the document's unit. The
 * constructor derives one factor from the document, and the queries share it. Most let the base
 * class write its answer and then multiply, in place, just the parts that are lengths. An ellipse
 * is instead scaled as a whole definition before its axes and radii are read. A failed query is
 * passed on with nothing scaled.
 */
#include "kova/exporter/KOVAGkScaledGeometryExporter.h"

#include <cstddef>
#include <initializer_list>
#include <span>

#include "kova/base/KOVAUnit.h"
#include "kova/exchange/KOVADocument.h"

#include "exporter/answers.h"

namespace {

using Plain = KOVAGkGeometryExporter;

// Falls back to 1, which leaves lengths unchanged, if there is no document, its unit is Unknown or
// the unit has no scale factor. The order of the conditions matters: the unit is used only after
// GetUnit has filled it, and the factor only after its own query succeeded.
double millimetresPerUnit(KOVADocument const* document) {
  KOVAUnit unit = KOVAUnit::Unknown;
  double factor = 1;
  bool const isKnown = document && document->GetUnit(unit).IsSuccess() && GetUnitScaleFactor(unit, factor).IsSuccess();
  return isKnown ? factor : 1;
}

// Views the caller's variable as a range of one, so that a radius can stand in the same list as
// coordinate arrays and be changed in place.
std::span<double> length(double& value) { return {&value, 1}; }
// Points are packed as three numbers each, so 4 points give a range of 12. Building the view reads
// nothing; the memory behind it is touched only once the query has succeeded.
std::span<double> xyz(double* coordinates, std::size_t pointCount = 1) { return {coordinates, 3 * pointCount}; }

/// Scales the parts of an answer that are lengths, unless the query that should have written them failed.
KOVIResult scaled(KOVIResult result, KOVAMorph const& scaling, std::initializer_list<std::span<double>> lengths) {
  if (!result.IsSuccess()) return result;
  // Values are multiplied where they lie, so a range must appear only once in the list.
  for (std::span<double> const values : lengths)
    for (double& value : values) value *= scaling.scaleFactor();
  return result;
}

}  // namespace

// The factor is the reciprocal because lengths are divided by the size of the unit: at 25.4 per
// unit, a length of 50.8 becomes 2. The unit is read once, here, and the queries below do not ask
// the document again.
KOVAGkScaledGeometryExporter::KOVAGkScaledGeometryExporter(KOVADocument* document)
    : Plain(document), _scaling(1 / millimetresPerUnit(document)) {}

KOVIResult KOVAGkScaledGeometryExporter::SetOriginXAxisAndZAxisDataForCircleAndEllipse(KOVAEllipseDef3D& ellipse,
                                                                                       double* origin, double* xAxis,
                                                                                       double* zAxis) const {
  if (!kova::areGiven(origin, xAxis, zAxis)) return KOVIResult::Failure;
  // Scales the caller's ellipse itself, after the arrays have been checked. GetEllipticalCurveData
  // relies on this to read scaled radii afterwards; a second call with the same ellipse would
  // scale it twice.
  ellipse.apply(_scaling);
  kova::writeAxes(ellipse, origin, xAxis, zAxis);
  return KOVIResult::Success;
}

KOVIResult KOVAGkScaledGeometryExporter::GetLinearCurveData(KOVAIdentifier const& curve, double* root,
                                                            double* direction) {
  // The direction is scaled with the root so that each parameter still reaches the same place on
  // the line. At a factor of 0.5, root (2, 0, 0) and direction (1, 0, 0) become (1, 0, 0) and
  // (0.5, 0, 0); parameter 4 then gives (3, 0, 0), half of the former (6, 0, 0).
  return scaled(Plain::GetLinearCurveData(curve, root, direction), _scaling, {xyz(root), xyz(direction)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetCircularCurveData(KOVAIdentifier const& curve, double& radius,
                                                              double* center, double* xAxis, double* normal) {
  // The x axis and the normal only give directions, so they stay as the base class wrote them. The
  // planes, spheres, cylinders, cones and tori below follow the same rule.
  return scaled(Plain::GetCircularCurveData(curve, radius, center, xAxis, normal), _scaling,
                {length(radius), xyz(center)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetEllipticalCurveData(KOVAIdentifier const& curve, double& majorRadius,
                                                                double& minorRadius, double* center, double* xAxis,
                                                                double* normal) {
  KOVAEllipseDef3D ellipse;
  // Whatever the reason the definition could not be had, the caller sees a plain Failure, and no
  // output has been written yet.
  if (!GetEllipticalCurveDef(curve, ellipse).IsSuccess()) return KOVIResult::Failure;
  KOVIResult const result = SetOriginXAxisAndZAxisDataForCircleAndEllipse(ellipse, center, xAxis, normal);
  if (!result.IsSuccess()) return result;
  // The radii must be read after the helper has run, since before it the ellipse still has its
  // unscaled size.
  majorRadius = ellipse.majorRadius();
  minorRadius = ellipse.minorRadius();
  return result;
}

KOVIResult KOVAGkScaledGeometryExporter::GetNurbsCurveData(KOVAIdentifier const& curve, int& degree, int& pointCount,
                                                           double*& points, int& knotCount, double*& knots,
                                                           int*& multiplicities, double*& weights,
                                                           KOVAParamClosureType& closure) {
  // The query has to finish before the view is built, because it sets both the pointer and the
  // count that the view copies. Nested in one call, as in the queries with fixed arrays, the view
  // could be formed from the old values.
  KOVIResult const result =
      Plain::GetNurbsCurveData(curve, degree, pointCount, points, knotCount, knots, multiplicities, weights, closure);
  // The view is formed only on success, when the count and pointer have been filled in. Knots and
  // weights stay as they are: multiplying all control points by one factor scales the curve by it
  // and keeps its parameters.
  return result.IsSuccess() ? scaled(result, _scaling, {xyz(points, pointCount)}) : result;
}

KOVIResult KOVAGkScaledGeometryExporter::GetIntersectionCurveData(
    KOVAIdentifier const& curve, KOVAIdentifier& firstSurface, KOVAIdentifier& secondSurface, int& pointCount,
    double*& points, double**& parameters, double**& tangents, bool& startTerminates, bool& endTerminates) {
  KOVIResult const result = Plain::GetIntersectionCurveData(curve, firstSurface, secondSurface, pointCount, points,
                                                            parameters, tangents, startTerminates, endTerminates);
  // As with the B-spline curve, the pointer and count are used only after success. Only the points
  // are converted; the parameters and tangents pass through.
  return result.IsSuccess() ? scaled(result, _scaling, {xyz(points, pointCount)}) : result;
}

KOVIResult KOVAGkScaledGeometryExporter::GetCurveEvalAtParam(KOVAIdentifier const& curve, double t, double* point,
                                                             double* tangent) {
  return scaled(Plain::GetCurveEvalAtParam(curve, t, point, tangent), _scaling, {xyz(point)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetPlanarSurfaceData(KOVAIdentifier const& surface, double* origin,
                                                              double* xAxis, double* normal) {
  return scaled(Plain::GetPlanarSurfaceData(surface, origin, xAxis, normal), _scaling, {xyz(origin)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetSphericalSurfaceData(KOVAIdentifier const& surface, double& radius,
                                                                 double* center, double* xAxis, double* zAxis) {
  return scaled(Plain::GetSphericalSurfaceData(surface, radius, center, xAxis, zAxis), _scaling,
                {length(radius), xyz(center)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetCylindricalSurfaceData(KOVAIdentifier const& surface, double& radius,
                                                                   double* center, double* xAxis, double* zAxis) {
  return scaled(Plain::GetCylindricalSurfaceData(surface, radius, center, xAxis, zAxis), _scaling,
                {length(radius), xyz(center)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetConicalSurfaceData(KOVAIdentifier const& surface, double& radius,
                                                               double& halfAngle, double& sine, double* center,
                                                               double* xAxis, double* zAxis) {
  // The half angle and the sine do not depend on the unit, so a cone keeps them while its radius
  // and centre change.
  return scaled(Plain::GetConicalSurfaceData(surface, radius, halfAngle, sine, center, xAxis, zAxis), _scaling,
                {length(radius), xyz(center)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetToroidalSurfaceData(KOVAIdentifier const& surface, double& majorRadius,
                                                                double& minorRadius, KOVAToroidalSurfaceType& shape,
                                                                double* center, double* xAxis, double* zAxis) {
  // Both radii take the same factor, so their ratio is kept and the shape reported by the base
  // class still fits.
  return scaled(Plain::GetToroidalSurfaceData(surface, majorRadius, minorRadius, shape, center, xAxis, zAxis), _scaling,
                {length(majorRadius), length(minorRadius), xyz(center)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetNurbsSurfaceData(KOVAIdentifier const& surface, int& uDegree, int& vDegree,
                                                             int& uSize, int& vSize, double*& points, double*& weights,
                                                             int& uKnotCount, double*& uKnots, int*& uMultiplicities,
                                                             int& vKnotCount, double*& vKnots, int*& vMultiplicities,
                                                             KOVAParamClosureType& uClosure,
                                                             KOVAParamClosureType& vClosure) {
  KOVIResult const result =
      Plain::GetNurbsSurfaceData(surface, uDegree, vDegree, uSize, vSize, points, weights, uKnotCount, uKnots,
                                 uMultiplicities, vKnotCount, vKnots, vMultiplicities, uClosure, vClosure);
  // The control points form one array of uSize times vSize points: a net of 4 by 5 has 20 points,
  // so 60 numbers are scaled. Both sizes come from the query, hence the check for success first.
  return result.IsSuccess() ? scaled(result, _scaling, {xyz(points, uSize * vSize)}) : result;
}

KOVIResult KOVAGkScaledGeometryExporter::GetRevolvedSurfaceData(KOVAIdentifier const& surface, double* axisPoint,
                                                                double* axisDirection, double* xDirection,
                                                                KOVAIdentifier& profile) {
  // Only the axis point is a position. The profile comes back as an identifier, so the numbers of
  // its curve are converted when that curve is queried in turn.
  return scaled(Plain::GetRevolvedSurfaceData(surface, axisPoint, axisDirection, xDirection, profile), _scaling,
                {xyz(axisPoint)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetExtrudedSurfaceData(KOVAIdentifier const& surface, double* direction,
                                                                KOVAIdentifier& profile) {
  // The direction counts as a length here, as it does for a line and unlike the axis of a revolved
  // surface, so its magnitude changes with the unit.
  return scaled(Plain::GetExtrudedSurfaceData(surface, direction, profile), _scaling, {xyz(direction)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetOffsetSurfaceData(KOVAIdentifier const& surface, double& distance,
                                                              KOVAIdentifier& reference) {
  // A positive factor keeps the sign of the distance, and with it the side on which the offset
  // lies.
  return scaled(Plain::GetOffsetSurfaceData(surface, distance, reference), _scaling, {length(distance)});
}

KOVIResult KOVAGkScaledGeometryExporter::GetCartesianPointData(KOVAIdentifier const& point, double* coordinates) {
  // The base class fails for a null array or an invalid identifier, and the view is then never
  // read.
  return scaled(Plain::GetCartesianPointData(point, coordinates), _scaling, {xyz(coordinates)});
}
