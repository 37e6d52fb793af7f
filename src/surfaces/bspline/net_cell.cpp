#include "surfaces/bspline/net_cell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "foundation/bezier_piece.h"

namespace kova {
namespace {

/// The cosine of the largest angle between the normal and a line of sight that counts as head-on.
constexpr double steep = 0.9;
/// What the test of convexity keeps back for rounding.
constexpr double bowlSafety = 1e-6;
constexpr double far = std::numeric_limits<double>::infinity();

KOVAPoint3D cartesian(Homogeneous<3> const& point) {
  return KOVAPoint3D(point[0], point[1], point[2]) * (1 / point[3]);
}

/// A range of values, with the arithmetic of ranges.
struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  void add(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  /// The range grown by `by` on either side.
  Range widened(double by) const { return {low - by, high + by}; }
  Range operator+(Range const& other) const { return {low + other.low, high + other.high}; }
  Range operator-(Range const& other) const { return {low - other.high, high - other.low}; }
  Range operator*(Range const& other) const {
    std::array<double, 4> const products{low * other.low, low * other.high, high * other.low, high * other.high};
    return {*std::min_element(products.begin(), products.end()), *std::max_element(products.begin(), products.end())};
  }
};

using Ranges = std::array<Range, 3>;

Ranges crossOf(Ranges const& a, Ranges const& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Ranges scaled(Range const& factor, Ranges const& a) { return {factor * a[0], factor * a[1], factor * a[2]}; }

/// The sizes of control points in a view that their rounding follows: the largest coordinate, the heaviest weight, and
/// whether all share one weight, which then stays exact.
struct PointSizes {
  double largest = 0;
  double heaviest = 0;
  bool isWeightShared = true;
  bool isEmpty = true;
  double firstWeight = 0;

  void add(Homogeneous<3> const& point) {
    largest = std::max({largest, std::abs(point[0]), std::abs(point[1]), std::abs(point[2])});
    heaviest = std::max(heaviest, std::abs(point[3]));
    if (isEmpty) firstWeight = point[3];
    isWeightShared = isWeightShared && point[3] == firstWeight;
    isEmpty = false;
  }
  /// `steps` roundings by a unit in the last place of the largest coordinate, or of the weight times the view's origin
  /// of size `originSize`, taken 16 times over.
  PointRounding rounding(int steps, double originSize) const {
    return roundingBy(16 * steps * std::numeric_limits<double>::epsilon(), originSize);
  }
  /// Roundings by `units` times the largest coordinate, or the weight times the view's origin of size `originSize`.
  PointRounding roundingBy(double units, double originSize) const {
    return {units * (std::max(largest, heaviest) + heaviest * originSize), isWeightShared ? 0 : units * heaviest};
  }
};

/// How far coordinates moved by `origin`, times their weights, may lie from their exact values.
double movedRounding(PointRounding const& rounding, KOVAPoint3D const& origin) {
  return rounding.coordinate +
         rounding.weight * std::max({std::abs(origin[0]), std::abs(origin[1]), std::abs(origin[2])});
}

/// A cone round a unit axis, by the sine of its half angle: 1 for the whole sphere.
struct Cone {
  KOVAPoint3D axis{0, 0, 1};
  double sine = 1;
};

/// The cone of the directions of w Gu × Gv + wv G × Gu + wu Gv × G, from ranges of the homogeneous coordinates and of
/// their derivatives, weights last.
Cone coneOf(std::array<Range, 4> const& g, std::array<Range, 4> const& gu, std::array<Range, 4> const& gv) {
  Ranges const G{g[0], g[1], g[2]};
  Ranges const Gu{gu[0], gu[1], gu[2]};
  Ranges const Gv{gv[0], gv[1], gv[2]};
  Ranges const a = scaled(g[3], crossOf(Gu, Gv));
  Ranges const b = scaled(gv[3], crossOf(G, Gu));
  Ranges const c = scaled(gu[3], crossOf(Gv, G));
  KOVAPoint3D middle;
  KOVAPoint3D half;
  for (int k = 0; k < 3; ++k) {
    Range const n = a[k] + b[k] + c[k];
    middle[k] = (n.low + n.high) / 2;
    half[k] = (n.high - n.low) / 2;
  }
  double const length = middle.Length();
  // What the products above may have lost to rounding, generously.
  double const radius = half.Length() * (1 + 1e-9) + 1e-12 * length;
  if (!(length > 0) || !std::isfinite(length) || !std::isfinite(radius) || !(radius < length)) return {};
  return {middle * (1 / length), radius / length};
}

/// The cone of the directions of w Gu × Gv, for the weighted coordinates G of a patch of degrees `p` and `q` whose
/// weights are all w, where w³ Pu × Pv is just that: the Bernstein coefficients of Gu × Gv are sums of the products of
/// those of Gu and Gv, and lie within a cone round the product of their means; they close in on the surface's own
/// with the square of the patch's size, where the boxes of `coneOf` close in with its size. Each coefficient is taken
/// as a ball of the radius that the rounding of the points, `error` in each weighted coordinate, and of the products
/// may give it. The products are p q (p + 1) (q + 1): a patch that has more than `maxConeProducts`, or a degree above
/// `maxConeDegree`, has the whole sphere.
constexpr int maxConeDegree = 15;
constexpr int maxConeProducts = 4096;
/// The halvings that find the widest cone that gives a patch up.
constexpr int widestSteps = 6;
/// The least sine of the cone of the normals of a patch next to a side that collapses into one point, and how far
/// from that point, as a share of the patch's size, the points lie that may have no normal.
constexpr double collapseTurn = 0.02;
constexpr double collapseReach = 1e-6;

/// The axis of the cone of `coneOfProducts`, the product of the sums of the coefficients of Gu and of Gv, and the
/// longest of those coefficients; none where the patch has more products than the cone takes, or where the axis has
/// no direction.
struct ProductAxis {
  KOVAPoint3D axis;
  double uMost;
  double vMost;
};
std::optional<ProductAxis> productAxisOf(std::span<Homogeneous<3> const> points, int p, int q) {
  if (p < 1 || q < 1 || p > maxConeDegree || q > maxConeDegree || p * q * (p + 1) * (q + 1) > maxConeProducts)
    return std::nullopt;
  auto const at = [&](int i, int j) {
    Homogeneous<3> const& point = points[i * (q + 1) + j];
    return KOVAPoint3D(point[0], point[1], point[2]);
  };
  KOVAPoint3D uSum;
  KOVAPoint3D vSum;
  double uMost = 0;
  double vMost = 0;
  for (int i = 0; i <= p; ++i) {
    for (int j = 0; j <= q; ++j) {
      if (i < p) {
        KOVAPoint3D const du = p * (at(i + 1, j) - at(i, j));
        uSum = uSum + du;
        uMost = std::max(uMost, du.Length());
      }
      if (j < q) {
        KOVAPoint3D const dv = q * (at(i, j + 1) - at(i, j));
        vSum = vSum + dv;
        vMost = std::max(vMost, dv.Length());
      }
    }
  }
  KOVAPoint3D const middle = cross(uSum, vSum);
  double const length = middle.Length();
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  return ProductAxis{middle * (1 / length), uMost, vMost};
}

/// The sides of a patch that collapse into one point, as at a pole: the points of each such side are one and the
/// same. Bits for the sides where u is 0 and 1, and where v is 0 and 1.
constexpr int lowU = 1;
constexpr int highU = 2;
constexpr int lowV = 4;
constexpr int highV = 8;
int collapsedSides(std::span<Homogeneous<3> const> points, int p, int q) {
  auto const at = [&](int i, int j) -> Homogeneous<3> const& { return points[i * (q + 1) + j]; };
  auto const isOnePoint = [&](int i0, int j0, int di, int dj, int count) {
    for (int k = 1; k <= count; ++k)
      for (int c = 0; c < 4; ++c)
        if (at(i0 + k * di, j0 + k * dj)[c] != at(i0, j0)[c]) return false;
    return true;
  };
  int sides = 0;
  if (isOnePoint(0, 0, 0, 1, q)) sides |= lowU;
  if (isOnePoint(p, 0, 0, 1, q)) sides |= highU;
  if (isOnePoint(0, 0, 1, 0, p)) sides |= lowV;
  if (isOnePoint(0, q, 1, 0, p)) sides |= highV;
  return sides;
}

Cone coneOfProducts(std::span<Homogeneous<3> const> points, int p, int q, double error, ProductAxis const& sums,
                    double widest = 1, int collapsed = 0) {
  auto const at = [&](int i, int j) {
    Homogeneous<3> const& point = points[i * (q + 1) + j];
    return KOVAPoint3D(point[0], point[1], point[2]);
  };
  auto const du = [&](int i, int j) { return p * (at(i + 1, j) - at(i, j)); };
  auto const dv = [&](int i, int j) { return q * (at(i, j + 1) - at(i, j)); };
  KOVAPoint3D const& axis = sums.axis;
  double const uMost = sums.uMost;
  double const vMost = sums.vMost;
  // Rows of Pascal's triangle for the degrees of Gu, Gv and their product.
  using Row = std::array<double, 2 * maxConeDegree>;
  auto const rowOf = [](int n) {
    Row row{};
    row[0] = 1;
    for (int k = 1; k <= n; ++k) row[k] = row[k - 1] * (n - k + 1) / k;
    return row;
  };
  Row const uLow = rowOf(p - 1), uHigh = rowOf(p), uProduct = rowOf(2 * p - 1);
  Row const vLow = rowOf(q - 1), vHigh = rowOf(q), vProduct = rowOf(2 * q - 1);
  // The rounding of each difference, of each product of two, and of their sums, generously.
  double const uError = std::sqrt(3.0) * 2 * p * error;
  double const vError = std::sqrt(3.0) * 2 * q * error;
  double const radius = uError * vMost + uMost * vError + uError * vError + 1e-12 * uMost * vMost;
  double steepest = 0;
  for (int k = 0; k <= 2 * p - 1; ++k) {
    for (int l = 0; l <= 2 * q - 1; ++l) {
      KOVAPoint3D coefficient;
      bool isNothing = true;
      for (int i = std::max(0, k - p); i <= std::min(p - 1, k); ++i) {
        for (int j = std::max(0, l - (q - 1)); j <= std::min(q, l); ++j) {
          KOVAPoint3D const u = du(i, j);
          KOVAPoint3D const v = dv(k - i, l - j);
          isNothing = isNothing && (u.squaredLength() == 0 || v.squaredLength() == 0);
          coefficient = coefficient + (uLow[i] * uHigh[k - i] * vHigh[j] * vLow[l - j]) * cross(u, v);
        }
      }
      // Next to a side whose control points are one point, each product has a factor that is no difference at all:
      // the coefficient is exactly 0, and adds no direction.
      bool const isOnCollapsed = ((collapsed & lowU) != 0 && k == 0) || ((collapsed & highU) != 0 && k == 2 * p - 1) ||
                                 ((collapsed & lowV) != 0 && l == 0) || ((collapsed & highV) != 0 && l == 2 * q - 1);
      if (isNothing && isOnCollapsed) continue;
      coefficient = coefficient * (1 / (uProduct[k] * vProduct[l]));
      double const along = coefficient * axis - radius;
      double const across = cross(coefficient, axis).Length() + radius;
      if (!(along > 0)) return {};
      steepest = std::max(steepest, across / along);
      if (!(steepest * steepest < widest * widest * (1 + steepest * steepest))) return {};
    }
  }
  if (!std::isfinite(steepest)) return {};
  double const sine = steepest / std::sqrt(1 + steepest * steepest);
  if (!(sine < 1)) return {};
  // The weights' sign turns w Gu × Gv.
  return {points[0][3] < 0 ? -axis : axis, sine};
}

/// The distance from the origin of the box grown by `reach` times the box of the unit vectors within `cone`, where
/// `sides` holds 1, or within the opposite cone, where it holds -1; whichever is nearer. Along each axis of the view,
/// those vectors range between the cosines of the least and the largest angles that they make with it.
OffsetMeasures boundOfOffset(Hull const& box, Cone const& cone, double reach, std::span<double const> sides) {
  double const angle = cone.sine < 1 ? std::asin(cone.sine) : M_PI;
  std::array<double, 3> low{};
  std::array<double, 3> high{};
  for (int k = 0; k < 3; ++k) {
    double const between = std::acos(std::clamp(cone.axis[k], -1.0, 1.0));
    high[k] = between - angle <= 0 ? 1 : std::cos(between - angle);
    low[k] = between + angle >= M_PI ? -1 : std::cos(between + angle);
  }
  // The rounding of the shift and of the cosines, on the safe side.
  double const slack = 1e-12 * reach;
  double least = std::numeric_limits<double>::infinity();
  for (double const side : sides) {
    std::array<double, 3> gap{};
    for (int k = 0; k < 3; ++k) {
      double const from = side > 0 ? low[k] : -high[k];
      double const to = side > 0 ? high[k] : -low[k];
      gap[k] = std::max({box.low(k) + reach * from - slack, -(box.high(k) + reach * to + slack), 0.0});
    }
    least = std::min(least, KOVAPoint3D(gap[0], gap[1], gap[2]).Length());
  }
  double extent = 0;
  for (int k = 0; k < 3; ++k) extent += std::pow(box.high(k) - box.low(k) + reach * (high[k] - low[k]), 2);
  return {std::isfinite(least) ? least : 0, std::sqrt(extent)};
}

/// The distance from the origin of the slab across the axis of `cone` that holds the points P + reach N, where the
/// components of P along the axis lie in `along` and N lies within the cone, where `sides` holds 1, or within the
/// opposite cone, where it holds -1; whichever is nearer. Along the axis, such an N has a component between the
/// cosine of the cone's half angle and 1, so that the slab is as thick as the patch's control points across it, plus
/// the reach times one less that cosine: where a small patch's normals turn little, a bound of the second order in
/// its size, where the box of `boundOfOffset` grows with the first.
double boundAcrossCone(Range const& along, Cone const& cone, double reach, std::span<double const> sides) {
  if (!(cone.sine < 1)) return 0;
  double const cosine = std::sqrt((1 - cone.sine) * (1 + cone.sine));
  // The rounding of the shift and of the cosine, on the safe side.
  double const slack = 1e-12 * reach;
  double least = std::numeric_limits<double>::infinity();
  for (double const side : sides) {
    double const low = along.low + (side > 0 ? reach * cosine : -reach) - slack;
    double const high = along.high + (side > 0 ? reach : -reach * cosine) + slack;
    least = std::min(least, std::max({low, -high, 0.0}));
  }
  return std::isfinite(least) ? least : 0;
}

/// The sides of the cone of w³ Pu × Pv on which the offset may lie: the cone's own where the offset lies along
/// Pu × Pv and the weights are positive, or against it and they are negative.
std::span<double const> sidesOf(OffsetSide side, Range const& weight) {
  static constexpr std::array<double, 2> both{1.0, -1.0};
  bool const isPositive = weight.low > 0;
  if (side == OffsetSide::Either || !(isPositive || weight.high < 0)) return both;
  bool const isCones = (side == OffsetSide::Along) == isPositive;
  return std::span(both).subspan(isCones ? 0 : 1, 1);
}

/// The bounds of `boundOfOffset` and `boundAcrossCone` for the offset of a patch whose Cartesian control points are
/// known to within `placed`, reaching `reach` on `sides`, round cones of its normals.
class OffsetBounds {
 public:
  OffsetBounds(Hull const& box, std::span<Homogeneous<3> const> points, double placed, double reach,
               std::span<double const> sides)
      : _box(box), _points(points), _placed(placed), _reach(reach), _sides(sides) {}

  /// The range of the components of the control points along `axis`.
  Range along(KOVAPoint3D const& axis) const {
    Range range;
    for (Homogeneous<3> const& point : _points) range.add(cartesian(point) * axis);
    return range.widened(_placed);
  }
  /// The bound with the normals in `cone`, whose axis has the components `along`.
  double bound(Cone const& cone, Range const& along) const {
    return std::max(boundOfOffset(_box, cone, _reach, _sides).bound, boundAcrossCone(along, cone, _reach, _sides));
  }
  OffsetMeasures with(Cone const& cone) const {
    OffsetMeasures measures = boundOfOffset(_box, cone, _reach, _sides);
    if (cone.sine < 1)
      measures.bound = std::max(measures.bound, boundAcrossCone(along(cone.axis), cone, _reach, _sides));
    return measures;
  }
  double placed() const { return _placed; }
  Hull const& box() const { return _box; }

 private:
  Hull const& _box;
  std::span<Homogeneous<3> const> _points;
  double _placed;
  double _reach;
  std::span<double const> _sides;
};

/// The bound that the cone of `coneOfProducts` gives a patch of degrees `p` and `q` whose derivatives' boxes give no
/// cone of its normals since a side of it collapses into one point, as at a pole; none where no side does, or where
/// the bound would not exceed `wanted`. The coefficients are only worth their cost where they give the patch up: the
/// bound falls as the cone widens, and past the widest cone that still gives it up, found to a share of its sine, they
/// stop.
///
/// A side that collapses into one point has no normal of its own: the offset's points there lie a distance |d| from
/// it along limits of the normals round it, which the cone holds, or are that point itself, and those round it within
/// the knot tolerance, where the normals have no limit. Next to it the normals come from derivatives that all but
/// vanish, and their rounding may turn them by a little: the cone is taken at least `collapseTurn` wide there.
std::optional<double> boundByCoefficients(OffsetBounds const& bounds, std::span<Homogeneous<3> const> points, int p,
                                          int q, double moved, double wanted) {
  int const collapsed = collapsedSides(points, p, q);
  if (collapsed == 0) return std::nullopt;
  std::optional<ProductAxis> const sums = productAxisOf(points, p, q);
  if (!sums) return std::nullopt;
  KOVAPoint3D const axis = points[0][3] < 0 ? -sums->axis : sums->axis;
  Range const along = bounds.along(axis);
  auto const givesUp = [&](double sine) { return bounds.bound(Cone{axis, sine}, along) > wanted; };
  if (!givesUp(collapseTurn)) return std::nullopt;
  double narrow = collapseTurn;
  double wide = 1;
  for (int step = 0; step < widestSteps; ++step) {
    double const middle = (narrow + wide) / 2;
    (givesUp(middle) ? narrow : wide) = middle;
  }
  Cone products = coneOfProducts(points, p, q, moved, *sums, wide, collapsed);
  if (!(products.sine < 1)) return std::nullopt;
  products.sine = std::max(products.sine, collapseTurn);
  double bound = bounds.with(products).bound;
  auto const at = [&](int i, int j) -> Homogeneous<3> const& { return points[i * (q + 1) + j]; };
  std::array<Homogeneous<3> const*, 4> const corners{&at(0, 0), &at(p, 0), &at(0, 0), &at(0, q)};
  for (int side = 0; side < 4; ++side)
    if ((collapsed & (1 << side)) != 0)
      bound = std::min(bound,
                       cartesian(*corners[side]).Length() - bounds.placed() - collapseReach * bounds.box().diameter());
  return bound;
}

}  // namespace

bool isSearchable(KOVABSplineNetDef3D const& net) {
  auto const fits = [](Gk_Partition const& knots, int count) {
    return knots.degree() >= 1 && count > knots.degree() && count == knots.pointCount();
  };
  return fits(net.uKnots(), net.uSize()) && fits(net.vKnots(), net.vSize());
}

Stretch Stretch::of(Gk_Partition const& knots, int first, int last) {
  std::span<double const> const start = knots.flatKnots().subspan(knots.degree() - 1);
  while (first < last && start[first] == start[first + 1]) ++first;
  while (first < last && start[last] == start[last + 1]) --last;
  return {first, last, start[first], start[last + 1]};
}

std::array<Stretch, 2> Stretch::halves(Gk_Partition const& knots) const {
  if (spanCount() == 1) return {{{firstSpan, lastSpan, low, middle()}, {firstSpan, lastSpan, middle(), high}}};
  int const cut = firstSpan + spanCount() / 2;
  return {of(knots, firstSpan, cut - 1), of(knots, cut, lastSpan)};
}

std::optional<Cell> spanOfDerivatives(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv) {
  Cell cell;
  for (int axis = 0; axis < 2; ++axis) {
    Gk_Partition const& knots = net.knotsAlong(axis);
    double const t = uv[axis];
    Stretch stretch = Stretch::of(knots);
    if (!stretch.holds(t)) return std::nullopt;
    while (stretch.spanCount() > 1) {
      std::array<Stretch, 2> const parts = stretch.halves(knots);
      double const knot = parts[1].low;
      if (t != knot && std::abs(t - knot) <= knots.tolerance()) return std::nullopt;
      stretch = t < knot ? parts[0] : parts[1];
    }
    cell[axis] = stretch;
  }
  return cell;
}

View::View(KOVAPoint3D const& target, Gk_Flat3 const& frame)
    : _origin(target), _z((frame.elem(0, 0) - target).Normalize()), _isHeadOn(std::abs(_z * frame.normal()) > steep) {
  // At a pole the u derivative may vanish even where the normal has a limit; then it cannot set the x axis.
  KOVAPoint3D const& du = frame.elem(1, 0);
  KOVAPoint3D const across = cross(cross(_z, du), _z);
  bool const isUAcross = across.Length() > du.Length() / 2 && std::isfinite(across.Length());
  _x = _isHeadOn && isUAcross ? across.Normalize() : _z.Orthogonalize();
  _y = cross(_z, _x);
  if (_y * frame.elem(0, 1) < 0) _y = -_y;
}

void Hull::add(Homogeneous<3> const& point) { add(cartesian(point), point[3]); }

void Hull::add(KOVAPoint3D const& position, double weight) {
  // A coordinate divided by the size of the weight is the Cartesian one, or its opposite where the weight's sign is.
  double const sign = std::signbit(weight) ? -1 : 1;
  std::array<double, 4> const values{sign * position[0], sign * position[1], sign * position[2], weight};
  for (int i = 0; i < 4; ++i) {
    _low[i] = std::min(_low[i], values[i]);
    _high[i] = std::max(_high[i], values[i]);
  }
}

// A ratio that is not a number, as where a coordinate and its weight both vanish, sets no bound, as the ranges leave it
// out: 0 lies beyond r times 0 on either side.
double Hull::lowerBound() const { return boundOf({_low[0], _low[1], _low[2]}, {_high[0], _high[1], _high[2]}); }

double Hull::boundOf(std::array<double, 3> const& low, std::array<double, 3> const& high) {
  auto const gap = [&](int c) { return std::max({low[c], -high[c], 0.0}); };
  double const bound = KOVAPoint3D(gap(0), gap(1), gap(2)).Length();
  return std::isfinite(bound) ? bound : 0;
}

void Hull::addRatios(KOVAPoint3D const& offset, double weight, std::array<double, 3>& low,
                     std::array<double, 3>& high) {
  double const size = std::abs(weight);
  for (int c = 0; c < 3; ++c) {
    double const ratio = offset[c] / size;
    low[c] = std::min(low[c], ratio);
    high[c] = std::max(high[c], ratio);
  }
}

// Where the weights have one sign, the ranges of the ratios are those of the coordinates, or their opposites.
double Hull::upperBound() const {
  if (!holdsSurface()) return std::numeric_limits<double>::infinity();
  auto const reach = [&](int i) { return std::max(std::abs(_low[i]), std::abs(_high[i])); };
  double const bound = KOVAPoint3D(reach(0), reach(1), reach(2)).Length();
  return std::isnan(bound) ? std::numeric_limits<double>::infinity() : bound;
}

double Hull::diameter() const {
  return KOVAPoint3D(_high[0] - _low[0], _high[1] - _low[1], _high[2] - _low[2]).Length();
}

Hull hullOfSpans(KOVABSplineNetDef3D const& net, Cell const& cell, View const& view) {
  Hull hull;
  for (int i = cell[0].firstSpan; i <= cell[0].lastSpan + net.uDegree(); ++i)
    for (int j = cell[1].firstSpan; j <= cell[1].lastSpan + net.vDegree(); ++j) hull.add(view(net.controlPoint(i, j)));
  return hull;
}

// The derivative along u of the net is a spline of degree p - 1 whose coefficients are p (H[i + 1] - H[i]) over the
// length of the knots between, those of span s running from s to s + p - 1; and so along v.
OffsetMeasures offsetBoundOfSpans(KOVABSplineNetDef3D const& net, Cell const& cell, View const& view, double reach,
                                  OffsetSide side) {
  int const p = net.uDegree();
  int const q = net.vDegree();
  std::span<double const> const uKnots = net.uKnots().flatKnots();
  std::span<double const> const vKnots = net.vKnots().flatKnots();
  int const uLast = cell[0].lastSpan + p;
  int const vLast = cell[1].lastSpan + q;
  Hull box;
  Homogeneous<3> const first = view(net.controlPoint(cell[0].firstSpan, cell[1].firstSpan));
  KOVAPoint3D const origin = cartesian(first);
  auto const moved = [&](int i, int j) {
    Homogeneous<3> point = view(net.controlPoint(i, j));
    for (int c = 0; c < 3; ++c) point[c] -= point[3] * origin[c];
    return point;
  };
  // The view's move and turn, and the move to the first point, round each coordinate by a few units in the last place.
  PointSizes sizes;
  for (int i = cell[0].firstSpan; i <= uLast; ++i)
    for (int j = cell[1].firstSpan; j <= vLast; ++j) sizes.add(view(net.controlPoint(i, j)));
  PointRounding const rounding = sizes.rounding(4, view.originSize());
  double const weightRounding = rounding.weight;
  double const coordinateRounding = movedRounding(rounding, origin);
  std::array<Range, 4> g;
  std::array<Range, 4> gu;
  std::array<Range, 4> gv;
  // Each difference is as uncertain as twice a point.
  auto const addDifference = [&](Range& range, int c, double value, double factor) {
    double const error = 2 * factor * (c < 3 ? coordinateRounding : weightRounding);
    range.add(value - error);
    range.add(value + error);
  };
  for (int i = cell[0].firstSpan; i <= uLast; ++i) {
    for (int j = cell[1].firstSpan; j <= vLast; ++j) {
      box.add(view(net.controlPoint(i, j)));
      Homogeneous<3> const here = moved(i, j);
      for (int c = 0; c < 4; ++c) g[c].add(here[c]);
      if (double const length = i < uLast ? uKnots[i + p] - uKnots[i] : 0; length > 0) {
        Homogeneous<3> const next = moved(i + 1, j);
        for (int c = 0; c < 4; ++c) addDifference(gu[c], c, p * (next[c] - here[c]) / length, p / length);
      }
      if (double const length = j < vLast ? vKnots[j + q] - vKnots[j] : 0; length > 0) {
        Homogeneous<3> const next = moved(i, j + 1);
        for (int c = 0; c < 4; ++c) addDifference(gv[c], c, q * (next[c] - here[c]) / length, q / length);
      }
    }
  }
  for (int c = 0; c < 4; ++c) g[c] = g[c].widened(c < 3 ? coordinateRounding : weightRounding);
  if (!box.holdsSurface()) return {0, std::numeric_limits<double>::infinity()};
  return boundOfOffset(box, coneOf(g, gu, gv), reach, sidesOf(side, g[3]));
}

double boundOfSpansInModelAxes(KOVABSplineNetDef3D const& net, Cell const& cell, KOVAPoint3D const& target) {
  std::array<double, 3> low{far, far, far};
  std::array<double, 3> high{-far, -far, -far};
  for (int i = cell[0].firstSpan; i <= cell[0].lastSpan + net.uDegree(); ++i) {
    for (int j = cell[1].firstSpan; j <= cell[1].lastSpan + net.vDegree(); ++j) {
      KOVAWeightPoint3D const& point = net.controlPoint(i, j);
      double const weight = point.GetWeight();
      Hull::addRatios(point.GetWeightedCoords() - weight * target, weight, low, high);
    }
  }
  return Hull::boundOf(low, high);
}

void BezierPatch::extract(Cell const& cell, View const& view) {
  _view = view;
  for (int i = 0; i < _counts[0]; ++i)
    for (int j = 0; j < _counts[1]; ++j)
      _points[indexOf(1, i, j)] = view(_net.controlPoint(cell[0].firstSpan + i, cell[1].firstSpan + j));
  for (int axis = 0; axis < 2; ++axis) narrow(axis, cell[axis]);
}

std::optional<KOVAPoint3D> BezierPatch::collapsedSide(int axis, bool isHigh, double tolerance) const {
  int const line = isHigh ? _counts[axis] - 1 : 0;
  auto const pointAt = [&](int k) -> std::optional<KOVAPoint3D> {
    Homogeneous<3> const& point = _points[indexOf(1 - axis, line, k)];
    if (!(point[3] > 0)) return std::nullopt;
    return KOVAPoint3D(point[0] / point[3], point[1] / point[3], point[2] / point[3]);
  };
  std::optional<KOVAPoint3D> const first = pointAt(0);
  if (!first) return std::nullopt;
  for (int k = 1; k < _counts[1 - axis]; ++k) {
    std::optional<KOVAPoint3D> const other = pointAt(k);
    if (!other || !(other->DistanceTo(*first) <= tolerance)) return std::nullopt;
  }
  return first;
}

// De Casteljau's construction at the middle, on every line along `axis`, all lines a level at a time.
void BezierPatch::halve(int axis, BezierPatch& upper) {
  upper._view = _view;
  int const p = _counts[axis] - 1;
  Strides const strides = stridesAlong(axis);
  Homogeneous<3> const* const points = _points.data();
  Homogeneous<3>* const uppers = upper._points.data();
  auto const copyLast = [&](int k) {
    for (int line = 0; line < strides.lines; ++line)
      uppers[k * strides.item + line * strides.line] = points[p * strides.item + line * strides.line];
  };
  auto const mean = [](double a, double b) { return (a + b) / 2; };
  for (int level = 1; level <= p; ++level) {
    copyLast(p - level + 1);
    for (int k = p; k >= level; --k) combine(axis, k, k, k - 1, mean);
  }
  copyLast(0);
}

// Each point of the construction is the mean of the two of the level below, right one first, on either side: so the
// half comes out as `halve` makes it.
void BezierPatch::keepHalf(int axis, bool isUpper) {
  int const p = _counts[axis] - 1;
  auto const mean = [](double a, double b) { return (a + b) / 2; };
  for (int level = 1; level <= p; ++level) {
    if (isUpper) {
      for (int k = 0; k + level <= p; ++k) combine(axis, k, k + 1, k, mean);
    } else {
      for (int k = p; k >= level; --k) combine(axis, k, k, k - 1, mean);
    }
  }
}

double BezierPatch::boundInModelAxes() const {
  std::array<double, 3> low{far, far, far};
  std::array<double, 3> high{-far, -far, -far};
  for (int i = 0; i < _points.size(); ++i) {
    Homogeneous<3> const& point = _points[i];
    Hull::addRatios(_view.unturned(KOVAPoint3D(point[0], point[1], point[2])), point[3], low, high);
  }
  return Hull::boundOf(low, high);
}

// The first, middle and last lines stand for all in choosing the axis, and the sum of the coordinates' changes for the
// length.
BezierPatch::Measures BezierPatch::measures() const {
  // Of a type that the room is not cleared for.
  KOVAScratch<std::array<double, 3>, stackPoints> room(_points.size());
  auto const point = [&](int i) { return KOVAPoint3D(room[i][0], room[i][1], room[i][2]); };
  Measures result{{}, 0, 0};
  for (int i = 0; i < _points.size(); ++i) {
    KOVAPoint3D const position = cartesian(_points[i]);
    room[i] = {position[0], position[1], position[2]};
    result.hull.add(position, _points[i][3]);
  }

  std::array<double, 2> longest{};
  for (int axis = 0; axis < 2; ++axis) {
    int const last = _counts[1 - axis] - 1;
    for (int const line : {0, last / 2, last}) {
      double length = 0;
      for (int k = 1; k < _counts[axis]; ++k)
        for (int c = 0; c < 3; ++c)
          length += std::abs(room[indexOf(axis, line, k)][c] - room[indexOf(axis, line, k - 1)][c]);
      longest[axis] = std::max(longest[axis], length);
    }
  }
  result.longerAxis = longest[0] >= longest[1] ? 0 : 1;

  double const boxBound = result.hull.lowerBound();
  result.lowerBound = boxBound;
  if (!result.hull.holdsSurface()) return result;
  KOVAPoint3D centroid;
  for (int i = 0; i < room.size(); ++i) centroid = centroid + point(i);
  double const length = centroid.Length();
  if (!(length > 0) || !std::isfinite(length)) return result;
  KOVAPoint3D const direction = centroid * (1 / length);
  double planeBound = std::numeric_limits<double>::infinity();
  for (int i = 0; i < room.size(); ++i) planeBound = std::min(planeBound, point(i) * direction);
  if (std::isfinite(planeBound)) result.lowerBound = std::max(boxBound, planeBound);
  return result;
}

// With the origin moved to the foot F, at (0, 0, d) in the view's coordinates, the patch is G / w with G and w
// polynomials, and its distance from the target exceeds r where psi = |G|² + 2 w d Gz + w² (d² - r²) is positive.
// Half the Hessian of psi is J'J + K + T + (d² - r²) (w' w'^T + w w''), where J holds the first derivatives of G, K the
// products G·Guu, G·Guv, G·Gvv, and T = d (w'' Gz + w' Gz'^T + Gz' w'^T + w Gz''). Every derivative lies in the hull
// of the control points' differences of its order, so J differs from a fixed pair of vectors by at most the spread of
// those differences, which bounds its least singular value from below, and the other terms are bounded by the largest
// differences. Near the foot G and Gz' are small, and what is left is d w Gz'', the surface's curvature seen from the
// target.
KOVAPoint3D BezierPatch::fromFoot(int i, int j, double distance, double sign) const {
  Homogeneous<3> const& point = _points[indexOf(1, i, j)];
  return KOVAPoint3D(point[0], point[1], point[2] - point[3] * distance) * sign;
}

double BezierPatch::weightAt(int i, int j, double sign) const { return sign * _points[indexOf(1, i, j)][3]; }

BezierPatch::Slopes BezierPatch::slopesOf(int axis, double distance, double sign) const {
  int const count = _counts[axis] - 1;
  int const di = axis == 0 ? 1 : 0;
  int const dj = 1 - di;
  int const rows = _counts[0] - di;
  int const columns = _counts[1] - dj;
  auto const difference = [&](int i, int j) {
    return (fromFoot(i + di, j + dj, distance, sign) - fromFoot(i, j, distance, sign)) * count;
  };
  Slopes result;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) result.mean = result.mean + difference(i, j);
  result.mean = result.mean * (1.0 / (rows * columns));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      KOVAPoint3D const step = difference(i, j);
      result.spread = std::max(result.spread, (step - result.mean).Length());
      result.height = std::max(result.height, std::abs(step[2]));
      result.weight = std::max(result.weight, std::abs(weightAt(i + di, j + dj, sign) - weightAt(i, j, sign)) * count);
    }
  }
  return result;
}

