#pragma once

#include <cstddef>
#include <span>

#include "kova/base/KOVAMorph.h"

namespace kova {

/// A view of the `degree` + 1 coefficients, or Bezier points, of a polynomial with values of `width` numbers.
///
/// An arc is such a view, and so is a row or a column of a patch. With whole rows as its values, a patch itself is a
/// polynomial in v.
template <class Number>
struct PolynomialOf {
  /// Coefficients that lie side by side.
  PolynomialOf(Number* first, int highestPower, int numbers) : PolynomialOf(first, highestPower, numbers, numbers) {}
  /// Coefficients that start `step` numbers apart.
  PolynomialOf(Number* first, int highestPower, int numbers, int step)
      : data(first), degree(highestPower), width(numbers), stride(step) {}
  operator PolynomialOf<double const>() const { return {data, degree, width, stride}; }

  /// The numbers of coefficient `i`.
  Number* operator[](int i) const { return data + static_cast<std::ptrdiff_t>(i) * stride; }

  Number* data;
  int degree;
  int width;
  int stride;
};

using Polynomial = PolynomialOf<double>;
using ConstPolynomial = PolynomialOf<double const>;

/// The product n (n − 1) … of `count` factors, which the derivative of that order brings to tⁿ.
inline double fallingFactorial(int n, int count) {
  double product = 1;
  for (int i = 0; i < count; ++i) product *= static_cast<double>(n) - i;
  return product;
}

/// Writes the `width` numbers of the value at `t`, by Horner's rule.
inline void evaluate(ConstPolynomial polynomial, double t, double* value) {
  for (int k = 0; k < polynomial.width; ++k) {
    double sum = polynomial[polynomial.degree][k];
    for (int i = polynomial.degree - 1; i >= 0; --i) sum = sum * t + polynomial[i][k];
    value[k] = sum;
  }
}

/// Writes the `width` numbers of the derivative of this `order` at `t`; zeros for an order above the degree.
inline void differentiate(ConstPolynomial polynomial, double t, int order, double* derivative) {
  for (int k = 0; k < polynomial.width; ++k) derivative[k] = 0;
  for (int i = polynomial.degree; i >= order; --i) {
    double const factor = fallingFactorial(i, order);
    for (int k = 0; k < polynomial.width; ++k) derivative[k] = derivative[k] * t + factor * polynomial[i][k];
  }
}

/// Copies `source` into `target`, which has at least its degree and at most its width. Higher coefficients become 0.
void assign(Polynomial target, ConstPolynomial source);

/// Turns Bezier points into power-basis coefficients.
void bernsteinToPower(Polynomial polynomial);
/// Turns power-basis coefficients into Bezier points. To elevate, `assign` to a higher degree first.
void powerToBernstein(Polynomial polynomial);

/// Turns p(t) into p(`factor`·t).
void scaleParameter(Polynomial polynomial, double factor);
/// Turns p(t) into p(a + (b − a)·t), the part from `a` to `b`. From 1 to 0 is the reverse.
void restrictTo(Polynomial polynomial, double a, double b);

/// Makes `target` the value at 1 and keeps the value at 0. A constant stays as it is.
void snapEnd(Polynomial polynomial, double const* target);
/// Makes `target` the value at 0 and keeps the value at 1. A constant becomes `target`.
void snapStart(Polynomial polynomial, double const* target);

/// Transforms an arc or a patch, given as all its power-basis coefficients of `dim` numbers, the constant one first.
void transformCoefficients(std::span<double> coefficients, int dim, bool rational, KOVAMorph3D const& morph);

}  // namespace kova
