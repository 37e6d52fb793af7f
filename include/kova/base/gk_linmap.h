#pragma once

class KOVAStreamFormatter;

/// The map t ↦ scale·t + shift of a curve parameter; the identity by default.
class Gk_LinMap {
 public:
  /// The identity.
  constexpr Gk_LinMap() = default;
  /// The map t ↦ `scale`·t + `shift`.
  constexpr Gk_LinMap(double scale, double shift) : _scale(scale), _shift(shift) {}

  constexpr double scale() const { return _scale; }  ///< The factor, negative for a reversing map.
  constexpr double shift() const { return _shift; }  ///< The image of 0.

  /// The identity flag: whether the map neither stretches nor shifts. It may still reverse, as t ↦ −t does.
  constexpr bool isIdentity() const { return (_scale == 1 || _scale == -1) && _shift == 0; }
  /// The reversal flag: whether the map turns the direction of the parameter round.
  constexpr bool isReversed() const { return _scale < 0; }

  /// The value at `t`.
  constexpr double operator()(double t) const { return _scale * t + _shift; }
  /// The parameter whose value is `value`.
  constexpr double invert(double value) const { return (value - _shift) / _scale; }

  /// The map that undoes this one.
  [[nodiscard]] constexpr Gk_LinMap inverse() const { return {1 / _scale, invert(0)}; }
  /// The map whose values are the opposites of this one's.
  constexpr Gk_LinMap operator-() const { return {-_scale, -_shift}; }

  /// Composes `other` into this map: it is applied after this one if `otherLast`, else before.
  constexpr void compose(Gk_LinMap const& other, bool otherLast) {
    *this = Gk_LinMap(_scale * other._scale, otherLast ? other(_shift) : (*this)(other._shift));
  }

 private:
  double _scale = 1;
  double _shift = 0;
};

/// Writes one line with the scale and the shift.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_LinMap const& map);
