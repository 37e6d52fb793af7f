/*
 * Checks the curves on a surface along which u or v is constant, and the outlines of parameter
 * rectangles built from them. A surface, usually inside a wrapper, goes to a line maker or, with
 * bounds, to an outline maker, and the resulting curves are compared with evaluations of the
 * surface itself. Two shared helpers do most of this, one for single lines and one for outlines,
 * first over sample shapes and then over the corpus. Where a side shrinks to a point, an empty
 * handle or a missing arc is the expected answer.
 */
#include <cmath>

#include "kova/curves/KOVAIntersectionCurveDef.h"
#include "kova/curves/KOVAPeriodicCurve3D.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/isolines/gk_bsurfisoparamline.h"
#include "kova/surfaces/isolines/gk_curvetranslator.h"
#include "kova/surfaces/isolines/gk_isoparametricline.h"
#include "kova/surfaces/isolines/gk_isoparametricrect.h"
#include "kova/surfaces/isolines/gk_isoparamlines.h"
#include "kova/surfaces/kinds/KOVAConstRadiusRBBlend.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"
#include "support/surface_checks.h"

namespace {

using testing::SizeIs;

constexpr double exact = 1e-12;
// Side s runs from corner s to corner s + 1, and side 3 back to corner 0. Sides 0 and 2 hold v at
// its low and high end, sides 1 and 3 hold u at its high and low end.
std::vector<int> const allSides{0, 1, 2, 3};

/// The samples that can be visited, and shapes whose iso-lines are special.
std::vector<SampleSurface> shapes() {
  std::vector<SampleSurface> all = sampleSurfaces();
  std::erase_if(all, [](SampleSurface const& sample) { return sample.type == Gk_SurfaceType3::Other; });
  // With X at 1 against 3 and 2, the lines of this ellipsoid run a quarter turn apart from the
  // surface parameter, as the table of parameters below shows.
  all.push_back({"ellipsoid whose X is shortest", Gk_SurfaceType3::Ellipsoid, {{-1, 4}, {-1.2, 1.3}}, [] {
                   return new Gk_Ellipsoid3(Gk_Ellipsoid3Def(samplePoint(0, 0, 0), sampleVector(1, 0, 0),
                                                             sampleVector(0, 3, 0), sampleVector(0, 0, 2)));
                 }});
  all.push_back({"torus of negative radius", Gk_SurfaceType3::Torus, {{0, 2 * pi}, {-4, 1}}, [] {
                   return new Gk_Torus3(KOVAEllipseDef3D({1, 2, 3}, {4, 0, 0}, {0, 2, 0}), -0.5, false);
                 }});
  return all;
}

// Forward and with an empty map, so the wrapper's parameters are those of the surface.
Gk_Surface3Handle plain(Gk_BaseSurface3Handle const& surface) { return Gk_Surface3::Create(surface, true, {}); }

Gk_BaseSurface3Handle surfaceOf(KOVABSplineNetDef3D const& net) { return new Gk_BSSurface3(Gk_BSSurface3Def(net)); }

/// A net whose first row has collapsed to a point, and has kept its differing weights.
KOVABSplineNetDef3D rationalDome() {
  KOVABSplineNetDef3D net = knotForm("bezier").net(knotForm("rational clamped"));
  // Equal points with different weights have different weighted coordinates, so a collapse can be
  // recognised here just by the points themselves.
  for (KOVAWeightPoint3D& point : net.controlPoint(0)) point = {{1, 2, 3}, point.GetWeight(), true};
  return net;
}

/// A line that visitors take for an intersection curve.
struct OpaqueLine final : KOVALine3D {
  using KOVALine3D::KOVALine3D;
  void traverse(KOVACurveCallback3D* visitor) const override { visitor->doCallback(KOVAIntersectionCurveDef3D()); }
};

/// Both iso-lines through each point of a grid over `span` have that point, at the parameter that their maker names.
void expectIsoLinesOn(Gk_Surface3Handle const& surface, Gk_Span const& span, double tolerance) {
  Gk_IsoParametricLine const lines(surface);
  for (KOVAPoint2D const& uv : gridOver(span, 4)) {
    for (int const axis : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "axis " << axis << " constant through " << uv);
      // Axis 0 holds u constant, so the line runs along v, and the other way round. The master is
      // told the constant value and names the curve parameter that belongs to the running one,
      // hence uv[1 - axis] below.
      Gk_IsoParamMaster master(uv[axis], axis == 0);
      surface->traverse(&master);
      KOVACurve3DHandle const line = axis == 0 ? lines.isoU(uv[0]) : lines.isoV(uv[1]);
      KOVAPoint3D const point = surface->eval(uv, nullptr);
      if (line) {
        EXPECT_THAT(line->eval(master.curveParameter(uv[1 - axis]), nullptr), IsNear(point, tolerance));
        continue;
      }
      // A missing line is accepted if another place on it, at 0.43 of the running range, gives the
      // same point. The tolerance is wider here because lines are left out already a little before
      // the pole itself.
      KOVAPoint2D elsewhere = uv;
      elsewhere[1 - axis] = span[1 - axis].locate(0.43);
      EXPECT_THAT(surface->eval(elsewhere, nullptr), IsNear(point, 1e-4)) << "Only a pole has no line.";
    }
  }
}