BezierPatch::Bends BezierPatch::bendsOf(std::array<int, 4> const& steps, double factor, double distance,
                                        double sign) const {
  auto const [di0, dj0, di1, dj1] = steps;
  Bends result;
  for (int i = 0; i + di0 + di1 < _counts[0]; ++i) {
    for (int j = 0; j + dj0 + dj1 < _counts[1]; ++j) {
      auto const at = [&](int a, int b) { return fromFoot(i + a, j + b, distance, sign); };
      auto const weight = [&](int a, int b) { return weightAt(i + a, j + b, sign); };
      KOVAPoint3D const bend = (at(di0 + di1, dj0 + dj1) - at(di0, dj0) - at(di1, dj1) + at(0, 0)) * factor;
      double const weightBend = weight(di0 + di1, dj0 + dj1) - weight(di0, dj0) - weight(di1, dj1) + weight(0, 0);
      result.most = std::max(result.most, bend.Length());
      result.mostHeight = std::max(result.mostHeight, std::abs(bend[2]));
      result.leastHeight = std::min(result.leastHeight, bend[2]);
      result.mostWeight = std::max(result.mostWeight, std::abs(weightBend) * factor);
    }
  }
  if (!std::isfinite(result.leastHeight)) result.leastHeight = 0;
  return result;
}

