#pragma once

#include <span>

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAPoint.h"
#include "kova/base/KOVAWeightPoint.h"
#include "kova/base/gk_linmap.h"

/// A curve point with its derivatives: entry 0 is the point, entry k the k-th derivative.
///
/// The size of the record that is handed to a curve says how many entries the curve computes. Copies of a record
/// share their entries. Indices are the caller's to keep.
template <int Dim>
class KOVACurveDerivativesOf {
 public:
  using Point = KOVAPointOf<Dim>;  ///< An entry.

  /// `size` zero entries; none for a size below 1.
  explicit KOVACurveDerivativesOf(int size) : _entries(size, Point()) {}
  /// The point and the first derivative.
  KOVACurveDerivativesOf(Point const& point, Point const& tangent) : _entries{point, tangent} {}
  /// Shares `entries`.
  explicit KOVACurveDerivativesOf(KOVADynamicArray<Point> const& entries) : _entries(entries) {}

  int size() const { return _entries.size(); }                  ///< The number of entries.
  Point const& derivative(int k) const { return _entries[k]; }  ///< Entry `k`.
  Point const& operator[](int k) const { return _entries[k]; }  ///< Entry `k`.
  Point const& location() const { return _entries[0]; }         ///< The curve point.

  /// Writes entry `k`. An empty record takes `value` as its only entry, whatever `k` is.
  void setDerivative(int k, Point const& value);

  /// The entries that an evaluation writes. An empty 3D record first grows to hold the point; a 2D one stays empty.
  std::span<Point> entriesToFill() {
    if (Dim == 3 && _entries.empty()) _entries.add(Point());
    return _entries;
  }

  /// Turns derivatives by t into derivatives by `map`(t): entry k is divided by the k-th power of the scale.
  void apply(Gk_LinMap const& map);

  /// Fills the first entries from the derivatives of a rational curve's homogeneous form, by the quotient rule.
  /// More of them than there are entries are reported, and the surplus is left out.
  void extractDeriv(KOVADynamicArray<KOVAWeightPointOf<Dim>> const& homogeneous);

  /// Writes the size and a line for each entry.
  void dump(KOVAStreamFormatter& out) const;
  /// Writes the record's `dump`.
  friend KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVACurveDerivativesOf const& record) {
    record.dump(out);
    return out;
  }

 private:
  KOVADynamicArray<Point> _entries;
};

using KOVACurveDerivatives2D = KOVACurveDerivativesOf<2>;  ///< A point of a 2D curve with its derivatives.
using KOVACurveDerivatives3D = KOVACurveDerivativesOf<3>;  ///< A point of a 3D curve with its derivatives.
