#include "kova/surfaces/offset/OffsetSurfaceCallback.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kova/base/gk_errmgr.h"
#include "kova/curves/KOVAGkCurveCallBack.h"

#include "foundation/knot_tools.h"
#include "surfaces/kinds/sampled_net.h"
#include "surfaces/surface_from.h"

namespace {

/// The steps of a grid along a curved direction that has no knots to go by.
constexpr int curvedSteps = 20;

/// Where on an offset of a sphere, a cone or a torus a span lies: where the normal of the formula is the surface's,
/// where it is turned over, or on both sides of where it turns.
enum class Sheet { Plain, Turned, Torn };

/// Whether `angle`, or an angle a whole number of turns away, lies inside `domain`, clear of its ends.
bool holdsAngle(Gk_Domain const& domain, double angle) {
  double const next = angle + KOVA2PI * std::ceil((domain.low() - angle) / KOVA2PI);
  return next > domain.low() + domain.tolerance() && next < domain.high() - domain.tolerance();
}

/// The sheet of a cone's offset over the u of `asked`: the nappe of the base, or the one beyond the apex, where the
/// sections are turned by half a turn. Without `asked`, the nappe of the base.
Sheet coneSheet(Gk_Cone3Def const& cone, Gk_Domain const& asked) {
  if (!asked.isFinite()) return Sheet::Plain;
  // A section is as large as the base times 1 + growth·u, which changes its sign at the apex.
  double const growth = cone.scale() * cone.sine() / cone.base().majorRadius();
  double const slack = std::abs(growth) * asked.tolerance();
  double const atLow = 1 + growth * asked.low();
  double const atHigh = 1 + growth * asked.high();
  if (std::min(atLow, atHigh) >= -slack) return Sheet::Plain;
  if (std::max(atLow, atHigh) <= slack) return Sheet::Turned;
  return Sheet::Torn;
}

/// The sheet over the v of `asked` of a surface round an axis whose section at v reaches major + minor·cos v from it:
/// turned over where that is negative, and torn across a pole, where it is 0.
Sheet sheetRoundAnAxis(double major, double minor, Gk_Domain const& asked) {
  double const pole = std::acos(-major / minor);
  if (asked.length() >= KOVA2PI || holdsAngle(asked, pole) || holdsAngle(asked, -pole)) return Sheet::Torn;
  return major + minor * std::cos(0.5 * (asked.low() + asked.high())) < 0 ? Sheet::Turned : Sheet::Plain;
}

/// The sheet of a sphere's offset over the latitudes v of `asked`. Beyond the poles the sections are turned over.
/// Without `asked`, the sphere between its poles.
Sheet sphereSheet(Gk_Domain const& asked) { return asked.isFinite() ? sheetRoundAnAxis(0, 1, asked) : Sheet::Plain; }

/// The sheet of a circular torus's offset over the v of `asked`. Where the tube has crossed the axis, between the
/// poles, its sections are turned over. Without `asked`, the part that the torus's kind means.
Sheet torusSheet(Gk_Torus3Def const& torus, Gk_Domain const& asked) {
  double const minor = torus.minorRadius();
  double const major = torus.base().majorRadius();
  if (!(std::abs(minor) > major)) return Sheet::Plain;
  if (!asked.isFinite()) return torus.type() == Gk_Torus3Def::Kind::Lemon ? Sheet::Turned : Sheet::Plain;
  return sheetRoundAnAxis(major, minor, asked);
}

KOVADynamicArray<double> equalSteps(Gk_Domain const& domain, int steps) {
  return KOVADynamicArray<double>(kova::evenlySpaced(domain, steps + 1));
}

KOVADynamicArray<double> withMiddles(KOVADynamicArray<double> const& values) {
  KOVADynamicArray<double> grid;
  for (double const value : values) {
    if (!grid.empty()) grid.add(0.5 * (grid.back() + value));
    grid.add(value);
  }
  return grid;
}

/// The images under `map` of the breaks in the domain of `knots`, and the middles between them, in increasing order.
KOVADynamicArray<double> interpArray(Gk_Partition const& knots, Gk_LinMap const& map) {
  if (knots.degree() < 1 || knots.pointCount() <= knots.degree()) return {};
  KOVADynamicArray<double> breaks;
  for (int i = knots.begin(), last = knots.end(); i <= last; ++i) breaks.add(map(knots.value(i)));
  if (map.isReversed()) std::reverse(breaks.begin(), breaks.end());
  return withMiddles(breaks);
}

}  // namespace

