// The exporter's queries about curves and pcurves.

#include <vector>

#include "kova/curves/KOVACurveType.h"
#include "kova/curves/KOVAGkCurveCallBack.h"
#include "kova/curves/KOVAIntersectionCurveDef.h"
#include "kova/exporter/KOVAGkGeometryExporter.h"

#include "exporter/answers.h"
#include "exporter/lookup.h"

using kova::curveOf;
using kova::pcurveOf;

namespace {

// Resolves the identifier to an interned curve, lets a fresh KOVAGkCurveCallBack visit it, and
// assigns what `reader` finds to `definition`. The curve queries for lines, ellipses, intersection
// curves and surface curves pass through here, each with its own reader. An unknown curve, or one
// of another kind, gives Failure and leaves `definition` as it was, so callers test the result
// before they read it.
template <class Reader, class Definition>
KOVIResult takeCurve(KOVAIdentifier const& curve, Reader reader, Definition& definition) {
  return kova::takeDefinition<KOVAGkCurveCallBack>(curveOf(curve), reader, definition);
}

/// Copies the B-spline definition of `shape` into `spline`. Fails, and writes nothing, where there is none, or where
/// it is no curve, as the empty definition.
template <class Visitor, class Shape, class Reader, class Spline>
KOVIResult takeSpline(Shape const* shape, Reader reader, Spline& spline) {
  // The copy is checked before `spline` is touched, so a caller's earlier value survives both a
  // missing and an inconsistent definition.
  Spline copy;
  if (!kova::takeDefinition<Visitor>(shape, reader, copy).IsSuccess() || !copy.isConsistent())
    return KOVIResult::Failure;
  spline = copy;
  return KOVIResult::Success;
}

// Translates the library's numeric curve code to the framework's enumeration. A code without a
// case becomes Unknown and is no error, so a new kind of curve needs its own case here before
// callers can tell it apart.
KOVA3DCurveType frameworkType(int code) {
  // No curve of the library reports this code; the framework keeps it for circles.
  constexpr int circleCode = 3;
  switch (code) {
    case KOVACurveType::Line:
      return KOVA3DCurveType::Line;
    case KOVACurveType::Ellipse:
      return KOVA3DCurveType::Ellipse;
    case circleCode:
      return KOVA3DCurveType::Circle;
    case KOVACurveType::BSpline:
      return KOVA3DCurveType::Nurbs;
    case KOVACurveType::Intersection:
      return KOVA3DCurveType::Intersection;
    case KOVACurveType::SurfaceCurve:
      return KOVA3DCurveType::SurfaceCurve;
    default:
      return KOVA3DCurveType::Unknown;
  }
}

// Splits a linear parameter map into the plain numbers that curves and pcurves both answer.
// `forward` is true whatever the map holds, so a negative scale reaches the caller with its sign
// and is not turned into a flag.
KOVIResult writeMap(Gk_LinMap const& map, double& scale, double& shift, bool& forward) {
  scale = map.scale();
  shift = map.shift();
  forward = true;
  return KOVIResult::Success;
}

// Serves curves and pcurves alike, since both offer getDomain(). The null tests come first because
// `curve` is the unchecked result of a lookup and `range` comes straight from the caller; `range`
// needs room for two doubles.
template <class Curve>
KOVIResult writeDomain(Curve const* curve, double* range) {
  if (!curve || !range) return KOVIResult::Failure;
  kova::writeRange(curve->getDomain(), range);
  return KOVIResult::Success;
}

template <int Dim>
KOVIResult writeSpline(KOVABSplineDefOf<Dim> const& spline, int& degree, int& pointCount, double*& points,
                       int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                       KOVAParamClosureType& closure) {
  // Neither consistency nor null pointers are tested here, and the pointers are overwritten
  // without being freed. Arrays from an earlier answer must therefore be released before the same
  // variables are passed again.
  degree = spline.degree();
  pointCount = spline.controlPoints().size();
  closure = kova::closureOf(spline.isPeriodic());
  // The single control polygon is passed as a span of one row, so curves share the writer that
  // surfaces use for many rows. Four points give 12 coordinates in 3D and 8 in 2D; `weights`
  // becomes null if the spline is not rational.
  kova::writePoints<Dim>({&spline.controlPoints(), 1}, spline.isRational(), points, weights);
  // Each distinct break is written once beside its multiplicity. The knots 0, 0, 0, 0, 1, 1, 1, 1
  // thus give a `knotCount` of 2, the values 0 and 1, and the multiplicities 4 and 4.
  kova::writeKnots(spline.knots(), knotCount, knots, multiplicities);
  return KOVIResult::Success;
}

// Both conditions matter: exportedSamples dereferences the limit's point as soon as this returns
// true. The same test sets the flags of GetIntersectionCurveData, so a true flag means that a
// sample was added at that end.
bool terminates(KOVAIntersectionCurveLimit const& limit) {
  return limit.GetType() == KOVAIntersectionCurveLimit::Terminator && limit.GetPoint();
}

/// The samples between the points of those limits that are terminators, which lose their tangents.
std::vector<KOVAIntersectionCurvePoint> exportedSamples(KOVAIntersectionCurveDef3D const& curve) {
  // The order is start limit, stored points, end limit, so the samples run along the curve. With
  // five stored points and a terminator only at the start there are six samples, and the first has
  // no tangent.
  std::vector<KOVAIntersectionCurvePoint> samples;
  auto const addLimit = [&](KOVAIntersectionCurveLimit const& limit) {
    if (terminates(limit)) samples.emplace_back(limit.GetPoint()->GetPosition(), limit.GetPoint()->GetParam(), nullptr);
  };
  addLimit(curve.GetStartLimit());
  for (int i = 0; i < curve.GetNumPoints(); ++i) samples.push_back(curve.GetPointAt(i));
  addLimit(curve.GetEndLimit());
  return samples;
}

// Frees each separately allocated number before the array of pointers that leads to it. Null cells
// are harmless to delete, and a null `cells` skips the loop. `count` must be the number of cells
// allocated, as nothing here can discover it.
void releaseCells(double**& cells, int count) {
  for (int i = 0; cells && i < count; ++i) delete cells[i];
  kova::release(cells);
}

}  // namespace