std::optional<double> BezierPatch::bowlOf(double distance, double radius) const {
  int const p = _counts[0] - 1;
  int const q = _counts[1] - 1;
  if (p < 1 || q < 1) return std::nullopt;
  double const sign = _points[0][3] < 0 ? -1 : 1;
  double leastWeight = std::numeric_limits<double>::infinity();
  double mostWeight = 0;
  double reach = 0;
  double heightReach = 0;
  for (int i = 0; i <= p; ++i) {
    for (int j = 0; j <= q; ++j) {
      leastWeight = std::min(leastWeight, weightAt(i, j, sign));
      mostWeight = std::max(mostWeight, weightAt(i, j, sign));
      reach = std::max(reach, fromFoot(i, j, distance, sign).Length());
      heightReach = std::max(heightReach, std::abs(fromFoot(i, j, distance, sign)[2]));
    }
  }
  if (!(leastWeight > 0) || !std::isfinite(mostWeight)) return std::nullopt;

  Slopes u = slopesOf(0, distance, sign);
  Slopes v = slopesOf(1, distance, sign);
  // Convexity does not depend on the scale of each parameter; the bounds are best where the two slopes are alike.
  double const uScale = 1 / u.mean.Length();
  double const vScale = 1 / v.mean.Length();
  if (!std::isfinite(uScale) || !std::isfinite(vScale)) return std::nullopt;
  double const weightSlope = std::hypot(u.weight, v.weight);
  for (auto [slope, scale] : {std::pair(&u, uScale), std::pair(&v, vScale)}) {
    slope->mean = slope->mean * scale;
    slope->spread *= scale;
    slope->weight *= scale;
    slope->height *= scale;
  }

  // The bounds on the second derivatives of G, of its height and of w, with the Frobenius norms of their matrices.
  Bends const uu = p >= 2 ? bendsOf({1, 0, 1, 0}, p * (p - 1) * uScale * uScale, distance, sign) : Bends{0, 0, 0, 0};
  Bends const vv = q >= 2 ? bendsOf({0, 1, 0, 1}, q * (q - 1) * vScale * vScale, distance, sign) : Bends{0, 0, 0, 0};
  Bends const uv = bendsOf({1, 0, 0, 1}, p * q * uScale * vScale, distance, sign);
  auto const frobenius = [&](double Bends::*field) {
    return std::sqrt(uu.*field * uu.*field + vv.*field * vv.*field + 2 * uv.*field * uv.*field);
  };
  // The least eigenvalue of w Gz'', by Gershgorin's circles: where the patch curves away from the target, it helps.
  double const heightCurving = std::min(uu.leastHeight, vv.leastHeight) - uv.mostHeight;
  double const weightedHeightCurving = heightCurving * (heightCurving >= 0 ? leastWeight : mostWeight);

  double const a = u.mean * u.mean;
  double const b = u.mean * v.mean;
  double const c = v.mean * v.mean;
  double const largest = (a + c) / 2 + std::hypot((a - c) / 2, b);
  if (!(largest > 0)) return std::nullopt;
  double const least = std::max(0.0, (a * c - b * b) / largest);
  double const spanned = std::sqrt(least) - std::hypot(u.spread, v.spread);
  double const scaledWeightSlope = std::hypot(u.weight, v.weight);
  double const heightSlope = std::hypot(u.height, v.height);
  double const curving =
      reach * frobenius(&Bends::most) - distance * weightedHeightCurving +
      distance * (frobenius(&Bends::mostWeight) * heightReach + 2 * scaledWeightSlope * heightSlope) +
      (distance * distance - radius * radius) *
          (scaledWeightSlope * scaledWeightSlope + mostWeight * frobenius(&Bends::mostWeight));
  if (!(spanned > 0 && spanned * spanned > (1 + bowlSafety) * curving)) return std::nullopt;
  // Within the unit square no two parameters are farther apart than the square root of 2.
  return 2 * std::sqrt(2.0) * weightSlope / leastWeight;
}