/// The outline has one arc for each of `sides`, which runs from corner to corner in step with the surface.
void expectOutline(Gk_BaseSurface3Handle const& surface, Gk_Span const& span, std::vector<int> const& sides,
                   double tolerance) {
  KOVADynamicArray<Gk_Arc3> const arcs = Gk_IsoParametricRect(new Gk_BoundedSurface3(surface, span)).getBoundary();
  // The size is asserted and not just expected, because the loop uses each arc's index to look up
  // its side.
  ASSERT_EQ(arcs.size(), static_cast<int>(sides.size()));
  for (int i = 0; i < arcs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "side " << sides[i]);
    KOVAPoint2D const from = span.corner(sides[i]);
    KOVAPoint2D const to = span.corner((sides[i] + 1) % 4);
    Gk_Arc3 const& arc = arcs[i];
    EXPECT_GE(arc.domain().length(), 0);
    EXPECT_THAT(arc.start(), IsNear(surface->eval(from, nullptr), tolerance));
    EXPECT_THAT(arc.end(), IsNear(surface->eval(to, nullptr), tolerance));
    // Corners alone would not show an arc that runs at an uneven pace. A place at 0.3, off the
    // middle, has to match the same fraction of the side in the surface's parameters.
    EXPECT_THAT(arc.eval(arc.domain().locate(0.3)).pos(),
                IsNear(surface->eval(from + 0.3 * (to - from), nullptr), tolerance));
  }
}

TEST(IsoLines, LieOnEveryKindThroughEveryWrapper) {
  for (SampleSurface const& shape : shapes()) {
    for (Wrapping const& way : wrappings()) {
      SCOPED_TRACE(shape.name + ", " + way.name);
      expectIsoLinesOn(way.around(shape.make()), way.image(shape.span), exact);
    }
  }
}

