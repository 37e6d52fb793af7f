#pragma once

#include <cmath>

#include "kova/base/gk_def.h"
#include "kova/base/gk_func.h"
#include "kova/base/gk_linmap.h"

/// An interval of parameters, with the tolerance of its comparisons.
///
/// The *default interval* is a state of its own, and stands for "no bounds": its ends and its length read 0, it
/// limits nothing, and extending it by a value gives the interval of that value alone. An interval built from the
/// ends 0 and 0 is an ordinary one.
class Gk_Domain {
 public:
  /// Whether an interval has ends.
  enum EndCondn {
    Unbounded = 0,  ///< The default interval.
    Bounded = 1,    ///< An ordinary interval.
  };

  /// The default interval.
  constexpr Gk_Domain() = default;
  /// The interval from `low` to `high`, which are taken as they come.
  constexpr Gk_Domain(double low, double high, double tolerance = Gk_Def::FuzzKnot)
      : _low(low), _high(high), _tolerance(tolerance), _endCondition(Bounded) {}
  /// The default interval, or the one from `low` to `high`, as `endCondition` says.
  constexpr Gk_Domain(EndCondn endCondition, double low, double high, double tolerance)
      : _low(endCondition == Bounded ? low : 0),
        _high(endCondition == Bounded ? high : 0),
        _tolerance(tolerance),
        _endCondition(endCondition) {}

  constexpr double low() const { return _low; }                      ///< The start.
  constexpr double high() const { return _high; }                    ///< The end.
  constexpr double length() const { return _high - _low; }           ///< The end minus the start.
  constexpr double tolerance() const { return _tolerance; }          ///< The tolerance of its comparisons.
  constexpr EndCondn endCondition() const { return _endCondition; }  ///< Whether it has ends.

  /// Whether this is the default interval.
  constexpr bool isUnbounded() const { return _endCondition == Unbounded; }
  /// Whether the interval has two finite ends; the default interval has none.
  bool isFinite() const { return !isUnbounded() && std::isfinite(_low) && std::isfinite(_high); }
  /// Whether the length is 0 within the tolerance.
  bool isDegenerate() const { return Gk_Func::equal(_low, _high, _tolerance); }

  bool isLow(double t) const { return Gk_Func::equal(t, _low, _tolerance); }    ///< Whether `t` is the start.
  bool isHigh(double t) const { return Gk_Func::equal(t, _high, _tolerance); }  ///< Whether `t` is the end.
  bool isBoundary(double t) const { return isLow(t) || isHigh(t); }             ///< Whether `t` is either.
  /// Whether `t` lies before the start by more than the tolerance.
  bool isBelow(double t) const { return !isUnbounded() && _low - t > _tolerance; }
  /// Whether `t` lies beyond the end by more than the tolerance.
  bool isAbove(double t) const { return !isUnbounded() && t - _high > _tolerance; }
  /// Whether `t` lies in the interval, within the tolerance.
  bool isContained(double t) const { return !isBelow(t) && !isAbove(t) && !std::isnan(t); }

  /// Whether `other` lies in this interval, within the tolerance. No ordinary interval holds the default one.
  bool isContained(Gk_Domain const& other) const;
  /// Whether this interval lies in `other`; they may touch.
  bool isInside(Gk_Domain const& other) const { return other.isContained(*this); }
  /// Whether both ends agree within `tolerance`; a negative one means the interval's own.
  bool isSame(Gk_Domain const& other, double tolerance = -1) const;

  /// `t` clamped into the interval.
  double stick(double t) const { return isUnbounded() ? t : t < _low ? _low : t > _high ? _high : t; }
  /// `t` moved into the interval by the fewest whole lengths. A value inside, both ends included, stays; so does
  /// one that is not finite, and every value when the interval has no length.
  double principalParam(double t) const { return t >= _low && t <= _high ? t : fold(t); }
  /// The parameter at `fraction` of the way from the start to the end, exact at 0 and 1.
  double locate(double fraction) const { return std::lerp(_low, _high, fraction); }

  /// Widens the interval so that it holds `t`. Returns whether it changed.
  bool extend(double t);
  /// Widens the interval so that it holds `other`; the default interval adds nothing. Returns whether it changed.
  bool extend(Gk_Domain const& other);
  /// The common part. Where there is none, the interval of no length at the end of this one that is nearer `other`.
  [[nodiscard]] Gk_Domain intersection(Gk_Domain const& other) const;

  /// Replaces the interval by its image under `map`, with the ends in order. The default interval stays.
  void apply(Gk_LinMap const& map) { *this = mapped(map); }
  /// The image under `map`, as `apply` makes it.
  [[nodiscard]] Gk_Domain mapped(Gk_LinMap const& map) const;
  /// The interval of the opposite values.
  constexpr Gk_Domain operator-() const { return {_endCondition, -_high, -_low, _tolerance}; }
  /// The map that takes the start and the end to those of `target`; a plain shift when this interval has no length.
  Gk_LinMap mapTo(Gk_Domain const& target) const;

 private:
  double fold(double t) const;

  double _low = 0;
  double _high = 0;
  double _tolerance = Gk_Def::FuzzKnot;
  EndCondn _endCondition = Unbounded;
};
