// The surfaces that present another one: the oriented wrapper and the bounded surface.

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/gk_surfacecallback.h"
#include "kova/surfaces/kinds/gk_plane.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "support/allocations.h"
#include "support/cox_de_boor.h"
#include "support/nets.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"
#include "support/surface_checks.h"

namespace {

using testing::Optional;
using testing::SizeIs;

/// Runs `law(wrapping, wrapper, span)` for every wrapping of a sample; `span` is in the sample's parameters.
template <class Law>
void forEveryWrapping(std::string const& name, Law const& law) {
  for (Wrapping const& each : wrappings()) {
    SCOPED_TRACE(name + ", " + each.name);
    law(each, *each.around(sampleSurface(name).make()), sampleSurface(name).span);
  }
}

TEST(SurfaceWrapper, EvaluatesAndInvertsUnderItsMapAndOrientation) {
  for (char const* name : {"B-spline", "elliptic cone"}) {
    forEveryWrapping(name, [](Wrapping const& each, Gk_Surface3 const& wrapper, Gk_Span const& span) {
      Gk_Flat3 reused(3);
      for (KOVAPoint2D const& inner : randomParameters(span, 4)) {
        Gk_Flat3 const expected = frameAt(*wrapper.surface(), inner, 2);
        KOVAPoint2D const uv = each.map.apply(inner);
        EXPECT_THAT(wrapper.eval(uv, &reused), IsNear(expected.elem(0, 0), 1e-12));
        EXPECT_THAT(reused.normal(), IsNear(each.side() * expected.normal(), 1e-12));
        EXPECT_EQ(reused.normal() * cross(reused.elem(1, 0), reused.elem(0, 1)) > 0, each.forward);
        EXPECT_TRUE(hasTrueDerivatives(wrapper, uv, 2, 1e-8));
        EXPECT_EQ(frameAt(wrapper, uv, 1).normal(), KOVAPoint3D());
        EXPECT_EQ(allocationsOf([&] { wrapper.eval(uv, &reused); }), 0);

        KOVAPoint3D const du = reused.elem(1, 0);
        EXPECT_THAT(wrapper.eval(wrapper.invert(expected.elem(0, 0), &reused), nullptr),
                    IsNear(expected.elem(0, 0), 1e-9));
        EXPECT_THAT(reused.elem(1, 0), IsNear(du, 1e-9));
        EXPECT_THAT(reused.normal(), IsNear(each.side() * expected.normal(), 1e-9));
      }
    });
  }
}

TEST(SurfaceWrapper, GivesTheLargestParametersWhereItsMapOverflows) {
  // The plane's foot lies at u = 1e300, v = -1e300; the wrapper's parameters would lie at 1e310 and beyond.
  Gk_Surface3Handle const wrapper =
      Gk_Surface3::Create(new Gk_Plane3({}, {0, 0, 1}), true, {Gk_LinMapExt(1e10, 0, 0), Gk_LinMapExt(0, -1e12, 0)});
  Gk_Flat3 frame(2);
  KOVAPoint2D const found = wrapper->invert({1e300, -1e300, 1}, &frame);
  double const largest = std::numeric_limits<double>::max();
  EXPECT_TRUE(std::abs(found[0]) == largest && std::abs(found[1]) == largest) << found;
  EXPECT_EQ(frame.elem(0, 0), wrapper->eval(found, nullptr));
}

TEST(SurfaceWrapper, ItsNetEvaluatesLikeItAndLeavesItAlone) {
  for (char const* name : {"B-spline", "skew plane"}) {
    forEveryWrapping(name, [&](Wrapping const& each, Gk_Surface3 const& wrapper, Gk_Span const& inner) {
      Gk_Span const span = each.image(inner);
      Gk_SurfApproxInfoHandle record;
      KOVABSplineNetDef3D const net = wrapper.bspline(span, nullptr, &record);
      for (KOVAPoint2D const& uv : gridOver(span, 3))
        EXPECT_THAT(oracle::point(net, uv), IsNear(wrapper.eval(uv, nullptr), 1e-12));
      EXPECT_TRUE(net.span().IsSameAs(span, 1e-12));
      EXPECT_TRUE(record->getSpan().IsSameAs(span, 1e-12));
      EXPECT_TRUE(record->getOriginalSpan().IsSameAs(span, 1e-12));
      EXPECT_TRUE(evaluateAlike(*wrapper.surface(), *sampleSurface(name).make(), inner, 0));
      EXPECT_THAT(reportsOf([&] { EXPECT_EQ(wrapper.bspline(nullptr, nullptr).uSize(), 0); }), SizeIs(1));
    });
  }
}

TEST(SurfaceWrapper, MapsPeriodsAndPolesAndLeavesAnOpenDirectionOpen) {
  forEveryWrapping("cone", [](Wrapping const& each, Gk_Surface3 const& wrapper, Gk_Span const&) {
    int const round = each.map.isCross() ? 0 : 1;
    Gk_Span const ranges(wrapper.uPrincipalRange(), wrapper.vPrincipalRange());
    Gk_Domain const turn = each.image({{0, 0}, {0, KOVA2PI}})[round];
    EXPECT_THAT(ranges[round], RunsFromTo(turn.low(), turn.high()));
    EXPECT_TRUE(ranges[1 - round].isUnbounded());

    ASSERT_EQ(wrapper.getPoles().size(), 1);
    Gk_SurfacePole const apex = wrapper.getPoles()[0];
    KOVAPoint2D const middle = (apex.start() + apex.end()) / 2;
    EXPECT_EQ(apex.isAlongU(), round == 0);
    EXPECT_TRUE(apex.isElement(middle, {1e-9, 1e-9}));
    EXPECT_THAT(wrapper.eval(middle, nullptr), IsNear(apex.pole(), 1e-12));
  });
}

TEST(SurfaceWrapper, SnapsAtItsOwnParameters) {
  forEveryWrapping("B-spline", [](Wrapping const& each, Gk_Surface3& wrapper, Gk_Span const& span) {
    KOVAPoint2D const place = randomParameters(each.image(span), 1)[0];
    KOVAPoint2D uv = place;
    EXPECT_TRUE(wrapper.snapToPoint({1, 2, 3}, uv));
    EXPECT_EQ(uv, place);
    EXPECT_THAT(wrapper.eval(uv, nullptr), IsNear(KOVAPoint3D(1, 2, 3), 1e-12));
  });
}

TEST(SurfaceWrapper, AVisitorGathersNestedMapsFromTheInsideOut) {
  Wrapping const& inner = wrapping("reversed cross");
  for (Wrapping const& outer : wrappings()) {
    Gk_Surface3Handle const nested = outer.around(inner.around(sampleSurface("plane").make())->clone());
    Gk_SurfaceType3Callback visitor;
    nested->traverse(nullptr);
    nested->traverse(&visitor);
    EXPECT_EQ(visitor.sense(), !outer.forward) << outer;
    EXPECT_THAT(visitor.map().apply({1, 2}), IsNear(outer.map.apply(inner.map.apply({1, 2})), 1e-14)) << outer;
  }
}

TEST(SurfaceWrapper, DumpsItsOrientationAndReportsItsMap) {
  Gk_Surface3Handle const wrapper = wrapping("reversed identity").around(sampleSurface("plane").make());
  std::string text;
  EXPECT_THAT(reportsOf([&] { text = textOf([&](auto& out) { wrapper->dump(out); }); }), SizeIs(1));
  EXPECT_EQ(text, "#Forward :false\n" + textOf([&](auto& out) { wrapper->surface()->dump(out); }));
}

/// Where the snapper of `surface`, under the default policy, puts `point`; nothing where it leaves it or there is none.
std::optional<KOVAPoint3D> snappedBy(Gk_BaseSurface3 const& surface, KOVAPoint3D point) {
  std::unique_ptr<KOVASnapper3D> const snapper(surface.getSnapper());
  KOVASnapController3D policy;
  if (!snapper) return std::nullopt;
  snapper->setCntl(&policy);
  if (!snapper->snapPoint(&point)) return std::nullopt;
  return point;
}

TEST(Presenters, HandOutTheSnapperOfTheSurfaceThatTheyPresent) {
  SampleSurface const& sample = sampleSurface("skew plane");
  Gk_BaseSurface3Handle const plane = sample.make();
  Gk_Surface3Handle const wrapper = wrapping("reversed cross").around(plane);
  Gk_BoundedSurface3 const bounded(plane, sample.span);
  Gk_OffsetSurface3 const offset(plane, 0.5);
  // Above the plane's point at (0.5, 1): a hair is close enough to snap, ten are not.
  double const hair = 3e-7;
  KOVAPoint3D const onPlane = samplePoint(1.7, 0.5, 0);
  Gk_BaseSurface3 const* const presenters[] = {wrapper.get(), &bounded, &offset};
  for (Gk_BaseSurface3 const* presenter : presenters) {
    EXPECT_THAT(snappedBy(*presenter, samplePoint(1.7, 0.5, hair)), Optional(IsNear(onPlane, 1e-12)));
    EXPECT_EQ(snappedBy(*presenter, samplePoint(1.7, 0.5, 10 * hair)), std::nullopt);
  }
  // The offset's snapper is that of its reference, which knows nothing of the offset's own points.
  for (double const side : {-0.5, 0.5}) EXPECT_EQ(snappedBy(offset, samplePoint(1.7, 0.5, side + hair)), std::nullopt);

  Gk_Surface3Handle const spline = wrapping("identity").around(sampleSurface("B-spline").make());
  EXPECT_EQ(std::unique_ptr<KOVASnapper3D>(spline->getSnapper()), nullptr);
  EXPECT_EQ(std::unique_ptr<KOVASnapper3D>(Gk_BoundedSurface3(spline, {}).getSnapper()), nullptr);
  EXPECT_EQ(std::unique_ptr<KOVASnapper3D>(Gk_OffsetSurface3(spline, 0.5).getSnapper()), nullptr);
}

TEST(SurfaceRegistry, HoldsTheFirstWrapperOfASurfaceWhileItLives) {
  Gk_BaseSurface3Handle const surface = sampleSurface("plane").make();
  unsigned long const identifier = surface->GetPersistentIdentifier();
  EXPECT_EQ(Gk_Surface3::Get(identifier), nullptr);
  {
    Gk_Surface3Handle const first = wrapping("reversed cross").around(surface);
    EXPECT_EQ(wrapping("identity").around(surface), first);
    EXPECT_EQ(wrapping("identity").around(first), first);
    EXPECT_FALSE(first->isForward());
    EXPECT_EQ(Gk_Surface3::Get(identifier), first.get());
  }
  EXPECT_EQ(Gk_Surface3::Get(identifier), nullptr);
}

TEST(SurfaceRegistry, KnowsCopiesButNotClones) {
  forEveryWrapping("torus", [](Wrapping const& each, Gk_Surface3 const& wrapper, Gk_Span const& span) {
    Gk_Surface3Handle const copy = wrapper.Copy();
    Gk_BaseSurface3Handle clone = wrapper.clone();
    EXPECT_TRUE(evaluateAlike(*copy, wrapper, each.image(span), 0));
    EXPECT_TRUE(evaluateAlike(*clone, wrapper, each.image(span), 0));
    EXPECT_NE(copy.get(), &wrapper);
    EXPECT_EQ(Gk_Surface3::Get(copy->GetPersistentIdentifier()), copy.get());
    EXPECT_EQ(Gk_Surface3::Get(clone->GetPersistentIdentifier()), nullptr);

    // The unregistered wrapper dies, and must leave the entry of its surface's other wrapper.
    Gk_Surface3Handle const second = each.around(dynamic_cast<Gk_Surface3 const&>(*clone).surface());
    clone = nullptr;
    EXPECT_EQ(Gk_Surface3::Get(second->GetPersistentIdentifier()), second.get());
  });
}

TEST(SurfaceRegistry, WhatCannotBeClonedGivesTheEmptyHandle) {
  Gk_Surface3Handle const sphere = wrapping("identity").around(sampleSurface("stereographic sphere").make());
  reportsOf([&] {
    EXPECT_FALSE(sphere->Copy().IsValid());
    EXPECT_FALSE(sphere->clone().IsValid());
    EXPECT_FALSE(Gk_OffsetSurface3(sphere, 1).clone().IsValid());
  });
}

TEST(BoundedSurface, FoldsAnAngleIntoItsSpanBeforeItClamps) {
  struct Row {
    Gk_Domain bounds;
    KOVAPoint2D onCylinder;
    KOVAPoint2D expected;
  };
  Gk_BaseSurface3Handle const cylinder = sampleSurface("cylinder").make();
  for (Row const& row : std::vector<Row>{{{0, KOVA2PI}, {0.5, 4.7}, {0.5, 4.7}},
                                         {{-3, 3}, {0.5, -2}, {0.5, -2}},
                                         {{13, 15}, {0.5, 14}, {0.5, 14}},
                                         {{-20, 20}, {0.5, 1}, {0.5, 1}},
                                         {{4, 5}, {7, 5.5}, {1, 5}},
                                         {{4, 5}, {-7, 2}, {0, 4}},
                                         {{}, {7, 1}, {1, 1}}}) {
    SCOPED_TRACE(row.bounds);
    Gk_BoundedSurface3 const bounded(cylinder, {{0, 1}, row.bounds});
    KOVAPoint3D const point = cylinder->eval(row.onCylinder, nullptr);
    KOVAPoint3D const inside = cylinder->eval(row.expected, nullptr);
    EXPECT_THAT(bounded.eval(row.onCylinder, nullptr), IsNear(inside, 1e-12));

    Gk_Flat3 frame(2);
    EXPECT_THAT(bounded.invert(point, &frame), IsNear(row.expected, 1e-12));
    EXPECT_THAT(frame.elem(0, 0), IsNear(inside, 1e-12));
    KOVAPoint2D const start(0, std::remainder(row.onCylinder[1], KOVA2PI) + 0.1);
    EXPECT_THAT(bounded.invertNewton(point, &frame, start), IsNear(row.expected, 1e-11));
    EXPECT_THAT(frame.elem(0, 0), IsNear(inside, 1e-11));
  }
}

// Bounds open to one side have no middle to fold towards: the fold once went to infinity, and an offset, which starts
// from the foot on the surface it offsets, then inverted to no number at all. Bounds that reach nearly as far had a
// middle at -9e307, which a wrapper's map then took past the largest double.
TEST(BoundedSurface, FoldsAnAngleIntoBoundsOpenToOneSideOrLongerThanAPeriod) {
  struct Row {
    Gk_Domain bounds;
    double angle;
    double expected;
  };
  double const infinity = std::numeric_limits<double>::infinity();
  Gk_BaseSurface3Handle const cylinder = sampleSurface("cylinder").make();
  for (Row const& row : std::vector<Row>{{{0, infinity}, -2, KOVA2PI - 2},
                                         {{5, infinity}, 1, 1 + KOVA2PI},
                                         {{-infinity, 1}, 3, 3 - KOVA2PI},
                                         {{-infinity, -10}, 1, 1 - 2 * KOVA2PI},
                                         {{-1.7e308, 0.67}, 2.2, 2.2 - KOVA2PI},
                                         {{0.5, 100}, -1, KOVA2PI - 1}}) {
    SCOPED_TRACE(row.bounds);
    Gk_BaseSurface3Handle const bounded = new Gk_BoundedSurface3(cylinder, {{0, 1}, row.bounds});
    KOVAPoint2D const uv(0.5, row.angle);
    KOVAPoint2D const expected(0.5, row.expected);
    Gk_Flat3 frame(2);
    EXPECT_THAT(bounded->invert(cylinder->eval(uv, nullptr), &frame), IsNear(expected, 1e-12));
    EXPECT_THAT(frame.elem(0, 0), IsNear(cylinder->eval(expected, nullptr), 1e-12));

    Gk_OffsetSurface3 const offset(bounded, 0.5);
    KOVAPoint3D const onOffset = offset.eval(expected, nullptr);
    EXPECT_THAT(offset.invert(onOffset, nullptr), IsNear(expected, 1e-11));
  }
}

TEST(BoundedSurface, DoesNotFoldAlongAnOpenCurve) {
  SampleSurface const& sample = sampleSurface("swept spline");
  Gk_BaseSurface3Handle const swept = sample.make();
  Gk_Domain const curve = swept->uPrincipalRange();
  Gk_BoundedSurface3 const bounded(swept, {{curve.locate(0.6), curve.high()}, sample.span.vDomain()});
  EXPECT_EQ(bounded.invert(swept->eval({curve.locate(0.25), 0}, nullptr), nullptr)[0], curve.locate(0.6));
}

// A rectangle whose ends come in reverse order once clamped a point inside to the far end, so that an inversion
// returned a parameter far off on the extension while its frame held the foot, on an extrusion and a B-spline surface
// alike, and an offset of either started from that parameter.
TEST(BoundedSurface, TakesItsBoundsInEitherOrderAndFillsTheFrameOfItsAnswer) {
  for (char const* name : {"swept spline", "B-spline"}) {
    SCOPED_TRACE(name);
    SampleSurface const& sample = sampleSurface(name);
    Gk_BaseSurface3Handle const surface = sample.make();
    auto const middleHalf = [](Gk_Domain const& range) { return Gk_Domain(range.locate(0.25), range.locate(0.75)); };
    Gk_Span const bounds(middleHalf(sample.span[0]), middleHalf(sample.span[1]));
    Gk_Span const reversed({bounds[0].high(), bounds[0].low()}, {bounds[1].high(), bounds[1].low()});
    Gk_BaseSurface3Handle const bounded = new Gk_BoundedSurface3(surface, reversed);
    Gk_OffsetSurface3 const offset(bounded, 0.1);
    Gk_BaseSurface3 const* const shapes[] = {bounded.get(), &offset};
    Gk_Flat3 frame(2);
    for (KOVAPoint2D const& uv : gridOver(sample.span, 4)) {
      KOVAPoint2D const inside = bounds.stick(uv);
      EXPECT_THAT(bounded->eval(uv, nullptr), IsNear(surface->eval(inside, nullptr), 1e-12));
      for (Gk_BaseSurface3 const* shape : shapes) {
        KOVAPoint3D const point = shape->eval(inside, nullptr);
        KOVAPoint2D const answer = shape->invert(point, &frame);
        EXPECT_THAT(shape->eval(answer, nullptr), IsNear(point, 1e-9));
        EXPECT_THAT(frame.elem(0, 0), IsNear(shape->eval(answer, nullptr), 1e-12));
      }
      KOVAPoint2D const answer = bounded->invert(surface->eval(uv, nullptr), &frame);
      EXPECT_THAT(answer, IsNear(bounds.stick(answer), 1e-12));
      EXPECT_THAT(frame.elem(0, 0), IsNear(bounded->eval(answer, nullptr), 1e-12));
    }
  }
}

// A map whose shift is large beside the scaled parameter rounds a small one away; on a surface that runs fast in that
// parameter, the frame of the inner answer is then far from the answer's point.
TEST(SurfaceWrapper, FillsTheFrameOfTheParameterThatItsMapRounds) {
  Gk_BaseSurface3Handle const plane = new Gk_Plane3(Gk_Plane3Def({0, 0, 0}, {1, 0, 0}, {0, 1e17, 0}));
  Gk_BiLinMap const cross({0, 1e-3, -2.7}, {-0.3, 0, 1e5});
  Gk_Surface3Handle const wrapper = Gk_Surface3::Create(plane, true, cross);
  KOVAPoint3D const point = plane->eval({0.3, 3e-14}, nullptr);
  Gk_Flat3 frame(2);
  KOVAPoint2D const uv = wrapper->invert(point, &frame);
  Gk_Flat3 const expected = frameAt(*wrapper, uv, 2);
  EXPECT_EQ(frame.elem(0, 0), expected.elem(0, 0));
  EXPECT_THAT(frame.normal(), IsNear(expected.normal(), 1e-14));
}

// A net periodic along v whose knots are doubled at both ends of the period is only C0 across its seam, and its offset
// turns over there. A shift of the parameters takes the inner answer at the end of the period back a unit of the last
// place past it, where the net folds over to the start of the period: the wrapper answers with a place that its map
// takes back within the period, which stands for the same point.
TEST(SurfaceWrapper, AnswersWithAPlaceThatStandsForTheInnerAnswerAcrossASeam) {
  KOVABSplineNetDef3D const net =
      netOfRows(Gk_Partition(3, {{-2000, 1}, {-1000, 1}, {0, 1}, {750, 1}, {1750, 1}, {2750, 1}}, Gk_Def::FuzzKnot),
                Gk_Partition(2, {{0.03, 2}, {0.18000000000000002, 2}}, Gk_Def::FuzzKnot),
                {{{2.5, 3, 2.5}, {3, 2.5, 3}, {2.5, 3, 2.5}},
                 {{3, 2, 3}, {3, 2.5, 2}, {3, 2, 3}},
                 {{2, 2, 2.5}, {2.5, 2.5, 2.5}, {2, 2, 2.5}},
                 {{2.5, 2, 3}, {2, 2.5, 3}, {2.5, 2, 3}}},
                true);
  Gk_BaseSurface3Handle const offset = new Gk_OffsetSurface3(new Gk_BSSurface3(net), -1.12);
  Gk_Surface3Handle const wrapper =
      Gk_Surface3::Create(offset, false, Gk_BiLinMap({1, 0, -2.7000000000000002}, {0, 1, -2.7000000000000002}));
  KOVAPoint2D const uv(-2.6999999998900002, -2.6700000000000004);
  KOVAPoint3D const point = wrapper->eval(uv, nullptr);
  KOVAPoint2D const found = wrapper->invert(point, nullptr);
  EXPECT_THAT(wrapper->eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos)) << uv << " gives " << found;
}

