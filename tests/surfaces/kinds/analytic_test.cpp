// Plane, cone, ellipsoid, torus and stereographic sphere: what is particular to each.

#include <array>
#include <cmath>
#include <limits>

#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_nurbssphere.h"
#include "kova/surfaces/kinds/gk_plane.h"
#include "kova/surfaces/kinds/gk_torus.h"

#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"

namespace {

using testing::IsEmpty;
using testing::SizeIs;
using Kind = Gk_Torus3Def::Kind;

// Centred at the origin with axes along x and y, so a cone or torus built on it has the z axis as
// its own and its expected points can be worked out by hand.
KOVAEllipseDef3D flatEllipse(double major, double minor) { return {{}, {major, 0, 0}, {0, minor, 0}}; }

/// Points and vectors in long double, for an oracle of the foot on a plane.
using Exact = std::array<long double, 3>;

Exact exactly(KOVAPoint3D const& p) { return {p[0], p[1], p[2]}; }

long double dot(Exact const& a, Exact const& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

long double lengthOf(Exact const& a) { return std::sqrt(dot(a, a)); }

/// a + factor·b.
Exact along(Exact const& a, long double factor, Exact const& b) {
  return {a[0] + factor * b[0], a[1] + factor * b[1], a[2] + factor * b[2]};
}

// Divides by the length, so `a` must not be zero; footOn() therefore deals with a zero `v` before
// it gets here.
Exact unit(Exact const& a) { return along({}, 1 / lengthOf(a), a); }

/// The foot of `point` on the plane through `root` along `u` and `v`, by Gram-Schmidt in long double; on the line
/// along `u` if `v` is zero.
Exact footOn(Exact const& root, Exact const& u, Exact const& v, Exact const& point) {
  Exact const first = unit(u);
  Exact const offset = along(point, -1, root);
  Exact foot = along(root, dot(offset, first), first);
  if (lengthOf(v) == 0) return foot;
  // One subtraction is not enough for nearly parallel axes. What is left of `v` is tiny, and
  // scaling it to length 1 magnifies the rounding left along `first`; the second pass on the next
  // line removes that remainder.
  Exact across = along(v, -dot(v, first), first);
  across = unit(along(across, -dot(across, first), first));
  return along(foot, dot(offset, across), across);
}

// Compares points and not parameters, because several parameters can give one point: every angle
// does at an apex, and two sheets do where they cross.
void expectRoundTrips(Gk_BaseSurface3 const& surface, Gk_Span const& span) {
  for (KOVAPoint2D const& uv : gridOver(span, 15)) {
    KOVAPoint3D const point = surface.eval(uv, nullptr);
    EXPECT_THAT(surface.eval(surface.invert(point, nullptr), nullptr), IsNear(point, 1e-12)) << uv;
  }
}

TEST(AnalyticSurfaces, PassThroughKnownPoints) {
  struct Case {
    char const* name;
    KOVAPoint2D uv;
    KOVAPoint3D point;
  };
  // Each expected point follows from the shape. The ellipsoid's is (3·cos 60°·cos 30°, 2·sin
  // 60°·cos 30°, sin 30°) = (0.75·√3, 1.5, 0.5), so u turns round the axis and v is the elevation.
  // The torus gives y = 3 + cos 60° = 3.5. On the cylinder and the cones a growing u leads to
  // negative z.
  for (Case const& c : std::vector<Case>{
           {"skew plane", {1, 2}, samplePoint(3.4, 1, 0)},
           {"cylinder", {1.5, pi / 2}, samplePoint(0, 2, -1.5)},
           {"cone", {2, pi}, samplePoint(-2 - 3 * std::sin(0.4), 0, -3 * std::cos(0.4))},
           {"elliptic cone", {6, pi / 2}, samplePoint(0, 2, -std::sqrt(27.0))},
           {"ellipsoid", {pi / 3, pi / 6}, samplePoint(0.75 * std::sqrt(3.0), 1.5, 0.5)},
           {"torus", {pi / 2, pi / 3}, samplePoint(0, 3.5, std::sqrt(0.75))},
           {"elliptic torus", {pi / 2, 0}, samplePoint(0, 3.6, 0)},
           {"stereographic sphere", {0, 0}, samplePoint(0, 0, 2)},
       })
    EXPECT_THAT(sampleSurface(c.name).make()->eval(c.uv, nullptr), IsNear(c.point, 1e-14)) << c.name;
}

TEST(AnalyticSurfaces, OnlyAnglesRoundAnAxisHaveAPrincipalRange) {
  struct Case {
    char const* name;
    bool inU, inV;
  };
  for (Case const c : {Case{"plane", false, false}, Case{"cone", false, true}, Case{"sphere", true, false},
                       Case{"torus", true, true}, Case{"stereographic sphere", false, false}}) {
    Gk_BaseSurface3Handle const surface = sampleSurface(c.name).make();
    // A turn has exactly the range from 0 to 2π; any other parameter must be unbounded. That
    // includes the sphere's v, although it is an angle as well.
    for (auto const& [range, isTurn] :
         {std::pair(surface->uPrincipalRange(), c.inU), {surface->vPrincipalRange(), c.inV}})
      EXPECT_TRUE(isTurn ? range.isSame({0, 2 * pi}) : range.isUnbounded()) << c.name;
  }
}

TEST(AnalyticSurfaces, DoNotInvertToTheFarFootOnALongAxis) {
  // Seen from (1, 0), the end of an ellipse with the radii 3 and 1 is a foot too, at the distance 2.
  KOVAPoint3D const point(1, 0, 0);
  auto const distanceTo = [&](Gk_BaseSurface3 const& surface) {
    return surface.eval(surface.invert(point, nullptr), nullptr).DistanceTo(point);
  };
  // With x = 3c and y² = 1 − c², the squared distance from (1, 0) is 8c² − 6c + 2. It is least at
  // c = 3/8, where it is 0.875; the end of the axis, c = 1, gives 4. The cylinder's rulings run
  // along z and the ellipsoid's z radius exceeds its y radius, so height cannot shorten either
  // distance.
  EXPECT_NEAR(distanceTo(Gk_Cone3(flatEllipse(3, 1), 1, 0, 1, true)), std::sqrt(0.875), 1e-14);
  EXPECT_NEAR(distanceTo(Gk_Ellipsoid3(Gk_Ellipsoid3Def({}, {3, 0, 0}, {0, 1, 0}, {0, 0, 2}))), std::sqrt(0.875),
              1e-14);
}

TEST(AnalyticSurfaces, DumpTheirDefinitions) {
  auto const dumpOf = [](Gk_BaseSurface3 const& surface) { return textOf([&](auto& out) { surface.dump(out); }); };
  EXPECT_EQ(dumpOf(Gk_Plane3(Gk_Plane3Def({1, 2, 3}, {2, 0, 0}, {0, 3, 0}))),
            "Plane\n  RootPoint: (1, 2, 3)\n  U-Axis: (2, 0, 0)\n  V-Axis: (0, 3, 0)\n");
  Gk_Ellipsoid3Def const ellipsoid({1, 2, 3}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1});
  std::string const axes = "Ellipsoid :\nX Axis (3, 0, 0)\nY Axis (0, 2, 0)\nZ Axis (0, 0, 1)\nCenter (1, 2, 3)\n";
  EXPECT_EQ(dumpOf(Gk_Ellipsoid3(ellipsoid)), axes);
  // An ellipsoid writes the same text through dump() and through the stream operator.
  EXPECT_EQ(textOf([&](auto& out) { out << ellipsoid; }), axes);

  std::string const base = "  Ellipse: \n    Center: (0, 0, 0)\n    Major: (2, 0, 0)\n    Minor: (0, 1, 0)\n\n";
  Gk_Cone3 const cone(flatEllipse(2, 1), 0.8, 0.6, 1, false);
  Gk_Torus3 const torus(flatEllipse(2, 1), 0.5, false);
  EXPECT_EQ(textOf([&](auto& out) { out << cone; }), "Cone :\n" + base + "  Cosine: 0.8Sine: 0.6\n");
  EXPECT_EQ(textOf([&](auto& out) { out << torus; }), "Torus :\n" + base + "  Minor Radius: 0.5\n");
  // For a cone and a torus dump() writes nothing at all; their text comes from the stream operator
  // alone.
  EXPECT_EQ(dumpOf(cone) + dumpOf(torus), "");
}

TEST(Plane, FromANormalHasThatNormal) {
  Gk_Plane3 const plane({1, 2, 3}, {0, 3, 4});
  EXPECT_THAT(plane.normal(), IsNear(KOVAPoint3D(0, 0.6, 0.8), 1e-15));
  // The v axis carries the length of the given normal, |(0, 3, 4)| = 5, relative to the u axis, so
  // the parameters of a plane made this way are not equally scaled.
  EXPECT_NEAR(plane.vAxis().Length(), 5 * plane.uAxis().Length(), 1e-15);
  // The morph's third coordinate runs along the unit normal: 5 · (0, 0.6, 0.8) = (0, 3, 4),
  // however long the normal was that the plane was built from.
  EXPECT_THAT(plane.fetchMorph().mapPoint({2, 3, 5}),
              IsNear(plane.eval({2, 3}, nullptr) + KOVAPoint3D(0, 3, 4), 1e-14));
}

TEST(Plane, InvertsToFiniteParametersAndHasANormalWhateverTheSizeOfItsAxes) {
  // The squares of the axes, and their products, overflow or fall below the normal numbers.
  for (double const size : {1e-100, 1e-160, 1e-200, 1e100, 1e160, 1e200}) {
    SCOPED_TRACE(size);
    // The root is scaled along with the axes, so the parameters keep the same magnitude at every
    // size and one tolerance serves for all.
    Gk_Plane3 const plane(Gk_Plane3Def(size * KOVAPoint3D(1, 2, 3), {size, 0, 0}, {0.5 * size, size, 0}));
    EXPECT_THAT(plane.normal(), IsNear(KOVAPoint3D(0, 0, 1), 1e-16));
    for (KOVAPoint2D const& uv : gridOver({{-3, 3}, {-2, 4}}, 3))
      EXPECT_THAT(plane.invert(plane.eval(uv, nullptr), nullptr), IsNear(uv, 1e-12));
  }
  // A foot beyond the largest parameter has that parameter; axes that span no plane leave a line.
  Gk_Plane3 const small(Gk_Plane3Def({}, {1e-10, 0, 0}, {0, 1e-10, 0}));
  // The quotient 1e300 / 1e-10 = 1e310 is beyond the range of a double, so it is held at the
  // largest finite value with its sign kept; the height 1 above the plane plays no part.
  EXPECT_EQ(small.invert({1e300, -1e300, 1}, nullptr),
            KOVAPoint2D(std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()));
  // Both axes point along x, so the foot is sought on the line along u alone: 6 / 2 = 3, with v
  // left at 0. If both axes are zero, as on the next line, the plane is just its root and both
  // parameters are 0.
  EXPECT_EQ(Gk_Plane3(Gk_Plane3Def({}, {2, 0, 0}, {4, 0, 0})).invert({6, 1, 1}, nullptr), KOVAPoint2D(3, 0));
  EXPECT_EQ(Gk_Plane3(Gk_Plane3Def({}, {0, 0, 0}, {0, 0, 0})).invert({6, 1, 1}, nullptr), KOVAPoint2D(0, 0));
}

TEST(Plane, InvertsToTheFootHoweverCloseItsAxes) {
  // The parameters grow as the distance across the u axis over the sine of the axes' angle, and the point that they
  // give is rounded in proportion; so is the tilt of the plane that the axes' own rounding allows.
  double const epsilon = std::numeric_limits<double>::epsilon();
  // `first` and `second` are perpendicular unit vectors, since 2·1 − 1·2 + 2·0 = 0, so `angle`
  // below is the true angle between the axes. Neither lies along a coordinate axis, which lets
  // rounding show in the components.
  KOVAPoint3D const first = KOVAPoint3D(2, -1, 2) / 3;
  KOVAPoint3D const second = KOVAPoint3D(1, 2, 0) / std::sqrt(5.0);
  for (double const size : {1e-150, 1.0, 1e150}) {
    for (double const angle : {1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7}) {
      for (double const vSize : {1e-3, 1e3}) {
        SCOPED_TRACE(testing::Message() << "size " << size << ", angle " << angle << ", |V| " << vSize);
        KOVAPoint3D const root = size * KOVAPoint3D(1, -2, 0.5);
        KOVAPoint3D const u = size * first;
        KOVAPoint3D const v = size * vSize * (std::cos(angle) * first + std::sin(angle) * second);
        Gk_Plane3 const plane(Gk_Plane3Def(root, u, v));
        std::vector<KOVAPoint3D> points;
        for (KOVAPoint3D const& offset : {KOVAPoint3D(3, 1, -2), {-7, 4, 5}, {0.5, -0.25, 8}, {40, 0.01, 0}})
          points.push_back(root + size * offset);
        // These points lie on the plane up to rounding, some with u and v terms of very different
        // lengths, whereas the offsets above mostly lead away from it.
        for (KOVAPoint2D const& uv : {KOVAPoint2D(2, -3), {-1e3, 0.5}, {7, 1e-3 / vSize}})
          points.push_back(plane.eval(uv, nullptr));
        for (KOVAPoint3D const& point : points) {
          Gk_Flat3 frame(2);
          KOVAPoint2D const uv = plane.invert(point, &frame);
          // The answer is put together in long double from the returned parameters, so that the
          // rounding of eval() is not charged to the inversion.
          Exact const answer = along(along(exactly(root), uv[0], exactly(u)), uv[1], exactly(v));
          Exact const foot = footOn(exactly(root), exactly(u), exactly(v), exactly(point));
          Exact const offset = along(exactly(point), -1, exactly(root));
          Exact const unitU = unit(exactly(u));
          // The sine is taken from the part of the unit v that is perpendicular to u; one minus
          // the squared cosine would lose its digits at an angle of 1e-7.
          long double const sine = lengthOf(along(unit(exactly(v)), -dot(unit(exactly(v)), unitU), unitU));
          long double const away = lengthOf(along(offset, -dot(offset, unitU), unitU));
          // The bound grows with away / sine. For a point at distance 1 from the u axis and an
          // angle of 1e-7 that quotient is about 1e7, which allows an error of about 1.8e-8; for
          // axes at a right angle it would be a few epsilon.
          EXPECT_LE(lengthOf(along(answer, -1, foot)), 8 * epsilon * (lengthOf(offset) + away / sine)) << point;
          EXPECT_TRUE(frame.hasNormal());
        }
      }
    }
  }
}

TEST(Plane, AxesOfAFrameWithoutNormalSpanNoPlane) {
  // These are parallel to within rounding: the sine of their angle is about 1e-17.
  Gk_Plane3 const parallel(Gk_Plane3Def({1, 2, 3}, {0.7, 0.2, 0.1}, {2.1, 0.6, 0.3}));
  for (KOVAPoint3D const& point : {KOVAPoint3D(4, -1, 6), {1.7, 2.2, 3.1}}) {
    Gk_Flat3 frame(2);
    KOVAPoint2D const uv = parallel.invert(point, &frame);
    // The zero is exact. The inversion has dropped the v axis altogether, in step with a frame
    // that has no normal and a normal() that is the zero vector.
    EXPECT_EQ(uv[1], 0);
    EXPECT_FALSE(frame.hasNormal());
    EXPECT_EQ(parallel.normal(), KOVAPoint3D());
    // A zero `v` makes the oracle take the foot on the line along u, which is what the inversion
    // must fall back to.
    Exact const foot = footOn(exactly(parallel.rootPoint()), exactly(parallel.uAxis()), {}, exactly(point));
    EXPECT_LE(lengthOf(along(exactly(parallel.eval(uv, nullptr)), -1, foot)), 1e-15 * 8) << point;
  }
  // Speeds far apart still make an angle, since only the directions count.
  Gk_Plane3 const uneven(Gk_Plane3Def({1, 2, 3}, {1e5, 0, 0}, {0, 1e-6, 0}));
  Gk_Flat3 unevenFrame(2);
  // The point lies (3, 3, 6) from the root, so u = 3 / 1e5 = 3e-5 and v = 3 / 1e-6 = 3e6; the 6 is
  // height above the plane and drops out.
  EXPECT_THAT(uneven.invert({4, 5, 9}, &unevenFrame), IsNear(KOVAPoint2D(3e-5, 3e6), 1e-9));
  EXPECT_THAT(unevenFrame.normal(), IsNear(KOVAPoint3D(0, 0, 1), 0));
  // Either side of the frame's threshold for a normal, the inversion takes the same view.
  for (double const angle : {1e-13, 5e-13, 2e-12, 1e-11}) {
    Gk_Plane3 const plane(Gk_Plane3Def({}, {1, 0, 0}, {std::cos(angle), std::sin(angle), 0}));
    Gk_Flat3 frame(2);
    // The small y makes the choice visible in v. At the angle 2e-12 the axes count as a plane and
    // v is about 1 with u about −0.5; at 1e-13 they count as a line and v is exactly 0.
    KOVAPoint2D const uv = plane.invert({0.5, 2e-12, 1}, &frame);
    EXPECT_EQ(frame.hasNormal(), uv[1] != 0) << angle;
    EXPECT_EQ(frame.hasNormal(), angle > Gk_Def::FuzzReal) << angle;
  }
}

TEST(Plane, ItsNetIsBilinearEvenWithoutArea) {
  // A plane gives its four control points even for an interval of no width; the two u knots then
  // simply coincide.
  KOVABSplineNetDef3D const net = Gk_Plane3({}, {0, 0, 1}).bspline(Gk_Span({2, 2}, {-1, 1}));
  EXPECT_EQ(breaksOf(net.uKnots()), "2*2");
  EXPECT_EQ(breaksOf(net.vKnots()), "-1 1");
  EXPECT_EQ(net.uSize() * net.vSize(), 4);

  // A reversed interval gives the net over the same stretch, taken the right way round.
  Gk_Plane3 const skew(Gk_Plane3Def({1, 2, 3}, {2, 0, 1}, {0.5, 1, 0}));
  // Both intervals run backwards, yet the knots ascend and the net takes the same parameters as
  // the plane, so eval() can be compared at equal uv.
  KOVABSplineNetDef3D const turned = skew.bspline(Gk_Span({2, -1}, {3, 0.5}));
  EXPECT_EQ(breaksOf(turned.uKnots()), "-1 2");
  for (KOVAPoint2D const& uv : gridOver({{-1, 2}, {0.5, 3}}, 3))
    EXPECT_THAT(turned.eval(uv).GetCoords(), IsNear(skew.eval(uv, nullptr), 1e-14)) << uv;
}

TEST(Cone, CountsAsACylinderByFlagOrBySine) {
  EXPECT_TRUE(Gk_Cone3Def(flatEllipse(1, 1), 1, 1e-13, 1, false).isCylinder());
  Gk_Cone3Def const blank;
  EXPECT_FALSE(blank.isCylinder());
  // The copy answers differently from its blank source, so copying a definition settles anew
  // whether it is a cylinder and does not just carry the answer over.
  EXPECT_TRUE(Gk_Cone3Def(blank).isCylinder());

  Gk_Cone3 const flagged(flatEllipse(1, 1), 0.8, 0.6, 1, true);
  EXPECT_EQ(flagged.GetGkSurfaceType3(), Gk_SurfaceType3::Cylinder);
  EXPECT_THAT(flagged.getPoles(), IsEmpty());
  // The flag decides the type, the poles and the apex, but evaluation still uses the sine: the
  // radius is 1 + 5·0.6 = 4 and the height −5·0.8 = −4.
  EXPECT_THAT(flagged.eval({5, 0}, nullptr), IsNear(KOVAPoint3D(4, 0, -4), 1e-15));
  EXPECT_THAT(reportsOf([&] { flagged.getApex(); }), SizeIs(1));
}

TEST(Cone, ReportsANegativeSineAndEvaluatesAllTheSame) {
  Gk_Cone3 const cone(flatEllipse(1, 1), 0.8, -0.6, 1, false);
  EXPECT_THAT(reportsOf([&] {
                // The report comes from the evaluation, since the cone was made outside
                // reportsOf(). The point is still computed: x = 1 − 0.6 = 0.4 and z = −0.8.
                EXPECT_THAT(cone.eval({1, 0}, nullptr), IsNear(KOVAPoint3D(0.4, 0, -0.8), 1e-15));
              }),
              SizeIs(1));
}

TEST(Cone, ItsPoleIsTheApexAlsoInAMirror) {
  for (double const minor : {3, 1}) {
    Gk_Cone3 cone(flatEllipse(3, minor), 0.8, 0.6, 2, false);
    cone.apply(sampleMirror());
    auto const poles = cone.getPoles();
    ASSERT_THAT(poles, SizeIs(1));
    // The radius 3 + u·2·0.6 vanishes at u = −2.5, where the height is 2.5·2·0.8 = 4. The mirror
    // moves the apex but leaves its u and the range of v as they were.
    EXPECT_THAT(poles[0].pole(), IsNear(sampleMirror().mapPoint({0, 0, 4}), 1e-14));
    EXPECT_THAT(poles[0].start(), IsNear(KOVAPoint2D(-2.5, 0), 1e-14));
    EXPECT_THAT(poles[0].end(), IsNear(KOVAPoint2D(-2.5, 2 * pi), 1e-14));
    EXPECT_THAT(cone.eval(cone.invert(poles[0].pole(), nullptr), nullptr), IsNear(poles[0].pole(), 1e-13));
  }
}

TEST(Cone, InvertsInEveryShape) {
  // Far from the base and beyond the apex; flat; and with rulings whose length is not the scale.
  expectRoundTrips(*sampleSurface("elliptic cone").make(), {{-20, 18}, {0, 2 * pi}});
  // With the cosine 0 the whole cone lies in the plane of its base, with its apex at u = −3; the
  // span starts at −2 and so stays on one side of it.
  expectRoundTrips(Gk_Cone3(flatEllipse(3, 1), 0, 1, 1, false), {{-2, 5}, {0, 2 * pi}});
  expectRoundTrips(Gk_Cone3(flatEllipse(3, 3), 0.866, 0.5, -2, false), {{-5, 2}, {0, 2 * pi}});
}

TEST(Cone, ACircularOneInvertsOnBothNappes) {
  // The apex lies at u = −4√2.
  Gk_Cone3 const cone(flatEllipse(4, 4), std::sqrt(0.5), std::sqrt(0.5), 1, false);
  expectRoundTrips(cone, {{-14, -6}, {0, 2 * pi}});
  expectRoundTrips(cone, {{-5, 3}, {0, 2 * pi}});
  // Beyond the apex the radius is negative, 4 − 8·√0.5 ≈ −1.66 at u = −8, so the point lies
  // opposite its angle. The inversion must still return v = 1 with this u, not v = 1 + π on the
  // other nappe.
  for (double const u : {-8, -12}) {
    Gk_Flat3 frame(2);
    EXPECT_THAT(cone.invert(cone.eval({u, 1}, nullptr), &frame), IsNear(KOVAPoint2D(u, 1), 1e-13));
    EXPECT_THAT(frame.elem(0, 0), IsNear(cone.eval({u, 1}, nullptr), 1e-13));
  }
}

TEST(Ellipsoid, InvertsToItsOwnAngles) {
  for (Gk_Ellipsoid3Def const& axes : {Gk_Ellipsoid3Def({}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}),
                                       Gk_Ellipsoid3Def({}, {-2, 0, 0}, {0, -2, 0}, {0, 0, -2})}) {
    Gk_Ellipsoid3 const ellipsoid(axes);
    // A negative u comes back as it was and is not moved into the range from 0 to 2π. The second
    // set of axes is left-handed, so the angles have to be measured against the ellipsoid's own
    // axes.
    EXPECT_THAT(ellipsoid.invert(ellipsoid.eval({-0.7, 0.5}, nullptr), nullptr), IsNear(KOVAPoint2D(-0.7, 0.5), 1e-15));
    // At the tip every u gives the same point; the inversion settles on 0.
    EXPECT_THAT(ellipsoid.invert(axes.zAxis(), nullptr), IsNear(KOVAPoint2D(0, pi / 2), 1e-15));
    EXPECT_THAT(ellipsoid.getPoles(), IsEmpty());
  }
}

