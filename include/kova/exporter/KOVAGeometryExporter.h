#pragma once

#include "kova/base/KOVIResult.h"
#include "kova/exchange/KOVAIdentifier.h"
#include "kova/exchange/KOVARepresentation.h"
#include "kova/exporter/KOVAGeometryTypes.h"

/// The queries through which the data-exchange framework reads geometry, as plain numbers and arrays.
///
/// Ask an object's type first, then the data query of that type. Points and directions are written to the caller's
/// arrays of three doubles, ranges to arrays of two. Arrays that a query returns are the caller's until it gives them
/// to the matching delete query, which alone frees them. The queries that are not pure are optional: by default they
/// answer `KOVIResult::NotImplemented` and write nothing.
class KOVAGeometryExporter : public KOVAExportRepresentation {
 public:
  static char const* const KOVAGeometryTypePoint;    ///< The category of the identifiers of points.
  static char const* const KOVAGeometryTypePCurve;   ///< The category of the identifiers of pcurves.
  static char const* const KOVAGeometryTypeCurve;    ///< The category of the identifiers of 3D curves.
  static char const* const KOVAGeometryTypeSurface;  ///< The category of the identifiers of surfaces.

  /// An exporter of `document`, which must outlive it.
  explicit KOVAGeometryExporter(KOVADocument& document) : KOVAExportRepresentation(&document) {}

  /// The type "Geometry".
  KOVARepType const& GetType() const override;

  /// @name Curves
  /// @{

  /// The kind of the curve.
  virtual KOVIResult GetCurveType(KOVAIdentifier const& curve, KOVA3DCurveType& type) = 0;
  /// Whether the curve has a parameterisation of its own.
  virtual KOVIResult GetCurveParameterizationStatus(KOVAIdentifier const& curve, bool& status) = 0;
  /// The map from the curve's parameter t to that of its data, `scale`·t + `shift`, and whether it runs `forward`.
  virtual KOVIResult GetCurveParameterization(KOVAIdentifier const& curve, double& scale, double& shift, bool& forward);
  /// The start and the end of the curve's domain, in the parameter of its data.
  virtual KOVIResult GetCurveDomain(KOVAIdentifier const& curve, double* range);

  /// A point of a line, and its direction.
  virtual KOVIResult GetLinearCurveData(KOVAIdentifier const& curve, double* root, double* direction) = 0;
  /// A circle that starts along the unit vector `xAxis` and turns right-handed about the unit vector `normal`.
  virtual KOVIResult GetCircularCurveData(KOVAIdentifier const& curve, double& radius, double* center, double* xAxis,
                                          double* normal) = 0;
  /// An ellipse, likewise; `majorRadius` is the one along `xAxis`.
  virtual KOVIResult GetEllipticalCurveData(KOVAIdentifier const& curve, double& majorRadius, double& minorRadius,
                                            double* center, double* xAxis, double* normal) = 0;

  /// A B-spline curve, in four new arrays.
  ///
  /// `points` holds the Cartesian x, y and z of each control point, and `weights` its weight, or is null when the
  /// curve is not rational. `knots` holds the distinct values. The outermost knot at each end is left out of the
  /// `multiplicities`: a clamped end has `degree`, and they add up to `pointCount` + `degree` − 1.
  /// A control point of weight 0 has no position: its direction is written, and the importer does not restore it.
  virtual KOVIResult GetNurbsCurveData(KOVAIdentifier const& curve, int& degree, int& pointCount, double*& points,
                                       int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                                       KOVAParamClosureType& closure) = 0;
  /// Frees the arrays of `GetNurbsCurveData` and nulls the pointers, any of which may be null already.
  virtual KOVIResult DeleteNurbsCurveData(double*& points, double*& knots, int*& multiplicities, double*& weights) = 0;

  /// The two surfaces of an intersection curve, and its samples in three new arrays.
  ///
  /// For each sample `points` holds three coordinates, `parameters` one cell and `tangents` three; a cell points to
  /// its value, or is null when that is not known. The two flags tell whether the first and the last sample are
  /// terminators: end points that carry no tangent.
  virtual KOVIResult GetIntersectionCurveData(KOVAIdentifier const& curve, KOVAIdentifier& firstSurface,
                                              KOVAIdentifier& secondSurface, int& pointCount, double*& points,
                                              double**& parameters, double**& tangents, bool& startTerminates,
                                              bool& endTerminates);
  /// Frees the arrays of `GetIntersectionCurveData` with their cells, and nulls the pointers.
  virtual KOVIResult DeleteIntersectionCurveData(int pointCount, double*& points, double**& parameters,
                                                 double**& tangents);
  /// The surface on which a surface curve lies, and its pcurve there.
  virtual KOVIResult GetSPCurveData(KOVAIdentifier const& curve, KOVAIdentifier& surface, KOVAIdentifier& pcurve);
  /// The point and the unit tangent at the curve's own parameter `t`.
  virtual KOVIResult GetCurveEvalAtParam(KOVAIdentifier const& curve, double t, double* point, double* tangent);

  /// @}
  /// @name Pcurves
  /// @{

