#include "foundation/definition_support.h"

#include <algorithm>

#include "foundation/basis_kernel.h"

namespace kova {

std::vector<ErrorShare> leastNormShares(Gk_Partition const& knots, bool periodic, int pointCount, double t) {
  Basis const basis(knots, t, Fixed<0>());
  if (!basis.fitsInto(pointCount)) return {};

  int const period = periodic && knots.periodCount() > 0 ? knots.periodCount() : pointCount;
  std::vector<double> influence(std::min(basis.count(), period), 0.0);
  for (int i = 0; i < basis.count(); ++i) influence[i % period] += basis(0, i);
  double squaredNorm = 0;
  for (double const value : influence) squaredNorm += value * value;

  std::vector<ErrorShare> shares;
  for (int i = 0; i < static_cast<int>(influence.size()); ++i) {
    if (influence[i] == 0) continue;
    for (int point = (basis.firstPoint() + i) % period; point < pointCount; point += period)
      shares.push_back({point, influence[i] / squaredNorm});
  }
  return shares;
}

}  // namespace kova
