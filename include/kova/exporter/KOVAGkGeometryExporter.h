#pragma once

#include "kova/curves/KOVACurve.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"
#include "kova/curves/KOVASPCurveDef.h"
#include "kova/exporter/KOVAGeometryExporter.h"
#include "kova/surfaces/gk_surface.h"

class Gk_Cone3Def;
class Gk_Ellipsoid3Def;
class Gk_Plane3Def;
class Gk_SweptSurface3Def;
class Gk_Torus3Def;
class KOVAGkSurfCallBack;

/// Answers the framework's queries from this library's interned curves, pcurves and surfaces, in millimetres.
///
/// An identifier names an object by its persistent identifier; `Identify` makes one. The exporter keeps no object
/// alive and changes none. No thread may create or destroy a wrapper while a query runs.
///
/// Data and domains are those of the wrapped object, without the wrapper's map and orientation: the parameterisation
/// queries tell those. Evaluation takes the wrapper's parameters.
///
/// Unless it says otherwise, a query answers `KOVIResult::Failure` and writes nothing when the identifier names no
/// interned object, or one of a kind that the query does not serve, and when an array that it is to write or read is
/// null.
class KOVAGkGeometryExporter : public KOVAGeometryExporter {
 public:
  /// An exporter of `document`, which may be null and otherwise must outlive it.
  explicit KOVAGkGeometryExporter(KOVADocument* document) : KOVAGeometryExporter(document) {}

  /// @name Identifiers
  /// @{

  /// The identifier by which this exporter knows an interned curve; one that names nothing for null.
  KOVAIdentifier Identify(KOVACurve3D const* curve, char const* className = "KOVACurve3D");
  /// The same for a pcurve.
  KOVAIdentifier Identify(KOVACurve2D const* pcurve);
  /// The same for a surface.
  KOVAIdentifier Identify(Gk_Surface3 const* surface);

  /// The curve that is interned under a persistent identifier, or null. The flag is not used.
  static KOVACurve3D* GetCurve(unsigned long key, bool /*unused*/) { return KOVACurve3D::Get(key); }
  /// The same for a pcurve.
  static KOVACurve2D* GetPCurve(unsigned long key, bool /*unused*/) { return KOVACurve2D::Get(key); }
  /// The same for a surface.
  static Gk_Surface3* GetSurface(unsigned long key, bool /*unused*/) { return Gk_Surface3::Get(key); }

  /// Writes the persistent identifier of `curve`, unless that is null. Always succeeds.
  static KOVIResult GetPersistentIdentifier(KOVACurve3D const* curve, unsigned long& key);
  /// The same for a pcurve.
  static KOVIResult GetPersistentIdentifier(KOVACurve2D const* pcurve, unsigned long& key);
  /// The same for a surface.
  static KOVIResult GetPersistentIdentifier(Gk_Surface3 const* surface, unsigned long& key);

  /// @}
  /// @name Curves
  /// @{

  /// Always succeeds: an unknown identifier has the type `Unknown`. A circle has the type `Ellipse`.
  KOVIResult GetCurveType(KOVAIdentifier const& curve, KOVA3DCurveType& type) override;
  /// Not implemented: always fails.
  KOVIResult GetCurveParameterizationStatus(KOVAIdentifier const& curve, bool& status) override;
  /// Always succeeds: an unknown identifier has the identity. The flag is always true, and a reversed curve has a
  /// negative scale.
  KOVIResult GetCurveParameterization(KOVAIdentifier const& curve, double& scale, double& shift,
                                      bool& forward) override;
  /// Lines and ellipses have no domain, and give [0, 0].
  KOVIResult GetCurveDomain(KOVAIdentifier const& curve, double* range) override;
  /// The direction is a unit vector.
  KOVIResult GetLinearCurveData(KOVAIdentifier const& curve, double* root, double* direction) override;
  /// Serves any ellipse, with its major radius.
  KOVIResult GetCircularCurveData(KOVAIdentifier const& curve, double& radius, double* center, double* xAxis,
                                  double* normal) override;
  KOVIResult GetEllipticalCurveData(KOVAIdentifier const& curve, double& majorRadius, double& minorRadius,
                                    double* center, double* xAxis, double* normal) override;
  /// For an unknown identifier, and for the library's curves that are no B-splines, it succeeds with the empty
  /// answer: degree 0 and four arrays of length 0, which must be freed like any others.
  KOVIResult GetNurbsCurveData(KOVAIdentifier const& curve, int& degree, int& pointCount, double*& points,
                               int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                               KOVAParamClosureType& closure) override;
  KOVIResult DeleteNurbsCurveData(double*& points, double*& knots, int*& multiplicities, double*& weights) override;
  /// A curve without any point fails after writing the surfaces, the count and the flags, and allocates nothing.
  KOVIResult GetIntersectionCurveData(KOVAIdentifier const& curve, KOVAIdentifier& firstSurface,
                                      KOVAIdentifier& secondSurface, int& pointCount, double*& points,
                                      double**& parameters, double**& tangents, bool& startTerminates,
                                      bool& endTerminates) override;
  KOVIResult DeleteIntersectionCurveData(int pointCount, double*& points, double**& parameters,
                                         double**& tangents) override;
  KOVIResult GetSPCurveData(KOVAIdentifier const& curve, KOVAIdentifier& surface, KOVAIdentifier& pcurve) override;
  /// Where the derivative vanishes, so does the tangent.
  KOVIResult GetCurveEvalAtParam(KOVAIdentifier const& curve, double t, double* point, double* tangent) override;

