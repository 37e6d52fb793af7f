#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "kova/base/KOVAPoint.h"

class KOVAStreamFormatter;

/// A point or vector of any dimension. Up to four coordinates are kept without the heap.
///
/// Rational data carry their weight as the last coordinate, and nothing here divides by it. Arithmetic on points of
/// different dimensions is reported, and works on the coordinates that both have.
class GLIB_Point {
 public:
  /// The empty point, of dimension 0.
  GLIB_Point() = default;
  /// The origin of `dim` dimensions.
  explicit GLIB_Point(int dim) : m_Dim(dim > 0 ? dim : 0) {
    if (m_Dim > maxLocalDim) m_pCoords.resize(m_Dim);
  }
  /// The point of the first `dim` values.
  GLIB_Point(int dim, double const* values);
  /// The same point, of dimension 2.
  GLIB_Point(KOVAPoint2D const& point) : m_Dim(2), m_LocalCoords{point[0], point[1]} {}
  /// The same point, of dimension 3.
  GLIB_Point(KOVAPoint3D const& point) : m_Dim(3), m_LocalCoords{point[0], point[1], point[2]} {}
  GLIB_Point(GLIB_Point const&) = default;
  GLIB_Point& operator=(GLIB_Point const&) = default;
  ~GLIB_Point() = default;

  /// The number of coordinates.
  int GetDim() const { return m_Dim; }
  /// Makes this the origin of `dim` dimensions.
  void setDim(int dim) { *this = GLIB_Point(dim); }

  /// All coordinates.
  std::span<double> GetCoords() { return {isLocal() ? m_LocalCoords.data() : m_pCoords.data(), size()}; }
  /// All coordinates, for reading.
  std::span<double const> GetCoords() const { return {isLocal() ? m_LocalCoords.data() : m_pCoords.data(), size()}; }
  /// Coordinate `i`. One that the point does not have is reported, and what is written to it is lost.
  double& operator[](int i);
  /// Coordinate `i`. One that the point does not have is reported, and reads 0.
  double operator[](int i) const;

  /// The norm over all coordinates.
  double Length() const { return std::sqrt(*this * *this); }
  /// Scales this vector to length 1, unless its length is exactly 0.
  void Normalize();

  GLIB_Point& operator+=(GLIB_Point const& other);      ///< Adds coordinate by coordinate.
  GLIB_Point& operator-=(GLIB_Point const& other);      ///< Subtracts coordinate by coordinate.
  GLIB_Point operator+(GLIB_Point const& other) const;  ///< The sum.
  GLIB_Point operator-(GLIB_Point const& other) const;  ///< The difference.
  double operator*(GLIB_Point const& other) const;      ///< The dot product.
  GLIB_Point operator*(double factor) const;            ///< The multiple.
  GLIB_Point operator/(double divisor) const;           ///< The quotient, whatever the divisor.
  /// The cross product a × b of two 3D vectors. Another dimension is reported; missing coordinates count as 0.
  static GLIB_Point VectorProduct(GLIB_Point const& a, GLIB_Point const& b);

  /// Whether the two points are at most 1e-6 apart. The values of `GLIB_Shared` have no say in this.
  bool operator==(GLIB_Point const& other) const;

  /// This point if its dimension is 2, otherwise the origin.
  KOVAPoint2D getGkPt2() const;
  /// This point if its dimension is 3, otherwise the origin.
  KOVAPoint3D getGkPt3() const;

 private:
  static constexpr int maxLocalDim = 4;

  bool isLocal() const { return m_Dim <= maxLocalDim; }
  std::size_t size() const { return static_cast<std::size_t>(m_Dim); }

  int m_Dim = 0;
  std::array<double, maxLocalDim> m_LocalCoords{};
  std::vector<double> m_pCoords;  ///< The coordinates of a point that has too many for the local room.
};

/// The multiple.
inline GLIB_Point operator*(double factor, GLIB_Point const& point) { return point * factor; }

/// Writes every coordinate followed by a tab.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, GLIB_Point const& point);
