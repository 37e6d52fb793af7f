/*
 * Checks plain arrays before a definition is built from them, and spreads a wanted move of a
 * spline over its control points. `describedBy` goes from cheap tests of counts and pointers to
 * the knots themselves, and each step relies on the ones before it. `leastNormShares` evaluates
 * the basis at one parameter and treats the repetitions of a periodic point as a single unknown.
 */
#include "foundation/definition_support.h"

#include <algorithm>

#include "foundation/basis_kernel.h"
#include "foundation/knot_tools.h"

namespace kova {

Arrays describedBy(int degree, int pointCount, double const* coordinates, int breakCount, double const* values,
                   int const* multiplicities) {
  if (degree == 0 && pointCount == 0 && breakCount == 0) return Arrays::Nothing;
  if (degree < 0 || pointCount <= degree || breakCount < 0 || !coordinates) return Arrays::Inconsistent;
  if (breakCount > 0 && (!values || !multiplicities)) return Arrays::Inconsistent;
  // Counted wide, so that no sum of multiplicities wraps round to the right number.
  long long knotCount = 0;
  for (int i = 0; i < breakCount; ++i) {
    bool const isEnd = i == 0 || i == breakCount - 1;
    if (!isEnd && multiplicities[i] < 0) return Arrays::Inconsistent;
    knotCount += std::max(multiplicities[i], 0);
  }
  // Degree 3 with 4 points calls for 6 knots, such as two breaks of multiplicity 3.
  if (knotCount != static_cast<long long>(pointCount) + degree - 1) return Arrays::Inconsistent;
  // A single point of degree 0 may come with no breaks at all, so this has to return before
  // `multiplicities[0]` is read. From degree 1 on, the count above ensures at least one break.
  if (degree == 0) return Arrays::Definition;
  // The knots as the partition keeps them, without an end break that holds none.
  int const first = multiplicities[0] > 0 ? 0 : 1;
  // Multiplicities 0, 3, 3, 0 leave breaks 1 and 2 to be tested.
  int const last = multiplicities[breakCount - 1] > 0 ? breakCount - 1 : breakCount - 2;
  auto const breakAt = [&](int i) { return Gk_BreakPt(values[first + i], multiplicities[first + i]); };
  bool const holds = hasEvaluableBreaks(degree, last - first + 1, breakAt, 0, degree + 1);
  return holds ? Arrays::Definition : Arrays::Inconsistent;
}

std::vector<ErrorShare> leastNormShares(Gk_Partition const& knots, bool periodic, int pointCount,
                                        std::function<double(int)> const& weightOf, double t) {
  Basis const basis(knots, t, Fixed<0>());
  if (!basis.fitsInto(pointCount)) return {};

  int const first = basis.firstPoint();
  int const period = periodic && knots.periodCount() > 0 ? knots.periodCount() : pointCount;
  // A repetition may have another weight than the point that it repeats. To keep their one position, it moves in
  // proportion.
  auto const proportion = [&](int repetition, int point) {
    // A weight of 0 allows no ratio, so such points move alike.
    return weightOf(repetition) == 0 || weightOf(point) == 0 ? 1 : weightOf(repetition) / weightOf(point);
  };

  // Where the period is shorter than the basis, functions one period apart add to the same entry.
  std::vector<double> influence(std::min(basis.count(), period), 0.0);
  for (int i = 0; i < basis.count(); ++i)
    influence[i % period] += basis(0, i) * proportion(first + i, first + i % period);
  double squaredNorm = 0;
  for (double const value : influence) squaredNorm += value * value;

  std::vector<ErrorShare> shares;
  for (int i = 0; i < static_cast<int>(influence.size()); ++i) {
    // Also keeps the division below from a zero norm, since then every influence is 0.
    if (influence[i] == 0) continue;
    // Starts from the lowest repetition: with period 4, `first` = 3, `i` = 2 and 7 points, it
    // lists points 1 and 5.
    for (int point = (first + i) % period; point < pointCount; point += period)
      shares.push_back({point, proportion(point, first + i) * influence[i] / squaredNorm});
  }
  return shares;
}

}  // namespace kova
