// The net that interpolates an offset surface on a grid.

#include <algorithm>
#include <vector>

#include "kova/algorithms/interpolation/KOVABInterpNet.h"
#include "kova/surfaces/offset/OffsetSurfaceCallback.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "algorithms/interpolation/interpolate.h"
#include "surfaces/kinds/sampled_net.h"

namespace {

/// Those of `values` that can be breaks of their own.
std::vector<double> distinct(KOVADynamicArray<double> const& values) {
  std::vector<double> kept;
  for (double const value : values)
    if (kept.empty() || kova::hasLength({kept.back(), value})) kept.push_back(value);
  return kept;
}

/// The direction that leads from value `index` of `count` into the grid: 1 at the first, −1 at the last, else 0.
double inwardsFrom(int index, int count) { return index == 0 ? 1 : index == count - 1 ? -1 : 0; }

/// The unit vector that W = Pu × Pv tends to where it vanishes, approached from the direction `inwards`.
KOVAPoint3D limitNormal(Gk_Flat3 const& frame, KOVAPoint2D const& inwards) {
  KOVAPoint3D const changeOfDu = inwards[0] * frame.elem(2, 0) + inwards[1] * frame.elem(1, 1);
  KOVAPoint3D const changeOfDv = inwards[0] * frame.elem(1, 1) + inwards[1] * frame.elem(0, 2);
  return (cross(changeOfDu, frame.elem(0, 1)) + cross(frame.elem(1, 0), changeOfDv)).Normalize();
}

/// Writes the point of `frame` to node (i, j), with the tangents and the twist that have a slot before it.
void store(Gk_Flat3 const& frame, int i, int j, KOVABInterpNetWeightPoint3D& data) {
  data.iPoint(i, j) = {frame.elem(0, 0), 1, true};
  if (i > 0) data.southTangent(i, j) = {frame.elem(1, 0), 0, false};
  if (j > 0) data.westTangent(i, j) = {frame.elem(0, 1), 0, false};
  if (i > 0 && j > 0) data.southWestTangent(i, j) = {frame.elem(1, 1), 0, false};
}

/// `net`, periodic in each direction in which its first and its last control points coincide.
KOVABSplineNetDef3D periodicWhereClosed(KOVABSplineNetDef3D const& net) {
  auto const coincide = [](KOVAWeightPoint3D const& a, KOVAWeightPoint3D const& b) {
    return (a - b).Length() <= Gk_Def::FuzzPos;
  };
  KOVAPolygonNetWeight3D const& rows = net.controlNet();
  bool const closesInU = std::equal(rows.front().begin(), rows.front().end(), rows.back().begin(), coincide);
  bool const closesInV = std::all_of(rows.begin(), rows.end(),
                                     [&](KOVAPolygonWeight3D const& row) { return coincide(row.front(), row.back()); });
  return {net.uKnots(), net.vKnots(), rows, closesInU, closesInV};
}

}  // namespace

KOVABSplineNetDef3D OffsetSurfaceCallback::getBSpline(KOVADynamicArray<double> const& uValues,
                                                      KOVADynamicArray<double> const& vValues) const {
  std::vector<double> const us = distinct(uValues);
  std::vector<double> const vs = distinct(vValues);
  int const uCount = static_cast<int>(us.size());
  int const vCount = static_cast<int>(vs.size());
  if (uCount < 2 || vCount < 2) return {};

  // Double knots give every grid value a point and a tangent.
  KOVABInterpNetWeightPoint3D data(kova::interpolationKnots(us, 2), kova::interpolationKnots(vs, 2),
                                   KOVAPolynetWeightPoint3D(2 * uCount, 2 * vCount, KOVAWeightPoint3D()), false, false);
  for (int i = 0; i < uCount; ++i) {
    for (int j = 0; j < vCount; ++j) {
      Gk_Flat3 frame(3);
      _offsetSurface->eval({us[i], vs[j]}, &frame);
      // At a pole the offset has no normal, and gives the frame of its reference.
      if (frame.normal().Length() <= Gk_Def::FuzzReal) {
        KOVAPoint3D const normal = limitNormal(frame, {inwardsFrom(i, uCount), inwardsFrom(j, vCount)});
        frame.elem(0, 0) += (_sense ? _distance : -_distance) * normal;
      }
      store(frame, i, j, data);
    }
  }

  for (bool const alongU : {true, false}) {
    data.computeBeginTangent(alongU);
    data.computeEndTangent(alongU);
  }
  for (bool const alongU : {true, false}) data.fixTangents(alongU);
  return periodicWhereClosed(data.bsplineNet());
}