// With G the weighted coordinates and w the weight, Pu × Pv = (w Gu × Gv + wv G × Gu + wu Gv × G) / w³, which holds
// as well with the origin moved to a point of the patch, where G is small. Each factor lies in the range of its
// Bernstein coefficients, and so the bracket in the product of those ranges: a box, which a ball round its middle
// holds, and so the cone of the directions from the origin to that ball.
OffsetMeasures BezierPatch::offsetBound(Hull const& box, double reach, OffsetSide side, double wanted) const {
  int const p = _counts[0] - 1;
  int const q = _counts[1] - 1;
  if (!box.holdsSurface()) return {0, std::numeric_limits<double>::infinity()};
  Homogeneous<3> const& first = _points[0];
  KOVAPoint3D const origin = cartesian(first);
  // Each row is moved once, and serves as the next row of the one before.
  KOVAScratch<Homogeneous<3>, 32> rows(2 * (q + 1));
  Homogeneous<3>* here = rows.data();
  Homogeneous<3>* next = here + (q + 1);
  auto const move = [&](int i, Homogeneous<3>* row) {
    for (int j = 0; j <= q; ++j) {
      row[j] = _points[indexOf(1, i, j)];
      for (int c = 0; c < 3; ++c) row[j][c] -= row[j][3] * origin[c];
    }
  };
  std::array<Range, 4> g, gu, gv;
  move(0, here);
  for (int i = 0; i <= p; ++i) {
    if (i < p) move(i + 1, next);
    for (int j = 0; j <= q; ++j) {
      for (int c = 0; c < 4; ++c) g[c].add(here[j][c]);
      if (i < p)
        for (int c = 0; c < 4; ++c) gu[c].add(p * (next[j][c] - here[j][c]));
      if (j < q)
        for (int c = 0; c < 4; ++c) gv[c].add(q * (here[j + 1][c] - here[j][c]));
    }
    std::swap(here, next);
  }
  // The moved coordinates are as uncertain as the coordinates and the weight times the origin's.
  PointRounding const rounding = pointRounding();
  double const moved = movedRounding(rounding, origin);
  for (int c = 0; c < 4; ++c) {
    double const error = c < 3 ? moved : rounding.weight;
    g[c] = g[c].widened(error);
    if (p > 0) gu[c] = gu[c].widened(2 * p * error);
    if (q > 0) gv[c] = gv[c].widened(2 * q * error);
  }
  std::span<double const> const sides = sidesOf(side, g[3]);
  // The surface keeps to the hull of its Cartesian control points, which are as uncertain as their weighted
  // coordinates and their weights, over the least weight.
  double const placed = placedBy(rounding, box);
  std::span<Homogeneous<3> const> const points(&_points[0], _points.size());
  OffsetBounds const bounds(box, points, placed, reach, sides);
  Cone const cone = coneOf(g, gu, gv);
  OffsetMeasures const measures = bounds.with(cone);
  // A narrower cone can only help where the slab across its axis, with normals that do not turn at all, lies beyond
  // what is wanted. Where the boxes give no cone, as where a side collapses into a pole, the coefficients may.
  if (measures.bound > wanted || rounding.weight != 0) return measures;
  if (!(cone.sine < 1)) {
    std::optional<double> const bound = boundByCoefficients(bounds, points, p, q, moved, wanted);
    return bound ? OffsetMeasures{std::max(measures.bound, *bound), measures.extent} : measures;
  }
  std::optional<ProductAxis> const sums = productAxisOf(points, p, q);
  if (!sums) return measures;
  if (!(boundAcrossCone(bounds.along(cone.axis), Cone{cone.axis, 0}, reach, sides) > wanted)) return measures;
  Cone const products = coneOfProducts(points, p, q, moved, *sums);
  if (!(products.sine < cone.sine)) return measures;
  return {std::max(measures.bound, bounds.with(products).bound), measures.extent};
}