// A sheet x = (u - 10)², y = v - 10 whose u derivative vanishes along its side u = 10 turns over past it, and so does
// its offset. A map that shifts u by 1e5 and scales it by 1e-3 knows it only to 1.5e-8, and takes the place nearest
// the inner answer on that side back 5e-9 past it, where the offset's point lies on the far sheet: the wrapper answers
// with the place beside it whose point is the inner answer's.
TEST(SurfaceWrapper, AnswersWithAPlaceBesideARoundingOntoTheFarSheetPastASide) {
  KOVABSplineNetDef3D const net = netOfRows(Gk_Partition(2, {{10, 2}, {11, 2}}, Gk_Def::FuzzKnot),
                                            Gk_Partition(1, {{10, 1}, {11, 1}}, Gk_Def::FuzzKnot),
                                            {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}});
  Gk_BaseSurface3Handle const offset = new Gk_OffsetSurface3(new Gk_BSSurface3(net), 0.4);
  Gk_Surface3Handle const wrapper = Gk_Surface3::Create(offset, true, Gk_BiLinMap({1e-3, 0, 1e5}, {0, 1e-3, 0}));
  KOVAPoint3D const point(-0.5, 0.25, 0.4);
  double const inner = offset->eval(offset->invert(point, nullptr), nullptr).DistanceTo(point);
  EXPECT_NEAR(inner, 0.5, 1e-6);
  Gk_Flat3 frame(2);
  KOVAPoint2D const found = wrapper->invert(point, &frame);
  EXPECT_LE(wrapper->eval(found, nullptr).DistanceTo(point), inner + Gk_Def::FuzzPos / 2) << found;
  EXPECT_EQ(frame.elem(0, 0), wrapper->eval(found, nullptr));
  // The same where the point is the frame's own, which the inner inversion fills.
  Gk_Flat3 own(2);
  own.elem(0, 0) = point;
  EXPECT_EQ(wrapper->invert(own.elem(0, 0), &own), found);
}

