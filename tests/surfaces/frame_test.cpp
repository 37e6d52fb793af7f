/*
 * Tests that a surface frame, a point with its partial derivatives and a normal, keeps that normal
 * right however it is built, scaled, moved or filled, and that a pole recognises the parameters on
 * its line. Frames are made directly from vectors or evaluated from rational nets, and are
 * compared within tolerances near rounding. Misuse is checked by counting the reports it raises,
 * and the results that follow a report are checked too.
 */
#include <cmath>

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_flat.h"
#include "kova/surfaces/gk_surfacepole.h"

#include "support/knot_forms.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/surface_checks.h"

namespace {

using testing::SizeIs;

// The angle decides, not the size of the product: {2, 0, 0} and {1, 1e-13, 0} give 2e-13 over
// lengths 2 and 1, a sine of 1e-13, and count as parallel, while 1e3 and 1e-10 at a right angle do
// not. The extreme rows need scaling before multiplying: 1e-170 times 1e-160 is 1e-330, which a
// double rounds to zero.
TEST(Frame, HasAUnitNormalWhereverItsDerivativesMakeAnAngle) {
  struct Case {
    KOVAPoint3D du, dv;
    bool hasNormal;
    KOVAPoint3D normal;
  };
  // Neither how fast either parameter runs nor how large the surface is matters. Where the derivatives are parallel,
  // or one vanishes, there is a pole, and their product is given as it is.
  Case const cases[] = {
      {{2, 0, 0}, {1, 3, 0}, true, {0, 0, 1}},
      {{2e-7, 0, 0}, {1e-7, 3e-7, 0}, true, {0, 0, 1}},
      {{0x1p-20, 0, 0}, {0, 0x1p-21, 0x1p-21}, true, {0, -std::sqrt(0.5), std::sqrt(0.5)}},
      {{1e6, 0, 0}, {0, 1e-7, 0}, true, {0, 0, 1}},
      {{1e7, 0, 0}, {0, -1e-6, 0}, true, {0, 0, -1}},
      {{1e100, 0, 0}, {0, 1, 0}, true, {0, 0, 1}},
      {{1e3, 0, 0}, {0, 1e-10, 0}, true, {0, 0, 1}},
      {{3e200, 0, 4e200}, {0, -1e-3, 0}, true, {0.8, 0, -0.6}},
      {{0, 1e-170, 0}, {1e-160, 0, 0}, true, {0, 0, -1}},
      {{2, 0, 0}, {1, 1e-13, 0}, false, {0, 0, 2e-13}},
      {{2e6, 0, 0}, {1e6, 1e-7, 0}, false, {0, 0, 0.2}},
      {{2, 0, 0}, {}, false, {}},
  };
  for (Case const& each : cases) {
    SCOPED_TRACE(testing::Message() << each.du << " " << each.dv);
    Gk_Flat3 const frame({}, each.du, each.dv);
    EXPECT_EQ(frame.hasNormal(), each.hasNormal);
    EXPECT_EQ(Gk_Flat3::hasNormal(each.du, each.dv), each.hasNormal);
    EXPECT_THAT(frame.normal(), IsNear(each.normal, 1e-15));
  }
  // A normal passed in is kept as given, neither normalized nor replaced by the product of the
  // derivatives, which points along z here.
  EXPECT_EQ(Gk_Flat3({}, {2, 0, 0}, {1, 3, 0}, {7, 0, 0}).normal(), KOVAPoint3D(7, 0, 0));

  Gk_Flat3 pointOnly(1);
  pointOnly.elem(0, 0) = {1, 2, 3};
  EXPECT_FALSE(pointOnly.hasNormal());
  pointOnly.flipNormal();
  EXPECT_EQ(pointOnly.normal(), KOVAPoint3D());
}

// Stretching both parameters by 2^20 divides each first derivative by as much and their product by
// 2^40, so a fixed threshold on its length would take regular points for poles.
TEST(Frame, OfASurfaceWhoseKnotsAreStretchedHasTheSameNormal) {
  KOVABSplineNetDef3D const net = knotForm("rational clamped").net(knotForm("rational bezier"));
  double const stretch = 0x1p20;
  KOVABSplineNetDef3D slow = net.Copy();
  slow.apply({{stretch, 0, 0}, {0, stretch, 0}});
  Gk_BSSurface3 const surface(net), stretched(slow);
  for (KOVAPoint2D const& uv : randomParameters(net.span(), 5)) {
    Gk_Flat3 const frame = frameAt(stretched, stretch * uv, 2);
    EXPECT_TRUE(frame.hasNormal());
    EXPECT_THAT(frame.normal(), IsNear(frameAt(surface, uv, 2).normal(), 1e-12));
  }
}

TEST(Frame, AMorphMovesThePointAndKeepsTheNormalsLength) {
  KOVAMorph3D const morph = sampleSimilarity();
  Gk_Flat3 known({1, 2, 3}, {2, 0, 0}, {1, 3, 0}, {0, 0, 1});
  known.apply(morph);
  EXPECT_THAT(known.elem(0, 0), IsNear(morph.mapPoint({1, 2, 3}), 1e-14));
  EXPECT_THAT(known.elem(0, 1), IsNear(morph.mapVector({1, 3, 0}), 1e-14));
  EXPECT_THAT(known.normal(), IsNear(cross(known.elem(1, 0), known.elem(0, 1)).Normalize(), 1e-15));
}

TEST(Frame, TakesCartesianDerivativesFromHomogeneousOnes) {
  KOVABSplineNetDef3D const net = knotForm("rational clamped").net(knotForm("rational bezier"));
  KOVAPoint2D const uv = randomParameters(net.span(), 1)[0];
  Gk_Flat3 const expected = frameAt(Gk_BSSurface3(net), uv, 4);
  KOVAPoint3D const untouched(7, 7, 7);

  // A frame that is too small is reported, once for each direction, and filled as far as it goes.
  for (int const size : {3, 4, 5}) {
    // Derivatives up to order 3 need a size of 4. Size 3 takes orders 0 to 2, and size 5 leaves
    // its entries of order 4 and above at (7, 7, 7).
    Gk_Flat3 frame(KOVAMatrixOfKOVAPoint3D(size, size, untouched), untouched);
    EXPECT_THAT(reportsOf([&] { frame.extractDeriv(net.evalDeriv(uv, 3)); }), SizeIs(size < 4 ? 2 : 0));
    for (int k = 0; k < size; ++k)
      for (int l = 0; l < size; ++l)
        EXPECT_THAT(frame.elem(k, l), IsNear(k + l < std::min(size, 4) ? expected.elem(k, l) : untouched, 1e-11));
    EXPECT_THAT(frame.normal(), IsNear(expected.normal(), 1e-14));
  }
}

// The row counts the order in u and the column that in v, so dv ends the first row and du starts
// the second.
TEST(Frame, IsWrittenRowByRow) {
  Gk_Flat3 const frame({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5});
  EXPECT_EQ(textOf([&](auto& out) { out << frame; }),
            "Gk_Flat3 : 2\n(1, 2, 3) (0, 1, 0) \n(1, 0, 0) (0, 0, 0) \nNormal: (0, 0, 5)\n");
}

TEST(Pole, HoldsThePointsOfItsLineWhicheverWayItRuns) {
  KOVAPoint2D const tolerance(0.1, 0.01);
  for (Gk_SurfacePole const& pole : {Gk_SurfacePole({}, {0, 1}, {2, 1}), Gk_SurfacePole({}, {2, 1}, {0, 1})}) {
    EXPECT_TRUE(pole.isAlongU());
    EXPECT_TRUE(pole.isElement({1, 1.005}, tolerance));
    EXPECT_TRUE(pole.isElement({2.05, 1}, tolerance));
    EXPECT_FALSE(pole.isElement({1, 1.05}, tolerance));
    EXPECT_FALSE(pole.isElement({-0.2, 1}, tolerance));
  }
  // Along v the tolerances swap roles: u may miss the line by 0.1, but v may pass its end at 5 by
  // only 0.01.
  Gk_SurfacePole const alongV({}, {1, 5}, {1, 0});
  EXPECT_FALSE(alongV.isAlongU());
  EXPECT_TRUE(alongV.isElement({1.05, 3}, tolerance));
  EXPECT_FALSE(alongV.isElement({1, 5.05}, tolerance));

  // A slanting line holds neither parameter constant; it is reported once and still treated as
  // running along u.
  EXPECT_THAT(reportsOf([] { EXPECT_TRUE(Gk_SurfacePole({}, {0, 0}, {1, 1}).isAlongU()); }), SizeIs(1));
}

}  // namespace
