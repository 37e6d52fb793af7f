#include "surfaces/bspline/net_cell.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "support/cox_de_boor.h"
#include "support/nets.h"

using namespace kova;

namespace {

struct Shape {
  std::string name;
  int uDegree;
  int vDegree;
  std::function<KOVAPoint3D(double, double)> points;
  std::function<double(double, double)> weights;
};

KOVAPoint3D wavy(double s, double t) {
  return {3 * s + 0.4 * std::sin(7 * t), 2 * t + 0.3 * std::cos(5 * s), std::sin(4 * s) * std::cos(3 * t)};
}

/// Far from the origin, where the coordinates' own rounding weighs on the differences.
KOVAPoint3D farOff(double s, double t) { return wavy(s, t) * 0.01 + KOVAPoint3D(400, -250, 90); }

double alike(double, double) { return 1; }
double varied(double s, double t) { return 0.4 + 1.6 * std::pow(std::sin(3 * s + 2 * t), 2); }
/// From a twentieth to five: the derivatives of the weights dwarf those of the points.
double wide(double s, double t) { return 0.05 + 5 * std::pow(std::sin(2 * s - 3 * t), 2); }

/// A cell of a random part of a random span each way.
Cell randomCellWithinASpan(KOVABSplineNetDef3D const& net, std::mt19937& random) {
  std::uniform_real_distribution<double> share(0, 1);
  Cell cell;
  std::array<Gk_Partition const*, 2> const knots{&net.uKnots(), &net.vKnots()};
  for (int axis = 0; axis < 2; ++axis) {
    Stretch const whole = Stretch::of(*knots[axis]);
    int const span = whole.firstSpan + static_cast<int>(share(random) * whole.spanCount()) % whole.spanCount();
    Stretch stretch = Stretch::of(*knots[axis], span, span);
    double const a = stretch.low + share(random) * (stretch.high - stretch.low);
    double const b = stretch.low + share(random) * (stretch.high - stretch.low);
    stretch.low = std::min(a, b);
    stretch.high = std::max(a, b);
    cell[axis] = stretch;
  }
  return cell;
}

/// The random draws of a test: shares of 0 to 1, and vectors of normal deviates.
class Draws {
 public:
  explicit Draws(unsigned seed) : _random(seed) {}
  double share() { return _share(_random); }
  KOVAPoint3D gaussian() {
    double const x = _gauss(_random);
    double const y = _gauss(_random);
    return {x, y, _gauss(_random)};
  }
  Cell cellWithinASpan(KOVABSplineNetDef3D const& net) { return randomCellWithinASpan(net, _random); }

 private:
  std::mt19937 _random;
  std::uniform_real_distribution<double> _share{0, 1};
  std::normal_distribution<double> _gauss;
};

/// Calls `body(net, cell, round, draws)` for `rounds` random cells within a span of the net of each of `shapes`, of
/// three spans by two, under the shape's name.
template <std::size_t count, class Body>
void forEachRandomCellOf(Shape const (&shapes)[count], unsigned seed, int rounds, Body const& body) {
  Draws draws(seed);
  for (Shape const& shape : shapes) {
    SCOPED_TRACE(shape.name);
    KOVABSplineNetDef3D const net = netOf(even(shape.uDegree, 3), even(shape.vDegree, 2), shape.points, shape.weights);
    for (int round = 0; round < rounds; ++round) body(net, draws.cellWithinASpan(net), round, draws);
  }
}

/// A target near the offset of a cell of a net by a random reach, on the side of its normal in even rounds and on the
/// other in odd ones, on either side of the offset or beyond the net, and the view from it along the frame at the
/// cell's middle; its v derivative is turned over where `isMirrored`, which mirrors the view.
struct OffsetTarget {
  double reach;
  double e;  ///< The reach, with the side.
  KOVAPoint3D target;
  View view;
};
OffsetTarget offsetTargetOver(KOVABSplineNetDef3D const& net, Cell const& cell, int round, Draws& draws, double spread,
                              bool isMirrored) {
  KOVAPoint2D const middle(cell[0].middle(), cell[1].middle());
  oracle::Quotients const there = oracle::cartesian(net, middle, 1);
  KOVAPoint3D const normal = cross(there.derivatives.elem(1, 0), there.derivatives.elem(0, 1)).Normalize();
  double const reach = 0.05 + 0.3 * draws.share();
  double const e = round % 2 == 0 ? reach : -reach;
  KOVAPoint3D const target =
      there.derivatives.elem(0, 0) + normal * (e * 2 * draws.share() - e / 2) + draws.gaussian() * spread;
  KOVAPoint3D const dv = there.derivatives.elem(0, 1) * (isMirrored ? -1 : 1);
  return {reach, e, target, View(target, Gk_Flat3(there.derivatives.elem(0, 0), there.derivatives.elem(1, 0), dv))};
}

/// The nearest to `target` of the points P + e N of the cell on a grid of `count` steps each way, N the unit normal;
/// the first line of the grid along u lies `inset` inside the cell.
double nearestOffsetPoint(KOVABSplineNetDef3D const& net, Cell const& cell, double e, KOVAPoint3D const& target,
                          int count, double inset = 0) {
  double nearest = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= count; ++i) {
    for (int j = 0; j <= count; ++j) {
      double const u = i == 0 ? cell[0].low + inset : cell[0].low + (cell[0].high - cell[0].low) * i / count;
      KOVAPoint2D const uv(u, cell[1].low + (cell[1].high - cell[1].low) * j / count);
      oracle::Quotients const exact = oracle::cartesian(net, uv, 1);
      KOVAPoint3D const unit = cross(exact.derivatives.elem(1, 0), exact.derivatives.elem(0, 1)).Normalize();
      nearest = std::min(nearest, (exact.derivatives.elem(0, 0) + unit * e).DistanceTo(target));
    }
  }
  return nearest;
}

}  // namespace

