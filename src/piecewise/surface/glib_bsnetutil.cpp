/*
 * Turns rational spline nets into polynomial ones by sampling and interpolating, edits their knots
 * and inner points, and cuts them into polynomial patches. The conversion to patches first removes
 * the weights, then splits the net into Bezier strips along u and each strip into blocks along v.
 * Work along v is mostly done by transposing the net, using the u method and transposing back.
 * Sampling and cutting need a net with spans in both directions, so this is tested first.
 */
#include "kova/piecewise/glib_bsnetutil.h"

#include <algorithm>
#include <array>
#include <memory>

#include "kova/algorithms/editing/KOVABSpline.h"
#include "kova/foundation/KOVATPolygonUtil.h"

#include "algorithms/interpolation/interpolate.h"
#include "foundation/knot_tools.h"
#include "piecewise/kernels/bezier_spans.h"
#include "piecewise/kernels/flat_arrays.h"
#include "piecewise/sampling.h"
#include "piecewise/spline_arrays.h"

namespace {

constexpr int dim = 3;

bool hasSpans(KOVABSplineNetDef3D const& net) {
  return kova::hasSpans(net.uKnots(), net.uSize()) && kova::hasSpans(net.vKnots(), net.vSize());
}

// Divides the weight out of an evaluated point, since the interpolation is to run through
// positions and not through weighted coordinates.
KOVAWeightPoint3D unweighted(KOVAWeightPoint3D const& point) { return {point.GetCoords(), 1, true}; }

std::vector<double> gridParameters(Gk_Partition const& knots) {
  // A cubic with the single span 0 to 1 is sampled at 0, 0.25, 0.5, 0.75 and 1. In very short
  // spans the steps can fall within `FuzzKnot` of each other, and such samples are then thinned
  // out.
  std::vector<double> const all = kova::sampleParameters(knots, knots.degree() + 1);
  std::vector<double> kept;
  for (int const i : kova::distinctNodes(all)) kept.push_back(all[i]);
  return kept;
}

// The knots come from the sample parameters themselves and not from chord lengths, so each sample
// keeps its own u and v.
KOVABSplineNetDef3D throughSampleGrid(KOVABSplineNetDef3D const& net) {
  std::vector<double> const us = gridParameters(net.uKnots());
  std::vector<double> const vs = gridParameters(net.vKnots());
  KOVAPolygonNetWeight3D samples;
  for (double const u : us) {
    KOVAPolygonWeight3D row;
    for (double const v : vs) row.add(unweighted(net.eval({u, v})));
    samples.add(row);
  }
  return kova::interpolateNet(kova::interpolationKnots(us), kova::interpolationKnots(vs), samples);
}

/// The cubic through the points that all `columns` have at each parameter, placed by their summed chord lengths.
KOVABSplineDefPolygon3D throughSampleRows(std::span<KOVABSplineDef3D const> columns,
                                          std::span<double const> parameters) {
  KOVAPolygonNetWeight3D samples;
  for (double const u : parameters) {
    KOVAPolygonWeight3D row;
    for (KOVABSplineDef3D const& column : columns) row.add(unweighted(column.eval(u)));
    samples.add(row);
  }
  // Entry i is the step from sample row i to i + 1, summed over the columns. One common set of
  // lengths is needed because all columns must share their u knots.
  std::vector<double> chords(parameters.size() - 1);
  for (int j = 0; j < std::ssize(columns); ++j) {
    // A column that is a single point, as at a pole, has no length of its own to add, only
    // rounding noise.
    if (KOVATPolygonUtil3D::isCollapsed(columns[j].controlPoints(), Gk_Def::FuzzPos)) continue;
    for (int i = 0; i < std::ssize(chords); ++i) chords[i] += samples[i][j].DistanceTo(samples[i + 1][j]);
  }

  Gk_Domain const domain = columns.front().domain();
  KOVAPolygonNetWeight3D rows;
  // Chords of 3 and 1 over the domain 0 to 1 put the middle row at 0.75. Rows whose sample was
  // dropped are left out too, so that rows and knots still match.
  if (auto const nodes = kova::chordNodes(chords, domain)) {
    for (int const i : nodes->samples) rows.add(samples[i]);
    return kova::interpolate(nodes->knots, rows);
  }
  // Without any length the surface does not change along u. The first row is then repeated for
  // every control point, each time as a copy, so that the rows share no storage.
  Gk_Partition const knots = kova::collapsedKnots(samples.size(), domain);
  for (int i = 0; i < knots.pointCount(); ++i) rows.add(samples.front().Copy());
  return {knots, rows, false};
}

/// The patches of a polynomial net that has spans, in u-major order.
std::vector<std::unique_ptr<GLIB_PP_Patch>> patchesOf(KOVABSplineNetDef3D const& net) {
  std::vector<double> positions;
  for (KOVAPolygonWeight3D const& row : net.controlNet()) kova::appendValues(positions, row, false);

  std::vector<std::unique_ptr<GLIB_PP_Patch>> patches;
  int const height = net.uDegree() + 1;
  GLIB_Bez_CntrMat bezier(net.uDegree(), net.vDegree(), dim);
  // Here a control item is a whole row of the net. A bicubic net of 4 by 5 points gives one strip
  // of 4 by 5, which is transposed to 5 by 4 and cut into two blocks of 4 by 4.
  for (kova::BezierSpan const& strip : kova::bezierSpans(net.uKnots(), positions, net.vSize() * dim)) {
    // With the strip's columns as control items, the blocks come out in patch order.
    std::vector<double> const columns = kova::transposed(strip.points.data(), height, net.vSize(), dim);
    for (kova::BezierSpan& block : kova::bezierSpans(net.vKnots(), columns, height * dim)) {
      // The patch constructor copies the points, so one matrix serves for all blocks and only its
      // storage is swapped.
      bezier.m_pCntrPts.swap(block.points);
      patches.push_back(std::make_unique<GLIB_PP_Patch>(strip.start, strip.end, block.start, block.end, false, bezier));
    }
  }
  return patches;
}

}  // namespace