TEST(Torus, TheConstructorsDecideTheKind) {
  struct Case {
    double minorRadius;
    bool isApple;
    Kind fromPoints, fromSpine;
  };
  // Equal radii still make a ring. At 2 + 1e-13 the two constructors part: the one from points
  // allows a tolerance, the one from a spine does not. Above that, the flag chooses between apple
  // and lemon.
  for (Case const c : {Case{2, true, Kind::Ring, Kind::Ring}, Case{2 + 1e-13, true, Kind::Ring, Kind::Apple},
                       Case{3, true, Kind::Apple, Kind::Apple}, Case{3, false, Kind::Lemon, Kind::Lemon}}) {
    Gk_Torus3Def const fromPoints({}, {0, 0, 5}, {2, 0, 0}, c.minorRadius, c.isApple);
    EXPECT_EQ(fromPoints.type(), c.fromPoints);
    // The minor axis takes its direction from the axis point and its length from the major axis;
    // the distance 5 of the axis point does not enter.
    EXPECT_EQ(fromPoints.base().minorAxis(), KOVAPoint3D(0, 2, 0));
    EXPECT_EQ(Gk_Torus3(KOVAEllipse3D(flatEllipse(2, 2)), c.minorRadius, c.isApple).type(), c.fromSpine);
  }
}

