#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "kova/exchange/KOVADocument.h"
#include "kova/exporter/KOVAGkScaledGeometryExporter.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/gk_surface.h"
#include "kova/surfaces/gk_surfacexltr.h"
#include "kova/surfaces/isolines/gk_bsurfisoparamline.h"
#include "kova/surfaces/isolines/gk_isoparametricline.h"
#include "kova/surfaces/isolines/gk_isoparametricrect.h"
#include "kova/surfaces/kinds/gk_torus.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "fuzz/edit/shape_laws.h"
#include "fuzz/edit/steps.h"
#include "fuzz/edit/surfaces.h"
#include "fuzz/support/curve_queries.h"
#include "fuzz/support/laws.h"
#include "src/surfaces/bspline/local_foot.h"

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
  if (!frame.hasNormal() || frame.isSingular())
    surface.invert(frame.elem(0, 0), nullptr);
  else
    requireTrueInversion(surface, net, uv);
}

/// Asks the frame for its normal, and requires one that it has to be of length 1.
void requireUnitNormal(Gk_Flat3 const& frame) {
  double const length = frame.normal().Length();
  if (frame.hasNormal()) requireWithin(std::abs(length - 1), 1e-14, "a normal has length 1");
}

/// Requires that where a first derivative of `surface` is only rounding, on one of its poles, the normal, if there is
/// one, is that which the normals a little inside along the other parameter tend to.
void requirePoleNormalIsLimit(Gk_BaseSurface3 const& surface) {
  for (Gk_SurfacePole const& pole : surface.getPoles()) {
    KOVAPoint2D const uv = pole.start() + (pole.end() - pole.start()) * 0.375;
    Gk_Flat3 frame(2);
    KOVAPoint3D const point = surface.eval(uv, &frame);
    double const du = frame.elem(1, 0).Length();
    double const dv = frame.elem(0, 1).Length();
    bool const isRounding = std::min(du, dv) <= 1e-13 * (point.Length() + std::max(du, dv));
    if (!isRounding || !frame.hasNormal() || !std::isfinite(point.Length())) continue;
    int const axis = pole.isAlongU() ? 1 : 0;
    // The steps are parts of the parameter's size, and none lies nearer than a few units of its last place. Where the
    // derivative along them changes by as much as its length that near, as where a net all but a point has a span of
    // a few thousand such units at the pole, the normals turn before any parameter but the pole's own is reached, and
    // none of those inside shows the frame's, however right it is.
    Gk_Flat3 bending(3);
    surface.eval(uv, &bending);
    double const magnitude = std::abs(uv[axis]);
    double const nearestStep =
        magnitude > 1 ? 16 * (std::nextafter(magnitude, HUGE_VAL) - magnitude) : 1e-12 * std::max(1.0, magnitude);
    KOVAPoint3D const& along = axis == 0 ? bending.elem(1, 0) : bending.elem(0, 1);
    KOVAPoint3D const& bend = axis == 0 ? bending.elem(2, 0) : bending.elem(0, 2);
    if (!(bend.Length() * nearestStep < along.Length())) continue;
    // One step longer than the parameter's principal range leads beyond it on both sides, where the normals are those
    // of the surface's continuation, not of its inside; and one that the parameter's rounding changes by much sees
    // nothing.
    Gk_Domain const range = axis == 0 ? surface.uPrincipalRange() : surface.vPrincipalRange();
    double const longest = range.isFinite() ? std::abs(range.length()) : HUGE_VAL;
    // What a step sees: the normal there, if it has one of its own, and whether it is still the stretch of the
    // surface that the frame belongs to.
    struct Look {
      KOVAPoint3D normal;
      bool isSeen = false;
      bool isSameStretch = true;
    };
    // Bounds keep the parameters within their rectangle: a step beyond it sees the rectangle's side, not the step.
    auto const* bounded = dynamic_cast<Gk_BoundedSurface3 const*>(&surface);
    auto const lookAt = [&](double step) {
      KOVAPoint2D inside = uv;
      double const move = step * std::max(1.0, std::abs(uv[axis]));
      inside[axis] += move;
      if (std::abs(move) > longest || !(std::abs(inside[axis] - uv[axis] - move) <= 0.1 * std::abs(move)))
        return Look{};
      if (bounded && !(axis == 0 ? bounded->uSpan() : bounded->vSpan()).isContained(inside[axis])) return Look{};
      Gk_Flat3 near(2);
      surface.eval(inside, &near);
      // A little inside must still be the same stretch of the surface, whether it shows a normal there or not: a
      // speed that changes by far there belongs to a span too short to see from there.
      double const speed = near.elem(axis == 0 ? 1 : 0, axis == 0 ? 0 : 1).Length();
      double const speedHere = frame.elem(axis == 0 ? 1 : 0, axis == 0 ? 0 : 1).Length();
      if (!(speed < 2 * speedHere && speedHere < 2 * speed)) return Look{{}, false, false};
      if (!near.hasNormal() || near.isSingular()) return Look{};
      return Look{near.normal(), true};
    };
    // Which side is inside, a pole does not say, nor how near the rounding of a given surface lets the normals come
    // to their limit: the normal must agree with the limit that two normals on one side, twice as far apart, point
    // to, for some such pair, since near a pole the normals turn in proportion to the distance. Pairs that close are
    // less thrown where the normals bend over a short span at the pole, and the rounding leaves few steps within it.
    std::array<std::vector<Look>, 2> ladders;
    for (int const side : {0, 1})
      for (double step = 1e-12; step < 3e-4; step *= 2) ladders[side].push_back(lookAt((side == 0 ? 1 : -1) * step));
    // At a knot that lies on the pole, the frame has the derivatives of the span on one side only, and the limit on
    // the other side cannot be told from them: the law holds where the pole lies inside a span, seen from as near as
    // the normals show on both sides, so that short spans beside the pole are not stepped over.
    auto const isSameStretchNearest = [](std::vector<Look> const& ladder) {
      auto const seen =
          std::ranges::find_if(ladder, [](Look const& look) { return look.isSeen || !look.isSameStretch; });
      return seen == ladder.end() || seen->isSameStretch;
    };
    // Nor does it hold where a side never shows its normals turning in proportion, for that side may be the inside:
    // where the limit that a pair points to is nowhere the one that the pair twice as far points to, the normals bend
    // over all the steps that see them. So they do on a net that evaluates the parameters within the knot tolerance
    // of its pole as the pole's own, where the normals bend within a few times that tolerance.
    auto const showsLimit = [](std::vector<Look> const& ladder) {
      for (std::size_t k = 0; k + 2 < ladder.size(); ++k) {
        if (!ladder[k].isSeen || !ladder[k + 1].isSeen || !ladder[k + 2].isSeen) continue;
        KOVAPoint3D const limit = 2 * ladder[k].normal - ladder[k + 1].normal;
        if ((limit - (2 * ladder[k + 1].normal - ladder[k + 2].normal)).Length() <= 1e-3) return true;
      }
      return false;
    };
    bool const isJudged = lookAt(1e-8).isSeen && lookAt(-1e-8).isSeen &&
                          std::ranges::all_of(ladders, isSameStretchNearest) &&
                          std::ranges::all_of(ladders, showsLimit);
    auto const angleTo = [&](Look const& look) {
      return std::atan2(cross(look.normal, frame.normal()).Length(), look.normal * frame.normal());
    };
    // A net evaluates the parameters within the knot tolerance of its pole as the pole's own, and so hides the
    // normals there. Where the coefficient that rules the normal at the pole gives way to the next within a few times
    // that tolerance, the nearest normals that a side shows bend ever faster: each step turns them more than twice as
    // far as the one before it. Their limit then lies beyond the nearest of them, but short of the limit that it and
    // the next point to, and the normal must lie between the two: by how much it misses, the angle from the one and
    // from the other exceeds that between them.
    auto const angleBetween = [](KOVAPoint3D const& a, KOVAPoint3D const& b) {
      return std::atan2(cross(a, b).Length(), a * b);
    };
    auto const missOfBend = [&](std::vector<Look> const& ladder) {
      auto const first = std::ranges::find_if(ladder, &Look::isSeen);
      if (ladder.end() - first < 3 || !first[1].isSeen || !first[2].isSeen) return Gk_Def::KOVAPI;
      KOVAPoint3D const& nearer = first[0].normal;
      KOVAPoint3D const& next = first[1].normal;
      if (!((first[2].normal - next).Length() > 2 * (next - nearer).Length() + 1e-3)) return Gk_Def::KOVAPI;
      KOVAPoint3D const pointed = (2 * nearer - next).Normalize();
      return angleBetween(frame.normal(), nearer) + angleBetween(frame.normal(), pointed) -
             angleBetween(nearer, pointed);
    };
    double nearest = Gk_Def::KOVAPI;
    for (std::vector<Look> const& ladder : ladders) {
      if (!isJudged) break;
      for (std::size_t k = 0; k + 2 < ladder.size(); ++k)
        if (ladder[k].isSeen && ladder[k + 1].isSeen)
          nearest = std::min(nearest, std::abs(2 * angleTo(ladder[k]) - angleTo(ladder[k + 1])));
      nearest = std::min(nearest, missOfBend(ladder));
    }
    // A frame whose own derivatives give its normal has the normals of those derivatives only as near as the short one
    // outgrows what the twist adds to it, which may lie nearer than the first step of the ladders, a share of the
    // parameter or of 1: far from 0, or where the short one is tiny beside the twist, as at the end of a profile that
    // passes the axis that closely. The normals there are looked at from a few units of the parameter's last place on,
    // but no nearer than where what the twist adds is a few times the rounding of the points, which the derivative
    // along the steps makes as large as it carries them over the parameter and its range: nearer, a step sees no more
    // of the short one than its rounding.
    if (double const scale = std::abs(uv[axis]); isJudged && !frame.isSingular()) {
      double const reach = std::max(1.0, scale);
      double const unit = std::nextafter(scale, HUGE_VAL) - scale;
      double const twist = bending.elem(1, 1).Length();
      double const size = point.Length() + along.Length() * (scale + (range.isFinite() ? std::abs(range.length()) : 1));
      double const first = std::max(16 * unit, 16 * std::numeric_limits<double>::epsilon() * size / twist);
      for (int const side : {0, 1}) {
        std::vector<Look> near;
        for (double move = first; move < 1e-12 * reach; move *= 2)
          near.push_back(lookAt((side == 0 ? 1 : -1) * move / reach));
        for (std::size_t k = 0; k + 1 < near.size(); ++k)
          if (near[k].isSeen && near[k + 1].isSeen)
            nearest = std::min(nearest, std::abs(2 * angleTo(near[k]) - angleTo(near[k + 1])));
      }
    }
    // A frame whose own derivatives give its normal, as where the short one is still more than their rounding, has it
    // only as exactly as the rounding of the point lets the direction of that one be known.
    double const uncertainty =
        frame.isSingular() ? 0 : std::numeric_limits<double>::epsilon() * point.Length() / std::min(du, dv);
    if (nearest < Gk_Def::KOVAPI)
      requireWithin(nearest, 1e-3 + uncertainty, "the normal at a pole is the limit of those inside");
  }
}