  /// The kind of the pcurve.
  virtual KOVIResult GetPCurveType(KOVAIdentifier const& pcurve, KOVA2DCurveType& type) = 0;
  /// The map from the parameter t of the pcurve's data to its own, `scale`·t + `shift`: the opposite way to a curve's.
  virtual KOVIResult GetPCurveParameterization(KOVAIdentifier const& pcurve, double& scale, double& shift,
                                               bool& forward);
  /// The start and the end of the pcurve's domain, in the parameter of its data.
  virtual KOVIResult GetPCurveDomain(KOVAIdentifier const& pcurve, double* range);
  /// A B-spline pcurve, laid out as by `GetNurbsCurveData` with two coordinates for each point.
  virtual KOVIResult GetNurbsPCurveData(KOVAIdentifier const& pcurve, int& degree, int& pointCount, double*& points,
                                        int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                                        KOVAParamClosureType& closure) = 0;
  /// Frees the arrays of `GetNurbsPCurveData` and nulls the pointers.
  virtual KOVIResult DeleteNurbsPCurveData(double*& points, double*& knots, int*& multiplicities, double*& weights) = 0;

  /// @}
  /// @name Surfaces
  /// @{

  /// The kind of the surface.
  virtual KOVIResult GetSurfaceType(KOVAIdentifier const& surface, KOVASurfaceType& type) = 0;
  /// Whether the surface has a parameterisation of its own.
  virtual KOVIResult GetSurfaceParameterizationStatus(KOVAIdentifier const& surface, bool& status) = 0;
  /// The map from the parameters (u, v) of the surface's data to its own, (a·u + b·v + c, d·u + e·v + f), and whether
  /// the surface has the `sense` of its data.
  virtual KOVIResult GetSurfaceParameterization(KOVAIdentifier const& surface, double& a, double& b, double& c,
                                                double& d, double& e, double& f, bool& sense);
  /// The point and the unit normal at the surface's own two parameters `uv`, which are only read.
  virtual KOVIResult GetSurfaceEvalAtParam(KOVAIdentifier const& surface, double* uv, double* point, double* normal);
  /// The ranges of the two parameters of the surface's data.
  virtual KOVIResult GetSurfaceSpan(KOVAIdentifier const& surface, double* uRange, double* vRange) = 0;

  /// A point of a plane, the unit direction of its first parameter, and its unit normal.
  virtual KOVIResult GetPlanarSurfaceData(KOVAIdentifier const& surface, double* origin, double* xAxis,
                                          double* normal) = 0;
  /// A sphere whose poles lie along the unit vector `zAxis`, and whose longitudes start at the unit vector `xAxis`.
  virtual KOVIResult GetSphericalSurfaceData(KOVAIdentifier const& surface, double& radius, double* center,
                                             double* xAxis, double* zAxis) = 0;
  /// A cylinder, by its base circle: one that starts along `xAxis` and turns right-handed about `zAxis`.
  virtual KOVIResult GetCylindricalSurfaceData(KOVAIdentifier const& surface, double& radius, double* center,
                                               double* xAxis, double* zAxis) = 0;
  /// A cone, by its base circle and its half angle: the arc cosine, from 0 to π, and the sine, which has a sign.
  virtual KOVIResult GetConicalSurfaceData(KOVAIdentifier const& surface, double& radius, double& halfAngle,
                                           double& sine, double* center, double* xAxis, double* zAxis) = 0;
  /// A torus, by its spine circle, the radius of its tube and its shape.
  virtual KOVIResult GetToroidalSurfaceData(KOVAIdentifier const& surface, double& majorRadius, double& minorRadius,
                                            KOVAToroidalSurfaceType& shape, double* center, double* xAxis,
                                            double* zAxis) = 0;

  /// A B-spline surface, in six new arrays. Each direction is laid out as by `GetNurbsCurveData`, and control point
  /// (i, j) is number i·`vSize` + j.
  virtual KOVIResult GetNurbsSurfaceData(KOVAIdentifier const& surface, int& uDegree, int& vDegree, int& uSize,
                                         int& vSize, double*& points, double*& weights, int& uKnotCount,
                                         double*& uKnots, int*& uMultiplicities, int& vKnotCount, double*& vKnots,
                                         int*& vMultiplicities, KOVAParamClosureType& uClosure,
                                         KOVAParamClosureType& vClosure) = 0;
  /// Frees the arrays of `GetNurbsSurfaceData` and nulls the pointers, any of which may be null already.
  virtual KOVIResult DeleteNurbsSurfaceData(double*& points, double*& weights, double*& uKnots, int*& uMultiplicities,
                                            double*& vKnots, int*& vMultiplicities) = 0;

  /// A surface of revolution: its axis, the direction from which its angle counts, and the curve that is turned.
  virtual KOVIResult GetRevolvedSurfaceData(KOVAIdentifier const& surface, double* axisPoint, double* axisDirection,
                                            double* xDirection, KOVAIdentifier& profile) = 0;
  /// An extrusion: its direction and the curve that is swept.
  virtual KOVIResult GetExtrudedSurfaceData(KOVAIdentifier const& surface, double* direction,
                                            KOVAIdentifier& profile) = 0;
  /// An offset surface: its distance along the normal of the `reference` surface.
  virtual KOVIResult GetOffsetSurfaceData(KOVAIdentifier const& surface, double& distance,
                                          KOVAIdentifier& reference) = 0;
  /// A blend: the two surfaces on which the ball rolls, the path of its centre, two radii and the convexity.
  virtual KOVIResult GetConstantRadiusRollingBallBlendSurfaceData(KOVAIdentifier const& surface,
                                                                  KOVAIdentifier& firstSupport,
                                                                  KOVAIdentifier& secondSupport, KOVAIdentifier& spine,
                                                                  double* radii, KOVABlendConvexity& convexity);

  /// @}

  /// The three coordinates of a point.
  virtual KOVIResult GetCartesianPointData(KOVAIdentifier const& point, double* coordinates) = 0;

 protected:
  /// An exporter of `document`, or of none.
  explicit KOVAGeometryExporter(KOVADocument* document) : KOVAExportRepresentation(document) {}
};
