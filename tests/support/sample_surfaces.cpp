/*
 * Assembles a list of surfaces, each with a factory, a rectangle of parameters and, for conic
 * directions, a map to the angle. Except for those taken from knot forms, the shapes are placed in
 * a tilted frame through `samplePoint` and `sampleVector`, and small helpers spin, sweep or wrap
 * their profiles. The list is built once, on first use, but the factories run later, so whatever
 * they capture must outlive the function that made them.
 */
#include "support/sample_surfaces.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/gk_nurbsconic.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_nurbssphere.h"
#include "kova/surfaces/kinds/gk_plane.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"
#include "kova/surfaces/kinds/gk_sweptsurface.h"
#include "kova/surfaces/kinds/gk_torus.h"

#include "support/knot_forms.h"

namespace {

using Type = Gk_SurfaceType3;

// Short of a full turn, about 6.28, so that a surface over it does not close on itself.
constexpr Gk_Domain mostOfATurn(0.2, 5.9);
constexpr Gk_LinMap angle;

KOVAPoint3D origin() { return samplePoint(0, 0, 0); }

KOVAEllipseDef3D ellipse(double major, double minor) {
  return {origin(), sampleVector(major, 0, 0), sampleVector(0, minor, 0)};
}

/// An ellipse beside the axis, in a plane with it.
KOVABaseCurve3DHandle meridianEllipse(double major, double minor) {
  return new KOVAEllipse3D(samplePoint(3, 0, 0), sampleVector(major, 0, 0), sampleVector(0, 0, minor));
}

/// A rational quadratic over [0, 2] beside the axis, in a plane with it.
KOVABaseCurve3DHandle vaseProfile() {
  // The weights are positive and no control point is nearer the axis than 1.5, so by the convex
  // hull property the profile never reaches it.
  KOVAPolygonWeight3D const points{{samplePoint(2, 0, -1), 1, true},
                                   {samplePoint(3, 0, 0), 0.7, true},
                                   {samplePoint(1.5, 0, 1), 1.4, true},
                                   {samplePoint(2, 0, 2.5), 1, true}};
  return new KOVABSCurve3D(
      KOVABSplineDef3D(Gk_Partition(2, {{0, 2}, {0.8, 1}, {2, 2}}, Gk_Def::FuzzKnot), points, false));
}

// The curve runs at the mapped parameter: {-2, 1} takes -0.5 to 2 and 0.5 to 0, so it runs a
// profile over [0, 2] backwards.
KOVACurve3DHandle wrapped(KOVABaseCurve3DHandle const& curve, Gk_LinMap const& map = {}) {
  return KOVACurve3D::Create(curve, &map);
}

template <class Curve>
Gk_BaseSurface3Handle spun(Curve const& profile, Gk_Domain const& domain = {}) {
  return new Gk_SpunSurface3(profile, origin(), sampleVector(0, 0, 2), sampleVector(1, 0, 0), domain);
}

template <class Curve>
Gk_BaseSurface3Handle swept(Curve const& curve, KOVAPoint3D const& direction) {
  return new Gk_SweptSurface3(curve, direction);
}

KOVABaseCurve3DHandle line(KOVAPoint3D const& root, KOVAPoint3D const& direction) {
  return new KOVALine3D(root, direction);
}

// Each helper returns a factory that has copied its arguments, which are gone when the factory
// runs. Gk_Cone3 makes the cylinders too, from a half angle of 0.
std::vector<SampleSurface> analyticSurfaces() {
  auto const plane = [](KOVAPoint3D const& u, KOVAPoint3D const& v) {
    return [=] { return new Gk_Plane3(Gk_Plane3Def(origin(), u, v)); };
  };
  auto const cone = [](KOVAEllipseDef3D const& base, double halfAngle, double scale) {
    return [=] { return new Gk_Cone3(base, std::cos(halfAngle), std::sin(halfAngle), scale, false); };
  };
  auto const ellipsoid = [](double x, double y, double z) {
    Gk_Ellipsoid3Def const axes(origin(), sampleVector(x, 0, 0), sampleVector(0, y, 0), sampleVector(0, 0, z));
    return [=] { return new Gk_Ellipsoid3(axes); };
  };
  auto const torus = [](KOVAEllipseDef3D const& spine, double radius) {
    return [=] { return new Gk_Torus3(spine, radius, true); };
  };
  // Cones and cylinders have no map for u, which runs along straight rulings. The apple torus has
  // a tube of radius 2 round a spine of radius 1, so it meets its axis where 1 + 2 cos v = 0, at v
  // = ±2.09; [-1.8, 1.9] stops short of that.
  return {
      {"plane", Type::Plane, {{-1, 2}, {0.5, 3}}, plane(sampleVector(1, 0, 0), sampleVector(0, 1, 0))},
      {"skew plane", Type::Plane, {{-1, 2}, {0.5, 3}}, plane(sampleVector(2, 0, 0), sampleVector(0.7, 0.5, 0))},
      {"cylinder", Type::Cylinder, {{-1, 2}, mostOfATurn}, cone(ellipse(2, 2), 0, 1), {}, angle},
      {"cone", Type::Cone, {{-1, 2}, mostOfATurn}, cone(ellipse(2, 2), 0.4, 1.5), {}, angle},
      {"elliptic cylinder", Type::Cylinder, {{-1, 2}, mostOfATurn}, cone(ellipse(3, 1.5), 0, 2), {}, angle},
      {"elliptic cone", Type::Cone, {{-1, 4}, mostOfATurn}, cone(ellipse(3, 1), Gk_Def::KOVAPI / 6, 1), {}, angle},
      {"sphere", Type::Ellipsoid, {mostOfATurn, {-1.2, 1.3}}, ellipsoid(2, 2, 2), angle, angle},
      {"ellipsoid", Type::Ellipsoid, {mostOfATurn, {-1.2, 1.3}}, ellipsoid(3, 2, 1), angle, angle},
      {"torus", Type::Torus, {mostOfATurn, mostOfATurn}, torus(ellipse(3, 3), 1), angle, angle},
      {"apple torus", Type::Torus, {mostOfATurn, {-1.8, 1.9}}, torus(ellipse(1, 1), 2), angle, angle},
      {"elliptic torus", Type::Torus, {mostOfATurn, mostOfATurn}, torus(ellipse(5, 3), 1), angle, angle},
  };
}

std::vector<SampleSurface> spunSurfaces() {
  auto const row = [](char const* name, Gk_Domain const& u, auto make, std::optional<Gk_LinMap> uToAngle = {}) {
    return SampleSurface{name, Type::Spun, {u, mostOfATurn}, make, uToAngle, angle};
  };
  // Here u runs along the profile and v round the axis. The skew line passes the axis at a
  // distance of 2 and sweeps out a hyperboloid of one sheet.
  return {
      row("spun line", {-0.3, 1}, [] { return spun(line(samplePoint(2, 0, 0), sampleVector(1.8, 0, 2.4))); }),
      row("spun skew line", {-1, 1.5}, [] { return spun(line(samplePoint(2, 0, 0), sampleVector(0, 1, 1))); }),
      row(
          "spun circle", mostOfATurn, [] { return spun(meridianEllipse(1, 1)); }, angle),
      row(
          "spun negated ellipse", {-2, 1},
          [] {
            return spun(wrapped(meridianEllipse(1, 1.5), {-1, 0.5}));
          },
          angle),
      row("spun scaled circle", {0.1, 2.5},
          [] {
            return spun(wrapped(meridianEllipse(1, 1), {2, 0}));
          },
          {{2, 0}}),
      row("spun spline", {0, 2},
          [] {
            return spun(vaseProfile(), {0, 2});
          }),
      row("spun negated spline", {-0.5, 0.5},
          [] {
            return spun(wrapped(vaseProfile(), {-2, 1}), {-0.5, 0.5});
          }),
  };
}

std::vector<SampleSurface> sweptSurfaces() {
  auto const row = [](char const* name, Gk_Domain const& u, auto make, std::optional<Gk_LinMap> uToAngle = {}) {
    return SampleSurface{name, Type::Swept, {u, {-1, 2}}, make, uToAngle};
  };
  // The factory below holds this by reference, which works because the forms live in a static
  // list.
  KnotForm const& loop = knotForm("rational periodic unclamped");
  return {
      row("swept line", {-1, 1}, [] { return swept(line(origin(), sampleVector(3, 0, 0)), sampleVector(1, 2, 0)); }),
      row(
          "swept circle", mostOfATurn,
          [] { return swept(wrapped(new KOVAEllipse3D(ellipse(1, 1))), sampleVector(0.3, 0, 1)); }, angle),
      row("swept spline", {0, 2}, [] { return swept(vaseProfile(), sampleVector(0, 2, 0)); }),
      row("swept negated spline", {-0.5, 0.5},
          [] {
            return swept(wrapped(vaseProfile(), {-2, 1}), sampleVector(0.5, 1, 0.4));
          }),
      row("swept periodic spline", loop.knots().domain(),
          [&loop] {
            return swept(wrapped(new KOVABSCurve3D(loop.curve<3>())), {0.2, 0.1, 1.5});
          }),
  };
}

// A rational arc does not run at an even angular speed: a quarter of the way along a standard
// quarter circle the angle is about 21.6 degrees, not 22.5. So the parameter goes to an angle,
// from there to the place on the arcs, and back through the inverse map. Without a map the two
// parameters agree.
double netParameter(double t, Gk_Domain const& domain, std::optional<Gk_LinMap> const& toAngle) {
  return toAngle ? toAngle->invert(Gk_NurbsConic().mapAngle((*toAngle)(t), domain.mapped(*toAngle))) : t;
}

}  // namespace

