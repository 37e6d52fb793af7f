/*
 * Evaluates B-spline basis functions and their derivatives at a parameter, and reports the span as
 * a flat knot index, which findSpan turns into a break index.
 */
#include "kova/foundation/gk_basisfunction.h"

#include <algorithm>

#include "foundation/basis_kernel.h"

int Gk_BasisFunction::findSpan(double t) const {
  int span = 0;
  basisFunctions(t, &span);
  return breakIndex(span);
}

KOVADynamicArray<double> Gk_BasisFunction::basisFunctions(double t, int* span) const {
  KOVADynamicArray<double> values(degree() + 1, 0.0);
  int const firstPoint = kova::evalBasis(*this, t, kova::Fixed<0>(), values.data());
  // With degree 3 and first control point 0 this gives flat knot 2, where the domain starts.
  if (span) *span = firstPoint + degree() - 1;
  return values;
}

KOVAMatrixOfdouble Gk_BasisFunction::derivBasisFunctions(double t, int n, int* span) const {
  kova::Basis<int> const basis(*this, t, std::max(n, 0));
  KOVAMatrixOfdouble derivatives(n + 1, basis.count());
  for (int k = 0; k <= n; ++k)
    for (int i = 0; i < basis.count(); ++i) derivatives.elem(k, i) = basis(k, i);
  if (span) *span = basis.firstPoint() + degree() - 1;
  return derivatives;
}
