#include "surfaces/bspline/net_cell.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "kova/surfaces/bspline/gk_bssurface.h"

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
  std::mt19937 random(7);
  std::uniform_real_distribution<double> share(0, 1);
  std::normal_distribution<double> gauss;
  for (Shape const& shape : shapes) {
    SCOPED_TRACE(shape.name);
    KOVABSplineNetDef3D const net = netOf(even(shape.uDegree, 3), even(shape.vDegree, 2), shape.points, shape.weights);
    for (int round = 0; round < 20; ++round) {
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
      KOVAPoint3D const direction = KOVAPoint3D(gauss(random), gauss(random), gauss(random)).Normalize();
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
      KOVAPoint2D const at(share(random), share(random));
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
    }
  }
}

// A patch whose weights change sign has no such bounds.
TEST(BezierPatch, HasNoDerivativeBoundsWhereItsWeightsChangeSign) {
  KOVABSplineNetDef3D const net =
      netOf(even(2, 1), even(2, 1), wavy, [](double s, double t) { return s + t < 0.5 ? -1.0 : 1.0; });
  BezierPatch patch(net);
  patch.extract({Stretch::of(net.uKnots()), Stretch::of(net.vKnots())}, View());
  EXPECT_FALSE(patch.derivativeBounds({0, 0, 1}));
}

namespace {

/// A dome whose side t = 0 collapses to the pole (1.5, -0.2, 0.3), but for `spread`: four fifths of a turn round it
/// in s, and so with no seam.
KOVAPoint3D dome(double s, double t, double spread) {
  double const turn = 1.6 * M_PI * s;
  KOVAPoint3D const off =
      t == 0 ? KOVAPoint3D(std::sin(7 * s), std::cos(4 * s), std::sin(9 * s)) * spread : KOVAPoint3D();
  return KOVAPoint3D(1.5, -0.2, 0.3) + off +
         KOVAPoint3D(2 * t * std::cos(turn), 2 * t * std::sin(turn), -2 * t * t + 0.3 * t * std::sin(5 * s));
}

}  // namespace

