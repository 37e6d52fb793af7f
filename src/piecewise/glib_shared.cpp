/*
 * Keeps the tolerances shared by the whole process, computes integer combinatorics and intersects
 * lines in space. The combinatorial functions work in double and pass through nearestInt at the
 * end. Intersect3DLines reads the zero tolerance at each call, so a change to it moves the limits
 * for parallel and for skew lines alike.
 */
#include "kova/piecewise/glib_shared.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kova/base/gk_errmgr.h"
#include "kova/base/gk_func.h"

#include "piecewise/arc_tools.h"

using kova::inSpace;

namespace {

/// A product of more consecutive integers than this is 0 or too large for an `int`.
constexpr int maxFactors = 14;

// Clamps first, because casting a double beyond the int range is undefined.
int nearestInt(double value) {
  return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int largestAxis(KOVAPoint3D const& vector) {
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (std::abs(vector[k]) > std::abs(vector[axis])) axis = k;
  return axis;
}

double largestComponent(KOVAPoint3D const& vector) { return std::abs(vector[largestAxis(vector)]); }

}  // namespace

double GLIB_Shared::_tol = defaultTol;
double GLIB_Shared::_zero = defaultZero;

void GLIB_Shared::StartEngine() {
  ResetTol();
  ResetZero();
}

int nCr(int n, int r) {
  KOVA_CHECK(r <= n);
  return nearestInt(Gk_Func::binCoeff(n, r));
}

int fact(int n) { return KOVA_CHECK(n >= 0) ? deriv_fact(n, n) : 1; }

// The factor that k derivatives put before a power: n = 5, k = 2 gives 5 * 4 = 20.
int deriv_fact(int n, int k) {
  if (k < 0) return n;
  if (n >= 0 && k > n) return 0;
  return nearestInt(kova::fallingFactorial(n, std::min(k, maxFactors)));
}

bool Intersect3DLines(GLIB_Point const& p0, GLIB_Point const& d0, GLIB_Point const& p1, GLIB_Point const& d1, double* s,
                      double* t, GLIB_Point* meeting) {
  *s = *t = 0;
  KOVA_CHECK(std::min({p0.GetDim(), d0.GetDim(), p1.GetDim(), d1.GetDim()}) >= 3);
  double const zero = GLIB_Shared::GetZero();
  KOVAPoint3D const first = inSpace(d0);
  KOVAPoint3D const second = inSpace(d1);
  KOVAPoint3D const normal = cross(first, second);
  double const cosine = std::abs(first.Normalize() * second.Normalize());
  // Besides parallel lines, this turns away directions too short to use, so neither division below
  // has a zero divisor.
  if (std::abs(cosine - 1) < zero || largestComponent(normal) <= zero || largestComponent(second) <= zero) return false;

  // Solve in the coordinate plane, and along the axis, in which the lines are seen best.
  KOVAPoint3D const offset = inSpace(p1) - inSpace(p0);
  int const across = largestAxis(normal);
  int const along = largestAxis(second);
  // Crossing s * d0 - t * d1 = offset with d1 leaves s * normal = offset x d1. For p0 = (0, 0, 0),
  // d0 = (1, 0, 0), p1 = (2, -1, 0), d1 = (0, 1, 0), this gives s = 2 and then t = 1.
  double const onFirst = cross(offset, second)[across] / normal[across];
  double const onSecond = (onFirst * first[along] - offset[along]) / second[along];
  KOVAPoint3D const gap = offset + onSecond * second - onFirst * first;
  // Skew lines also have a solution in one plane; the gap in space exposes them. NaN would pass
  // the comparison, hence the test for finiteness.
  if (!std::isfinite(gap.Length()) || largestComponent(gap) > zero) return false;

  *s = onFirst;
  *t = onSecond;
  if (meeting)
    for (int k = 0; k < 3; ++k) (*meeting)[k] = inSpace(p0)[k] + onFirst * first[k];
  return true;
}
