#pragma once

#include <type_traits>
#include <utility>

#include "kova/base/KOVAScratch.h"
#include "kova/foundation/gk_partition.h"

namespace kova {

/// A count that the compiler knows. The kernels take their degrees and orders as this or as a plain `int`.
template <int Count>
using Fixed = std::integral_constant<int, Count>;

/// The number of basis functions, and of derivatives, for which the kernels have room on the stack.
inline constexpr int stackCount = 16;

/// The room on the stack for one item for each derivative order from 0 to an `Order`.
template <class Order>
inline constexpr int roomFor = stackCount;
template <int Count>
inline constexpr int roomFor<Fixed<Count>> = Count + 1;

/// Calls `action(order)`, with a `Fixed` order for those that evaluation and inversion ask for all the time: up to the
/// second, the third that the second derivatives of an offset take, and the sixth from which a normal at a pole is
/// found.
template <class Action>
void withOrder(int order, Action action) {
  if (order == 0) return action(Fixed<0>());
  if (order == 1) return action(Fixed<1>());
  if (order == 2) return action(Fixed<2>());
  if (order == 3) return action(Fixed<3>());
  if (order == 6) return action(Fixed<6>());
  if (order > 2) action(order);
}

/// Calls `action(degree)` with a `Fixed` degree, for the degrees from 1 to `Highest`, and returns its answer; false for
/// every other degree.
template <int Highest, class Action>
bool withFixedDegree(int degree, Action action) {
  return [&]<int... Below>(std::integer_sequence<int, Below...>) {
    bool answer = false;
    // Stops at the degree that matches.
    static_cast<void>(((degree == Below + 1 && (answer = action(Fixed<Below + 1>()), true)) || ...));
    return answer;
  }
  (std::make_integer_sequence<int, Highest>());
}

/// Writes the k-th derivative of the i-th basis function that acts at `t` to `values[i * (order + 1) + k]`, and
/// returns the index of the control point that goes with i = 0. Knots too few for their degree give zeros.
template <class Order>
int evalBasis(Gk_Partition const& knots, double t, Order order, double* values);

/// The p + 1 basis functions that act at a parameter, with their derivatives up to an order.
template <class Order>
class Basis {
 public:
  Basis(Gk_Partition const& knots, double t, Order order)
      : _order(order),
        _count(knots.degree() + 1),
        _values(_count * (order + 1)),
        _firstPoint(evalBasis(knots, t, order, _values.data())) {}

  /// The functions of `degree` that `fill(values)` writes in the layout of `evalBasis`, returning the first point.
  template <class Fill>
  Basis(int degree, Order order, Fill fill)
      : _order(order), _count(degree + 1), _values(_count * (order + 1)), _firstPoint(fill(_values.data())) {}

  int count() const { return _count; }
  /// The control point that goes with function 0.
  int firstPoint() const { return _firstPoint; }
  /// Whether a sequence of `pointCount` control points has one for every function; an empty definition has not.
  bool fitsInto(int pointCount) const { return _firstPoint + _count <= pointCount; }
  /// The k-th derivative of function i.
  double operator()(int k, int i) const { return _values[i * (_order + 1) + k]; }

 private:
  Order _order;
  int _count;
  KOVAScratch<double, stackCount * roomFor<Order>> _values;
  int _firstPoint;
};

}  // namespace kova