TEST(Torus, ItsPolesLieWhereTheTubeMeetsTheAxis) {
  EXPECT_THAT(Gk_Torus3(flatEllipse(3, 3), 1, true).getPoles(), IsEmpty());
  // The tube of radius 5 around a spine of radius 3 meets the axis at the heights ±√(25 − 9) = ±4,
  // the upper one first. Each pole is a full turn of u at a fixed v.
  Gk_Torus3 const torus(flatEllipse(3, 2), 5, false);
  auto const poles = torus.getPoles();
  ASSERT_THAT(poles, SizeIs(2));
  for (int i = 0; i < 2; ++i) {
    EXPECT_THAT(poles[i].pole(), IsNear(KOVAPoint3D(0, 0, i == 0 ? 4 : -4), 1e-14));
    EXPECT_THAT(torus.eval(poles[i].start(), nullptr), IsNear(poles[i].pole(), 1e-14));
    EXPECT_EQ(poles[i].end() - poles[i].start(), KOVAPoint2D(2 * pi, 0));
  }
}

TEST(Torus, InvertsOnBothSheetsAndWithANegativeRadius) {
  // Radius 5 exceeds the major radius 3, so the tube crosses the axis and forms two sheets; the
  // minor axis 2 repeats this on an elliptic spine.
  for (double const minorAxis : {3, 2})
    for (double const radius : {5, -1})
      expectRoundTrips(Gk_Torus3(flatEllipse(3, minorAxis), radius, false), {{0, 2 * pi}, {0, 2 * pi}});
}

