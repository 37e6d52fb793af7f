// The members of Gk_NurbsConic that need surfaces.

#include "kova/curves/gk_nurbsconic.h"

#include "surfaces/kinds/sampled_net.h"

namespace {

using kova::NetDirection;

// A null array or a count below 1 gives a default direction, which holds no parameters.
NetDirection through(double const* parameters, int count) {
  return parameters && count > 0 ? NetDirection::through({parameters, parameters + count}) : NetDirection();
}

// A null surface gives an empty net. The samples are plain points of weight 1, since the surface
// yields no weights; those that arcs need belong to the nodes of the directions.
KOVABSplineNetDef3D netOn(Gk_BaseSurface3 const* surface, NetDirection const& u, NetDirection const& v) {
  if (!surface) return {};
  return kova::sampledNet(
      u, v, [surface](KOVAPoint2D const& uv) { return KOVAWeightPoint3D(surface->eval(uv, nullptr), 1, true); });
}

}  // namespace

KOVABSplineNetDef3D Gk_NurbsConic::bsplineUVConic(Gk_BaseSurface3 const* surface, Gk_Span const& span) const {
  return netOn(surface, NetDirection::alongArcs(*this, span.uDomain()), NetDirection::alongArcs(*this, span.vDomain()));
}

KOVABSplineNetDef3D Gk_NurbsConic::bsplineUConic(Gk_BaseSurface3 const* surface, Gk_Span const& span,
                                                 double const* vValues, int count) const {
  return netOn(surface, NetDirection::alongArcs(*this, span.uDomain()), through(vValues, count));
}

// Here v runs along the arcs, through vMap, and u only through the given values. A cone passes two
// of them, the ends of its straight rulings.
KOVABSplineNetDef3D Gk_NurbsConic::bsplineVConic(Gk_BaseSurface3 const* surface, Gk_Span const& span,
                                                 double const* uValues, int count, Gk_LinMap const& vMap) const {
  return netOn(surface, through(uValues, count), NetDirection::alongArcs(*this, span.vDomain(), vMap));
}
