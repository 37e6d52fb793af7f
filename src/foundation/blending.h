#pragma once

#include <array>

#include "kova/base/KOVAWeightPoint.h"

#include "foundation/basis_kernel.h"

namespace kova {

/// The components of a weighted point as bare numbers, which the compiler can keep in registers.
template <int Dim>
using Homogeneous = std::array<double, Dim + 1>;

/// Room for one homogeneous point for each derivative order.
template <int Dim, class Order>
using HomogeneousRow = KOVAScratch<Homogeneous<Dim>, roomFor<Order>>;

/// sum += factor · term, where `term` is a weighted point or its bare components.
template <std::size_t Count, class Term>
void accumulate(std::array<double, Count>& sum, double factor, Term const& term) {
  for (std::size_t c = 0; c < Count; ++c) sum[c] += factor * term[c];
}

/// Sets `sums[k]` to the k-th derivative of the spline that `basis` makes of `points`, for k from 0 to `order`.
template <int Dim, class Order>
void blendPoints(KOVAWeightPointOf<Dim> const* points, Basis<Order> const& basis, Order order, Homogeneous<Dim>* sums) {
  points += basis.firstPoint();
  for (int k = 0; k <= order; ++k) sums[k] = {};
  for (int i = 0; i < basis.count(); ++i)
    for (int k = 0; k <= order; ++k) accumulate(sums[k], basis(k, i), points[i]);
}

/// Copies bare components into a point, which takes as many as it stores.
template <class Point, int Count, std::size_t Available>
void store(KOVAPointComponents<Point, Count>& point, std::array<double, Available> const& components) {
  for (int c = 0; c < Count; ++c) point[c] = components[c];
}

}  // namespace kova