TEST(UnitSphere, ProjectsFromItsLowerPole) {
  Gk_NurbsUnitSphere const sphere;
  Gk_Flat3 frame(2);
  // The point is projected straight from (0, 0, −1) and not first moved to its nearest point on
  // the sphere: x / (1 + z) = 2 / 2 = 1. The nearest point would give about 0.62.
  EXPECT_EQ(sphere.invert({2, 0, 1}, &frame), KOVAPoint2D(1, 0));
  EXPECT_EQ(frame.elem(0, 0), KOVAPoint3D(1, 0, 0));
  EXPECT_EQ(frame.elem(1, 0), KOVAPoint3D(0, 0, -1));
  EXPECT_EQ(frame.elem(0, 1), KOVAPoint3D(0, 1, 0));
  EXPECT_THAT(reportsOf([&] { sphere.invert({0, 0, -1}, nullptr); }), SizeIs(1));
}

TEST(UnitSphere, ItsKnotsFollowTheBreakCounts) {
  EXPECT_EQ(breaksOf(Gk_NurbsUnitSphere{3, 2}.paramPrtn({0, 4}, true)), "0*3 2 4*3");
  EXPECT_EQ(breaksOf(Gk_NurbsUnitSphere{3, 2}.paramPrtn({0, 4}, false)), "0*3 4*3");
  // An interval of no width keeps its knot count, 3 + 1 + 3 = 7, with all of them at one value,
  // whereas a break count of 0 gives an empty partition.
  EXPECT_EQ(breaksOf(Gk_NurbsUnitSphere{3, 2}.paramPrtn({1, 1}, true)), "1*7");
  EXPECT_EQ((Gk_NurbsUnitSphere{0, 2}.paramPrtn({0, 4}, true).breakCount()), 0);

  Gk_Span const square({-1, 1}, {-1, 1});
  KOVABSplineNetDef3D const net = Gk_NurbsUnitSphere().bspline(square);
  // The middle point belongs to the knots −1, 0 and 1 both ways, where the cubic coefficient of u²
  // is −1/3. Hence the weight is 1 − 2/3 = 1/3 and the weighted z is 1 + 2/3 = 5/3, which makes z
  // = 5.
  EXPECT_THAT(net.controlPoint(2, 2), IsNear(KOVAWeightPoint3D({0, 0, 5}, 1.0 / 3, true), 1e-14));
  KOVABSplineNetDef3D const finer = Gk_NurbsUnitSphere{5, 4}.bspline(square);
  // Each direction has two points more than breaks: 5 + 2 = 7 and 4 + 2 = 6. A single break spans
  // nothing and gives the empty net.
  EXPECT_EQ(finer.uSize(), 7);
  EXPECT_EQ(finer.vSize(), 6);
  EXPECT_THAT(finer, TracesLike(net, 1e-13));
  EXPECT_EQ((Gk_NurbsUnitSphere{1, 3}.bspline(square).uSize()), 0);
}