TEST(IsoLines, RunByTheParameterOfTheirKind) {
  struct Case {
    char const* name;
    bool isUConstant;
    Gk_LinMap toCurve;
  };
  // Each row maps the running surface parameter to that of the line, as slope and offset. On the
  // cone with v constant the slope is 1.5, so the surface point (0.3, 0.3) lies at 1.5 * 0.3 =
  // 0.45 on the line; on the ellipsoid with u constant it lies at 0.3 + pi / 2.
  for (Case const& row : {Case{"skew plane", true, {}},
                          {"skew plane", false, {}},
                          {"cone", true, {}},
                          {"cone", false, {1.5, 0}},
                          {"sphere", true, {}},
                          {"sphere", false, {}},
                          {"ellipsoid whose X is shortest", true, {1, pi / 2}},
                          {"ellipsoid whose X is shortest", false, {1, -pi / 2}},
                          {"elliptic torus", true, {}},
                          {"spun line", false, {}},
                          {"spun negated ellipse", false, {}},
                          {"swept spline", true, {2, 0}},
                          {"swept negated spline", false, {}}}) {
    SCOPED_TRACE(row.name);
    std::vector<SampleSurface> const all = shapes();
    // The result of the search is used unchecked, so each name in the table has to be that of a
    // shape.
    Gk_Surface3Handle const surface = plain(std::ranges::find(all, row.name, &SampleSurface::name)->make());
    Gk_IsoParametricLine const lines(surface);
    KOVACurve3DHandle const line = row.isUConstant ? lines.isoU(0.3) : lines.isoV(0.3);
    EXPECT_THAT(line->eval(row.toCurve(0.3), nullptr), IsNear(surface->eval({0.3, 0.3}, nullptr), exact));
  }
}

TEST(IsoLines, AreInternedAndShareNothingWithTheSurface) {
  for (SampleSurface const& shape : shapes()) {
    SCOPED_TRACE(shape.name);
    Gk_IsoParametricLine const lines(plain(shape.make()));
    KOVAPoint2D const uv = shape.span.corner(0);
    // The lines are used without asking whether they exist, so neither the span's first corner nor
    // v = 0 may be a pole of a shape.
    for (KOVACurve3DHandle const& line : {lines.isoU(uv[0]), lines.isoV(uv[1]), lines.isoV(0)}) {
      EXPECT_EQ(KOVACurve3D::Get(line->GetPersistentIdentifier()), line.get());
      line->apply(sampleSimilarity());
      line->negate();
    }
    // Each line was moved and reversed in place, and the surface still has to agree exactly with a
    // fresh one.
    EXPECT_EQ(lines.getSurface()->eval(uv, nullptr), shape.make()->eval(uv, nullptr));
  }
}

TEST(IsoLines, OfNetsHaveTheKnotsOfTheirDirectionAndFoldPeriods) {
  for (NetForm const& form : netForms()) {
    SCOPED_TRACE(form);
    Gk_BSurfIsoParamline const net(form.net());
    for (KOVAPoint2D const& uv : probesOf(net)) {
      for (int const axis : {0, 1}) {
        // Going back two whole periods leaves the line the same, provided that the net folds the
        // parameter into its own period. Directions that are not periodic are asked at the probe
        // itself.
        double const t = uv[axis] + (net.isPeriodicAlong(axis) ? -2 * net.span()[axis].length() : 0);
        KOVABSCurve3DHandle const line = axis == 0 ? net.isoU(t) : net.isoV(t);
        ASSERT_THAT(oracle::point(line->getData(), uv[1 - axis]), IsNear(oracle::point(net, uv), exact)) << uv;
        // A line with u constant runs along v and so has the breaks and the periodicity of v,
        // which is why the other axis is asked for.
        ASSERT_EQ(breaksOf(line->getData().knots()), breaksOf(net.knotsAlong(1 - axis)));
        ASSERT_EQ(line->getData().isPeriodic(), net.isPeriodicAlong(1 - axis));
      }
    }
  }
}

