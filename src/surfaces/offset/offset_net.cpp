// The net that interpolates an offset surface on a grid.

#include <algorithm>
#include <optional>
#include <vector>

#include "kova/algorithms/interpolation/KOVABInterpNet.h"
#include "kova/surfaces/offset/OffsetSurfaceCallback.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "algorithms/interpolation/interpolate.h"
#include "surfaces/kinds/sampled_net.h"

namespace {

/// The poles of real models are collapsed only to their tolerance. So a boundary point counts as a pole when Pu × Pv
/// there is no more than this part of what it grows by in one grid step.
constexpr double poleNoise = 1e-5;
/// How many times faster than the chords beside it a tangent may run.
constexpr double maxSpeedRatio = 10;

/// Those of `values` that can be breaks of their own.
std::vector<double> distinct(KOVADynamicArray<double> const& values) {
  std::vector<double> kept;
  for (double const value : values)
    if (kept.empty() || kova::hasLength({kept.back(), value})) kept.push_back(value);
  return kept;
}

/// The step that leads from the first or the last of `values` to its neighbour; 0 from any other.
double stepInwards(std::vector<double> const& values, std::size_t index) {
  if (index == 0) return values[1] - values[0];
  return index + 1 == values.size() ? values[index - 1] - values[index] : 0;
}

/// Where `frame` is that of a pole, the unit vector that W = Pu × Pv tends to as it is approached along `inwards`.
std::optional<KOVAPoint3D> limitNormal(Gk_Flat3 const& frame, KOVAPoint2D const& inwards) {
  KOVAPoint3D const& du = frame.elem(1, 0);
  KOVAPoint3D const& dv = frame.elem(0, 1);
  KOVAPoint3D const changeOfDu = inwards[0] * frame.elem(2, 0) + inwards[1] * frame.elem(1, 1);
  KOVAPoint3D const changeOfDv = inwards[0] * frame.elem(1, 1) + inwards[1] * frame.elem(0, 2);
  KOVAPoint3D const changeOfW = cross(changeOfDu, dv) + cross(du, changeOfDv);
  if (Gk_Flat3::hasNormal(du, dv) && cross(du, dv).Length() > poleNoise * changeOfW.Length()) return {};
  return changeOfW.Normalize();
}

/// Writes the point of `frame` to node (i, j), with the tangents and the twist that have a slot before it.
void store(Gk_Flat3 const& frame, int i, int j, KOVABInterpNetWeightPoint3D& data) {
  data.iPoint(i, j) = {frame.elem(0, 0), 1, true};
  if (i > 0) data.southTangent(i, j) = {frame.elem(1, 0), 0, false};
  if (j > 0) data.westTangent(i, j) = {frame.elem(0, 1), 0, false};
  if (i > 0 && j > 0) data.southWestTangent(i, j) = {frame.elem(1, 1), 0, false};
}

/// Replaces the inner tangents along `axis` that would overshoot a neighbouring point by far, and drops their twists.
/// Such a tangent belongs to a sliver of the reference, and says nothing of the span on its other side.
void tameTangents(int axis, KOVABInterpNetWeightPoint3D& data) {
  Gk_InterpPartition const& along = axis == 0 ? data.uKnots() : data.vKnots();
  Gk_InterpPartition const& across = axis == 0 ? data.vKnots() : data.uKnots();
  for (int line = 0; line < across.nodeCount(); ++line) {
    auto const point = [&](int node) { return axis == 0 ? data.iPoint(node, line) : data.iPoint(line, node); };
    auto const slopeUpTo = [&](int node) {
      return (point(node) - point(node - 1)) * (1 / (along.value(node) - along.value(node - 1)));
    };
    for (int node = 1; node + 1 < along.nodeCount(); ++node) {
      KOVAWeightPoint3D const before = slopeUpTo(node);
      KOVAWeightPoint3D const after = slopeUpTo(node + 1);
      KOVAWeightPoint3D const& slower = before.Length() < after.Length() ? before : after;
      KOVAWeightPoint3D& tangent = axis == 0 ? data.southTangent(node, line) : data.westTangent(line, node);
      if (tangent.Length() <= maxSpeedRatio * slower.Length()) continue;
      tangent = slower;
      if (line > 0) (axis == 0 ? data.southWestTangent(node, line) : data.southWestTangent(line, node)) = {};
    }
  }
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
  Gk_OffsetSurface3 const reference(Gk_OffsetSurface3Def(*_offsetSurface, -_distance));
  auto const frameAt = [&](int i, int j) {
    Gk_Flat3 frame(3);
    KOVAPoint2D const inwards(stepInwards(us, i), stepInwards(vs, j));
    if (inwards[0] != 0 || inwards[1] != 0) {
      reference.eval({us[i], vs[j]}, &frame);
      if (std::optional<KOVAPoint3D> const normal = limitNormal(frame, inwards)) {
        frame.elem(0, 0) += (_sense ? _distance : -_distance) * *normal;
        return frame;
      }
    }
    _offsetSurface->eval({us[i], vs[j]}, &frame);
    return frame;
  };
  for (int i = 0; i < uCount; ++i)
    for (int j = 0; j < vCount; ++j) store(frameAt(i, j), i, j, data);

  for (int const axis : {0, 1}) tameTangents(axis, data);
  for (bool const alongU : {true, false}) {
    data.computeBeginTangent(alongU);
    data.computeEndTangent(alongU);
  }
  for (bool const alongU : {true, false}) data.fixTangents(alongU);

  KOVABSplineNetDef3D net = data.bsplineNet();
  // Where the offset's points or tangents overflow, the interpolation mixes infinities into points that are none.
  if (!kova::isFinite(net.controlNet())) return {};
  // Very uneven steps leave enough rounding in the weights to make the net pass for a rational one.
  for (KOVAPolygonWeight3D& row : net.controlNet())
    for (KOVAWeightPoint3D& point : row) point = {point.GetCoords(), 1, true};
  return periodicWhereClosed(net);
}
