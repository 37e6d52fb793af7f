/*
 * Tests and repairs the border lines of a weighted net: whether a row or column has shrunk to a
 * point, and whether the first and last ones coincide. `Line` gives rows and columns one
 * interface, so each U function (rows) and its V twin (columns) pass through the same helper.
 * Writes through a `Line` land in the caller's net. The last two functions relate a point to a
 * column or to one leg of the net.
 */
#include "kova/foundation/KOVAPolynetUtil.h"

#include "foundation/polygon_location.h"

namespace {

/// One row or column of a net, seen in place.
template <class Net>
struct Line {
  // A reference, so the net has to outlive the line.
  Net& net;
  int index;
  bool isRow;

  int size() const { return isRow ? net.columnCount() : net.size(); }
  auto& operator[](int k) const { return isRow ? net[index][k] : net[k][index]; }
};

template <class Net>
Line<Net> row(Net& net, int i) {
  return {net, i, true};
}

template <class Net>
Line<Net> column(Net& net, int j) {
  return {net, j, false};
}

using WritableLine = Line<KOVAPolygonNetWeight3D>;
using ReadOnlyLine = Line<KOVAPolygonNetWeight3D const>;

// Moves every point to the position of the first and lets each keep its own weight.
void collapseLine(WritableLine const& line) {
  for (int k = 1; k < line.size(); ++k) line[k] = KOVAWeightPoint3D(line[0].GetCoords(), line[k].GetWeight(), true);
}

// Measures steps between neighbours, not distances from the first point, and compares the sum of
// their squares. Steps of 3 and 4 give 25 and pass a tolerance of 5, although the path is 7 long.
// A line of one point has no steps and counts as collapsed. The net changes only if the test
// passes and `collapse` is set.
bool isLineCollapsed(WritableLine const& line, bool collapse, double tolerance) {
  double squaredSteps = 0;
  for (int k = 1; k < line.size(); ++k) squaredSteps += (line[k].GetCoords() - line[k - 1].GetCoords()).squaredLength();
  bool const collapsed = squaredSteps <= tolerance * tolerance;
  if (collapsed && collapse) collapseLine(line);
  return collapsed;
}

void copyLine(WritableLine const& source, WritableLine const& target) {
  for (int k = 0; k < target.size(); ++k) target[k] = source[k];
}

// Compares the weighted points themselves, where the collapse test takes `GetCoords()`, and stops
// at the first pair that differs.
bool linesAgree(ReadOnlyLine const& a, ReadOnlyLine const& b, double tolerance) {
  for (int k = 0; k < a.size(); ++k)
    if (!Gk_Func::equal((a[k] - b[k]).Length(), 0, tolerance)) return false;
  return true;
}

}  // namespace

bool KOVAPolynetUtil::isUPlgnCollapsed(KOVAPolygonNetWeight3D& net, int i, bool collapse, double tolerance) {
  return isLineCollapsed(row(net, i), collapse, tolerance);
}

bool KOVAPolynetUtil::isVPlgnCollapsed(KOVAPolygonNetWeight3D& net, int j, bool collapse, double tolerance) {
  return isLineCollapsed(column(net, j), collapse, tolerance);
}

bool KOVAPolynetUtil::collapseUPlgn(KOVAPolygonNetWeight3D& net, int i) {
  collapseLine(row(net, i));
  return true;
}

bool KOVAPolynetUtil::collapseVPlgn(KOVAPolygonNetWeight3D& net, int j) {
  collapseLine(column(net, j));
  return true;
}

// The last row is the source and the first is overwritten, weights included.
void KOVAPolynetUtil::snapUplgn(KOVAPolygonNetWeight3D& net) { copyLine(row(net, net.size() - 1), row(net, 0)); }

void KOVAPolynetUtil::snapVplgn(KOVAPolygonNetWeight3D& net) {
  copyLine(column(net, net.columnCount() - 1), column(net, 0));
}

bool KOVAPolynetUtil::isUPlgnClosed(KOVAPolygonNetWeight3D const& net, double tolerance) {
  return linesAgree(row(net, 0), row(net, net.size() - 1), tolerance);
}

bool KOVAPolynetUtil::isVPlgnClosed(KOVAPolygonNetWeight3D const& net, double tolerance) {
  return linesAgree(column(net, 0), column(net, net.columnCount() - 1), tolerance);
}

// Holds column `j` fixed and searches along the rows, so the location counts rows.
int KOVAPolynetUtil::findNearestColumnLocation(KOVAPolygonNetWeight3D const& net, int j, KOVAPoint3D const& p,
                                               double* ratio, double* distance) {
  auto const pointAt = [&](int i) { return net[i][j]; };
  return kova::nearestLocation(net.size(), pointAt, p).deliver(ratio, distance);
}

// The product is not divided by the leg's length: it is 0 at the start and the squared length at
// the end. For a leg from (0,0,0) to (2,0,0) and `p` = (1,5,0) it is 2 out of 4, so the foot lies
// half way. The next row or column has to exist.
double intrvlDotPoint(KOVAPolygonNetWeight3D const& net, int i, int j, KOVAPoint3D const& p, bool alongColumn) {
  KOVAPoint3D const start = net[i][j].GetCoords();
  KOVAPoint3D const end = (alongColumn ? net[i + 1][j] : net[i][j + 1]).GetCoords();
  return (end - start) * (p - start);
}