OffsetSurfaceCallback::OffsetSurfaceCallback(Gk_OffsetSurface3 const& offsetSurface, Gk_Span const& span,
                                             double tolerance, KOVAMorph3D const& morph)
    : Gk_SurfaceCallback3(span, tolerance, morph), _offsetSurface(&offsetSurface), _distance(offsetSurface.distance()) {
  offsetSurface.ReferenceSurface()->traverse(this);
}

void OffsetSurfaceCallback::doCallback(Gk_Plane3Def const& plane, bool) {
  Gk_Plane3Def const moved(plane.rootPoint() + side() * _distance * plane.normal(), plane.uAxis(), plane.vAxis());
  _result = Gk_Surface3::Create(kova::surfaceFrom(moved), _sense, _map);
}

void OffsetSurfaceCallback::doCallback(Gk_Ellipsoid3Def const& ellipsoid, bool) {
  KOVAPoint3D const& x = ellipsoid.xAxis();
  KOVAPoint3D const& y = ellipsoid.yAxis();
  KOVAPoint3D const& z = ellipsoid.zAxis();
  double const radius = x.Length();
  KOVA_CHECK(Gk_Func::equal(radius, y.Length(), Gk_Def::FuzzReal) &&
             Gk_Func::equal(y.Length(), z.Length(), Gk_Def::FuzzReal));
  Sheet const sheet = sphereSheet(askedAlong(1));
  if (radius == 0 || sheet == Sheet::Torn) return;

  // With left-handed axes, and beyond the poles, the normal points inwards.
  double const outwards = (cross(x, y) * z < 0) != (sheet == Sheet::Turned) ? -side() : side();
  double const scale = (radius + outwards * _distance) / radius;
  Gk_Ellipsoid3Def const scaled(ellipsoid.center(), scale * x, scale * y, scale * z);
  _result = Gk_Surface3::Create(kova::surfaceFrom(scaled), _sense, _map);
}

void OffsetSurfaceCallback::doCallback(Gk_Cone3Def const& cone, bool) {
  KOVAEllipseDef3D const& base = cone.base();
  KOVA_CHECK(base.isCircle());
  auto const finish = [&](KOVAEllipseDef3D const& section, double u) {
    Gk_BiLinMap map = _map;
    map.compose({Gk_LinMapExt(1, 0, u), Gk_LinMapExt(false)}, false);
    _result = Gk_Surface3::Create(new Gk_Cone3(section, cone.cosine(), cone.sine(), cone.scale(), false), _sense, map);
  };

  Sheet const sheet = coneSheet(cone, askedAlong(0));
  if (sheet == Sheet::Torn) return;
  // Rulings that run towards the base turn the normal over, as the nappe beyond the apex does.
  double const along = (sheet == Sheet::Turned) != (cone.scale() < 0) ? -side() : side();
  KOVAPoint3D const center = base.center() + along * _distance * cone.sine() * base.normal();
  double const growth = along * _distance * cone.cosine();
  double const radius = base.majorRadius() + growth;
  bool const tapers = !Gk_Func::equal(cone.sine(), 0, Gk_Def::FuzzReal);
  if (tapers && radius <= Gk_Def::FuzzPos) {
    // A cone cannot be based at its apex or beyond, so take the section that is as large as the old base.
    double const ruling = -growth / cone.sine();
    finish({center - ruling * cone.cosine() * base.normal(), base.majorAxis(), base.minorAxis()},
           ruling / cone.scale());
  } else if (std::abs(radius) > Gk_Def::FuzzPos) {
    auto const grown = [growth](KOVAPoint3D const& axis) { return axis + growth * axis.Normalize(); };
    finish({center, grown(base.majorAxis()), grown(base.minorAxis())}, 0);
  }
}