// With P = G / w, w taken positive, P · Pu = (P · Gu - |P|² wu) / w² and Pu = (Gu - P wu) / w, so that the weight
// cancels from their ratio: each of P, |P|², Gu and wu lies in the range of its control points or of the coefficients
// of its derivative, and the ranges bound the bracket below and the length of Gu - P wu above.
double BezierPatch::tangentBound(Hull const& box) const {
  if (!box.holdsSurface()) return 0;
  double const sign = _points[0][3] < 0 ? -1 : 1;
  // The Cartesian points are as uncertain as their weighted coordinates and their weights, over the least weight.
  PointRounding const rounding = pointRounding();
  double const placed = placedBy(rounding, box);
  Ranges position;
  for (int k = 0; k < 3; ++k) position[k] = Range{box.low(k), box.high(k)}.widened(placed);
  Range const squared{std::pow(std::max(0.0, box.lowerBound() - placed), 2), std::pow(box.upperBound() + placed, 2)};
  double bound = 0;
  for (int axis = 0; axis < 2; ++axis) {
    int const count = _counts[axis] - 1;
    if (count < 1) continue;
    int const di = axis == 0 ? 1 : 0;
    int const dj = 1 - di;
    std::array<Range, 4> slope;
    for (int i = 0; i + di < _counts[0]; ++i) {
      for (int j = 0; j + dj < _counts[1]; ++j) {
        Homogeneous<3> const& here = _points[indexOf(1, i, j)];
        Homogeneous<3> const& next = _points[indexOf(1, i + di, j + dj)];
        for (int c = 0; c < 4; ++c) slope[c].add(sign * count * (next[c] - here[c]));
      }
    }
    for (int c = 0; c < 4; ++c)
      slope[c] = slope[c].widened(2 * count * (c < 3 ? rounding.coordinate : rounding.weight));
    Range bracket = squared * Range{-slope[3].high, -slope[3].low};
    double size = squared.high * std::max(std::abs(slope[3].low), std::abs(slope[3].high));
    double speed = 0;
    for (int k = 0; k < 3; ++k) {
      bracket = bracket + position[k] * slope[k];
      size += std::max(std::abs(position[k].low), std::abs(position[k].high)) *
              std::max(std::abs(slope[k].low), std::abs(slope[k].high));
      Range const along = slope[k] - position[k] * slope[3];
      speed += std::pow(std::max(std::abs(along.low), std::abs(along.high)), 2);
    }
    // What the sums may have lost to rounding, generously.
    double const gap = std::max({bracket.low, -bracket.high, 0.0}) - 1e-9 * size;
    double const along = gap / std::sqrt(speed);
    if (gap > 0 && std::isfinite(along)) bound = std::max(bound, along);
  }
  return bound;
}

