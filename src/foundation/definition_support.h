#pragma once

#include <functional>
#include <vector>

#include "kova/foundation/KOVAPolygon.h"
#include "kova/foundation/gk_partition.h"

/// @file
/// What curve and net definitions do alike.

namespace kova {

/// The `count` control points from number `first` on in plain arrays; `weights` may be null for weights of 1.
template <int Dim>
KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygonOfArrays(double const* coordinates, double const* weights, int first,
                                                      int count) {
  KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygon;
  polygon.reserve(count);
  for (int i = first; i < first + count; ++i) {
    double const weight = weights ? weights[i] : 1.0;
    polygon.add(KOVAWeightPointOf<Dim>(KOVAPointOf<Dim>::fromArray(coordinates + Dim * i), weight, true));
  }
  return polygon;
}

/// What the plain arrays of one direction of a definition describe.
enum class Arrays {
  Nothing,      ///< Degree 0, no points and no breaks: the empty definition.
  Definition,   ///< Knots and control points that fit each other.
  Inconsistent  ///< Anything else.
};

/// What a `degree`, `pointCount` points at `coordinates` and the `breakCount` breaks of `values` with `multiplicities`
/// describe, as the plain-array constructors take them: a definition has a degree of 0 or more, more points than the
/// degree, no inner multiplicity below 0, and as many knots as the points and the degree call for. From degree 1 on,
/// its knots can be evaluated too, as `hasEvaluableBreaks` tells: finite breaks that do not decrease, a domain with a
/// length, and no inner knot of more than `degree` + 1 copies. A domain shorter than the knot tolerance is taken,
/// for edits leave such splines, and the exporter writes them. An end break of
/// multiplicity 0 or less holds no knot, and is not looked at. Reads no array unless the counts are sound and it is
/// given.
Arrays describedBy(int degree, int pointCount, double const* coordinates, int breakCount, double const* values,
                   int const* multiplicities);

/// Applies a parameter map to the `knots` of a definition, for which `reverse()` turns knots and points round.
template <class Reverse>
void mapKnots(Gk_Partition& knots, Gk_LinMap map, Reverse reverse) {
  if (map.isReversed()) {
    // The reversal has negated the knots already, which leaves the shift as it is.
    reverse();
    map = Gk_LinMap(-map.scale(), map.shift());
  }
  knots.detach();
  knots.apply(map);
}

/// The part of an error that one control point takes.
struct ErrorShare {
  int point;
  double factor;
};

/// The smallest moves of the `pointCount` control points that move the spline at `t` by 1. A control point of a
/// periodic spline and its repetitions count as one, and all of them are listed. Points that stay are not.
std::vector<ErrorShare> leastNormShares(Gk_Partition const& knots, bool periodic, int pointCount,
                                        std::function<double(int)> const& weightOf, double t);

}  // namespace kova
