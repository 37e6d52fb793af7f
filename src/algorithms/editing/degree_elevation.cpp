/*
 * Computes the weights with which old control points enter a new one when the degree is raised,
 * running two lists of shares through one recurrence.
 */
#include "algorithms/editing/degree_elevation.h"

namespace kova {

std::span<double const> ElevationShares::at(int span, std::span<double const> arguments) {
  _leading[0] = _omitting[0] = 1;
  for (int level = 1; level <= _degree; ++level) {
    advance(_leading, span, level, arguments[level - 1]);
    advance(_omitting, span, level, arguments[level]);
    // Adds the case that leaves out the newest argument. For p = 1 on knots 0 and 1 with arguments
    // 0 and 1, (0, 1) plus (1, 0) is (1, 1), halved below to equal shares.
    for (int j = 0; j <= level; ++j) _omitting[j] += _leading[j];
  }
  for (double& share : _omitting) share /= _degree + 1;
  // The span points into a member that the next call overwrites.
  return _omitting;
}

void ElevationShares::advance(std::vector<double>& shares, int span, int level, double argument) const {
  double carried = 0;
  for (int j = 0; j < level; ++j) {
    double const low = _knots[span + 1 + j - level];
    double const high = _knots[span + 1 + j];
    double const share = shares[j];
    // Two quotients, so that each is exact at both knots and keeps its digits near them.
    shares[j] = carried + share * ((high - argument) / (high - low));
    carried = share * ((argument - low) / (high - low));
  }
  shares[level] = carried;
}

}  // namespace kova