// Every derivative of the patch of a cell, up to the third order, lies within the bounds that its control points set,
// and so does its component along a direction; they hold on rational patches too, whose weights vary. So do the second
// derivatives within the bounds narrowed round their values at a point of the cell, which are nearer where the
// weights vary widely.
TEST(BezierPatch, BoundsTheDerivativesOfItsCellUpToTheThirdOrder) {
  Shape const shapes[] = {{"bicubic", 3, 3, wavy, alike},
                          {"quadratic by quintic", 2, 5, wavy, alike},
                          {"rational bicubic", 3, 3, wavy, varied},
                          {"rational biquadratic", 2, 2, wavy, varied},
                          {"far off, rational", 4, 3, farOff, varied},
                          {"rational, weights far from 1", 3, 4, wavy, wide}};
  forEachRandomCellOf(shapes, 7, 20, [](KOVABSplineNetDef3D const& net, Cell const& cell, int, Draws& draws) {
    KOVAPoint3D const direction = draws.gaussian().Normalize();
    BezierPatch patch(net);
    patch.extract(cell, View());
    std::optional<BezierPatch::DerivativeBounds> const bounds = patch.derivativeBounds(direction);
    ASSERT_TRUE(bounds);
    double const uStep = cell[0].high - cell[0].low;
    double const vStep = cell[1].high - cell[1].low;
    // In the patch's own parameters over the unit square.
    auto const scaled = [&](oracle::Quotients const& exact, int a, int b) {
      return exact.derivatives.elem(a, b) * (std::pow(uStep, a) * std::pow(vStep, b));
    };
    double const atU = draws.share();
    KOVAPoint2D const at(atU, draws.share());
    oracle::Quotients const atExact =
        oracle::cartesian(net, {cell[0].low + uStep * at[0], cell[1].low + vStep * at[1]}, 2);
    BezierPatch::DerivativeBounds narrowed = *bounds;
    narrowed.narrowSecondAround(at, {scaled(atExact, 2, 0), scaled(atExact, 1, 1), scaled(atExact, 0, 2)}, direction);
    std::array<BezierPatch::DerivativeBounds const*, 2> const both{&*bounds, &narrowed};
    KOVAPoint3D const corner = oracle::point(net, {cell[0].low, cell[1].low});
    for (int i = 0; i <= 6; ++i) {
      for (int j = 0; j <= 6; ++j) {
        KOVAPoint2D const uv(cell[0].low + uStep * i / 6, cell[1].low + vStep * j / 6);
        oracle::Quotients const exact = oracle::cartesian(net, uv, 3);
        EXPECT_LE((exact.derivatives.elem(0, 0) - corner).Length(), bounds->length[0][0] * (1 + 1e-9) + 1e-12);
        for (BezierPatch::DerivativeBounds const* tested : both) {
          for (int a = 0; a <= 3; ++a) {
            for (int b = 0; a + b <= 3; ++b) {
              if (a + b == 0) continue;
              KOVAPoint3D const derivative = scaled(exact, a, b);
              double const rounding = 1e-9 * (tested->length[a][b] + 1);
              EXPECT_LE(derivative.Length(), tested->length[a][b] + rounding) << a << b << " at " << i << j;
              EXPECT_GE(derivative * direction, tested->low[a][b] - rounding) << a << b << " at " << i << j;
              EXPECT_LE(derivative * direction, tested->high[a][b] + rounding) << a << b << " at " << i << j;
            }
          }
        }
      }
    }
  });
}

