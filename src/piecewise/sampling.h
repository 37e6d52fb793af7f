#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kova/foundation/KOVABSplineDef.h"

/// @file
/// Polynomial cubics through samples: the stand-ins for rational splines and for curves on surfaces.

namespace kova {

/// The parameters that cut every span of the domain into `steps` equal steps. Every break is among them exactly.
std::vector<double> sampleParameters(Gk_Partition const& knots, int steps);

/// The indices of those of two or more increasing `values` that lie more than `FuzzKnot` apart, with both ends.
std::vector<int> distinctNodes(std::span<double const> values);

/// Samples placed on a domain in proportion to the chords between them.
struct ChordNodes {
  std::vector<int> samples;  ///< Those that are kept, by index.
  Gk_Partition knots;        ///< The interpolation knots: a break for each kept sample.
};

/// The nodes for samples of which i and i + 1 lie `chords[i]` apart. A sample that adds no more than `FuzzKnot` of
/// the whole length is dropped, but never the first or the last. Nothing if there is no length at all.
std::optional<ChordNodes> chordNodes(std::vector<double> chords, Gk_Domain const& domain);

/// The knots of the cubic that stands in for `sampleCount` samples in one place. It has two more control points.
Gk_Partition collapsedKnots(int sampleCount, Gk_Domain const& domain);

/// The open C² cubic over `domain` through `samples` of weight 1 at their `chordNodes`, with estimated end tangents.
/// The samples are used up: their storage becomes that of the control points, of which there are two more.
template <int Dim>
std::optional<KOVABSplineDefOf<Dim>> interpolateByChordLength(KOVAPolygonOf<KOVAWeightPointOf<Dim>> samples,
                                                              Gk_Domain const& domain);

}  // namespace kova