TEST(BoundedSurface, TakesBoundsThatHoldNoFiniteValueForNone) {
  SampleSurface const& sample = sampleSurface("B-spline");
  Gk_BaseSurface3Handle const surface = sample.make();
  double const infinity = std::numeric_limits<double>::infinity();
  Gk_BoundedSurface3 const bounded(surface, {{-infinity, -infinity}, {-infinity, sample.span[1].high()}});
  KOVAPoint2D const uv = sample.span.corner(2);
  KOVAPoint3D const point = surface->eval(uv, nullptr);
  EXPECT_EQ(bounded.eval(uv, nullptr), point);
  EXPECT_THAT(bounded.eval(bounded.invert(point, nullptr), nullptr), IsNear(point, 1e-10));
}

TEST(BoundedSurface, HasAPeriodOnlyWhereItSpansAWholeOne) {
  Gk_BoundedSurface3 const whole(sampleSurface("cylinder").make(), {{0, 1}, {0, KOVA2PI}});
  EXPECT_TRUE(whole.uPrincipalRange().isUnbounded());
  EXPECT_THAT(whole.vPrincipalRange(), RunsFromTo(0, KOVA2PI));
  EXPECT_TRUE(Gk_BoundedSurface3(whole.surface(), {{0, 1}, {0, 3}}).vPrincipalRange().isUnbounded());
}

