/*
 * Changes basis, parameter range, end values and position of polynomials directly in the caller's
 * numbers, since a view owns nothing. The basis and parameter changes are built from two row
 * operations, adding a multiple of one coefficient to another and scaling one. They work for any
 * width, so an arc and a whole patch take the same path.
 */
#include "piecewise/kernels/polynomial.h"

#include <algorithm>

#include "kova/base/gk_func.h"

namespace kova {
namespace {

void addMultiple(Polynomial polynomial, int target, int source, double factor) {
  for (int k = 0; k < polynomial.width; ++k) polynomial[target][k] += factor * polynomial[source][k];
}

void multiply(Polynomial polynomial, int i, double factor) {
  for (int k = 0; k < polynomial.width; ++k) polynomial[i][k] *= factor;
}

/// Adds `shift`·(t + 2t² + … + n·tⁿ), scaled so that it is `shift` at 1, to one component.
void moveEnd(Polynomial polynomial, int k, double shift) {
  // Degree 2 and shift 3 add 1 to the coefficient of t and 2 to that of t², together 3 at 1. At
  // degree 0 the loop does not run, so nothing is divided by zero.
  double const n = polynomial.degree;
  for (int i = 1; i <= polynomial.degree; ++i) polynomial[i][k] += i * (2 * shift / (n * (n + 1)));
}

}  // namespace

void assign(Polynomial target, ConstPolynomial source) {
  for (int i = 0; i <= source.degree; ++i) std::copy_n(source[i], target.width, target[i]);
  for (int i = source.degree + 1; i <= target.degree; ++i) std::fill_n(target[i], target.width, 0.0);
}

// Coefficient i is "n over i" times the i-th forward difference of the Bezier points.
void bernsteinToPower(Polynomial polynomial) {
  int const n = polynomial.degree;
  // `i` runs downwards so that row i − 1 still holds the difference of the previous order. Points
  // 1, 3, 4 become 1, 2, −1, and the binomials then give 1 + 4t − t².
  for (int order = 1; order <= n; ++order)
    for (int i = n; i >= order; --i) addMultiple(polynomial, i, i - 1, -1);
  for (int i = 1; i < n; ++i) multiply(polynomial, i, Gk_Func::binCoeff(n, i));
}

void powerToBernstein(Polynomial polynomial) {
  int const n = polynomial.degree;
  for (int i = 1; i < n; ++i) multiply(polynomial, i, 1 / Gk_Func::binCoeff(n, i));
  // Undoes the differences in the opposite order, so here `i` must run upwards: 1, 2, −1 returns
  // to 1, 3, 4.
  for (int order = n; order >= 1; --order)
    for (int i = order; i <= n; ++i) addMultiple(polynomial, i, i - 1, 1);
}

void scaleParameter(Polynomial polynomial, double factor) {
  double power = 1;
  for (int i = 1; i <= polynomial.degree; ++i) {
    power *= factor;
    multiply(polynomial, i, power);
  }
}

void restrictTo(Polynomial polynomial, double a, double b) {
  // Repeated synthetic division by t − a leaves the Taylor coefficients at a.
  for (int done = 0; done < polynomial.degree; ++done)
    for (int i = polynomial.degree - 1; i >= done; --i) addMultiple(polynomial, i, i + 1, a);
  // For t² from 1 to 3 the division leaves 1, 2, 1, and scaling by 2 gives 1 + 4t + 4t², which is
  // 9 at 1.
  scaleParameter(polynomial, b - a);
}

void snapEnd(Polynomial polynomial, double const* target) {
  for (int k = 0; k < polynomial.width; ++k) {
    double end = 0;
    for (int i = polynomial.degree; i >= 0; --i) end += polynomial[i][k];
    moveEnd(polynomial, k, target[k] - end);
  }
}

void snapStart(Polynomial polynomial, double const* target) {
  for (int k = 0; k < polynomial.width; ++k) {
    // Replacing the constant also shifts the value at 1, so the opposite shift goes in first,
    // while the old constant can still be read.
    moveEnd(polynomial, k, polynomial[0][k] - target[k]);
    polynomial[0][k] = target[k];
  }
}

void transformCoefficients(std::span<double> coefficients, int dim, bool rational, KOVAMorph3D const& morph) {
  int const coordinates = std::min(rational ? dim - 1 : dim, 3);
  if (coordinates < 1) return;
  for (std::size_t at = 0; at < coefficients.size(); at += dim) {
    std::span<double> const coefficient = coefficients.subspan(at, dim);
    // The weight polynomial carries the translation; without one, it is the constant 1.
    double weight = at == 0 ? 1 : 0;
    // Rational coefficients hold coordinates already multiplied by the weight, so the translation
    // is multiplied by it too. The weight itself stays unchanged.
    if (rational) weight = coefficient.back();

    KOVAPoint3D vector;
    for (int k = 0; k < coordinates; ++k) vector[k] = coefficient[k];
    KOVAPoint3D const image = morph.mapVector(vector) + weight * morph.translation();
    for (int k = 0; k < coordinates; ++k) coefficient[k] = image[k];
  }
}

}  // namespace kova