/// The surface inside any wrappers around `surface`.
Gk_BaseSurface3 const& unwrapped(Gk_BaseSurface3 const& surface) {
  auto const* wrapper = dynamic_cast<Gk_Surface3 const*>(&surface);
  return wrapper ? unwrapped(*wrapper->surface()) : surface;
}

/// The surface inside the wrappers and offsets round `surface`, the place there that `uv` stands for, and the sum of
/// the offsets' distances.
struct Innermost {
  Gk_BaseSurface3 const* surface;
  KOVAPoint2D uv;
  double reach;
};

Innermost innermostOf(Gk_BaseSurface3 const& surface, KOVAPoint2D uv) {
  Gk_BaseSurface3 const* inner = &surface;
  double reach = 0;
  for (;;) {
    if (auto const* wrapper = dynamic_cast<Gk_Surface3 const*>(inner)) {
      uv = wrapper->map().invert(uv);
      inner = wrapper->surface().get();
    } else if (auto const* offset = dynamic_cast<Gk_OffsetSurface3 const*>(inner)) {
      reach += std::abs(offset->distance());
      inner = offset->ReferenceSurface().get();
    } else {
      return {inner, uv, reach};
    }
  }
}

/// Whether `uv`, taken back through the wrappers and offsets round `surface`, lies on the rectangle of the B-spline
/// surface inside, to its knots' tolerance, if that is what lies inside. Past it lies the continuation of its end
/// spans, which is no part of the surface, and across whose side an offset may turn over; a wrapper whose map rounds
/// its parameters coarsely can take the place at its own end there.
bool liesOnItsRectangle(Gk_BaseSurface3 const& surface, KOVAPoint2D const& at) {
  auto const [inner, uv, reach] = innermostOf(surface, at);
  auto const* spline = dynamic_cast<Gk_BSSurface3 const*>(inner);
  if (!spline) return true;
  Net const& net = spline->net();
  for (int const axis : {0, 1}) {
    bool const isPeriodic = axis == 0 ? net.isUPeriodic() : net.isVPeriodic();
    double const tolerance = net.knotsAlong(axis).tolerance();
    Gk_Domain const domain = net.span()[axis];
    if (!isPeriodic && (uv[axis] < domain.low() - tolerance || uv[axis] > domain.high() + tolerance)) return false;
  }
  return true;
}