// Succeeds even for an identifier that names no curve, and then gives Unknown. Callers must look
// at `type`, since the result alone does not show whether the curve exists.
KOVIResult KOVAGkGeometryExporter::GetCurveType(KOVAIdentifier const& curve, KOVA3DCurveType& type) {
  KOVACurve3D const* const found = curveOf(curve);
  type = found ? frameworkType(found->GetKOVACurveType()) : KOVA3DCurveType::Unknown;
  return KOVIResult::Success;
}

// Answers Failure for every curve and leaves the status untouched.
KOVIResult KOVAGkGeometryExporter::GetCurveParameterizationStatus(KOVAIdentifier const& /*curve*/, bool& /*status*/) {
  return KOVIResult::Failure;
}

// An unknown curve is no failure here: the numbers of a default-constructed map are written
// instead.
KOVIResult KOVAGkGeometryExporter::GetCurveParameterization(KOVAIdentifier const& curve, double& scale, double& shift,
                                                            bool& forward) {
  KOVACurve3D const* const found = curveOf(curve);
  return writeMap(found ? found->getMap() : Gk_LinMap(), scale, shift, forward);
}

KOVIResult KOVAGkGeometryExporter::GetCurveDomain(KOVAIdentifier const& curve, double* range) {
  return writeDomain(curveOf(curve), range);
}