TEST(BoundedSurface, ConvertsTheSpanAskedForAndWritesNoRecord) {
  Gk_BaseSurface3Handle const inner = new Gk_BoundedSurface3(sampleSurface("plane").make(), {{0, 1}, {0, 1}});
  Gk_Surface3Handle const nested = wrapping("cross").around(new Gk_BoundedSurface3(inner, {}));
  Gk_Span const span({-5, 5}, {2, 9});
  Gk_SurfApproxInfoHandle record;
  EXPECT_TRUE(nested->bspline(span, nullptr, &record).span().IsSameAs(span, 1e-14));
  EXPECT_FALSE(record.IsValid());
}

TEST(BoundedSurface, MovesTheSurfaceThatItSharesAndKeepsItsSpan) {
  for (char const* name : {"cone", "B-spline"}) {
    SCOPED_TRACE(name);
    SampleSurface const& sample = sampleSurface(name);
    Gk_BaseSurface3Handle const surface = sample.make();
    Gk_BoundedSurface3 bounded(surface, sample.span);
    KOVAPoint3D const corner = surface->eval(sample.span.corner(2), nullptr);
    bounded.apply(sampleSimilarity());

    Gk_BaseSurface3Handle const moved = sample.make();
    moved->apply(sampleSimilarity());
    EXPECT_TRUE(evaluateAlike(*surface, *moved, sample.span));
    EXPECT_THAT(bounded.eval(sample.span.corner(2) + KOVAPoint2D(1, 1), nullptr),
                IsNear(sampleSimilarity().mapPoint(corner), 1e-11));
  }
}