/// A cone whose cosine and sine are as the caller must keep them, or any other surface.
bool isSound(Gk_BaseSurface3 const& surface) {
  auto const* cone = dynamic_cast<Gk_Cone3 const*>(&surface);
  return !cone || (cone->sine() >= 0 && cone->cosine() >= 0);
}

/// Whether the offset of `surface` is flattened to an exact surface of its kind.
bool hasExactOffset(Gk_BaseSurface3 const& surface) {
  if (auto const* cone = dynamic_cast<Gk_Cone3 const*>(&surface)) return isSound(*cone) && cone->base().isCircle();
  if (auto const* torus = dynamic_cast<Gk_Torus3 const*>(&surface)) return torus->base().isCircle();
  if (auto const* ellipsoid = dynamic_cast<Gk_Ellipsoid3 const*>(&surface)) return ellipsoid->isSphere();
  return dynamic_cast<Gk_Plane3 const*>(&surface) != nullptr;
}

/// A distance by which an offset is sound enough to be measured, however much it folds.
bool isTame(double distance) { return std::abs(distance) < 1e3; }

/// How near a point of a tame surface the same point, computed another way, is bound to be.
double roundingAt(KOVAPoint3D const& point, double distance = 0) {
  return 1e-10 * (1 + point.Length() + std::abs(distance));
}