namespace {

double binomial(int n, int k) {
  double product = 1;
  for (int m = 0; m < k; ++m) product = product * (n - m) / (m + 1);
  return product;
}

/// Bounds on the derivatives of G = w (P - C) and of w of each order up to the third: the lengths of G's, the ranges of
/// their components along a direction, and the ranges of w's. Those of orders beyond the degrees vanish, though the
/// patch's own need not where it is rational.
struct HomogeneousBounds {
  std::array<std::array<double, 4>, 4> length{};
  std::array<std::array<Range, 4>, 4> along{};
  std::array<std::array<Range, 4>, 4> weight{};

  HomogeneousBounds() {
    for (auto& row : along) row.fill(Range{0, 0});
    for (auto& row : weight) row.fill(Range{0, 0});
  }
};

/// The bounds on the patch's own derivatives that Leibniz's rule gives from `homogeneous`, with the weights in
/// `weights`, P - C within `farthest` of the origin and its component along the direction in `along`.
BezierPatch::DerivativeBounds quotientBounds(HomogeneousBounds const& homogeneous, Range const& weights,
                                             double farthest, Range const& along) {
  auto const divided = [&](Range const& value) {
    return Range{value.low / (value.low < 0 ? weights.low : weights.high),
                 value.high / (value.high > 0 ? weights.low : weights.high)};
  };
  BezierPatch::DerivativeBounds result;
  result.length[0][0] = farthest * (1 + 1e-9);
  std::array<std::array<Range, 4>, 4> alongOf{};
  double const slack = 1e-9 * farthest;
  alongOf[0][0] = {along.low - slack, along.high + slack};
  for (int order = 1; order <= 3; ++order) {
    for (int a = 0; a <= order; ++a) {
      int const b = order - a;
      // The terms of the rule with a derivative of w.
      double rest = 0;
      Range restAlong{0, 0};
      for (int c = 0; c <= a; ++c) {
        for (int d = 0; d <= b; ++d) {
          if (c + d == 0) continue;
          double const times = binomial(a, c) * binomial(b, d);
          Range const& w = homogeneous.weight[c][d];
          rest += times * std::max(std::abs(w.low), std::abs(w.high)) * result.length[a - c][b - d];
          restAlong = restAlong + Range{times, times} * w * alongOf[a - c][b - d];
        }
      }
      result.length[a][b] = (homogeneous.length[a][b] + rest) / weights.low;
      alongOf[a][b] = divided(homogeneous.along[a][b] - restAlong);
      result.low[a][b] = alongOf[a][b].low;
      result.high[a][b] = alongOf[a][b].high;
    }
  }
  return result;
}

}  // namespace

