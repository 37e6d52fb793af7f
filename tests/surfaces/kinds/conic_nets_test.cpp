/*
 * Checks the rational nets that Gk_NurbsConic builds from a surface in which one or both
 * parameters are angles. An angular direction is split into arcs and takes a parameter of its own,
 * so angles go through mapAngle() before a net is compared with its surface. The other direction
 * interpolates at a list of values, which has to ascend. Input that cannot be used yields a net of
 * size 0.
 */
#include <cmath>
#include <vector>

#include "kova/curves/gk_nurbsconic.h"

#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/sample_surfaces.h"

namespace {

constexpr Gk_Domain turn(0, KOVA2PI);

TEST(ConicNets, HaveFourPointsForEachArcAndOneMore) {
  Gk_BaseSurface3Handle const torus = sampleSurface("torus").make();
  Gk_NurbsConic const thirds{2.1};
  // A turn needs three arcs of at most 2.1, hence 3·4 + 1 = 13 points, and the interval of length
  // 1 needs one, hence 5. An end weight is 1 / cos² of a quarter arc: 4/3 for 2π/3 and 1 /
  // cos²(0.25) for 1.
  KOVABSplineNetDef3D const net = thirds.bsplineUVConic(torus, {turn, {0, 1}});
  EXPECT_EQ(net.uSize(), 13);
  EXPECT_EQ(net.vSize(), 5);
  EXPECT_EQ(breaksOf(net.uKnots()), breaksOf(thirds.paramPrtn(turn)));
  EXPECT_NEAR(net.controlPoint(0, 0).GetWeight(), 4.0 / 3 / std::pow(std::cos(0.25), 2), 1e-15);
}

TEST(ConicNets, PassThroughTheSurfaceAtTheListedValues) {
  Gk_BaseSurface3Handle const torus = sampleSurface("torus").make();
  Gk_NurbsConic const conic;
  std::vector<double> const values{0.5, 0.75, 1.5, 2};
  Gk_Domain const angles(1, 5);
  Gk_LinMap const map(-1, 0.5);
  KOVABSplineNetDef3D const aroundU = conic.bsplineUConic(torus, {angles, {}}, values.data(), 4);
  KOVABSplineNetDef3D const aroundV = conic.bsplineVConic(torus, {{}, angles}, values.data(), 4, map);
  EXPECT_EQ(breaksOf(aroundU.vKnots()), "0.5*3 0.75 1.5 2*3");
  EXPECT_EQ(breaksOf(aroundV.uKnots()), "0.5*3 0.75 1.5 2*3");
  for (double const value : values) {
    for (double const angle : {1.0, 1.4, 3.3, 5.0}) {
      double const onArc = conic.mapAngle(angle, angles);
      EXPECT_THAT(oracle::point(aroundU, {onArc, value}), IsNear(torus->eval({angle, value}, nullptr), 1e-13));
      // The map acts on the angle given to the surface, while the net's parameter comes from the
      // unmapped angle.
      EXPECT_THAT(oracle::point(aroundV, {value, onArc}), IsNear(torus->eval({value, map(angle)}, nullptr), 1e-13));
    }
  }
}

TEST(ConicNets, AreEmptyWhenTheyCannotBeBuilt) {
  Gk_BaseSurface3Handle const torus = sampleSurface("torus").make();
  Gk_NurbsConic const conic;
  EXPECT_EQ(conic.bsplineUVConic(nullptr, {turn, turn}).uSize(), 0);
  EXPECT_EQ(conic.bsplineUVConic(torus, {{0, 1e4}, {0, 1e4}}).uSize(), 0);
  // Too few values, descending or unordered ones, two that are only 1e-11 apart and a NaN are each
  // refused.
  for (std::vector<double> const& values :
       std::vector<std::vector<double>>{{}, {1}, {2, 1}, {0, 1, 1 + 1e-11, 2}, {0, 2, 1}, {0, notANumber}}) {
    int const count = static_cast<int>(values.size());
    EXPECT_EQ(conic.bsplineUConic(torus, {turn, turn}, values.data(), count).uSize(), 0);
    EXPECT_EQ(conic.bsplineVConic(torus, {turn, turn}, values.data(), count, {}).uSize(), 0);
  }
  // Where the surface's points overflow, there is nothing to interpolate.
  Gk_BaseSurface3Handle const cone = sampleSurface("cone").make();
  std::vector<double> const rulings{-1.7e308, 0};
  EXPECT_EQ(conic.bsplineVConic(cone, {{}, turn}, rulings.data(), 2, {}).uSize(), 0);
  EXPECT_EQ(cone->bspline({{-1.7e308, 0}, turn}).uSize(), 0);
}

}  // namespace