/// Requires that the answer `found` for `point` lies no farther than the local search's foot of it: the search for the
/// nearest point starts where the local one does, and where its budget runs out, that one runs too. Both end within
/// `FuzzPos` / 2 of a foot they are sure of.
void requireNoFartherThanLocalSearch(Gk_BSSurface3 const& surface, KOVAPoint3D const& point, double found,
                                     double slack) {
  double const local = surface.eval(kova::localFootOnNet(surface, point), nullptr).DistanceTo(point);
  requireWithin(std::max(found - local, 0.0), Gk_Def::FuzzPos / 2 + slack + roundingAt(point),
                "a point inverts no farther than the local search's foot");
}

/// Requires that a point off a B-spline surface, along its normal by a few hundredths of the net's size or more,
/// inverts no farther than the nearest of a grid of the surface's points, refined by the bounded Newton iteration: the
/// inversion promises the nearest point, within `FuzzPos`. Where the surface is all but a curve the search may stop.
void requireNearestInversion(Input& in, Net const& net) {
  constexpr int grid = 12;
  double const slack = slackOf(net);
  if (slack > Gk_Def::FuzzPos) return;
  Gk_BSSurface3 const surface(net);
  Gk_Span const span = net.span();
  KOVAPoint2D const uv = span.stick({in.parameter(net.uKnots()), in.parameter(net.vKnots())});
  Gk_Flat3 frame(2);
  KOVAPoint3D const on = surface.eval(uv, &frame);
  KOVABox3D box;
  surface.GetBoundingBox(span, box);
  double const size = box.high().DistanceTo(box.low());
  KOVAPoint3D const point = on + in.oneOf({-0.1, -0.03, 0.03, 0.1, 0.5}) * size * frame.normal();
  if (!frame.hasNormal() || !std::isfinite(point.Length()) || !(size > 0)) return;

  double nearest = std::numeric_limits<double>::infinity();
  KOVAPoint2D start;
  for (int i = 0; i < grid; ++i) {
    for (int j = 0; j < grid; ++j) {
      KOVAPoint2D const sample(span[0].locate(i / (grid - 1.0)), span[1].locate(j / (grid - 1.0)));
      double const gap = surface.eval(sample, nullptr).DistanceTo(point);
      if (gap < nearest) {
        nearest = gap;
        start = sample;
      }
    }
  }
  nearest =
      std::min(nearest, surface.eval(surface.invertNewtonBounded(point, nullptr, start), nullptr).DistanceTo(point));
  double const found = surface.eval(surface.invert(point, nullptr), nullptr).DistanceTo(point);
  requireWithin(std::max(found - nearest, 0.0), Gk_Def::FuzzPos + slack + roundingAt(point),
                "a point off a surface inverts to its nearest point");
  requireNoFartherThanLocalSearch(surface, point, found, slack);
}