Homogeneous<3> BezierPatch::differenceOf(int a, int b, int i, int j) const {
  Homogeneous<3> difference{};
  for (int k = 0; k <= a; ++k) {
    for (int l = 0; l <= b; ++l) {
      Homogeneous<3> const& point = _points[indexOf(1, i + k, j + l)];
      double const factor = ((a - k + b - l) % 2 == 0 ? 1 : -1) * binomial(a, k) * binomial(b, l);
      for (int c = 0; c < 4; ++c) difference[c] += point[c] * factor;
    }
  }
  return difference;
}

// With the origin moved to the patch's first corner C, each derivative of G = w (P - C) bounds its own through
// Leibniz's rule: the derivative D of P of an order is (D G - the sum over the lower orders E of D of their binomial
// factors times the derivative D/E of w times E P) / w, each of whose terms lies within the ranges of the Bernstein
// coefficients of its derivatives, and P - C within the box of the control points. So do their components along a
// direction, from the ranges of those components of the lower orders: near a foot, those of the first derivatives
// and of P - C along the normal are small.
std::optional<BezierPatch::DerivativeBounds> BezierPatch::derivativeBounds(KOVAPoint3D const& direction) const {
  int const p = _counts[0] - 1;
  int const q = _counts[1] - 1;
  double const sign = _points[0][3] < 0 ? -1 : 1;
  KOVAPoint3D const corner = cartesian(_points[0]);
  Range weights;
  Range along;
  double largest = 0;
  double farthest = 0;
  for (int k = 0; k < _points.size(); ++k) {
    weights.add(sign * _points[k][3]);
    largest = std::max(largest, KOVAPoint3D(_points[k][0], _points[k][1], _points[k][2]).Length());
    KOVAPoint3D const moved = cartesian(_points[k]) - corner;
    farthest = std::max(farthest, moved.Length());
    along.add(moved * direction);
  }
  if (!(weights.low > 0) || !std::isfinite(largest) || !std::isfinite(farthest) || !std::isfinite(weights.high))
    return std::nullopt;
  auto const falling = [](int degree, int order) {
    double product = 1;
    for (int k = 0; k < order; ++k) product *= degree - k;
    return product;
  };
  HomogeneousBounds bounds;
  for (int a = 0; a <= std::min(p, 3); ++a) {
    for (int b = 0; a + b <= 3 && b <= q; ++b) {
      if (a + b == 0) continue;
      double most = 0;
      Range component;
      Range weight;
      for (int i = 0; i + a <= p; ++i) {
        for (int j = 0; j + b <= q; ++j) {
          Homogeneous<3> const difference = differenceOf(a, b, i, j);
          KOVAPoint3D const moved =
              (KOVAPoint3D(difference[0], difference[1], difference[2]) - corner * difference[3]) * sign;
          most = std::max(most, moved.Length());
          component.add(moved * direction);
          weight.add(sign * difference[3]);
        }
      }
      // What the sums of up to 16 points may have lost to rounding, generously.
      double const factor = falling(p, a) * falling(q, b);
      double const rounding = factor * (1e-9 * most + 1e-14 * (largest + weights.high * corner.Length()));
      double const weightRounding = factor * 1e-14 * weights.high;
      bounds.length[a][b] = factor * most + rounding;
      bounds.along[a][b] = {factor * component.low - rounding, factor * component.high + rounding};
      bounds.weight[a][b] = {factor * weight.low - weightRounding, factor * weight.high + weightRounding};
    }
  }
  return quotientBounds(bounds, weights, farthest, along);
}

