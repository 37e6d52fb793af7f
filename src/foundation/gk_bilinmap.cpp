/*
 * Maps the plane by two rows, each giving one output coordinate as uScale * u + vScale * v +
 * shift. Inverting, orienting and classifying a map all work on these six numbers, and composing
 * substitutes the rows of one map into those of the other. Inversion and orientation first check
 * that the determinant is not within tolerance of zero, since they need it as divisor or for its
 * sign.
 */
#include "kova/foundation/gk_bilinmap.h"

#include <cmath>

#include "kova/base/gk_errmgr.h"
#include "kova/base/gk_func.h"

namespace {

bool isZero(double x) { return Gk_Func::equal(x, 0.0, Gk_Def::FuzzReal); }

double snappedToZero(double x) { return isZero(x) ? 0.0 : x; }

double checkedDeterminant(Gk_BiLinMap const& map) {
  double const determinant = map.uRow.uScale * map.vRow.vScale - map.vRow.uScale * map.uRow.vScale;
  KOVA_CHECK(!isZero(determinant));
  return determinant;
}

/// The row that applies `inner` first and then `row`.
Gk_LinMapExt after(Gk_LinMapExt const& row, Gk_BiLinMap const& inner) {
  // Putting 3u + 4 into the row 2u + 1 gives the scale 2 * 3 = 6 and the shift 1 + 2 * 4 = 9.
  return {row.uScale * inner.uRow.uScale + row.vScale * inner.vRow.uScale,
          row.uScale * inner.uRow.vScale + row.vScale * inner.vRow.vScale,
          row.shift + row.uScale * inner.uRow.shift + row.vScale * inner.vRow.shift};
}

}  // namespace

Gk_LinMapExt::Gk_LinMapExt(Gk_LinMap const& map, bool isU)
    : Gk_LinMapExt(isU ? map.scale() : 0.0, isU ? 0.0 : map.scale(), map.shift()) {}

bool Gk_LinMapExt::operator==(Gk_LinMapExt const& other) const {
  return isZero(uScale - other.uScale) && isZero(vScale - other.vScale) && isZero(shift - other.shift);
}

KOVAPoint2D Gk_BiLinMap::invert(KOVAPoint2D const& q) const {
  double const determinant = checkedDeterminant(*this);
  double const x = q[0] - uRow.shift;
  double const y = q[1] - vRow.shift;
  // Where the numerator overflows, as for a point near the largest double under a map that shrinks, the quotient may
  // still be finite: it is then taken term by term.
  auto const quotient = [&](double numerator, double xFactor, double yFactor) {
    // A numerator within tolerance of zero gives exactly 0, so that a small determinant cannot
    // magnify rounding.
    if (isZero(numerator)) return 0.0;
    return std::isfinite(numerator) ? numerator / determinant : xFactor / determinant * x + yFactor / determinant * y;
  };
  return {quotient(x * vRow.vScale - y * uRow.vScale, vRow.vScale, -uRow.vScale),
          quotient(y * uRow.uScale - x * vRow.uScale, -vRow.uScale, uRow.uScale)};
}

Gk_BiLinMap Gk_BiLinMap::inverse() const {
  double const determinant = checkedDeterminant(*this);
  auto const [a, b, c] = uRow;
  auto const [d, e, f] = vRow;
  // For the rows 2u + 6 and v the determinant is 2, and the first row becomes 0.5, 0 and -3.
  // Scales are snapped to zero, shifts are not.
  return {{snappedToZero(e / determinant), snappedToZero(-b / determinant), (f * b - c * e) / determinant},
          {snappedToZero(-d / determinant), snappedToZero(a / determinant), (c * d - f * a) / determinant}};
}

Gk_BiLinMap& Gk_BiLinMap::compose(Gk_BiLinMap const& other, bool first) {
  Gk_BiLinMap const& inner = first ? *this : other;
  Gk_BiLinMap const& outer = first ? other : *this;
  // Both rows are computed before the assignment, because inner or outer is this very map.
  return *this = Gk_BiLinMap(after(outer.uRow, inner), after(outer.vRow, inner));
}

bool Gk_BiLinMap::isForward() const { return checkedDeterminant(*this) > 0; }

bool Gk_BiLinMap::isCross() const {
  bool const straight = !isZero(uRow.uScale) && isZero(uRow.vScale) && isZero(vRow.uScale) && !isZero(vRow.vScale);
  bool const crossed = isZero(uRow.uScale) && !isZero(uRow.vScale) && !isZero(vRow.uScale) && isZero(vRow.vScale);
  // A map with a row that mixes u and v, or that ignores both, is neither straight nor crossed.
  KOVA_CHECK(straight || crossed);
  return crossed;
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_BiLinMap const& /*map*/) {
  KOVA_CHECK(false);
  return out;
}
