#include "kova/piecewise/glib_bsutil.h"

#include <memory>

#include "kova/foundation/KOVATPolygonUtil.h"
#include "kova/piecewise/glib_pp_crv.h"

#include "piecewise/kernels/bezier_spans.h"
#include "piecewise/kernels/flat_arrays.h"
#include "piecewise/sampling.h"
#include "piecewise/spline_arrays.h"

namespace {

template <int Dim>
std::vector<std::unique_ptr<GLIB_PP_Arc>> arcsOf(KOVABSplineDefOf<Dim> const& source) {
  KOVABSplineDefOf<Dim> const spline = GLIB_BSUtilOf<Dim>(source).makeNonRat();
  Gk_Partition const& knots = spline.knots();
  if (!kova::hasSpans(knots, spline.controlPoints().size())) return {};
  std::vector<double> positions;
  positions.reserve(static_cast<std::size_t>(spline.controlPoints().size()) * Dim);
  kova::appendValues(positions, spline.controlPoints(), false);

  std::vector<std::unique_ptr<GLIB_PP_Arc>> arcs;
  arcs.reserve(knots.end() - knots.begin());
  GLIB_Bez_CntrPts bezier(spline.degree(), Dim);
  for (int i = knots.begin(), last = knots.end(); i < last; ++i) {
    kova::writeBezierSpan(knots, positions, Dim, i, bezier.m_pCntrPts.data());
    arcs.push_back(std::make_unique<GLIB_PP_Arc>(knots.value(i), knots.value(i + 1), false, bezier));
  }
  return arcs;
}

}  // namespace

template <int Dim>
KOVABSplineDefOf<Dim> GLIB_BSUtilOf<Dim>::makeNonRat() const {
  auto const& points = this->controlPoints();
  if (!this->isRational() || !kova::hasSpans(this->knots(), points.size())) return *this;

  std::vector<double> const parameters = kova::sampleParameters(this->knots(), this->degree() + 1);
  if (!KOVATPolygonUtilOf<Dim>::isCollapsed(points, Gk_Def::FuzzPos)) {
    KOVAPolygonOf<KOVAPointOf<Dim>> samples;
    samples.reserve(static_cast<int>(parameters.size()));
    for (double const t : parameters) samples.add(this->eval(t).GetCoords());
    if (auto const cubic = kova::interpolateByChordLength(samples, this->domain())) return *cubic;
  }
  Gk_Partition const knots = kova::collapsedKnots(static_cast<int>(parameters.size()), this->domain());
  return {knots, {knots.pointCount(), KOVAWeightPointOf<Dim>(points.front().GetCoords(), 1, true)}, false};
}

template <int Dim>
void GLIB_UtilOf<Dim>::getPiecewiseFromGkBs(KOVABSplineDefOf<Dim> const& spline, GLIB_PP_Arc*** arcs, int* count) {
  std::vector<std::unique_ptr<GLIB_PP_Arc>> pieces = arcsOf(spline);
  *count = static_cast<int>(pieces.size());
  *arcs = kova::releaseAll(std::move(pieces));
}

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

GLIB_PP_Crv::GLIB_PP_Crv(KOVABSplineDef2D const& spline) : m_pArcs(arcsOf(spline)) { SetEndCond(2); }

GLIB_PP_Crv::GLIB_PP_Crv(KOVABSplineDef3D const& spline) : m_pArcs(arcsOf(spline)) { SetEndCond(3); }
