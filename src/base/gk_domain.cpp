/*
 * Compares, grows, intersects and maps parameter intervals. An unbounded domain contains any other
 * and becomes a single point when first extended.
 */
#include "kova/base/gk_domain.h"

#include <algorithm>

bool Gk_Domain::isContained(Gk_Domain const& other) const {
  return isUnbounded() || (!other.isUnbounded() && isContained(other._low) && isContained(other._high));
}

bool Gk_Domain::isSame(Gk_Domain const& other, double tolerance) const {
  // A negative tolerance stands for the domain's own.
  if (tolerance < 0) tolerance = _tolerance;
  return Gk_Func::equal(_low, other._low, tolerance) && Gk_Func::equal(_high, other._high, tolerance);
}

double Gk_Domain::fold(double t) const {
  double const period = length();
  if (!(period > 0) || !std::isfinite(t)) return t;
  // A whole number of periods lands on the nearer end.
  if (t > _high) {
    // On [0, 10], 23 has an excess of 13, which leaves 3 and lands at 3. For 20 nothing is left,
    // and the answer is 10.
    double const excess = std::fmod(t - _high, period);
    return excess > 0 ? stick(_low + excess) : _high;
  }
  double const shortfall = std::fmod(_low - t, period);
  return shortfall > 0 ? stick(_high - shortfall) : _low;
}

bool Gk_Domain::extend(double t) {
  // The negated comparisons make a bounded domain ignore NaN.
  if (!isUnbounded() && !(t < _low) && !(t > _high)) return false;
  *this = isUnbounded() ? Gk_Domain(t, t, _tolerance) : Gk_Domain(std::min(_low, t), std::max(_high, t), _tolerance);
  return true;
}

bool Gk_Domain::extend(Gk_Domain const& other) {
  if (other.isUnbounded()) return false;
  // Both ends are extended before the results are joined; a direct `||` would skip the high end
  // once the low one had moved.
  bool const lowMoved = extend(other._low);
  bool const highMoved = extend(other._high);
  return lowMoved || highMoved;
}

Gk_Domain Gk_Domain::intersection(Gk_Domain const& other) const {
  if (other.isUnbounded()) return *this;
  return {stick(other._low), stick(other._high), _tolerance};
}

Gk_Domain Gk_Domain::mapped(Gk_LinMap const& map) const {
  double const first = map(_low);
  double const second = map(_high);
  // A negative scale swaps the ends: [1, 3] under -1 becomes [-3, -1].
  return {_endCondition, std::min(first, second), std::max(first, second), _tolerance};
}

Gk_LinMap Gk_Domain::mapTo(Gk_Domain const& target) const {
  // A domain of length 0 is only shifted, which avoids dividing by zero. From [2, 4] to [10, 20]
  // the scale is 5 and the shift 0.
  double const scale = length() == 0 ? 1 : target.length() / length();
  return {scale, target._low - scale * _low};
}
