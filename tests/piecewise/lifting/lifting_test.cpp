/*
 * Curves in the parameter plane of a surface are lifted to space by ConstructCurve and compared
 * with points computed separately. The helper lift passes one or two pairs of pcurve and surface
 * and gathers the curve and its domain in a Lifted. On a plane the form is kept exactly; on other
 * surfaces, and between two of them, an open cubic is expected through samples spaced by chord
 * length. The step counts given to samplesOf have to match the sampling inside the lifting. A
 * refusal is a null curve with the domain [0, 0].
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"
#include "kova/curves/KOVACurveType.h"
#include "kova/curves/snapping/gk_snapsys.h"
#include "kova/piecewise/glib_shared.h"
#include "kova/piecewise/lifting/glib_crv_2dto3d.h"

#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"

namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::SizeIs;

using Points = std::vector<KOVAPoint3D>;

/// The pcurve of one span over [2, 5] with these Bezier points.
KOVABSplineDef2D bezier(std::vector<KOVAPoint2D> const& points) { return bezierCurve(points, {2, 5}); }

/// The pcurve of degree 1 that has these points at these parameters.
KOVABSplineDef2D polyline(std::vector<KOVAPoint2D> const& points, std::vector<double> const& parameters) {
  std::vector<Gk_BreakPt> breaks;
  for (double const t : parameters) breaks.emplace_back(t, 1);
  // With multiplicity 1 throughout, degree 1 needs as many parameters as points. The Bezier curve
  // is borrowed for its control points, so its own range [2, 5] plays no part.
  return {{1, breaks, Gk_Def::FuzzKnot}, bezier(points).controlPoints(), false};
}

/// The net whose point at (u, v) is (u, v, `height`).
KOVABSplineNetDef3D flatNet(double height = 0) {
  Gk_Partition const knots(1, {{0, 1}, {1, 1}}, Gk_Def::FuzzKnot);
  auto const row = [&](double u) { return KOVAPolygonWeight3D{{{u, 0, height}, 1, true}, {{u, 1, height}, 1, true}}; };
  return {knots, knots, KOVAPolygonNetWeight3D{row(0), row(1)}, false, false};
}

// On this surface u runs along a ruling, with (u, 0) at (1, 0, -u), and v is the angle round the
// axis.
Gk_Cone3Def unitCylinder() { return {KOVAEllipseDef3D({}, {1, 0, 0}, {0, 1, 0}), 1, 0, 1, true}; }

template <class Surface>
Surface sampleOf(std::string const& name) {
  // The cast is to a reference, so a name that stands for another kind of surface throws instead
  // of giving null.
  return dynamic_cast<Surface const&>(*sampleSurface(name).make());
}

/// What a lifting answers.
struct Lifted {
  KOVACurve3DHandle curve;
  // Starts at a range that no test expects, so a refusal counts only when the call has written [0,
  // 0] itself.
  Gk_Domain domain{7, 8};

  // Throws when the base curve is no B-spline.
  KOVABSplineDef3D spline() const { return dynamic_cast<KOVABSCurve3D const&>(*curve->getBase()).getData(); }
  KOVAPoint3D at(double share) const { return curve->eval(domain.locate(share), nullptr); }
  bool isRefusal() const { return !curve.IsValid() && domain.isFinite() && domain.low() == 0 && domain.high() == 0; }
};

/// Lifts `sides`, which are one or two pairs of a pcurve and a surface, without snapping.
Lifted lift(double tol, auto const&... sides) {
  KOVASnapper3D snapper;
  Lifted lifted;
  lifted.curve = ConstructCurve(sides..., snapper, tol, &lifted.domain);
  return lifted;
}

Points samplesOf(KOVABSplineDef2D const& pcurve, Gk_BaseSurface3 const& surface, int steps) {
  Points samples;
  for (double const t : stepsThrough(pcurve.knots(), steps))
    samples.push_back(surface.eval(oracle::point(pcurve, t), nullptr));
  return samples;
}

/// Checks for an open polynomial cubic over `domain` that reaches each sample at its share of the chords.
void expectCubicThrough(Lifted const& lifted, Points const& samples, Gk_Domain const& domain, double tolerance) {
  ASSERT_TRUE(lifted.curve.IsValid());
  EXPECT_THAT(lifted.domain, RunsFromTo(domain.low(), domain.high()));
  KOVABSplineDef3D const spline = lifted.spline();
  EXPECT_EQ(spline.degree(), 3);
  EXPECT_FALSE(spline.isRational() || spline.isPeriodic());
  EXPECT_LE(spline.knots().breakCount(), std::ssize(samples));

  // A sample is expected at the share of the domain that its chord length has of the total. Points
  // at z = 0, -2, -4, -6, -8 over [2, 5] thus belong at 2, 2.75, 3.5, 4.25 and 5. A repeated
  // sample adds no chord and shares the parameter of the one before it. At least two samples must
  // differ, since the total is a divisor.
  std::vector<double> covered{0};
  for (std::size_t i = 1; i < samples.size(); ++i)
    covered.push_back(covered.back() + samples[i].DistanceTo(samples[i - 1]));
  for (std::size_t i = 0; i < samples.size(); ++i)
    ASSERT_THAT(lifted.at(covered[i] / covered.back()), IsNear(samples[i], tolerance)) << "sample " << i;
}

/// The greatest `error` along a lifted curve.
double worstAlong(Lifted const& lifted, std::function<double(KOVAPoint3D const&)> const& error) {
  double worst = 0;
  for (int i = 0; i <= 500; ++i) worst = std::max(error(lifted.at(i / 500.0)), worst);
  return worst;
}

double offUnitCylinder(KOVAPoint3D const& point) { return std::abs(std::hypot(point[0], point[1]) - 1); }

TEST(LiftingOntoAPlane, IsExactAndKeepsTheForm) {
  auto const plane = sampleOf<Gk_Plane3>("skew plane");
  std::vector<KOVABSplineDef2D> pcurves{bezier({{1, 0}, {0, 0}, {-1, 0}})};
  // With weight 0 the middle is a direction, and the three points make a half circle through (0,
  // 1). The plane has to map it as a vector, without adding its root point, or the arc would miss
  // the expected points.
  pcurves.front().controlPoint(1) = KOVAWeightPoint2D({0, 1}, 0, false);
  for (KnotForm const& form : knotForms()) pcurves.push_back(form.curve<2>());

  for (KOVABSplineDef2D const& pcurve : pcurves) {
    SCOPED_TRACE(testing::Message() << pcurve);
    Lifted const lifted = lift(100, pcurve, plane);
    EXPECT_FALSE(pcurve.knots().isShared());
    EXPECT_EQ(KOVACurve3D::Get(lifted.curve->GetPersistentIdentifier()), &*lifted.curve);
    EXPECT_THAT(lifted.domain, RunsFromTo(pcurve.domain().low(), pcurve.domain().high()));
    EXPECT_EQ(lifted.spline().isPeriodic(), pcurve.isPeriodic());
    for (double const t : probesOf(pcurve.knots()))
      EXPECT_THAT(lifted.curve->eval(t, nullptr), IsNear(plane.eval(oracle::point(pcurve, t), nullptr), 1e-12));
  }
}

TEST(LiftingOntoAPlane, MakesALineOfTwoPointsThatLieApart) {
  Gk_Plane3Def const plane({0, 0, 1}, {3, 0, 0}, {0, 2, 0});
  Lifted const lifted = lift(100, bezier({{1, 1}, {2, 3}}), plane);
  EXPECT_EQ(lifted.curve->GetKOVACurveType(), KOVACurveType::Line);
  // (1, 1) goes to (3, 2, 1) and (2, 3) to (6, 6, 1), a step of (3, 4, 0). The line therefore runs
  // over its length 5 and not over the range [2, 5] of the pcurve.
  EXPECT_THAT(lifted.domain, RunsFromTo(0, 5));
  EXPECT_THAT(lifted.at(0), IsNear(KOVAPoint3D(3, 2, 1), 1e-14));
  EXPECT_THAT(lifted.at(1), IsNear(KOVAPoint3D(6, 6, 1), 1e-14));

  // The step of 4e-6 in v becomes 8e-6 in space, which still counts as one point.
  for (double const v : {1.0, 1 + 4e-6, notANumber}) EXPECT_TRUE(lift(0, bezier({{1, 1}, {1, v}}), plane).isRefusal());
  EXPECT_TRUE(lift(0, KOVABSplineDef2D(), plane).isRefusal());
}

TEST(SampledLifting, RunsOnceThroughTheSamplesOfTheDomain) {
  for (KnotForm const& form : knotForms()) {
    SCOPED_TRACE(form.name);
    KOVABSplineDef2D const pcurve = form.curve<2>();
    std::string const before = fingerprintOf(pcurve);
    auto const check = [&](auto const& surface, auto const& definition, int stepsPerDegree) {
      // The steps per span grow with the degree and stop at 10: at 9 per degree, a pcurve of
      // degree 1 gets 9 and higher degrees get 10.
      Points const samples = samplesOf(pcurve, surface, std::min(form.degree * stepsPerDegree, 10));
      expectCubicThrough(lift(1e-9, pcurve, definition), samples, pcurve.domain(), 1e-11);
    };
    auto const cone = sampleOf<Gk_Cone3>("elliptic cone");
    auto const ellipsoid = sampleOf<Gk_Ellipsoid3>("ellipsoid");
    auto const spun = sampleOf<Gk_SpunSurface3>("spun negated ellipse");
    check(cone, cone, 9);
    check(ellipsoid, ellipsoid, 9);
    check(spun, spun, 9);
    for (KOVABSplineNetDef3D const& net : {flatNet(), knotForm("clamped").net(knotForm("polyline"))})
      check(Gk_BSSurface3(net), net, net.uDegree() + net.vDegree());
    EXPECT_EQ(fingerprintOf(pcurve), before);
  }
}

TEST(SampledLifting, StaysNearACylinder) {
  // Two turns have their start, middle and end in one place.
  for (auto const& [turns, error] : {std::pair{0.25, 3e-5}, {0.5, 5e-4}, {1, 7e-3}, {2, 0.1}}) {
    Lifted const lifted = lift(1e-6, bezier({{0, 0}, {0, 2 * pi * turns}}), unitCylinder());
    ASSERT_TRUE(lifted.curve.IsValid()) << turns;
    // At degree 1 there are 9 steps, so the samples lie 10 degrees apart for a quarter turn and 80
    // degrees apart for two turns. The wider they lie, the further the cubic strays between them,
    // hence the growing bounds.
    EXPECT_LT(worstAlong(lifted, offUnitCylinder), error) << turns;
  }
}

TEST(SampledLifting, DropsSamplesThatComeTooSoon) {
  // The samples lie 1 apart along a ruling: with a spacing of 1.5 every other one goes, and so does the last.
  Lifted const thinned = lift(1.5, bezier({{0, 0}, {9, 0}}), unitCylinder());
  // The domain stays [2, 5] although the curve now ends at z = -8, short of the end of the pcurve
  // at -9.
  expectCubicThrough(thinned, {{1, 0, 0}, {1, 0, -2}, {1, 0, -4}, {1, 0, -6}, {1, 0, -8}}, {2, 5}, 1e-12);

  // The pcurve rests during [1, 2] and [3, 4], which yields runs of equal samples. The lifting has
  // to cope with them even when the spacing asked for is zero or negative.
  KOVABSplineDef2D const resting = polyline({{0, 0}, {0, 1}, {0, 1}, {1, 2}, {1, 2}}, {0, 1, 2, 3, 4});
  for (double const tol : {0.0, -1.0})
    expectCubicThrough(lift(tol, resting, unitCylinder()), samplesOf(resting, Gk_Cone3(unitCylinder()), 9), {0, 4},
                       1e-12);
}

TEST(SampledLifting, RefusesWhatIsNoCurve) {
  KOVABSplineDef2D const line = bezier({{0, 0}, {1, 0}});
  KOVABSplineDef2D const speck = bezier({{0, 0}, {9e-6, 0}});
  // A constant v of pi / 2 keeps the pcurve at a pole, so its length in the parameter plane comes
  // to nothing in space.
  EXPECT_TRUE(lift(0, bezier({{0, pi / 2}, {3, pi / 2}}), sampleOf<Gk_Ellipsoid3>("sphere")).isRefusal());
  EXPECT_TRUE(lift(0, speck, flatNet()).isRefusal());
  EXPECT_TRUE(lift(0, speck, flatNet(), line, flatNet()).isRefusal());
  // The spacing of 2 exceeds the whole length of 1, so no second sample is left.
  EXPECT_TRUE(lift(2, line, flatNet()).isRefusal());
  EXPECT_TRUE(lift(2, line, flatNet(), line, flatNet()).isRefusal());
  EXPECT_TRUE(lift(0, polyline({{0, 0}, {1, 0}}, {0, 1e-11}), flatNet()).isRefusal());
  EXPECT_TRUE(lift(0, bezier({{0, 0}, {notANumber, 1}}), unitCylinder()).isRefusal());
  EXPECT_TRUE(lift(0, line, KOVABSplineNetDef3D()).isRefusal());
  EXPECT_TRUE(lift(0, KOVABSplineDef2D(), unitCylinder()).isRefusal());
  EXPECT_TRUE(lift(0, line, flatNet(), KOVABSplineDef2D(), flatNet()).isRefusal());

  KOVABSplineDef2D const knotless(Gk_Partition(3, Gk_Def::FuzzKnot), {}, false);
  EXPECT_THAT(reportsOf([&] { EXPECT_TRUE(lift(0, knotless, unitCylinder()).isRefusal()); }), SizeIs(1));
}

/// Moves every point up by the position tolerance of its controller, without which it cannot work.
struct RaisingSnapper : KOVASnapper3D {
  bool snapPoint(KOVAPoint3D* point) override {
    (*point)[2] += getCntl()->getPosTol();
    return true;
  }
};

TEST(Lifting, SnapsEveryPointAndLeavesTheControllerAsItWas) {
  KOVABSplineDef2D const line = bezier({{0, 0}, {0, 1}});
  KOVABSplineDef2D const bow = bezier({{0, 0}, {1, 0}, {1, 1}});
  Gk_Plane3Def const plane({}, {1, 0, 0}, {0, 1, 0});
  Gk_SnapSys coarse(0.25, 0.25, false);
  for (KOVASnapController3D* const own : std::vector<KOVASnapController3D*>{nullptr, &coarse}) {
    auto const expectRise = [&](double rise, auto const&... sides) {
      RaisingSnapper snapper;
      snapper.setCntl(own);
      Lifted const plain = lift(0, sides...);
      // The domain is passed as null here, so the one from the plain lifting places the shares on
      // both curves.
      Lifted const snapped{ConstructCurve(sides..., snapper, 0, nullptr), plain.domain};
      EXPECT_EQ(snapper.getCntl(), own);
      for (double const share : {0.0, 0.4, 1.0})
        EXPECT_THAT(snapped.at(share) - plain.at(share), IsNear(KOVAPoint3D(0, 0, rise), 1e-9));
    };
    // On the plane and the nets the rise stays at FuzzSnap even when the caller's controller has
    // 0.25. The cylinder, the sphere and the spun surface below follow the caller's controller and
    // use FuzzSnap without one.
    expectRise(Gk_Def::FuzzSnap, line, plane);
    expectRise(Gk_Def::FuzzSnap, bow, plane);
    expectRise(Gk_Def::FuzzSnap, bow, flatNet());
    expectRise(Gk_Def::FuzzSnap, bow, flatNet(), bow, flatNet());
    double const ownRise = own ? 0.25 : Gk_Def::FuzzSnap;
    expectRise(ownRise, bow, unitCylinder());
    expectRise(ownRise, bow, sampleOf<Gk_Ellipsoid3>("sphere"));
    expectRise(ownRise, bow, sampleOf<Gk_SpunSurface3>("spun circle"));
  }
}

/// The unit quarter circle. The greater `haste` is, the sooner it gets near its end.
KOVABSplineDef2D quarterCircle(double haste) {
  KOVABSplineDef2D arc = bezier({{1, 0}, {1, 1}, {0, 1}});
  // Multiplying the weights by 1, haste and haste squared keeps the circle and changes the speed
  // along it. Halfway through the range, haste 1 is at (0.707, 0.707). Haste 4 has the weights 1,
  // 2.83 and 16 and is at (6.66, 21.66) / 22.66 = (0.294, 0.956).
  arc.controlPoint(1) = KOVAWeightPoint2D({1, 1}, haste * std::sqrt(0.5), true);
  arc.controlPoint(2) = KOVAWeightPoint2D({0, 1}, haste * haste, true);
  return arc;
}

TEST(LiftingBetweenSurfaces, PairsTheLeadingSamplesWithTheirNearestPoints) {
  KOVABSplineDef2D const even = quarterCircle(1);
  KOVABSplineDef2D const hasty = quarterCircle(4);
  KOVABSpline2D refined = quarterCircle(0.3);
  refined.insertKnot(3, 1);
  refined.reparametrize({-1, 0});
  // Both sides trace the same arc, so the samples show which side led. With the surfaces at
  // heights 0 and 0.2, the curve has to run midway between the paired points, at 0.1.
  auto const check = [](KOVABSplineDef2D const& a, KOVABSplineDef2D const& b, KOVABSplineDef2D const& leading) {
    Points const samples = samplesOf(leading, Gk_BSSurface3(flatNet()), 4);
    expectCubicThrough(lift(1e-6, a, flatNet(), b, flatNet()), samples, a.domain(), 1e-10);
    Points const midway = samplesOf(leading, Gk_BSSurface3(flatNet(0.1)), 4);
    expectCubicThrough(lift(1e-6, a, flatNet(), b, flatNet(0.2)), midway, a.domain(), 1e-7);
  };
  check(even, hasty, even);
  check(hasty, even, hasty);
  check(even, refined, even);
  // The pcurve with the extra knot gives way to the other one as the leading side, yet the domain
  // still comes from the first side.
  check(refined, even, even);
  for (char const* name : {"unclamped", "periodic unclamped"}) {
    SCOPED_TRACE(name);
    KOVABSplineDef2D const unclamped = knotForm(name).curve<2>();
    KOVABSplineDef2D moved = unclamped;
    moved.reparametrize({10, 11});
    expectCubicThrough(lift(1e-6, unclamped, flatNet(), moved, flatNet()),
                       samplesOf(unclamped, Gk_BSSurface3(flatNet()), 2 * unclamped.degree()), unclamped.domain(),
                       1e-10);
  }
}

TEST(LiftingBetweenSurfaces, FindsFeetFromTheEndsAndThroughVeryShortSpans) {
  KOVABSplineDef2D const leading = polyline({{0, 0}, {0.5, 0}, {0.6, 0}, {1, 0}}, {0, 0.5, 0.5 + 2e-8, 1});
  // This pcurve overhangs the leading one by 0.1 at both ends, so the feet of 0 and 1 lie inside
  // its range, at the parameters 1 and 2.9.
  KOVABSplineDef2D const longer = polyline({{-0.1, 0}, {0, 0}, {0.1, 0}, {1.1, 0}}, {0, 1, 2, 3});
  expectCubicThrough(lift(1e-6, leading, flatNet(), longer, flatNet()), samplesOf(leading, Gk_BSSurface3(flatNet()), 2),
                     {0, 1}, 1e-10);
}

TEST(LiftingBetweenSurfaces, TakesAPointAsTheSecondSide) {
  // The nearest point is (0, 1) throughout, so the curve keeps v at 0.5 and covers half of the way
  // in u.
  Lifted const lifted = lift(1e-6, bezier({{0, 0}, {1, 0}}), flatNet(), bezier({{0, 1}, {0, 1}}), flatNet());
  expectCubicThrough(lifted, {{0, 0.5, 0}, {0.25, 0.5, 0}, {0.5, 0.5, 0}}, {2, 5}, 1e-12);
}

TEST(LiftingBetweenSurfaces, LaysOutTheSamplesOfTheDomain) {
  std::vector<double> samples(8, -1);
  // At degree 2 with single knots the domain is [1, 6]. Two steps per span give 1, 1.5, 2, 4, 6,
  // and both ends are doubled. The last slot keeps its -1 to show that nothing is written past the
  // seventh value.
  fillKnotsWithinSpan({2, {{0, 1}, {1, 1}, {2, 1}, {6, 1}, {7, 1}}, Gk_Def::FuzzKnot}, 2, samples.data());
  EXPECT_THAT(samples, ElementsAre(1, 1, 1.5, 2, 4, 6, 6, -1));
}

TEST(LiftingBetweenSurfaces, NeverWorsensAGap) {
  // The narrow spike at 0.11 reaches nearer to the point than the wide valley that a search from outside finds.
  KOVABSCurve2D const curve(polyline({{0, 2}, {0, 2}, {0, 0}, {0, 2}, {0, 1}, {0, 2}}, {0, 0.1, 0.11, 0.12, 0.7, 1}));
  Gk_BSSurface3 const surface(flatNet());
  KOVAPoint3D const point(0, -1, 0);
  // The distances to the point are 3 at both ends and 1 at 0.11, where the curve reaches the
  // origin. The valley at 0.7 is 2 away, which is no gain, so the start is kept.
  EXPECT_EQ(findMinGap(0, 1, 0.11, 3, 3, 1, curve, surface, point), 0.11);
  // Evaluation tells the two sides of a corner apart only beyond the knot tolerance.
  EXPECT_THAT(findMinGap(0.2, 1, 0.3, -1, -1, -1, curve, surface, point), DoubleNear(0.7, 2 * Gk_Def::FuzzKnot));
  // The valley at 0.7 lies outside this range and the gap shrinks all the way towards it, so the
  // end 0.6 is nearest.
  EXPECT_EQ(findMinGap(0.2, 0.6, 0.3, -1, -1, -1, curve, surface, point), 0.6);
}

using CorpusLifting = CorpusTest;

KOVABSplineDef2D usedStretchOf(corpus::PCurve const& record) {
  KOVABSpline2D const whole = definitionOf(record);
  KOVABSplineDef2D stretch;
  // A stretch that crosses the seam, or overshoots an end, is reported and then cut as it should be.
  reportsOf([&] { stretch = KOVABSplineSplitUtilWeight2D(whole).subset({record.first, record.last}); });
  return stretch;
}

TEST_F(CorpusLifting, RunsThroughTheSamplesOfEveryPCurveOnItsSurface) {
  for (corpus::PCurve const& record : pcurves()) {
    if (!record.surface) continue;
    SCOPED_TRACE(record.name);
    corpus::Surface const& surface = surfaces()[*record.surface];
    KOVABSplineNetDef3D const net = definitionOf(surface);
    KOVABSplineDef2D const pcurve = usedStretchOf(record);
    ASSERT_GT(pcurve.domain().length(), 0);
    std::string const before = fingerprintOf(pcurve);
    // Paired with itself over another range, the pcurve has its feet on the samples themselves, so
    // the lifting between two sides must agree with the lifting from one.
    KOVABSplineDef2D twin = pcurve;
    twin.reparametrize({0, 1});

    Points const samples =
        samplesOf(pcurve, Gk_BSSurface3(net), std::min(pcurve.degree() * (net.uDegree() + net.vDegree()), 10));
    // When the samples stay within the zero distance of the first, the pcurve is a point in space,
    // and a refusal is the expected answer.
    bool const isPoint = std::all_of(samples.begin(), samples.end(), [&](KOVAPoint3D const& sample) {
      return sample.DistanceTo(samples.front()) < GLIB_Shared::GetZero();
    });
    for (Lifted const& lifted : {lift(0, pcurve, net), lift(0, pcurve, net, twin, net)}) {
      EXPECT_EQ(lifted.isRefusal(), isPoint);
      if (!isPoint) expectCubicThrough(lifted, samples, pcurve.domain(), 1e-9 * surface.size);
    }
    EXPECT_EQ(fingerprintOf(pcurve), before);
    EXPECT_EQ(fingerprintOf(net), fingerprintOf(definitionOf(surface)));
  }
}

}  // namespace
