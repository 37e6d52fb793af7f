#pragma once

#include "kova/base/gk_def.h"
#include "kova/base/gk_domain.h"

namespace kova {

/// The answer of a wrapper's inversion of `point`: `t`, the wrapper's parameter nearest to the base's answer
/// `onBase`, unless it lies outside the wrapper's `range` and its point lies farther than the base's answer by more
/// than a share of `FuzzPos`. There the base answered on the continuation of an end, at a place where the curve moves
/// so fast that a step of the wrapper's parameter takes it elsewhere, as next to a zero of the weight; then the nearer
/// of `t` and the ends of the range. `toBase` gives the base's parameter of a wrapper's, `pointAt` the base's point.
template <class Point, class ToBase, class PointAt>
double heldAnswer(Point const& point, double onBase, double t, Gk_Domain const& range, ToBase toBase, PointAt pointAt) {
  if (!(t < range.low() || t > range.high()) || !range.isFinite()) return t;
  double const there = toBase(t);
  if (there == onBase) return t;
  double best = pointAt(there).DistanceTo(point);
  if (!(best > pointAt(onBase).DistanceTo(point) + Gk_Def::FuzzPos / 2)) return t;
  double answer = t;
  for (double const end : {range.low(), range.high()}) {
    double const gap = pointAt(toBase(end)).DistanceTo(point);
    if (gap < best) {
      best = gap;
      answer = end;
    }
  }
  return answer;
}

}  // namespace kova