void OffsetSurfaceCallback::doCallback(Gk_Torus3Def const& torus, bool) {
  if (!torus.base().isCircle()) return doDefaultCallback(nullptr);
  Sheet const sheet = torusSheet(torus, askedAlong(1));
  if (sheet == Sheet::Torn) return;
  // The formula's normal points away from the spine, also where the minor radius is negative.
  double const away = (torus.minorRadius() < 0 ? -side() : side()) * (sheet == Sheet::Turned ? -1 : 1);
  bool const isOutsidePoles = sheet == Sheet::Plain;
  _result = Gk_Surface3::Create(new Gk_Torus3(torus.base(), torus.minorRadius() + away * _distance, isOutsidePoles),
                                _sense, _map);
}

void OffsetSurfaceCallback::doCallback(Gk_OffsetSurface3Def const& offset, bool) {
  // All offsets of one surface share their normals, so there is no need to flatten the inner one.
  _distance += side() * offset.distance();
  ++_innerOffsets;
  offset.ReferenceSurface()->traverse(this);
  KOVA_CHECK(_result.IsValid());
}

void OffsetSurfaceCallback::doCallback(Gk_BSSurface3Def const& spline, bool) {
  interpolate(interpArray(spline.net().uKnots(), mapAlong(0)), interpArray(spline.net().vKnots(), mapAlong(1)));
}

void OffsetSurfaceCallback::doCallback(Gk_SpunSurface3Def const& spun, bool) {
  Gk_Domain const turn = Gk_Domain(0, KOVA2PI).mapped(mapAlong(1));
  interpolate(gridAlong(*spun.RevolvedCurve(), spun.domain()), equalSteps(turn, curvedSteps));
}

void OffsetSurfaceCallback::doCallback(Gk_SweptSurface3Def const& swept, bool) {
  interpolate(gridAlong(*swept.SweptCurve(), {}), equalSteps(requestAlong(1, {0, 1}), 1));
}

void OffsetSurfaceCallback::doDefaultCallback(Gk_BaseSurface3 const*) {
  interpolate(equalSteps(requestAlong(0), curvedSteps), equalSteps(requestAlong(1), curvedSteps));
}

Gk_LinMap OffsetSurfaceCallback::mapAlong(int axis) const {
  return (axis == 0) != _map.isCross() ? _map.mapOntoU() : _map.mapOntoV();
}

Gk_Domain OffsetSurfaceCallback::askedAlong(int axis) const {
  Gk_Domain const& request = _span[_map.isCross() ? 1 - axis : axis];
  // A span shorter than the knot tolerance still lies on one sheet.
  bool const isGiven = request.isFinite() && request.low() <= request.high();
  return isGiven ? request.mapped(mapAlong(axis).inverse()) : Gk_Domain();
}

Gk_Domain OffsetSurfaceCallback::requestAlong(int axis, Gk_Domain const& fallback) const {
  Gk_Domain const& request = _span[_map.isCross() ? 1 - axis : axis];
  return kova::hasLength(request) ? request : fallback.mapped(mapAlong(axis));
}

OffsetSurfaceCallback::Grid OffsetSurfaceCallback::gridAlong(KOVACurve3D const& curve, Gk_Domain const& stretch) const {
  KOVAGkCurveCallBack reader;
  curve.traverse(&reader);
  if (KOVABSplineDef3D const* spline = reader.getBSCurveDef()) {
    Gk_LinMap toOffset = reader.getMap().inverse();
    toOffset.compose(mapAlong(0), true);
    return interpArray(spline->knots(), toOffset);
  }
  Gk_Domain const domain = requestAlong(0, kova::hasLength(stretch) ? stretch : curve.principalRange());
  return equalSteps(domain, reader.getLineDef() ? 2 : curvedSteps);
}

void OffsetSurfaceCallback::interpolate(Grid first, Grid second) {
  if (_map.isCross()) std::swap(first, second);
  for (int i = 0; i < _innerOffsets; ++i) {
    first = withMiddles(first);
    second = withMiddles(second);
  }
  KOVABSplineNetDef3D const net = getBSpline(first, second);
  if (net.uSize() > 0) _result = Gk_Surface3::Create(new Gk_BSSurface3(net), _sense, {});
}