KOVAPoint2D SampleSurface::netParameters(KOVAPoint2D const& uv, Gk_Span const& netSpan) const {
  return {netParameter(uv[0], netSpan.uDomain(), uToAngle), netParameter(uv[1], netSpan.vDomain(), vToAngle)};
}

// A mirror reverses the cross product of two mirrored vectors. These kinds are given two
// directions and leave the third to follow, while an ellipsoid is given all three.
bool SampleSurface::mirrorReversesV() const {
  return type == Type::Cylinder || type == Type::Cone || type == Type::Torus || type == Type::Spun;
}

std::vector<SampleSurface> const& sampleSurfaces() {
  static std::vector<SampleSurface> const samples = [] {
    std::vector<SampleSurface> all;
    for (auto const& group : {analyticSurfaces(), spunSurfaces(), sweptSurfaces()})
      all.insert(all.end(), group.begin(), group.end());
    // Called once for the span and again at each `make`, so that no two surfaces share a net.
    auto const net = [] { return knotForm("rational clamped").net(knotForm("bezier")); };
    all.push_back(
        {"B-spline", Type::BSpline, net().span(), [=] { return new Gk_BSSurface3(Gk_BSSurface3Def(net())); }});
    all.push_back({"stereographic sphere", Type::Other, {{-2, 2}, {-2, 2}}, [] {
                     return new Gk_StreoGraphicSphere(origin(), 2, sampleVector(0, 0, 3));
                   }});
    return all;
  }();
  return samples;
}

