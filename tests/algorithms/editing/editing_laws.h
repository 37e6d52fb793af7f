#pragma once

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "kova/algorithms/editing/KOVABSpline.h"

#include "support/knot_forms.h"
#include "support/numbers.h"

/// The curve of a knot form, ready for editing.
inline KOVABSpline3D curveOf(std::string const& form) { return knotForm(form).curve<3>(); }

/// A curve on the given breaks.
inline KOVABSpline3D curveOn(int degree, std::vector<Gk_BreakPt> const& breaks) {
  return KnotForm{"", degree, breaks, false, true}.curve<3>();
}

/// A spline in the form in which it can be evaluated: a curve as it is, and rows as a net.
template <int Dim>
KOVABSplineDefOf<Dim> shapeOf(KOVABSplineOf<Dim> const& curve) {
  return curve;
}
inline KOVABSplineNetDef3D shapeOf(KOVABSplinePolygon3D const& rows) {
  return {rows, false, knotForm("polyline").knots()};
}

/// Calls `law` with every knot form as a 2D curve, as a 3D curve and as rows, and expects it to leave them alone.
template <class Law>
void forEverySpline(Law law) {
  auto const check = [&](char const* kind, auto const& source) {
    SCOPED_TRACE(kind);
    std::string const before = fingerprintOf(source);
    law(source);
    EXPECT_EQ(fingerprintOf(source), before);
  };
  for (KnotForm const& form : knotForms()) {
    SCOPED_TRACE(form);
    check("2D", KOVABSpline2D(form.curve<2>()));
    check("3D", KOVABSpline3D(form.curve<3>()));
    check("rows", KOVABSplinePolygon3D(form.net(knotForm("rational polyline"))));
  }
}

/// Expects `result` to be `source` over `domain`, in storage that neither another spline nor two of its rows share.
template <class Spline>
void expectOwnPartOf(Spline const& source, Gk_Domain const& domain, Spline const& result) {
  EXPECT_FALSE(result.knots().isShared() || result.controlPoints().isShared());
  EXPECT_EQ(result.domain().low(), domain.low());
  EXPECT_DOUBLE_EQ(result.domain().high(), domain.high());
  EXPECT_THAT(shapeOf(result), TracesLike(shapeOf(source)));
}

/// Whether the domain ends are the outermost breaks, with as many copies as the degree.
inline bool isFullyClamped(KOVABSplineDef const& spline) {
  return spline.isClampedEnds() && spline.knots().begin() == 0 &&
         spline.knots().end() == spline.knots().breakCount() - 1;
}

/// The part of the domain between two fractions of it.
inline Gk_Domain partOf(Gk_Domain const& domain, double from, double to) {
  return {domain.locate(from), domain.locate(to)};
}
