#pragma once

#include <functional>
#include <initializer_list>

#include "kova/foundation/KOVAPolygon.h"

/// A growable sequence of rows, each a polygon. The points at one index of all rows form a column.
///
/// Every operation works in place. Rows may share their points with each other, as after `makePeriodic`; an operation
/// that treats all rows alike changes such points once. Indices and counts are the caller's to keep.
class KOVAPolygonNet {
 public:
  virtual ~KOVAPolygonNet() = default;

  /// The number of rows.
  virtual int size() const = 0;
  /// Row `i`, counted from 0.
  virtual KOVAPolygon& GetPolygon(int i) = 0;
  /// Row `i`, counted from 0.
  virtual KOVAPolygon const& GetPolygon(int i) const = 0;
  /// Appends a row that shares the points of `row`, which is of this net's class of row and may be one of its own.
  virtual void add(KOVAPolygon const& row) = 0;
  /// Prepends `n` empty rows that share nothing. Returns true; a count below 1 changes nothing, here and in the next
  /// three.
  virtual bool frontGrow(int n) = 0;
  /// Appends `n` empty rows that share nothing.
  virtual bool endGrow(int n) = 0;
  /// Removes the first `n` rows.
  virtual bool frontShrink(int n) = 0;
  /// Removes the last `n` rows.
  virtual bool endShrink(int n) = 0;
  /// Reverses the order of the rows; each keeps its points in their order.
  virtual void reverse() = 0;
  /// Writes every row and an empty line after it; the concrete classes put a title before them.
  virtual void Dump(KOVAStreamFormatter& out) const;

  /// Calls `visit` with the index of every row that has points, except those that share them with an earlier row.
  void forEachDistinctRow(std::function<void(int)> const& visit) const;
  /// Reverses the order of the points within every row.
  void reverseEachRow();

  /// Negates every point.
  void Negate() { *this *= -1; }
  /// Negates this very net, and returns it.
  KOVAPolygonNet& operator-() { return *this *= -1; }
  /// Adds row by row, as far as both nets reach.
  KOVAPolygonNet& operator+=(KOVAPolygonNet const& other);
  /// Subtracts row by row, as far as both nets reach.
  KOVAPolygonNet& operator-=(KOVAPolygonNet const& other);
  /// Scales every point.
  KOVAPolygonNet& operator*=(double factor);
  /// Divides every point.
  KOVAPolygonNet& operator/=(double divisor);
  /// Scales each row by its own factor. Unequal counts are reported, and the smaller one is used.
  KOVAPolygonNet& operator*=(KOVADynamicArray<double> const& factors);
  /// Divides each row by its own divisor. Unequal counts are reported, and the smaller one is used.
  KOVAPolygonNet& operator/=(KOVADynamicArray<double> const& divisors);

  /// Continues a net that repeats itself every `period` rows by `n` more at each end. Each new row shares the points
  /// of the row that it repeats.
  KOVAPolygonNet& makePeriodic(int n, int period);
  /// Removes the first `nFront` and the last `nBack` rows.
  KOVAPolygonNet& makeOpen(int nFront, int nBack);

  /// Whether `other` has as many rows, each within `tolerance` of its counterpart.
  bool IsWithinTolerance(KOVAPolygonNet const& other, double tolerance) const;
  /// Whether there are rows, and the last lies within `FuzzPos` of the first.
  bool isClosed() const;
  /// Always false: nets are compared with a tolerance or not at all.
  bool operator==(KOVAPolygonNet const&) const { return false; }

 protected:
  KOVAPolygonNet() = default;
  /// For the concrete classes, which hold the rows.
  KOVAPolygonNet(KOVAPolygonNet const&) = default;
  /// For the concrete classes, which hold the rows.
  KOVAPolygonNet& operator=(KOVAPolygonNet const&) = default;

  /// Makes row `target` share the points of row `source`.
  virtual void repeatRow(int target, int source) = 0;
};

/// Writes the net's `Dump`.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVAPolygonNet const& net);

/// A net of weighted points, such as the control points of a surface.
///
/// Storage is shared on two levels: copies of a net share the array of rows, and a row shares its points with the
/// polygon that it was made or assigned from. `Copy()` shares nothing.
template <int Dim>
class KOVAPolygonNetOf : public KOVAPolygonNet {
 public:
  using Row = KOVAPolygonOf<KOVAWeightPointOf<Dim>>;                      ///< The class of the rows.
  using value_type = Row;                                                 ///< The same, for generic code.
  using const_iterator = typename KOVADynamicArray<Row>::const_iterator;  ///< Contiguous, for reading.