KOVIResult KOVAGkGeometryExporter::GetCurveEvalAtParam(KOVAIdentifier const& curve, double t, double* point,
                                                       double* tangent) {
  KOVACurve3D const* const found = curveOf(curve);
  if (!found || !kova::areGiven(point, tangent)) return KOVIResult::Failure;
  // eval returns the position and fills `derivatives` on the way, so it has to run before entry 1,
  // the first derivative, is read.
  KOVACurveDerivatives3D derivatives(2);
  found->eval(t, &derivatives).toArray(point);
  // Only the direction of the first derivative is handed out. A derivative of (0, 3, 4) is written
  // as (0, 0.6, 0.8), and its length of 5 is dropped.
  derivatives[1].Normalize().toArray(tangent);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetLinearCurveDef(KOVAIdentifier const& curve, KOVALineDef3D& line) {
  return takeCurve(curve, &KOVAGkCurveCallBack::getLineDef, line);
}

KOVIResult KOVAGkGeometryExporter::GetLinearCurveData(KOVAIdentifier const& curve, double* root, double* direction) {
  KOVALineDef3D line;
  // The arrays are tested before the curve is looked up, and both are written only once a line was
  // found, so a failure leaves them unchanged.
  if (!kova::areGiven(root, direction) || !GetLinearCurveDef(curve, line).IsSuccess()) return KOVIResult::Failure;
  line.rootPoint().toArray(root);
  line.direction().Normalize().toArray(direction);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetEllipticalCurveDef(KOVAIdentifier const& curve, KOVAEllipseDef3D& ellipse) {
  return takeCurve(curve, &KOVAGkCurveCallBack::getEllipseDef, ellipse);
}

// Works on a definition the caller already holds, so no lookup takes place. The radii are written
// only after the three arrays pass the null test.
KOVIResult KOVAGkGeometryExporter::GetEllipticalCurveData(KOVAEllipseDef3D const& ellipse, double& majorRadius,
                                                          double& minorRadius, double* center, double* xAxis,
                                                          double* normal) {
  if (!kova::areGiven(center, xAxis, normal)) return KOVIResult::Failure;
  majorRadius = ellipse.majorRadius();
  minorRadius = ellipse.minorRadius();
  kova::writeAxes(ellipse, center, xAxis, normal);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetEllipticalCurveData(KOVAIdentifier const& curve, double& majorRadius,
                                                          double& minorRadius, double* center, double* xAxis,
                                                          double* normal) {
  if (!kova::areGiven(center, xAxis, normal)) return KOVIResult::Failure;
  KOVA3DCurveType type = KOVA3DCurveType::Unknown;
  // The result can be ignored because GetCurveType always succeeds; an unknown curve shows as
  // Unknown and fails the test of the type below.
  GetCurveType(curve, type);
  KOVAEllipseDef3D ellipse;
  if (type != KOVA3DCurveType::Ellipse || !GetEllipticalCurveDef(curve, ellipse).IsSuccess())
    return KOVIResult::Failure;
  return GetEllipticalCurveData(ellipse, majorRadius, minorRadius, center, xAxis, normal);
}

KOVIResult KOVAGkGeometryExporter::GetCircularCurveData(KOVAIdentifier const& curve, double& radius, double* center,
                                                        double* xAxis, double* normal) {
  // Circles are read through the ellipse definition, whose major radius becomes the radius. Unlike
  // GetEllipticalCurveData, this goes by the definition alone and does not ask for the curve's
  // type.
  KOVAEllipseDef3D ellipse;
  if (!kova::areGiven(center, xAxis, normal) || !GetEllipticalCurveDef(curve, ellipse).IsSuccess())
    return KOVIResult::Failure;
  radius = ellipse.majorRadius();
  kova::writeAxes(ellipse, center, xAxis, normal);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetNurbsCurveDef(KOVAIdentifier const& curve, KOVABSplineDef3D& spline) {
  KOVACurve3D const* const found = curveOf(curve);
  if (!found) return KOVIResult::Success;
  KOVA3DCurveType type = KOVA3DCurveType::Unknown;
  // A curve that already is a B-spline gives its own definition, which takeSpline also checks for
  // consistency.
  if (!GetCurveType(curve, type).IsSuccess() || type == KOVA3DCurveType::Nurbs)
    return takeSpline<KOVAGkCurveCallBack>(found, &KOVAGkCurveCallBack::getBSCurveDef, spline);
  // Curves of other kinds are converted to a B-spline, with Gk_Def::FuzzPos as the tolerance.
  spline = found->bspline(Gk_Def::FuzzPos, nullptr);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetNurbsCurveData(KOVABSplineDef3D const& spline, int& degree, int& pointCount,
                                                     double*& points, int& knotCount, double*& knots,
                                                     int*& multiplicities, double*& weights,
                                                     KOVAParamClosureType& closure) {
  return writeSpline(spline, degree, pointCount, points, knotCount, knots, multiplicities, weights, closure);
}

// Gets the spline first and then shares the overload above, so the arrays belong to the caller and
// go back through DeleteNurbsCurveData.
KOVIResult KOVAGkGeometryExporter::GetNurbsCurveData(KOVAIdentifier const& curve, int& degree, int& pointCount,
                                                     double*& points, int& knotCount, double*& knots,
                                                     int*& multiplicities, double*& weights,
                                                     KOVAParamClosureType& closure) {
  KOVABSplineDef3D spline;
  if (!GetNurbsCurveDef(curve, spline).IsSuccess()) return KOVIResult::Failure;
  return GetNurbsCurveData(spline, degree, pointCount, points, knotCount, knots, multiplicities, weights, closure);
}

KOVIResult KOVAGkGeometryExporter::DeleteNurbsCurveData(double*& points, double*& knots, int*& multiplicities,
                                                        double*& weights) {
  // The pointers are nulled as they are freed, so a second call with the same variables does
  // nothing. Null weights of a non-rational curve are accepted too.
  kova::release(points, knots, multiplicities, weights);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetIntersectionCurveData(KOVAIdentifier const& curve, KOVAIdentifier& firstSurface,
                                                            KOVAIdentifier& secondSurface, int& pointCount,
                                                            double*& points, double**& parameters, double**& tangents,
                                                            bool& startTerminates, bool& endTerminates) {
  KOVAIntersectionCurveDef3D definition;
  if (!takeCurve(curve, &KOVAGkCurveCallBack::getICurveDef, definition).IsSuccess()) return KOVIResult::Failure;
  // From here on the outputs are written. If there turn out to be no samples, the call still
  // fails, but the surfaces, the flags and a count of 0 have been set by then, while the three
  // array pointers have not.
  definition.GetLeftSurface(firstSurface);
  definition.GetRightSurface(secondSurface);
  startTerminates = terminates(definition.GetStartLimit());
  endTerminates = terminates(definition.GetEndLimit());

  std::vector<KOVAIntersectionCurvePoint> const samples = exportedSamples(definition);
  pointCount = static_cast<int>(samples.size());
  if (samples.empty()) return KOVIResult::Failure;

  // Positions are stored flat, three numbers to a sample. Parameters have one cell per sample and
  // tangents three, so sample 2 owns positions 6 to 8, parameter cell 2 and tangent cells 6 to 8.
  points = new double[3 * samples.size()];
  // The trailing parentheses set every cell to null. A cell left null tells the caller that the
  // sample has no parameter or tangent, and lets releaseCells delete it without harm.
  parameters = new double*[samples.size()]();
  tangents = new double*[3 * samples.size()]();
  for (int i = 0; i < pointCount; ++i) {
    samples[i].GetPosition().toArray(points + 3 * i);
    if (double const* const parameter = samples[i].GetParam()) parameters[i] = new double(*parameter);
    if (KOVAVector const* const tangent = samples[i].GetTangent())
      for (int axis = 0; axis < 3; ++axis) tangents[3 * i + axis] = new double((*tangent)[axis]);
  }
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::DeleteIntersectionCurveData(int pointCount, double*& points, double**& parameters,
                                                               double**& tangents) {
  // `pointCount` must be the count that GetIntersectionCurveData returned, because the number of
  // cells to free is derived from it: 6 samples mean 6 parameter cells and 18 tangent cells.
  kova::release(points);
  releaseCells(parameters, pointCount);
  releaseCells(tangents, 3 * pointCount);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetSPCurveDef(KOVAIdentifier const& curve, KOVASPCurveDef3D& surfaceCurve) {
  return takeCurve(curve, &KOVAGkCurveCallBack::getSPCurveDef, surfaceCurve);
}

// Hands out the surface and the pcurve as identifiers made by Identify, not as geometry. Both stay
// untouched if the curve is no surface curve.
KOVIResult KOVAGkGeometryExporter::GetSPCurveData(KOVAIdentifier const& curve, KOVAIdentifier& surface,
                                                  KOVAIdentifier& pcurve) {
  KOVASPCurveDef3D surfaceCurve;
  if (!GetSPCurveDef(curve, surfaceCurve).IsSuccess()) return KOVIResult::Failure;
  surface = Identify(surfaceCurve.GetSurface());
  pcurve = Identify(surfaceCurve.GetPCurve());
  return KOVIResult::Success;
}

// Every pcurve that is found counts as Nurbs, whatever its own kind. Unlike GetCurveType, an
// unknown identifier is a failure and `type` is not written.
KOVIResult KOVAGkGeometryExporter::GetPCurveType(KOVAIdentifier const& pcurve, KOVA2DCurveType& type) {
  if (!pcurveOf(pcurve)) return KOVIResult::Failure;
  type = KOVA2DCurveType::Nurbs;
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetPCurveParameterization(KOVAIdentifier const& pcurve, double& scale, double& shift,
                                                             bool& forward) {
  // The map is read from the visitor, not from the pcurve itself. If nothing is found the visitor
  // stays as constructed, and its initial map is answered with Success.
  KOVAGkPCurveCallBack visitor;
  if (KOVACurve2D const* const found = pcurveOf(pcurve)) found->traverse(&visitor);
  return writeMap(visitor.getMap(), scale, shift, forward);
}

KOVIResult KOVAGkGeometryExporter::GetPCurveDomain(KOVAIdentifier const& pcurve, double* range) {
  return writeDomain(pcurveOf(pcurve), range);
}

// Only a pcurve whose visit yields a B-spline definition succeeds; there is no conversion such as
// GetNurbsCurveDef makes for other curves.
KOVIResult KOVAGkGeometryExporter::GetNurbsPCurveDef(KOVAIdentifier const& pcurve, KOVABSplineDef2D& spline) {
  return takeSpline<KOVAGkPCurveCallBack>(pcurveOf(pcurve), &KOVAGkPCurveCallBack::getBSCurveDef, spline);
}

KOVIResult KOVAGkGeometryExporter::GetNurbsPCurveData(KOVAIdentifier const& pcurve, int& degree, int& pointCount,
                                                      double*& points, int& knotCount, double*& knots,
                                                      int*& multiplicities, double*& weights,
                                                      KOVAParamClosureType& closure) {
  KOVABSplineDef2D spline;
  if (!GetNurbsPCurveDef(pcurve, spline).IsSuccess()) return KOVIResult::Failure;
  return writeSpline(spline, degree, pointCount, points, knotCount, knots, multiplicities, weights, closure);
}

KOVIResult KOVAGkGeometryExporter::DeleteNurbsPCurveData(double*& points, double*& knots, int*& multiplicities,
                                                         double*& weights) {
  // The arrays of pcurves come from the same writeSpline as those of curves, so they are freed in
  // the same way.
  return DeleteNurbsCurveData(points, knots, multiplicities, weights);
}