TEST(IsoLines, AreMissingWhereTheSurfaceCollapses) {
  auto const linesOf = [](char const* name) { return Gk_IsoParametricLine(plain(sampleSurface(name).make())); };
  Gk_IsoParametricLine const cone = linesOf("elliptic cone");
  EXPECT_FALSE(cone.isoU(-6));
  EXPECT_TRUE(cone.isoU(-6 + 1e-9));
  EXPECT_FALSE(linesOf("ellipsoid").isoV(pi / 2));
  EXPECT_FALSE(linesOf("sphere").isoV(-pi / 2));
  // The pole is at u = -2 / 1.8, and the limit for this surface lies between 1e-7 and 1e-6 from
  // it. The cone above has a line as close as 1e-9, so the limit is not one fixed distance in the
  // parameter.
  EXPECT_FALSE(linesOf("spun line").isoU(-2 / 1.8 + 1e-7));
  EXPECT_TRUE(linesOf("spun line").isoU(-2 / 1.8 + 1e-6));
  // Here the pole does give a line, though the outline of the same torus still leaves that side
  // out. Callers cannot take an existing line as proof that the side has a length.
  EXPECT_TRUE(linesOf("apple torus").isoV(2 * pi / 3)) << "A torus gives an ellipse of no size.";

  Gk_BSurfIsoParamline const dome(rationalDome());
  Gk_Domain const u = dome.span().uDomain();
  EXPECT_FALSE(dome.isoU(u.low()));
  EXPECT_TRUE(dome.isoU(u.locate(1e-3)));
  // Transposing exchanges the directions, so the collapsed row is now met at a constant v.
  EXPECT_FALSE(Gk_BSurfIsoParamline(dome.transpose()).isoV(u.low()));
  EXPECT_FALSE(Gk_BSurfIsoParamline(KOVABSplineNetDef3D()).isoV(0));
}

// Far out along a continued end span the blended control points overflow; such a line once came back made of NaN.
TEST(IsoLines, AreMissingWhereTheirPointsOverflow) {
  for (NetForm const& form : netForms()) {
    SCOPED_TRACE(form);
    Gk_BSurfIsoParamline const net(form.net());
    for (int const axis : {0, 1}) {
      for (double const t : {-largestNumber, largestNumber}) {
        KOVABSCurve3DHandle const line = axis == 0 ? net.isoU(t) : net.isoV(t);
        // Both answers are allowed at such a parameter, no line or one whose points are finite.
        if (!line) continue;
        KOVABSplineDef3D const& data = line->getData();
        for (double const s : {data.domain().low(), data.domain().locate(0.5), data.domain().high()}) {
          KOVAPoint3D const point = line->eval(s, nullptr);
          for (int const i : {0, 1, 2}) EXPECT_TRUE(std::isfinite(point[i])) << axis << " " << t;
        }
      }
    }
  }
}

TEST(IsoLines, AreNotMadeOfOffsetsBlendsAndOpaqueCurves) {
  KOVACurve3DHandle const opaque = KOVACurve3D::Create(new OpaqueLine({1, 0, 0}, {0, 0, 1}), nullptr);
  for (Gk_BaseSurface3Handle const& surface : std::vector<Gk_BaseSurface3Handle>{
           new Gk_OffsetSurface3(sampleSurface("plane").make(), 1), new Gk_SweptSurface3(opaque, {0, 1, 0}),
           sampleSurface("stereographic sphere").make()}) {
    // Each of the three has to answer with an empty line and exactly one report.
    EXPECT_THAT(reportsOf([&] { EXPECT_FALSE(Gk_IsoParametricLine(plain(surface)).isoV(0.5)); }), SizeIs(1));
  }
  // With no sides expected, this requires an outline without arcs, so the blend is not compared
  // with its own evaluations.
  expectOutline(new KOVAConstRadiusRBBlend(), {{0, 1}, {0, 1}}, {}, exact);
}

TEST(IsoLines, SurviveAnyParameter) {
  std::vector<Gk_BaseSurface3Handle> all;
  for (SampleSurface const& shape : shapes()) all.push_back(shape.make());
  for (NetForm const& form : netForms()) all.push_back(surfaceOf(form.net()));
  for (Gk_BaseSurface3Handle const& surface : all) {
    for (double const t : {notANumber, infinity, -largestNumber}) {
      // Both ranges are the single value t, which may be NaN or infinite. How many arcs come back
      // is left open, but each one returned has to be defined.
      Gk_IsoParametricRect const outline(new Gk_BoundedSurface3(surface, {{t, t}, {t, t}}));
      for (Gk_Arc3 const& arc : outline.getBoundary()) EXPECT_TRUE(arc.isDefined());
    }
  }
}

