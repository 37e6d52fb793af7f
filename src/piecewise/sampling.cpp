/*
 * Chooses the parameters at which curves are sampled and the knots on which samples are
 * interpolated. For interpolation, chord lengths become shares from 0 to 1, shares that nearly
 * coincide are dropped, and the rest become knots over the wanted domain. The samples are thinned
 * by the same indices, so that each remaining one keeps its own share.
 */
#include "piecewise/sampling.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "algorithms/interpolation/interpolate.h"

namespace kova {
namespace {

/// The interpolation knots at these shares of `domain`, which run from 0 to 1.
Gk_Partition knotsAtShares(std::span<double const> shares, Gk_Domain const& domain) {
  Gk_Partition knots = interpolationKnots(shares);
  knots.reparametrize(domain);
  // Mapping rounds, and a stand-in must end exactly where its original does.
  knots.setValue(knots.breakCount() - 1, domain.high());
  return knots;
}

}  // namespace

std::vector<double> sampleParameters(Gk_Partition const& knots, int steps) {
  int const first = knots.begin();
  int const last = knots.end();
  if (first < 0 || first > last) return {};

  // The start is entered once and each span adds only its later steps, so a shared break is not
  // repeated: 2 spans of 3 steps give 7 parameters.
  std::vector<double> parameters{knots.value(first)};
  parameters.reserve(static_cast<std::size_t>(last - first) * std::max(steps, 0) + 1);
  for (int i = first; i < last; ++i)
    for (int step = 1; step <= steps; ++step)
      parameters.push_back(std::lerp(knots.value(i), knots.value(i + 1), static_cast<double>(step) / steps));
  return parameters;
}

// Needs at least two values in ascending order. The first and the last always stay; an inner one
// must clear both the last kept and the end. If the tolerance were 0.01, then 0, 0.005, 0.5,
// 0.995, 1 would keep the indices 0, 2 and 4.
std::vector<int> distinctNodes(std::span<double const> values) {
  int const last = static_cast<int>(values.size()) - 1;
  std::vector<int> nodes{0};
  nodes.reserve(values.size());
  for (int i = 1; i < last; ++i)
    if (std::min(values[i] - values[nodes.back()], values[last] - values[i]) > Gk_Def::FuzzKnot) nodes.push_back(i);
  nodes.push_back(last);
  return nodes;
}

std::optional<ChordNodes> chordNodes(std::vector<double> chords, Gk_Domain const& domain) {
  double const length = std::accumulate(chords.begin(), chords.end(), 0.0);
  // Stops coinciding points, a lone point and coordinates that are not finite before the division.
  // Past it there is at least one chord, and so the two shares that `distinctNodes` needs.
  if (!std::isfinite(length) || length <= 0) return std::nullopt;

  std::vector<double> shares = std::move(chords);
  shares.insert(shares.begin(), 0);
  // Chords 1 and 3 become 0, 1, 4 and then the shares 0, 0.25, 1.
  std::partial_sum(shares.begin(), shares.end(), shares.begin());
  for (double& covered : shares) covered /= length;

  std::vector<int> samples = distinctNodes(shares);
  // Moving in place works because the indices ascend, so `samples[node]` is never below `node` and
  // no share is overwritten before it is read.
  for (std::size_t node = 0; node < samples.size(); ++node) shares[node] = shares[samples[node]];
  shares.resize(samples.size());
  return ChordNodes{std::move(samples), knotsAtShares(shares, domain)};
}

Gk_Partition collapsedKnots(int sampleCount, Gk_Domain const& domain) {
  // Even steps over all control points, of which the two that hold the end tangents have no break.
  std::vector<double> shares{0};
  // For 4 samples there are 6 control points and 5 steps between them; leaving out 0.2 and 0.8
  // gives 0, 0.4, 0.6, 1, one share for each sample.
  for (int i = 2; i < sampleCount; ++i) shares.push_back(i / (sampleCount + 1.0));
  shares.push_back(1);
  return knotsAtShares(shares, domain);
}

template <int Dim>
std::optional<KOVABSplineDefOf<Dim>> interpolateByChordLength(KOVAPolygonOf<KOVAWeightPointOf<Dim>> samples,
                                                              Gk_Domain const& domain) {
  std::vector<double> chords;
  chords.reserve(samples.size());
  for (int i = 1; i < samples.size(); ++i) chords.push_back(samples[i].DistanceTo(samples[i - 1]));
  std::optional<ChordNodes> const nodes = chordNodes(std::move(chords), domain);
  if (!nodes) return std::nullopt;

  int kept = 0;
  // `samples` is the function's own copy, so compacting it leaves the caller's polygon as it was.
  for (int const i : nodes->samples) samples[kept++] = samples[i];
  samples.endShrink(samples.size() - kept);
  return interpolateInPlace(nodes->knots, samples);
}

// The template body is visible only in this source file, so other files can link only to the
// dimensions instantiated here.
template std::optional<KOVABSplineDef2D> interpolateByChordLength<2>(KOVAPolygonWeight2D, Gk_Domain const&);
template std::optional<KOVABSplineDef3D> interpolateByChordLength<3>(KOVAPolygonWeight3D, Gk_Domain const&);

}  // namespace kova
