/*
 * Clips each knot span to the domain and spreads parameters over what is left, in ascending order.
 */
#include "support/curve_nearest_oracle.h"

#include <algorithm>

namespace oracle {

std::vector<double> denseParameters(Gk_Partition const& knots, Gk_Domain const& domain, int perSpan) {
  std::vector<double> parameters;
  std::span<Gk_BreakPt const> const breaks = knots.breaks();
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    double const low = std::max(breaks[i].value, domain.low());
    double const high = std::min(breaks[i + 1].value, domain.high());
    // The upper end is left to the next span; spans outside the domain have low >= high.
    for (int k = 0; k < perSpan && low < high; ++k) parameters.push_back(low + (high - low) * k / perSpan);
  }
  parameters.push_back(domain.high());
  return parameters;
}

}  // namespace oracle
