#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "kova/base/gk_def.h"

#include "piecewise/arc_tools.h"

/// @file
/// Point inversion for an arc and for a curve of arcs.

namespace kova {

/// The chord of a polyline that lies nearest to a point.
struct NearestChord {
  double start;  ///< The parameter at which the chord starts.
  double end;    ///< The one at which it ends.
  double ratio;  ///< Where the foot lies on the chord's line: within [0, 1] if on the chord.
};

/// Scans `count` chords of equal parameter steps over the whole `shape`. Chords of no length are passed over.
template <class Shape>
NearestChord nearestChord(Shape const& shape, int count, GLIB_Point const& target) {
  constexpr double fuzz = Gk_Def::FuzzReal;
  GLIB_Interval const range = shape.GetInterval();
  NearestChord nearest{range.m_Start, range.m_Start, 0};
  double leastSquare = std::numeric_limits<double>::infinity();

  double start = range.m_Start;
  GLIB_Point from = shape.Eval(start);
  for (int i = 1; i <= count; ++i) {
    double const end = std::lerp(range.m_Start, range.m_End, static_cast<double>(i) / count);
    GLIB_Point const to = shape.Eval(end);
    GLIB_Point const offset = target - from;
    GLIB_Point const chord = to - from;
    double const along = offset * chord;
    double const chordSquare = chord * chord;
    if (chordSquare > 0) {
      double const ratio = along / chordSquare;
      bool const hasFoot = chordSquare > fuzz && along >= -fuzz && along <= chordSquare + fuzz;
      // A chord without a foot is rated by its nearer sample, but the first leaves its end to the second.
      bool const isRatedAtEnd = i > 1 && ratio > 0.5;
      GLIB_Point const miss = hasFoot ? offset - chord * ratio : target - (isRatedAtEnd ? to : from);
      if (double const square = miss * miss; square < leastSquare) {
        leastSquare = square;
        nearest = {start, end, ratio};
      }
    }
    start = end;
    from = to;
  }
  return nearest;
}

/// What differs between the Newton iterations of an arc and of a curve.
struct NewtonRule {
  int maxSteps;
  bool usesCurvature;
  double leastSpeed;  ///< A first derivative shorter than this ends the search.
};

/// The step in the arc's own parameter from `u` towards the foot of the point at `offset` from there; 0 at a
/// standstill.
inline double newtonStep(GLIB_PP_Arc const& arc, double u, GLIB_Point const& offset, NewtonRule const& rule) {
  GLIB_Point const derivative = derivativeAt(arc, u);
  double const speed = derivative.Length();
  if (speed < rule.leastSpeed || speed == 0) return 0;

  GLIB_Point const tangent = derivative / speed;
  GLIB_Point const scaledOffset = offset / speed;
  double step = tangent * scaledOffset;
  if (rule.usesCurvature) {
    GLIB_Point const second = derivativeAt(arc, u, 2) / speed;
    GLIB_Point const bend = second - (second * tangent) * tangent;
    step /= 1 + std::abs(bend * scaledOffset);
  }
  return step * (arc.GetEndParam() - arc.GetStartParam());
}

/// The parameter within `range` of a local foot of `target`, searched from `u`. `arcAt` gives the arc that holds a
/// parameter, or null.
template <class ArcAt>
double newtonFoot(ArcAt const& arcAt, GLIB_Interval const& range, NewtonRule const& rule, GLIB_Point const& target,
                  double u) {
  constexpr double damping = 0.5;
  // In this order a guess that is not a number becomes the start.
  auto const clamped = [&range](double value) { return std::min(std::max(range.m_Start, value), range.m_End); };

  u = clamped(u);
  double previous = 0;
  for (int steps = 0; steps < rule.maxSteps; ++steps) {
    GLIB_PP_Arc const* const arc = arcAt(u);
    if (!arc) break;
    GLIB_Point const offset = target - arc->Eval(u);
    if (offset.Length() < GLIB_Shared::GetZero()) break;

    double step = newtonStep(*arc, u, offset, rule);
    bool const turnsBack = steps > 0 && (step > 0) != (previous > 0);
    if (turnsBack && std::abs(step) > damping * std::abs(previous)) step = -damping * previous;
    if (std::isnan(step) || std::abs(step) < Gk_Def::FuzzKnot) break;
    u = clamped(u + step);
    previous = step;
  }
  return u;
}

}  // namespace kova
