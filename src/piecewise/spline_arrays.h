#pragma once

#include <numeric>
#include <span>
#include <vector>

#include "kova/foundation/KOVAPolygon.h"
#include "kova/foundation/gk_partition.h"

/// @file
/// Between the partitions and polygons of definitions and the plain arrays of this layer.

namespace kova {

/// Appends the values of every point: its weighted coordinates and its weight if `homogeneous`, else its position.
template <int Dim>
void appendValues(std::vector<double>& values, KOVAPolygonOf<KOVAWeightPointOf<Dim>> const& points, bool homogeneous) {
  for (KOVAWeightPointOf<Dim> const& point : points) {
    KOVAPointOf<Dim> const coordinates = homogeneous ? point.GetWeightedCoords() : point.GetCoords();
    for (int k = 0; k < Dim; ++k) values.push_back(coordinates[k]);
    if (homogeneous) values.push_back(point.GetWeight());
  }
}

/// The polygon of points of `dim` values each: weighted coordinates, and then the weight if they are `rational`.
template <int Dim>
KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygonOfValues(std::span<double const> values, int dim, bool rational) {
  KOVAPolygonOf<KOVAWeightPointOf<Dim>> points;
  points.reserve(static_cast<int>(values.size() / dim));
  for (std::size_t at = 0; at < values.size(); at += dim)
    points.add(
        KOVAWeightPointOf<Dim>(KOVAPointOf<Dim>::fromArray(&values[at]), rational ? values[at + Dim] : 1, false));
  return points;
}

/// The multiplicities, with the outermost knots, of a spline that has one Bezier segment between every two knots.
inline std::vector<int> bezierMultiplicities(std::span<double const> knots, int degree) {
  std::vector<int> multiplicities(knots.size(), degree);
  multiplicities.front() = multiplicities.back() = degree + 1;
  return multiplicities;
}

/// The partition for `pointCount` control points, whether or not the multiplicities count the outermost knots.
inline Gk_Partition partitionOfArrays(int degree, int pointCount, std::span<double const> values,
                                      std::span<int const> multiplicities, double tolerance) {
  bool const withEnds = std::accumulate(multiplicities.begin(), multiplicities.end(), 0) != pointCount + degree - 1;
  int const count = static_cast<int>(values.size());
  return {degree, values.data(), count, multiplicities.data(), count, withEnds, tolerance};
}

}  // namespace kova