TEST(StereographicSphere, HasItsRadiusAndFacesOutwards) {
  Gk_StreoGraphicSphere const sphere({1, 2, 3}, 2, {0, 3, 4});
  Gk_Flat3 frame(2);
  for (KOVAPoint2D const& uv : gridOver({{-3, 3}, {-3, 3}})) {
    KOVAPoint3D const point = sphere.eval(uv, &frame);
    // Going back by the radius along the normal must reach the centre, which checks the radius and
    // the outward side at once. The axis (0, 3, 4) has length 5, which must not scale the sphere.
    EXPECT_THAT(point - 2 * frame.normal(), IsNear(KOVAPoint3D(1, 2, 3), 1e-14));
  }
}

TEST(StereographicSphere, ReportsWhatItCannotDo) {
  Gk_StreoGraphicSphere const sphere({1, 2, 3}, 2, {0, 0, 1});
  EXPECT_THAT(reportsOf([&] { sphere.invert({1, 2, 1}, nullptr); }), SizeIs(1));
  // A point of the tangent plane at that pole has a foot like any other.
  KOVAPoint2D uv;
  // Seen from the centre the point lies at (2, 0, −2), so its foot is 2·(1, 0, −1)/√2 away, at x =
  // 1 + √2 and z = 3 − √2.
  EXPECT_THAT(reportsOf([&] { uv = sphere.invert({3, 2, 1}, nullptr); }), IsEmpty());
  EXPECT_THAT(sphere.eval(uv, nullptr), IsNear(KOVAPoint3D(1 + std::sqrt(2.0), 2, 3 - std::sqrt(2.0)), 1e-14));
  EXPECT_THAT(reportsOf([&] { sphere.traverse(nullptr); }), SizeIs(1));
  // One call to clone() leaves two reports and an invalid handle, so a caller has to test the
  // handle before using it.
  EXPECT_THAT(reportsOf([&] { EXPECT_FALSE(sphere.clone().IsValid()); }), SizeIs(2));
}

}  // namespace