KOVABSplineDef3D GLIB_BSNetUtil3::uBSpline(int j) const {
  return {uKnots().Copy(), controlNet().column(j), isUPeriodic()};
}

KOVABSplineDef3D GLIB_BSNetUtil3::vBSpline(int i) const { return {vKnots().Copy(), controlPoint(i), isVPeriodic()}; }

KOVABSplineNetDef3D GLIB_BSNetUtil3::makeNonRat() const {
  if (!hasSpans(*this)) return *this;
  // Only a net that is rational both ways is resampled as a grid. Otherwise the direction without
  // weights keeps its degree and knots.
  if (isURational()) return isVRational() ? throughSampleGrid(*this) : makeUNonRat();
  if (isVRational()) return makeVNonRat();
  return *this;
}

KOVABSplineNetDef3D GLIB_BSNetUtil3::makeUNonRat() const {
  if (!hasSpans(*this)) return *this;
  std::vector<KOVABSplineDef3D> columns;
  columns.reserve(vSize());
  for (int j = 0; j < vSize(); ++j) columns.push_back(uBSpline(j));
  if (std::none_of(columns.begin(), columns.end(), [](auto const& column) { return column.isRational(); }))
    return *this;

  // Each column is projected on its own, which yields points of the surface only if the weights
  // agree along v. Close samples need no thinning here, since the chord lengths take care of it.
  KOVABSplineDefPolygon3D const cubic = throughSampleRows(columns, kova::sampleParameters(uKnots(), uDegree() + 1));
  return {cubic.knots(), vKnots().Copy(), cubic.controlPoints(), isUPeriodic(), isVPeriodic()};
}

KOVABSplineNetDef3D GLIB_BSNetUtil3::makeVNonRat() const {
  if (!hasSpans(*this)) return *this;
  return GLIB_BSNetUtil3(transpose()).makeUNonRat().transpose();
}

bool GLIB_BSNetUtil3::addUKnot(int breakIndex, int multiplicity) {
  KOVABSplinePolygon3D rows(*this);
  // The net is assigned only after the insertion has succeeded, so a failure leaves it as it was.
  if (!rows.addKnot(breakIndex, multiplicity)) return false;
  // A periodic insertion leaves the repeated rows shared.
  *this = GLIB_BSNetUtil3({rows.Copy(), isVPeriodic(), vKnots()});
  return true;
}

bool GLIB_BSNetUtil3::addVKnot(int breakIndex, int multiplicity) {
  GLIB_BSNetUtil3 exchanged(transpose());
  if (!exchanged.addUKnot(breakIndex, multiplicity)) return false;
  *this = GLIB_BSNetUtil3(exchanged.transpose());
  return true;
}

// Replaces an inner point that coincides with one of its eight neighbours by their mean. Border
// points stay put, and a net with fewer than three points in a direction has no inner ones. Points
// are changed in place, so later ones see the moved neighbours. The result is true even if nothing
// moved.
bool GLIB_BSNetUtil3::removeDegen() {
  constexpr std::array<std::array<int, 2>, 8> around{
      {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}};
  for (int i = 1; i + 1 < uSize(); ++i)
    for (int j = 1; j + 1 < vSize(); ++j) {
      KOVAWeightPoint3D sum;
      bool isDegenerate = false;
      for (auto const& [di, dj] : around) {
        KOVAWeightPoint3D const& neighbour = controlPoint(i + di, j + dj);
        sum += neighbour;
        isDegenerate = isDegenerate || (controlPoint(i, j) - neighbour).Length() < Gk_Def::FuzzPos;
      }
      if (isDegenerate) controlPoint(i, j) = sum / static_cast<double>(around.size());
    }
  return true;
}

void GetPPFromGkBs3(KOVABSplineNetDef3D const& net, GLIB_PP_Patch*** patches, int* uCount, int* vCount) {
  *patches = nullptr;
  *uCount = *vCount = 0;
  // The spans are counted on this net and not on the input, as resampling changes the knots. The
  // caller takes over the array and the patches in it, stored with v running fastest.
  KOVABSplineNetDef3D const polynomial = GLIB_BSNetUtil3(net).makeNonRat();
  if (!hasSpans(polynomial)) return;

  *patches = kova::releaseAll(patchesOf(polynomial));
  *uCount = kova::spanCount(polynomial.uKnots());
  *vCount = kova::spanCount(polynomial.vKnots());
}
