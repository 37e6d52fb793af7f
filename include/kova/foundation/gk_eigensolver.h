#pragma once

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAMatrix.h"

/// All eigenvalues and eigenvectors of a real symmetric matrix, by cyclic Jacobi rotations.
///
/// Only the diagonal and the upper triangle of the matrix are read. The results come in no particular order.
class Gk_EigenSolver {
 public:
  /// Keeps a copy of `matrix`. One that is not square is reported, and `solve` then does nothing.
  explicit Gk_EigenSolver(KOVAMatrixOfdouble const& matrix);

  /// Computes the results, the same on every call. After 50 sweeps it stops, silently, with what it has.
  void solve();

  /// One value for each row of the matrix; zeros before `solve`.
  KOVADynamicArray<double> const& eigenvalues() const { return _eigenvalues; }
  /// Column k is the unit eigenvector of eigenvalue k; zeros before `solve`.
  KOVAMatrixOfdouble const& eigenvectors() const { return _eigenvectors; }

  /// Turns the pair of elements a(i, j), a(k, l) by the angle whose sine is `s` and whose half has the tangent `tau`.
  static void rotate(KOVAMatrixOfdouble& a, int i, int j, int k, int l, double s, double tau);

 private:
  KOVAMatrixOfdouble _matrix;
  KOVAMatrixOfdouble _eigenvectors;
  KOVADynamicArray<double> _eigenvalues;
};
