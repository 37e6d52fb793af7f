#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "support/allocations.h"
#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/nets.h"
#include "support/points.h"
#include "support/sample_surfaces.h"
#include "support/stack.h"
#include "support/surface_checks.h"

namespace {

/// The nearest point of a surface's rectangle to a target: the surface sampled densely, and the nearest samples that
/// are least among their neighbours refined by Gauss-Newton steps that only ever go downhill. It needs only the points
/// and first derivatives of the surface, which an offset has true.
class DenseNearest {
 public:
  /// Samples at `us` and `vs`, each in increasing order.
  DenseNearest(Gk_BaseSurface3 const& surface, std::vector<double> us, std::vector<double> vs)
      : _surface(surface), _us(std::move(us)), _vs(std::move(vs)) {
    for (double const u : _us)
      for (double const v : _vs) _samples.push_back(surface.eval({u, v}, nullptr));
  }

  /// `perSpan` samples in each span between the `breaks` each way, and the breaks.
  static std::vector<double> samplesBetween(std::vector<double> const& breaks, int perSpan) {
    std::vector<double> samples;
    for (size_t k = 0; k + 1 < breaks.size(); ++k)
      for (int i = 0; i < perSpan; ++i) samples.push_back(breaks[k] + (breaks[k + 1] - breaks[k]) * i / perSpan);
    samples.push_back(breaks.back());
    return samples;
  }

  double operator()(KOVAPoint3D const& target, int starts = 6) const {
    int const nu = static_cast<int>(_us.size());
    int const nv = static_cast<int>(_vs.size());
    auto const gap = [&](int i, int j) { return _samples[i * nv + j].DistanceTo(target); };
    std::vector<std::pair<double, int>> minima;
    int nearest = 0;
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j) {
        double const here = gap(i, j);
        if (here < gap(nearest / nv, nearest % nv)) nearest = i * nv + j;
        bool isLeast = true;
        for (int di = -1; di <= 1 && isLeast; ++di)
          for (int dj = -1; dj <= 1 && isLeast; ++dj)
            if (int const a = i + di, b = j + dj; (di || dj) && a >= 0 && a < nu && b >= 0 && b < nv)
              isLeast = here <= gap(a, b);
        if (isLeast) minima.push_back({here, i * nv + j});
      }
    std::sort(minima.begin(), minima.end());
    minima.resize(std::min<size_t>(minima.size(), starts));
    minima.push_back({0, nearest});
    double best = std::numeric_limits<double>::infinity();
    for (auto const& [_, index] : minima) best = std::min(best, refine(target, {_us[index / nv], _vs[index % nv]}));
    return best;
  }

 private:
  double refine(KOVAPoint3D const& target, KOVAPoint2D uv) const {
    Gk_Span const span(Gk_Domain(_us.front(), _us.back()), Gk_Domain(_vs.front(), _vs.back()));
    Gk_Flat3 frame(2);
    double distance = _surface.eval(uv, &frame).DistanceTo(target);
    for (int step = 0; step < 60; ++step) {
      KOVAPoint3D const gap = frame.elem(0, 0) - target;
      KOVAPoint3D const du = frame.elem(1, 0);
      KOVAPoint3D const dv = frame.elem(0, 1);
      double const a = du * du, b = du * dv, c = dv * dv;
      double const det = a * c - b * b;
      if (!(std::abs(det) > 0)) break;
      KOVAPoint2D const move((b * (gap * dv) - c * (gap * du)) / det, (b * (gap * du) - a * (gap * dv)) / det);
      bool isBetter = false;
      for (double share = 1; share > 1e-6 && !isBetter; share /= 2) {
        KOVAPoint2D const next = span.stick(KOVAPoint2D(uv[0] + share * move[0], uv[1] + share * move[1]));
        Gk_Flat3 trial(2);
        double const there = _surface.eval(next, &trial).DistanceTo(target);
        if (there < distance) {
          isBetter = distance - there > 1e-15 * (1 + distance);
          uv = next;
          frame = trial;
          distance = there;
        }
      }
      if (!isBetter) break;
    }
    return distance;
  }

  Gk_BaseSurface3 const& _surface;
  std::vector<double> _us, _vs;
  std::vector<KOVAPoint3D> _samples;
};

KOVAPoint3D randomDirection(std::mt19937& random) {
  std::normal_distribution<double> normal;
  KOVAPoint3D direction(normal(random), normal(random), normal(random));
  return direction.Normalize();
}

