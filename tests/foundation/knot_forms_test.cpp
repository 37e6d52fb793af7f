/*
 * Measures the shared knot forms against the oracle, and the matchers against shapes that were
 * altered after the matcher was made.
 */
#include "support/knot_forms.h"

#include "support/cox_de_boor.h"
#include "support/points.h"

// Every layer's laws rest on these shapes and matchers, so they are tested here themselves.

namespace {

using testing::Not;

TEST(KnotForms, PeriodicOnesCloseAsSmoothlyAsTheirSeamAllows) {
  for (KnotForm const& form : knotForms()) {
    SCOPED_TRACE(form);
    KOVABSplineDef3D const curve = form.curve<3>();
    EXPECT_EQ(curve.isRational(), form.rational);
    if (!form.periodic) continue;
    // A knot of multiplicity m leaves degree - m continuous derivatives: a cubic with a simple
    // knot at the seam has to agree there up to order 2.
    for (int k = 0; k <= form.degree - curve.knots().multiplicity(curve.knots().begin()); ++k)
      EXPECT_THAT(oracle::weighted(curve, curve.domain().high(), k),
                  IsNear(oracle::weighted(curve, curve.domain().low(), k), 1e-12));
  }
}

TEST(KnotForms, TracesLikeSeesAMovedOrMissingPoint) {
  KOVABSplineDef2D curve = knotForm("short period").curve<2>();
  auto const tracesTheCurve = TracesLike(curve);
  EXPECT_THAT(curve, tracesTheCurve);
  // The matcher was made from the curve before this change, so it must still hold the old shape.
  curve.controlPoint(3)[0] += 1e-9;
  EXPECT_THAT(curve, Not(tracesTheCurve));
  EXPECT_THAT(KOVABSplineDef2D(), Not(tracesTheCurve));

  KOVABSplineNetDef3D net = netForms().front().net();
  auto const tracesTheNet = TracesLike(net);
  EXPECT_THAT(net, tracesTheNet);
  net.controlPoint(2, 2)[2] += 1e-9;
  EXPECT_THAT(net, Not(tracesTheNet));
}

}  // namespace