// A patch whose weights change sign has no such bounds.
TEST(BezierPatch, HasNoDerivativeBoundsWhereItsWeightsChangeSign) {
  KOVABSplineNetDef3D const net =
      netOf(even(2, 1), even(2, 1), wavy, [](double s, double t) { return s + t < 0.5 ? -1.0 : 1.0; });
  BezierPatch patch(net);
  patch.extract({Stretch::of(net.uKnots()), Stretch::of(net.vKnots())}, View());
  EXPECT_FALSE(patch.derivativeBounds({0, 0, 1}));
}

/// A net a ten-millionth across, at coordinates of 2, as the fuzzer makes them: its points are 2 + k 1e-8, and so are
/// known to some 1e-8 of its size.
KOVABSplineNetDef3D netOfTinySteps() {
  static constexpr std::array<std::array<double, 6>, 6> rows{{{0, 0, 5, 5, 0, 10},
                                                              {1, 0, 6, 4, 1, 10},
                                                              {2, 0, 7, 3, 2, 10},
                                                              {3, 0, 8, 2, 3, 10},
                                                              {4, 0, 9, 1, 4, 10},
                                                              {5, 0, 10, 0, 5, 10}}};
  KOVAPolygonNetWeight3D net;
  for (auto const& row : rows) {
    KOVAPolygonWeight3D points;
    for (int j = 0; j < 2; ++j)
      points.add({KOVAPoint3D(2 + row[3 * j] * 1e-8, 2 + row[3 * j + 1] * 1e-8, 2 + row[3 * j + 2] * 1e-8), 1, true});
    net.add(points);
  }
  return {Gk_Partition(5, {{0, 5}, {0.75, 5}}, Gk_Def::FuzzKnot),
          Gk_Partition(1, {{-0.1, 1}, {0.05, 1}}, Gk_Def::FuzzKnot), net, false, false};
}

// Over the tiny net, offset by 4.52, the part of the target's distance along the tangent plane vanishes at the point
// of the offset that is the target, and the offset's distance with it. So must their bounds over every cell that holds
// it, however small, though the differences of its control points are all but rounding there.
TEST(BezierPatch, BoundsATinyPatchFarFromTheTargetNoHigherThanItsPoints) {
  KOVABSplineNetDef3D const net = netOfTinySteps();
  double const reach = 4.52;
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), reach);
  KOVAPoint2D const uv(0.33235294117647057, -0.033529411764705884);
  KOVAPoint3D const target = offset.eval(uv, nullptr);
  // As the search looks at it, from a foot nearby.
  Gk_Flat3 frame(2);
  offset.eval(KOVAPoint2D(0.33233642578125172, -0.033532714843504556), &frame);
  View const view(target, frame);
  Cell cell{Stretch::of(net.uKnots()), Stretch::of(net.vKnots())};
  BezierPatch patch(net);
  for (int level = 0; level < 44; ++level) {
    patch.extract(cell, view);
    Hull const hull = patch.measures().hull;
    EXPECT_LE(patch.tangentBound(hull), 1e-9) << "level " << level;
    EXPECT_LE(patch.offsetBound(hull, reach, view.seen(OffsetSide::Along)).bound, 1e-9) << "level " << level;
    int const axis = level % 2;
    std::array<Stretch, 2> const halves = cell[axis].halves(net.knotsAlong(axis));
    cell[axis] = halves[uv[axis] <= halves[0].high ? 0 : 1];
  }
}