/// A hairpin: two flat sheets 0.2 apart, joined by a tight bend, and drawn out along y. An offset by more than 0.1
/// inwards folds at the bend and passes beyond the other sheet, which then lies nearer to its points than the sheet
/// that they belong to.
KOVABSplineNetDef3D hairpin() {
  std::array<std::array<double, 2>, 5> const profile{{{3, 0.1}, {0, 0.1}, {-0.15, 0}, {0, -0.1}, {3, -0.1}}};
  std::vector<double> coordinates;
  for (auto const& [x, z] : profile)
    for (double const y : {0.0, 2.0}) coordinates.insert(coordinates.end(), {x, y, z});
  std::vector<double> const weights(10, 1.0);
  std::array<double, 4> const uKnots{0, 1, 2, 3};
  std::array<int, 4> const uMultiplicities{2, 1, 1, 2};
  std::array<double, 2> const vKnots{0, 1};
  std::array<int, 2> const vMultiplicities{1, 1};
  return {2,
          1,
          5,
          2,
          coordinates.data(),
          weights.data(),
          4,
          uKnots.data(),
          uMultiplicities.data(),
          2,
          vKnots.data(),
          vMultiplicities.data(),
          false,
          false,
          false};
}

TEST(OffsetInversion, FindsItsOwnPointsWhereTheReferenceFoldsBack) {
  for (Wrapping const& wrapping : wrappings()) {
    for (double const distance : {0.5, -0.5, 0.15, -0.15}) {
      SCOPED_TRACE(testing::Message() << wrapping << " " << distance);
      Gk_BaseSurface3Handle const surface = new Gk_BSSurface3(hairpin());
      Gk_OffsetSurface3 const offset(Gk_OffsetSurface3Def(wrapping.around(surface), distance));
      Gk_Flat3 frame(3);
      for (KOVAPoint2D const& uv : gridOver(wrapping.image(hairpin().span()), 7)) {
        KOVAPoint3D const point = offset.eval(uv, nullptr);
        KOVAPoint2D found;
        EXPECT_EQ(allocationsOf([&] { found = offset.invert(point, &frame); }), 0);
        EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos)) << uv << " gives " << found;
        EXPECT_THAT(frame.elem(0, 0), IsNear(offset.eval(found, nullptr), 1e-12));
      }
    }
  }
}

/// A reference that is a speck, less than 1e-7 across, but rational with weights from 8 to 29, and so with normals
/// that turn over all of it: an offset far from it is spread over a sphere of radius |d| round it.
KOVABSplineNetDef3D speck() {
  std::vector<std::pair<KOVAPoint3D, double>> const points = {
      {{5.5055055055055057e-08, 1.121121121121121e-08, 8.9089089089089089e-08}, 12.089089089089089},
      {{5.5055055055055057e-08, 1.121121121121121e-08, 8.9089089089089089e-08}, 12.089089089089089},
      {{9.9499499499499491e-08, 3.2732732732732733e-08, 8.758758758758759e-08}, 28.780780780780781},
      {{1.3913913913913913e-08, 6.1161161161161163e-08, 9.6296296296296287e-08}, 7.7927927927927927},
      {{5.8758758758758753e-08, 5.7057057057057053e-08, 8.8788788788788765e-08}, 23.497497497497495},
      {{6.2962962962962959e-08, 9.9799799799799815e-08, 8.5885885885885884e-08}, 21.146146146146148},
      {{5.4254254254254249e-08, 6.6366366366366371e-08, 5.3253253253253248e-08}, 19.752752752752752},
      {{7.3573573573573569e-08, 3.4434434434434432e-08, 3.2432432432432436e-08}, 24.977977977977979}};
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < 4; ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < 2; ++j) row.add({points[2 * i + j].first, points[2 * i + j].second, true});
    rows.add(row);
  }
  Gk_Partition const u(3, {{-1, 3}, {0.5, 1}, {1.5, 2}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(1, {{-0.1, 1}, {0.05, 1}}, Gk_Def::FuzzKnot);
  return {u, v, rows, false, false};
}

/// Over a speck of the reference, the offset's points still lie far apart, and a search that takes a tiny patch of
/// the reference for a point of the offset loses them.
TEST(OffsetInversion, FindsItsOwnPointsOverASpeck) {
  KOVABSplineNetDef3D const net = speck();
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), 3.8);
  std::vector<KOVAPoint2D> uvs = gridOver(net.span(), 7);
  uvs.push_back({-0.41764705882352948, -0.1});
  for (KOVAPoint2D const& uv : uvs) {
    KOVAPoint3D const point = offset.eval(uv, nullptr);
    KOVAPoint2D const found = offset.invert(point, nullptr);
    EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos)) << uv << " gives " << found;
  }
}

