#pragma once

#include "kova/piecewise/glib_point.h"

/// The two process-wide tolerances of the piecewise layer, the *GLIB tolerance* and the *GLIB zero*. Every operation
/// reads them when it needs them.
/// Change them only while no other thread uses the layer.
class GLIB_Shared {
  static constexpr double defaultTol = 0.001;
  static constexpr double defaultZero = 1e-5;

 public:
  GLIB_Shared() = delete;

  static double GetTol() { return _tol; }               ///< The GLIB tolerance.
  static void SetTol(double value) { _tol = value; }    ///< Sets the GLIB tolerance.
  static void ResetTol() { _tol = defaultTol; }         ///< Sets the GLIB tolerance back to 0.001.
  static double GetZero() { return _zero; }             ///< The GLIB zero.
  static void SetZero(double value) { _zero = value; }  ///< Sets the GLIB zero.
  static void ResetZero() { _zero = defaultZero; }      ///< Sets the GLIB zero back to 1e-5.

  /// Resets both values. The layer works without this call.
  static void StartEngine();
  /// Resets both values.
  static void StopEngine() { StartEngine(); }

  /// The GLIB tolerance: decides whether a shape closes, whether a knot can go, and how far beyond its ends a piece
  /// may be differentiated.
  static double _tol;
  /// The GLIB zero: decides what is degenerate, which piece holds a parameter, and when an inversion has arrived.
  static double _zero;
};

/// The binomial coefficient "n over r". An `r` above `n` is reported and gives 0.
/// Like `fact` and `deriv_fact`, it gives the nearest `int` for a result that no `int` holds.
int nCr(int n, int r);
/// The factorial, exact up to 12!. A negative `n` is reported and gives 1.
int fact(int n);
/// The factor n (n − 1) … (n − k + 1) that the k-th derivative brings to tⁿ; `n` for a negative `k`.
int deriv_fact(int n, int k);

/// Whether the 3D lines `p0` + s·`d0` and `p1` + t·`d1` meet, within the GLIB zero in every coordinate.
///
/// If they do, `s` and `t` receive the parameters of the meeting point and `meeting`, unless null, the point itself;
/// it must have dimension 3 already. Otherwise `s` and `t` receive 0. Lines do not meet when the cosine between them
/// is ±1 within the GLIB zero, nor when no component of `d0` × `d1` exceeds it: prefer directions of length near 1.
bool Intersect3DLines(GLIB_Point const& p0, GLIB_Point const& d0, GLIB_Point const& p1, GLIB_Point const& d1, double* s,
                      double* t, GLIB_Point* meeting);
