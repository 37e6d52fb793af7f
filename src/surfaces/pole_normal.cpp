#include "surfaces/pole_normal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "surfaces/surface_support.h"

namespace kova {

namespace {

/// A little more than parameters at `t` are told apart: 4·`FuzzKnot`, or 4 units in the last place of `t` where that
/// is more.
double apart(double t) {
  return std::max(4 * Gk_Def::FuzzKnot, 4 * (std::nextafter(std::abs(t), HUGE_VAL) - std::abs(t)));
}

double factorial(int n) {
  double value = 1;
  for (int k = 2; k <= n; ++k) value *= k;
  return value;
}

/// Along the other parameter, Pu(δ) = Σ δ^k·du[k] and Pv(δ) = Σ δ^l·dv[l], with the rounding of each term. The
/// derivative that counts as none at the pole is kept in the series: its product with the pole's own is none, but on
/// a line that collapses only up to a tolerance, its products with the later terms of the other are as much part of
/// the growth as the rest, unless it is only rounding.
struct PoleSeries {
  std::array<KOVAPoint3D, poleOrder> du;
  std::array<KOVAPoint3D, poleOrder> dv;
  std::array<double, poleOrder> duRounding{};
  std::array<double, poleOrder> dvRounding{};
  /// The product at the pole itself: the noise of the derivative that counts as none.
  double noiseAtPole = 0;
  /// The size of the numbers that the evaluation works with.
  double size = 0;
};

/// How large, per unit of its parameter, the derivative along `axis` of a place whose series is `series` may be and
/// still be rounding, by the rule of `vanishingOf`.
double noneBelowOf(PoleSeries const& series, int axis, PoleScale const& scale) {
  return pole_detail::noneBelow(series.size, pole_detail::largestOf((axis == 0 ? series.dv : series.du)[0]),
                                scale.steps[1 - axis], scale.at[1 - axis]) /
         pole_detail::usable(scale.steps[axis]);
}

PoleSeries seriesOf(PoleTable const& table, int axis, PoleScale const& scale) {
  auto const at = [&](int i, int j) { return table[i * (poleOrder + 1) + j]; };
  PoleSeries series;
  for (int k = 0; k < poleOrder; ++k) {
    double const weight = 1 / factorial(k);
    series.du[k] = weight * (axis == 0 ? at(1, k) : at(k + 1, 0));
    series.dv[k] = weight * (axis == 0 ? at(0, k + 1) : at(k, 1));
  }
  series.noiseAtPole = cross(series.du[0], series.dv[0]).Length();
  // How uncertain a derivative of order i in u and j in v is: the rounding of the others of its order, or that of the
  // points, S/(uStep^i·vStep^j), whichever is more.
  std::array<double, poleOrder + 1> sizeOfOrder{};
  for (int i = 0; i <= poleOrder; ++i)
    for (int j = 0; i + j <= poleOrder; ++j) sizeOfOrder[i + j] = std::max(sizeOfOrder[i + j], at(i, j).Length());
  using pole_detail::usable;
  series.size = std::max(at(0, 0).Length(), scale.size);
  auto const roundingOf = [&](int i, int j) {
    return std::max(sizeOfOrder[i + j],
                    series.size / (std::pow(usable(scale.steps[0]), i) * std::pow(usable(scale.steps[1]), j)));
  };
  // Those of the terms of Pu and of Pv, divided by the factorials of their place in the series.
  for (int k = 0; k < poleOrder; ++k) {
    series.duRounding[k] = (axis == 0 ? roundingOf(1, k) : roundingOf(k + 1, 0)) / factorial(k);
    series.dvRounding[k] = (axis == 0 ? roundingOf(0, k + 1) : roundingOf(k, 1)) / factorial(k);
  }
  // A term that is only rounding is none either.
  double const rounding = poleRounding * std::numeric_limits<double>::epsilon();
  for (int k = 1; k < poleOrder; ++k) {
    if (series.du[k].Length() <= rounding * series.duRounding[k]) series.du[k] = KOVAPoint3D();
    if (series.dv[k].Length() <= rounding * series.dvRounding[k]) series.dv[k] = KOVAPoint3D();
  }
  // Where the derivative that counts as none is only rounding, its products are rounding too.
  KOVAPoint3D& vanishing = (axis == 0 ? series.du : series.dv)[0];
  if (pole_detail::largestOf(vanishing) <= noneBelowOf(series, axis, scale)) vanishing = KOVAPoint3D();
  return series;
}

/// The coefficients of the growth of Pu × Pv that are more than their rounding, and that rounding.
struct Growths {
  std::array<KOVAPoint3D, poleOrder> terms;
  std::array<double, poleOrder> noise{};
};

Growths growthsOf(PoleSeries const& series) {
  double const rounding = poleRounding * std::numeric_limits<double>::epsilon();
  Growths growths;
  growths.noise[0] = series.noiseAtPole;
  for (int m = 1; m < poleOrder; ++m) {
    KOVAPoint3D growth;
    double scale = 0;
    double uncertainty = 0;
    for (int k = 0; k <= m; ++k) {
      int const l = m - k;
      growth += cross(series.du[k], series.dv[l]);
      scale += series.du[k].Length() * series.dv[l].Length();
      uncertainty += series.duRounding[k] * series.dv[l].Length() + series.du[k].Length() * series.dvRounding[l];
    }
    growths.noise[m] = std::max(Gk_Def::FuzzReal * scale, rounding * uncertainty);
    if (growth.Length() > growths.noise[m]) growths.terms[m] = growth;
  }
  return growths;
}

/// How far in the coefficients after the one of order m overtake it; infinite where there are none.
double reignOf(Growths const& growths, int m) {
  double const length = growths.terms[m].Length();
  double reign = HUGE_VAL;
  for (int k = m + 1; k < poleOrder; ++k)
    if (double const next = growths.terms[k].Length(); next > 0)
      reign = std::min(reign, std::pow(length / next, 1.0 / (k - m)));
  return reign;
}

/// The unit normal of the product of the first derivatives at the place of `table`, where the one along `axis`, which
/// counts as none there, is still more than its rounding, `noneBelow`: its direction is as uncertain as that rounding
/// is a part of the derivative, a part that must be within the square root of `poleSettle`, as the turn that
/// `limitNormal` leaves the normals it rules. Zero elsewhere.
KOVAPoint3D productAtPole(PoleTable const& table, int axis, double noneBelow) {
  KOVAPoint3D const& du = table[poleOrder + 1];
  KOVAPoint3D const& dv = table[1];
  if (!(std::sqrt(poleSettle) * pole_detail::largestOf(axis == 0 ? du : dv) > noneBelow) ||
      !Gk_Flat3::hasNormal(du, dv))
    return {};
  return lengthAndDirection(cross(du, dv)).second;
}

/// Whether the normals ruled by a coefficient of `length` and order m settle on it before the next ones overtake it,
/// `reign` in, where the product at the pole, of length `stirAtPole`, stirs them. The limit that normals turning in
/// proportion to the distance point to leaves out the first turn of the next ones, but not the rest, (δ/reign)², nor
/// the part of the coefficient that the product still stirs: somewhere the two must come to less than `poleSettle`.
bool settles(double stirAtPole, double length, int m, double reign) {
  if (!std::isfinite(reign)) return true;
  // The stir only grows on the way in, and the turn only shrinks.
  for (double delta = reign / 2;; delta /= 2) {
    double const stir = stirAtPole / (length * std::pow(delta, m));
    if (!(stir <= poleSettle)) return false;
    if (stir + (delta / reign) * (delta / reign) <= poleSettle) return true;
  }
}

/// Whether the derivative that counts as none at the pole, which grows along the way in by the series `vanishing`,
/// `way` the sign of the steps in, is still no more than its rounding, `noneBelow`, all the way to `reach`.
bool staysRounding(std::array<KOVAPoint3D, poleOrder> const& vanishing, double way, double noneBelow, double reach) {
  auto const isRoundingAt = [&](double delta) {
    KOVAPoint3D grown;
    double power = 1;
    for (int k = 1; k < poleOrder; ++k) grown += (power *= way * delta) * vanishing[k];
    return pole_detail::largestOf(grown) <= noneBelow;
  };
  return isRoundingAt(reach / 4) && isRoundingAt(reach / 2) && isRoundingAt(3 * reach / 4) && isRoundingAt(reach);
}

}  // namespace

KOVAPoint3D limitNormal(PoleTable const& table, int axis, Inside inside, PoleScale const& scale) {
  using pole_detail::usable;
  PoleSeries const series = seriesOf(table, axis, scale);
  Growths const growths = growthsOf(series);
  // The derivative that counts as none at the pole, as it grows along the way in, and how long it stays rounding.
  std::array<KOVAPoint3D, poleOrder> const& vanishing = axis == 0 ? series.du : series.dv;
  double const way = inside == Inside::Below ? -1 : 1;
  double const noneBelow = noneBelowOf(series, axis, scale);
  double const near = poleSpread * usable(scale.steps[1 - axis]);
  // On a recorded pole whose points lie apart by a little, the normals nearest the pole are the product's.
  KOVAPoint3D const product = productAtPole(table, axis, noneBelow);
  // Its normals are met past the parameters told apart from the pole's own, and show it as their limit where the
  // coefficient of `length` and order m after it turns them there by no more than the square root of `poleSettle`.
  double const firstMet = apart(scale.at[1 - axis]);
  auto const productOver = [&](double length, int m) {
    bool const isMet = length * std::pow(firstMet, m) <= std::sqrt(poleSettle) * growths.noise[0];
    return isMet ? product : KOVAPoint3D();
  };
  // What stirs the normals besides the coefficient that rules them: the rounding of each coefficient, or all of one
  // that rules none.
  std::array<double, poleOrder> noise = growths.noise;
  // Whether, `delta` in, a coefficient of `length` and order m outgrows the stir of those before it.
  auto const outgrows = [&](double length, int m, double delta) {
    for (int k = m - 1; k >= 0; --k)
      if (!((length *= delta) > noise[k])) return false;
    return true;
  };
  for (int m = 1; m < poleOrder; ++m) {
    double const length = growths.terms[m].Length();
    if (!(length > 0)) continue;
    // A coefficient rules the normals as far in as the next ones let it. Where the derivative that counts as none is
    // still rounding all the way in, the normals that it rules are those of points that lie on the pole up to their
    // rounding, as where a profile meets the axis again that soon: those that one meets are the next one's. Where
    // the profile meets the axis again farther off, the derivative grows on the way, though it is none again there.
    double const reign = reignOf(growths, m);
    if (std::isfinite(reign)) {
      // Where the next ones overtake it so near the pole that the evaluation gives the pole's own frame all the way,
      // the normals that it rules are met nowhere.
      if (reign <= scale.hidden[1 - axis]) {
        noise[m] = std::max(noise[m], length);
        continue;
      }
      if (staysRounding(vanishing, way, noneBelow, reign)) continue;
      // Where the next ones overtake it before it outgrows the rounding of those before it, and the product at the
      // pole, it rules no normals: those met coming in pass from the rounding's to the next one's, which it only
      // stirs.
      if (reign < near && !outgrows(length, m, reign)) {
        noise[m] = std::max(noise[m], length);
        continue;
      }
    }
    // Past the reach of the derivatives the surface may turn a corner: where the derivative that counts as none stays
    // rounding all the way there, the points that it rules lie on the pole, and one meets another piece's normals.
    if (double const reach = scale.reach[1 - axis]; reach < reign && staysRounding(vanishing, way, noneBelow, reach))
      return productOver(length, m);
    // It decides the normals nearest the pole only if, within `poleSpread` of a step, it outgrows the rounding of
    // those before it, and the product at the pole: where it does not, the normals there are the product's, or the
    // rounding's.
    if (!outgrows(length, m, near)) return productOver(length, m);
    // Nor does it where the normals never settle on it before the next ones overtake it, stirred by a product at the
    // pole whose normals are met: those nearest the pole are then the product's.
    if (KOVAPoint3D const own = productOver(length, m); own.Length() > 0 && !settles(noise[0], length, m, reign))
      return own;
    // An odd one turns them over with the side of the pole.
    bool const isOdd = m % 2 == 1;
    if (inside == Inside::Around && isOdd) return {};
    double const sign = inside == Inside::Below && isOdd ? -1 : 1;
    return sign * lengthAndDirection(growths.terms[m]).second;
  }
  return product;
}

double towards(double t, Inside inside, Gk_Domain const& range, double hidden) {
  if (inside == Inside::Around || !std::isfinite(t)) return t;
  double const step = hidden + apart(t);
  double const middle = range.isFinite() ? range.locate(0.5) : t + static_cast<int>(inside) * step;
  return inside == Inside::Above ? std::min(t + step, std::max(middle, t)) : std::max(t - step, std::min(middle, t));
}

Inside insideOf(Gk_Domain const& range, double t) {
  if (range.isUnbounded()) return Inside::Around;
  Gk_Domain const bounds = orderedBounds(range);
  double const tolerance = std::max(bounds.tolerance(), Gk_Def::FuzzKnot);
  // A range whose ends are not told apart has no inside: neither side is the one to come from, and a span that ends
  // there is as much the one outside as the one in.
  if (!(bounds.high() - bounds.low() > tolerance)) return Inside::Around;
  if (t <= bounds.low() + tolerance) return Inside::Above;
  if (t >= bounds.high() - tolerance) return Inside::Below;
  return Inside::Around;
}

}  // namespace kova
