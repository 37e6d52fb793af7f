/*
 * Keeps copies of the definitions that a traversed curve hands over, in one slot for each kind, so
 * that they can be read after the traversal. A second definition of the same kind replaces the
 * first.
 */
#include "kova/curves/KOVAGkCurveCallBack.h"

#include "kova/curves/KOVAIntersectionCurveDef.h"
#include "kova/curves/KOVASPCurveDef.h"

template <int Dim>
void KOVACurveCopierOf<Dim>::doCallback(KOVALineDefOf<Dim> const& line) {
  _line = std::make_unique<KOVALineDefOf<Dim>>(line);
}

template <int Dim>
void KOVACurveCopierOf<Dim>::doCallback(KOVAEllipseDefOf<Dim> const& ellipse) {
  _ellipse = std::make_unique<KOVAEllipseDefOf<Dim>>(ellipse);
}

template <int Dim>
void KOVACurveCopierOf<Dim>::doCallback(KOVABSCurveDefOf<Dim> const& spline) {
  _spline = std::make_unique<KOVABSplineDefOf<Dim>>(spline.getData().Copy());
}

template class KOVACurveCopierOf<2>;
template class KOVACurveCopierOf<3>;

KOVAGkCurveCallBack::KOVAGkCurveCallBack() = default;

// Defined here, where both included definitions are complete types, as unique_ptr needs in order
// to delete them.
KOVAGkCurveCallBack::~KOVAGkCurveCallBack() = default;

void KOVAGkCurveCallBack::doCallback(KOVAIntersectionCurveDef3D const& curve) {
  _intersection = std::make_unique<KOVAIntersectionCurveDef3D>(curve);
}

void KOVAGkCurveCallBack::doCallback(KOVASPCurveDef3D const& curve) {
  _surfaceCurve = std::make_unique<KOVASPCurveDef3D>(curve);
}
