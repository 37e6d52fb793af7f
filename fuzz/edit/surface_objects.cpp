#include "kova/exchange/KOVADocument.h"
#include "kova/exporter/KOVAGkScaledGeometryExporter.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/gk_surface.h"
#include "kova/surfaces/gk_surfacexltr.h"
#include "kova/surfaces/isolines/gk_bsurfisoparamline.h"
#include "kova/surfaces/isolines/gk_isoparametricline.h"
#include "kova/surfaces/isolines/gk_isoparametricrect.h"

#include "fuzz/edit/shape_laws.h"
#include "fuzz/edit/steps.h"
#include "fuzz/edit/surfaces.h"
#include "fuzz/support/curve_queries.h"
#include "fuzz/support/laws.h"

namespace {

using Net = KOVABSplineNetDef3D;

/// The net that the exporter's arrays describe, if it gives any.
Net exportedNet(KOVAGeometryExporter& exporter, KOVAIdentifier const& id) {
  int uDegree = 0, vDegree = 0, uSize = 0, vSize = 0, uCount = 0, vCount = 0, *uMults = nullptr, *vMults = nullptr;
  double *points = nullptr, *weights = nullptr, *uKnots = nullptr, *vKnots = nullptr;
  KOVAParamClosureType uClosure{}, vClosure{};
  KOVIResult const result = exporter.GetNurbsSurfaceData(id, uDegree, vDegree, uSize, vSize, points, weights, uCount,
                                                         uKnots, uMults, vCount, vKnots, vMults, uClosure, vClosure);
  if (!result.IsSuccess()) return {};
  Net net(uDegree, vDegree, uSize, vSize, points, weights, uCount, uKnots, uMults, vCount, vKnots, vMults,
          uClosure == KOVAParamClosureType::Periodic, vClosure == KOVAParamClosureType::Periodic, false);
  exporter.DeleteNurbsSurfaceData(points, weights, uKnots, uMults, vKnots, vMults);
  return net;
}

/// Asks the data of every kind, whichever the surface is.
Net exportAll(Input& in, Gk_Surface3 const& surface, KOVAPoint2D uv) {
  KOVADocument document(in.flag() ? KOVAUnit::Inch : KOVAUnit::Millimeter);
  KOVAGkScaledGeometryExporter exporter(&document);
  KOVAIdentifier const id = exporter.Identify(&surface);
  KOVAIdentifier related;
  KOVASurfaceType type{};
  KOVAToroidalSurfaceType shape{};
  double number[6], point[3], x[3], z[3];
  bool sense = false;
  exporter.GetSurfaceType(id, type);
  exporter.GetSurfaceParameterization(id, number[0], number[1], number[2], number[3], number[4], number[5], sense);
  exporter.GetSurfaceEvalAtParam(id, uv.components().data(), point, z);
  exporter.GetSurfaceSpan(id, x, z);
  exporter.GetPlanarSurfaceData(id, point, x, z);
  exporter.GetSphericalSurfaceData(id, number[0], point, x, z);
  exporter.GetCylindricalSurfaceData(id, number[0], point, x, z);
  exporter.GetConicalSurfaceData(id, number[0], number[1], number[2], point, x, z);
  exporter.GetToroidalSurfaceData(id, number[0], number[1], shape, point, x, z);
  exporter.GetRevolvedSurfaceData(id, point, z, x, related);
  exporter.GetExtrudedSurfaceData(id, z, related);
  exporter.GetOffsetSurfaceData(id, number[0], related);
  return exportedNet(exporter, id);
}

void traceLines(Input& in, Gk_Surface3Handle const& surface, Gk_Span const& rectangle) {
  Gk_IsoParametricLine const lines(surface);
  KOVACurve3DHandle const line = in.flag() ? lines.isoU(rectangle[0].low()) : lines.isoV(rectangle[1].high());
  if (line) requireFit(query<3>(in, *line));
  if (!in.flag()) return;
  for (Gk_Arc3 arc : Gk_IsoParametricRect(new Gk_BoundedSurface3(surface, rectangle)).getBoundary()) {
    if (in.flag()) arc.negate();
    arc.invert(in.point<3>());
    requireFit(arc.bspline(Gk_Def::FuzzPos));
  }
}

/// The net of a copy that has been bent and moved; the original must not notice.
Net netOfChangedClone(Input& in, Gk_BaseSurface3 const& surface, Gk_Span const& rectangle) {
  Gk_SurfaceXltr translator(rectangle);
  surface.traverse(&translator);
  Gk_BaseSurface3Handle const clone = translator.result() && in.flag() ? translator.result()->clone() : surface.clone();
  if (!clone) return {};
  KOVAPoint2D uv = rectangle.corner(0);
  clone->snapToPoint(in.point<3>(), uv);
  clone->apply(in.morph<3>());
  return clone->bspline(rectangle);
}

void invertOwnPoint(Input& in, Net const& net) {
  Gk_BSSurface3 const surface(net);
  KOVAPoint2D const uv = net.span().stick({in.parameter(net.uKnots()), in.parameter(net.vKnots())});
  Gk_Flat3 frame(2);
  surface.eval(uv, &frame);
  // Without a normal, at a pole or where u and v run alike, the surface is all but a curve, and the search may give up.
  if (!frame.hasNormal())
    surface.invert(frame.elem(0, 0), nullptr);
  else
    requireTrueInversion(surface, net, uv);
}

}  // namespace