SampleSurface const& sampleSurface(std::string const& name) {
  auto const found = std::ranges::find(sampleSurfaces(), name, &SampleSurface::name);
  if (found == sampleSurfaces().end()) throw std::invalid_argument("No sample surface is called " + name);
  return *found;
}

// The three vectors are orthogonal and of length 3, so dividing by 3 gives a right-handed
// orthonormal frame that keeps lengths: (3, 0, 0) becomes (2, 1, 2).
KOVAPoint3D sampleVector(double x, double y, double z) {
  return (x * KOVAPoint3D(2, 1, 2) + y * KOVAPoint3D(-2, 2, 1) + z * KOVAPoint3D(-1, -2, 2)) / 3;
}

KOVAPoint3D samplePoint(double x, double y, double z) { return KOVAPoint3D(1, -2, 0.5) + sampleVector(x, y, z); }

std::vector<KOVAPoint2D> gridOver(Gk_Span const& span, int count) {
  // The power leaves 0 and 1 in place and shifts the rest: a count of 5 gives about 0, 0.22, 0.47,
  // 0.73 and 1. `count` must be at least 2.
  auto const fraction = [count](int i) { return std::pow(i / (count - 1.0), 1.1); };
  std::vector<KOVAPoint2D> grid;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j)
      grid.emplace_back(span.uDomain().locate(fraction(i)), span.vDomain().locate(fraction(j)));
  return grid;
}
