#pragma once

#include "kova/base/KOVAPoint.h"
#include "kova/base/gk_func.h"

/// @file
/// From the derivatives of a homogeneous curve or surface (w·P, w) to those of P, by Leibniz's rule. The homogeneous
/// derivatives are weighted points or arrays of their components.

namespace kova {

/// The factor that takes weighted coordinates to Cartesian ones. A point of weight 0 is a vector and stays as it is.
inline double inverseOfWeight(double weight) { return weight == 0 ? 1 : 1 / weight; }

/// Entry k of both sequences is the k-th derivative, for k from 0 to `order`.
template <int Dim, class Weighted, class Order>
void curveQuotients(Weighted const* homogeneous, Order order, KOVAPointOf<Dim>* cartesian) {
  double const inverseWeight = inverseOfWeight(homogeneous[0][Dim]);
  for (int k = 0; k <= order; ++k) {
    for (int c = 0; c < Dim; ++c) {
      double rest = homogeneous[k][c];
      for (int i = 1; i <= k; ++i) rest -= Gk_Func::binCoeff(k, i) * homogeneous[i][Dim] * cartesian[k - i][c];
      cartesian[k][c] = rest * inverseWeight;
    }
  }
}

/// Entry k (order + 1) + l of both sequences is the derivative of order k in u and l in v, for k + l up to `order`.
template <class Weighted, class Order>
void surfaceQuotients(Weighted const* homogeneous, Order order, KOVAPoint3D* cartesian) {
  auto const at = [order](int k, int l) { return k * (order + 1) + l; };
  double const inverseWeight = inverseOfWeight(homogeneous[0][3]);
  for (int k = 0; k <= order; ++k) {
    for (int l = 0; k + l <= order; ++l) {
      double rest[3] = {homogeneous[at(k, l)][0], homogeneous[at(k, l)][1], homogeneous[at(k, l)][2]};
      for (int i = 0; i <= k; ++i) {
        for (int j = i == 0 ? 1 : 0; j <= l; ++j) {
          double const factor = Gk_Func::binCoeff(k, i) * Gk_Func::binCoeff(l, j) * homogeneous[at(i, j)][3];
          for (int c = 0; c < 3; ++c) rest[c] -= factor * cartesian[at(k - i, l - j)][c];
        }
      }
      for (int c = 0; c < 3; ++c) cartesian[at(k, l)][c] = rest[c] * inverseWeight;
    }
  }
}

}  // namespace kova
