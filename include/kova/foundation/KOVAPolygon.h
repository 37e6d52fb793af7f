#pragma once

#include <initializer_list>

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAMorph.h"
#include "kova/base/KOVAPoint.h"
#include "kova/base/KOVAWeightPoint.h"

class KOVAStreamFormatter;

/// A growable sequence of points of any one class, such as the control points of a curve.
///
/// Every operation works in place, and so is seen by all who share the points. Arithmetic acts on the stored
/// components, weights included. Indices and counts are the caller's to keep, and two polygons in one operation hold
/// the same class of point.
class KOVAPolygon {
 public:
  virtual ~KOVAPolygon() = default;

  /// The number of points.
  virtual int size() const = 0;
  /// Point `i`, counted from 0.
  virtual KOVAPoint& GetPoint(int i) = 0;
  /// Point `i`, counted from 0.
  virtual KOVAPoint const& GetPoint(int i) const = 0;
  /// Appends a copy of `point`, which is of this polygon's class of point and may be one of its own.
  virtual void add(KOVAPoint const& point) = 0;
  /// Prepends `n` zero points. Returns true; a count below 1 changes nothing, here and in the next three.
  virtual bool frontGrow(int n) = 0;
  /// Appends `n` zero points.
  virtual bool endGrow(int n) = 0;
  /// Removes the first `n` points.
  virtual bool frontShrink(int n) = 0;
  /// Removes the last `n` points.
  virtual bool endShrink(int n) = 0;
  /// Reverses the order of the points.
  virtual void reverse() = 0;
  /// Writes a line for each point; the concrete classes put a title before them.
  virtual void Dump(KOVAStreamFormatter& out) const;

  /// Negates every point.
  void Negate() { *this *= -1; }
  /// Negates this very polygon, and returns it.
  KOVAPolygon& operator-() { return *this *= -1; }
  /// Adds point by point, as far as both polygons reach.
  KOVAPolygon& operator+=(KOVAPolygon const& other);
  /// Subtracts point by point, as far as both polygons reach.
  KOVAPolygon& operator-=(KOVAPolygon const& other);
  /// Scales every point.
  KOVAPolygon& operator*=(double factor);
  /// Divides every point.
  KOVAPolygon& operator/=(double divisor);
  /// Scales each point by its own factor. Unequal counts are reported, and the smaller one is used.
  KOVAPolygon& operator*=(KOVADynamicArray<double> const& factors);
  /// Divides each point by its own divisor. Unequal counts are reported, and the smaller one is used.
  KOVAPolygon& operator/=(KOVADynamicArray<double> const& divisors);

  /// Continues a polygon that repeats itself every `period` points by `n` more at each end.
  KOVAPolygon& makePeriodic(int n, int period);
  /// Removes the first `nFront` and the last `nBack` points.
  KOVAPolygon& makeOpen(int nFront, int nBack);

  /// Whether `other` has as many points, each at most `tolerance` from its counterpart.
  bool IsWithinTolerance(KOVAPolygon const& other, double tolerance) const;
  /// Whether there are points, and the last lies within `FuzzPos` of the first.
  bool isClosed() const;
  /// Always false: polygons are compared with a tolerance or not at all.
  bool operator==(KOVAPolygon const&) const { return false; }

 protected:
  KOVAPolygon() = default;
  /// For the concrete classes, which hold the points.
  KOVAPolygon(KOVAPolygon const&) = default;
  /// For the concrete classes, which hold the points.
  KOVAPolygon& operator=(KOVAPolygon const&) = default;
};

/// Writes the polygon's `Dump`.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVAPolygon const& polygon);

/// A polygon of plain or weighted points, in 2D or 3D.
///
/// Copies share their points: what is written, added or removed through one is seen through all. `Copy()` and the
/// binary operators give polygons that share nothing.
template <class Point>
class KOVAPolygonOf final : public KOVAPolygon {
 public:
  using value_type = Point;                                                 ///< The class of the points.
  using const_iterator = typename KOVADynamicArray<Point>::const_iterator;  ///< Contiguous, for reading.

  /// No points.
  KOVAPolygonOf() = default;
  /// `n` copies of `point`; empty for a count below 1.
  KOVAPolygonOf(int n, Point const& point) : _points(n, point) {}
  /// The listed points.
  KOVAPolygonOf(std::initializer_list<Point> points) : _points(points) {}
  /// Shares the storage of `points`.
  explicit KOVAPolygonOf(KOVADynamicArray<Point> const& points) : _points(points) {}

