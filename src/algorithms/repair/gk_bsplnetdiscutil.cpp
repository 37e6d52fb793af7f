#include "kova/algorithms/repair/gk_bsplnetdiscutil.h"

#include <algorithm>
#include <array>
#include <vector>

#include "kova/algorithms/repair/KOVABSplineDiscUtil.h"

#include "algorithms/repair/joints.h"

namespace {

/// The positions of the nine control points around the crossing of two joints, by row and column.
using Block = std::array<std::array<KOVAPoint3D, 3>, 3>;

/// Two directions whose angle has no greater sine than this span no plane.
constexpr double parallelSine = 1e-10;

/// Whether the net has as many rows as its u knots ask for, and each row as many points as its v knots ask for. Joints
/// and seams are found from the knots alone. A direction without a degree has none.
bool fitsItsKnots(KOVABSplineNetDef3D const* net) {
  auto const fits = [](Gk_Partition const& knots, int count) {
    return knots.degree() == 0 || count == knots.pointCount();
  };
  auto const rowFits = [&](KOVAPolygonWeight3D const& row) { return fits(net->vKnots(), row.size()); };
  return net && fits(net->uKnots(), net->uSize()) && std::ranges::all_of(net->controlNet(), rowFits);
}

int countAlong(KOVABSplineNetDef3D const& net, int axis) { return axis == 0 ? net.uSize() : net.vSize(); }

/// Point `i` along an axis of the control line `line`, which is a column for u and a row for v.
KOVAWeightPoint3D& pointAlong(KOVABSplineNetDef3D& net, int axis, int line, int i) {
  return axis == 0 ? net.controlPoint(i, line) : net.controlPoint(line, i);
}

kova::Joint seamAlong(KOVABSplineNetDef3D const& net, int axis) {
  return kova::seamJoint(net.knotsAlong(axis), countAlong(net, axis));
}

bool isSegment(KOVAPoint3D const& a, KOVAPoint3D const& b) { return !a.IsWithinTolerance(b, Gk_Def::FuzzPos); }

double getDeviationRatio(KOVAPoint3D const& a, KOVAPoint3D const& q, KOVAPoint3D const& b) {
  return isSegment(a, b) ? KOVABSplineDiscUtil3D::getDeviationRatio(a, q, b) : 0;
}

void linearizePoints(KOVAPoint3D const& a, KOVAPoint3D& q, KOVAPoint3D const& b) {
  if (isSegment(a, b)) q = kova::footOnLine(a, q, b);
}

/// Projects a block onto the plane at its centre, and straightens its edges and its middle row. Returns false, and
/// changes nothing, where the middle lines give no plane.
bool flatten(Block& m) {
  if (!isSegment(m[1][0], m[1][2]) || !isSegment(m[0][1], m[2][1])) return false;
  KOVAPoint3D const across = cross((m[2][1] - m[0][1]).Normalize(), (m[1][2] - m[1][0]).Normalize());
  if (across.Length() <= parallelSine) return false;

  KOVAPoint3D const normal = across.Normalize();
  KOVAPoint3D const centre = m[1][1];
  for (auto& row : m)
    for (KOVAPoint3D& point : row) point -= ((point - centre) * normal) * normal;
  linearizePoints(m[0][0], m[1][0], m[2][0]);
  linearizePoints(m[2][0], m[2][1], m[2][2]);
  linearizePoints(m[2][2], m[1][2], m[0][2]);
  linearizePoints(m[0][2], m[0][1], m[0][0]);
  linearizePoints(m[1][0], m[1][1], m[1][2]);
  return true;
}

void flattenCrossing(KOVABSplineNetDef3D& net, kova::Joint const& u, kova::Joint const& v) {
  std::array const rows{u.before, u.at, u.after};
  std::array const columns{v.before, v.at, v.after};
  Block block;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) block[r][c] = net.controlPoint(rows[r], columns[c]).GetCoords();
  if (!flatten(block)) return;

  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      KOVAWeightPoint3D& point = net.controlPoint(rows[r], columns[c]);
      point = KOVAWeightPoint3D(block[r][c], point.GetWeight(), true);
    }
  }
  for (int const j : columns) net.controlPoint(u.repeated, j) = net.controlPoint(u.at, j);
  for (int const i : {u.before, u.at, u.after, u.repeated}) net.controlPoint(i, v.repeated) = net.controlPoint(i, v.at);
}

