// From a B-spline to arcs, and to a piecewise curve.

#include "kova/piecewise/glib_bsutil.h"

#include <memory>
#include <vector>

#include "kova/foundation/KOVATPolygonUtil.h"
#include "kova/piecewise/glib_pp_crv.h"

#include "foundation/knot_tools.h"
#include "piecewise/arc_tools.h"
#include "piecewise/kernels/bezier_spans.h"
#include "piecewise/kernels/flat_arrays.h"
#include "piecewise/sampling.h"

namespace {

/// Calls `visit(start, end, bezier)` for every span of a polynomial spline, in order.
template <int Dim, class Visit>
void forEachSpan(KOVABSplineDefOf<Dim> const& spline, Visit const& visit) {
  Gk_Partition const& knots = spline.knots();
  if (!kova::hasSpans(knots, spline.controlPoints().size())) return;

  // One buffer serves all spans and `points` is a view into it. A visitor must therefore copy what
  // it wants to keep, as the arc constructor does, before the next span overwrites it.
  GLIB_Bez_CntrPts bezier(spline.degree(), Dim);
  kova::Polynomial const points = kova::polynomialOf(bezier);
  for (int i = knots.begin(), last = knots.end(); i < last; ++i) {
    // The degree + 1 control points that shape this span are copied out first, since toBezier then
    // rewrites them in place.
    int const first = kova::firstItemOfSpan(knots, i);
    for (int j = 0; j <= points.degree; ++j) spline.controlPoint(first + j).GetCoords().toArray(points[j]);
    kova::toBezier(points, knots, i);
    visit(knots.value(i), knots.value(i + 1), bezier);
  }
}

/// The points, of weight 1, that cut every span into `steps`, with room for the two end tangents of a cubic.
template <int Dim>
KOVAPolygonOf<KOVAWeightPointOf<Dim>> samplesOf(KOVABSplineDefOf<Dim> const& spline, int steps) {
  std::vector<double> const parameters = kova::sampleParameters(spline.knots(), steps);
  KOVAPolygonOf<KOVAWeightPointOf<Dim>> samples;
  samples.reserve(static_cast<int>(parameters.size()) + 2);
  for (double const t : parameters) samples.add({spline.eval(t).GetCoords(), 1, true});
  return samples;
}

}  // namespace

template <int Dim>
KOVABSplineDefOf<Dim> GLIB_BSUtilOf<Dim>::makeNonRat() const {
  auto const& points = this->controlPoints();
  // A spline that is already polynomial, or has no spans to sample, is returned unchanged.
  if (!this->isRational() || !kova::hasSpans(this->knots(), points.size())) return *this;

  int const steps = this->degree() + 1;
  if (!KOVATPolygonUtilOf<Dim>::isCollapsed(points, Gk_Def::FuzzPos)) {
    // The cubic runs through the samples, so between them it only approximates the rational shape.
    // If no cubic comes back, the spline is treated like a collapsed one below.
    if (auto const cubic = kova::interpolateByChordLength(samplesOf(*this, steps), this->domain())) return *cubic;
  }
  // Counts the knots as sampling would: degree 2 with two spans takes 3 steps a span, hence 3 * 2
  // + 1 = 7. Every control point then repeats the first one with weight 1, over the same domain.
  Gk_Partition const knots = kova::collapsedKnots(steps * kova::spanCount(this->knots()) + 1, this->domain());
  return {knots, {knots.pointCount(), KOVAWeightPointOf<Dim>(points.front().GetCoords(), 1, true)}, false};
}

template <int Dim>
void GLIB_UtilOf<Dim>::getPiecewiseFromGkBs(KOVABSplineDefOf<Dim> const& spline, GLIB_PP_Arc*** arcs, int* count) {
  // Weights must go first, because forEachSpan copies only the Dim coordinates of each point.
  KOVABSplineDefOf<Dim> const polynomial = GLIB_BSUtilOf<Dim>(spline).makeNonRat();
  // The pieces stay owned here until releaseAll, so an exception on the way frees them. The count
  // is read before the vector is moved from.
  std::vector<std::unique_ptr<GLIB_PP_Arc>> pieces;
  pieces.reserve(polynomial.knots().breakCount());
  forEachSpan(polynomial, [&](double start, double end, GLIB_Bez_CntrPts const& bezier) {
    pieces.push_back(std::make_unique<GLIB_PP_Arc>(start, end, false, bezier));
  });
  *count = static_cast<int>(pieces.size());
  *arcs = kova::releaseAll(std::move(pieces));
}

// The member templates are defined in this source file, so other sources can link only to the
// dimensions instantiated here.
template class GLIB_BSUtilOf<2>;
template class GLIB_BSUtilOf<3>;
template class GLIB_UtilOf<2>;
template class GLIB_UtilOf<3>;

void GetPPFromGkBs2(KOVABSplineDef2D const& spline, GLIB_PP_Arc*** arcs, int* count) {
  GLIB_Util2D::getPiecewiseFromGkBs(spline, arcs, count);
}

void GetPPFromGkBs3(KOVABSplineDef3D const& spline, GLIB_PP_Arc*** arcs, int* count) {
  GLIB_Util3D::getPiecewiseFromGkBs(spline, arcs, count);
}

GLIB_PP_Crv::ArcBlock::ArcBlock(std::size_t arcCount, std::size_t numbersAnArc)
    : memory(arcCount * (sizeof(GLIB_PP_Arc) + numbersAnArc * sizeof(double))), arcs(&memory) {
  // The full capacity is taken at once because makeArcs keeps pointers to the elements. Growing
  // later would move the arcs and leave those pointers dangling.
  arcs.reserve(arcCount);
}

template <int Dim>
void GLIB_PP_Crv::makeArcs(KOVABSplineDefOf<Dim> const& spline) {
  Gk_Partition const& knots = spline.knots();
  if (!kova::hasSpans(knots, spline.controlPoints().size())) return;

  int const count = kova::spanCount(knots);
  // Sizes the block for the coefficients too: a cubic in 3D needs (3 + 1) * 3 = 12 numbers an arc.
  // No room is planned for weights, so the spline must already be polynomial.
  m_ArcBlock = std::make_unique<ArcBlock>(count, (spline.degree() + 1) * Dim);
  m_pArcs.reserve(count);
  forEachSpan(spline, [this](double start, double end, GLIB_Bez_CntrPts const& bezier) {
    // The arc takes its coefficients from the same block, and m_pArcs only refers to it. The block
    // has to live as long as the curve uses these pointers.
    m_pArcs.push_back(&m_ArcBlock->arcs.emplace_back(start, end, false, bezier, &m_ArcBlock->memory));
  });
}

GLIB_PP_Crv::GLIB_PP_Crv(KOVABSplineDef2D const& spline) {
  makeArcs(GLIB_BSUtil2D(spline).makeNonRat());
  // Has to follow makeArcs, since the end condition is found by evaluating the finished arcs.
  SetEndCond(2);
}

GLIB_PP_Crv::GLIB_PP_Crv(KOVABSplineDef3D const& spline) {
  makeArcs(GLIB_BSUtil3D(spline).makeNonRat());
  SetEndCond(3);
}
