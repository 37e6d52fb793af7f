#pragma once

#include <array>
#include <cmath>
#include <span>

class KOVAStreamFormatter;
template <int Dim>
class KOVAAffineOf;
template <int Dim>
class KOVAMorphOf;

/// A point of any dimension, plain or weighted, for code that serves them all.
///
/// Each concrete class is final and repeats these operations inline, so code that knows its type makes no virtual
/// call. Where an operation takes a second point, both must be of one class.
class KOVAPoint {
 public:
  virtual ~KOVAPoint() = default;

  /// Copies the whole of `other`, its weight included.
  KOVAPoint& operator=(KOVAPoint const& other);

  /// The number of Cartesian coordinates.
  virtual int dimension() const = 0;
  /// The stored components: the coordinates, and then the weight if there is one.
  virtual std::span<double> components() = 0;
  /// The stored components, for reading.
  virtual std::span<double const> components() const = 0;

  double& operator[](int i) { return components()[i]; }       ///< Stored component `i`.
  double operator[](int i) const { return components()[i]; }  ///< Stored component `i`.

  KOVAPoint& operator+=(KOVAPoint const& other);  ///< Adds component by component.
  KOVAPoint& operator-=(KOVAPoint const& other);  ///< Subtracts component by component.
  KOVAPoint& operator*=(double factor);           ///< Scales every component.
  KOVAPoint& operator/=(double divisor);          ///< Divides every component.
  void Negate() { *this *= -1; }                  ///< Negates every component.

  /// The norm of the stored coordinates; a weight neither counts nor divides.
  double Length() const;
  /// The Cartesian distance to `other`.
  double DistanceTo(KOVAPoint const& other) const;
  /// Whether the Cartesian distance to `other` is at most `tolerance`.
  bool IsWithinTolerance(KOVAPoint const& other, double tolerance) const { return DistanceTo(other) <= tolerance; }

  /// Writes the stored components as "(x, y, z)".
  void Dump(KOVAStreamFormatter& out) const;

 protected:
  KOVAPoint() = default;
  /// For the concrete classes, which copy their own components.
  KOVAPoint(KOVAPoint const&) = default;
};

/// Writes `point` as its `Dump` does.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVAPoint const& point);

/// What plain and weighted points have in common: `Count` stored components, zero by default, and the arithmetic of
/// a vector space on them. `Point` is the concrete class.
template <class Point, int Count>
class KOVAPointComponents : public KOVAPoint {
 public:
  std::span<double> components() final { return _components; }
  std::span<double const> components() const final { return _components; }

  double& operator[](int i) { return _components[i]; }       ///< Stored component `i`.
  double operator[](int i) const { return _components[i]; }  ///< Stored component `i`.

  /// The same point; points share nothing.
  [[nodiscard]] Point Copy() const { return static_cast<Point const&>(*this); }

  /// Adds component by component.
  Point& operator+=(Point const& other) {
    for (int i = 0; i < Count; ++i) _components[i] += other[i];
    return self();
  }
  /// Subtracts component by component.
  Point& operator-=(Point const& other) {
    for (int i = 0; i < Count; ++i) _components[i] -= other[i];
    return self();
  }
  /// Scales every component.
  Point& operator*=(double factor) {
    for (double& component : _components) component *= factor;
    return self();
  }
  /// Divides every component.
  Point& operator/=(double divisor) {
    for (double& component : _components) component /= divisor;
    return self();
  }
  /// Negates every component.
  void Negate() { *this *= -1; }

  friend Point operator+(Point a, Point const& b) { return a += b; }        ///< The sum.
  friend Point operator-(Point a, Point const& b) { return a -= b; }        ///< The difference.
  friend Point operator-(Point a) { return a *= -1; }                       ///< The opposite.
  friend Point operator*(Point a, double factor) { return a *= factor; }    ///< The multiple.
  friend Point operator*(double factor, Point a) { return a *= factor; }    ///< The multiple.
  friend Point operator/(Point a, double divisor) { return a /= divisor; }  ///< The quotient.
  /// Whether all components are exactly equal.
  friend bool operator==(Point const& a, Point const& b) { return a._components == b._components; }