/// An offset of an offset is the offset of the innermost net by the sum of the distances, and answers as that does.
TEST(OffsetInversion, AnswersForAnOffsetOfAnOffsetAsForTheOffsetOfItsNet) {
  KOVABSplineNetDef3D const net = hairpin();
  std::mt19937 random(9);
  for (Wrapping const& wrapping : wrappings()) {
    for (auto const& [first, second] : {std::pair(0.3, 0.2), std::pair(-0.05, -0.1), std::pair(0.25, -0.4)}) {
      SCOPED_TRACE(testing::Message() << wrapping << " " << first << " " << second);
      Gk_BaseSurface3Handle const inner =
          new Gk_OffsetSurface3(Gk_OffsetSurface3Def(wrapping.around(new Gk_BSSurface3(net)), first));
      Gk_OffsetSurface3 const chain(Gk_OffsetSurface3Def(inner, second));
      Gk_OffsetSurface3 const single(Gk_OffsetSurface3Def(wrapping.around(new Gk_BSSurface3(net)), first + second));
      for (KOVAPoint2D const& uv : gridOver(wrapping.image(net.span()), 6)) {
        KOVAPoint3D const point = single.eval(uv, nullptr);
        ASSERT_THAT(chain.eval(uv, nullptr), IsNear(point, 1e-12));
        for (double const lift : {0.0, 1e-3, 5e-2}) {
          KOVAPoint3D const target = point + lift * randomDirection(random);
          double const found = chain.eval(chain.invert(target, nullptr), nullptr).DistanceTo(target);
          double const expected = single.eval(single.invert(target, nullptr), nullptr).DistanceTo(target);
          EXPECT_NEAR(found, expected, Gk_Def::FuzzPos / 2) << target;
        }
      }
    }
  }
}

TEST(OffsetInversion, FindsTheNearestPointOfAFoldingOffset) {
  KOVABSplineNetDef3D const net = hairpin();
  std::vector<double> const us = DenseNearest::samplesBetween({0, 1, 2, 3}, 60);
  std::vector<double> const vs = DenseNearest::samplesBetween({0, 1}, 20);
  std::mt19937 random(5);
  for (double const distance : {0.5, -0.5, 0.15, -0.15}) {
    SCOPED_TRACE(distance);
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), distance);
    DenseNearest const nearest(offset, us, vs);
    for (KOVAPoint2D const& uv : gridOver(net.span(), 6)) {
      for (double const lift : {1e-3, 5e-2}) {
        KOVAPoint3D const point = offset.eval(uv, nullptr) + lift * randomDirection(random);
        double const found = offset.eval(offset.invert(point, nullptr), nullptr).DistanceTo(point);
        EXPECT_LE(found, nearest(point) + Gk_Def::FuzzPos) << point;
      }
    }
  }
}

/// Whether `uv` lies in `span`, but for rounding.
bool holds(Gk_Span const& span, KOVAPoint2D const& uv) {
  for (int axis = 0; axis < 2; ++axis) {
    double const slack = 1e-12 * span[axis].length();
    if (!(uv[axis] >= span[axis].low() - slack && uv[axis] <= span[axis].high() + slack)) return false;
  }
  return true;
}

// Beyond the ends of the hairpin's sheets, Newton's iteration runs onto the continuation of the end spans, which is
// no part of the offset: the answer is the nearest point within the rectangle.
TEST(OffsetInversion, KeepsToTheRectangleOfItsReference) {
  KOVABSplineNetDef3D const net = hairpin();
  std::vector<double> const us = DenseNearest::samplesBetween({0, 1, 2, 3}, 60);
  std::vector<double> const vs = DenseNearest::samplesBetween({0, 1}, 20);
  for (double const distance : {0.05, -0.05, 0.15, -0.15}) {
    for (Wrapping const& wrapping : wrappings()) {
      SCOPED_TRACE(testing::Message() << wrapping << " " << distance);
      // The same offset without the wrapper, which may turn the normal over.
      Gk_OffsetSurface3 const plain(new Gk_BSSurface3(net), wrapping.side() * distance);
      DenseNearest const nearest(plain, us, vs);
      Gk_OffsetSurface3 const offset(Gk_OffsetSurface3Def(wrapping.around(new Gk_BSSurface3(net)), distance));
      Gk_Span const span = wrapping.image(net.span());
      Gk_Flat3 frame(3);
      for (KOVAPoint2D const& uv : gridOver(net.span(), 5)) {
        // Out of the rectangle across its nearest side, along the offset's tangent there, and a little off it.
        KOVAPoint2D const inward(std::clamp(uv[0], 0.01, 2.99), std::clamp(uv[1], 0.01, 0.99));
        if (inward[0] == uv[0] && inward[1] == uv[1]) continue;
        KOVAPoint3D const edge = plain.eval(uv, nullptr);
        KOVAPoint3D const outward = (edge - plain.eval(inward, nullptr)).Normalize();
        for (double const lift : {0.0, 0.02}) {
          KOVAPoint3D const point = edge + 0.4 * outward + KOVAPoint3D(0, 0, lift);
          KOVAPoint2D const found = offset.invert(point, &frame);
          EXPECT_TRUE(holds(span, found)) << point << " gives " << found;
          EXPECT_THAT(frame.elem(0, 0), IsNear(offset.eval(found, nullptr), 1e-12));
          EXPECT_LE(offset.eval(found, nullptr).DistanceTo(point), nearest(point) + Gk_Def::FuzzPos) << point;
        }
      }
    }
  }
}

