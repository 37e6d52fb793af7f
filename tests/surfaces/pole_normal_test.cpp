// The normal where a first derivative counts as none: at poles, apices and rows collapsed only to rounding.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVACurve.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/gk_surface.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"
#include "kova/surfaces/kinds/gk_torus.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/points.h"
#include "support/sample_surfaces.h"
#include "support/surface_checks.h"

namespace {

constexpr double pi = Gk_Def::KOVAPI;

/// The unit normal at `uv` moved by `step` along `axis`, from the long double product of the first derivatives.
KOVAPoint3D normalInside(Gk_BaseSurface3 const& surface, KOVAPoint2D uv, int axis, double step) {
  uv[axis] += step;
  Gk_Flat3 const frame = frameAt(surface, uv, 2);
  KOVAPoint3D const& a = frame.elem(1, 0);
  KOVAPoint3D const& b = frame.elem(0, 1);
  long double const product[3] = {static_cast<long double>(a[1]) * b[2] - static_cast<long double>(a[2]) * b[1],
                                  static_cast<long double>(a[2]) * b[0] - static_cast<long double>(a[0]) * b[2],
                                  static_cast<long double>(a[0]) * b[1] - static_cast<long double>(a[1]) * b[0]};
  long double const length = std::sqrt(product[0] * product[0] + product[1] * product[1] + product[2] * product[2]);
  return {static_cast<double>(product[0] / length), static_cast<double>(product[1] / length),
          static_cast<double>(product[2] / length)};
}

double angleBetween(KOVAPoint3D const& a, KOVAPoint3D const& b) { return std::atan2(cross(a, b).Length(), a * b); }

/// A clamped knot vector of `spanCount` even spans over [0, 1].
Gk_Partition even(int degree, int spanCount) {
  std::vector<Gk_BreakPt> breaks;
  for (int i = 0; i <= spanCount; ++i) breaks.emplace_back(static_cast<double>(i) / spanCount, 1);
  breaks.front().multiplicity = breaks.back().multiplicity = degree;
  return {degree, breaks, Gk_Def::FuzzKnot};
}

/// The net with control points `shape(i, j)`.
KOVABSplineNetDef3D netOf(Gk_Partition const& u, Gk_Partition const& v,
                          std::function<KOVAPoint3D(int, int)> const& shape) {
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < u.pointCount(); ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < v.pointCount(); ++j) row.add({shape(i, j), 1, true});
    rows.add(row);
  }
  return {u, v, rows, false, false};
}

/// The same small scatter wherever it is asked for, up to `size` in each coordinate.
KOVAPoint3D scatter(int i, int j, double size) {
  return size * KOVAPoint3D(std::sin(12.9898 * i + 78.233 * j), std::cos(4.1 * i + 9.7 * j), std::sin(3.3 * j + 1));
}

/// A dome of rows around a pole far from the origin, whose first row is the pole up to `noise`.
KOVABSplineNetDef3D dome(double noise) {
  KOVAPoint3D const far(3e3, -2e3, 1e3);
  return netOf(even(3, 2), even(3, 3), [=](int i, int j) {
    double const radius = 0.6 * i;
    double const angle = 1.7 * j;
    KOVAPoint3D const ring(radius * std::cos(angle), radius * std::sin(angle), 2 - 0.15 * i * (i - 1));
    return far + ring + (i == 0 ? scatter(i, j, noise) : KOVAPoint3D());
  });
}

/// A cone from an apex at the last row, along its lines: the normal turns along the apex.
KOVABSplineNetDef3D coneNet() {
  return netOf(even(1, 1), even(3, 2), [](int i, int j) {
    double const angle = 1.1 * j;
    return i == 1 ? KOVAPoint3D(1, 2, 3) : KOVAPoint3D(1 + std::cos(angle), 2 + std::sin(angle), 3.5 + 0.2 * j);
  });
}

KOVACurve3DHandle curveOf(KOVABaseCurve3D* base) { return KOVACurve3D::Create(base, nullptr); }

struct PoleCase {
  std::string name;
  std::function<Gk_BaseSurface3Handle()> make;
  /// A point on the pole and the way into the domain from it: the parameter that moves, and the step that keeps it in.
  std::vector<KOVAPoint2D> places;
  int axis;
  double inwards;
  /// How far the normals near the pole stray from their limit by the pole's own noise.
  double noise = 0;
};

std::vector<PoleCase> poleCases() {
  std::vector<KOVAPoint2D> const alongV = {{0, 0}, {0, 0.3}, {0, 0.71}, {0, 1}};
  std::vector<PoleCase> cases;
  for (double const noise : {0.0, 1e-13, 1e-11, 1e-9})
    cases.push_back({"dome with noise " + std::to_string(noise),
                     [=] { return Gk_BaseSurface3Handle(new Gk_BSSurface3(dome(noise))); }, alongV, 0, 1, noise});
  cases.push_back({"net of a cone, at its apex",
                   [] { return Gk_BaseSurface3Handle(new Gk_BSSurface3(coneNet())); },
                   {{1, 0}, {1, 0.4}, {1, 1}},
                   0,
                   -1});
  cases.push_back(
      {"quarter circle spun about an axis through its end",
       [] {
         KOVACurve3DHandle const arc = curveOf(new KOVAEllipse3D(KOVAEllipseDef3D({1, 2, 3}, {2, 0, 0}, {0, 0, 2})));
         return Gk_BaseSurface3Handle(new Gk_SpunSurface3(arc, {1, 2, 3}, {0, 0, 1}, {1, 0, 0}, Gk_Domain(0, pi / 2)));
       },
       {{pi / 2, 0}, {pi / 2, 1}, {pi / 2, 4}},
       0,
       -1});
  cases.push_back(
      {"quarter circle spun about an axis that it meets again within the tolerance",
       [] {
         // The axis leans 1e-8 from the arc's tangent at its end, so the arc crosses it again 4e-8 inside: the normals
         // are those of the arc that curves away from the axis.
         KOVACurve3DHandle const arc = curveOf(new KOVAEllipse3D(KOVAEllipseDef3D({1, 2, 3}, {2, 0, 0}, {0, 0, 2})));
         return Gk_BaseSurface3Handle(
             new Gk_SpunSurface3(arc, {-1, 2, 3}, {1e-8, 0, 1}, {1, 0, 0}, Gk_Domain(pi / 2, pi)));
       },
       {{pi, 0}, {pi, 1}, {pi, 4}},
       0,
       -1});
  cases.push_back(
      {"line spun from the axis",
       [] {
         KOVACurve3DHandle const line = curveOf(new KOVALine3D(KOVALineDef3D({5, 5, 7}, {1, 0, 2})));
         return Gk_BaseSurface3Handle(new Gk_SpunSurface3(line, {5, 5, 7}, {0, 0, 1}, {1, 0, 0}, Gk_Domain(0, 3)));
       },
       {{0, 0}, {0, 1}, {0, 2.5}, {0, 5}},
       0,
       1});
  // A turn about a slanted axis leaves a rounding along it at a point on it, the more the farther its root: the
  // derivative by the angle there is only that.
  cases.push_back(
      {"line spun at right angles from a slanted axis whose root lies far along it",
       [] {
         KOVACurve3DHandle const line = curveOf(new KOVALine3D(KOVALineDef3D({-0.08, -0.08, -0.08}, {1, -1, 0})));
         return Gk_BaseSurface3Handle(
             new Gk_SpunSurface3(line, {3e3, 3e3, 3e3}, {1, 1, 1}, {1, -1, 0}, Gk_Domain(0, 0.5)));
       },
       {{0, 0}, {0, 1}, {0, 3 * pi / 4}, {0, 5}},
       0,
       1});
  cases.push_back({"polyline spun up to the corner where it meets the axis",
                   [] {
                     double const corners[] = {2, 0, 0, 0, 0, 1, 3, 0, 3};
                     double const breaks[] = {0, 1, 2};
                     int const multiplicities[] = {1, 1, 1};
                     KOVABSplineDef3D const polyline(1, 3, corners, 3, breaks, multiplicities, nullptr, false);
                     return Gk_BaseSurface3Handle(new Gk_SpunSurface3(curveOf(new KOVABSCurve3D(polyline)), {0, 0, 0},
                                                                      {0, 0, 1}, {1, 0, 0}, Gk_Domain(0, 1)));
                   },
                   {{1, 0}, {1, 2}},
                   0,
                   -1});
  for (double const inwards : {1.0, -1.0})
    cases.push_back({"horn torus at its axis",
                     [] {
                       return Gk_BaseSurface3Handle(
                           new Gk_Torus3(KOVAEllipse3D(KOVAEllipseDef3D({1, 2, 3}, {2, 0, 0}, {0, 2, 0})), 2, false));
                     },
                     {{0, pi}, {1, pi}, {4, pi}},
                     1,
                     inwards});
  cases.push_back({"ellipsoid at its north pole",
                   [] {
                     return Gk_BaseSurface3Handle(
                         new Gk_Ellipsoid3(Gk_Ellipsoid3Def({1, 2, 3}, {1, 1, 0}, {-2, 2, 0}, {0, 0.5, 3})));
                   },
                   {{0, pi / 2}, {2, pi / 2}},
                   1,
                   -1});
  return cases;
}

