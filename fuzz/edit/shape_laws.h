#pragma once

#include <vector>

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

/// How far a knot may move without anyone being at fault: by its tolerance, and by rounding.
double playOf(Gk_Partition const& knots);

/// How far the points of a valid spline may move without anyone being at fault. That is the sum of
///
/// - the rounding of its control points;
/// - the play of its knots, times the bound on its speed that the control polygon gives;
/// - if it is flagged periodic, the distance by which its control points fail to repeat.
///
/// About 1e-8 for an ordinary spline of size 1. Infinite where nothing is known: for a weight that is not positive, a
/// number near overflow, or periodic knots that do not repeat.
template <int Dim>
double slackOf(KOVABSplineDefOf<Dim> const& curve);
double slackOf(KOVABSplineNetDef3D const& net);

/// A parameter inside every span that is clearly longer than the play of the knots.
std::vector<double> probesOf(Gk_Partition const& knots);
/// Pairs in which each of those along u, and each of those along v, occurs.
std::vector<KOVAPoint2D> probesOf(KOVABSplineNetDef3D const& net);

/// Requires after(map(t)) = before(t) wherever both are defined, within their slack and `allowance`. A periodic
/// `before` is defined everywhere.
template <int Dim>
void requireSameShape(KOVABSplineDefOf<Dim> const& before, KOVABSplineDefOf<Dim> const& after,
                      Gk_LinMap const& map = {}, double allowance = 0);
void requireSameShape(KOVABSplineNetDef3D const& before, KOVABSplineNetDef3D const& after, Gk_BiLinMap const& map = {},
                      double allowance = 0);

/// Requires that `knots` have the `expected` domain, as nearly as their play allows.
void requireDomain(Gk_Partition const& knots, Gk_Domain const& expected);
