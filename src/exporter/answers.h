#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "kova/base/gk_domain.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/exporter/KOVAGeometryTypes.h"
#include "kova/foundation/KOVAPolygon.h"
#include "kova/foundation/gk_partition.h"

/// @file
/// From geometry to the plain numbers and arrays in which the exporter answers.

namespace kova {

/// Whether each of a caller's arrays is there to be written, or read: a query answers its failure for a null one, and
/// writes nothing.
template <class... Array>
bool areGiven(Array const*... arrays) {
  return ((arrays != nullptr) && ...);
}

/// Writes the start and the end of `domain`.
inline void writeRange(Gk_Domain const& domain, double* range) {
  range[0] = domain.low();
  range[1] = domain.high();
}

/// Writes the centre of `ellipse`, and the unit vectors along its major axis and its normal.
inline void writeAxes(KOVAEllipseDef3D const& ellipse, double* center, double* xAxis, double* zAxis) {
  ellipse.center().toArray(center);
  ellipse.majorAxis().Normalize().toArray(xAxis);
  ellipse.normal().toArray(zAxis);
}

/// Writes the breaks of one direction to new arrays.
inline void writeKnots(Gk_Partition const& partition, int& count, double*& values, int*& multiplicities) {
  count = partition.breakCount();
  values = new double[count];
  multiplicities = new int[count];
  for (int i = 0; i < count; ++i) {
    values[i] = partition[i].value;
    multiplicities[i] = partition[i].multiplicity;
  }
}

/// Writes control points, row after row, to new arrays: their Cartesian coordinates, and their weights or null.
template <int Dim>
void writePoints(std::span<KOVAPolygonOf<KOVAWeightPointOf<Dim>> const> rows, bool isRational, double*& coordinates,
                 double*& weights) {
  std::size_t count = 0;
  for (auto const& row : rows) count += row.size();
  coordinates = new double[Dim * count];
  weights = isRational ? new double[count] : nullptr;

  std::size_t k = 0;
  for (auto const& row : rows) {
    for (KOVAWeightPointOf<Dim> const& point : row) {
      point.GetCoords().toArray(coordinates + Dim * k);
      if (isRational) weights[k] = point.GetWeight();
      ++k;
    }
  }
}

/// The framework's code for a periodic flag.
inline KOVAParamClosureType closureOf(bool isPeriodic) {
  return isPeriodic ? KOVAParamClosureType::Periodic : KOVAParamClosureType::Unknown;
}

/// Frees arrays that were handed out, and nulls their pointers.
template <class... Element>
void release(Element*&... arrays) {
  (delete[] std::exchange(arrays, nullptr), ...);
}

}  // namespace kova