  /// An equal polygon with points of its own.
  [[nodiscard]] KOVAPolygonOf Copy() const { return KOVAPolygonOf(_points.Copy()); }
  /// Takes points of its own if they are shared.
  void detach() { _points.detach(); }
  /// Whether another polygon or array holds the same points.
  bool isShared() const { return _points.isShared(); }

  int size() const override { return _points.size(); }
  bool empty() const { return _points.empty(); }               ///< Whether there are no points.
  Point& operator[](int i) { return _points[i]; }              ///< Point `i`, counted from 0.
  Point const& operator[](int i) const { return _points[i]; }  ///< Point `i`, counted from 0.
  Point& GetPoint(int i) override { return _points[i]; }
  Point const& GetPoint(int i) const override { return _points[i]; }
  Point& front() { return _points.front(); }              ///< The first point.
  Point const& front() const { return _points.front(); }  ///< The first point.
  Point& back() { return _points.back(); }                ///< The last point.
  Point const& back() const { return _points.back(); }    ///< The last point.
  Point* data() { return _points.data(); }                ///< The points, side by side.
  Point const* data() const { return _points.data(); }    ///< The points, side by side.
  auto begin() { return _points.begin(); }                ///< The start of the points.
  auto begin() const { return _points.begin(); }          ///< The start of the points.
  auto end() { return _points.end(); }                    ///< The end of the points.
  auto end() const { return _points.end(); }              ///< The end of the points.

  void add(KOVAPoint const& point) override { _points.add(static_cast<Point const&>(point)); }
  /// Appends a copy of `point`, which may be one of this polygon's own.
  void add(Point const& point) { _points.add(point); }
  /// Inserts `count` copies of `point`, which may be one of this polygon's own, so that the first becomes point `i`.
  void insert(int i, Point const& point, int count = 1) { _points.insert(i, point, count); }
  /// Makes room for `capacity` points.
  void reserve(int capacity) { _points.reserve(capacity); }
  bool frontGrow(int n) override;
  bool endGrow(int n) override;
  bool frontShrink(int n) override;
  bool endShrink(int n) override;
  void reverse() override;
  void Dump(KOVAStreamFormatter& out) const override;

  /// Applies a linear map of the points' dimension to every point.
  template <int Dim>
  void Transform(KOVAAffineOf<Dim> const& affine) {
    for (Point& point : _points) point.Transform(affine);
  }
  /// Applies a morph of the points' dimension to every point: as a position, or, if `isVector`, as a vector.
  template <int Dim>
  void Transform(KOVAMorphOf<Dim> const& morph, bool isVector) {
    for (Point& point : _points) point.Transform(morph, isVector);
  }

 private:
  KOVADynamicArray<Point> _points;
};

extern template class KOVAPolygonOf<KOVAPoint2D>;
extern template class KOVAPolygonOf<KOVAPoint3D>;
extern template class KOVAPolygonOf<KOVAWeightPoint2D>;
extern template class KOVAPolygonOf<KOVAWeightPoint3D>;

using KOVAPolygon2D = KOVAPolygonOf<KOVAPoint2D>;              ///< A list of points in the plane.
using KOVAPolygon3D = KOVAPolygonOf<KOVAPoint3D>;              ///< A list of points in space.
using KOVAPolygonWeight2D = KOVAPolygonOf<KOVAWeightPoint2D>;  ///< The control points of a 2D B-spline.
using KOVAPolygonWeight3D = KOVAPolygonOf<KOVAWeightPoint3D>;  ///< Those of a 3D B-spline, or a row of a net.

/// The sum, point by point. Unequal sizes are reported; the result has the size of `a`.
KOVAPolygonWeight3D operator+(KOVAPolygonWeight3D const& a, KOVAPolygonWeight3D const& b);
/// The difference, point by point. Unequal sizes are reported; the result has the size of `a`.
KOVAPolygonWeight3D operator-(KOVAPolygonWeight3D const& a, KOVAPolygonWeight3D const& b);
/// The multiple of every point.
KOVAPolygonWeight3D operator*(KOVAPolygonWeight3D const& polygon, double factor);
/// The multiple of every point.
KOVAPolygonWeight3D operator*(double factor, KOVAPolygonWeight3D const& polygon);
/// The quotient of every point.
KOVAPolygonWeight3D operator/(KOVAPolygonWeight3D const& polygon, double divisor);