/// The joints that knot removal takes from a direction.
std::vector<kova::Joint> removableJoints(Gk_Partition const& knots, bool rational) {
  return rational || knots.degree() < 2 ? std::vector<kova::Joint>() : kova::innerJoints(knots);
}

/// A net of degree 1 in u, reduced to its first and its last row.
KOVABSplineNetDef3D endRowsOf(KOVABSplineNetDef3D const& net) {
  KOVAPolygonNetWeight3D const rows{net.controlNet().front().Copy(), net.controlNet().back().Copy()};
  return {kova::singleSpan(net.uKnots()), net.vKnots().Copy(), rows, false, net.isVPeriodic()};
}

}  // namespace

bool Gk_BSplNetDiscUtil::isG1AtSeam(int axis) const {
  if (!fitsItsKnots(_definition)) return false;
  KOVABSplineNetDef3D& net = *_definition;
  if (!kova::hasSeam(net.knotsAlong(axis), net.isPeriodicAlong(axis), countAlong(net, axis))) return false;

  kova::Joint const seam = seamAlong(net, axis);
  for (int line = 0; line < countAlong(net, 1 - axis); ++line) {
    auto const position = [&](int i) { return pointAlong(net, axis, line, i).GetCoords(); };
    if (getDeviationRatio(position(seam.before), position(seam.at), position(seam.after)) > _tolerance) return false;
  }
  return true;
}

void Gk_BSplNetDiscUtil::removeFirstOrderKnots() {
  if (!fitsItsKnots(_definition)) return;
  KOVABSplineNetDef3D& net = *_definition;
  if (net.uDegree() == 1 && net.uSize() > 2) net = endRowsOf(net);
  if (net.vDegree() == 1 && net.vSize() > 2) net = endRowsOf(net.transpose()).transpose();
}

void Gk_BSplNetDiscUtil::makeG1KnotRemoval() {
  if (!fitsItsKnots(_definition)) return;
  KOVABSplineNetDef3D& net = *_definition;
  std::vector<kova::Joint> const uJoints = removableJoints(net.uKnots(), net.isURational());
  std::vector<kova::Joint> const vJoints = removableJoints(net.vKnots(), net.isVRational());
  if (uJoints.empty() && vJoints.empty()) return;

  net.knots() = uJoints.empty() ? net.uKnots().Copy() : kova::withoutJoints(net.uKnots());
  net.vKnots() = vJoints.empty() ? net.vKnots().Copy() : kova::withoutJoints(net.vKnots());
  net.controlNet() = kova::withoutJoints(net.controlNet(), uJoints);
  for (KOVAPolygonWeight3D& row : net.controlNet()) row = kova::withoutJoints(row, vJoints);
}

void Gk_BSplNetDiscUtil::makeG1BezFootTweak() {
  if (!fitsItsKnots(_definition)) return;
  if (_definition->uDegree() > 1 && _definition->vDegree() > 1) flattenCrossings();
  if (_definition->uDegree() > 1) tweakAlong(0);
  if (_definition->vDegree() > 1) tweakAlong(1);
}

void Gk_BSplNetDiscUtil::makeG1() {
  makeG1KnotRemoval();
  makeG1BezFootTweak();
}

void Gk_BSplNetDiscUtil::flattenCrossings() {
  std::array<std::vector<kova::Joint>, 2> joints;
  for (int const axis : {0, 1}) {
    joints[axis] = kova::innerJoints(_definition->knotsAlong(axis));
    if (isG1AtSeam(axis)) joints[axis].push_back(seamAlong(*_definition, axis));
  }
  for (kova::Joint const& u : joints[0])
    for (kova::Joint const& v : joints[1]) flattenCrossing(*_definition, u, v);
}

void Gk_BSplNetDiscUtil::tweakAlong(int axis) {
  KOVABSplineNetDef3D& net = *_definition;
  auto const tweak = [&](kova::Joint const& joint) {
    for (int line = 0; line < countAlong(net, 1 - axis); ++line) {
      auto const point = [&](int i) -> KOVAWeightPoint3D& { return pointAlong(net, axis, line, i); };
      KOVABSplineDiscUtil3D::modifyBezPoints(point(joint.before), point(joint.at), point(joint.after), joint.ratio);
      point(joint.repeated) = point(joint.at);
    }
  };
  for (kova::Joint const& joint : kova::innerJoints(net.knotsAlong(axis))) tweak(joint);
  if (isG1AtSeam(axis)) tweak(seamAlong(net, axis));
}
