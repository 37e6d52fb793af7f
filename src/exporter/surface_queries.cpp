// The exporter's queries about surfaces.

#include <algorithm>
#include <cmath>

#include "kova/exporter/KOVAGkGeometryExporter.h"
#include "kova/surfaces/KOVAGkSurfCallBack.h"

#include "exporter/answers.h"
#include "exporter/lookup.h"
#include "surfaces/surface_support.h"

using kova::surfaceOf;

namespace {

// Looks up the interned surface, sends a fresh KOVAGkSurfCallBack through it, and assigns what
// `reader` finds to `definition`. The Def queries and several Data queries below build on this,
// mostly in pairs: one overload fetches a definition by identifier, the other turns a definition
// into plain numbers. For an unknown surface or one of another kind it fails and leaves
// `definition` unchanged.
template <class Reader, class Definition>
KOVIResult takeSurface(KOVAIdentifier const& surface, Reader reader, Definition& definition) {
  return kova::takeDefinition<KOVAGkSurfCallBack>(surfaceOf(surface), reader, definition);
}

// Translates the library's surface code to the framework's. The cases decide how other queries
// treat a surface: GetSurfaceSpan accepts only Revolved, GetNurbsSurfaceDef copies only Nurbs and
// converts the rest, and axisLengths looks for Plane, Cylinder and Cone.
KOVASurfaceType frameworkType(int code) {
  // No surface of the library reports this code; it is kept for spheres that are no ellipsoids.
  constexpr int sphereCode = 4;
  switch (code) {
    case Gk_SurfaceType3::Plane:
      return KOVASurfaceType::Plane;
    case Gk_SurfaceType3::Cylinder:
      return KOVASurfaceType::Cylinder;
    case Gk_SurfaceType3::Cone:
      return KOVASurfaceType::Cone;
    case sphereCode:
    // Every ellipsoid is reported as a sphere, whatever the lengths of its axes.
    case Gk_SurfaceType3::Ellipsoid:
      return KOVASurfaceType::Sphere;
    case Gk_SurfaceType3::Torus:
      return KOVASurfaceType::Torus;
    case Gk_SurfaceType3::Spun:
      return KOVASurfaceType::Revolved;
    case Gk_SurfaceType3::Offset:
      return KOVASurfaceType::Offset;
    case Gk_SurfaceType3::Swept:
      return KOVASurfaceType::Extruded;
    case Gk_SurfaceType3::BSpline:
      return KOVASurfaceType::Nurbs;
    case Gk_SurfaceType3::Blend:
      return KOVASurfaceType::ConstantRadiusRollingBallBlend;
    // A code without a case is no error; GetSurfaceType passes Unknown on with Success.
    default:
      return KOVASurfaceType::Unknown;
  }
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind. The return after it covers values outside the enumeration.
KOVAToroidalSurfaceType frameworkShape(Gk_Torus3Def::Kind kind) {
  switch (kind) {
    case Gk_Torus3Def::Kind::Ring:
      return KOVAToroidalSurfaceType::Ring;
    case Gk_Torus3Def::Kind::Apple:
      return KOVAToroidalSurfaceType::Apple;
    case Gk_Torus3Def::Kind::Lemon:
      return KOVAToroidalSurfaceType::Lemon;
  }
  return KOVAToroidalSurfaceType::Unknown;
}

/// The data of planes and cones have unit axes, so the lengths of the real ones go into the parameterisation.
KOVAPoint2D axisLengths(KOVASurfaceType type, KOVAGkSurfCallBack const& visited) {
  // On a plane whose u axis has length 2, the parameter 1.5 lies 3 away from the origin. Exported
  // with a unit axis, the plane needs the parameter 3 for that point, so the factor for u is 2.
  Gk_Plane3Def const* const plane = visited.getPlaneDef();
  if (plane && type == KOVASurfaceType::Plane)
    return {kova::lengthAndDirection(plane->uAxis()).first, kova::lengthAndDirection(plane->vAxis()).first};
  // Cylinders and cones share one definition, and only their u direction is scaled. Each
  // definition is tested for null before it is used, as the visitor holds none if it met another
  // kind of surface or no surface at all.
  Gk_Cone3Def const* const cone = visited.getConeDef();
  if (cone && (type == KOVASurfaceType::Cylinder || type == KOVASurfaceType::Cone)) return {cone->scale(), 1};
  return {1, 1};
}

}  // namespace

// Leaves the filled visitor with the caller, who can then read several things from a single visit.
// An unknown surface fails and leaves the visitor as it was passed in.
KOVIResult KOVAGkGeometryExporter::GetSurfaceCallback(KOVAIdentifier const& surface, KOVAGkSurfCallBack* visitor) {
  Gk_Surface3 const* const found = surfaceOf(surface);
  if (!found) return KOVIResult::Failure;
  found->traverse(visitor);
  return KOVIResult::Success;
}

// Always succeeds; an identifier that names no surface gives Unknown. The functions here that call
// it therefore depend on the type and not on the result.
KOVIResult KOVAGkGeometryExporter::GetSurfaceType(KOVAIdentifier const& surface, KOVASurfaceType& type) {
  Gk_Surface3 const* const found = surfaceOf(surface);
  type = found ? frameworkType(found->GetGkSurfaceType3()) : KOVASurfaceType::Unknown;
  return KOVIResult::Success;
}

// Answers Failure for every surface and leaves the status untouched.
KOVIResult KOVAGkGeometryExporter::GetSurfaceParameterizationStatus(KOVAIdentifier const& /*surface*/,
                                                                    bool& /*status*/) {
  return KOVIResult::Failure;
}

KOVIResult KOVAGkGeometryExporter::GetSurfaceParameterization(KOVAIdentifier const& surface, double& a, double& b,
                                                              double& c, double& d, double& e, double& f, bool& sense) {
  // A visitor that finds no surface keeps the identity.
  KOVAGkSurfCallBack visitor;
  // The visit must come before the map, the sense and the definitions are read from the visitor.
  // Its result is ignored on purpose of the fallback: an unknown surface still answers with
  // Success and the visitor's initial values.
  GetSurfaceCallback(surface, &visitor);
  KOVASurfaceType type = KOVASurfaceType::Unknown;
  GetSurfaceType(surface, type);

  // This refers to the visitor's own map, so the visitor has to outlive every use of it.
  Gk_BiLinMap const& map = visitor.map();
  // Only a map that is not crossed takes the axis lengths; a crossed one gets factors of 1 and is
  // written exactly as the visitor holds it.
  KOVAPoint2D const stretch = map.isCross() ? KOVAPoint2D(1, 1) : axisLengths(type, visitor);
  // The six numbers are the two rows of the map: a, b, c for u and d, e, f for v, each with its u
  // scale, v scale and shift. The lengths go into a and e alone. With a u scale of 3 and a u axis
  // of length 2, a becomes 6, while the shift c stays as it is.
  a = map.uRow.uScale * stretch[0];
  b = map.uRow.vScale;
  c = map.uRow.shift;
  d = map.vRow.uScale;
  e = map.vRow.vScale * stretch[1];
  f = map.vRow.shift;
  sense = visitor.sense();
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetSurfaceEvalAtParam(KOVAIdentifier const& surface, double* uv, double* point,
                                                         double* normal) {
  // `uv` is only read, though its type would allow writing. It must hold two numbers, and `point`
  // and `normal` need room for three each.
  Gk_Surface3 const* const found = surfaceOf(surface);
  if (!found || !kova::areGiven(uv, point, normal)) return KOVIResult::Failure;
  Gk_Flat3 frame(2);
  // eval fills `frame` while it computes the point, so the normal can be read only afterwards. It
  // is written as the frame gives it; the sense that GetSurfaceParameterization reports is not
  // applied here.
  found->eval(KOVAPoint2D::fromArray(uv), &frame).toArray(point);
  frame.normal().toArray(normal);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetSurfaceSpan(KOVAIdentifier const& surface, double* uRange, double* vRange) {
  if (!kova::areGiven(uRange, vRange)) return KOVIResult::Failure;
  KOVASurfaceType type = KOVASurfaceType::Unknown;
  // Surfaces of any type but Revolved fail here, so a caller cannot use this as a general query
  // for the bounds of a surface.
  if (!GetSurfaceType(surface, type).IsSuccess() || type != KOVASurfaceType::Revolved) return KOVIResult::Failure;
  Gk_SpunSurface3Def spun;
  if (!takeSurface(surface, &KOVAGkSurfCallBack::getSpunSurfaceDef, spun).IsSuccess()) return KOVIResult::Failure;
  // The u range is the domain stored in the definition, and the v range is always a full turn from
  // 0 to 2 pi, whatever the surface.
  kova::writeRange(spun.domain(), uRange);
  kova::writeRange(Gk_Domain(0, KOVA2PI), vRange);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetPlanarSurfaceDef(KOVAIdentifier const& surface, Gk_Plane3Def& plane) {
  return takeSurface(surface, &KOVAGkSurfCallBack::getPlaneDef, plane);
}

// The x axis is reduced to unit length. The length taken away is not lost to the caller, since
// GetSurfaceParameterization multiplies it into its first factor for maps that are not crossed.
KOVIResult KOVAGkGeometryExporter::GetPlanarSurfaceData(Gk_Plane3Def const& plane, double* origin, double* xAxis,
                                                        double* normal) {
  if (!kova::areGiven(origin, xAxis, normal)) return KOVIResult::Failure;
  plane.rootPoint().toArray(origin);
  kova::lengthAndDirection(plane.uAxis()).second.toArray(xAxis);
  plane.normal().toArray(normal);
  return KOVIResult::Success;
}

// The surface is looked up before the arrays are tested, but nothing is written until both steps
// have passed.
KOVIResult KOVAGkGeometryExporter::GetPlanarSurfaceData(KOVAIdentifier const& surface, double* origin, double* xAxis,
                                                        double* normal) {
  Gk_Plane3Def plane;
  if (!GetPlanarSurfaceDef(surface, plane).IsSuccess()) return KOVIResult::Failure;
  return GetPlanarSurfaceData(plane, origin, xAxis, normal);
}

KOVIResult KOVAGkGeometryExporter::GetSphericalSurfaceDef(KOVAIdentifier const& surface, Gk_Ellipsoid3Def& ellipsoid) {
  return takeSurface(surface, &KOVAGkSurfCallBack::getEllipsoidDef, ellipsoid);
}

KOVIResult KOVAGkGeometryExporter::GetSphericalSurfaceData(Gk_Ellipsoid3Def const& ellipsoid, double& radius,
                                                           double* center, double* xAxis, double* zAxis) {
  if (!kova::areGiven(center, xAxis, zAxis)) return KOVIResult::Failure;
  // The length of the x axis serves as the radius and its direction as the exported axis: an axis
  // of (0, 0, 5) gives the radius 5 and the direction (0, 0, 1). The lengths of the other axes are
  // not compared with it.
  auto const [xLength, xDirection] = kova::lengthAndDirection(ellipsoid.xAxis());
  radius = xLength;
  ellipsoid.center().toArray(center);
  xDirection.toArray(xAxis);
  kova::lengthAndDirection(ellipsoid.zAxis()).second.toArray(zAxis);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetSphericalSurfaceData(KOVAIdentifier const& surface, double& radius,
                                                           double* center, double* xAxis, double* zAxis) {
  Gk_Ellipsoid3Def ellipsoid;
  if (!GetSphericalSurfaceDef(surface, ellipsoid).IsSuccess()) return KOVIResult::Failure;
  return GetSphericalSurfaceData(ellipsoid, radius, center, xAxis, zAxis);
}

KOVIResult KOVAGkGeometryExporter::GetConicalSurfaceDef(KOVAIdentifier const& surface, Gk_Cone3Def& cone) {
  return takeSurface(surface, &KOVAGkSurfCallBack::getConeDef, cone);
}

// Takes a cone definition because cylinders are stored as one. The base ellipse supplies
// everything: its major radius, its centre, its major axis as x and its normal as z.
KOVIResult KOVAGkGeometryExporter::GetCylindricalSurfaceData(Gk_Cone3Def const& cone, double& radius, double* center,
                                                             double* xAxis, double* zAxis) {
  if (!kova::areGiven(center, xAxis, zAxis)) return KOVIResult::Failure;
  radius = cone.base().majorRadius();
  kova::writeAxes(cone.base(), center, xAxis, zAxis);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetCylindricalSurfaceData(KOVAIdentifier const& surface, double& radius,
                                                             double* center, double* xAxis, double* zAxis) {
  Gk_Cone3Def cone;
  if (!GetConicalSurfaceDef(surface, cone).IsSuccess()) return KOVIResult::Failure;
  return GetCylindricalSurfaceData(cone, radius, center, xAxis, zAxis);
}

KOVIResult KOVAGkGeometryExporter::GetConicalSurfaceData(Gk_Cone3Def const& cone, double& radius, double& halfAngle,
                                                         double& sine, double* center, double* xAxis, double* zAxis) {
  // The called function tests the same arrays again, but without the test here `halfAngle` and
  // `sine` would already be written by the time it failed.
  if (!kova::areGiven(center, xAxis, zAxis)) return KOVIResult::Failure;
  // A computed cosine may have been rounded to just above 1.
  halfAngle = std::acos(std::clamp(cone.cosine(), -1.0, 1.0));
  // The arc cosine gives the same angle for either sign of the sine, so the sine is handed out as
  // well. A cosine of 0.866 means about 0.524 radians both for a sine of 0.5 and for one of -0.5,
  // and only the sine tells the two apart.
  sine = cone.sine();
  // Radius and axes come from the base ellipse exactly as for a cylinder, so a change to that
  // function changes cones too.
  return GetCylindricalSurfaceData(cone, radius, center, xAxis, zAxis);
}

KOVIResult KOVAGkGeometryExporter::GetConicalSurfaceData(KOVAIdentifier const& surface, double& radius,
                                                         double& halfAngle, double& sine, double* center, double* xAxis,
                                                         double* zAxis) {
  Gk_Cone3Def cone;
  if (!GetConicalSurfaceDef(surface, cone).IsSuccess()) return KOVIResult::Failure;
  return GetConicalSurfaceData(cone, radius, halfAngle, sine, center, xAxis, zAxis);
}

KOVIResult KOVAGkGeometryExporter::GetToroidalSurfaceDef(KOVAIdentifier const& surface, Gk_Torus3Def& torus) {
  return takeSurface(surface, &KOVAGkSurfCallBack::getTorusDef, torus);
}

// The major radius and the axes come from the torus's base ellipse, and the minor radius from the
// torus itself. `shape` is written only after the arrays pass their test.
KOVIResult KOVAGkGeometryExporter::GetToroidalSurfaceData(Gk_Torus3Def const& torus, double& majorRadius,
                                                          double& minorRadius, KOVAToroidalSurfaceType& shape,
                                                          double* center, double* xAxis, double* zAxis) {
  if (!kova::areGiven(center, xAxis, zAxis)) return KOVIResult::Failure;
  majorRadius = torus.base().majorRadius();
  minorRadius = torus.minorRadius();
  shape = frameworkShape(torus.type());
  kova::writeAxes(torus.base(), center, xAxis, zAxis);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetToroidalSurfaceData(KOVAIdentifier const& surface, double& majorRadius,
                                                          double& minorRadius, KOVAToroidalSurfaceType& shape,
                                                          double* center, double* xAxis, double* zAxis) {
  Gk_Torus3Def torus;
  if (!GetToroidalSurfaceDef(surface, torus).IsSuccess()) return KOVIResult::Failure;
  return GetToroidalSurfaceData(torus, majorRadius, minorRadius, shape, center, xAxis, zAxis);
}

KOVIResult KOVAGkGeometryExporter::GetNurbsSurfaceDef(KOVAIdentifier const& surface, KOVABSplineNetDef3D& net) {
  Gk_Surface3 const* const found = surfaceOf(surface);
  if (!found) return KOVIResult::Failure;
  KOVASurfaceType type = KOVASurfaceType::Unknown;
  // A surface that already is a B-spline gives its stored net. Its consistency is not tested here
  // but in GetNurbsSurfaceData, so a caller who uses the net directly has to test it.
  if (!GetSurfaceType(surface, type).IsSuccess() || type == KOVASurfaceType::Nurbs)
    return takeSurface(surface, &KOVAGkSurfCallBack::getBSSurfaceDef, net);

  // Any other surface is converted, with Gk_Def::FuzzPos as the tolerance and a rational form
  // requested. `record` receives the information about the conversion and is dropped when the
  // function returns.
  Gk_ApproxInfo const request{Gk_Def::FuzzPos, Gk_ApproxInfo::Form::Rational};
  Gk_SurfApproxInfoHandle record;
  net = found->bspline(&request, &record);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetNurbsSurfaceData(KOVABSplineNetDef3D const& net, int& uDegree, int& vDegree,
                                                       int& uSize, int& vSize, double*& points, double*& weights,
                                                       int& uKnotCount, double*& uKnots, int*& uMultiplicities,
                                                       int& vKnotCount, double*& vKnots, int*& vMultiplicities,
                                                       KOVAParamClosureType& uClosure, KOVAParamClosureType& vClosure) {
  uDegree = net.uDegree();
  vDegree = net.vDegree();
  // The test comes before any allocation, so a failure leaves no arrays to free. Only the two
  // degrees have been written by then; the sizes and pointers keep their old values.
  if (!net.isConsistent()) return KOVIResult::Failure;

  uSize = net.uSize();
  vSize = net.vSize();
  uClosure = kova::closureOf(net.isUPeriodic());
  vClosure = kova::closureOf(net.isVPeriodic());
  // One rational direction is enough for all points to get weights, and otherwise `weights`
  // becomes null. Points and weights follow the same order, row after row: a consistent 4 by 3 net
  // gives 36 coordinates and 12 weights, and the weight at index 5 belongs to coordinates 15 to
  // 17.
  kova::writePoints<3>(net.controlNet(), net.isURational() || net.isVRational(), points, weights);
  // Each direction gets its own pair of new arrays, with every distinct knot written once beside
  // its multiplicity.
  kova::writeKnots(net.uKnots(), uKnotCount, uKnots, uMultiplicities);
  kova::writeKnots(net.vKnots(), vKnotCount, vKnots, vMultiplicities);
  return KOVIResult::Success;
}

// On success the caller owns up to six arrays and gives them back through DeleteNurbsSurfaceData.
KOVIResult KOVAGkGeometryExporter::GetNurbsSurfaceData(KOVAIdentifier const& surface, int& uDegree, int& vDegree,
                                                       int& uSize, int& vSize, double*& points, double*& weights,
                                                       int& uKnotCount, double*& uKnots, int*& uMultiplicities,
                                                       int& vKnotCount, double*& vKnots, int*& vMultiplicities,
                                                       KOVAParamClosureType& uClosure, KOVAParamClosureType& vClosure) {
  KOVABSplineNetDef3D net;
  if (!GetNurbsSurfaceDef(surface, net).IsSuccess()) return KOVIResult::Failure;
  return GetNurbsSurfaceData(net, uDegree, vDegree, uSize, vSize, points, weights, uKnotCount, uKnots, uMultiplicities,
                             vKnotCount, vKnots, vMultiplicities, uClosure, vClosure);
}

KOVIResult KOVAGkGeometryExporter::DeleteNurbsSurfaceData(double*& points, double*& weights, double*& uKnots,
                                                          int*& uMultiplicities, double*& vKnots,
                                                          int*& vMultiplicities) {
  // Each pointer is nulled as it is freed, so repeating the call is harmless, as are the null
  // weights of a net that is not rational.
  kova::release(points, weights, uKnots, uMultiplicities, vKnots, vMultiplicities);
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetRevolvedSurfaceData(KOVAIdentifier const& surface, double* axisPoint,
                                                          double* axisDirection, double* xDirection,
                                                          KOVAIdentifier& profile) {
  // The arrays are tested first, so a null one ends the query before any lookup. All outputs are
  // written together after the definition was found.
  Gk_SpunSurface3Def spun;
  if (!kova::areGiven(axisPoint, axisDirection, xDirection) ||
      !takeSurface(surface, &KOVAGkSurfCallBack::getSpunSurfaceDef, spun).IsSuccess())
    return KOVIResult::Failure;
  spun.axis().rootPoint().toArray(axisPoint);
  // The direction is written as the axis holds it, without the normalising step that
  // GetExtrudedSurfaceData applies to its own.
  spun.axis().direction().toArray(axisDirection);
  spun.GetXAxisDirection().toArray(xDirection);
  profile = Identify(spun.RevolvedCurve());
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetExtrudedSurfaceDef(KOVAIdentifier const& surface, Gk_SweptSurface3Def& swept) {
  return takeSurface(surface, &KOVAGkSurfCallBack::getSweptSurfaceDef, swept);
}

KOVIResult KOVAGkGeometryExporter::GetExtrudedSurfaceData(Gk_SweptSurface3Def const& swept, double* direction,
                                                          KOVAIdentifier& profile) {
  if (!kova::areGiven(direction)) return KOVIResult::Failure;
  // Only the direction of the sweep is exported: (0, 0, 10) is written as (0, 0, 1), and the
  // length is not handed out by this query.
  swept.direction().Normalize().toArray(direction);
  profile = Identify(swept.SweptCurve());
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetExtrudedSurfaceData(KOVAIdentifier const& surface, double* direction,
                                                          KOVAIdentifier& profile) {
  Gk_SweptSurface3Def swept;
  if (!GetExtrudedSurfaceDef(surface, swept).IsSuccess()) return KOVIResult::Failure;
  return GetExtrudedSurfaceData(swept, direction, profile);
}

// Answers with a distance and an identifier for the underlying surface, which the caller has to
// query separately. The distance is passed on with its sign.
KOVIResult KOVAGkGeometryExporter::GetOffsetSurfaceData(KOVAIdentifier const& surface, double& distance,
                                                        KOVAIdentifier& reference) {
  Gk_OffsetSurface3Def offset;
  if (!takeSurface(surface, &KOVAGkSurfCallBack::getOffsetSurfaceDef, offset).IsSuccess()) return KOVIResult::Failure;
  distance = offset.distance();
  reference = Identify(offset.ReferenceSurface());
  return KOVIResult::Success;
}

KOVIResult KOVAGkGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceData(KOVAIdentifier const& surface,
                                                                                KOVAIdentifier& firstSupport,
                                                                                KOVAIdentifier& secondSupport,
                                                                                KOVAIdentifier& spine, double* radii,
                                                                                KOVABlendConvexity& convexity) {
  KOVAConstRadiusRBBlendDef blend;
  // `radii` is tested before the lookup, because GetRadii later writes straight into the caller's
  // array.
  if (!radii || !takeSurface(surface, &KOVAGkSurfCallBack::getConstRadiusRBBlendDef, blend).IsSuccess())
    return KOVIResult::Failure;
  firstSupport = Identify(blend.FirstSupportSurface());
  secondSupport = Identify(blend.SecondSupportSurface());
  // The spine is identified with an explicit name, while the two support surfaces go through
  // Identify without one.
  spine = Identify(blend.GetSpineCurve(), "KOVACurve3D_BLEND_SPINE");
  blend.GetRadii(radii);
  auto const code = static_cast<KOVABlendConvexity>(blend.GetType());
  // The cast accepts any number, so the range is tested before the value is handed out. A code
  // outside it leaves `convexity` as the caller set it and the query still succeeds, so callers
  // should initialise it first.
  if (code >= KOVABlendConvexity::Convex && code <= KOVABlendConvexity::Unknown) convexity = code;
  return KOVIResult::Success;
}