/// How far the rounding of parameters as large as those of `uv` or `found` can move the points of the frames there. A
/// wrapper rounds the inner surface's answer to its own parameter, and far from 0 that moves the point of a fast
/// surface by more than the tolerance.
double parameterRounding(KOVAPoint2D const& uv, Gk_Flat3 const& frame, KOVAPoint2D const& found,
                         Gk_Flat3 const& there) {
  constexpr double rounding = 16 * std::numeric_limits<double>::epsilon();
  double const largest = std::max({std::abs(uv[0]), std::abs(uv[1]), std::abs(found[0]), std::abs(found[1])});
  auto const speed = [](Gk_Flat3 const& at) { return at.elem(1, 0).Length() + at.elem(0, 1).Length(); };
  double const moved = rounding * largest * std::max(speed(frame), speed(there));
  return std::isfinite(moved) ? moved : 0;
}

/// How far the maps of the wrappers around `surface` can move the point at `uv` by making a coordinate whose numerator
/// lies within `FuzzReal` of zero exactly 0: by up to `FuzzReal` / |determinant| in the parameters inside, which is
/// far more than rounding where the map shrinks the parameters, and as far as the point there lies from the one at
/// the quotients without it, which is more where the surface bends over the stretch that the snapping skips.
double snapping(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv) {
  auto const* wrapper = dynamic_cast<Gk_Surface3 const*>(&surface);
  if (!wrapper) return 0;
  Gk_BiLinMap const& map = wrapper->map();
  double const determinant = map.uRow.uScale * map.vRow.vScale - map.vRow.uScale * map.uRow.vScale;
  KOVAPoint2D const inner = map.invert(uv);
  Gk_Flat3 frame(2);
  wrapper->surface()->eval(inner, &frame);
  double const x = uv[0] - map.uRow.shift;
  double const y = uv[1] - map.vRow.shift;
  KOVAPoint2D const unsnapped((x * map.vRow.vScale - y * map.uRow.vScale) / determinant,
                              (y * map.uRow.uScale - x * map.vRow.uScale) / determinant);
  double const jump = wrapper->surface()->eval(unsnapped, nullptr).DistanceTo(frame.elem(0, 0));
  double const moved = std::max(
      Gk_Def::FuzzReal / std::abs(determinant) * (frame.elem(1, 0).Length() + frame.elem(0, 1).Length()), jump);
  return (std::isfinite(moved) ? moved : 0) + snapping(*wrapper->surface(), inner);
}

