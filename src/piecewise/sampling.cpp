#include "piecewise/sampling.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

  std::vector<double> parameters{knots.value(first)};
  for (int i = first; i < last; ++i)
    for (int step = 1; step <= steps; ++step)
      parameters.push_back(std::lerp(knots.value(i), knots.value(i + 1), static_cast<double>(step) / steps));
  return parameters;
}

std::vector<int> distinctNodes(std::span<double const> values) {
  int const last = static_cast<int>(values.size()) - 1;
  std::vector<int> nodes{0};
  for (int i = 1; i < last; ++i)
    if (std::min(values[i] - values[nodes.back()], values[last] - values[i]) > Gk_Def::FuzzKnot) nodes.push_back(i);
  nodes.push_back(last);
  return nodes;
}

std::optional<ChordNodes> chordNodes(std::span<double const> chords, Gk_Domain const& domain) {
  double const length = std::accumulate(chords.begin(), chords.end(), 0.0);
  if (!std::isfinite(length) || length <= 0) return std::nullopt;

  std::vector<double> all(chords.size() + 1);
  std::partial_sum(chords.begin(), chords.end(), all.begin() + 1);
  for (double& covered : all) covered /= length;

  std::vector<int> samples = distinctNodes(all);
  std::vector<double> shares;
  shares.reserve(samples.size());
  for (int const i : samples) shares.push_back(all[i]);
  return ChordNodes{std::move(samples), knotsAtShares(shares, domain)};
}

Gk_Partition collapsedKnots(int sampleCount, Gk_Domain const& domain) {
  // Even steps over all control points, of which the two that hold the end tangents have no break.
  std::vector<double> shares{0};
  for (int i = 2; i < sampleCount; ++i) shares.push_back(i / (sampleCount + 1.0));
  shares.push_back(1);
  return knotsAtShares(shares, domain);
}

template <int Dim>
std::optional<KOVABSplineDefOf<Dim>> interpolateByChordLength(KOVAPolygonOf<KOVAPointOf<Dim>> const& samples,
                                                              Gk_Domain const& domain) {
  std::vector<double> chords;
  for (int i = 1; i < samples.size(); ++i) chords.push_back(samples[i].DistanceTo(samples[i - 1]));
  std::optional<ChordNodes> const nodes = chordNodes(chords, domain);
  if (!nodes) return std::nullopt;

  KOVAPolygonOf<KOVAWeightPointOf<Dim>> points;
  points.reserve(nodes->knots.breakCount());
  for (int const i : nodes->samples) points.add(KOVAWeightPointOf<Dim>(samples[i], 1, true));
  return interpolate(nodes->knots, points);
}

template std::optional<KOVABSplineDef2D> interpolateByChordLength<2>(KOVAPolygon2D const&, Gk_Domain const&);
template std::optional<KOVABSplineDef3D> interpolateByChordLength<3>(KOVAPolygon3D const&, Gk_Domain const&);

}  // namespace kova