void BezierPatch::DerivativeBounds::narrowSecondAround(KOVAPoint2D const& at, std::array<KOVAPoint3D, 3> const& second,
                                                       KOVAPoint3D const& direction) {
  double const uFarthest = std::max(at[0], 1 - at[0]);
  double const vFarthest = std::max(at[1], 1 - at[1]);
  for (int k = 0; k < 3; ++k) {
    int const a = 2 - k;
    int const b = k;
    double const change = length[a + 1][b] * uFarthest + length[a][b + 1] * vFarthest;
    double const size = second[k].Length();
    // What the values at `at` and the products may have lost to rounding, generously.
    double const reach = change * (1 + 1e-9) + 1e-9 * size;
    double const along = second[k] * direction;
    if (!std::isfinite(reach + size + along)) continue;
    length[a][b] = std::min(length[a][b], size + reach);
    low[a][b] = std::max(low[a][b], along - reach);
    high[a][b] = std::min(high[a][b], along + reach);
  }
}

PointRounding BezierPatch::pointRounding() const {
  PointSizes sizes;
  for (int i = 0; i < _points.size(); ++i) sizes.add(_points[i]);
  return sizes.rounding(4 * (_counts[0] + _counts[1] - 1), _view.originSize());
}

double BezierPatch::placedBy(PointRounding const& rounding, Hull const& box) const {
  double leastWeight = std::numeric_limits<double>::infinity();
  for (int i = 0; i < _points.size(); ++i) leastWeight = std::min(leastWeight, std::abs(_points[i][3]));
  return (rounding.coordinate + rounding.weight * box.upperBound()) / leastWeight;
}

double BezierPatch::evaluationRounding(Hull const& box) const {
  PointSizes sizes;
  for (int i = 0; i < _points.size(); ++i) sizes.add(_points[i]);
  return placedBy(sizes.roundingBy(4 * std::numeric_limits<double>::epsilon(), _view.originSize()), box);
}

void BezierPatch::narrow(int axis, Stretch const& stretch) {
  auto const moveTowards = [&](int i, int neighbour, double ratio) {
    combine(axis, i, i, neighbour, [ratio](double here, double there) { return here + ratio * (there - here); });
  };
  double const* const knot = _net.knotsAlong(axis).flatKnots().data() + stretch.firstSpan;
  cutToBezier(_counts[axis] - 1, knot, stretch.low, stretch.high, moveTowards);
}

}  // namespace kova
