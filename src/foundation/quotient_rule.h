#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "kova/base/KOVAPoint.h"
#include "kova/base/gk_func.h"

/// @file
/// From the derivatives of a homogeneous curve or surface (w·P, w) to those of P, by Leibniz's rule. The homogeneous
/// derivatives are weighted points or arrays of their components.

namespace kova {

/// Takes weighted coordinates to Cartesian ones: divides them by the weight. A point of weight 0 is a vector and stays
/// as it is.
///
/// Where the weight's reciprocal is a normal number, a product with it does the work of the division, and costs less.
/// A weight below the normal numbers, as near an end of a spline whose weights tend to zero, has no finite reciprocal
/// although w·P / w is finite; and a huge weight's reciprocal lies below the normal numbers and has lost digits. Those
/// are divided by.
class Unweighting {
 public:
  explicit Unweighting(double weight)
      : _weight(weight == 0 ? 1 : weight), _inverse(1 / _weight), _multiplies(std::isnormal(_inverse)) {}

  double operator()(double weighted) const { return _multiplies ? weighted * _inverse : weighted / _weight; }

 private:
  double _weight;
  double _inverse;
  bool _multiplies;  ///< Whether the product with the reciprocal is exact enough, as for all but the extreme weights.
};

/// The Cartesian point of bare homogeneous components, the weight last. For a point alone, the divisions cost no more
/// than a reciprocal and its products.
template <class Point, std::size_t Count>
void storeCartesian(std::array<double, Count> const& homogeneous, Point& point) {
  double const weight = homogeneous[Count - 1] == 0 ? 1 : homogeneous[Count - 1];
  for (int c = 0; c < static_cast<int>(Count) - 1; ++c) point[c] = homogeneous[c] / weight;
}

/// `curveQuotients` of the second order, the one that inversion asks for, with the rule written out for each entry.
template <int Dim, class Weighted>
void curveQuotientsToSecondOrder(Weighted const* h, KOVAPointOf<Dim>* s) {
  Unweighting const unweighted(h[0][Dim]);
  for (int c = 0; c < Dim; ++c) {
    double const point = unweighted(h[0][c]);
    double const first = unweighted(h[1][c] - h[1][Dim] * point);
    s[0][c] = point;
    s[1][c] = first;
    s[2][c] = unweighted(h[2][c] - 2 * h[1][Dim] * first - h[2][Dim] * point);
  }
}

/// Entry k of both sequences is the k-th derivative, for k from 0 to `order`.
template <int Dim, class Weighted, class Order>
void curveQuotients(Weighted const* homogeneous, Order order, KOVAPointOf<Dim>* cartesian) {
  if constexpr (std::is_same_v<Order, std::integral_constant<int, 0>>) {
    return storeCartesian(homogeneous[0], cartesian[0]);
  } else if constexpr (std::is_same_v<Order, std::integral_constant<int, 2>>) {
    return curveQuotientsToSecondOrder(homogeneous, cartesian);
  }
  Unweighting const unweighted(homogeneous[0][Dim]);
  for (int k = 0; k <= order; ++k) {
    for (int c = 0; c < Dim; ++c) {
      double rest = homogeneous[k][c];
      for (int i = 1; i <= k; ++i) rest -= Gk_Func::binCoeff(k, i) * homogeneous[i][Dim] * cartesian[k - i][c];
      cartesian[k][c] = unweighted(rest);
    }
  }
}

/// `surfaceQuotients` of the second order, the one that frames ask for, with the rule written out for each entry.
template <class Weighted>
void surfaceQuotientsToSecondOrder(Weighted const* h, KOVAPoint3D* s) {
  enum : int { Point, V, VV, U, UV, UU = 6 };
  Unweighting const unweighted(h[Point][3]);
  for (int c = 0; c < 3; ++c) {
    double const point = unweighted(h[Point][c]);
    double const u = unweighted(h[U][c] - h[U][3] * point);
    double const v = unweighted(h[V][c] - h[V][3] * point);
    s[Point][c] = point;
    s[U][c] = u;
    s[V][c] = v;
    s[UU][c] = unweighted(h[UU][c] - 2 * h[U][3] * u - h[UU][3] * point);
    s[UV][c] = unweighted(h[UV][c] - h[U][3] * v - h[V][3] * u - h[UV][3] * point);
    s[VV][c] = unweighted(h[VV][c] - 2 * h[V][3] * v - h[VV][3] * point);
  }
}

/// Entry k (order + 1) + l of both sequences is the derivative of order k in u and l in v, for k + l up to `order`.
template <class Weighted, class Order>
void surfaceQuotients(Weighted const* homogeneous, Order order, KOVAPoint3D* cartesian) {
  if constexpr (std::is_same_v<Order, std::integral_constant<int, 0>>) {
    return storeCartesian(homogeneous[0], cartesian[0]);
  } else if constexpr (std::is_same_v<Order, std::integral_constant<int, 2>>) {
    return surfaceQuotientsToSecondOrder(homogeneous, cartesian);
  }
  auto const at = [order](int k, int l) { return k * (order + 1) + l; };
  Unweighting const unweighted(homogeneous[0][3]);
  for (int k = 0; k <= order; ++k) {
    for (int l = 0; k + l <= order; ++l) {
      double rest[3] = {homogeneous[at(k, l)][0], homogeneous[at(k, l)][1], homogeneous[at(k, l)][2]};
      for (int i = 0; i <= k; ++i) {
        for (int j = i == 0 ? 1 : 0; j <= l; ++j) {
          double const factor = Gk_Func::binCoeff(k, i) * Gk_Func::binCoeff(l, j) * homogeneous[at(i, j)][3];
          for (int c = 0; c < 3; ++c) rest[c] -= factor * cartesian[at(k - i, l - j)][c];
        }
      }
      for (int c = 0; c < 3; ++c) cartesian[at(k, l)][c] = unweighted(rest[c]);
    }
  }
}

}  // namespace kova
