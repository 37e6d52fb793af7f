#pragma once

#include <algorithm>
#include <array>
#include <type_traits>

#include "kova/base/KOVAWeightPoint.h"

#include "foundation/basis_kernel.h"

namespace kova {

/// The components of a weighted point as bare numbers, which the compiler can keep in registers.
template <int Dim>
using Homogeneous = std::array<double, Dim + 1>;

/// `count` homogeneous points, all zero, with room on the stack for `Room` of them.
template <int Dim, int Room, class Order>
struct Sums : KOVAScratch<Homogeneous<Dim>, Room> {
  explicit Sums(int count) : KOVAScratch<Homogeneous<Dim>, Room>(count) {
    std::fill(this->begin(), this->end(), Homogeneous<Dim>{});
  }
};

/// For a `Fixed` order the count is `Room`, and a plain array lets the compiler keep the sums in registers.
template <int Dim, int Room, int Order>
struct Sums<Dim, Room, Fixed<Order>> : std::array<Homogeneous<Dim>, Room> {
  explicit Sums(int /*count*/) : std::array<Homogeneous<Dim>, Room>{} {}
};

/// sum += factor · term, where `term` is a weighted point or its bare components.
template <std::size_t Count, class Term>
void accumulate(std::array<double, Count>& sum, double factor, Term const& term) {
  for (std::size_t c = 0; c < Count; ++c) sum[c] += factor * term[c];
}

/// Room for `count` homogeneous points that are written before they are read; for a `Fixed` order a plain array,
/// which nothing clears first.
template <int Dim, int Room, class Order>
struct Terms : KOVAScratch<Homogeneous<Dim>, Room> {
  explicit Terms(int count) : KOVAScratch<Homogeneous<Dim>, Room>(count) {}
};

template <int Dim, int Room, int Order>
struct Terms<Dim, Room, Fixed<Order>> : std::array<Homogeneous<Dim>, Room> {
  explicit Terms(int /*count*/) {}
};

/// sum = factor · term, where `term` is a weighted point or its bare components.
template <std::size_t Count, class Term>
void assign(std::array<double, Count>& sum, double factor, Term const& term) {
  for (std::size_t c = 0; c < Count; ++c) sum[c] = factor * term[c];
}

/// The components of a weighted point as bare numbers.
template <int Dim>
Homogeneous<Dim> bare(KOVAWeightPointOf<Dim> const& point) {
  Homogeneous<Dim> components;
  for (int c = 0; c <= Dim; ++c) components[c] = point[c];
  return components;
}

/// A Cartesian point that the homogeneous sums are measured from; zero, or a control point of the span.
template <int Dim>
using Origin = std::array<double, Dim>;

/// The Cartesian coordinates of `point`, or zero for a point of weight 0.
template <int Dim>
Origin<Dim> originAt(KOVAWeightPointOf<Dim> const& point) {
  Origin<Dim> origin{};
  if (double const weight = point.GetWeight(); weight != 0)
    for (int c = 0; c < Dim; ++c) origin[c] = point[c] / weight;
  return origin;
}

/// The homogeneous components of `point` moved by -`origin`.
template <int Dim>
Homogeneous<Dim> movedBy(std::type_identity_t<Origin<Dim>> const& origin, KOVAWeightPointOf<Dim> const& point) {
  Homogeneous<Dim> moved;
  for (int c = 0; c < Dim; ++c) moved[c] = point[c] - point[Dim] * origin[c];
  moved[Dim] = point[Dim];
  return moved;
}

/// Writes to `sums[k]`, which need not be clear, the k-th derivative of the spline that `basis` makes of the terms
/// that `take` makes of `points`. The first term takes the place of a zero: clearing the sums costs more than a term.
template <int Dim, class Order, class Take>
void writeBlendOf(KOVAWeightPointOf<Dim> const* points, Basis<Order> const& basis, Order order, Take take,
                  Homogeneous<Dim>* sums) {
  if (basis.count() < 1) [[unlikely]] {
    std::fill(sums, sums + order + 1, Homogeneous<Dim>{});
    return;
  }
  points += basis.firstPoint();
  Homogeneous<Dim> const first = take(points[0]);
  for (int k = 0; k <= order; ++k) assign(sums[k], basis(k, 0), first);
  for (int i = 1; i < basis.count(); ++i) {
    Homogeneous<Dim> const term = take(points[i]);
    for (int k = 0; k <= order; ++k) accumulate(sums[k], basis(k, i), term);
  }
}

/// Writes to `sums[k]` the k-th derivative, for k from 0 to `order`, of the spline that `basis` makes of `points`,
/// moved by -`origin` unless that is null. The derivatives of a B-spline combine control points with factors of the
/// order of 1 / span^k that add up to 0, so measuring the points from one nearby keeps the digits that their distance
/// from the true origin would cost.
template <int Dim, class Order>
void writeBlend(std::type_identity_t<Origin<Dim>> const* origin, KOVAWeightPointOf<Dim> const* points,
                Basis<Order> const& basis, Order order, Homogeneous<Dim>* sums) {
  if (!origin) return writeBlendOf(points, basis, order, bare<Dim>, sums);
  auto const moved = [&origin = *origin](KOVAWeightPointOf<Dim> const& point) { return movedBy<Dim>(origin, point); };
  writeBlendOf(points, basis, order, moved, sums);
}

/// Moves a Cartesian point back by `origin`.
template <class Point, std::size_t Dim>
void addOrigin(Point& point, std::array<double, Dim> const& origin) {
  for (std::size_t c = 0; c < Dim; ++c) point[static_cast<int>(c)] += origin[c];
}

/// Copies bare components into a point, which takes as many as it stores.
template <class Point, int Count, std::size_t Available>
void store(KOVAPointComponents<Point, Count>& point, std::array<double, Available> const& components) {
  for (int c = 0; c < Count; ++c) point[c] = components[c];
}

}  // namespace kova