  /// @}
  /// @name Pcurves
  /// @{

  /// Every pcurve has the type `Nurbs`, although only a B-spline gives data.
  KOVIResult GetPCurveType(KOVAIdentifier const& pcurve, KOVA2DCurveType& type) override;
  /// Always succeeds, as for a curve.
  KOVIResult GetPCurveParameterization(KOVAIdentifier const& pcurve, double& scale, double& shift,
                                       bool& forward) override;
  KOVIResult GetPCurveDomain(KOVAIdentifier const& pcurve, double* range) override;
  KOVIResult GetNurbsPCurveData(KOVAIdentifier const& pcurve, int& degree, int& pointCount, double*& points,
                                int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                                KOVAParamClosureType& closure) override;
  /// Calls `DeleteNurbsCurveData`.
  KOVIResult DeleteNurbsPCurveData(double*& points, double*& knots, int*& multiplicities, double*& weights) override;

  /// @}
  /// @name Surfaces
  /// @{

  /// Always succeeds: an unknown identifier has the type `Unknown`. Any ellipsoid has the type `Sphere`.
  KOVIResult GetSurfaceType(KOVAIdentifier const& surface, KOVASurfaceType& type) override;
  /// Not implemented: always fails.
  KOVIResult GetSurfaceParameterizationStatus(KOVAIdentifier const& surface, bool& status) override;
  /// The wrapper's map and orientation; always succeeds, with the identity for an unknown identifier. Unless the map
  /// exchanges u and v, `a` and `e` are multiplied by the lengths of a plane's axes, and `a` by a cone's scale.
  KOVIResult GetSurfaceParameterization(KOVAIdentifier const& surface, double& a, double& b, double& c, double& d,
                                        double& e, double& f, bool& sense) override;
  KOVIResult GetSurfaceEvalAtParam(KOVAIdentifier const& surface, double* uv, double* point, double* normal) override;
  /// Serves surfaces of revolution only: the profile's domain, and a whole turn.
  KOVIResult GetSurfaceSpan(KOVAIdentifier const& surface, double* uRange, double* vRange) override;
  KOVIResult GetPlanarSurfaceData(KOVAIdentifier const& surface, double* origin, double* xAxis,
                                  double* normal) override;
  /// Serves any ellipsoid, with the length of its X axis.
  KOVIResult GetSphericalSurfaceData(KOVAIdentifier const& surface, double& radius, double* center, double* xAxis,
                                     double* zAxis) override;
  /// Serves cones too; an elliptic base gives its major radius.
  KOVIResult GetCylindricalSurfaceData(KOVAIdentifier const& surface, double& radius, double* center, double* xAxis,
                                       double* zAxis) override;
  /// Serves cylinders too; an elliptic base gives its major radius. The apex lies on the side of `zAxis`.
  KOVIResult GetConicalSurfaceData(KOVAIdentifier const& surface, double& radius, double& halfAngle, double& sine,
                                   double* center, double* xAxis, double* zAxis) override;
  /// An elliptic spine gives its major radius.
  KOVIResult GetToroidalSurfaceData(KOVAIdentifier const& surface, double& majorRadius, double& minorRadius,
                                    KOVAToroidalSurfaceType& shape, double* center, double* xAxis,
                                    double* zAxis) override;
  /// The library's other surfaces have no net of their whole extent: that is reported, and the query fails after
  /// writing the degrees 0.
  KOVIResult GetNurbsSurfaceData(KOVAIdentifier const& surface, int& uDegree, int& vDegree, int& uSize, int& vSize,
                                 double*& points, double*& weights, int& uKnotCount, double*& uKnots,
                                 int*& uMultiplicities, int& vKnotCount, double*& vKnots, int*& vMultiplicities,
                                 KOVAParamClosureType& uClosure, KOVAParamClosureType& vClosure) override;
  KOVIResult DeleteNurbsSurfaceData(double*& points, double*& weights, double*& uKnots, int*& uMultiplicities,
                                    double*& vKnots, int*& vMultiplicities) override;
  KOVIResult GetRevolvedSurfaceData(KOVAIdentifier const& surface, double* axisPoint, double* axisDirection,
                                    double* xDirection, KOVAIdentifier& profile) override;
  /// The direction is a unit vector.
  KOVIResult GetExtrudedSurfaceData(KOVAIdentifier const& surface, double* direction, KOVAIdentifier& profile) override;
  KOVIResult GetOffsetSurfaceData(KOVAIdentifier const& surface, double& distance, KOVAIdentifier& reference) override;
  /// A convexity that the framework does not know is not written.
  KOVIResult GetConstantRadiusRollingBallBlendSurfaceData(KOVAIdentifier const& surface, KOVAIdentifier& firstSupport,
                                                          KOVAIdentifier& secondSupport, KOVAIdentifier& spine,
                                                          double* radii, KOVABlendConvexity& convexity) override;