class PoleNormal : public testing::TestWithParam<PoleCase> {};

/// The normal a little inside tells the limit; a noisy pole is looked at from far enough in to see past its noise.
double stepFor(PoleCase const& pole) { return std::max(1e-6, std::sqrt(pole.noise)); }
double toleranceFor(PoleCase const& pole) { return 20 * (stepFor(pole) + pole.noise / stepFor(pole)); }

TEST_P(PoleNormal, IsTheLimitOfTheNormalsInside) {
  PoleCase const& pole = GetParam();
  Gk_BaseSurface3Handle const surface = pole.make();
  // Wrappers are interned by the surface they wrap, so this one wraps a surface of its own.
  Gk_Surface3Handle const turned = Gk_Surface3::Create(pole.make(), false, Gk_BiLinMap({0, 2, 1}, {-3, 0, 5}));
  for (KOVAPoint2D const& uv : pole.places) {
    Gk_Flat3 const frame = frameAt(*surface, uv, 2);
    ASSERT_TRUE(frame.hasNormal()) << uv;
    EXPECT_NEAR(frame.normal().Length(), 1, 1e-14);
    KOVAPoint3D const limit = normalInside(*surface, uv, pole.axis, pole.inwards * stepFor(pole));
    EXPECT_LT(angleBetween(frame.normal(), limit), toleranceFor(pole)) << uv;

    // A wrapper that crosses and turns the parameters over carries the normal through.
    Gk_Flat3 const wrapped = frameAt(*turned, turned->map().apply(uv), 2);
    ASSERT_TRUE(wrapped.hasNormal());
    EXPECT_THAT(wrapped.normal(), IsNear(-frame.normal(), 1e-14));

    // The exact offset lies along that normal, and has it too.
    for (double const distance : {0.5, -0.25}) {
      Gk_Flat3 const offset = frameAt(Gk_OffsetSurface3(surface, distance), uv, 3);
      EXPECT_THAT(offset.elem(0, 0), IsNear(frame.elem(0, 0) + distance * limit, 2 * toleranceFor(pole)));
      ASSERT_TRUE(offset.hasNormal());
      EXPECT_THAT(offset.normal(), IsNear(frame.normal(), 1e-14));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Poles, PoleNormal, testing::ValuesIn(poleCases()),
                         [](testing::TestParamInfo<PoleCase> const& info) { return std::to_string(info.index); });

TEST(PoleNormal, TurnsWithTheParameterAtAnApex) {
  Gk_BSSurface3 const cone(coneNet());
  EXPECT_GT(angleBetween(frameAt(cone, {1, 0}, 2).normal(), frameAt(cone, {1, 1}, 2).normal()), 0.5);
  Gk_BSSurface3 const pole(dome(1e-11));
  EXPECT_LT(angleBetween(frameAt(pole, {0, 0}, 2).normal(), frameAt(pole, {0, 1}, 2).normal()), 1e-9);
}

TEST(PoleNormal, IsNoneWhereTheTwoSidesDisagree) {
  // A lemon torus crosses its axis: across those circles the parameters' normal turns over.
  Gk_Torus3 const lemon(KOVAEllipse3D(KOVAEllipseDef3D({1, 2, 3}, {1, 0, 0}, {0, 1, 0})), 2, false);
  for (Gk_SurfacePole const& pole : lemon.getPoles()) {
    Gk_Flat3 const frame = frameAt(lemon, pole.start(), 2);
    EXPECT_FALSE(frame.hasNormal());
    EXPECT_TRUE(frame.isSingular());
  }
}

TEST(PoleNormal, IsThatOfTheSideThatBoundsKeep) {
  struct Cut {
    Gk_BaseSurface3Handle surface;
    int axis;        // The parameter that leads away from the pole.
    double at;       // Its value there.
    double inwards;  // The way into the bounds.
  };
  Gk_BaseSurface3Handle const cone = sampleSurface("cone").make();
  double const apex = cone->getPoles()[0].start()[0];
  Gk_BaseSurface3Handle const lemon =
      new Gk_Torus3(KOVAEllipse3D(KOVAEllipseDef3D({1, 2, 3}, {1, 0, 0}, {0, 1, 0})), 2, false);
  double const tip = lemon->getPoles()[0].start()[1];
  for (Cut const& cut :
       {Cut{cone, 0, apex, 1}, Cut{cone, 0, apex, -1}, Cut{lemon, 1, tip, 1}, Cut{lemon, 1, tip, -1}}) {
    Gk_Domain const away = cut.inwards > 0 ? Gk_Domain(cut.at, cut.at + 1) : Gk_Domain(cut.at - 1, cut.at);
    Gk_Span const bounds = cut.axis == 0 ? Gk_Span(away, {0, 5}) : Gk_Span({0, 5}, away);
    Gk_BaseSurface3Handle const bounded = new Gk_BoundedSurface3(cut.surface, bounds);
    for (double const along : {0.5, 2.0, 4.5}) {
      KOVAPoint2D const uv = cut.axis == 0 ? KOVAPoint2D(cut.at, along) : KOVAPoint2D(along, cut.at);
      Gk_Flat3 const frame = frameAt(*bounded, uv, 2);
      ASSERT_TRUE(frame.hasNormal()) << uv;
      KOVAPoint3D const limit = normalInside(*cut.surface, uv, cut.axis, cut.inwards * 1e-6);
      EXPECT_LT(angleBetween(frame.normal(), limit), 1e-5) << uv;
      Gk_Flat3 const offset = frameAt(Gk_OffsetSurface3(bounded, 0.5), uv, 2);
      EXPECT_THAT(offset.elem(0, 0), IsNear(frame.elem(0, 0) + 0.5 * limit, 1e-5));
    }
  }
}

TEST(PoleNormal, IsNoneWhereTheSurfaceIsAllButACurve) {
  // Every point lies on one line far from the origin, up to less than their rounding: the normals around the pole,
  // and the coefficients of their growth, are only the last bits of the points.
  KOVAPoint3D const far(3e3, -2e3, 1e3);
  KOVAPoint3D const along(0.3, 0.5, -0.2);
  for (double const wobble : {0.0, 1e-13}) {
    Gk_BSSurface3 const strip(netOf(even(3, 2), even(3, 3), [&](int i, int j) {
      double const reach = 0.6 * i + 0.05 * i * i * std::sin(1.7 * j);
      return far + reach * along + scatter(i, j, wobble);
    }));
    for (double const v : {0.0, 0.3, 0.71, 1.0})
      EXPECT_FALSE(frameAt(strip, {0, v}, 2).hasNormal()) << wobble << " " << v;
  }
}

TEST(PoleNormal, IsNoneWhereTheRowsOfANetAreAllOne) {
  // Ten rows of the same two weighted points 1e-7 from the origin, over a first span of 1e-7: the net does not move
  // along u, and Pu is only what is left of sums that cancel, far shorter than Pv and pointing where it likes. The
  // offset then has the net's points, and each of them comes back.
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < 10; ++i) {
    KOVAPolygonWeight3D row;
    row.add({{2.6826826826826827e-08, 9.2992992992993005e-08, 2.8028028028028029e-08}, 20.855855855855857, true});
    row.add({{1.4014014014014016e-08, 8.2482482482482472e-08, 8.0380380380380379e-08}, 11.624624624624625, true});
    rows.add(row);
  }
  Gk_Partition const u(9, {{1000, 9}, {1000.0000001, 3}, {1000.1000001, 6}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(1, {{0, 1}, {0.5, 1}}, Gk_Def::FuzzKnot);
  KOVABSplineNetDef3D const net(u, v, rows, false, false);
  Gk_BSSurface3 const reference(net);
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), -4.44);
  std::vector<KOVAPoint2D> uvs = gridOver(net.span(), 9);
  uvs.push_back({1000.0000000568627, 0.20980392156862746});
  for (KOVAPoint2D const& uv : uvs) {
    EXPECT_FALSE(frameAt(reference, uv, 2).hasNormal()) << uv;
    KOVAPoint3D const point = offset.eval(uv, nullptr);
    EXPECT_THAT(offset.eval(offset.invert(point, nullptr), nullptr), IsNear(point, Gk_Def::FuzzPos)) << uv;
  }
}

/// A cone far from the origin whose first span of u is only `span` long, with the rows where that span puts them, and
/// whose first row is its apex up to `noise`.
KOVABSplineNetDef3D coneWithShortSpan(double noise, double span) {
  std::vector<Gk_BreakPt> const breaks = {{0, 3}, {span, 1}, {1, 3}};
  double const rowAt[] = {0, span / 3, (span + 1) / 3, (span + 2) / 3, 1};
  KOVAPoint3D const far(3e3, -2e3, 1e3);
  return netOf(Gk_Partition(3, breaks, Gk_Def::FuzzKnot), even(3, 3), [&](int i, int j) {
    double const angle = 1.7 * j;
    KOVAPoint3D const ring(0.6 * rowAt[i] * std::cos(angle), 0.6 * rowAt[i] * std::sin(angle), 2 - 0.3 * rowAt[i]);
    return far + ring + (i == 0 ? scatter(i, j, noise) : KOVAPoint3D());
  });
}

TEST(PoleNormal, IsThatOfTheDerivativesWhereARecordedPoleDoesNotCollapse) {
  // Nets about the size of the tolerance record their first row as a pole, but that row spreads by a good part of the
  // net across it; so does a noisy pole row beside a span too short to see past the noise. The normals on both sides
  // agree, and so does the frame's own.
  struct Patch {
    KOVAPoint3D origin;
    double size;    // The reach of the net across the pole.
    double spread;  // How far the first row's points lie apart, as a part of the size.
  };
  std::vector<KOVABSplineNetDef3D> nets;
  for (Patch const& patch : {Patch{{1e4, 1e4, 1e4}, 1e-7, 0.3}, Patch{{1e4, 1e4, 1e4}, 4e-7, 0.02},
                             Patch{{2.5, -4.3, -4.3}, 4e-10, 0.07}, Patch{{0, 0, 0}, 1e-6, 0.01}})
    nets.emplace_back(netOf(even(3, 2), even(3, 3), [&](int i, int j) {
      double const across = patch.size * (i + 0.1 * i * i);
      double const along = patch.size * (patch.spread + 0.3 * i) * j;
      return patch.origin + KOVAPoint3D(across, along, 0.2 * across + 0.1 * along * j);
    }));
  nets.emplace_back(coneWithShortSpan(1e-9, 1e-8));
  for (std::size_t k = 0; k < nets.size(); ++k) {
    Gk_BSSurface3 const net(nets[k]);
    ASSERT_TRUE(net.net().hasPole(0, KOVABSplineNetDef3D::Pole::Start)) << k;
    for (double const v : {0.0, 0.3, 1.0}) {
      SCOPED_TRACE(testing::Message() << "net " << k << " at " << v);
      Gk_Flat3 const frame = frameAt(net, {0, v}, 2);
      ASSERT_TRUE(frame.hasNormal());
      EXPECT_FALSE(frame.isSingular());
      EXPECT_LT(angleBetween(frame.normal(), normalInside(net, {0, v}, 0, 1e-12)), 1e-6);
    }
  }
  // The same noise beside a span of ordinary length is a pole's.
  EXPECT_TRUE(frameAt(Gk_BSSurface3(coneWithShortSpan(1e-9, 0.25)), {0, 0.3}, 2).isSingular());
}

TEST(PoleNormal, LeavesFastAndSlowParametersAlone) {
  // Speeds of 1e5 and 1e-6 make an angle all the same.
  Gk_BSSurface3 const plane(
      netOf(even(1, 1), even(1, 1), [](int i, int j) { return KOVAPoint3D(1e5 * i, 1e-6 * j, 0); }));
  Gk_Flat3 const frame = frameAt(plane, {0.5, 0.5}, 2);
  EXPECT_FALSE(frame.isSingular());
  EXPECT_THAT(frame.normal(), IsNear(KOVAPoint3D(0, 0, 1), 1e-14));
}

/// A spun surface of the straight spline from `from` to `to` over [`start`, `start` + 2], about the axis through
/// `root` along `axis`, over `domain`.
Gk_BaseSurface3Handle spunSegment(KOVAPoint3D const& from, KOVAPoint3D const& to, double start, KOVAPoint3D const& root,
                                  KOVAPoint3D const& axis, Gk_Domain const& domain) {
  double const corners[] = {from[0], from[1], from[2], to[0], to[1], to[2]};
  double const breaks[] = {start, start + 2};
  int const multiplicities[] = {1, 1};
  KOVABSplineDef3D const segment(1, 2, corners, 2, breaks, multiplicities, nullptr, false);
  return new Gk_SpunSurface3(curveOf(new KOVABSCurve3D(segment)), root, axis, {1, 0, 0}, domain);
}

/// An ellipse about `centre` spun about the axis through the end of `major`, along `axis`, over `domain`.
Gk_BaseSurface3Handle spunEllipse(KOVAPoint3D const& centre, KOVAPoint3D const& major, KOVAPoint3D const& minor,
                                  KOVAPoint3D const& axis, Gk_Domain const& domain) {
  KOVACurve3DHandle const ellipse = curveOf(new KOVAEllipse3D(KOVAEllipseDef3D(centre, major, minor)));
  return new Gk_SpunSurface3(ellipse, centre + major, axis, {1, 0, 0}, domain);
}

TEST(PoleNormal, IsThatOfTheDerivativesWhereAProfilePassesTheAxisByMoreThanRounding) {
  // A line that passes the axis by 1.2e-9, at 1e4 from the origin and at a parameter of some -1e4: its distance from
  // the axis is hundreds of units of the last place of its points, though it rules the normals only within 1e-10 of
  // the parameter, a share of 1e-14 of it. The frame keeps its own normal, which the normals a few units of the
  // parameter's last place away tend to.
  KOVAPoint3D const throat(1e4 + 1.2e-9, 1e4, 1e4);
  KOVAPoint3D const along(0, 1, 1);
  double const start = -9999.3;
  Gk_BaseSurface3Handle const surface =
      spunSegment(throat - along, throat + along, start, {1e4, 1e4, 0}, {0, 0, 1}, Gk_Domain(start, start + 2));
  KOVAPoint2D const at(start + 1, 2);
  Gk_Flat3 const frame = frameAt(*surface, at, 2);
  ASSERT_TRUE(frame.hasNormal());
  EXPECT_FALSE(frame.isSingular());
  double const unit = std::nextafter(std::abs(at[0]), HUGE_VAL) - std::abs(at[0]);
  for (double const side : {1.0, -1.0}) {
    KOVAPoint3D const near = normalInside(*surface, at, 0, 16 * unit * side);
    KOVAPoint3D const limit = (2 * near - normalInside(*surface, at, 0, 32 * unit * side)).Normalize();
    EXPECT_LT(angleBetween(frame.normal(), limit), 1e-3) << side;
  }
}

TEST(PoleNormal, IsThatOfTheDerivativesWhereAProfileEndsFarMoreThanItsRoundingFromTheAxis) {
  // A line that starts 1e-12 off the axis, and runs away from it at a speed of 1: it would meet it 1e-12 beyond the
  // start, hundreds of times the rounding of that parameter, over a stretch of 2 or one without an end alike.
  for (double const end : {2.0, HUGE_VAL}) {
    Gk_BaseSurface3Handle const ring =
        spunSegment({0, 1e-12, 0}, {2, 1e-12, 1}, 0, {0, 0, 0}, {0, 0, 1}, Gk_Domain(0, end));
    Gk_Flat3 const frame = frameAt(*ring, {0, 1}, 2);
    ASSERT_TRUE(frame.hasNormal()) << end;
    EXPECT_FALSE(frame.isSingular()) << end;
    EXPECT_THAT(frame.normal(), IsNear(cross(frame.elem(1, 0), frame.elem(0, 1)).Normalize(), 1e-15)) << end;
  }
}

TEST(PoleNormal, IsTheUnderlyingLimitWhereBoundsReachALittlePastAPole) {
  // Bounds that reach 1.9e-10 past the start of a cone whose profile starts on the axis, and on into its stretch:
  // the pole keeps the limit from the stretch, which the normals a little inside tend to.
  Gk_BaseSurface3Handle const cone = spunSegment({0, 0, 0}, {2, 0, 1}, 0, {0, 0, 0}, {0, 0, 1}, Gk_Domain(0, 2));
  Gk_BoundedSurface3 const bounded(cone, Gk_Span({-1.9e-10, 9e-6}, {0, 0.025}));
  KOVAPoint2D const apex(0, 0.01);
  Gk_Flat3 const frame = frameAt(bounded, apex, 2);
  ASSERT_TRUE(frame.hasNormal());
  EXPECT_THAT(frame.normal(), IsNear(frameAt(*cone, apex, 2).normal(), 1e-15));
  KOVAPoint3D const near = normalInside(bounded, apex, 0, 1e-6);
  EXPECT_LT(angleBetween(frame.normal(), (2 * near - normalInside(bounded, apex, 0, 2e-6)).Normalize()), 1e-9);
}

/// The net of plain arrays: degrees, sizes, u and v breaks with their multiplicities, and weighted points x, y, z, w;
/// periodic in u if asked.
KOVABSplineNetDef3D netFrom(int uDegree, int vDegree, int uSize, int vSize, std::vector<double> const& uBreaks,
                            std::vector<int> const& uMultiplicities, std::vector<double> const& vBreaks,
                            std::vector<int> const& vMultiplicities, std::vector<double> const& points,
                            bool isUPeriodic = false) {
  std::vector<double> coordinates;
  std::vector<double> weights;
  for (std::size_t k = 0; k < points.size(); k += 4) {
    coordinates.insert(coordinates.end(), points.begin() + k, points.begin() + k + 3);
    weights.push_back(points[k + 3]);
  }
  return {uDegree,
          vDegree,
          uSize,
          vSize,
          coordinates.data(),
          weights.data(),
          static_cast<int>(uBreaks.size()),
          uBreaks.data(),
          uMultiplicities.data(),
          static_cast<int>(vBreaks.size()),
          vBreaks.data(),
          vMultiplicities.data(),
          isUPeriodic,
          false,
          false};
}

/// A rational net, periodic in u, whose first column is a pole at the origin and whose one span of v is `vSpan` long.
KOVABSplineNetDef3D fastTurningNet(double vSpan) {
  return netFrom(5, 4, 9, 5, {0, 1250, 2250}, {5, 3, 5}, {0, vSpan}, {4, 4},
                 {0, 0, 0, 30, 0,    0,    0,    1,  1000, 0,    1000, 30, 0,    0,    1000, 30, 0, 1000, 0, 30,
                  0, 0, 0, 30, 1000, 1000, 0,    1,  1000, 1000, 0,    30, 0,    1000, 1000, 30, 0, 1000, 0, 30,
                  0, 0, 0, 30, 0,    1000, 1000, 1,  0,    1000, 0,    1,  0,    1000, 0,    30, 0, 1000, 0, 30,
                  0, 0, 0, 30, 1000, 1000, 1000, 1,  0,    0,    1000, 30, 1000, 0,    1000, 1,  0, 1000, 0, 30,
                  0, 0, 0, 30, 1000, 0,    0,    30, 0,    0,    1000, 30, 1000, 1000, 0,    30, 0, 1000, 0, 30,
                  0, 0, 0, 30, 0,    1000, 1000, 30, 1000, 0,    1000, 30, 1000, 0,    0,    30, 0, 1000, 0, 30,
                  0, 0, 0, 30, 1000, 0,    0,    1,  0,    1000, 0,    30, 1000, 0,    1000, 30, 0, 1000, 0, 30,
                  0, 0, 0, 30, 0,    0,    0,    30, 1000, 0,    1000, 1,  0,    1000, 0,    1,  0, 1000, 0, 30,
                  0, 0, 0, 30, 0,    0,    0,    1,  1000, 0,    1000, 30, 0,    0,    1000, 30, 0, 1000, 0, 30},
                 true);
}

/// A bicubic net whose u ends in a pole beside two spans 5e-7 long, with its breaks spread `scale` times. Its points
/// there are some 0.04 from the origin, but others within reach 1e7: along the pole the coefficient of the growth of
/// Pu x Pv that rules the normal gives way to the next some 3e-10 of u in, where the normals turn over.
KOVABSplineNetDef3D netTurningOverBesideItsPole(double scale) {
  std::vector<double> breaks = {0, 0.875, 1.75, 1.7500005000000001, 1.7500009999999999};
  for (double& knot : breaks) knot *= scale;
  return netFrom(3, 3, 8, 8, breaks, {3, 1, 2, 1, 3}, breaks, {3, 1, 2, 1, 3},
                 {-0.039726298790120643, -0.039219533480997985, -0.039101214775928421, 1,
                  -0.039726298790120643, -0.039219533480997985, -0.039101214775928421, 1,
                  -0.039726298790114523, -0.039219533481049028, -0.039101214775973316, 1,
                  -0.03972629879013289,  -0.039219533480895907, -0.039101214775838625, 1,
                  -0.039726298790120643, -0.039219533480997985, -0.039101214775928421, 1,
                  -0.039726298790120643, -0.039219533480997985, -0.039101214775928421, 1,
                  -0.039726298790120643, -0.039219533480997985, -0.039101214775928421, 1,
                  -0.039726298790120643, -0.039219533480997985, -0.039101214775928421, 1,
                  -0.039758167163759899, -0.039232549119094497, -0.039195401566019937, 1,
                  -0.039745136612629954, -0.039228796428502466, -0.039182051957915631, 1,
                  4.5280089766631768,    -3.8513991498373543,   -1.9023659634169676,   1,
                  -9.1751915001612296,   7.5851329969931314,    3.6873015966129783,    1,
                  -0.039717145004359654, -0.039223324330714529, -0.039108404274936143, 1,
                  -0.039706704457767424, -0.039232037884529343, -0.0391126630310481,   1,
                  -0.039696297959374634, -0.039252677733470555, -0.039106174409565042, 1,
                  -0.039691100383139916, -0.039264985375244761, -0.039101138869935617, 1,
                  17.032435802990914,    2.0939074938870439,    11.634542272565746,    1,
                  24.837750568687131,    3.4788274874516683,    15.658029651271825,    1,
                  -3023752.20921813,     9032459.0497231837,    -9641637.9303502999,   1,
                  6047601.4797510412,    -18064910.41312274,    19283356.108323578,    1,
                  20.514110768029116,    6.8967126572571349,    25.842061961038876,    1,
                  13.602586702742263,    27.542341285508499,    3.8039607861114551,    1,
                  10.237745721409473,    30.579656663888777,    -2.8547225158144713,   1,
                  9.1464379262100852,    29.163598919709763,    -3.6208315282868377,   1,
                  -34.184454364936045,   -4.3056385332278246,   -23.387581802940865,   1,
                  -49.794993020720611,   -7.0754535034841295,   -31.434481970668124,   1,
                  6047543.1971850293,    -18065069.408029318,   19283366.474137597,    1,
                  -12095280.874462673,   36130123.090292215,    -38566893.797995612,   1,
                  -41.146928998786365,   -13.911195277442932,   -51.801873149783191,   1,
                  -27.323791957888357,   -55.20279811118963,    -7.7254634071512829,   1,
                  -20.594036762563189,   -61.277706491402846,   5.5920677136684533,    1,
                  -18.411387168741335,   -58.445718489608517,   7.1243608518941848,    1,
                  -0.039951308372334675, -0.039316962404611751, -0.039810552731116937, 1,
                  -0.03991666515698563,  -0.039309126133555888, -0.039798112938235569, 1,
                  12.563795174540507,    -121.84642451810853,   88.988953757928158,    1,
                  -25.246611296988913,   243.57508949208633,    -178.09704943676152,   1,
                  -0.039277143683948072, -0.039304011656136402, -0.039481266114807075, 1,
                  -0.039248335289715462, -0.039582428225143219, -0.039277771664000254, 1,
                  -0.039230980721140563, -0.039753382304858934, -0.039153308079198458, 1,
                  -0.039224212402996943, -0.039820948976225422, -0.03910424806389149,  1,
                  -0.039912286066403277, -0.039312086606441789, -0.039783869552538896, 1,
                  -0.039859802188220217, -0.039301084822252412, -0.039762233284171063, 1,
                  5.6523286315302066,    -101.20076131665762,   66.950912902010344,    1,
                  -11.423456084566538,   202.28378092330595,    -134.02078403172666,   1,
                  -0.039230163490274132, -0.03928815805929288,  -0.039422109070187665, 1,
                  -0.039217152940786697, -0.0395193845230613,   -0.039268987448089474, 1,
                  -0.039207489504468888, -0.039683396042747947, -0.039159743763123582, 1,
                  -0.039203215636337545, -0.039754199350436149, -0.039112434884656259, 1,
                  -0.039378679491614207, -0.039245412997615463, -0.039418993126450939, 1,
                  -0.039355901875844826, -0.039240695732943635, -0.039409418972476705, 1,
                  1.5463678220614341,    -38.439261330332506,   24.553055161737262,    1,
                  -3.2104859619171133,   76.760864562939133,    -49.224199586165099,   1,
                  -0.039105034673230586, -0.039234743800000089, -0.039271041550177861, 1,
                  -0.039101410236331936, -0.039322515379679852, -0.039214830179179962, 1,
                  -0.039098313974262187, -0.039387425732230641, -0.039172654693666174, 1,
                  -0.039096853871761657, -0.039416070718609232, -0.03915390625579146,  1,
                  -0.039029445486340748, -0.03920177655729306,  -0.039180189367777604, 1,
                  -0.039029445486340721, -0.039201776557293601, -0.039180189367778964, 1,
                  -0.039029445486304541, -0.039201776557346794, -0.039180189367810106, 1,
                  -0.039029445486407958, -0.03920177655716043,  -0.039180189367697078, 1,
                  -0.039029445486340755, -0.03920177655729306,  -0.03918018936777759,  1,
                  -0.039029445486340755, -0.03920177655729306,  -0.03918018936777759,  1,
                  -0.039029445486340755, -0.039201776557293067, -0.039180189367777597, 1,
                  -0.039029445486340755, -0.039201776557293067, -0.039180189367777597, 1});
}

struct PoleFixture {
  std::string name;
  std::function<Gk_BaseSurface3Handle()> make;
  /// A point on the pole, and the way into the domain from it: the parameter that moves, and the step that keeps it in.
  KOVAPoint2D at;
  int axis;
  double inwards;
  /// How far in the normals are met, or 0 where the frame has no normal, and how near their limit, extrapolated from
  /// there, the frame's must be.
  double step;
  double tolerance = 0;
};

/// A biquadratic net, periodic along u, whose v end is a pole: along v the u derivative grows from the pole and comes
/// back to none beyond the last span, where the product's next coefficient, half the size of the one that rules the
/// normals, overtakes it.
KOVABSplineNetDef3D netWithPoleAtItsEnd() {
  static constexpr std::array<std::array<double, 3>, 15> points{{
      {7.2801968638784338, 7.2813111987950592, 7.2804919373265253},
      {7.280508062673487, 7.2808031361215768, 7.2796888012049541},
      {7.2813111987950592, 7.2804919373265236, 7.2801968638784356},
      {7.2796888012049541, 7.2805080626734897, 7.2808031361215759},
      {7.2796888012049541, 7.2805080626734897, 7.2808031361215759},
      {7.2804919373265218, 7.2801968638784356, 7.2813111987950609},
      {7.2801968638784338, 7.2813111987950592, 7.2804919373265253},
      {7.2813111987950583, 7.2804919373265236, 7.2801968638784356},
      {7.2801968638784365, 7.2813111987950601, 7.2804919373265227},
      {7.2796888012049541, 7.2805080626734897, 7.2808031361215759},
      {7.2801968638784338, 7.2813111987950592, 7.2804919373265253},
      {7.280508062673487, 7.2808031361215768, 7.2796888012049541},
      {7.2813111987950592, 7.2804919373265236, 7.2801968638784356},
      {7.2796888012049541, 7.2805080626734897, 7.2808031361215759},
      {7.2796888012049541, 7.2805080626734897, 7.2808031361215759},
  }};
  KOVAPolygonNetWeight3D net;
  for (int i = 0; i < 3; ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < 5; ++j) {
      auto const& [x, y, z] = points[i * 5 + j];
      row.add({KOVAPoint3D(x, y, z), 1.0, true});
    }
    net.add(row);
  }
  Gk_Partition const u(2, {{1e7, 2}, {10000500, 2}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(2, {{10000, 2}, {10001.5, 1}, {10003, 1}, {10004.5, 2}}, Gk_Def::FuzzKnot);
  return {u, v, net, true, false};
}

std::vector<PoleFixture> poleFixtures() {
  KOVAPoint3D const centre(1, 0.5, 2);
  KOVAPoint3D const slope = KOVAPoint3D(1, 0.3, 0.8).Normalize();
  double const third = 1e5 + 1.0 / 3;  // Below 1e5 + 1/3 by 4.85e-12.
  return {
      // The points of the profile are thousands of times the size of the pole's: their rounding puts it 9e-13 off
      // the axis.
      {"spun line whose control points are far larger than the pole",
       [=] {
         return spunSegment(centre - 1.37 * 4688 * slope, centre + 0.63 * 4688 * slope, -1, centre, {0, 0, 1},
                            Gk_Domain(0.37, 0.3704));
       },
       {0.37, 1},
       0,
       1,
       1e-7,
       1e-8},
      // The profile ends 5e-12 off the axis, twice as far as its points' rounding lets a derivative be none, at a
      // parameter of 1e3. With its speed away from the axis of 1 it would meet the axis 5e-12 beyond the end, within
      // the rounding of that parameter: the tiny circle there has normals at right angles to those of the cone
      // around it, which are what every place nearby shows.
      {"spun line that ends within its parameter's rounding of the axis",
       [] {
         return spunSegment({0, 5e-12, 0}, {2, 5e-12, 1}, 1e3, {0, 0, 0}, {0, 0, 1}, Gk_Domain(1e3, 1e3 + 2));
       },
       {1e3, 1},
       0,
       1,
       1e-6,
       1e-5},
      // The profile runs at a third of the speed of its spline's parameter, so that the knot tolerance of its end,
      // within which the evaluation takes the knot to lie at the parameter, reaches 1.1e-9 into its last span, 1.1e-6
      // long, where the normals turn at 1e7 radian a unit: the limit is that of the span beyond the tolerance, carried
      // back to the end.
      {"spun profile whose knot tolerance at the pole reaches into its short last span",
       [] {
         KOVAPolygonWeight3D const points{{{3, 3, 2}, 1, true},
                                          {{3, 2, 2.5}, 1, true},
                                          {{3, 3, 2}, 1, true},
                                          {{3, 3, 2.5}, 1, true},
                                          {{2.5, 3, 2.5}, 1, true}};
         Gk_Partition const knots(2, {{-0.33333366666666669, 2}, {-0.166667, 1}, {-1.0 / 3e6, 1}, {0, 1}, {1.0 / 3, 1}},
                                  1e-9 / 3);
         Gk_LinMap const slower(-0.3, 0);
         KOVACurve3DHandle const profile =
             KOVACurve3D::Create(new KOVABSCurve3D(KOVABSplineDef3D(knots, points, false)), &slower);
         return Gk_BaseSurface3Handle(new Gk_SpunSurface3(profile, profile->eval(0, nullptr),
                                                          {-0.99589320646770385, -0.090535746042518531, 0}, {0, 0, 1},
                                                          Gk_Domain(0, 1.1111122222222223)));
       },
       {0, 3 * pi / 4},
       0,
       1,
       2e-9,
       1e-3},
      // The rounding of the parameter itself puts the profile 5e-12 across the axis.
      {"spun line that meets the axis at a parameter of 1e5",
       [=] {
         return spunSegment(centre - slope * (2.0 / 3), centre + slope * (4.0 / 3), 1e5 - 1.0 / 3, centre, {0, 0, 1},
                            Gk_Domain(third, 1e5 + 1.5));
       },
       {third, 2},
       0,
       1,
       1e-6,
       1e-8},
      // The stretch is a single parameter, where the profile turns a corner on the axis; it runs against its spline,
      // so that there the derivatives are those of the span below. Neither side is inside, and the cones that the
      // two spans sweep have no normal in common.
      {"spun corner on the axis over a stretch of a single parameter",
       [] {
         double const corners[] = {-1.8, -0.9, 0, 0, 0, 0, 0, 0, 1.2};
         double const breaks[] = {-1, 0, 1};
         int const multiplicities[] = {1, 1, 1};
         KOVABSplineDef3D const corner(1, 3, corners, 3, breaks, multiplicities, nullptr, false);
         Gk_LinMap const backwards(-1, 0);
         KOVAPoint3D const axis(-0.0093683237886557115, 0.26231306608235994, -0.96493735023153837);
         KOVACurve3DHandle const profile = KOVACurve3D::Create(new KOVABSCurve3D(corner), &backwards);
         return Gk_BaseSurface3Handle(
             new Gk_SpunSurface3(profile, {0, 0, 0}, axis, axis.Orthogonalize(), Gk_Domain(0, 0)));
       },
       {0, 3 * pi / 4},
       0,
       1,
       0},
      // A closed profile of degree 5, some 1e-7 across at 1e4 from the origin, turns a corner on the axis 9e-6 before
      // the end of the stretch and leaves it so slowly that it stays within the rounding of the axis up to the end:
      // the normals of that last piece are met nowhere, and those met inside, past the corner, are another span's.
      {"spun profile whose last piece stays within the rounding of the axis from a corner on it",
       [] {
         double const far = 1e4 + 1e-7;
         double const points[] = {far, far, far, far, 1e4, 1e4, 1e4, far, far, far, 1e4,
                                  1e4, far, 1e4, far, 1e4, 1e4, far, far, far, far};
         double const weights[] = {2, 1, 1, 1, 2, 2, 2};
         double const breaks[] = {1e4, 10000.5, 10001};
         int const multiplicities[] = {5, 1, 5};
         KOVABSplineDef3D const closed(5, 7, points, 3, breaks, multiplicities, weights, true);
         return Gk_BaseSurface3Handle(
             new Gk_SpunSurface3(curveOf(new KOVABSCurve3D(closed)), {far, far, far},
                                 {0.39973495753862481, 0.50680682116504217, 0.7637792938684439}, {1, 0, 0},
                                 Gk_Domain(0, 10000.000008999999)));
       },
       {10000.000008999999, 3 * pi / 4},
       0,
       -1,
       0},
      // Over a short stretch the series of the normals turns within 3e-4 of the pole, and so it does over one that
      // winds round the ellipse three times.
      {"slender ellipse spun about an axis through its vertex, within a turn",
       [] {
         return spunEllipse({1, 2, 3}, {1, 0, 0}, {0, 3e-4, 0}, {0.3, 0.5, 0.81}, Gk_Domain(0, 2));
       },
       {0, 1},
       0,
       1,
       1e-7,
       1e-4},
      {"slender ellipse spun about an axis through its vertex, over three turns",
       [] {
         return spunEllipse({1, 2, 3}, {1, 0, 0}, {0, 3e-4, 0}, {0.3, 0.5, 0.81}, Gk_Domain(0, 20));
       },
       {0, 1},
       0,
       1,
       1e-7,
       1e-4},
      // It leaves the pole 0.05 from the axis, and turns away from it within 1e-4: the normals nearer are those of
      // the first coefficient, and lie well above the rounding.
      {"ellipse that leaves the pole nearly along the axis",
       [] {
         return spunEllipse({0, 0, 0}, {0, 0, 5}, {0.005, 0, 0}, KOVAPoint3D(1, 0.05, 0).Normalize(), Gk_Domain(0, 2));
       },
       {0, 4},
       0,
       1,
       1e-7,
       2e-4},
      // All but a curve at its pole: the coefficients of the growth there are no more than the rounding of the
      // points, or outgrow it only farther in than a small part of a step.
      {"rational net all but a curve at its pole",
       [] {
         return Gk_BaseSurface3Handle(
             new Gk_BSSurface3(netFrom(1, 2, 2, 4, {0.3, 1.55}, {1, 1}, {0, 5e-4, 1.75e-3}, {2, 1, 2},
                                       {-25281.757731996193, -25281.757731966689, -25281.757731730817, 1,
                                        9897.5052815983836,  9897.5052815867566,  9897.5052814937917,  30,
                                        9996.3766879681862,  9996.3766879681862,  9996.3766879681898,  30,
                                        9996.9600000999981,  9996.9600000999981,  9996.9600000999981,  1,
                                        9997.5244504525035,  9997.5244504525017,  9997.5244504524981,  1,
                                        9996.9615912776844,  9996.9615912893969,  9996.9615913830276,  30,
                                        9996.9600094328434,  9996.9600094328434,  9996.9600094328453,  30,
                                        9996.9600000999981,  9996.9600000999981,  9996.9600000999981,  1})));
       },
       {0.76875, 1.75e-3},
       1,
       -1,
       0},
      // Its last span is 1e-7 long, and its last row spreads by 8e-11: the row runs nearly along the first
      // derivative, and what the rows gain across that span is no more than its spread. The normals nearest are
      // those of its own derivatives.
      {"rational net whose last row spreads beside a span of 1e-7",
       [] {
         return Gk_BaseSurface3Handle(new Gk_BSSurface3(
             netFrom(1, 1, 3, 2, {0, 0.1, 0.1000001}, {1, 1, 1}, {0, 0.5}, {1, 1},
                     {1.9217276309346862, -0.040015819338597131, 1.9228313494019238, 1.3423423423423424,
                      1.9200503919758454, -0.040000461365856423, 1.9200825855080839, 1.6836836836836837,
                      1.9204006105830731, -0.040003668208076,    1.920656545614337,  1.3423423423423424,
                      1.9200111230300623, -0.040000101814720523, 1.9200182291729551, 1.7687687687687688,
                      1.9200000000231174, -0.039999999936375229, 1.9200000000217388, 1.3423423423423424,
                      1.9200000000255244, -0.039999999973654866, 1.9200000000235442, 1.8378378378378377})));
       },
       {0.1000001, 0.1875},
       0,
       -1,
       1e-9,
       1e-3},
      // A closed polyline spun over its period, from the corner where the period closes on the axis, with the
      // parameter reversed and some 3e7 in size: the frame there has the derivatives of the span that starts the
      // period, beyond the bounds, and the two spans inside are a thousandth of the base's parameter long.
      {"closed polyline spun over its period from its corner on the axis, beside two short spans",
       [] {
         double const corners[] = {2.5, 2, 2, 2.5, 3, 3, 3, 3, 2.5, 2, 2, 2, 3, 3, 3, 2, 3, 3, 2.5, 2, 2};
         double const breaks[] = {1e7, 1.005e7, 10050000.001, 10050000.002, 10100000.002, 10100000.003, 10100000.004};
         int const multiplicities[] = {1, 1, 1, 1, 1, 1, 1};
         KOVABSplineDef3D const polyline(1, 7, corners, 7, breaks, multiplicities, nullptr, true);
         Gk_LinMap const reversed(-0.3, 0);
         KOVACurve3DHandle const profile = KOVACurve3D::Create(new KOVABSCurve3D(polyline), &reversed);
         Gk_Domain const period = profile->principalRange();
         KOVAPoint3D const axis(-10, -1, -64);
         return Gk_BaseSurface3Handle(
             new Gk_SpunSurface3(profile, profile->eval(period.low(), nullptr), axis, axis.Orthogonalize(), period));
       },
       {10100000.004 / -0.3, 3 * pi / 4},
       0,
       1,
       1e-4,
       1e-9},
      // A closed profile of degree 9 whose period starts on the axis at a corner, spun over its period with the
      // parameter reversed and some 1e5 in size, beside a first span 1e-7 long: the normal is the limit along that
      // span, not along the span that closes the period beyond the bounds.
      {"closed profile of degree 9 spun from its corner on the axis, beside a span of 1e-7",
       [] {
         // Points 1 to 14 come round again after the period; those at the corner, first and last, do not.
         std::vector<double> points = {
             0.3723759579436996,   0.18518884282620318, 0.58058204003513925, 0.37237536035013208, 0.18518823322154251,
             0.58058179679317523,  0.37237476275585579, 0.18518762361594943, 0.58058155355101304, 0.3723741651608708,
             0.18518701400942392,  0.58058131030865268, 0.37237356756517714, 0.18518640440196596, 0.58058106706609414,
             0.37237237237237236,  0.18518518518518517, 0.5805805805805806,  0.13713713713713713, 0.62862862862862867,
             0.33033033033033032,  0.8758758758758759,  0.34734734734734735, 0.81381381381381379, 0.7877877877877878,
             0.094094094094094097, 0.93693693693693691, 0.87687687687687688, 0.94194194194194192, 0.027027027027027029,
             0.26226226226226224,  0.26226226226226224, 0.34734734734734735, 0.35235235235235235, 0.14314314314314314,
             0.77177177177177181,  0.46146146146146144, 0.86086086086086089, 0.21721721721721721, 0.64564564564564564,
             0.89989989989989994,  0.74474474474474472, 0.12412412412412413, 0.2032032032032032,  0.77177177177177181,
             0.43343522621909703,  0.43743926625794644, 0.61811884784539739};
         std::vector<double> const again(points.begin() + 3, points.begin() + 45);
         points.insert(points.end(), again.begin(), again.end());
         points.insert(points.end(), {0.49449449449449451, 0.68968968968968969, 0.65565565565565564});
         double const breaks[] = {0,
                                  9.9999999999999995e-08,
                                  1.9999999999999999e-07,
                                  0.050000200000000002,
                                  0.10000020000000001,
                                  0.10000030000000001,
                                  0.10000040000000002,
                                  0.15000040000000001,
                                  0.20000040000000002};
         int const multiplicities[] = {9, 4, 1, 1, 9, 4, 1, 1, 9};
         KOVABSplineDef3D const closed(9, 31, points.data(), 9, breaks, multiplicities, nullptr, true);
         Gk_LinMap const reversed(-1, 1e5);
         KOVACurve3DHandle const profile = KOVACurve3D::Create(new KOVABSCurve3D(closed), &reversed);
         Gk_Domain const period = profile->principalRange();
         KOVAPoint3D const axis(-1, 0, 0);
         return Gk_BaseSurface3Handle(
             new Gk_SpunSurface3(profile, profile->eval(period.high(), nullptr), axis, axis.Orthogonalize(), period));
       },
       {1e5, 3 * pi / 4},
       0,
       -1,
       1e-9,
       1e-6},
      // All its points lie within 1e-10 of the pole but one row, which spreads by 5e-5; the pole row is the pole up to
      // the last bits of its points. The first coefficient of the growth is a cancellation that outgrows that
      // rounding only where the second has overtaken it: the normals met coming in are the second's.
      {"bicubic net within 1e-10 of its pole but for one row",
       [] {
         return Gk_BaseSurface3Handle(
             new Gk_BSSurface3(netFrom(3, 3, 7, 10, {0, 2.25, 2.2500010000000001}, {3, 3, 3},
                                       {0, 3.3333333333333335e-05, 6.666666666666667e-05, 0.0001}, {3, 3, 3, 3},
                                       {-5.1199999999577281, -5.1199999999878072, -5.1199999999693802, 1,
                                        -5.1199999999807639, -5.1199999999625225, -5.1199999999435359, 1,
                                        -5.1199999999868204, -5.1199999999541648, -5.1199999999303847, 1,
                                        -5.1199999999822037, -5.1199999999548895, -5.1199999999306334, 1,
                                        -5.1199999999775869, -5.1199999999556125, -5.1199999999308838, 1,
                                        -5.119999999965815,  -5.1199999999611165, -5.1199999999451515, 1,
                                        -5.119999999957404,  -5.1199999999586634, -5.1199999999523031, 1,
                                        -5.1199999999489929, -5.1199999999562102, -5.1199999999594548, 1,
                                        -5.1199999999426806, -5.1199999999484884, -5.1199999999573897, 1,
                                        -5.1199999999366623, -5.1199999999401289, -5.1199999999424293, 1,
                                        -5.1199999999433929, -5.1199999999538024, -5.1199999999748034, 1,
                                        -5.1199999999621228, -5.1199999999496528, -5.1199999999642145, 1,
                                        -5.1199999999715384, -5.1199999999507542, -5.119999999952225,  1,
                                        -5.1199999999718457, -5.1199999999537917, -5.1199999999470771, 1,
                                        -5.1199999999721566, -5.1199999999568275, -5.119999999941931,  1,
                                        -5.1199999999630474, -5.1199999999600241, -5.1199999999486581, 1,
                                        -5.1199999999531229, -5.119999999957102,  -5.1199999999520474, 1,
                                        -5.1199999999431984, -5.1199999999541799, -5.1199999999554366, 1,
                                        -5.1199999999357795, -5.1199999999472148, -5.1199999999531656, 1,
                                        -5.1199999999366641, -5.1199999999401271, -5.1199999999424293, 1,
                                        -5.1200059347637694, -5.1199805074522411, -5.1200354478651011, 1,
                                        -5.1200007190519621, -5.1200105985252291, -5.1200365969700243, 1,
                                        -5.1200056848741395, -5.1200198988532604, -5.1200309468231646, 1,
                                        -5.1200086737182984, -5.1200157207998549, -5.1200235125116853, 1,
                                        -5.1200116625624572, -5.120011542746453,  -5.120016078200206,  1,
                                        -5.1200015647999653, -5.1199972604729682, -5.1200094158219418, 1,
                                        -5.1199862073782594, -5.1199936844524023, -5.1200032635800277, 1,
                                        -5.1199708499565535, -5.1199901084318364, -5.1199971113381171, 1,
                                        -5.1199673737849167, -5.1199943364304952, -5.1199941823466766, 1,
                                        -5.1199999999366614, -5.119999999940128,  -5.119999999942431,  1,
                                        -5.1199999999263319, -5.1199999999133317, -5.1199999999812569, 1,
                                        -5.119999999937578,  -5.1199999999320385, -5.1199999999908901, 1,
                                        -5.1199999999481145, -5.1199999999452084, -5.1199999999854215, 1,
                                        -5.1199999999541292, -5.1199999999519124, -5.1199999999752022, 1,
                                        -5.119999999960144,  -5.1199999999586163, -5.1199999999649828, 1,
                                        -5.119999999956784,  -5.1199999999576624, -5.1199999999560859, 1,
                                        -5.1199999999439836, -5.1199999999537704, -5.1199999999515047, 1,
                                        -5.1199999999311832, -5.1199999999498784, -5.1199999999469235, 1,
                                        -5.1199999999220029, -5.1199999999447074, -5.1199999999446444, 1,
                                        -5.1199999999366632, -5.119999999940128,  -5.1199999999424293, 1,
                                        -5.119999999923694,  -5.1199999999219949, -5.1199999999655024, 1,
                                        -5.1199999999372601, -5.1199999999273258, -5.119999999974624,  1,
                                        -5.1199999999455885, -5.1199999999363675, -5.1199999999716672, 1,
                                        -5.1199999999502745, -5.1199999999449259, -5.1199999999647519, 1,
                                        -5.1199999999549606, -5.1199999999534844, -5.1199999999578365, 1,
                                        -5.1199999999560895, -5.1199999999588774, -5.119999999951899,  1,
                                        -5.1199999999501138, -5.1199999999565771, -5.1199999999500534, 1,
                                        -5.1199999999441381, -5.1199999999542767, -5.1199999999482078, 1,
                                        -5.1199999999365033, -5.1199999999472245, -5.1199999999472325, 1,
                                        -5.1199999999366614, -5.1199999999401262, -5.119999999942431,  1,
                                        -5.1199999999211361, -5.1199999999303989, -5.1199999999502204, 1,
                                        -5.1199999999369386, -5.1199999999227268, -5.1199999999587789, 1,
                                        -5.1199999999431469, -5.1199999999278187, -5.1199999999583561, 1,
                                        -5.1199999999465611, -5.1199999999381944, -5.1199999999546844, 1,
                                        -5.1199999999499735, -5.1199999999485666, -5.1199999999510126, 1,
                                        -5.1199999999553283, -5.119999999960049,  -5.1199999999478294, 1,
                                        -5.1199999999560886, -5.1199999999593135, -5.1199999999486394, 1,
                                        -5.1199999999568471, -5.1199999999585781, -5.1199999999494494, 1,
                                        -5.1199999999508936, -5.1199999999497319, -5.1199999999497834, 1,
                                        -5.1199999999366632, -5.1199999999401289, -5.119999999942431,  1,
                                        -5.1199999999188144, -5.119999999938023,  -5.1199999999363559, 1,
                                        -5.1199999999366064, -5.1199999999184564, -5.1199999999441932, 1,
                                        -5.1199999999409673, -5.1199999999201697, -5.1199999999463692, 1,
                                        -5.1199999999432695, -5.1199999999322294, -5.1199999999457635, 1,
                                        -5.1199999999455734, -5.1199999999442891, -5.1199999999451578, 1,
                                        -5.1199999999543779, -5.1199999999610775, -5.1199999999441026, 1,
                                        -5.1199999999616006, -5.1199999999618377, -5.1199999999473356, 1,
                                        -5.119999999968825,  -5.119999999962598,  -5.1199999999505685, 1,
                                        -5.1199999999649481, -5.1199999999522063, -5.1199999999522365, 1,
                                        -5.1199999999366632, -5.1199999999401271, -5.1199999999424293, 1})));
       },
       {0.84375037500000005, 0.0001},
       1,
       -1,
       1e-7,
       1e-2},
      // Its v span is 1e-7 long, and its weights of 1 and 30 turn the normals by 0.06 within the knot tolerance of
      // the pole, where the parameters evaluate as the pole's own: the normals nearest that can be met lie past it,
      // and bend so that the extrapolation from there is off by 0.034. `TurnsFastBesideAShortSpan` sees nearer.
      {"rational net whose normals turn fast beside its pole",
       [] { return Gk_BaseSurface3Handle(new Gk_BSSurface3(fastTurningNet(1e-7))); },
       {843.75, 0},
       1,
       1,
       1.28e-10,
       0.05},
      // Its v span is 1e-6 long and its points run to 1e19: the coefficient of the growth that leads at the pole is
      // overtaken some 1e-12 in by the next, which points the other way, far within the knot tolerance, where the
      // parameters evaluate as the pole's own. The normals that can be met are all the next one's.
      {"net whose leading coefficient at its pole gives way within the knot tolerance",
       [] {
         return Gk_BaseSurface3Handle(new Gk_BSSurface3(
             netFrom(4, 4, 5, 5, {-1e-300, 0.30000099999999996}, {4, 4}, {0.29999999999999999, 0.30000099999999996},
                     {4, 4}, {0.00087287287288972948,  0.00091591591592532495,  0.0006196196196128767,   1,
                              2.5021785732709773e+19,  1.4805492218098573e+19,  2.3675950274274401e+18,  1,
                              -2.7859635895243215e+19, -6.8432456222502195e+18, -1.3994763461360988e+19, 1,
                              8.5950821638982554e+17,  1.4351482596662952e+19,  1.5259504974607702e+19,  1,
                              0.00087287287288972948,  0.00091591591592532495,  0.0006196196196128767,   1,
                              0.00087287287288972948,  0.00091591591592532495,  0.0006196196196128767,   1,
                              -42378637571389.867,     -27648716759039.996,     -1027022162285.1395,     1,
                              48757012977274.812,      22216274055753.5,        4432652703740.4805,      1,
                              9324243243677.2539,      -15027088920376.441,     -39486599462582.969,     1,
                              0.00087287287288972948,  0.00091591591592532495,  0.0006196196196128767,   1,
                              0.00087287287288972948,  0.00091591591592532495,  0.0006196196196128767,   1,
                              54865160.364256196,      69459568.172464624,      5045007.2076543514,      1,
                              -77117427.631624117,     -54774959.161581725,     58648613.817169368,      1,
                              -58108137.539740056,     29459429.4313692,        93964245.651194289,      1,
                              0.00087287287288972948,  0.00091591591592532495,  0.0006196196196128767,   1,
                              0.00087287287288972948,  0.00091591591592532495,  0.0006196196196128767,   1,
                              -35.134667668607733,     -177.1767787835193,      -35.735495496451634,     1,
                              101.80244945217321,      90.391206208624681,      -212.91263764333422,     1,
                              178.97993493972359,      -113.2127998028289,      -172.37232132593323,     1,
                              0.00087287287288972948,  0.00091591591592532495,  0.0006196196196128767,   1,
                              0.00087287287287287285,  0.00091591591591591592,  0.00061961961961961968,  1,
                              0.0005845845845845846,   0.00098898898898898912,  0.00035935935935935939,  1,
                              0.00030830830830830833,  0.00051451451451451442,  0.00098498498498498501,  1,
                              0.00035935935935935939,  0.00079079079079079091,  0.00062562562562562562,  1,
                              0.00087287287287287285,  0.00091591591591591592,  0.00061961961961961968,  1})));
       },
       {0.11250037499999999, 0.29999999999999999},
       1,
       1,
       1.28e-10,
       1e-3},
      // The coefficient that rules the normals is overtaken two units in, where the u derivative is none again: that
      // lies beyond the last span, and on the way the derivative grows far past its rounding.
      {"net whose derivative along its pole comes back to none beyond its last span",
       [] { return Gk_BaseSurface3Handle(new Gk_BSSurface3(netWithPoleAtItsEnd())); },
       {10000187.5, 10004.5},
       1,
       -1,
       1e-4,
       1e-3},
      // Its pole row spreads by 6e-9, and its next row lies 1e-3 from the pole: the spread rules the normals some
      // 1e-6 in, and the coefficient that would rule them beyond gives way to the next some 1e-4 in, so that the
      // normals never come within 0.08 of it. The limit is the spread's.
      {"dome whose pole row spreads by a little beside a row close to the pole",
       [] {
         KOVAPoint3D const far(3e3, -2e3, 1e3);
         return Gk_BaseSurface3Handle(new Gk_BSSurface3(netOf(even(3, 2), even(3, 3), [=](int i, int j) {
           double const radius = i == 1 ? 1e-3 : 0.6 * i;
           KOVAPoint3D const ring(radius * std::cos(1.7 * j), radius * std::sin(1.7 * j), 2 - 0.15 * i * (i - 1));
           return far + ring + (i == 0 ? scatter(i, j, 6e-9) : KOVAPoint3D());
         })));
       },
       {0, 0.3},
       0,
       1,
       1e-9,
       1e-5},
      // A net of points a unit in the seventh decimal apart, at 1e4 from the origin, over a u span of 5e-4 and v
      // spans of hundreds: each boundary line lies within the tolerance, so its end rows are recorded poles. Where
      // the v derivative runs along the u one, the product at the pole is none, and the normals inside are ruled as
      // much by the second u derivative across the short v one as by the u one across the twist.
      {"tiny net far out whose derivatives run alike on a recorded pole",
       [] {
         std::array<char const*, 4> const rows = {"010 000 001 011 101 101 100 100 111 100 011 110 001 000 001 010",
                                                  "110 010 000 111 011 010 010 101 100 111 100 010 011 101 111 110",
                                                  "100 110 101 000 111 111 101 000 010 001 001 001 110 001 000 100",
                                                  "000 010 101 100 010 011 111 010 010 000 101 000 101 011 100 000"};
         std::vector<double> points;
         for (char const* row : rows)
           for (std::string_view codes = row; !codes.empty();
                codes.remove_prefix(std::min<std::size_t>(4, codes.size()))) {
             for (int k = 0; k < 3; ++k) points.push_back(1e4 + (codes[k] == '1' ? 1e-7 : 0));
             points.push_back(1);
           }
         return Gk_BaseSurface3Handle(new Gk_BSSurface3(
             netFrom(3, 5, 4, 16, {0, 5e-4}, {3, 3}, {1e7, 10000750, 10001500, 10002000}, {5, 5, 5, 5}, points)));
       },
       {5e-4, 10000750},
       0,
       -1,
       1e-8,
       1e-3},
  };
}

class PoleFixtures : public testing::TestWithParam<PoleFixture> {};

TEST_P(PoleFixtures, HaveTheLimitOfTheNormalsInside) {
  PoleFixture const& pole = GetParam();
  Gk_BaseSurface3Handle const surface = pole.make();
  Gk_Surface3Handle const turned = Gk_Surface3::Create(pole.make(), false, Gk_BiLinMap({0, 2, 1}, {-3, 0, 5}));
  Gk_Flat3 const frame = frameAt(*surface, pole.at, 2);
  Gk_Flat3 const wrapped = frameAt(*turned, turned->map().apply(pole.at), 2);
  if (pole.step == 0) {
    EXPECT_FALSE(frame.hasNormal());
    EXPECT_FALSE(wrapped.hasNormal());
    return;
  }
  ASSERT_TRUE(frame.hasNormal());
  EXPECT_NEAR(frame.normal().Length(), 1, 1e-14);
  // The normals a little inside, and twice as far, turn in proportion to the distance: their limit lies as far
  // before the first as the second lies beyond it.
  double const step = pole.inwards * pole.step;
  KOVAPoint3D const near = normalInside(*surface, pole.at, pole.axis, step);
  KOVAPoint3D const limit = (2 * near - normalInside(*surface, pole.at, pole.axis, 2 * step)).Normalize();
  EXPECT_LT(angleBetween(frame.normal(), limit), pole.tolerance);

  ASSERT_TRUE(wrapped.hasNormal());
  EXPECT_THAT(wrapped.normal(), IsNear(-frame.normal(), 1e-12));
  for (double const distance : {0.5, -0.25}) {
    Gk_Flat3 const offset = frameAt(Gk_OffsetSurface3(surface, distance), pole.at, 3);
    EXPECT_THAT(offset.elem(0, 0), IsNear(frame.elem(0, 0) + distance * limit, 2 * pole.tolerance));
    ASSERT_TRUE(offset.hasNormal());
    EXPECT_THAT(offset.normal(), IsNear(frame.normal(), 1e-14));
  }
}

INSTANTIATE_TEST_SUITE_P(Causes, PoleFixtures, testing::ValuesIn(poleFixtures()),
                         [](testing::TestParamInfo<PoleFixture> const& info) { return std::to_string(info.index); });

TEST(PoleNormal, TurnsFastBesideAShortSpan) {
  // A copy whose spans are a thousand times as long shows the normals that the knot tolerance hides on the original:
  // the limit that they point to from within it is the original's normal at the pole. On the first net, weights of 1
  // and 30 turn the normals by 0.06 within the tolerance; on the second, they turn over some three times it in.
  struct Hidden {
    KOVABSplineNetDef3D net;
    KOVABSplineNetDef3D longer;
    KOVAPoint2D pole;        // On the original.
    KOVAPoint2D longerPole;  // The same place on the copy.
    int axis;
    double inwards;
    // How far in on the copy the pair of normals starts: a thousandth of the tolerance on the original, or two where
    // the noise of the pole's points still throws the normals there.
    double step;
  };
  for (Hidden const& hidden : {Hidden{fastTurningNet(1e-7), fastTurningNet(1e-4), {843.75, 0}, {843.75, 0}, 1, 1, 1e-9},
                               Hidden{netTurningOverBesideItsPole(1),
                                      netTurningOverBesideItsPole(1000),
                                      {1.7500009999999999, 0.65625037499999994},
                                      {1.7500009999999999 * 1000, 0.65625037499999994 * 1000},
                                      0,
                                      -1,
                                      2e-9}}) {
    Gk_BSSurface3 const net(hidden.net);
    Gk_BSSurface3 const longer(hidden.longer);
    double const step = hidden.inwards * hidden.step;
    KOVAPoint3D const near = normalInside(longer, hidden.longerPole, hidden.axis, step);
    KOVAPoint3D const limit = (2 * near - normalInside(longer, hidden.longerPole, hidden.axis, 2 * step)).Normalize();
    EXPECT_GT(angleBetween(near, limit), 5e-4);
    EXPECT_LT(angleBetween(frameAt(net, hidden.pole, 2).normal(), limit), 1e-5);
    EXPECT_LT(angleBetween(frameAt(longer, hidden.longerPole, 2).normal(), limit), 1e-5);
  }
}

using CorpusPoles = CorpusTest;

TEST_F(CorpusPoles, HaveTheNormalOfTheirInside) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    Gk_BSSurface3 const surface(definitionOf(record));
    Gk_Span const span = surface.net().span();
    for (Gk_SurfacePole const& pole : surface.getPoles()) {
      int const axis = pole.isAlongU() ? 1 : 0;
      Gk_Domain const across = span[axis];
      double const at = pole.start()[axis];
      double const inwards = std::abs(at - across.low()) < std::abs(at - across.high()) ? 1 : -1;
      for (int k = 0; k <= 16; ++k) {
        KOVAPoint2D const uv = pole.start() + (pole.end() - pole.start()) * (k / 16.0);
        Gk_Flat3 const frame = frameAt(surface, uv, 2);
        ASSERT_TRUE(frame.hasNormal()) << uv;
        EXPECT_NEAR(frame.normal().Length(), 1, 1e-14);
        // Rows of real models are collapsed only to their tolerance, which the normals very near keep. Farther in,
        // the normals turn in proportion to the distance, so two of them, ten times as far apart, point to the limit.
        double nearest = pi;
        double previous = -1;
        for (double const step : {1e-6, 1e-5, 1e-4, 1e-3, 1e-2}) {
          double const angle =
              angleBetween(frame.normal(), normalInside(surface, uv, axis, inwards * step * across.length()));
          if (step <= 1e-4) nearest = std::min(nearest, angle);
          if (previous >= 0) nearest = std::min(nearest, std::abs(10 * previous - angle) / 9);
          previous = angle;
        }
        EXPECT_LT(nearest, 1e-3) << uv;
      }
    }
  }
}

}  // namespace