// Over a small patch whose offset lies far out, a target a little off the offset is proved to lie off it: across the
// axis of the normals, the offset is as thick as the patch bends, with the square of its size, and as the reach times
// the square of the normals' turn.
TEST(BezierPatch, ProvesATargetOffTheOffsetOfASmallPatchWithTheSquareOfItsSize) {
  KOVABSplineNetDef3D const net = netOf(even(3, 3), even(3, 2), wavy, alike);
  double const reach = 2;
  double const height = 1e-3;
  for (int level : {5, 6, 7}) {
    SCOPED_TRACE(level);
    double const size = std::ldexp(1.0, -level);
    Cell cell{Stretch::of(net.uKnots(), 1, 1), Stretch::of(net.vKnots(), 0, 0)};
    for (int axis = 0; axis < 2; ++axis) {
      double const middle = cell[axis].middle();
      double const half = (cell[axis].high - cell[axis].low) * size / 2;
      cell[axis].low = middle - half;
      cell[axis].high = middle + half;
    }
    KOVAPoint2D const middle(cell[0].middle(), cell[1].middle());
    oracle::Quotients const there = oracle::cartesian(net, middle, 1);
    KOVAPoint3D const normal = cross(there.derivatives.elem(1, 0), there.derivatives.elem(0, 1)).Normalize();
    KOVAPoint3D const target = there.derivatives.elem(0, 0) + normal * (reach - height);
    View const view(target,
                    Gk_Flat3(there.derivatives.elem(0, 0), there.derivatives.elem(1, 0), there.derivatives.elem(0, 1)));
    BezierPatch patch(net);
    patch.extract(cell, view);
    Hull const hull = patch.measures().hull;
    OffsetSide const side = view.seen(OffsetSide::Along);
    EXPECT_GT(patch.offsetBound(hull, reach, side, height / 4).bound, height / 4);
  }
}

// The points P + e N of a patch, N its unit normal of Pu × Pv, lie no nearer to the origin of a view than the bound for
// their side, whatever the signs of the weights and the handedness of the view; and that bound is no weaker than the
// one for either side. Over a plane seen from beneath, with the offset above it, it is the distance to the offset.
TEST(BezierPatch, BoundsItsOffsetOnTheSideThatItLies) {
  auto const negative = [](double s, double t) { return -varied(s, t); };
  Shape const shapes[] = {{"bicubic", 3, 3, wavy, alike},
                          {"rational biquadratic", 2, 2, wavy, varied},
                          {"negative weights", 2, 3, wavy, negative}};
  forEachRandomCellOf(shapes, 11, 24, [](KOVABSplineNetDef3D const& net, Cell const& cell, int round, Draws& draws) {
    // Its y axis follows the v derivative of the frame, and so a frame with the opposite one mirrors the view.
    auto const [reach, e, target, view] = offsetTargetOver(net, cell, round, draws, 0.05, round % 4 >= 2);
    BezierPatch patch(net);
    patch.extract(cell, view);
    Hull const hull = patch.measures().hull;
    OffsetSide const side = view.seen(e > 0 ? OffsetSide::Along : OffsetSide::Against);
    double const bound = patch.offsetBound(hull, reach, side).bound;
    EXPECT_GE(bound, patch.offsetBound(hull, reach, OffsetSide::Either).bound);
    double const nearest = nearestOffsetPoint(net, cell, e, target, 8);
    EXPECT_LE(bound, nearest * (1 + 1e-9) + 1e-12) << "round " << round;
    // Where a bound beyond the first is wanted, the cone of the products of the derivatives' coefficients may serve.
    for (double const wanted : {0.0, nearest / 2, 0.9 * nearest, nearest})
      EXPECT_LE(patch.offsetBound(hull, reach, side, wanted).bound, nearest * (1 + 1e-9) + 1e-12)
          << "round " << round << ", wanted " << wanted;
  });
  // A plane z = 0, whose normal is +z, seen from beneath.
  KOVABSplineNetDef3D const plane = netOf(
      even(2, 1), even(2, 1), [](double s, double t) { return KOVAPoint3D(s, t, 0); }, alike);
  View const fromBeneath(KOVAPoint3D(0.5, 0.5, -0.3),
                         Gk_Flat3(KOVAPoint3D(0.5, 0.5, 0), KOVAPoint3D(1, 0, 0), KOVAPoint3D(0, 1, 0)));
  BezierPatch patch(plane);
  patch.extract({Stretch::of(plane.uKnots()), Stretch::of(plane.vKnots())}, fromBeneath);
  Hull const hull = patch.measures().hull;
  EXPECT_NEAR(patch.offsetBound(hull, 0.2, fromBeneath.seen(OffsetSide::Along)).bound, 0.5, 1e-9);
  EXPECT_NEAR(patch.offsetBound(hull, 0.2, fromBeneath.seen(OffsetSide::Against)).bound, 0.1, 1e-9);
  EXPECT_NEAR(patch.offsetBound(hull, 0.2, OffsetSide::Either).bound, 0.1, 1e-9);
}

