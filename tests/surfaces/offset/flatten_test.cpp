/*
 * Turns offset surfaces into plain ones and compares the result with the offset itself. flatten()
 * gives a surface handle, which is invalid where there is nothing to give, and bspline() gives a
 * net, which then has size 0. Planes, cylinders, cones, spheres and tori keep their kind and must
 * match over a whole span, while other surfaces become cubic nets that must meet the offset at
 * their grid nodes. Many tests repeat a case through wrappings that change the parameters, so
 * spans go through image() and distances, where the side matters, are multiplied by side(). The
 * last test runs the nets over corpus surfaces.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "kova/curves/KOVABSCurve.h"
#include "kova/surfaces/KOVAGkSurfCallBack.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"
#include "kova/surfaces/kinds/gk_sweptsurface.h"
#include "kova/surfaces/kinds/gk_torus.h"
#include "kova/surfaces/offset/OffsetSurfaceCallback.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"
#include "support/surface_checks.h"

namespace {

using Pole = KOVABSplineNetDef3D::Pole;
using testing::SizeIs;

// The default span stands for no request, which leaves the choice of the rectangle to the offset.
Gk_BaseSurface3Handle flattened(Gk_OffsetSurface3 const& offset, Gk_Span const& span = {}) {
  return offset.flatten(span, nullptr, nullptr);
}

Gk_OffsetSurface3 offsetOf(std::string const& sample, double distance) {
  return {sampleSurface(sample).make(), distance};
}

/// The largest distance between the points of two surfaces at `parameters`; not a number if any is none.
double gapBetween(Gk_BaseSurface3 const& a, Gk_BaseSurface3 const& b, std::vector<KOVAPoint2D> const& parameters) {
  double largest = 0;
  for (KOVAPoint2D const& uv : parameters) {
    double const gap = a.eval(uv, nullptr).DistanceTo(b.eval(uv, nullptr));
    // Once `largest` is not a number, no later gap compares greater, so it stays that way: gaps of
    // 1, NaN and 5 give NaN. A comparison such as EXPECT_LE then fails.
    if (std::isnan(gap) || gap > largest) largest = gap;
  }
  return largest;
}

std::vector<KOVAPoint2D> nodesOf(KOVABSplineNetDef3D const& net) {
  std::vector<KOVAPoint2D> nodes;
  // Breaks are distinct knot values, so a node appears once whatever the multiplicity of its
  // knots.
  for (Gk_BreakPt const& u : net.uKnots().breaks())
    for (Gk_BreakPt const& v : net.vKnots().breaks()) nodes.emplace_back(u.value, v.value);
  return nodes;
}

/// Expects the flattened `offset` to meet it on a grid over `span`, and to face the same way. Returns its net.
KOVABSplineNetDef3D expectInterpolated(Gk_OffsetSurface3 const& offset, Gk_Span const& span) {
  Gk_BaseSurface3Handle const flat = flattened(offset, span);
  KOVABSplineNetDef3D const net = offset.bspline(span);
  EXPECT_TRUE(net.span().Contains(span));
  // Only the nodes are held to this tolerance, since between them a cubic merely approximates the
  // offset.
  EXPECT_LE(gapBetween(*flat, offset, nodesOf(net)), 1e-12);
  // This is the second break each way. With only two breaks, as along a sweep, it is the far end
  // and not an inner one.
  KOVAPoint2D const inner(net.uKnots().value(1), net.vKnots().value(1));
  EXPECT_GT(frameAt(*flat, inner, 2).normal() * frameAt(offset, inner, 2).normal(), 0.5);
  return net;
}

Gk_BaseSurface3Handle polylineSwept(std::vector<Gk_BreakPt> const& breaks, KOVAPolygonWeight3D const& points,
                                    KOVAPoint3D const& direction = {0, 0, 1}) {
  // At degree 1 the curve needs as many points as the multiplicities of its breaks add up to.
  KOVABSplineDef3D const curve(Gk_Partition(1, breaks, Gk_Def::FuzzKnot), points, false);
  return new Gk_SweptSurface3(KOVABaseCurve3DHandle(new KOVABSCurve3D(curve)), direction);
}

TEST(ExactOffset, HasThePointsAndNormalsOfTheOffset) {
  for (char const* name : {"skew plane", "cylinder", "cone", "sphere", "torus", "apple torus"}) {
    SampleSurface const& sample = sampleSurface(name);
    for (Wrapping const& each : wrappings()) {
      for (double const distance : {0.05, -0.3}) {
        SCOPED_TRACE(testing::Message() << name << ", " << each << ", " << distance);
        Gk_OffsetSurface3 const offset(each.around(sample.make()), distance);
        Gk_BaseSurface3Handle const flat = flattened(offset);
        // The offset of a round surface or a plane is of the same kind, so an exact result and not
        // a net is required.
        EXPECT_EQ(flat->GetGkSurfaceType3(), sample.type);
        EXPECT_TRUE(evaluateAlike(*flat, offset, each.image(sample.span)));

        // The outer offset holds its base by handle, so it gets a clone and not the local
        // `offset`.
        Gk_OffsetSurface3 const outer(wrapping("cross").around(offset.clone()), 0.02);
        EXPECT_TRUE(evaluateAlike(*flattened(outer), outer, wrapping("cross").image(each.image(sample.span))));
      }
    }
  }
}

TEST(ExactOffset, FollowsTheInwardNormalOfALeftHandedSphere) {
  Gk_BaseSurface3Handle const sphere = sampleSurface("sphere").make();
  // The mirror reverses the sphere's handedness and so turns its normal inwards. A positive
  // distance then shrinks the sphere, and adding the distance to the radius would go the wrong
  // way.
  sphere->apply(sampleMirror());
  Gk_OffsetSurface3 const offset(sphere, 0.5);
  EXPECT_TRUE(evaluateAlike(*flattened(offset), offset, sampleSurface("sphere").span));
}

TEST(ExactOffset, KeepsItsPointsWhenItTurnsInsideOut) {
  for (char const* name : {"cylinder", "sphere", "torus"}) {
    SCOPED_TRACE(name);
    // A distance of -2.5 carries the points of a sphere of radius 2 through its centre to 0.5 on
    // the far side. The points must stay where the offset has them, not jump to the nearer side.
    Gk_OffsetSurface3 const inverted = offsetOf(name, -2.5);
    Gk_OffsetSurface3 const ofInverted(inverted.clone(), 0.2);
    // An offset of the flattened surface goes by that surface's own normal. Matching it against
    // its flattened form, as for the nested offset before it, covers bases that have already
    // turned over.
    Gk_OffsetSurface3 const ofFlattened(flattened(inverted), 0.2);
    // The torus is left before its tube crosses the axis.
    std::vector<KOVAPoint2D> const grid = gridOver({{0.2, 2}, {-1, 1}});
    for (Gk_OffsetSurface3 const* offset : {&inverted, &ofInverted, &ofFlattened})
      EXPECT_LE(gapBetween(*flattened(*offset), *offset, grid), 1e-12);
  }
}

TEST(ExactOffset, MovesTheBaseOfAConeThatShrinksToItsApexOrBeyond) {
  for (Wrapping const& each : wrappings()) {
    for (double const baseRadius : {0.0, -1.0}) {
      // Moving a cone by d changes its base radius by d · cos(0.4). From 2, a distance of -2.17
      // leaves 0 and one of -3.26 leaves -1. A wrapping that flips the normal has side() flip the
      // sign back.
      double const distance = each.side() * (baseRadius - 2) / std::cos(0.4);
      Gk_OffsetSurface3 const offset(each.around(sampleSurface("cone").make()), distance);
      EXPECT_TRUE(evaluateAlike(*flattened(offset), offset, each.image({{3, 6}, {0, 6}}))) << each;
    }
  }
}

TEST(ExactOffset, OfAConeWhoseRulingsRunEitherWayFollowsItsNormal) {
  struct Case {
    double cosine, sine, scale, distance;
    Gk_Span span;
  };
  // The last is all but a disc, with the apex 4.7 along the rulings.
  Case const cases[] = {
      {std::cos(0.4), std::sin(0.4), -1, 0.3, {{-1, 2}, {0, 6}}},
      {std::cos(0.4), std::sin(0.4), -2.5, -0.3, {{-1, 0.5}, {0, 6}}},
      {std::cos(0.4), std::sin(0.4), 0.5, -0.3, {{-1, 2}, {0, 6}}},
      {0.000796327, std::sqrt(1 - 0.000796327 * 0.000796327), -1, 3.32, {{0.9, 1.0323529}, {1, 3}}},
  };
  // The radius of 4.67 is used up 12 along the rulings at 0.4 radians, and 4.67 along them for the
  // near disc. The spans stay well short of that, so none of them reaches the apex.
  for (Case const& each : cases) {
    for (Wrapping const& wrap : wrappings()) {
      SCOPED_TRACE(testing::Message() << "scale " << each.scale << ", " << wrap);
      Gk_BaseSurface3Handle const cone =
          new Gk_Cone3({{1, 2, 3}, {4.67076, 0, 0}, {0, 4.67076, 0}}, each.cosine, each.sine, each.scale, false);
      Gk_OffsetSurface3 const offset(wrap.around(cone), each.distance);
      Gk_Span const span = wrap.image(each.span);
      EXPECT_TRUE(evaluateAlike(*offset.flatten(span, nullptr, nullptr), offset, span));
    }
  }
}

TEST(ExactOffset, OfATorusKeepsThePartThatIsMeant) {
  using Kind = Gk_Torus3Def::Kind;
  auto const kindOf = [](double radius, bool isApple, double distance) {
    KOVAGkSurfCallBack reader;
    // The reader is handed the flattened surface by traverse(), and the torus definition is then
    // fetched from it to learn which kind was built.
    flattened({new Gk_Torus3({{}, {5, 0, 0}, {0, 5, 0}}, radius, isApple), distance})->traverse(&reader);
    return reader.get<Gk_Torus3Def>()->type();
  };
  // The spine has radius 5. A tube of 1 grows to 1.5 and stays a ring, or to 5.5 and meets the
  // axis, where the outer part is meant. A lemon keeps a tube larger than 5 and stays a lemon,
  // while an apple of 6 shrinks to 4 and becomes a ring.
  EXPECT_EQ(kindOf(1, false, 0.5), Kind::Ring);
  EXPECT_EQ(kindOf(1, false, 4.5), Kind::Apple);
  EXPECT_EQ(kindOf(6, false, 0.5), Kind::Lemon);
  EXPECT_EQ(kindOf(6, true, -2), Kind::Ring);
}

/// A cone with its base of radius 4 at the origin and a half angle of 45°, whose apex lies at u = −4√2.
Gk_BaseSurface3Handle rightCone() {
  return new Gk_Cone3({{}, {4, 0, 0}, {0, 4, 0}}, std::sqrt(0.5), std::sqrt(0.5), 1, false);
}

/// A torus over a spine of radius 3 whose tube, of radius `minor`, meets the axis at v = ±2.21 or, for a negative one,
/// at v = ±0.93.
Gk_BaseSurface3Handle selfMeetingTorus(double minor, bool isApple = true) {
  // The tube meets the axis where 3 + minor · cos(v) = 0. That is cos(v) = -0.6 for a tube of 5,
  // and cos(v) = 0.6 for one of -5.
  return new Gk_Torus3({{}, {3, 0, 0}, {0, 3, 0}}, minor, isApple);
}

/// A sphere of radius 2 at (1, 2, 3), whose latitude v turns it inside out beyond the poles at v = ±π/2.
Gk_BaseSurface3Handle sphere() { return new Gk_Ellipsoid3({{1, 2, 3}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}}); }

/// The same surface with its axes in the other order.
Gk_BaseSurface3Handle leftHanded(Gk_BaseSurface3Handle const& sphere) {
  // The cast to a reference throws if the surface is not an ellipsoid, so a wrong argument cannot
  // pass unnoticed. Swapping two axes keeps the points of the sphere as a whole but reverses its
  // normal.
  auto const& ellipsoid = dynamic_cast<Gk_Ellipsoid3 const&>(*sphere);
  return new Gk_Ellipsoid3({ellipsoid.center(), ellipsoid.yAxis(), ellipsoid.xAxis(), ellipsoid.zAxis()});
}

TEST(ExactOffset, TurnsToTheOtherSideBeyondTheApexAndBetweenThePoles) {
  // A function makes the surface anew for each wrapping, so no case works on a surface that
  // another one has wrapped.
  struct Case {
    std::function<Gk_BaseSurface3Handle()> make;
    Gk_Span span;
  };
  Case const cases[] = {
      {rightCone, {{-9, -7}, {0, 6}}},
      {rightCone, {{-20, -7}, {-1, 2}}},
      {rightCone, {{-5, 1}, {-1, 2}}},
      {[] { return selfMeetingTorus(5); }, {{0, 6}, {2.5, 3.1}}},
      {[] { return selfMeetingTorus(5); }, {{0, 6}, {2.5 + 2 * pi, 3.1 + 2 * pi}}},
      {[] { return selfMeetingTorus(5); }, {{0, 6}, {-2, 2}}},
      {[] { return selfMeetingTorus(-5); }, {{0, 6}, {-0.5, 0.5}}},
      {[] { return selfMeetingTorus(-5); }, {{0, 6}, {1, 5}}},
      {sphere, {{0, 6}, {2.5, 4.6}}},
      {sphere, {{0, 6}, {-1.5, 1.5}}},
      {sphere, {{-1, 2}, {-4.6, -2}}},
      {[] { return leftHanded(sphere()); }, {{0, 6}, {2.5, 4.6}}},
      // Spans shorter than the knot tolerance lie on one sheet all the same.
      {rightCone, {{-8, -8 + 5e-11}, {0, 6}}},
      {[] { return selfMeetingTorus(5); }, {{0, 6}, {2.8, 2.8 + 5e-11}}},
      {sphere, {{0, 6}, {3, 3 + 5e-11}}},
  };
  // Past the apex or a pole the radius changes sign and the normal swaps sides. On the cone the
  // radius is 4 - 9 · 0.707 = -2.4 at u = -9 but still 0.46 at u = -5. Which exact surface fits
  // therefore depends on the span, and a torus span moved by 2π must give the same sheet.
  for (Case const& each : cases) {
    for (Wrapping const& wrapped : wrappings()) {
      SCOPED_TRACE(testing::Message() << each.span[0] << " " << each.span[1] << ", " << wrapped);
      Gk_OffsetSurface3 const offset(wrapped.around(each.make()), 0.5);
      Gk_Span const span = wrapped.image(each.span);
      EXPECT_TRUE(evaluateAlike(*flattened(offset, span), offset, span));
    }
  }
  // Without a span, a lemon is offset between its poles.
  Gk_OffsetSurface3 const lemon(selfMeetingTorus(5, false), 0.5);
  // The lemon's own part runs from v = 2.21 to 2π - 2.21 = 4.07, and the compared span lies within
  // it.
  EXPECT_TRUE(evaluateAlike(*flattened(lemon), lemon, {{0, 6}, {2.5, 3.1}}));
}

TEST(ExactOffset, IsNoneAcrossTheApexOrThePoles) {
  struct Case {
    std::function<Gk_BaseSurface3Handle()> make;
    Gk_Span span;
  };
  Case const cases[] = {
      {rightCone, {{-9, 0}, {0, 6}}},
      {[] { return selfMeetingTorus(5); }, {{0, 6}, {2, 3}}},
      {[] { return selfMeetingTorus(5); }, {{0, 6}, {-2.5, -2}}},
      {[] { return selfMeetingTorus(5); }, {{0, 1}, {0, 7}}},
      {[] { return selfMeetingTorus(-5); }, {{0, 6}, {0.5, 1}}},
      {sphere, {{0, 6}, {0.02, 2.39}}},
      {sphere, {{0, 6}, {-2, -1}}},
  };
  // Each span holds a place where the normal swaps sides: -5.66 on the cone, ±2.21 or 0.93 on the
  // tori and ±π/2 on the sphere. No single surface of the same kind can follow the offset across
  // it, so both conversions must come back empty.
  for (Case const& each : cases) {
    for (Wrapping const& wrapped : wrappings()) {
      SCOPED_TRACE(testing::Message() << each.span[0] << " " << each.span[1] << ", " << wrapped);
      Gk_OffsetSurface3 const offset(wrapped.around(each.make()), 0.5);
      Gk_Span const span = wrapped.image(each.span);
      EXPECT_FALSE(flattened(offset, span).IsValid());
      EXPECT_EQ(offset.bspline(span).uSize(), 0);
    }
  }
}

TEST(ExactOffset, ReportsWhatIsNotRoundAndGoesOn) {
  // Such a base is reported once, but a surface is still given: the report does not stop the
  // conversion.
  for (char const* name : {"ellipsoid", "elliptic cone"})
    EXPECT_THAT(reportsOf([&] { EXPECT_TRUE(flattened(offsetOf(name, 0.1)).IsValid()); }), SizeIs(1)) << name;
}

TEST(FlattenedOffset, IsEmptyWhereThereIsNoSurfaceToGive) {
  // The cylinder has radius 2, so this distance shrinks it to its axis, which is no surface.
  EXPECT_FALSE(flattened(offsetOf("cylinder", -2)).IsValid());
  // The line is unbounded and no span is asked for, so there is no finite rectangle to lay a grid
  // on.
  EXPECT_FALSE(flattened(offsetOf("spun line", 0.1)).IsValid());
  EXPECT_FALSE(flattened(offsetOf("elliptic torus", 0.1), {{0, 1}, {notANumber, 1}}).IsValid());
  EXPECT_FALSE(flattened({new Gk_BSSurface3(Gk_BSSurface3Def()), 0.1}).IsValid());
  EXPECT_FALSE(flattened({new KOVAConstRadiusRBBlend(), 0.1}).IsValid());
  EXPECT_EQ(offsetOf("cylinder", -2).bspline({{0, 1}, {0, 1}}).uSize(), 0);

  // These two give nothing either, but must also say so in exactly one report.
  for (Gk_OffsetSurface3 const& reported :
       {offsetOf("stereographic sphere", 0.1), Gk_OffsetSurface3(offsetOf("spun line", 0.1).clone(), 0.1)})
    EXPECT_THAT(reportsOf([&] { EXPECT_FALSE(flattened(reported).IsValid()); }), SizeIs(1));
}

TEST(FlattenedOffset, IsEmptyWhereTheOffsetOverflowsOnItsGrid) {
  // Along an extrusion whose direction is longer than 1, the points at the far end of this span overflow, and so do
  // those of offsets of offsets of it, whose grids take in the middles too.
  KOVAPolygonWeight3D const points{{{-2.52, -2.519, 5.04}, 1, true}, {{-2.5204, -2.5184, 5.0405}, 1, true}};
  Gk_BaseSurface3Handle const swept =
      polylineSwept({{-0.0023, 1}, {0.0007, 1}}, points, {10.67985979021983, 8.0367899631918593, 9.58335024658831});
  Gk_Span const span({0, 0}, {-std::numeric_limits<double>::max(), -1e-160});
  Gk_OffsetSurface3 const once(swept, -6.3);
  // This confirms the premise: the far end of v is about -1.8e308, and multiplied by a direction
  // longer than 1 it exceeds the largest double.
  EXPECT_FALSE(std::isfinite(once.eval({0, span[1].low()}, nullptr).Length()));
  EXPECT_FALSE(flattened(once, span).IsValid());
  EXPECT_EQ(once.bspline(span).uSize(), 0);
  // Where it does not overflow, it is flattened as ever.
  expectInterpolated(once, {{-0.0023, 0.0007}, {-1e3, 1e3}});

  // Each offset inside another reports that it gives nothing.
  Gk_OffsetSurface3 const thrice(new Gk_OffsetSurface3(new Gk_OffsetSurface3(swept, -6.3), -0.1), -7.5e9);
  // Of the three offsets, two lie inside another, hence two reports.
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(thrice.bspline(span).uSize(), 0); }), SizeIs(2));
  // On a moderate span the same nested offsets do give a net, so the empty one above is due to the
  // overflow and not to the nesting.
  EXPECT_GT(thrice.bspline({{-0.0023, 0.0007}, {-1e3, 1e3}}).uSize(), 0);
}

TEST(FlattenedOffset, GivesTheNetAndTheRecordOfItsConversion) {
  Gk_OffsetSurface3 const offset(wrapping("reversed cross").around(sampleSurface("skew plane").make()), 0.5);
  Gk_Span const span({1, 2}, {-3, 4});
  Gk_SurfApproxInfoHandle record;
  // A cubic net reproduces a plane exactly, so the comparison can use a grid over the span and not
  // just the nodes.
  EXPECT_LE(gapBetween(Gk_BSSurface3(offset.bspline(span, nullptr, &record)), offset, gridOver(span)), 1e-12);
  EXPECT_TRUE(record->getSpan().IsSameAs(span, 1e-12));
  offset.flatten(span, nullptr, &record);
  // A plane is flattened without an approximating net, so the handle is cleared and the record of
  // the earlier bspline() call does not linger.
  EXPECT_FALSE(record.IsValid());
}

TEST(InterpolatedOffset, MeetsTheOffsetOnTheGridOfItsKind) {
  struct Case {
    char const* name;
    int uCount, vCount;
  };
  for (Case const& row : {Case{"spun line", 3, 21}, Case{"spun negated ellipse", 21, 21},
                          Case{"spun negated spline", 5, 21}, Case{"swept line", 3, 2}, Case{"swept circle", 21, 2},
                          Case{"swept negated spline", 5, 2}, Case{"elliptic torus", 21, 21}}) {
    for (Wrapping const& each : wrappings()) {
      SCOPED_TRACE(row.name + (", " + each.name));
      Gk_OffsetSurface3 const offset(each.around(sampleSurface(row.name).make()), 0.05);
      Gk_Span const span = each.image(sampleSurface(row.name).span);
      // `first` is the direction of the net along which the surface's own u runs; a crossing
      // wrapper swaps the two.
      int const first = each.map.isCross() ? 1 : 0;
      KOVABSplineNetDef3D const net = expectInterpolated(offset, span);
      // A break count of 21 means 20 spans, and a straight sweep needs only its two ends.
      EXPECT_EQ(net.knotsAlong(first).breakCount(), row.uCount);
      EXPECT_EQ(net.knotsAlong(1 - first).breakCount(), row.vCount);

      Gk_OffsetSurface3 const outer(wrapping("cross").around(offset.clone()), 0.02);
      KOVABSplineNetDef3D const finer = expectInterpolated(outer, wrapping("cross").image(span));
      // An offset of an offset also takes the middles of the inner grid's spans: 3 breaks become
      // 5, and 21 become 41. The extra crossing moves the surface's u to the other direction.
      EXPECT_EQ(finer.knotsAlong(1 - first).breakCount(), 2 * row.uCount - 1);
    }
  }
}

TEST(InterpolatedOffset, CoversJustTheDomainOfEveryKnotForm) {
  for (NetForm const& form : netForms()) {
    for (Wrapping const& each : {wrapping("identity"), wrapping("reversed turning")}) {
      SCOPED_TRACE(testing::Message() << form << ", " << each);
      Gk_OffsetSurface3 const offset(each.around(new Gk_BSSurface3(form.net())), 0.01);
      KOVABSplineNetDef3D const net = offset.bspline(Gk_Span());
      // With no span given, the net must cover the base's own domain as the wrapper maps it, no
      // more and no less, whatever extra knots the form carries beyond it.
      EXPECT_TRUE(net.span().IsSameAs(each.image(form.net().span()), 1e-12));
      EXPECT_LE(gapBetween(Gk_BSSurface3(net), offset, nodesOf(net)), 1e-12);
      // At the corner that a clamped seam has, the offset gapes.
      auto const closes = [](KnotForm const& knots) { return knots.periodic && !knots.knots().isClamped(true); };
      // A periodic base with an unclamped seam yields a periodic net. Which direction to ask about
      // follows the wrapper's crossing.
      EXPECT_EQ(net.isPeriodicAlong(each.map.isCross() ? 1 : 0), closes(form.u));
      EXPECT_EQ(net.isPeriodicAlong(each.map.isCross() ? 0 : 1), closes(form.v));
    }
  }
}

TEST(InterpolatedOffset, TakesTheSurfacesOwnRectangleWhenNoneIsAskedFor) {
  Gk_Domain const turn(0, KOVA2PI);
  KOVABaseCurve3DHandle const line = new KOVALine3D({2, 0, 0}, {0, 0, 1});
  Gk_BaseSurface3Handle const tube = new Gk_SpunSurface3(line, {}, {0, 0, 1}, {1, 0, 0}, {1, 3});
  Wrapping const& each = wrapping("turning");
  // The spun line is bounded in u by its domain and gets a full turn in v. The swept circle gets
  // its full period in u and, being unbounded in v, one length of its direction.
  for (auto const& [surface, span] :
       {std::pair(tube, Gk_Span({1, 3}, turn)), std::pair(sampleSurface("spun circle").make(), Gk_Span(turn, turn)),
        std::pair(sampleSurface("swept circle").make(), Gk_Span(turn, {0, 1}))}) {
    EXPECT_TRUE(
        Gk_OffsetSurface3(each.around(surface), 0.1).bspline(Gk_Span()).span().IsSameAs(each.image(span), 1e-12));
  }
}

TEST(InterpolatedOffset, FollowsACircleClosely) {
  KOVABaseCurve3DHandle const circle = new KOVAEllipse3D({}, {1, 0, 0}, {0, 1, 0});
  Gk_BaseSurface3Handle const flat = flattened({new Gk_SweptSurface3(circle, {0, 0, 1}), 0.5});
  // The unit circle offset by 0.5 has radius 1.5. The net has 20 spans over the turn, so ten steps
  // fall into each span, and i below 10 or above 190 picks the first and the last.
  for (int i = 0; i <= 200; ++i) {
    // The first and the last of the 20 spans have an estimated tangent.
    double const tolerance = 1.5 * (i < 10 || i > 190 ? 2.5e-4 : 3e-5);
    EXPECT_NEAR(flat->eval({KOVA2PI * i / 200, 0}, nullptr).Length(), 1.5, tolerance) << i;
  }
}

TEST(InterpolatedOffset, MovesThePolesOfADomeByTheDistance) {
  for (Wrapping const& each : wrappings()) {
    // The second profile crosses the axis by a rounding error of a file, which turns the normal over at the poles.
    for (double const miss : {0.0, -1e-9}) {
      SCOPED_TRACE(testing::Message() << each << ", " << miss);
      // The arc starts at the top of the axis, at u = 0, and ends at the bottom, at u = π, so both
      // ends of u are poles. A miss of -1e-9 shifts it just across the axis.
      KOVABaseCurve3DHandle const arc = new KOVAEllipse3D({miss, 0, 0}, {0, 0, 1}, {1, 0, 0});
      Gk_BaseSurface3Handle const ball = new Gk_SpunSurface3(arc, {}, {0, 0, 1}, {1, 0, 0}, {0, Gk_Def::KOVAPI});
      // The distances add up along the outward normal: 1 + 0.2 + 0.3 = 1.5. The inner offset keeps
      // its sign, while the outer one is multiplied by side() to undo a flip by the wrapper.
      Gk_OffsetSurface3 const offset(each.around(new Gk_OffsetSurface3(ball, 0.2)), each.side() * 0.3);
      KOVABSplineNetDef3D const net = offset.bspline(Gk_Span());
      EXPECT_EQ(net.poleAlong(each.map.isCross() ? 1 : 0), Pole::Both);
      // At the poles too the net must lie 1.5 from the origin. The tolerance of 1e-8 leaves room
      // for the miss of 1e-9.
      for (KOVAPoint2D const& uv : nodesOf(net)) ASSERT_NEAR(net.eval(uv).GetCoords().Length(), 1.5, 1e-8);
    }
  }
}

TEST(InterpolatedOffset, StaysCloseBesideASliverOfKnots) {
  KOVAPolygonWeight3D const points{
      {{0, 0, 0}, 1, true}, {{1, 0, 0}, 1, true}, {{2, 0, 0}, 1, true}, {{3, 0, 0}, 1, true}};
  // Within the sliver of 2e-8 the polyline runs a full unit, a speed of 5e7 against 1 on the spans
  // beside it. Such a slope must not leak into the neighbouring spans, so points between the nodes
  // are checked as well.
  Gk_OffsetSurface3 const offset(polylineSwept({{0, 1}, {1, 1}, {1 + 2e-8, 1}, {2, 1}}, points), 0.1);
  EXPECT_LE(gapBetween(*flattened(offset), offset, randomParameters({{0, 2}, {0, 1}}, 50)), 1e-6);
}

TEST(OffsetNet, ReproducesAPlaneOnAnyUsableGrid) {
  Gk_OffsetSurface3 const offset = offsetOf("skew plane", 0.5);
  OffsetSurfaceCallback const visitor(offset, {}, 0, {});
  // The values 0.3 and 0.3 + 1e-11 are closer than the knot tolerance and count as one. Inner
  // knots are double, so the cubic pieces join with a continuous first derivative.
  KOVABSplineNetDef3D const net = visitor.getBSpline({0, 0.3, 0.3 + 1e-11, 1}, {0, 1});
  EXPECT_EQ(breaksOf(net.uKnots()), "0*3 0.3*2 1*3");
  EXPECT_EQ(breaksOf(net.vKnots()), "0*3 1*3");
  EXPECT_LE(gapBetween(Gk_BSSurface3(net), offset, gridOver(net.span())), 1e-12);

  // Unusable are an empty list, one whose two values merge into a single one, and one that runs
  // backwards. Each gives an empty net.
  for (KOVADynamicArray<double> const& values : {KOVADynamicArray<double>(), {1.0, 1 + 1e-11}, {1.0, 0.0}})
    EXPECT_EQ(visitor.getBSpline(values, {0, 1}).uSize(), 0);
}

TEST(OffsetNet, HasTheOffsetsDerivativesInsideAndThoseOfParabolasAtTheEnds) {
  Gk_OffsetSurface3 const offset = offsetOf("elliptic torus", 0.1);
  // The first three u values are 0.2 apart and the last three v values 0.3 apart, so the parabolas
  // checked below run through evenly spaced points, although the grid as a whole is uneven.
  Gk_BSSurface3 const flat(OffsetSurfaceCallback(offset, {}, 0, {}).getBSpline({0, 0.2, 0.4, 1}, {0, 0.7, 1, 1.3}));
  for (KOVAPoint2D const& uv : {KOVAPoint2D(0.2, 0.7), KOVAPoint2D(0.4, 1)})
    for (auto const& [i, j] : {std::pair(1, 0), std::pair(0, 1), std::pair(1, 1)})
      EXPECT_THAT(frameAt(flat, uv, 3).elem(i, j), IsNear(frameAt(offset, uv, 3).elem(i, j), 1e-11)) << uv << i << j;

  // The slope at `end` of the parabola through the offset's points there and one and two `step`s before.
  auto const slopeAt = [&](KOVAPoint2D const& end, KOVAPoint2D const& step) {
    auto const point = [&](double steps) { return offset.eval(end - step * steps, nullptr); };
    // One component of `step` is zero, so the sum is the signed step. At the low end the step is
    // -0.2, and end - step · 1 lies at 0.2, inside the surface. Dividing by -0.2 still gives the
    // slope in the direction of rising u.
    return (1.5 * point(0) - 2.0 * point(1) + 0.5 * point(2)) / (step[0] + step[1]);
  };
  EXPECT_THAT(frameAt(flat, {0, 0.7}, 2).elem(1, 0), IsNear(slopeAt({0, 0.7}, {-0.2, 0}), 1e-11));
  EXPECT_THAT(frameAt(flat, {0.4, 1.3}, 2).elem(0, 1), IsNear(slopeAt({0.4, 1.3}, {0, 0.3}), 1e-11));
}

/// Pu × Pv.
KOVAPoint3D areaAt(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv) {
  // The direction of this product is the normal, and its length shrinks to zero where the surface
  // has none, as on a pole.
  Gk_Flat3 const frame = frameAt(surface, uv, 2);
  return cross(frame.elem(1, 0), frame.elem(0, 1));
}

/// A thousandth of the step from a node on the boundary of `net` to its inner neighbour, but beyond the knot
/// tolerance, within which evaluation takes a parameter for the boundary itself; zero for an inner node.
KOVAPoint2D nudgeInwards(KOVABSplineNetDef3D const& net, KOVAPoint2D const& node) {
  auto const shareOf = [](double width) { return std::max(1e-3 * width, 2 * Gk_Def::FuzzKnot); };
  KOVAPoint2D step;
  for (int const axis : {0, 1}) {
    Gk_Partition const& knots = net.knotsAlong(axis);
    int const last = knots.breakCount() - 1;
    // Exact comparison works because the nodes are taken from the same breaks. A low end steps up
    // and a high end steps down, and at a corner both components are set, so the step goes
    // diagonally inwards.
    if (node[axis] == knots.value(0)) step[axis] = shareOf(knots.value(1) - node[axis]);
    if (node[axis] == knots.value(last)) step[axis] = -shareOf(node[axis] - knots.value(last - 1));
  }
  return step;
}

/// Whether `net` has the point of `offset` at `node`. Where the boundary has no normal of its own, as on a pole or at a
/// corner whose edges touch, it is to follow the normal beside the node instead, provided that this has settled.
testing::AssertionResult meetsAt(KOVABSplineNetDef3D const& net, Gk_OffsetSurface3 const& offset,
                                 KOVAPoint2D const& node, double tolerance) {
  Gk_BaseSurface3 const& reference = *offset.ReferenceSurface();
  KOVAPoint2D const nudge = nudgeInwards(net, node);
  double const area = areaAt(reference, node).Length();
  KOVAPoint3D const beside = areaAt(reference, node + nudge);

  KOVAPoint3D expected = offset.eval(node, nullptr);
  // An inner node has no nudge and must meet the offset's own point. On the boundary the normal
  // counts as lost if the area is negligible or at most a tenth of that beside it.
  if (nudge != KOVAPoint2D() && area <= std::max(Gk_Def::FuzzReal, 0.1 * beside.Length())) {
    // Near a simple pole the area grows in proportion to the distance, so twice the nudge should
    // give twice the area within 1 %. The strict comparison also fails when `beside` is zero,
    // which keeps the division below from being reached.
    bool const isSettled = area <= 1e-3 * beside.Length() &&
                           areaAt(reference, node + 2 * nudge).DistanceTo(2 * beside) < 0.01 * beside.Length();
    expected = reference.eval(node, nullptr);
    if (isSettled) expected += offset.distance() / beside.Length() * beside;
    // With a settled normal the net may stray by 5 % of the distance. Without one, the base point
    // is expected and the net may lie a full distance away in any direction. This relies on a
    // positive distance, which the corpus test passes.
    tolerance += (isSettled ? 0.05 : 1) * offset.distance();
  }
  double const gap = net.eval(node).GetCoords().DistanceTo(expected);
  // A gap that is not a number fails this comparison and so ends as a failure.
  if (gap <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "at " << node << " the net is off by " << gap << ", not within " << tolerance;
}

using CorpusFlattenedOffset = CorpusTest;

TEST_F(CorpusFlattenedOffset, MeetsTheOffsetOnItsGridAndStaysNearTheModel) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    KOVABSplineNetDef3D const source = definitionOf(record);
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(source), 1e-3 * record.radius);
    KOVABSplineNetDef3D const net = offset.bspline(source.span());
    ASSERT_TRUE(net.span().IsSameAs(source.span(), Gk_Def::FuzzKnot));
    EXPECT_FALSE(net.isURational() || net.isVRational());

    // A control point strays when it lies far from the origin, or far from the model, which can itself lie far away.
    KOVAPoint3D const centre(record.centre[0], record.centre[1], record.centre[2]);
    int strays = 0;
    for (KOVAPolygonWeight3D const& row : net.controlNet()) {
      for (KOVAWeightPoint3D const& point : row) {
        KOVAPoint3D const at = point.GetCoords();
        // Both bounds must hold for a point not to count. A coordinate that is not a number makes
        // the comparisons false and is counted as a stray too.
        strays += at.Length() <= 10 * record.size && at.DistanceTo(centre) <= 10 * record.radius ? 0 : 1;
      }
    }
    EXPECT_EQ(strays, 0);
    // The assertion stops the test at the first node that is off, so one bad surface does not
    // flood the output.
    for (KOVAPoint2D const& node : nodesOf(net)) ASSERT_TRUE(meetsAt(net, offset, node, 1e-9 * record.size));
  }
}

}  // namespace