 protected:
  KOVAPointComponents() = default;
  /// The point with these components.
  explicit KOVAPointComponents(std::array<double, Count> const& components) : _components(components) {}
  /// Copies the components.
  KOVAPointComponents(KOVAPointComponents const&) = default;
  /// Copies the components, without the virtual calls of the dimension-free assignment.
  KOVAPointComponents& operator=(KOVAPointComponents const& other) {
    _components = other._components;
    return *this;
  }

 private:
  Point& self() { return static_cast<Point&>(*this); }

  std::array<double, Count> _components{};
};

/// A position or a vector in `Dim` dimensions; the origin by default.
template <int Dim>
class KOVAPointOf final : public KOVAPointComponents<KOVAPointOf<Dim>, Dim> {
  using Base = KOVAPointComponents<KOVAPointOf<Dim>, Dim>;

 public:
  /// The origin.
  KOVAPointOf() = default;
  /// The 2D point (x, y), or the surface parameters (u, v).
  KOVAPointOf(double x, double y) requires(Dim == 2) : Base({x, y}) {}
  /// The 3D point (x, y, z).
  KOVAPointOf(double x, double y, double z) requires(Dim == 3) : Base({x, y, z}) {}

  /// The point whose `Dim` coordinates lie at `coordinates`.
  static KOVAPointOf fromArray(double const* coordinates) {
    KOVAPointOf point;
    for (int i = 0; i < Dim; ++i) point[i] = coordinates[i];
    return point;
  }
  /// Writes the `Dim` coordinates to `coordinates`.
  void toArray(double* coordinates) const {
    for (int i = 0; i < Dim; ++i) coordinates[i] = (*this)[i];
  }

  int dimension() const override { return Dim; }

  /// The dot product.
  friend double operator*(KOVAPointOf const& a, KOVAPointOf const& b) {
    double sum = a[0] * b[0];
    for (int i = 1; i < Dim; ++i) sum += a[i] * b[i];
    return sum;
  }
  /// The cross product a × b.
  static KOVAPointOf VectorProduct(KOVAPointOf const& a, KOVAPointOf const& b) requires(Dim == 3) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }

  double squaredLength() const { return *this * *this; }        ///< The square of the norm.
  double Length() const { return std::sqrt(squaredLength()); }  ///< The norm.
  /// The distance to `other`.
  double DistanceTo(KOVAPointOf const& other) const { return (*this - other).Length(); }
  /// Whether the distance to `other` is at most `tolerance`.
  bool IsWithinTolerance(KOVAPointOf const& other, double tolerance) const { return DistanceTo(other) <= tolerance; }

  /// The unit vector of this direction; zero for the zero vector. This vector stays as it is.
  [[nodiscard]] KOVAPointOf Normalize() const {
    double const length = Length();
    return length == 0 ? KOVAPointOf() : *this / length;
  }

  /// A unit vector perpendicular to this one: the coordinate axis that is nearest to being so, straightened.
  [[nodiscard]] KOVAPointOf Orthogonalize() const {
    KOVAPointOf const unit = Normalize();
    int flattest = 0;
    for (int i = 1; i < Dim; ++i)
      if (std::abs(unit[i]) < std::abs(unit[flattest])) flattest = i;
    KOVAPointOf axis;
    axis[flattest] = 1;
    return (axis - unit * unit[flattest]).Normalize();
  }

  /// Applies a linear map in place.
  void Transform(KOVAAffineOf<Dim> const& affine);
  /// Applies a morph in place: to a position, or, if `isVector`, without the translation.
  void Transform(KOVAMorphOf<Dim> const& morph, bool isVector);
};

using KOVAPoint2D = KOVAPointOf<2>;  ///< A point or vector of the plane, or a pair of surface parameters.
using KOVAPoint3D = KOVAPointOf<3>;  ///< A point or vector of space.
using KOVAVector = KOVAPoint3D;      ///< A 3D point that stands for a direction.

/// The cross product a × b: `KOVAPoint3D::VectorProduct`, short enough for formulas.
inline KOVAPoint3D cross(KOVAPoint3D const& a, KOVAPoint3D const& b) { return KOVAPoint3D::VectorProduct(a, b); }