// Next to a side that collapses into one point, as at a pole, the boxes of the derivatives give no cone of the
// normals, and the coefficients of Pu × Pv do: the points P + e N of a cell there, with the limits of the normals
// on that side, and the point itself, lie no nearer to the origin of a view than the bound, whatever is wanted. Over
// a flat fan, a target between the plane and its offset is proved to lie as far from the offset as it does.
TEST(BezierPatch, BoundsItsOffsetNextToASideThatCollapsesIntoAPoint) {
  auto const dome = [](double s, double t) {
    return KOVAPoint3D(s * std::cos(2 * t), s * std::sin(2 * t), 0.5 - 0.3 * s * s + 0.1 * s * std::sin(5 * t));
  };
  auto const fan = [](double s, double t) { return KOVAPoint3D(s * std::cos(t), s * std::sin(t), 0); };
  Shape const shapes[] = {{"dome", 3, 3, dome, alike}, {"fan", 3, 2, fan, alike}};
  Draws draws(23);
  for (Shape const& shape : shapes) {
    SCOPED_TRACE(shape.name);
    KOVABSplineNetDef3D const net = netOf(even(shape.uDegree, 3), even(shape.vDegree, 2), shape.points, alike);
    for (int round = 0; round < 24; ++round) {
      Cell cell = draws.cellWithinASpan(net);
      cell[0] = Stretch::of(net.uKnots(), 0, 0);
      cell[0].high *= 0.05 + 0.95 * draws.share();
      auto const [reach, e, target, view] = offsetTargetOver(net, cell, round, draws, 0.02, false);
      BezierPatch patch(net);
      patch.extract(cell, view);
      Hull const hull = patch.measures().hull;
      OffsetSide const side = view.seen(e > 0 ? OffsetSide::Along : OffsetSide::Against);
      // The side u = 0 is one point; the normals there are the limits of those beside it.
      KOVAPoint2D const onSide(cell[0].low, cell[1].middle());
      double const nearest = std::min(oracle::cartesian(net, onSide, 0).derivatives.elem(0, 0).DistanceTo(target),
                                      nearestOffsetPoint(net, cell, e, target, 16, 1e-9));
      for (OffsetSide const sides : {side, OffsetSide::Either})
        for (double const wanted : {0.0, nearest / 2, 0.9 * nearest, nearest})
          EXPECT_LE(patch.offsetBound(hull, reach, sides, wanted).bound, nearest * (1 + 1e-9) + 1e-12)
              << "round " << round << ", wanted " << wanted;
    }
  }
  // A target between the fan z = 0 and its offset by 0.2 along +z, and one beyond the offset.
  KOVABSplineNetDef3D const net = netOf(even(3, 1), even(2, 1), fan, alike);
  Cell const whole{Stretch::of(net.uKnots()), Stretch::of(net.vKnots())};
  for (double const height : {0.05, 0.35}) {
    KOVAPoint3D const target(0.4, 0.3, height);
    View const view(target, Gk_Flat3(KOVAPoint3D(0.4, 0.3, 0), KOVAPoint3D(1, 0, 0), KOVAPoint3D(0, 1, 0)));
    BezierPatch patch(net);
    patch.extract(whole, view);
    Hull const hull = patch.measures().hull;
    double const apart = std::abs(height - 0.2);
    EXPECT_GT(patch.offsetBound(hull, 0.2, OffsetSide::Either, apart - 1e-4).bound, apart - 1e-4) << height;
    EXPECT_LE(patch.offsetBound(hull, 0.2, OffsetSide::Either, apart - 1e-4).bound, apart) << height;
  }
}
