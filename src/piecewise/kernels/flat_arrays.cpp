/*
 * Rearranges flat point arrays: joins separate coordinate arrays, extracts one coordinate, or
 * swaps the rows and columns of a grid.
 */
#include "piecewise/kernels/flat_arrays.h"

#include <span>

#include "kova/base/gk_errmgr.h"

namespace kova {

// Only nulls at the end lower the dimension: x, null, z, null gives 3, and interleaved then fills
// y with 0.
int ComponentArrays::dim() const {
  int count = static_cast<int>(arrays.size());
  while (count > 0 && !arrays[count - 1]) --count;
  return count;
}

std::vector<double> ComponentArrays::interleaved(int count) const {
  std::vector<double> points;
  for (int i = 0; i < count; ++i)
    for (double const* array : std::span(arrays).first(dim())) points.push_back(array ? array[i] : 0);
  return points;
}

std::vector<double> componentOf(double const* points, int count, int dim, int k) {
  std::vector<double> values(count);
  if (!KOVA_CHECK(k >= 0 && k < dim)) return values;
  for (int i = 0; i < count; ++i) values[i] = points[i * dim + k];
  return values;
}

// With 2 rows and 3 columns, points 0 1 2 3 4 5 come out as 0 3 1 4 2 5.
std::vector<double> transposed(double const* grid, int rows, int columns, int dim) {
  std::vector<double> result(static_cast<std::size_t>(rows) * columns * dim);
  auto out = result.begin();
  for (std::ptrdiff_t j = 0; j < columns; ++j)
    for (std::ptrdiff_t i = 0; i < rows; ++i) out = std::copy_n(grid + (i * columns + j) * dim, dim, out);
  return result;
}

}  // namespace kova