TEST(OffsetInversion, NeedsNoMoreThan48KilobytesOfStack) {
  // Degree 15 each way, in waves that fold an offset by 0.15 on either side.
  KOVABSplineNetDef3D const net = netOf(
      even(15, 2), even(15, 2),
      [](double s, double t) { return KOVAPoint3D(s, t, 0.3 * std::sin(9 * s) * std::cos(7 * t)); },
      [](double s, double t) { return 1 + s * t; });
  std::mt19937 random(3);
  for (double const distance : {0.15, -0.15}) {
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), distance);
    std::vector<KOVAPoint3D> points;
    for (KOVAPoint2D const& uv : randomParameters(net.span(), 6)) {
      KOVAPoint3D const point = offset.eval(uv, nullptr);
      // Its own points, points off it, where the search spends its budget, and points beyond its rectangle.
      for (double const lift : {0.0, 1e-3, 5e-2}) points.push_back(point + lift * randomDirection(random));
      points.push_back(point + KOVAPoint3D(uv[0] < 0.5 ? -0.3 : 0.3, uv[1] < 0.5 ? -0.3 : 0.3, 0));
    }
    expectInversionOnStackOf(48 * 1024, offset, points);
  }
}

using CorpusOffsetInversion = CorpusTest;

/// Points of offsets by 5e-2 of the size over a cluster of tiny spans, where the reference bends sharply and its offset
/// sweeps round a wide arc; the foot on the net, and Newton's iteration from it, come to another sheet.
std::vector<std::pair<std::string, KOVAPoint2D>> const sharpEdgePoints{
    {"linkrods/s13", {-0.61607732634264045, 3.6044845059111097}},
    {"linkrods/s18", {0.62422646493780776, 3.885758035124836}}};

TEST_F(CorpusOffsetInversion, FindsItsOwnPointsAndComesNoFartherForOthers) {
  for (double const share : {1e-3, -1e-3, 2e-2, -2e-2, 5e-2, -5e-2}) {
    for (corpus::Surface const& record : surfaces()) {
      SCOPED_TRACE(testing::Message() << record.name << " " << share);
      KOVABSplineNetDef3D const net = definitionOf(record);
      Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), share * record.size);
      std::mt19937 random(7);
      std::vector<KOVAPoint2D> parameters = randomParameters(net.span(), 8);
      for (auto const& [name, at] : sharpEdgePoints)
        if (record.name.ends_with(name) && share == 5e-2) parameters.push_back(at);
      for (KOVAPoint2D const& uv : parameters) {
        KOVAPoint3D const point = offset.eval(uv, nullptr);
        EXPECT_THAT(offset.eval(offset.invert(point, nullptr), nullptr), IsNear(point, Gk_Def::FuzzPos)) << uv;
        // A point off the offset mostly costs the search its whole budget: a few of them are enough.
        if (&uv - parameters.data() >= 2) continue;
        for (double const lift : {1e-4, 1e-2}) {
          KOVAPoint3D const off = point + lift * record.size * randomDirection(random);
          // The answer of Newton's iteration from the reference's foot, which the search must not make worse where it
          // is a point of the offset, within the rectangle.
          KOVAPoint2D const start = offset.invertNewton(off, nullptr, offset.ReferenceSurface()->invert(off, nullptr));
          KOVAPoint2D const found = offset.invert(off, nullptr);
          EXPECT_TRUE(holds(net.span(), found)) << off << " gives " << found;
          if (!holds(net.span(), start)) continue;
          EXPECT_LE(offset.eval(found, nullptr).DistanceTo(off),
                    offset.eval(start, nullptr).DistanceTo(off) + 1e-12 * record.size)
              << off;
        }
      }
    }
  }
}

}  // namespace