TEST(BoundedSurface, WritesNothingOfTheSurfaceThatItBounds) {
  Gk_BoundedSurface3 const bounded(sampleSurface("plane").make(), {{0, 1}, {0, 1}});
  EXPECT_NE(textOf([&](auto& out) { bounded.surface()->dump(out); }), "");
  EXPECT_EQ(textOf([&](auto& out) { out << bounded; }), "");
}

/// What evaluation and inversion answer on a grid, on and off the surface.
std::vector<KOVAPoint3D> answersOf(Gk_BaseSurface3Handle const& surface, Gk_Span const& span) {
  std::vector<KOVAPoint3D> answers;
  Gk_Flat3 frame(3);
  for (KOVAPoint2D const& uv : gridOver(span, 4)) {
    for (double const height : {0.0, 0.05}) {
      Gk_BaseSurface3Handle const held = surface;
      KOVAPoint3D const point = held->eval(uv, &frame);
      answers.push_back(held->eval(held->invert(point + height * frame.normal(), &frame), nullptr));
    }
  }
  return answers;
}

TEST(Threads, EightEvaluateAndInvertOnOneSurface) {
  Wrapping const& cross = wrapping("reversed cross");
  for (SampleSurface const& sample : sampleSurfaces()) {
    Gk_Span const span = cross.image(sample.span);
    Gk_BaseSurface3Handle const wrapper = cross.around(new Gk_BoundedSurface3(sample.make(), sample.span));
    for (auto const& surface : {wrapper, Gk_BaseSurface3Handle(new Gk_OffsetSurface3(wrapper, 0.02))}) {
      std::vector<std::vector<KOVAPoint3D>> answers(8);
      std::vector<std::thread> threads;
      for (auto& own : answers) threads.emplace_back([&] { own = answersOf(surface, span); });
      for (std::thread& thread : threads) thread.join();
      EXPECT_THAT(answers, testing::Each(answersOf(surface, span))) << sample;
    }
  }
}

}  // namespace
