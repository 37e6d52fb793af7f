#pragma once

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <vector>

/// @file
/// Points of `dim` numbers, one after the other in one array: the form in which the whole layer keeps its data.

namespace kova {

/// A copy of `count` values; zeros for null, and nothing for a count below 1.
template <class T>
std::vector<T> copyOf(T const* values, int count) {
  if (count < 1) return {};
  return values ? std::vector<T>(values, values + count) : std::vector<T>(count);
}

/// A copy of `values` for a caller who releases it with `delete[]`.
template <class Range>
auto* newArrayOf(Range const& values) {
  auto* const array = new typename Range::value_type[std::size(values)];
  std::copy(std::begin(values), std::end(values), array);
  return array;
}

/// The same for owned objects, each of which the caller releases with `delete` as well. Null if there are none.
template <class T>
T** releaseAll(std::vector<std::unique_ptr<T>> objects) {
  if (objects.empty()) return nullptr;
  auto** const array = new T*[objects.size()];
  std::transform(objects.begin(), objects.end(), array, [](auto& object) { return object.release(); });
  return array;
}

/// One array for each of x, y, z and w. The last one that is not null decides the dimension.
struct ComponentArrays {
  std::array<double const*, 4> arrays;

  int dim() const;
  /// The first `count` points. An array that is missing reads 0.
  std::vector<double> interleaved(int count) const;
};

/// Component `k` of each of `count` points. A component that they do not have is reported, and reads 0.
std::vector<double> componentOf(double const* points, int count, int dim, int k);

/// A grid of `rows` rows of `columns` points, column by column.
std::vector<double> transposed(double const* grid, int rows, int columns, int dim);

}  // namespace kova
