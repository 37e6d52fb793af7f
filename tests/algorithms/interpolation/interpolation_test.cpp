/*
 * Builds cubic curves and nets from points and tangents at the breaks and checks them against
 * functions and splines that they should reproduce. An interpolator works on one array that holds
 * either interpolation data or control points: fixTangents turns points and tangents into control
 * points in place, and unFixTangents turns them back. Tangents must be set or computed before
 * fixTangents, since they share the array with the points. Nets do the same in each direction,
 * with mixed derivatives where two tangents meet. Input that does not fit the layout has to give
 * an empty result.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "kova/algorithms/interpolation/KOVABInterpNet.h"

#include "algorithms/interpolation/interpolate.h"
#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;

/// Rational cubics on uneven breaks, with one of the `multiplicities` each.
KnotForm cubicForm(std::string const& multiplicities) {
  // The digits become the multiplicities, so "313" gives three breaks with 3, 1 and 3 knots.
  KnotForm form{multiplicities, 3, {}, false, true};
  for (double i = 0; char const m : multiplicities) {
    // The breaks start at -0.2 and rise unevenly: the slope of 0.3i + 0.1 sin(2i) is at least 0.1,
    // so they cannot meet or turn back.
    form.breaks.emplace_back(0.3 * i + 0.1 * std::sin(2 * i) - 0.2, m - '0');
    ++i;
  }
  return form;
}

std::vector<KnotForm> cubicForms() {
  return {cubicForm("33"), cubicForm("313"), cubicForm("31113"), cubicForm("323"), cubicForm("3132213")};
}

/// A rational curve whose homogeneous form is a quadratic.
KOVAWeightPoint3D parabola(double t) { return {{t * t, 1 - t, 2 * t - t * t}, 2 + t + t * t, false}; }

/// One whose homogeneous form is a biquadratic.
KOVAWeightPoint3D biquadratic(double u, double v) { return (1 + v * v) * parabola(u) + u * parabola(v); }

// Takes one sample per break, however many knots the break has. The count therefore matches the
// nodes and not the control points.
template <class Function>
KOVAPolygonWeight3D samplesOf(Gk_Partition const& knots, Function f) {
  KOVAPolygonWeight3D samples;
  for (Gk_BreakPt const& node : knots.breaks()) samples.add(f(node.value));
  return samples;
}

/// An interpolator with the points of `f` and nothing in its slots.
template <class Function>
KOVABInterpWeightPoint3D through(Gk_Partition const& knots, Function f) {
  // The array has room for one entry per control point; the points go to the places the layout
  // gives them, and the tangent slots stay zero.
  KOVABInterpWeightPoint3D interpolator(knots, KOVAPolygonWeight3D(knots.pointCount(), {}), false, false);
  for (int i = 0; i < interpolator.nodeCount(); ++i) interpolator.iPoint(i) = f(interpolator.paramValue(i));
  return interpolator;
}

TEST(InterpPartition, LaysOutTheDataByMultiplicity) {
  // Lists for each node the place of its point among the data. In "31113" the seven data are
  // point, tangent, three points, tangent, point, so the points are at 0, 2, 3, 4 and 6. Four
  // knots in the middle of "31413" take no more room than three.
  auto const indicesOf = [](char const* form) { return Gk_InterpPartition(cubicForm(form).knots(), true).dataIndex(); };
  EXPECT_THAT(indicesOf("33"), ElementsAre(0, 3));
  EXPECT_THAT(indicesOf("31113"), ElementsAre(0, 2, 3, 4, 6));
  EXPECT_THAT(indicesOf("323"), ElementsAre(0, 3, 5));
  EXPECT_THAT(indicesOf("31413"), ElementsAre(0, 2, 4, 6, 8));
  EXPECT_THAT(indicesOf("3"), ElementsAre(0));
  EXPECT_THAT(indicesOf("12221"), ElementsAre(0, 2, 4));
  EXPECT_THAT(indicesOf(""), ElementsAre());
  EXPECT_EQ(Gk_InterpPartition(Gk_Partition(), false).nodeCount(), 0);
}

// Fills the points and one-sided tangents of a known spline, fixes them, and expects that spline's
// control points and shape. Unfixing must then restore the input.
template <int Dim>
void expectSplineFromItsPointsAndTangents(KnotForm const& form) {
  KOVABSplineDefOf<Dim> const spline = form.curve<Dim>();
  // The polygon is const here, yet the interpolator shares its storage and writes through it,
  // which the checks on data below rely on.
  KOVAPolygonOf<KOVAWeightPointOf<Dim>> const data(spline.controlPoints().size(), {});
  KOVABInterpOf<KOVABSplineDefOf<Dim>> interpolator(spline.knots(), data, false, false);
  for (int i = 0; i < interpolator.nodeCount(); ++i) {
    double const t = interpolator.paramValue(i);
    interpolator.iPoint(i) = oracle::weighted(spline, t);
    // At a break with full multiplicity the derivative may jump. Evaluating 1e-14 before t gives
    // the value from the left; t itself gives the one from the right.
    if (interpolator.hasMinusTangent(i)) interpolator.minusTangent(i) = oracle::weighted(spline, t - 1e-14, 1);
    if (interpolator.hasPlusTangent(i)) interpolator.plusTangent(i) = oracle::weighted(spline, t, 1);
  }
  // This has to be a real copy, taken before fixTangents overwrites the shared storage.
  auto const given = data.Copy();
  interpolator.fixTangents();
  EXPECT_THAT(data[1], IsNear(spline.controlPoint(1), 1e-12)) << "the caller's polygon holds the work";
  EXPECT_THAT(interpolator.bspline(), TracesLike(spline));

  interpolator.unFixTangents();
  for (int i = 0; i < data.size(); ++i) EXPECT_THAT(data[i], IsNear(given[i], 1e-13));
}

TEST(CurveInterpolation, ReproducesACubicSplineFromItsPointsAndTangents) {
  for (KnotForm const& form : cubicForms()) {
    SCOPED_TRACE(form);
    expectSplineFromItsPointsAndTangents<2>(form);
    expectSplineFromItsPointsAndTangents<3>(form);
  }
}

TEST(CurveInterpolation, EstimatedTangentsReproduceAQuadratic) {
  for (char const* const form : {"313", "31113", "31313", "312113"}) {
    Gk_Partition const knots = cubicForm(form).knots();
    // Only the points at the breaks go in. The tangents are estimated, and for homogeneous
    // quadratic data the estimates have to be exact up to rounding, also between the breaks.
    KOVABSplineDef3D const spline = kova::interpolate(knots, samplesOf(knots, parabola));
    for (double const t : probesOf(knots)) EXPECT_THAT(oracle::weighted(spline, t), IsNear(parabola(t), 1e-13)) << form;
  }
}

TEST(CurveInterpolation, StaysPolynomialBesideVeryShortSpans) {
  // Very short spans stand at both ends next to one of nearly 0.4 and one of nearly 0.6.
  for (double const sliver : {1e-6, 2e-8, 1e-9}) {
    std::vector<double> const parameters{0, sliver, 2 * sliver, 3 * sliver, 0.4, 1 - 2 * sliver, 1 - sliver, 1};
    Gk_Partition const knots = kova::interpolationKnots(parameters);
    // Near 100 doubles are about 1.4e-14 apart, so over a span of 1e-9 a chord slope in x keeps
    // only about five digits. The weights are all 1, and such rounding must not make the result
    // rational.
    KOVAPolygonWeight3D const points = samplesOf(knots, [](double t) {
      return KOVAWeightPoint3D({100 + t, t * t, 0}, 1, true);
    });
    KOVABSplineDef3D const spline = kova::interpolate(knots, points);
    EXPECT_FALSE(spline.isRational()) << sliver;
    for (int i = 0; i < points.size(); ++i) EXPECT_THAT(spline.eval(parameters[i]), IsNear(points[i], 1e-12));

    KOVABSplineNetDef3D const net = kova::interpolateNet(knots, knots, KOVAPolygonNetWeight3D(points.size(), points));
    EXPECT_FALSE(net.isURational() || net.isVRational()) << sliver;
  }
}

TEST(CurveInterpolation, TangentsThatFaceANearEndAreChordSlopes) {
  // Nodes 1 and 3 have three knots, and so do the ends next to them. The spans 0 to 1 and 3 to 4
  // thus stand alone with just two points each, and the tangent facing the end can only be the
  // chord slope.
  KOVABInterpWeightPoint3D interpolator = through(cubicForm("33133").knots(), parabola);
  auto const slope = [&](int i) {
    return (interpolator.iPoint(i + 1) - interpolator.iPoint(i)) /
           (interpolator.paramValue(i + 1) - interpolator.paramValue(i));
  };
  interpolator.computeMinusTangent(1);
  interpolator.computePlusTangent(3);
  EXPECT_THAT(interpolator.minusTangent(1), IsNear(slope(0), 1e-14));
  EXPECT_THAT(interpolator.plusTangent(3), IsNear(slope(3), 1e-14));
  // Computing the tangent on one side of a node leaves the slot on its other side untouched, here
  // still zero.
  EXPECT_EQ(interpolator.plusTangent(1), KOVAWeightPoint3D());
}

TEST(CurveInterpolation, ConvergesWithTheCubeOfTheStep) {
  auto const helix = [](double t) { return KOVAWeightPoint3D({std::cos(t), std::sin(t), t}, 1, true); };
  auto const errorWith = [&](int spans) {
    std::vector<double> parameters;
    for (int i = 0; i <= spans; ++i) parameters.push_back(2.0 * i / spans);
    KOVABInterpWeightPoint3D interpolator = through(kova::interpolationKnots(parameters), helix);
    // Both end tangents have to be in their slots before fixTangents, which uses them as input;
    // the breaks between have one knot each and no tangent slots to fill.
    interpolator.computeBeginTangent();
    interpolator.computeEndTangent();
    interpolator.fixTangents();
    KOVABSplineDef3D const spline = interpolator.bspline();
    EXPECT_FALSE(spline.isRational());
    double error = 0;
    for (double const t : probesOf(spline.knots())) error = std::max(error, spline.eval(t).DistanceTo(helix(t)));
    return error;
  };
  // Going from 20 to 40 spans halves the step from 0.1 to 0.05, so an error of third order shrinks
  // by 2 * 2 * 2 = 8.
  EXPECT_NEAR(errorWith(20) / errorWith(40), 8, 0.5);
}

TEST(CurveInterpolation, ADefinitionComesBackWithItsFlag) {
  for (KnotForm const& form : cubicForms()) {
    for (bool const periodic : {false, true}) {
      KOVABSplineDef3D spline = form.curve<3>();
      spline.setPeriodicFlag(periodic);
      // Built from a definition, the interpolator turns the control points back into points on the
      // curve. The iPoint values therefore lie on the spline, and bspline() gives control points
      // again without a call of fixTangents.
      KOVABInterpWeightPoint3D const interpolator(spline);
      for (int i = 0; i < interpolator.nodeCount(); ++i) {
        KOVAWeightPoint3D const onSpline = oracle::weighted(spline, interpolator.paramValue(i));
        EXPECT_THAT(interpolator.iPoint(i), IsNear(onSpline, 1e-12)) << form << " at node " << i;
      }
      KOVABSplineDef3D const again = interpolator.bspline();
      EXPECT_THAT(again, TracesLike(spline)) << form;
      EXPECT_EQ(again.isPeriodic(), periodic);
    }
  }
}

TEST(Interpolation, KnotsOrDataThatDoNotFitGiveTheEmptyDefinition) {
  KnotForm const cubic = cubicForm("313");
  for (char const* const name : {"polyline", "unclamped", "double end break", "periodic unclamped", "short period"}) {
    KOVABInterpWeightPoint3D interpolator(knotForm(name).curve<3>());
    // Reversing an interpolator whose knots do not fit must do no harm, and its result stays
    // empty.
    interpolator.reverse();
    EXPECT_TRUE(interpolator.bspline().controlPoints().empty()) << name;
    EXPECT_EQ(KOVABInterpNetWeightPoint3D(cubic.net(knotForm(name))).bsplineNet().uSize(), 0) << name;
    EXPECT_EQ(KOVABInterpNetWeightPoint3D(knotForm(name).net(cubic)).bsplineNet().uSize(), 0) << name;
  }
  EXPECT_EQ(KOVABInterpWeightPoint2D().bspline().degree(), 0);
  EXPECT_EQ(KOVABInterpNetWeightPoint3D(KOVABSplineNetDef3D()).bsplineNet().uSize(), 0);

  // "313" has three breaks and five data, so four points suit neither the constructor nor
  // interpolate. "3413" does have four breaks; there it is the break with four knots that rules
  // the input out.
  KOVAPolygonWeight3D const four(4, parabola(0));
  EXPECT_EQ(KOVABInterpWeightPoint3D(cubic.knots(), four, false, false).bspline().degree(), 0);
  EXPECT_EQ(kova::interpolate(cubic.knots(), four).degree(), 0);
  EXPECT_EQ(kova::interpolate(cubicForm("3413").knots(), four).degree(), 0);
  EXPECT_EQ(kova::interpolateNet(cubic.knots(), cubic.knots(), KOVAPolygonNetWeight3D(3, four)).uSize(), 0);

  // Too few control points leave data short of the layout, which no step may read past.
  KOVABSplineDef3D shortCurve = cubic.curve<3>();
  shortCurve.controlPoints().endShrink(2);
  KOVABInterpWeightPoint3D curveSide(shortCurve);
  KOVABSplineNetDef3D shortNet = cubic.net(cubic);
  shortNet.controlNet().endShrink(2);
  KOVABInterpNetWeightPoint3D netSides(shortNet);
  // Kept to show that computing, fixing and unfixing write nothing when the data are too few.
  KOVAPolygonWeight3D const before = curveSide.interpolationPoints().Copy();
  curveSide.computeBeginTangent();
  curveSide.computeEndTangent();
  curveSide.fixTangents();
  curveSide.unFixTangents();
  EXPECT_THAT(curveSide.interpolationPoints(), testing::ElementsAreArray(before.begin(), before.end()));
  EXPECT_EQ(curveSide.bspline().degree(), 0);
  for (bool const alongU : {true, false}) {
    netSides.computeBeginTangent(alongU);
    netSides.computeEndTangent(alongU);
    netSides.fixTangents(alongU);
  }
  EXPECT_EQ(netSides.bsplineNet().uSize(), 0);
}

TEST(CurveInterpolation, FollowsAChangeOfParameterAndLeavesItsSourceAlone) {
  for (KnotForm const& form : cubicForms()) {
    KOVABSplineDef3D const spline = form.curve<3>();
    std::string const before = fingerprintOf(spline);
    auto const expectMapped = [&](KOVABInterpWeightPoint3D const& interpolator, Gk_LinMap const& map) {
      KOVABSplineDef3D const mapped = interpolator.bspline();
      // The mapped curve at the mapped parameter has to give the original's weighted point. Maps
      // with a negative factor also reverse the direction, so the order of the data has to turn
      // with the knots.
      for (double const t : probesOf(spline.knots()))
        EXPECT_THAT(oracle::weighted(mapped, map(t)), IsNear(oracle::weighted(spline, t), 1e-12)) << form;
      // The interpolator was built from this definition, so a write into storage they share would
      // show here.
      EXPECT_EQ(fingerprintOf(spline), before);
    };
    for (Gk_LinMap const map : {Gk_LinMap(2, 3), Gk_LinMap(-1, 0), Gk_LinMap(-0.5, 1)}) {
      KOVABInterpWeightPoint3D interpolator(spline);
      interpolator.apply(map);
      expectMapped(interpolator, map);
    }
    KOVABInterpWeightPoint3D interpolator(spline);
    interpolator.reparametrize({2, 7});
    expectMapped(interpolator, spline.domain().mapTo({2, 7}));
  }
}

TEST(CurveInterpolation, IsLinearInItsDataAndACopyIsIndependent) {
  KOVABSplineDef3D const spline = cubicForm("3123").curve<3>();
  KOVABInterpWeightPoint3D const original(spline);
  KOVABInterpWeightPoint3D const other = through(spline.knots(), parabola);
  // A plain copy could share its data with the original, and the chain of in-place operations
  // below would then change both.
  KOVABInterpWeightPoint3D mixed = original.Copy();
  (((mixed *= 3) += other) /= 2) -= original;
  // With a for the original and b for the other, (3a + b) / 2 - a = (a + b) / 2, the mean of the
  // two curves.
  EXPECT_THAT(mixed.bspline().eval(0.3), IsNear((spline.eval(0.3) + other.bspline().eval(0.3)) / 2, 1e-13));
}

TEST(NetInterpolation, ReproducesASurfaceFromItsPointsTangentsAndTwists) {
  KOVABSplineNetDef3D const surface = cubicForm("3123").net(cubicForm("33213"));
  // Again the net works inside the caller's storage, which is read directly further down.
  KOVAPolynetWeightPoint3D const data(surface.uSize(), surface.vSize(), {});
  KOVABInterpNetWeightPoint3D net(surface.uKnots(), surface.vKnots(), data, true, false);
  for (int i = 0; i < net.uKnots().nodeCount(); ++i) {
    for (int j = 0; j < net.vKnots().nodeCount(); ++j) {
      // Each argument is -1, 0 or 1. Its sign picks the side of the node to evaluate on, and its
      // size the order of the derivative: (-1, 1) is the mixed derivative just below the node in u
      // and just above it in v. South and north go along u, west and east along v.
      auto const towards = [&](int north, int east) {
        KOVAPoint2D const uv(net.uKnots().value(i) + 1e-14 * north, net.vKnots().value(j) + 1e-14 * east);
        return oracle::weighted(surface, uv, std::abs(north), std::abs(east));
      };
      net.iPoint(i, j) = towards(0, 0);
      if (net.hasSouthTangent(i)) net.southTangent(i, j) = towards(-1, 0);
      if (net.hasNorthTangent(i)) net.northTangent(i, j) = towards(1, 0);
      if (net.hasWestTangent(j)) net.westTangent(i, j) = towards(0, -1);
      if (net.hasEastTangent(j)) net.eastTangent(i, j) = towards(0, 1);
      if (net.hasSouthTangent(i) && net.hasWestTangent(j)) net.southWestTangent(i, j) = towards(-1, -1);
      if (net.hasSouthTangent(i) && net.hasEastTangent(j)) net.southEastTangent(i, j) = towards(-1, 1);
      if (net.hasNorthTangent(i) && net.hasWestTangent(j)) net.northWestTangent(i, j) = towards(1, -1);
      if (net.hasNorthTangent(i) && net.hasEastTangent(j)) net.northEastTangent(i, j) = towards(1, 1);
    }
  }
  // Before fixing, this entry holds the mixed derivative at the first corner; afterwards it is the
  // control point of the same index.
  KOVAWeightPoint3D const twist = data[1][1];
  for (bool const alongU : {true, false}) net.fixTangents(alongU);
  EXPECT_THAT(data[1][1], IsNear(surface.controlPoint(1, 1), 1e-12)) << "the caller's net holds the work";
  KOVABSplineNetDef3D const result = net.bsplineNet();
  EXPECT_THAT(result, TracesLike(surface));
  // The flags given to the constructor, periodic in u only, have to reach the result.
  EXPECT_TRUE(result.isUPeriodic() && !result.isVPeriodic());

  // Undoing the two directions in the order in which they were done still restores the data,
  // because fixing along u and along v do not depend on each other's order.
  for (bool const alongU : {true, false}) net.unFixTangents(alongU);
  EXPECT_THAT(data[1][1], IsNear(twist, 1e-12));
}

TEST(NetInterpolation, EstimatesReproduceABiquadraticInEitherOrder) {
  Gk_Partition const uKnots = cubicForm("31313").knots();
  Gk_Partition const vKnots = cubicForm("313113").knots();
  KOVAPolygonNetWeight3D samples;
  for (Gk_BreakPt const& u : uKnots.breaks())
    samples.add(samplesOf(vKnots, [&](double v) { return biquadratic(u.value, v); }));

  // The first result comes from the one-call function, the next two from doing the steps by hand
  // with u first and with v first. All three have to agree with the biquadratic.
  std::vector results = {kova::interpolateNet(uKnots, vKnots, samples)};
  for (bool const uFirst : {true, false}) {
    KOVABInterpNetWeightPoint3D net(uKnots, vKnots, {uKnots.pointCount(), vKnots.pointCount(), {}}, false, false);
    for (int i = 0; i < samples.size(); ++i)
      for (int j = 0; j < samples.columnCount(); ++j) net.iPoint(i, j) = samples[i][j];
    for (bool const alongU : {uFirst, !uFirst}) {
      net.computeBeginTangent(alongU);
      // Node 2 has three knots in both partitions, so it needs a tangent on either side. Nodes
      // with a single knot have no slot, and the ends have theirs on the inner side only.
      net.computeMinusTangent(alongU, 2);
      net.computePlusTangent(alongU, 2);
      net.computeEndTangent(alongU);
      net.fixTangents(alongU);
    }
    results.push_back(net.bsplineNet());
  }
  for (KOVABSplineNetDef3D const& result : results) {
    ASSERT_EQ(result.uSize(), uKnots.pointCount());
    for (KOVAPoint2D const& uv : probesOf(result))
      EXPECT_THAT(oracle::weighted(result, uv), IsNear(biquadratic(uv[0], uv[1]), 1e-12));
  }
}

TEST(NetInterpolation, FollowsStraightAndCrossMapsAndLeavesItsSourceAlone) {
  KOVABSplineNetDef3D surface = cubicForm("31213").net(cubicForm("3213"));
  // With the flag set in u alone, the result shows whether a map has exchanged the two directions.
  surface.setPeriodicFlag(true);
  std::string const before = fingerprintOf(surface);
  KOVABInterpNetWeightPoint3D const original(surface);
  auto const expectMapped = [&](KOVABInterpNetWeightPoint3D const& net, Gk_BiLinMap const& map) {
    KOVABSplineNetDef3D const mapped = net.bsplineNet();
    for (KOVAPoint2D const& uv : probesOf(surface))
      EXPECT_THAT(oracle::weighted(mapped, map.apply(uv)), IsNear(oracle::weighted(surface, uv), 1e-12));
    EXPECT_EQ(mapped.isUPeriodic(), !map.isCross());
    EXPECT_EQ(mapped.isVPeriodic(), map.isCross());
    EXPECT_EQ(fingerprintOf(surface), before);
  };
  // The first map takes u to 2u + 1 and v to 3v - 1, the second has negative factors. The last two
  // are cross maps: in the third the new u is 2v + 1 and the new v is -3u + 5.
  for (Gk_BiLinMap const& map : {Gk_BiLinMap({2, 0, 1}, {0, 3, -1}), Gk_BiLinMap({-2, 0, 1}, {0, -0.5, 4}),
                                 Gk_BiLinMap({0, 2, 1}, {-3, 0, 5}), Gk_BiLinMap({0, -2, 1}, {3, 0, 5})}) {
    KOVABInterpNetWeightPoint3D net(surface);
    net.apply(map);
    expectMapped(net, map);
  }

  KOVABInterpNetWeightPoint3D reversed = original.Copy();
  reversed.reverseU();
  reversed.reverseV();
  // Reversal negates the parameter, so the expected map is (-u, -v).
  expectMapped(reversed, {{-1, 0, 0}, {0, -1, 0}});

  KOVABInterpNetWeightPoint3D moved(surface);
  Gk_Span const target({2, 3}, {-5, 5});
  moved.reparametrize(target);
  EXPECT_TRUE(moved.span().IsSameAs(target, 1e-13));
  // The original must still give the surface under the identity map, although a copy of it was
  // reversed and other interpolators were built from the same surface.
  expectMapped(original, {});
}

TEST(NetInterpolation, SharedRowsAndKnotsAreChangedOnce) {
  KOVABSplineDef3D const profile = cubicForm("3113").curve<3>();
  KOVABInterpWeightPoint3D const row(profile);
  // All rows share one polygon, and both directions share one partition. A change made row by row
  // would be applied to the same storage again and again.
  KOVAPolygonNetWeight3D const sameRows(profile.controlPoints().size(), row.interpolationPoints());
  KOVABInterpNetWeightPoint3D net(profile.knots(), profile.knots(), sameRows, false, false);
  net.unFixTangents(false);
  EXPECT_THAT(net.eastTangent(2, 0), IsNear(oracle::weighted(profile, row.paramValue(0), 1), 1e-12));
  net.fixTangents(false);
  net.reverseV();
  // Reversing v must leave the knots of u alone although both came from one object.
  EXPECT_EQ(breaksOf(net.uKnots()), breaksOf(cubicForm("3113").knots()));
  // After the reversal v = -0.3 stands for 0.3 on the profile. Since the rows are all equal, the
  // value at u = 0 is the profile's own point.
  EXPECT_THAT(net.bsplineNet().eval({0, -0.3}), IsNear(oracle::weighted(profile, 0.3), 1e-12));
}

TEST(Interpolation, DumpsKnotsAndData) {
  EXPECT_EQ(textOf([](auto& out) { KOVABInterpWeightPoint2D().dump(out); }),
            "Gk_BInterp :\n  #Gk_Partition : 0\n\n#  KOVAPolygonWeight2D : 0\n");
  EXPECT_EQ(textOf([](auto& out) { KOVABInterpNetWeightPoint3D().dump(out); }),
            "Gk_BInterpNet :\n  Periodicity : 0\n  #Gk_Partition : 0\n\n"
            "  Gk_BInterp :\n    #Gk_Partition : 0\n\n#    KOVAPolygonNetWeight3D : 0\n");
}

using CorpusInterpolation = CorpusTest;

TEST_F(CorpusInterpolation, PassesThroughEveryCurveAtItsOwnBreaks) {
  for (corpus::Curve const& curve : curves()) {
    KOVABSplineDef3D const source = corpus::definitionOf(curve);
    std::vector<double> parameters;
    // Runs over the breaks of the domain with both ends included and leaves out those beyond it.
    for (int i = source.knots().begin(); i <= source.knots().end(); ++i) parameters.push_back(source.knots().value(i));
    Gk_Partition const knots = kova::interpolationKnots(parameters);
    KOVABSplineDef3D const spline =
        kova::interpolate(knots, samplesOf(knots, [&](double t) { return source.eval(t); }));
    // Only positions at the breaks were given, so only they are compared; between them the cubic
    // may leave the source. The bound grows with the size of the curve.
    for (double const t : parameters)
      ASSERT_LE(spline.eval(t).DistanceTo(source.eval(t)), 1e-9 * curve.size) << curve.name << " at " << t;
  }
}

}  // namespace