/// How far the rounding of the first derivatives of the reference can move the point of `surface`, an offset, bare or
/// wrapped, at `uv` through the direction of the normal: with each derivative and their product rounded to a unit in
/// the last place, the direction of the product is as uncertain as that unit over the sine of their angle, which the
/// offset carries by its distance. Where the reference's derivatives run nearly parallel, that is more than the
/// tolerance, and the offset's points there scatter by as much from one parameter to the next. Zero on other surfaces,
/// and where the reference has no normal.
double normalRounding(Gk_BaseSurface3 const& surface, KOVAPoint2D const& at) {
  constexpr double rounding = std::numeric_limits<double>::epsilon();
  auto const [inner, uv, reach] = innermostOf(surface, at);
  if (!(reach > 0)) return 0;
  Gk_Flat3 frame(2);
  inner->eval(uv, &frame);
  if (!frame.hasNormal() || frame.isSingular()) return 0;
  KOVAPoint3D const& du = frame.elem(1, 0);
  KOVAPoint3D const& dv = frame.elem(0, 1);
  double const sine = cross(du, dv).Length() / (du.Length() * dv.Length());
  double const moved = rounding * reach / sine;
  return std::isfinite(moved) ? moved : 0;
}

/// Whether inversion on `surface` promises to find its own points: it is an analytic or a B-spline surface, bare or
/// wrapped, whose points are known to `FuzzPos`. The slack of a B-spline surface, which must be of `net`, is added.
bool invertsOwnPoints(Gk_BaseSurface3 const& surface, Net const& net, double& slack) {
  Gk_BaseSurface3 const& inner = unwrapped(surface);
  if (dynamic_cast<Gk_BoundedSurface3 const*>(&inner) || !isSound(inner)) return false;
  if (inner.isAnalytic()) return true;
  if (inner.GetGkSurfaceType3() != Gk_SurfaceType3::BSpline) return false;
  slack += slackOf(net);
  return slack <= Gk_Def::FuzzPos;
}

/// Requires that `frame`, unless null, is that of `surface` at `uv`, as an inversion that returned `uv` must leave it.
void requireFrameOf(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, Gk_Flat3 const* frame) {
  if (!frame || frame->uSize() == 0) return;
  Gk_Flat3 fresh(frame->uSize());
  KOVAPoint3D const there = surface.eval(uv, &fresh);
  KOVAPoint3D const& framed = frame->elem(0, 0);
  // Far out, as on an offset by an untamed distance, rounding alone parts the two; it is enough that both are lost.
  auto const isTamePoint = [](KOVAPoint3D const& point) { return point.Length() < 1e100; };
  bool const isThereTame = isTamePoint(there);
  if (isThereTame || isTamePoint(framed))
    requireWithin(framed.DistanceTo(there), roundingAt(isThereTame ? there : framed),
                  "an inversion's frame is that of its answer");
}