// Next to a pole no point of the offset within a cell comes nearer than the bound: neither those off the side, whose
// normals the cone holds, nor those on it, which have the limit of the normals. The bound gives up some cells that
// the bound for a patch without a pole, whose cone there is the whole sphere, cannot; so it holds with a cone that
// narrows. The pole lies on each side in turn, and the weights vary along it in the rational cases; where the side's
// points spread a little, the normals next to it turn, and the bound holds as near to it as they are taken from the
// derivatives.
TEST(BezierPatch, BoundsTheOffsetOfACellNextToAPole) {
  struct Case {
    std::string name;
    int axis;
    bool atEnd;
    std::function<double(double, double)> weights;
    double spread = 0;
    bool narrows = true;
  };
  // Weights that change much along the pole and across it.
  auto const steep = [](double s, double t) { return 0.1 + 6 * s * s + 3 * t; };
  Case const cases[] = {{"v start", 1, false, alike},
                        {"v start, rational", 1, false, varied},
                        {"v start, steeply rational", 1, false, steep},
                        {"v end", 1, true, alike},
                        {"u start, rational", 0, false, varied},
                        {"u end", 0, true, alike},
                        {"v start, spread", 1, false, alike, 1e-13},
                        {"u end, spread, rational", 0, true, varied, 1e-13},
                        {"v start, spread wide", 1, false, alike, 1e-9, false}};
  constexpr double reach = 1.2;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> share(0, 1);
  std::normal_distribution<double> gauss;
  for (Case const& each : cases) {
    SCOPED_TRACE(each.name);
    // The dome, along a and across b, with its pole where the case wants it.
    auto const shape = [&](double a, double b) { return dome(a, each.atEnd ? 1 - b : b, each.spread); };
    auto const weight = [&](double a, double b) { return each.weights(a, each.atEnd ? 1 - b : b); };
    KOVABSplineNetDef3D const net = each.axis == 1
                                        ? netOf(even(3, 3), even(3, 2), shape, weight)
                                        : netOf(
                                              even(3, 2), even(3, 3), [&](double s, double t) { return shape(t, s); },
                                              [&](double s, double t) { return weight(t, s); });
    Gk_BSSurface3 const surface(net.Copy());
    int narrower = 0;
    for (int round = 0; round < 100; ++round) {
      Cell cell;
      std::array<Gk_Partition const*, 2> const knots{&net.uKnots(), &net.vKnots()};
      for (int axis = 0; axis < 2; ++axis) {
        Stretch const whole = Stretch::of(*knots[axis]);
        bool const isAcross = axis == each.axis;
        int span = whole.firstSpan + static_cast<int>(share(random) * whole.spanCount()) % whole.spanCount();
        if (isAcross) span = each.atEnd ? whole.lastSpan : whole.firstSpan;
        Stretch stretch = Stretch::of(*knots[axis], span, span);
        double const length = (stretch.high - stretch.low) * std::pow(0.5, static_cast<int>(share(random) * 6));
        double const start = stretch.low + share(random) * (stretch.high - stretch.low - length);
        stretch.low = isAcross && each.atEnd ? stretch.high - length : isAcross ? stretch.low : start;
        stretch.high = stretch.low + length;
        cell[axis] = stretch;
      }
      // A target about the offset's distance from a point of the cell, which the view looks from.
      Gk_Flat3 start(2);
      KOVAPoint3D const near = surface.eval({cell[0].middle(), cell[1].middle()}, &start);
      KOVAPoint3D const away(gauss(random), gauss(random), gauss(random));
      KOVAPoint3D const target = near + away.Normalize() * (reach * (0.5 + share(random)));
      View const view(target, start);
      BezierPatch patch(net);
      patch.extract(cell, view);
      Hull const hull = patch.measures().hull;
      // As the search takes it: a quarter of the parameters' tolerance, within which the evaluation takes the limit.
      double const across = cell[each.axis].high - cell[each.axis].low;
      double const limitShare = Gk_Def::FuzzKnot / (4 * across);
      OffsetMeasures const bound = patch.poleOffsetBound(hull, reach, each.axis, each.atEnd, limitShare);
      if (bound.bound > patch.offsetBound(hull, reach).bound + 1e-3) ++narrower;
      // Steps of a sixth, one next to each side, and some about the tolerance from the pole.
      double const zone = Gk_Def::FuzzKnot / across;
      std::array<double, 13> const steps{0,       zone / 2, 2 * zone, 10 * zone, 1e-6, 1.0 / 6, 2.0 / 6,
                                         3.0 / 6, 4.0 / 6,  5.0 / 6,  1 - 1e-6,  1,    1 - zone};
      for (double const i : steps) {
        for (double const j : steps) {
          std::array<double, 2> const share{i, j};
          std::array<double, 2> along{};
          // From the pole's side.
          for (int axis = 0; axis < 2; ++axis)
            along[axis] = axis == each.axis && each.atEnd ? 1 - share[axis] : share[axis];
          KOVAPoint2D const uv(cell[0].low + (cell[0].high - cell[0].low) * along[0],
                               cell[1].low + (cell[1].high - cell[1].low) * along[1]);
          Gk_Flat3 frame(2);
          KOVAPoint3D const point = surface.eval(uv, &frame);
          if (!frame.hasNormal()) continue;
          for (double const side : {-reach, reach}) {
            KOVAPoint3D const offset = point + frame.normal() * side;
            EXPECT_GE(offset.DistanceTo(target), bound.bound - 1e-9)
                << "at " << i << ", " << j << " in round " << round;
          }
        }
      }
    }
    if (each.narrows) {
      EXPECT_GE(narrower, 10);
    }
  }
}