TEST(CurveTranslator, MakesAMovedCopyInTheSameParameter) {
  KOVAMorph3D const motion = KOVAMorph3D({1, 2, -1}, 0.7).multiply(KOVAMorph3D(KOVAPoint3D(3, -1, 2)));
  // The negative slope gives the curve a map that runs backwards, which the copy has to take over:
  // it is evaluated at the same 0.4 and keeps the same principal range.
  Gk_LinMap const map(-0.5, 1);
  std::vector<std::pair<KOVABaseCurve3DHandle, bool>> const curves{
      {new KOVALine3D({1, 2, 3}, {0, 3, 4}), false},
      {new KOVAEllipse3D({1, 2, 3}, {2, 0, 0}, {0, 1, 0}), true},
      {new KOVABSCurve3D(knotForm("rational clamped").curve<3>()), false},
      {new KOVABSCurve3D(knotForm("periodic unclamped").curve<3>()), true}};
  for (auto const& [base, isPeriodic] : curves) {
    KOVACurve3DHandle const curve = KOVACurve3D::Create(base, &map);
    KOVAPoint3D const before = curve->eval(0.4, nullptr);
    Gk_CurveTranslator translator({}, 1, motion);
    curve->traverse(&translator);

    KOVACurve3DHandle const& copy = translator.result();
    EXPECT_THAT(copy->eval(0.4, nullptr), IsNear(motion.mapPoint(before), exact));
    EXPECT_EQ(curve->eval(0.4, nullptr), before);
    // Closed curves come back inside a periodic curve, open ones do not. The flag in the table
    // says which is expected.
    EXPECT_EQ(dynamic_cast<KOVAPeriodicCurve3D*>(copy->getBase().get()) != nullptr, isPeriodic);
    EXPECT_TRUE(copy->principalRange().isSame(curve->principalRange()));
  }
}

TEST(Outline, RunsThroughTheCornersOfEveryKindThroughEveryWrapper) {
  for (SampleSurface const& shape : shapes()) {
    for (Wrapping const& way : wrappings()) {
      SCOPED_TRACE(shape.name + ", " + way.name);
      expectOutline(way.around(shape.make()), way.image(shape.span), allSides, exact);
    }
  }
}

TEST(Outline, GoesOnceRoundClosedSidesAndAcrossSeams) {
  Gk_BaseSurface3Handle const cylinder = sampleSurface("cylinder").make();
  // One full turn that starts at 1 crosses the seam at 2 pi. The next case has no width in v, and
  // still four arcs are expected, two of them of no length.
  expectOutline(cylinder, {{0, 1}, {1, 1 + 2 * pi}}, allSides, exact);
  expectOutline(cylinder, {{0, 1}, {1, 1}}, allSides, exact);

  KOVABSplineNetDef3D const ring = knotForm("periodic clamped").net(knotForm("rational periodic unclamped"));
  Gk_Span shifted = ring.span();
  // Moves the span by 0.3 along u and -0.4 along v, so that it reaches across the seams of the
  // periodic net.
  shifted.apply({{1, 0, 0.3}, {0, 1, -0.4}});
  expectOutline(surfaceOf(ring), shifted, allSides, exact);
  // The same points and knots without the periodic flags: the ends still meet, but nothing may be
  // folded.
  KOVABSplineNetDef3D const closed(ring.uKnots(), ring.vKnots(), ring.controlNet(), false, false);
  expectOutline(surfaceOf(closed), closed.span(), allSides, exact);

  Gk_IsoParametricRect const tube(new Gk_BoundedSurface3(cylinder, {{0, 1}, {}}));
  // The unbounded v range has to become a single turn. Side 1 runs along v, so its domain is 0..2
  // pi.
  EXPECT_THAT(tube.getBoundary()[1].domain(), RunsFromTo(0, 2 * pi));
}