/// Inverts `point` on `surface` into `frame`, and requires a finite answer whose frame is that of the answer.
KOVAPoint2D invertWithFrame(Gk_BaseSurface3 const& surface, KOVAPoint3D const& point, Gk_Flat3* frame) {
  KOVAPoint2D const uv = surface.invert(point, frame);
  if (std::isfinite(point.Length()))
    require(std::isfinite(uv[0]) && std::isfinite(uv[1]), "a finite point inverts to a finite parameter");
  requireFrameOf(surface, uv, frame);
  return uv;
}

KOVAPoint2D invertWithFrame(Gk_BaseSurface3 const& surface, KOVAPoint3D const& point) {
  Gk_Flat3 frame(2);
  return invertWithFrame(surface, point, &frame);
}

/// `invertWithFrame` on `surface`, and on the reference of an offset, wrapped and bare, from which it starts.
void requireSoundInversion(Gk_BaseSurface3 const& surface, KOVAPoint3D const& point, Gk_Flat3* frame) {
  invertWithFrame(surface, point, frame);
  if (auto const* offset = dynamic_cast<Gk_OffsetSurface3 const*>(&unwrapped(surface))) {
    invertWithFrame(*offset->ReferenceSurface(), point);
    invertWithFrame(unwrapped(*offset->ReferenceSurface()), point);
  }
}

/// Requires that the point of `surface` at `uv`, whose frame is `frame`, inverts to a point within `FuzzPos` and
/// `slack` of it, and of the rounding of the parameters.
void requireInvertsTo(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, Gk_Flat3 const& frame, double slack,
                      char const* law) {
  KOVAPoint3D const& point = frame.elem(0, 0);
  KOVAPoint2D const found = invertWithFrame(surface, point);
  Gk_Flat3 there(2);
  double const gap = surface.eval(found, &there).DistanceTo(point);
  double const moved = parameterRounding(uv, frame, found, there) + snapping(surface, found) +
                       normalRounding(surface, uv) + normalRounding(surface, found);
  requireWithin(gap, Gk_Def::FuzzPos + slack + roundingAt(point) + moved, law);
}

/// Requires that the point of `surface` at `uv`, which must lie where it has its shape, inverts to itself, if that is
/// promised: where it has a normal, on a surface that `invertsOwnPoints`, and on an offset of one where the point lies
/// on the reference's normal at the reference's foot of it, as far as the distance. Elsewhere an offset folds or meets
/// itself, and the foot belongs to another sheet.
void requireOwnPointInverts(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, Net const& net) {
  if (!liesOnItsRectangle(surface, uv)) return;
  Gk_Flat3 frame(2);
  KOVAPoint3D const point = surface.eval(uv, &frame);
  if (!frame.hasNormal() || frame.isSingular() || !std::isfinite(point.Length())) return;
  double slack = 0;
  if (auto const* offset = dynamic_cast<Gk_OffsetSurface3 const*>(&unwrapped(surface))) {
    Gk_Surface3 const& reference = *offset->ReferenceSurface();
    if (!isTame(offset->distance()) || !invertsOwnPoints(reference, net, slack)) return;
    Gk_Flat3 foot(2);
    reference.eval(invertWithFrame(reference, point), &foot);
    if (!foot.hasNormal()) return;
    KOVAPoint3D const miss = foot.elem(0, 0) + offset->distance() * foot.normal() - point;
    if (!(miss.Length() <= 0.1 * Gk_Def::FuzzPos)) return;
  } else if (!invertsOwnPoints(surface, net, slack)) {
    return;
  }
  requireInvertsTo(surface, uv, frame, slack, "a point of a surface inverts to itself");
}

