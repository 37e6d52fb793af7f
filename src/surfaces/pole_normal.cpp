#include "surfaces/pole_normal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "surfaces/surface_support.h"

namespace kova {

namespace {

double factorial(int n) {
  double value = 1;
  for (int k = 2; k <= n; ++k) value *= k;
  return value;
}

/// The normal that the coefficients of the growth of Pu × Pv give, `inside` the domain: the first that rules the next
/// ones as far as `distance` decides it, or, with the domain on both sides, the first of all.
KOVAPoint3D normalOfGrowths(std::array<KOVAPoint3D, poleOrder> const& growths, Inside inside, double distance) {
  constexpr int terms = poleOrder;
  for (int m = 1; m < terms; ++m) {
    double const length = growths[m].Length();
    if (!(length > 0)) continue;
    bool isRuled = false;
    double power = 1;
    for (int k = m + 1; k < terms && !isRuled; ++k) {
      power *= distance;
      isRuled = growths[k].Length() * power > length;
    }
    if (isRuled && inside != Inside::Around) continue;
    if (inside == Inside::Around && m % 2 == 1) return {};
    double const sign = inside == Inside::Below && m % 2 == 1 ? -1 : 1;
    return sign * lengthAndDirection(growths[m]).second;
  }
  return {};
}

}  // namespace

KOVAPoint3D limitNormal(PoleTable const& table, int axis, Inside inside, double uStep, double vStep, double reach) {
  constexpr int terms = poleOrder;
  auto const at = [&](int i, int j) { return table[i * (poleOrder + 1) + j]; };
  // Along the other parameter, Pu(δ) = Σ δ^k·du[k] and Pv(δ) = Σ δ^l·dv[l].
  std::array<KOVAPoint3D, terms> du;
  std::array<KOVAPoint3D, terms> dv;
  for (int k = 0; k < terms; ++k) {
    double const weight = 1 / factorial(k);
    du[k] = weight * (axis == 0 ? at(1, k) : at(k + 1, 0));
    dv[k] = weight * (axis == 0 ? at(0, k + 1) : at(k, 1));
  }
  (axis == 0 ? du : dv)[0] = KOVAPoint3D();
  // How uncertain a derivative of order i in u and j in v is: the rounding of the others of its order, or that of the
  // points, |P|/(uStep^i·vStep^j), whichever is more.
  std::array<double, poleOrder + 1> sizeOfOrder{};
  for (int i = 0; i <= poleOrder; ++i)
    for (int j = 0; i + j <= poleOrder; ++j) sizeOfOrder[i + j] = std::max(sizeOfOrder[i + j], at(i, j).Length());
  auto const usable = [](double step) { return step > 0 && std::isfinite(step) ? step : 1; };
  double const size = at(0, 0).Length();
  auto const roundingOf = [&](int i, int j) {
    return std::max(sizeOfOrder[i + j], size / (std::pow(usable(uStep), i) * std::pow(usable(vStep), j)));
  };
  // Those of the terms of Pu and of Pv, divided by the factorials of their place in the series.
  std::array<double, terms> duRounding{};
  std::array<double, terms> dvRounding{};
  for (int k = 0; k < terms; ++k) {
    duRounding[k] = (axis == 0 ? roundingOf(1, k) : roundingOf(k + 1, 0)) / factorial(k);
    dvRounding[k] = (axis == 0 ? roundingOf(0, k + 1) : roundingOf(k, 1)) / factorial(k);
  }
  double const rounding = poleRounding * std::numeric_limits<double>::epsilon();
  // A term that is only rounding is none either.
  for (int k = 1; k < terms; ++k) {
    if (du[k].Length() <= rounding * duRounding[k]) du[k] = KOVAPoint3D();
    if (dv[k].Length() <= rounding * dvRounding[k]) dv[k] = KOVAPoint3D();
  }

  // The coefficients of the growth that are more than rounding.
  std::array<KOVAPoint3D, terms> growths;
  for (int m = 1; m < terms; ++m) {
    KOVAPoint3D growth;
    double scale = 0;
    double uncertainty = 0;
    for (int k = 0; k <= m; ++k) {
      int const l = m - k;
      growth += cross(du[k], dv[l]);
      scale += du[k].Length() * dv[l].Length();
      uncertainty += duRounding[k] * dv[l].Length() + du[k].Length() * dvRounding[l];
    }
    double const length = growth.Length();
    if (length > Gk_Def::FuzzReal * scale && length > rounding * uncertainty) growths[m] = growth;
  }
  // A coefficient rules the normals only as near as the next ones let it: where that is less than `poleSpread` of the
  // reach of the series, it is a trace of the tolerance, as a profile that meets the axis twice within it, and the
  // normals that one meets are those of the next. With the domain on both sides that does not hold: however near
  // the next ones let it rule, the first coefficient decides the normals nearest the pole on either side, and an odd
  // one makes them opposite, so that there is no limit.
  // Nor farther than where the surface moves by `FuzzPos` away from the pole: beyond that the next terms are shape.
  double const away = (axis == 0 ? dv : du)[0].Length();
  double const distance = std::min(poleSpread * usable(reach > 0 ? reach : (axis == 0 ? vStep : uStep)),
                                   away > 0 ? Gk_Def::FuzzPos / away : std::numeric_limits<double>::infinity());
  return normalOfGrowths(growths, inside, distance);
}

double towards(double t, Inside inside, Gk_Domain const& range) {
  if (inside == Inside::Around || !std::isfinite(t)) return t;
  double const step = std::max(4 * Gk_Def::FuzzKnot, 4 * (std::nextafter(std::abs(t), HUGE_VAL) - std::abs(t)));
  double const middle = range.isFinite() ? range.locate(0.5) : t + static_cast<int>(inside) * step;
  return inside == Inside::Above ? std::min(t + step, std::max(middle, t)) : std::max(t - step, std::min(middle, t));
}

Inside insideOf(Gk_Domain const& range, double t) {
  if (range.isUnbounded()) return Inside::Around;
  Gk_Domain const bounds = orderedBounds(range);
  double const tolerance = std::max(bounds.tolerance(), Gk_Def::FuzzKnot);
  if (t <= bounds.low() + tolerance) return Inside::Above;
  if (t >= bounds.high() - tolerance) return Inside::Below;
  return Inside::Around;
}

}  // namespace kova