  /// @}

  /// Points are not interned: the identifier's object is the address of a `KOVAPoint3D`, which the caller keeps alive.
  KOVIResult GetCartesianPointData(KOVAIdentifier const& point, double* coordinates) override;

  /// @name Definitions
  /// The first half of a data query: each writes a copy of the named object's definition.
  /// @{

  static KOVIResult GetLinearCurveDef(KOVAIdentifier const& curve, KOVALineDef3D& line);
  static KOVIResult GetEllipticalCurveDef(KOVAIdentifier const& curve, KOVAEllipseDef3D& ellipse);
  static KOVIResult GetSPCurveDef(KOVAIdentifier const& curve, KOVASPCurveDef3D& surfaceCurve);
  /// A curve of another type is asked for its B-spline. An unknown identifier succeeds and writes nothing. A B-spline
  /// curve whose definition is not `isConsistent`, as the empty one, fails and writes nothing; so does a pcurve.
  KOVIResult GetNurbsCurveDef(KOVAIdentifier const& curve, KOVABSplineDef3D& spline);
  static KOVIResult GetNurbsPCurveDef(KOVAIdentifier const& pcurve, KOVABSplineDef2D& spline);
  static KOVIResult GetPlanarSurfaceDef(KOVAIdentifier const& surface, Gk_Plane3Def& plane);
  static KOVIResult GetSphericalSurfaceDef(KOVAIdentifier const& surface, Gk_Ellipsoid3Def& ellipsoid);
  /// Serves cones and cylinders.
  static KOVIResult GetConicalSurfaceDef(KOVAIdentifier const& surface, Gk_Cone3Def& cone);
  static KOVIResult GetToroidalSurfaceDef(KOVAIdentifier const& surface, Gk_Torus3Def& torus);
  /// The copy shares the swept curve with the surface.
  static KOVIResult GetExtrudedSurfaceDef(KOVAIdentifier const& surface, Gk_SweptSurface3Def& swept);
  /// A surface of another type is asked for its net.
  KOVIResult GetNurbsSurfaceDef(KOVAIdentifier const& surface, KOVABSplineNetDef3D& net);
  /// Lets `visitor` visit the named surface.
  static KOVIResult GetSurfaceCallback(KOVAIdentifier const& surface, KOVAGkSurfCallBack* visitor);

  /// @}
  /// @name Data of a definition
  /// The second half: each writes what the query of its name would, and only a net that is not `isConsistent` fails,
  /// after writing its degrees.
  /// @{

  static KOVIResult GetEllipticalCurveData(KOVAEllipseDef3D const& ellipse, double& majorRadius, double& minorRadius,
                                           double* center, double* xAxis, double* normal);
  static KOVIResult GetNurbsCurveData(KOVABSplineDef3D const& spline, int& degree, int& pointCount, double*& points,
                                      int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                                      KOVAParamClosureType& closure);
  static KOVIResult GetPlanarSurfaceData(Gk_Plane3Def const& plane, double* origin, double* xAxis, double* normal);
  static KOVIResult GetSphericalSurfaceData(Gk_Ellipsoid3Def const& ellipsoid, double& radius, double* center,
                                            double* xAxis, double* zAxis);
  static KOVIResult GetCylindricalSurfaceData(Gk_Cone3Def const& cone, double& radius, double* center, double* xAxis,
                                              double* zAxis);
  static KOVIResult GetConicalSurfaceData(Gk_Cone3Def const& cone, double& radius, double& halfAngle, double& sine,
                                          double* center, double* xAxis, double* zAxis);
  static KOVIResult GetToroidalSurfaceData(Gk_Torus3Def const& torus, double& majorRadius, double& minorRadius,
                                           KOVAToroidalSurfaceType& shape, double* center, double* xAxis,
                                           double* zAxis);
  static KOVIResult GetNurbsSurfaceData(KOVABSplineNetDef3D const& net, int& uDegree, int& vDegree, int& uSize,
                                        int& vSize, double*& points, double*& weights, int& uKnotCount, double*& uKnots,
                                        int*& uMultiplicities, int& vKnotCount, double*& vKnots, int*& vMultiplicities,
                                        KOVAParamClosureType& uClosure, KOVAParamClosureType& vClosure);
  KOVIResult GetExtrudedSurfaceData(Gk_SweptSurface3Def const& swept, double* direction, KOVAIdentifier& profile);

  /// @}
};
