/*
 * Builds surfaces by turning a profile about an axis or sliding a curve along a direction, and
 * checks their points, inverses, poles, domains, nets and dumps. Small helpers make the curves,
 * which the surfaces then take by handle. The usual check is a round trip: evaluate at (u, v),
 * invert the point, and compare either the parameters or, where several parameters share a point,
 * the point evaluated again. One shared routine at the end runs these checks and the comparison
 * with the nets over knot forms and corpus curves.
 */
#include <cmath>
#include <random>

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/gk_nurbsconic.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"
#include "kova/surfaces/kinds/gk_sweptsurface.h"

#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"

namespace {

using testing::AllOf;
using testing::Ge;
using testing::IsEmpty;
using testing::Le;
using testing::SizeIs;

KOVABaseCurve3DHandle line(KOVAPoint3D const& root, KOVAPoint3D const& direction) {
  return new KOVALine3D(root, direction);
}

// The curve is center + cos(t) · major + sin(t) · minor. The two vectors need be neither equally
// long nor perpendicular to an axis, so some tests use this for ellipses and tilted profiles.
KOVABaseCurve3DHandle circle(KOVAPoint3D const& center, KOVAPoint3D const& major, KOVAPoint3D const& minor) {
  return new KOVAEllipse3D(center, major, minor);
}

KOVABaseCurve3DHandle curveOf(KOVABSplineDef3D const& definition) { return new KOVABSCurve3D(definition); }

// The axis direction and the x axis are given with lengths 5 and 3 on purpose: the surface is to
// reduce the first to a unit vector and keep the second as it is.
Gk_SpunSurface3 aboutZ(KOVABaseCurve3DHandle const& profile, Gk_Domain const& domain = {}) {
  return {profile, {}, {0, 0, 5}, {3, 0, 0}, domain};
}

TEST(SpunSurface, TurnsItsProfileRightHanded) {
  // At u = 2 the profile is at (2, 0, 6), a distance of 1 from the axis through x = 1. A quarter
  // turn must lead to (1, 1, 6); turning the other way would give (1, -1, 6).
  Gk_SpunSurface3 const spun(line({2, 0, 0}, {0, 0, 3}), {1, 0, 7}, {0, 0, 5}, {});
  EXPECT_THAT(spun.eval({2, 0}, nullptr), IsNear(KOVAPoint3D(2, 0, 6), 1e-15));
  EXPECT_THAT(spun.eval({2, pi / 2}, nullptr), IsNear(KOVAPoint3D(1, 1, 6), 1e-15));
  EXPECT_THAT(spun.vPrincipalRange(), RunsFromTo(0, 2 * pi));
}

TEST(SpunSurface, ItsAxisStaysAUnitVectorAndACloneKeepsTheRest) {
  Gk_SpunSurface3 spun = aboutZ(line({1, 0, 0}, {0, 0, 1}), {-1, 4});
  EXPECT_EQ(spun.axis().direction(), KOVAPoint3D(0, 0, 1));
  spun.apply(sampleSimilarity());
  // The image of a vector of length 0.4 is the unit direction, so the similarity scales by 2.5.
  // The axis direction must not pick up that factor, while the x axis below does, growing from 3
  // to 7.5.
  EXPECT_THAT(spun.axis().direction(), IsNear(sampleSimilarity().mapVector({0, 0, 0.4}), 1e-15));

  Gk_BaseSurface3Handle const clone = spun.clone();
  auto const& copy = dynamic_cast<Gk_SpunSurface3 const&>(*clone);
  EXPECT_EQ(copy.GetXAxisDirection(), sampleSimilarity().mapVector({3, 0, 0}));
  EXPECT_THAT(copy.domain(), RunsFromTo(-1, 4));
}

TEST(SpunSurface, HasPolesWhereItsDomainEndsOnTheAxis) {
  KOVABaseCurve3DHandle const meridian = circle({}, {2, 0, 0}, {0, 0, 2});
  // The whole meridian crosses the axis, but an unbounded domain has no end there, and only ends
  // count as poles.
  EXPECT_THAT(aboutZ(meridian).getPoles(), IsEmpty());
  EXPECT_THAT(aboutZ(meridian, {0, pi / 2}).getPoles(), SizeIs(1));
  // Stopping 4e-7 short leaves the end 2 · sin(4e-7), or 8e-7, from the axis, which still counts
  // as a pole. With 6e-7 the distance is 1.2e-6, which no longer does.
  EXPECT_THAT(aboutZ(meridian, {0, pi / 2 - 4e-7}).getPoles(), SizeIs(1));
  EXPECT_THAT(aboutZ(meridian, {0, pi / 2 - 6e-7}).getPoles(), IsEmpty());

  auto const poles = aboutZ(meridian, {pi / 2, 1.5 * pi}).getPoles();
  ASSERT_THAT(poles, SizeIs(2));
  EXPECT_THAT(poles[0].pole(), IsNear(KOVAPoint3D(0, 0, 2), 1e-15));
  // A pole is a whole edge of the parameter rectangle: u stays at the end of the domain while v
  // runs through the full turn. The poles come in the order of u.
  EXPECT_EQ(poles[1].start(), KOVAPoint2D(1.5 * pi, 0));
  EXPECT_EQ(poles[1].end(), KOVAPoint2D(1.5 * pi, 2 * pi));
}

TEST(SpunSurface, InvertsIntoItsDomainWhereTheProfileCoversTheSurfaceTwice) {
  // The full circle would meet each half-plane through the axis twice, once with v and once with v
  // + π. The domain keeps the half with negative x, so a point off the poles has one answer. The
  // grid stops short of u = -π and u = 0, where v is undetermined.
  Gk_SpunSurface3 const sphere = aboutZ(circle({}, {0, 0, 2}, {2, 0, 0}), {-pi, 0});
  for (KOVAPoint2D const& uv : gridOver({{-3, -0.1}, {-3, 3}}))
    for (double const factor : {1.0, 1.3})
      EXPECT_THAT(sphere.invert(factor * sphere.eval(uv, nullptr), nullptr), IsNear(uv, 1e-12));
  EXPECT_THAT(sphere.invert({0, 0, 2}, nullptr), IsNear(KOVAPoint2D(0, 0), 1e-12));
}

TEST(SpunSurface, InvertsOnBothNappesOfALineThroughTheAxis) {
  // The line leaves the axis at 60° and passes through it at u = 0. For negative u the profile
  // lies on the opposite side of the axis, so an angle read straight from the point would be half
  // a turn off.
  Gk_SpunSurface3 const cone = aboutZ(line({}, {std::sin(pi / 3), 0, std::cos(pi / 3)}));
  for (KOVAPoint2D const& uv : gridOver({{-4, 5}, {-3, 3}}, 10))
    EXPECT_THAT(cone.invert(cone.eval(uv, nullptr), nullptr), IsNear(uv, 1e-9));
}

TEST(SpunSurface, InvertsWhereItsProfileCrossesOrGrazesTheAxis) {
  // The first ellipse comes within 0.1 of the axis where cos(u) = -0.2, the second within 0.01
  // where cos(u) = -0.25. Near these places different parameters lead to neighbouring points, so
  // points are compared and not parameters.
  for (Gk_SpunSurface3 const& spun : {aboutZ(circle({1, 0, 0}, {5, 0, 0}, {0, 0.1, 0.2})),  //
                                      aboutZ(circle({0.5, 0.01, 0}, {2, 0, 0}, {0, 0, 1}))}) {
    // Steps of 0.01 up to 6.29 cover the full period of 2π.
    for (int step = 0; step < 630; ++step) {
      KOVAPoint3D const point = spun.eval({step / 100.0, 1}, nullptr);
      EXPECT_THAT(spun.eval(spun.invert(point, nullptr), nullptr), IsNear(point, 1e-9)) << step;
    }
  }
}

TEST(SpunSurface, PrefersAFootInItsDomainToANearerOneOutside) {
  // The point lies 1.5 from the axis. The profile reaches x = 3 at u = 0, which is 1.5 away, and x
  // = -1 at u = π, which after half a turn is only 0.5 away. But π lies outside [-2, 2], so u = 0
  // has to win.
  Gk_SpunSurface3 const apple = aboutZ(circle({1, 0, 0}, {2, 0, 0}, {0, 0, 2}), {-2, 2});
  EXPECT_THAT(apple.invert({0, 1.5, 0}, nullptr), IsNear(KOVAPoint2D(0, pi / 2), 1e-12));
}

TEST(SpunSurface, ADomainThatHoldsNoFiniteValueBoundsNothing) {
  KOVABaseCurve3DHandle const meridian = circle({3, 0, 0}, {1, 0, 0}, {0, 0, 1});
  for (Gk_Domain const& domain : {Gk_Domain(notANumber, notANumber), {notANumber, 0}, {-infinity, -infinity}}) {
    Gk_SpunSurface3 const torus = aboutZ(meridian, domain);
    EXPECT_TRUE(torus.domain().isUnbounded());
    KOVAPoint3D const point = torus.eval({1, 2}, nullptr);
    EXPECT_THAT(torus.eval(torus.invert(point, nullptr), nullptr), IsNear(point, 1e-12));
  }
  // Finite ends in the wrong order still bound the surface: they are swapped.
  EXPECT_THAT(aboutZ(meridian, {4, 1}).domain(), RunsFromTo(1, 4));
}

TEST(SpunSurface, InvertsToFiniteParametersWhereItsProfileIsLost) {
  // A profile whose later control points are no numbers, as after an edit that overflowed: the surface is lost
  // beyond the first span, and a point turned there has no angle.
  KOVAPolygonWeight3D const points{{{4, 0, 0}, 1, true},
                                   {{5, 0, 1}, 1, true},
                                   {{6, 0, 2}, 1, true},
                                   {{notANumber, 0, 3}, 1, true},
                                   {{notANumber, 0, 4}, 1, true}};
  KOVABaseCurve3DHandle const profile =
      curveOf({Gk_Partition(2, {{0, 2}, {1, 1}, {2, 1}, {3, 2}}, Gk_Def::FuzzKnot), points, false});
  // The three domains hold only the sound span, sound and lost spans together, and only a lost
  // one. In the last there is no usable foot at all, and still the result must be finite.
  for (Gk_Domain const& domain : {Gk_Domain(0, 1), {0, 3}, {2, 3}}) {
    for (KOVAPoint3D const& point : {KOVAPoint3D(5, 1, 1), {0, 0, 3}, {-7, 2, 4}}) {
      KOVAPoint2D const uv = aboutZ(profile, domain).invert(point, nullptr);
      EXPECT_TRUE(std::isfinite(uv[0]) && std::isfinite(uv[1])) << uv << " " << point;
    }
  }
}

TEST(SpunSurface, SearchesOnePeriodOfAClosedProfileWhoseDomainIsLonger) {
  // Searched whole, such a domain leads to parameters like 3e307, which no wrapper that scales could map.
  Gk_LinMap const reversed(-1, 1);
  KOVACurve3DHandle const profile = KOVACurve3D::Create(
      circle({2.16, 2.16, 5.08}, {5.08, 2.16, 2.16}, {-0.99388694933043387, 2.7600724628168734, -0.42259760050270428}),
      &reversed);
  Gk_SpunSurface3 const spun(profile, {7.24, 4.32, 7.24},
                             {0.67716240901691493, 0.67716240901691493, 0.28792732351900324}, {1, 0, 0},
                             {-2.1539126247803413, 1.7976931348623157e+308});
  for (KOVAPoint3D const& point : {KOVAPoint3D(-1e-300, 5.08, 5.08), {1, 2, 3}, {-4, 0, 2}, {9, 9, 0}}) {
    KOVAPoint2D const found = spun.invert(point, nullptr);
    // One period from the low end would be [-2.15, -2.15 + 2π]. The bounds allow one more period
    // on either side, so they test the size of the result and not its accuracy.
    EXPECT_THAT(found[0], AllOf(Ge(-2.15 - 2 * pi), Le(-2.15 + 4 * pi))) << point;
  }
}

TEST(SpunSurface, ItsNetKeepsAControlPointOfNoWeight) {
  KOVAPolygonWeight3D const halfCircle{{{3, 0, -1}, 1, true}, {{1, 0, 0}, 0, false}, {{3, 0, 1}, 1, true}};
  // With weight 0 the middle point adds its coordinates but nothing to the denominator. At u = 0.5
  // that gives x = (0.25 · 3 + 0.5 · 1 + 0.25 · 3) / 0.5 = 4, a distance of 3 from the axis at x =
  // 1, and so (1, 3, 0) after a quarter turn. Dropping the point would give x = 3.
  Gk_SpunSurface3 const spun(curveOf({Gk_Partition(2, {{0, 2}, {1, 2}}, Gk_Def::FuzzKnot), halfCircle, false}),
                             {1, 0, 0}, {0, 0, 1}, {});
  KOVABSplineNetDef3D const net = spun.bspline(Gk_Span({}, {0, pi / 2}));
  EXPECT_THAT(oracle::point(net, {0.5, net.vKnots().domain().high()}), IsNear(KOVAPoint3D(1, 3, 0), 1e-14));
}

TEST(SweptSurface, InvertsFarAlongAnObliqueDirection) {
  // The direction leans out of the circle's normal, so at v = 5 the circle has shifted by 1.5,
  // more than its radius. A foot sought without regard to the shift would be far off.
  Gk_SweptSurface3 const swept(circle({}, {1, 0, 0}, {0, 1, 0}), {0.3, 0, 1});
  for (KOVAPoint2D const& uv : gridOver({{0, 2 * pi}, {-5, 5}}, 20)) {
    KOVAPoint3D const point = swept.eval(uv, nullptr);
    EXPECT_THAT(swept.eval(swept.invert(point, nullptr), nullptr), IsNear(point, 1e-9)) << uv;
  }
}

TEST(SweptSurface, InvertsIntoTheDomainOfAClosedSpline) {
  KOVABSplineDef3D const closed = circle({}, {1, 0, 0}, {0, 1, 0})->bspline(Gk_Domain(0, 2 * pi));
  Gk_SweptSurface3 const swept(curveOf(closed), {0.3, 0.2, 1});
  for (KOVAPoint2D const& uv : gridOver({closed.domain(), {-5, 5}}, 20))
    EXPECT_TRUE(closed.domain().isContained(swept.invert(swept.eval(uv, nullptr), nullptr)[0])) << uv;
}

TEST(SweptSurface, ItsNetIsAtLeastBicubic) {
  KOVABSplineNetDef3D const net = Gk_SweptSurface3(line({}, {3, 0, 0}), {0, 2, 0}).bspline(Gk_Span({0, 1}, {0, 3}));
  EXPECT_EQ(breaksOf(net.uKnots()), "0*3 1*3");
  EXPECT_EQ(breaksOf(net.vKnots()), "0*3 3*3");
  // Along the straight cubic edges the control points are evenly spaced: index 1 of 3 gives x = 3
  // · 1/3 = 1, and index 2 of 3 gives v = 2 and y = 2 · 2 = 4.
  EXPECT_THAT(net.controlPoint(1, 2), IsNear(KOVAWeightPoint3D({1, 4, 0}, 1, true), 1e-15));
}

TEST(SpunAndSwept, TheirRangeInUIsThatOfTheWrapper) {
  for (std::string const kind : {"spun", "swept"}) {
    EXPECT_THAT(sampleSurface(kind + " negated spline").make()->uPrincipalRange(), RunsFromTo(-0.5, 0.5));
    EXPECT_TRUE(sampleSurface(kind + " line").make()->uPrincipalRange().isUnbounded());
  }
}

TEST(SpunAndSwept, OnlyASweptBaseCurveIsCloned) {
  KOVABaseCurve3DHandle const curve = line({1, 0, 0}, {0, 0, 1});
  Gk_SpunSurface3Def const spun(curve, {}, {0, 0, 1}, {});
  EXPECT_EQ(spun.spinCurve().get(), curve.get());
  // A wrapped curve is kept by a swept definition as it is, and a bare one, as in the next check,
  // is cloned before it is wrapped. A spun definition shares even the bare curve with its caller.
  EXPECT_EQ(Gk_SweptSurface3Def(spun.RevolvedCurve(), {0, 1, 0}).SweptCurve().get(), spun.RevolvedCurve().get());
  EXPECT_NE(Gk_SweptSurface3Def(curve, {0, 1, 0}).SweptCurve()->getBase().get(), curve.get());
}

TEST(SpunAndSwept, DumpTheirDefinitions) {
  KOVABaseCurve3DHandle const curve = line({1, 0, 0}, {0, 0, 2});
  std::string const curveText = "  Line : \n    RootPoint: (1, 0, 0)\n    Direction: (0, 0, 2)\n";
  Gk_SpunSurface3 const spun = aboutZ(curve);
  EXPECT_EQ(textOf([&](auto& out) { spun.Gk_SpunSurface3Def::dump(out); }),
            "Spun Surface\n  Spin Curve: " + curveText +
                "  Axis :   Line : \n    RootPoint: (0, 0, 0)\n    Direction: (0, 0, 1)\n");
  // Called on the surface itself, dump writes nothing for a spun surface, so the text above needs
  // the qualified call. A swept surface does write its definition.
  EXPECT_EQ(textOf([&](auto& out) { spun.dump(out); }), "");
  EXPECT_EQ(textOf([&](auto& out) {
              Gk_SweptSurface3(curve, {0, 3, 0}).dump(out);
            }),
            "Swept Surface\n  Sweep Curve: " + curveText + "  Sweep Direction : (0, 3, 0)\n");
}

/// Spins and sweeps `spline`, askew and through a wrapper with `map`. Both surfaces must find their own points and lie
/// on their nets, and leave the curve as it was.
void expectSoundSurfacesOf(KOVABSplineDef3D const& spline, Gk_LinMap const& map, double size, int pointCount) {
  std::string const before = fingerprintOf(spline);
  KOVACurve3DHandle const curve = KOVACurve3D::Create(curveOf(spline), &map);
  Gk_SpunSurface3 const spun(curve, size * sampleVector(0.3, 0.2, 0), sampleVector(0, 0, 1), {}, {});
  Gk_SweptSurface3 const swept(curve, size * sampleVector(0.1, 0, 0.2));
  // The angles span 5, less than a full turn, so the spun net does not close on itself in v.
  Gk_Span const span(curve->principalRange(), {-1, 4});
  KOVABSplineNetDef3D const spunNet = spun.bspline(span);
  KOVABSplineNetDef3D const sweptNet = swept.bspline(span);
  EXPECT_EQ(sweptNet.uDegree(), std::max(spline.degree(), 3));
  // Raising the degree closes what the rounding of its knots leaves open at the seam of a periodic curve.
  KOVAPoint3D const start = spline.eval(spline.domain().low()).GetCoords();
  double const seamGap = spline.isPeriodic() ? spline.eval(spline.domain().high()).GetCoords().DistanceTo(start) : 0;

  // The fixed seed repeats the same parameters on every run, so a failure can be reproduced.
  std::mt19937 random(1);
  std::uniform_real_distribution<double> fraction;
  for (int i = 0; i < pointCount; ++i) {
    KOVAPoint2D const uv{span.uDomain().locate(fraction(random)), span.vDomain().locate(fraction(random))};
    KOVAPoint3D const onSpun = spun.eval(uv, nullptr);
    KOVAPoint3D const onSwept = swept.eval(uv, nullptr);
    // The net turns along rational arcs, whose parameter is not the angle. The angle is mapped to
    // the arcs' parameter before the net is compared with the surface; the swept net needs no such
    // step.
    KOVAPoint2D const onArcs(uv[0], Gk_NurbsConic().mapAngle(uv[1], span.vDomain()));
    EXPECT_THAT(spunNet.eval(onArcs).GetCoords(), IsNear(onSpun, 1e-13 * size)) << uv;
    EXPECT_THAT(sweptNet.eval(uv).GetCoords(), IsNear(onSwept, 1e-13 * size + seamGap)) << uv;
    // Inversion may return another parameter for the same point, on a seam or where the curve
    // meets itself, so the points are compared.
    EXPECT_THAT(spun.eval(spun.invert(onSpun, nullptr), nullptr), IsNear(onSpun, Gk_Def::FuzzPos)) << "spun " << uv;
    EXPECT_THAT(swept.eval(swept.invert(onSwept, nullptr), nullptr), IsNear(onSwept, Gk_Def::FuzzPos)) << uv;
  }
  EXPECT_EQ(fingerprintOf(spline), before);
}

TEST(SpunAndSwept, AreSoundOverEveryKnotForm) {
  for (KnotForm const& form : knotForms()) {
    SCOPED_TRACE(form);
    for (Gk_LinMap const& map : {Gk_LinMap(), Gk_LinMap(-2, 1)}) expectSoundSurfacesOf(form.curve<3>(), map, 1, 32);
  }
}

using CorpusSpunAndSwept = CorpusTest;

TEST_F(CorpusSpunAndSwept, AreSoundOverEveryCurve) {
  for (corpus::Curve const& curve : curves()) {
    SCOPED_TRACE(curve.name);
    // The curve's size scales the offsets of the axis and the tolerances of the nets, so that
    // small and large curves are judged alike.
    expectSoundSurfacesOf(corpus::definitionOf(curve), {}, curve.size, 64);
  }
}

}  // namespace
