#pragma once

#include <cmath>

#include "kova/base/gk_def.h"

/// Tolerant comparisons and small numeric functions. Comparisons are absolute and include the bound.
struct Gk_Func {
  /// Whether `a` and `b` differ by at most `tolerance`.
  static bool equal(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

  /// Whether `a` is below `b`, or equal to it within `tolerance`.
  static bool lesseq(double a, double b, double tolerance) { return a - b <= tolerance; }

  /// Whether `value` lies outside `low` … `high`; both ends count as inside.
  static constexpr bool notInRange(int low, int value, int high) { return value < low || value > high; }

  /// The angle of (x, y), from −π to π; 0 for the origin, whatever the signs of its zeros.
  static double atan2(double y, double x) { return x == 0 && y == 0 ? 0 : std::atan2(y, x); }

  /// The binomial coefficient "n over k"; 0 for a `k` outside 0 … n.
  static constexpr double binCoeff(int n, int k) {
    if (notInRange(0, k, n)) return 0;
    double result = 1;
    for (int i = 1; i <= k && i <= n - k; ++i) result = result * (n - i + 1) / i;
    return result;
  }

  /// The ratio at which to blend two weighted points, of weights `w0` and `w1`, so that the blend lies at `ratio`
  /// along the Cartesian segment between them.
  static constexpr double projectConvexRatio(double ratio, double w0, double w1) {
    return ratio * w0 / (ratio * w0 + (1 - ratio) * w1);
  }
};
