/*
 * Arithmetic, comparison, resizing and transformation of nets of polygons, whose rows may share
 * their points with one another. The base class reaches its rows through `size()` and
 * `GetPolygon()` and leaves much of the looping to helpers in `kova`, while `KOVAPolygonNetOf`
 * keeps the rows in `_rows` and changes their number and order. Reversal, scaling by one number
 * and transformation work in place through `forEachDistinctRow`, so that shared points change
 * once. `detach` ends the sharing, which has to happen before one row is written to on its own.
 */
#include "kova/foundation/KOVAPolygonNet.h"

#include <algorithm>
#include <unordered_set>

#include "kova/base/gk_def.h"

#include "foundation/sequence.h"

void KOVAPolygonNet::Dump(KOVAStreamFormatter& out) const { kova::dumpItems(out, *this); }

// Rows that share points have the same address for their first one, so rows A, A, B give visits to
// 0 and 2. `visit` has to work in place: if it gave a row new storage, the sharers skipped later
// would keep the old values.
void KOVAPolygonNet::forEachDistinctRow(std::function<void(int)> const& visit) const {
  std::unordered_set<KOVAPoint const*> firstPoints;
  for (int i = 0; i < size(); ++i) {
    KOVAPolygon const& row = GetPolygon(i);
    // The size is tested first, as an empty row has no first point whose address could be taken.
    if (row.size() > 0 && firstPoints.insert(&row.GetPoint(0)).second) visit(i);
  }
}

// Turns round the points within the rows and leaves the order of the rows. A second reversal of
// shared points would undo the first.
void KOVAPolygonNet::reverseEachRow() {
  forEachDistinctRow([this](int i) { GetPolygon(i).reverse(); });
}

KOVAPolygonNet& KOVAPolygonNet::operator+=(KOVAPolygonNet const& other) {
  return kova::combineItems(*this, other, [](KOVAPolygon& row, KOVAPolygon const& term) { row += term; });
}

KOVAPolygonNet& KOVAPolygonNet::operator-=(KOVAPolygonNet const& other) {
  return kova::combineItems(*this, other, [](KOVAPolygon& row, KOVAPolygon const& term) { row -= term; });
}

// With factor 2, points shared by two rows would grow fourfold if both rows were scaled.
KOVAPolygonNet& KOVAPolygonNet::operator*=(double factor) {
  forEachDistinctRow([&](int i) { GetPolygon(i) *= factor; });
  return *this;
}

KOVAPolygonNet& KOVAPolygonNet::operator/=(double divisor) {
  forEachDistinctRow([&](int i) { GetPolygon(i) /= divisor; });
  return *this;
}

KOVAPolygonNet& KOVAPolygonNet::operator*=(KOVADynamicArray<double> const& factors) {
  return kova::scaleItems(*this, factors, [](KOVAPolygon& row, double factor) { row *= factor; });
}

KOVAPolygonNet& KOVAPolygonNet::operator/=(KOVADynamicArray<double> const& divisors) {
  return kova::scaleItems(*this, divisors, [](KOVAPolygon& row, double divisor) { row /= divisor; });
}

KOVAPolygonNet& KOVAPolygonNet::makePeriodic(int n, int period) {
  kova::extendPeriodically(*this, n, period, [this](int target, int source) { repeatRow(target, source); });
  return *this;
}

KOVAPolygonNet& KOVAPolygonNet::makeOpen(int nFront, int nBack) { return kova::dropEnds(*this, nFront, nBack); }

bool KOVAPolygonNet::IsWithinTolerance(KOVAPolygonNet const& other, double tolerance) const {
  return kova::isWithinTolerance(*this, other, tolerance);
}

bool KOVAPolygonNet::isClosed() const { return kova::endsMeet(*this); }

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVAPolygonNet const& net) {
  net.Dump(out);
  return out;
}

template <int Dim>
KOVAPolygonNetOf<Dim> KOVAPolygonNetOf<Dim>::Copy() const {
  KOVAPolygonNetOf copy = *this;
  copy.detach();
  return copy;
}

template <int Dim>
void KOVAPolygonNetOf<Dim>::detach() {
  // The outer array goes first, so that the loop detaches rows that belong to this net alone.
  _rows.detach();
  for (Row& row : _rows) row.detach();
}

template <int Dim>
bool KOVAPolygonNetOf<Dim>::isShared() const {
  return _rows.isShared() || std::any_of(begin(), end(), [](Row const& row) { return row.isShared(); });
}

// Needs more than `j` points in every row.
template <int Dim>
typename KOVAPolygonNetOf<Dim>::Row KOVAPolygonNetOf<Dim>::column(int j) const {
  Row points;
  points.reserve(size());
  for (Row const& row : _rows) points.add(row[j]);
  return points;
}

template <int Dim>
KOVAPolygonNetOf<Dim> KOVAPolygonNetOf<Dim>::transposed() const {
  KOVAPolygonNetOf columns;
  columns.reserve(columnCount());
  for (int j = 0; j < columnCount(); ++j) columns.add(column(j));
  return columns;
}

template <int Dim>
void KOVAPolygonNetOf<Dim>::insertEmptyRows(int i, int n) {
  if (n < 1) return;
  insert(i, Row(), n);
  // The inserted rows are copies of one `Row`, and must not go on sharing its storage when they
  // are filled one by one.
  for (int k = i; k < i + n; ++k) _rows[k].detach();
}

template <int Dim>
bool KOVAPolygonNetOf<Dim>::frontGrow(int n) {
  insertEmptyRows(0, n);
  return true;
}

template <int Dim>
bool KOVAPolygonNetOf<Dim>::endGrow(int n) {
  insertEmptyRows(size(), n);
  return true;
}

template <int Dim>
bool KOVAPolygonNetOf<Dim>::frontShrink(int n) {
  if (n > 0) _rows.remove(0, n);
  return true;
}

template <int Dim>
bool KOVAPolygonNetOf<Dim>::endShrink(int n) {
  // `n` may not exceed the row count. With 5 rows and `n` = 2, removal starts at row 3.
  if (n > 0) _rows.remove(size() - n, n);
  return true;
}

template <int Dim>
void KOVAPolygonNetOf<Dim>::reverse() {
  // Only whole rows trade places and no point is written, so shared rows need no special care
  // here.
  std::reverse(begin(), end());
}

template <int Dim>
void KOVAPolygonNetOf<Dim>::Dump(KOVAStreamFormatter& out) const {
  kova::dumpTitle(out, Dim == 2 ? "KOVAPolygonNetWeight2D" : "KOVAPolygonNetWeight3D", size());
  // Lives until the end of the method, so the rows are written indented under the title.
  KOVAStreamFormatter::Indent const nested(out);
  KOVAPolygonNet::Dump(out);
}

template <int Dim>
void KOVAPolygonNetOf<Dim>::Transform(KOVAAffineOf<Dim> const& affine) {
  forEachDistinctRow([&](int i) { _rows[i].Transform(affine); });
}

template <int Dim>
void KOVAPolygonNetOf<Dim>::Transform(KOVAMorphOf<Dim> const& morph, bool isVector) {
  forEachDistinctRow([&](int i) { _rows[i].Transform(morph, isVector); });
}

template class KOVAPolygonNetOf<2>;
template class KOVAPolygonNetOf<3>;

KOVAPolynetWeightPoint3D::KOVAPolynetWeightPoint3D(int rows, int columns, KOVAWeightPoint3D const& point)
    : KOVAPolygonNetWeight3D(rows, Row(columns, point)) {
  // The base constructor gets a single row for all places, so the rows need separating before
  // anyone writes to one.
  detach();
}