/// Requires that the point of `surface` at `uv`, an offset of a B-spline surface, bare or wrapped, inverts to itself
/// wherever the reference has a normal: also where the offset folds, or another stretch of the reference lies nearer
/// to the point than the distance, so that the reference's foot belongs to another sheet.
void requireOffsetPointInverts(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, Net const& net) {
  auto const* offset = dynamic_cast<Gk_OffsetSurface3 const*>(&unwrapped(surface));
  if (!offset || !isTame(offset->distance())) return;
  Gk_Surface3 const& reference = *offset->ReferenceSurface();
  double slack = 0;
  if (reference.GetGkSurfaceType3() != Gk_SurfaceType3::BSpline || !invertsOwnPoints(reference, net, slack) ||
      !liesOnItsRectangle(surface, uv))
    return;
  Gk_Flat3 frame(2);
  KOVAPoint3D const point = surface.eval(uv, &frame);
  if (!frame.hasNormal() || frame.isSingular() || !std::isfinite(point.Length())) return;
  requireInvertsTo(surface, uv, frame, slack, "a point of an offset inverts to itself");
}

/// Requires that the flattened `offset` of a plane, sphere, circular cone or torus over a circle, if there is one, is
/// the offset inside the span, in or around `around`, over which it was flattened, wherever the reference has a normal.
void requireFlatOffset(Input& in, Gk_OffsetSurface3 const& offset, Gk_Span const& around) {
  if (!hasExactOffset(unwrapped(*offset.ReferenceSurface())) || !isTame(offset.distance())) return;
  Gk_Span const span = {in.interval(around[0]), in.interval(around[1])};
  for (int const axis : {0, 1})
    if (!span[axis].isFinite() || !(span[axis].length() > 0) || span[axis].length() > 1e3) return;
  Gk_BaseSurface3Handle const flat = offset.flatten(span, nullptr, nullptr);
  if (!flat) return;
  for (double const fraction : {0.1, 0.5, 0.9}) {
    KOVAPoint2D const uv(span[0].locate(fraction), span[1].locate(1 - fraction));
    Gk_Flat3 reference(2);
    offset.ReferenceSurface()->eval(uv, &reference);
    if (!reference.hasNormal()) continue;
    KOVAPoint3D const point = offset.eval(uv, nullptr);
    requireWithin(flat->eval(uv, nullptr).DistanceTo(point), roundingAt(point, offset.distance()),
                  "the flattened offset is the offset");
  }
}

}  // namespace

Net throughSurface(Input& in, Net const& net, KOVABSplineDef3D const& curve) {
  if (in.rarely(4)) invertOwnPoint(in, net);
  if (in.rarely(4)) requireNearestInversion(in, net);
  PlacedSurface const placed = makeSurface(in, net, curve);
  Gk_BaseSurface3Handle const& surface = placed.surface;
  Gk_Span const rectangle = placed.rectangle(in);
  if (!isAffordable(rectangle[0], placed.home[0]) || !isAffordable(rectangle[1], placed.home[1])) return {};
  Gk_Flat3 room(in.between(1, 5));
  Gk_Flat3* const frame = in.flag() ? &room : nullptr;
  KOVAPoint3D const onSurface = surface->eval(rectangle.corner(0), frame);
  KOVAPoint3D const point = in.flag() ? in.point<3>() : onSurface;
  requireUnitNormal(room);
  requirePoleNormalIsLimit(*surface);
  if (in.rarely(3)) {
    requireOwnPointInverts(*surface, placed.home.stick(rectangle.corner(1)), net);
    requireOffsetPointInverts(*surface, placed.home.stick(rectangle.corner(3)), net);
  }
  if (auto const* offset = dynamic_cast<Gk_OffsetSurface3 const*>(&unwrapped(*surface)); offset && in.rarely(3))
    requireFlatOffset(in, *offset, placed.home);
  KOVABox3D box;
  Gk_SurfApproxInfoHandle record;
  switch (in.between(0, 9)) {
    case 0:
      requireFrameOf(*surface, surface->invertNewton(point, frame, rectangle.corner(2)), frame);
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
      requireSoundInversion(*surface, point, frame);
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