Net throughSurface(Input& in, Net const& net, KOVABSplineDef3D const& curve) {
  if (in.rarely(4)) invertOwnPoint(in, net);
  PlacedSurface const placed = makeSurface(in, net, curve);
  Gk_BaseSurface3Handle const& surface = placed.surface;
  Gk_Span const rectangle = placed.rectangle(in);
  if (!isAffordable(rectangle[0], placed.home[0]) || !isAffordable(rectangle[1], placed.home[1])) return {};
  Gk_Flat3 room(in.between(1, 5));
  Gk_Flat3* const frame = in.flag() ? &room : nullptr;
  KOVAPoint3D const onSurface = surface->eval(rectangle.corner(0), frame);
  KOVAPoint3D const point = in.flag() ? in.point<3>() : onSurface;
  room.normal();
  KOVABox3D box;
  Gk_SurfApproxInfoHandle record;
  switch (in.between(0, 9)) {
    case 0:
      surface->invertNewton(point, frame, rectangle.corner(2));
      return {};
    case 1:
      surface->GetBoundingBox(rectangle, box);
      surface->getPoles();
      snapNear(in, point, std::unique_ptr<KOVASnapper3D>(surface->getSnapper()));
      dumpAway(*surface);
      return {};
    case 2:
      return exportAll(in, *Gk_Surface3Handle(Gk_Surface3::Create(surface, true, {})), rectangle.corner(2));
    case 3:
      traceLines(in, Gk_Surface3::Create(surface, true, {}), rectangle);
      return {};
    case 4:
      return netOfChangedClone(in, *surface, rectangle);
    case 5:
    case 6:
      return surface->bspline(rectangle, nullptr, &record);
    default:
      surface->eval(surface->invert(point, frame), nullptr);
      return {};
  }
}

KOVABSplineDef3D isoLine(Input& in, Net const& net) {
  int const axis = in.between(0, 1);
  double const t = in.parameter(net.knotsAlong(axis));
  KOVABSCurve3DHandle const line = axis == 0 ? Gk_BSurfIsoParamline(net).isoU(t) : Gk_BSurfIsoParamline(net).isoV(t);
  if (!line) return {};
  require(isValid(line->getData()), "an iso-line is valid");
  if (t != net.span()[axis].stick(t)) return line->getData();
  double const slack = slackOf(net);
  for (double const running : probesOf(line->getData().knots())) {
    KOVAPoint2D const uv = axis == 0 ? KOVAPoint2D(t, running) : KOVAPoint2D(running, t);
    requireWithin(line->getData().eval(running).DistanceTo(net.eval(uv)), slack, "an iso-line lies on its surface");
  }
  return line->getData();
}