  /// No rows.
  KOVAPolygonNetOf() = default;
  /// `n` rows that *all share* the points of `row`, until each is assigned a polygon of its own.
  KOVAPolygonNetOf(int n, Row const& row) : _rows(n, row) {}
  /// Rows that share the points of the listed polygons.
  KOVAPolygonNetOf(std::initializer_list<Row> rows) : _rows(rows) {}
  /// Shares the array of `rows`.
  explicit KOVAPolygonNetOf(KOVADynamicArray<Row> const& rows) : _rows(rows) {}

  /// An equal net in which every row has points of its own.
  [[nodiscard]] KOVAPolygonNetOf Copy() const;
  /// Takes an array of rows of its own, and points of its own for every row, where they are shared.
  void detach();
  /// Whether the array of rows, or the points of any row, have another holder.
  bool isShared() const;
  /// A copy of point `j` of every row.
  [[nodiscard]] Row column(int j) const;
  /// A net of its own whose rows are the columns of this one, which is rectangular.
  [[nodiscard]] KOVAPolygonNetOf transposed() const;

  int size() const final { return _rows.size(); }
  /// The number of points in the first row; 0 without rows.
  int columnCount() const { return empty() ? 0 : front().size(); }
  bool empty() const { return _rows.empty(); }             ///< Whether there are no rows.
  Row& operator[](int i) { return _rows[i]; }              ///< Row `i`, counted from 0.
  Row const& operator[](int i) const { return _rows[i]; }  ///< Row `i`, counted from 0.
  Row& GetPolygon(int i) final { return _rows[i]; }
  Row const& GetPolygon(int i) const final { return _rows[i]; }
  Row& front() { return _rows.front(); }              ///< The first row.
  Row const& front() const { return _rows.front(); }  ///< The first row.
  Row& back() { return _rows.back(); }                ///< The last row.
  Row const& back() const { return _rows.back(); }    ///< The last row.
  auto begin() { return _rows.begin(); }              ///< The start of the rows.
  auto begin() const { return _rows.begin(); }        ///< The start of the rows.
  auto end() { return _rows.end(); }                  ///< The end of the rows.
  auto end() const { return _rows.end(); }            ///< The end of the rows.

  void add(KOVAPolygon const& row) final { _rows.add(static_cast<Row const&>(row)); }
  /// Inserts `count` rows that share the points of `row`, so that the first becomes row `i`.
  void insert(int i, Row const& row, int count = 1) { _rows.insert(i, row, count); }
  /// Makes room for `capacity` rows.
  void reserve(int capacity) { _rows.reserve(capacity); }
  bool frontGrow(int n) final;
  bool endGrow(int n) final;
  bool frontShrink(int n) final;
  bool endShrink(int n) final;
  void reverse() final;
  void Dump(KOVAStreamFormatter& out) const final;

  /// Applies a linear map to every point.
  void Transform(KOVAAffineOf<Dim> const& affine);
  /// Applies a morph to every point: as a position, or, if `isVector`, as a vector.
  void Transform(KOVAMorphOf<Dim> const& morph, bool isVector);

 private:
  void repeatRow(int target, int source) final { _rows[target] = _rows[source]; }
  void insertEmptyRows(int i, int n);

  KOVADynamicArray<Row> _rows;
};

extern template class KOVAPolygonNetOf<2>;
extern template class KOVAPolygonNetOf<3>;

using KOVAPolygonNetWeight2D = KOVAPolygonNetOf<2>;  ///< A net of weighted points in the plane.
using KOVAPolygonNetWeight3D = KOVAPolygonNetOf<3>;  ///< A net of weighted points in space.

/// The rectangular net of a surface: row i runs along v, and the rows follow each other along u.
class KOVAPolynetWeightPoint3D : public KOVAPolygonNetWeight3D {
 public:
  /// No rows.
  KOVAPolynetWeightPoint3D() = default;
  /// `rows` rows that share nothing, each of `columns` copies of `point`.
  KOVAPolynetWeightPoint3D(int rows, int columns, KOVAWeightPoint3D const& point);
  /// Shares the rows of `net`.
  KOVAPolynetWeightPoint3D(KOVAPolygonNetWeight3D const& net) : KOVAPolygonNetWeight3D(net) {}
};
