// The library's main road: make geometry, intern it, and read it back by identifier as plain numbers.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kova/curves/KOVABSCurve.h"
#include "kova/exchange/KOVADocument.h"
#include "kova/exporter/KOVAGkGeometryImporter.h"
#include "kova/exporter/KOVAGkScaledGeometryExporter.h"
#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_sweptsurface.h"

namespace {

// A quarter circle of radius 50.8 mm as a rational B-spline. A clamped end has the degree as its multiplicity.
KOVABSplineDef3D quarterCircle() {
  double const points[] = {50.8, 0, 0, 50.8, 50.8, 0, 0, 50.8, 0};
  double const weights[] = {1, std::sqrt(0.5), 1};
  double const knots[] = {0, 1};
  int const multiplicities[] = {2, 2};
  return {/*degree*/ 2, 3, points, 2, knots, multiplicities, weights, /*periodic*/ false};
}

void printPoint(double const* xyz) { std::printf(" (%g, %g, %g)", xyz[0], xyz[1], xyz[2]); }

void printSpline(KOVAGeometryExporter& exporter, KOVAIdentifier const& curve) {
  int degree = 0, pointCount = 0, knotCount = 0;
  double *points = nullptr, *knots = nullptr, *weights = nullptr;
  int* multiplicities = nullptr;
  KOVAParamClosureType closure{};
  KOVIResult const result =
      exporter.GetNurbsCurveData(curve, degree, pointCount, points, knotCount, knots, multiplicities, weights, closure);
  if (!result.IsSuccess()) return;

  std::printf("%s B-spline of degree %d with the control points", weights ? "rational" : "plain", degree);
  for (int i = 0; i < pointCount; ++i) printPoint(points + 3 * i);
  // The arrays are ours until we give them back.
  exporter.DeleteNurbsCurveData(points, knots, multiplicities, weights);
}

// Ask the type first, then the data query of that type.
void printCurve(KOVAGeometryExporter& exporter, KOVAIdentifier const& curve) {
  KOVA3DCurveType type{};
  exporter.GetCurveType(curve, type);
  if (type == KOVA3DCurveType::Ellipse) {
    double major = 0, minor = 0, center[3], xAxis[3], normal[3];
    if (!exporter.GetEllipticalCurveData(curve, major, minor, center, xAxis, normal).IsSuccess()) return;
    std::printf("ellipse with the radii %g and %g about", major, minor);
    printPoint(center);
  } else if (type == KOVA3DCurveType::Nurbs) {
    printSpline(exporter, curve);
  }
}

void printSurface(KOVAGeometryExporter& exporter, KOVAIdentifier const& surface) {
  KOVASurfaceType type{};
  exporter.GetSurfaceType(surface, type);
  if (type == KOVASurfaceType::Cylinder) {
    double radius = 0, center[3], xAxis[3], zAxis[3];
    if (!exporter.GetCylindricalSurfaceData(surface, radius, center, xAxis, zAxis).IsSuccess()) return;
    std::printf("cylinder of radius %g along", radius);
    printPoint(zAxis);
  } else if (type == KOVASurfaceType::Extruded) {
    double direction[3];
    KOVAIdentifier profile;
    if (!exporter.GetExtrudedSurfaceData(surface, direction, profile).IsSuccess()) return;
    // What a query names can be asked about in turn.
    std::printf("extrusion of the ");
    printCurve(exporter, profile);
  }
}

}  // namespace

int main() {
  // `Create` interns a curve or a surface: its identifier is good for as long as a handle holds the wrapper.
  KOVACurve3DHandle const arc = KOVACurve3D::Create(new KOVABSCurve3D(quarterCircle()), nullptr);
  KOVACurve3DHandle const rim =
      KOVACurve3D::Create(new KOVAEllipse3D({0, 0, 254}, {76.2, 0, 0}, {0, 25.4, 0}), nullptr);
  KOVAEllipseDef3D const circle({0, 0, 0}, {12.7, 0, 0}, {0, 12.7, 0});
  Gk_Surface3Handle const bore = Gk_Surface3::Create(
      new Gk_Cone3(circle, /*cosine*/ 1, /*sine*/ 0, /*scale*/ 1, /*isCylinder*/ true), /*forward*/ true, {});
  Gk_Surface3Handle const wall = Gk_Surface3::Create(new Gk_SweptSurface3(rim, {0, 0, 1}), /*forward*/ true, {});

  for (KOVAUnit const unit : {KOVAUnit::Millimeter, KOVAUnit::Inch}) {
    KOVADocument document(unit);
    KOVAGkScaledGeometryExporter exporter(&document);
    std::printf("In %s:", unit == KOVAUnit::Inch ? "inches" : "millimetres");
    for (KOVACurve3DHandle const& curve : {arc, rim}) {
      std::printf("\n  ");
      printCurve(exporter, exporter.Identify(curve));
    }
    for (Gk_Surface3Handle const& surface : {bore, wall}) {
      std::printf("\n  ");
      printSurface(exporter, exporter.Identify(surface));
    }
    std::printf("\n");
  }

  // The importer takes the road backwards, from any exporter.
  KOVAGkGeometryExporter exporter(nullptr);
  KOVABaseCurve3DHandle const rebuilt = KOVAGkGeometryImporter(&exporter, exporter.Identify(arc)).CreateGKCurve();
  if (!rebuilt.IsValid()) return EXIT_FAILURE;
  double gap = 0;
  for (int i = 0; i <= 100; ++i) {
    double const t = arc->getDomain().locate(i / 100.0);
    gap = std::max(gap, rebuilt->eval(t, nullptr).DistanceTo(arc->eval(t, nullptr)));
  }
  std::printf("The arc, exported and imported again, lies within %g mm of the original.\n", gap);
  return gap <= Gk_Def::FuzzPos ? EXIT_SUCCESS : EXIT_FAILURE;
}
