#pragma once

#include <array>
#include <cmath>

#include "kova/base/KOVAPoint.h"

namespace kova {

/// The cosine and the sine of an angle, with all their derivatives.
class Harmonics {
 public:
  explicit Harmonics(double angle) : Harmonics(std::cos(angle), std::sin(angle)) {}

  double cos(int order = 0) const { return _cycle[order % 4]; }
  double sin(int order = 0) const { return _cycle[(order + 3) % 4]; }
  /// The derivative of this order of cos·`a` + sin·`b`.
  KOVAPoint3D mix(KOVAPoint3D const& a, KOVAPoint3D const& b, int order = 0) const {
    return cos(order) * a + sin(order) * b;
  }

 private:
  Harmonics(double cosine, double sine) : _cycle{cosine, -sine, -cosine, sine} {}

  std::array<double, 4> _cycle;
};

}  // namespace kova
