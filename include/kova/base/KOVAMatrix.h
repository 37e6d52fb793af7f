#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "kova/base/KOVAPoint.h"
#include "kova/base/KOVAWeightPoint.h"

/// A dense matrix, stored row by row. Copies are deep. Up to 3 × 3 elements need no heap.
template <class T>
class KOVAMatrix {
 public:
  /// A matrix without elements.
  KOVAMatrix() = default;

  /// `rows` × `columns` copies of `fill`. A negative count reads as 0.
  KOVAMatrix(int rows, int columns, T const& fill = T()) : _rows(std::max(rows, 0)), _columns(std::max(columns, 0)) {
    if (count() > inlineCount) {
      _large.assign(count(), fill);
    } else {
      std::fill_n(_small.begin(), count(), fill);
    }
  }

  /// A deep copy. There is no move, which would leave a size without its elements.
  KOVAMatrix(KOVAMatrix const&) = default;
  /// A deep copy.
  KOVAMatrix& operator=(KOVAMatrix const&) = default;

  int uSize() const { return _rows; }     ///< The number of rows.
  int vSize() const { return _columns; }  ///< The number of columns.

  /// The element at `row` and `column`, both counted from 0.
  T& elem(int row, int column) { return elements()[row * _columns + column]; }
  /// The element at `row` and `column`, both counted from 0.
  T const& elem(int row, int column) const { return elements()[row * _columns + column]; }

  /// All elements, row by row.
  std::span<T> elements() { return {_large.empty() ? _small.data() : _large.data(), count()}; }
  /// All elements, row by row.
  std::span<T const> elements() const { return {_large.empty() ? _small.data() : _large.data(), count()}; }

  /// Exchanges rows and columns.
  void transpose() {
    KOVAMatrix const source = *this;
    std::swap(_rows, _columns);
    for (int row = 0; row < _rows; ++row)
      for (int column = 0; column < _columns; ++column) elem(row, column) = source.elem(column, row);
  }

 private:
  static constexpr std::size_t inlineCount = 9;

  std::size_t count() const { return static_cast<std::size_t>(_rows) * _columns; }

  int _rows = 0;
  int _columns = 0;
  std::array<T, inlineCount> _small{};
  std::vector<T> _large;
};

using KOVAMatrixOfdouble = KOVAMatrix<double>;                        ///< A matrix of reals.
using KOVAMatrixOfKOVAPoint3D = KOVAMatrix<KOVAPoint3D>;              ///< A matrix of points or vectors.
using KOVAMatrixOfKOVAWeightPoint3D = KOVAMatrix<KOVAWeightPoint3D>;  ///< A matrix of weighted points.