TEST(Outline, LeavesOutPoles) {
  Gk_BaseSurface3Handle const cone = sampleSurface("elliptic cone").make();
  Gk_Span const tip({-6, 1}, {0.5, 2});
  // The tip at u = -6 is side 3. Through the wrapper that exchanges u and v the same edge is side
  // 0, so the list of remaining sides changes with it.
  expectOutline(cone, tip, {0, 1, 2}, exact);
  Wrapping const& crossed = wrapping("cross");
  expectOutline(crossed.around(cone), crossed.image(tip), {1, 2, 3}, exact);

  // Both ends of v are poles, which removes sides 0 and 2 and leaves two arcs that are not
  // neighbours by number.
  expectOutline(sampleSurface("sphere").make(), {{0, 2 * pi}, {-pi / 2, pi / 2}}, {1, 3}, exact);
  expectOutline(sampleSurface("apple torus").make(), {{0, 1}, {0, 2 * pi / 3}}, {0, 1, 3}, exact);
  expectOutline(surfaceOf(rationalDome()), rationalDome().span(), {0, 1, 2}, exact);
}

using CorpusIsoLines = CorpusTest;

TEST_F(CorpusIsoLines, LieOnTheSurfaceThroughEveryWrapper) {
  for (corpus::Surface const& record : surfaces()) {
    KOVABSplineNetDef3D const net = definitionOf(record);
    for (Wrapping const& way : wrappings()) {
      SCOPED_TRACE(record.name + ", " + way.name);
      // The tolerance grows with the size of the record, as rounding errors do.
      expectIsoLinesOn(way.around(surfaceOf(net)), way.image(net.span()), 1e-9 * record.size);
    }
  }
}

TEST_F(CorpusIsoLines, HaveTheReferencePoints) {
  for (corpus::Surface const& record : surfaces()) {
    Gk_BSurfIsoParamline const net(definitionOf(record));
    for (corpus::Surface::Sample const& sample : record.samples) {
      for (int const axis : {0, 1}) {
        KOVABSCurve3DHandle const line = axis == 0 ? net.isoU(sample.uv[0]) : net.isoV(sample.uv[1]);
        // A sample that lies on a collapsed edge has no line in that direction and is passed over.
        if (!line) continue;
        EXPECT_THAT(line->eval(sample.uv[1 - axis], nullptr), IsNear(sample.point, 1e-9 * record.size)) << record.name;
      }
    }
  }
}

/// The sides of `span` that have an iso-line. That the others are poles is a law of the iso-lines.
std::vector<int> sidesWithALine(Gk_Surface3Handle const& surface, Gk_Span const& span) {
  Gk_IsoParametricLine const lines(surface);
  std::vector<int> sides = allSides;
  // Even sides hold v constant and odd ones u, at the value that their first corner has.
  std::erase_if(sides, [&](int side) {
    return !(side % 2 == 0 ? lines.isoV(span.corner(side)[1]) : lines.isoU(span.corner(side)[0]));
  });
  return sides;
}

TEST_F(CorpusIsoLines, OutlineTheRectangle) {
  for (corpus::Surface const& record : surfaces()) {
    KOVABSplineNetDef3D const net = definitionOf(record);
    for (Wrapping const& way : wrappings()) {
      SCOPED_TRACE(record.name + ", " + way.name);
      Gk_Surface3Handle const surface = way.around(surfaceOf(net));
      Gk_Span const span = way.image(net.span());
      // The expected sides come from the lines of the same wrapped surface, so this ties the
      // outline to the line maker: an arc has to be there exactly where a line is.
      expectOutline(surface, span, sidesWithALine(surface, span), 1e-9 * record.size);
    }
  }
}

}  // namespace
