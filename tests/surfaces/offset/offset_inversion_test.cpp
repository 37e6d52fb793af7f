#include "surfaces/offset/offset_inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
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

/// A net of `count` rows of points whose coordinates are thousandths (k / 999) of `size` from `origin`, and whose
/// weights run from 1 to 30 by thousandths (1 + 29 k / 999): the form of the nets that the fuzzer makes.
template <std::size_t Count, std::size_t Width>
KOVABSplineNetDef3D netOfThousandths(std::array<std::array<int, Width>, Count> const& points, int rows, double size,
                                     Gk_Partition const& u, Gk_Partition const& v, bool isPeriodic,
                                     KOVAPoint3D const& origin = {}) {
  KOVAPolygonNetWeight3D net;
  int const columns = static_cast<int>(Count) / rows;
  for (int i = 0; i < rows; ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < columns; ++j) {
      std::array<int, Width> const& p = points[i * columns + j];
      double const weight = Width > 3 ? 1 + 29 * (p[Width - 1] / 999.0) : 1;
      row.add({KOVAPoint3D(p[0] / 999.0, p[1] / 999.0, p[2] / 999.0) * size + origin, weight, true});
    }
    net.add(row);
  }
  return {u, v, net, isPeriodic, isPeriodic};
}

/// A single rational patch of degree 6, a thousandth across and tangled, with weights from 1 to 29: an offset of it by
/// 4.56 crumples over a sphere round it, and the point over a corner of the rectangle is reached by no descent.
KOVABSplineNetDef3D tangledSpeck() {
  static constexpr std::array<std::array<int, 4>, 49> points{{
      {271, 794, 886, 637}, {41, 683, 161, 505},  {691, 831, 371, 207}, {747, 149, 913, 339}, {969, 794, 823, 95},
      {372, 185, 580, 87},  {137, 628, 330, 780}, {875, 347, 813, 452}, {787, 94, 936, 367},  {876, 941, 27, 705},
      {262, 262, 347, 857}, {352, 143, 771, 968}, {461, 860, 217, 516}, {645, 899, 744, 135}, {124, 203, 771, 757},
      {494, 689, 655, 959}, {428, 341, 98, 159},  {761, 956, 476, 604}, {70, 967, 677, 144},  {331, 536, 951, 910},
      {609, 996, 847, 330}, {608, 476, 553, 783}, {450, 202, 819, 394}, {752, 338, 546, 881}, {519, 598, 448, 307},
      {699, 843, 59, 653},  {69, 940, 508, 759},  {188, 265, 725, 25},  {701, 27, 175, 928},  {87, 413, 552, 579},
      {914, 282, 268, 255}, {180, 544, 531, 148}, {364, 140, 140, 57},  {665, 78, 204, 946},  {146, 388, 92, 510},
      {995, 387, 139, 162}, {762, 546, 570, 766}, {117, 230, 938, 786}, {298, 11, 771, 4},    {999, 7, 53, 47},
      {187, 635, 774, 130}, {507, 283, 310, 47},  {529, 984, 639, 443}, {762, 491, 756, 913}, {727, 565, 699, 561},
      {227, 937, 233, 308}, {967, 379, 5, 158},   {429, 992, 340, 516}, {597, 923, 967, 807},
  }};
  Gk_Partition const knots(6, {{-1000, 2}, {0, 4}, {0.001, 4}, {1000.001, 2}}, Gk_Def::FuzzKnot);
  return netOfThousandths(points, 7, 1e-3, knots, knots, false);
}

/// A tangled bi-nonic patch, 0.05 by 0.5 in its parameters, in a unit box: its offset by 2.6 runs some 330 units along
/// u for each unit of u, and another stretch of it passes within 1e-5 of its point on the side where u starts.
KOVABSplineNetDef3D tangledNonic() {
  static constexpr std::array<std::array<int, 3>, 100> points{{
      {271, 794, 886}, {41, 683, 161},  {691, 831, 371}, {747, 149, 913}, {969, 794, 823}, {372, 185, 580},
      {137, 628, 330}, {875, 347, 813}, {787, 94, 936},  {876, 941, 27},  {262, 262, 347}, {352, 143, 771},
      {461, 860, 217}, {645, 899, 744}, {124, 203, 771}, {494, 689, 655}, {428, 341, 98},  {761, 956, 476},
      {70, 967, 677},  {331, 536, 951}, {609, 996, 847}, {608, 476, 553}, {450, 202, 819}, {752, 338, 546},
      {519, 598, 448}, {699, 843, 59},  {69, 940, 508},  {188, 265, 725}, {701, 27, 175},  {87, 413, 552},
      {914, 282, 268}, {180, 544, 531}, {364, 140, 140}, {665, 78, 204},  {146, 388, 92},  {995, 387, 139},
      {762, 546, 570}, {117, 230, 938}, {298, 11, 771},  {999, 7, 53},    {187, 635, 774}, {507, 283, 310},
      {529, 984, 639}, {762, 491, 756}, {727, 565, 699}, {227, 937, 233}, {967, 379, 5},   {429, 992, 340},
      {597, 923, 967}, {595, 294, 374}, {174, 778, 831}, {85, 686, 801},  {236, 424, 380}, {642, 385, 70},
      {665, 122, 935}, {818, 804, 556}, {289, 400, 837}, {94, 682, 27},   {781, 485, 512}, {859, 765, 640},
      {207, 245, 827}, {550, 663, 10},  {882, 205, 752}, {492, 750, 979}, {589, 898, 229}, {419, 871, 631},
      {345, 243, 836}, {13, 149, 720},  {126, 522, 690}, {911, 547, 698}, {183, 722, 604}, {241, 359, 919},
      {232, 196, 668}, {251, 693, 193}, {895, 32, 300},  {821, 972, 395}, {455, 209, 277}, {769, 53, 968},
      {767, 758, 352}, {630, 902, 400}, {928, 853, 855}, {483, 312, 661}, {880, 468, 422}, {668, 124, 134},
      {296, 242, 419}, {313, 1, 148},   {323, 393, 688}, {35, 750, 742},  {768, 392, 979}, {452, 933, 826},
      {155, 497, 823}, {40, 119, 814},  {665, 870, 927}, {781, 927, 704}, {552, 27, 181},  {835, 72, 400},
      {548, 800, 107}, {960, 490, 652}, {440, 647, 549}, {442, 691, 6},
  }};
  Gk_Partition const u(9, {{0, 9}, {0.05, 9}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(9, {{0, 9}, {0.5, 9}}, Gk_Def::FuzzKnot);
  return netOfThousandths(points, 10, 1, u, v, false);
}

/// A tangled quintic net in a unit box, periodic both ways far from the origin: its offset by -3.96 has a point over
/// the seam that steps across the seam never reach.
KOVABSplineNetDef3D tangledTorus() {
  static constexpr std::array<std::array<int, 3>, 196> points{{
      {157, 963, 482}, {688, 647, 145}, {331, 686, 744}, {875, 59, 24},   {814, 823, 757}, {133, 5, 103},
      {981, 139, 468}, {152, 799, 9},   {884, 268, 883}, {376, 236, 584}, {344, 453, 201}, {980, 68, 433},
      {945, 307, 201}, {157, 963, 482}, {339, 997, 789}, {545, 132, 837}, {892, 698, 575}, {62, 604, 153},
      {311, 678, 103}, {883, 519, 251}, {917, 320, 567}, {616, 587, 994}, {862, 627, 477}, {408, 214, 990},
      {687, 620, 167}, {901, 656, 402}, {496, 463, 276}, {339, 997, 789}, {298, 974, 622}, {512, 693, 123},
      {556, 223, 196}, {206, 906, 243}, {438, 587, 177}, {754, 219, 832}, {943, 447, 698}, {152, 287, 112},
      {25, 122, 527},  {718, 819, 424}, {742, 480, 344}, {512, 523, 765}, {761, 260, 337}, {298, 974, 622},
      {816, 45, 938},  {266, 612, 390}, {712, 909, 632}, {211, 576, 874}, {454, 811, 430}, {739, 151, 939},
      {244, 260, 995}, {337, 810, 951}, {984, 853, 321}, {207, 376, 676}, {498, 392, 516}, {945, 781, 346},
      {322, 521, 582}, {816, 45, 938},  {397, 496, 85},  {224, 758, 541}, {944, 777, 428}, {293, 252, 535},
      {71, 801, 82},   {979, 592, 5},   {140, 300, 571}, {417, 3, 95},    {134, 421, 205}, {577, 625, 198},
      {774, 486, 543}, {327, 685, 200}, {372, 51, 366},  {397, 496, 85},  {631, 279, 40},  {104, 674, 477},
      {238, 863, 638}, {124, 621, 70},  {360, 283, 46},  {28, 374, 60},   {171, 485, 275}, {188, 73, 229},
      {622, 376, 888}, {542, 363, 300}, {803, 430, 147}, {307, 4, 673},   {267, 926, 282}, {631, 279, 40},
      {359, 668, 993}, {592, 90, 953},  {626, 793, 795}, {800, 724, 200}, {93, 27, 484},   {679, 701, 104},
      {891, 156, 370}, {912, 422, 920}, {713, 504, 303}, {984, 44, 179},  {963, 298, 621}, {61, 935, 86},
      {565, 957, 414}, {359, 668, 993}, {805, 956, 357}, {395, 30, 220},  {911, 403, 435}, {261, 632, 41},
      {613, 785, 528}, {841, 18, 640},  {32, 481, 799},  {186, 292, 902}, {957, 461, 478}, {221, 750, 394},
      {184, 770, 12},  {303, 170, 745}, {982, 205, 750}, {805, 956, 357}, {789, 300, 890}, {209, 777, 524},
      {21, 529, 520},  {217, 878, 725}, {929, 416, 410}, {350, 611, 402}, {524, 687, 980}, {732, 827, 579},
      {754, 317, 407}, {647, 527, 925}, {689, 154, 774}, {55, 542, 909},  {913, 517, 698}, {789, 300, 890},
      {930, 755, 576}, {680, 535, 582}, {79, 929, 843},  {411, 903, 260}, {910, 659, 203}, {84, 204, 43},
      {934, 75, 600},  {486, 912, 748}, {258, 32, 966},  {702, 352, 681}, {352, 107, 430}, {495, 605, 535},
      {373, 290, 710}, {930, 755, 576}, {674, 438, 369}, {564, 0, 171},   {57, 289, 310},  {925, 993, 120},
      {390, 147, 855}, {831, 714, 173}, {576, 324, 360}, {877, 146, 735}, {147, 139, 845}, {531, 223, 876},
      {172, 472, 436}, {684, 212, 826}, {799, 19, 227},  {674, 438, 369}, {880, 584, 69},  {951, 184, 195},
      {607, 59, 379},  {779, 599, 622}, {555, 250, 241}, {663, 476, 148}, {402, 926, 285}, {248, 506, 438},
      {554, 151, 895}, {170, 552, 589}, {965, 17, 125},  {485, 862, 860}, {659, 852, 597}, {880, 584, 69},
      {829, 976, 304}, {657, 11, 718},  {675, 682, 69},  {931, 495, 199}, {759, 344, 696}, {876, 610, 681},
      {271, 654, 319}, {603, 411, 351}, {830, 859, 82},  {942, 417, 351}, {308, 230, 590}, {627, 980, 715},
      {244, 419, 891}, {829, 976, 304}, {157, 963, 482}, {688, 647, 145}, {331, 686, 744}, {875, 59, 24},
      {814, 823, 757}, {133, 5, 103},   {981, 139, 468}, {152, 799, 9},   {884, 268, 883}, {376, 236, 584},
      {344, 453, 201}, {980, 68, 433},  {945, 307, 201}, {157, 963, 482},
  }};
  Gk_Partition const knots(5, {{1e7, 5}, {10000750, 5}, {10001500, 3}, {10003250, 5}}, Gk_Def::FuzzKnot);
  return netOfThousandths(points, 14, 1, knots, knots, true);
}

/// A net of 3 by 8 points 1e-7 across, of degrees 2 and 5, all of whose sides count as poles, and whose side where v
/// ends is collapsed to one point. Next to that side the normals turn over within a few times the knot tolerance: the
/// offset's point just beyond the tolerance is where steps from farther in land on the pole, and stall there.
KOVABSplineNetDef3D speckBesideACollapsedSide() {
  static constexpr std::array<std::array<int, 3>, 24> points{{
      {512, 286, 971}, {257, 202, 562}, {456, 573, 643}, {369, 519, 770}, {840, 688, 742}, {41, 491, 810},
      {513, 568, 862}, {308, 216, 348}, {309, 765, 653}, {7, 231, 612},   {945, 397, 187}, {43, 807, 163},
      {972, 201, 277}, {112, 317, 233}, {659, 476, 61},  {308, 216, 348}, {106, 541, 830}, {197, 910, 352},
      {430, 829, 276}, {699, 711, 277}, {871, 853, 457}, {735, 538, 980}, {205, 775, 808}, {308, 216, 348},
  }};
  Gk_Partition const u(2, {{0, 2}, {0.125, 2}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(5, {{10, 5}, {10.000500000000001, 1}, {10.001000000000001, 1}, {10.001500000000002, 5}},
                       Gk_Def::FuzzKnot);
  return netOfThousandths(points, 3, 1e-7, u, v, false, {2, 2, 2});
}

/// A tangled bicubic net whose points lie on a grid of halves, periodic both ways, with a crease along v: its offset
/// by 3.8 has a point just inside the side where v starts, which steps from inside never reach.
KOVABSplineNetDef3D tangledBlock() {
  static constexpr std::array<std::array<int, 3>, 48> halves{{
      {4, 6, 5}, {5, 5, 6}, {6, 5, 6}, {5, 4, 4}, {4, 5, 5}, {5, 5, 5}, {5, 6, 6}, {4, 6, 5}, {4, 6, 5}, {6, 6, 5},
      {6, 4, 4}, {6, 4, 5}, {4, 5, 6}, {4, 4, 4}, {5, 6, 6}, {4, 6, 5}, {6, 5, 4}, {6, 4, 4}, {5, 5, 4}, {5, 6, 5},
      {6, 6, 5}, {6, 6, 4}, {6, 6, 4}, {6, 5, 4}, {4, 6, 5}, {6, 4, 4}, {6, 4, 6}, {5, 4, 5}, {5, 6, 6}, {4, 5, 6},
      {6, 4, 6}, {4, 6, 5}, {5, 4, 4}, {5, 5, 6}, {6, 5, 4}, {5, 5, 6}, {6, 4, 4}, {4, 4, 5}, {4, 6, 6}, {5, 4, 4},
      {4, 6, 5}, {5, 5, 6}, {6, 5, 6}, {5, 4, 4}, {4, 5, 5}, {5, 5, 5}, {5, 6, 6}, {4, 6, 5},
  }};
  KOVAPolygonNetWeight3D net;
  for (int i = 0; i < 6; ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < 8; ++j) {
      auto const& [x, y, z] = halves[i * 8 + j];
      row.add({KOVAPoint3D(x, y, z) * 0.5, 1.0, true});
    }
    net.add(row);
  }
  Gk_Partition const u(3, {{0.3, 3}, {1.8, 1}, {3.3, 1}, {4.8, 3}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(3, {{0.3, 3}, {1.8, 1}, {3.3, 3}, {4.8, 3}}, Gk_Def::FuzzKnot);
  return {u, v, net, true, true};
}

/// Points of offsets of tangled nets far larger than the nets: the point over a corner of the rectangle, one just
/// inside a pole, and one over the seam of a periodic net.
TEST(OffsetInversion, FindsItsOwnPointsAtCornersAndSeams) {
  struct Case {
    KOVABSplineNetDef3D net;
    double distance;
    std::vector<KOVAPoint2D> uvs;
  };
  std::vector<Case> const cases{{tangledSpeck(), 4.56, {{0, 0}, {0, 0.001}, {0.001, 0}, {0.001, 0.001}}},
                                {tangledTorus(), -3.96, {{1e7, 10002663.725490196}}},
                                {tangledBlock(), 3.8, {{2.3647058823529408, 0.30000000009}}},
                                {tangledNonic(), 2.6, {{0, 0.14705882352941177}}},
                                {speckBesideACollapsedSide(), -1.08, {{0.12499999981, 10.001499999810003}}}};
  for (Case const& one : cases) {
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(one.net), one.distance);
    for (KOVAPoint2D const& uv : one.uvs) {
      KOVAPoint3D const point = offset.eval(uv, nullptr);
      KOVAPoint2D const found = offset.invert(point, nullptr);
      EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos)) << uv << " gives " << found;
    }
  }
}

/// A net periodic both ways, as the fuzzer makes them: linear along u, with its seam there collapsed to one point, and
/// quartic along v, with its ends clamped. Next to the collapsed seam its offset by 5, five times its size, fans out
/// round that point over a stretch of u some 1e-10 to 1e-8 wide: points of the fan next to the corner where v ends
/// come back to themselves, not to the sheet beyond the fan.
TEST(OffsetInversion, FindsItsOwnPointsBesideASeamThatCollapsesToAPoint) {
  KOVAPoint3D const seam{0.092092092092092098, 0.70070070070070067, 0.015015015015015015};
  std::vector<std::vector<KOVAPoint3D>> const points{std::vector<KOVAPoint3D>(9, seam),
                                                     {{0.78278278278278279, 0.69369369369369371, 0.55055055055055058},
                                                      {0.52152152152152154, 0.6266266266266266, 0.7047047047047047},
                                                      {0.43443443443443441, 0.57457457457457461, 0.066066066066066062},
                                                      {0.27327327327327328, 0.29129129129129128, 0.85785785785785784},
                                                      {0.63963963963963966, 0.38638638638638639, 0.39839839839839841},
                                                      {0.36236236236236236, 0.95395395395395399, 0.98498498498498499},
                                                      {0.091091091091091092, 0.33933933933933935, 0.22022022022022023},
                                                      {0.57257257257257255, 0.066066066066066062, 0.73273273273273276},
                                                      {0.78278278278278279, 0.69369369369369371, 0.55055055055055058}},
                                                     {{0.90790790790790787, 0.81681681681681684, 0.994994994994995},
                                                      {0.56756756756756754, 0.39039039039039036, 0.98798798798798804},
                                                      {0.12912912912912913, 0.55655655655655656, 0.15115115115115116},
                                                      {0.85585585585585588, 0.84084084084084088, 0.69669669669669665},
                                                      {0.83683683683683685, 0.33833833833833832, 0.1021021021021021},
                                                      {0.21421421421421422, 0.96996996996996998, 0.68368368368368371},
                                                      {0.27827827827827828, 0.6526526526526526, 0.76876876876876876},
                                                      {0.37537537537537535, 0.79179179179179182, 0.21421421421421422},
                                                      {0.90790790790790787, 0.81681681681681684, 0.994994994994995}},
                                                     std::vector<KOVAPoint3D>(9, seam)};
  Gk_Partition const u(1, {{0, 1}, {500, 1}, {1000, 1}, {1500, 1}}, 1e-10);
  Gk_Partition const v(4, {{10000, 4}, {10002.25, 1}, {10003.5, 3}, {10004.25, 4}}, 1e-10);
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(netOfRows(u, v, points, true, true)), 5);
  // 1.9e-10 inside the end of v, and from 1.5e-10 to 1e-8 inside the end of u.
  double const t = 10004.25 - 1.9e-10;
  std::vector<KOVAPoint2D> const uvs{{1500 - 1.5e-10, t}, {1500 - 1.9e-10, t}, {1500 - 3e-10, t},
                                     {1500 - 6e-10, t},   {1500 - 3e-9, t},    {1500 - 1e-8, t}};
  for (KOVAPoint2D const& uv : uvs) {
    KOVAPoint3D const point = offset.eval(uv, nullptr);
    KOVAPoint2D const found = offset.invert(point, nullptr);
    EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos)) << uv << " gives " << found;
  }
}

/// A bicubic patch a thousandth across whose sides run parallel to within some 4e-12 everywhere, over [-1000, -999.999]
/// both ways and periodic both ways, as the fuzzer makes them.
KOVABSplineNetDef3D sliver() {
  std::vector<std::vector<KOVAPoint3D>> const points{
      {{6.4798783668063642, 6.480666072001668, 5.5600384590191823},
       {6.4797155024518354, 6.4815579287669074, 5.5600899548580047},
       {6.4797155024518354, 6.4815579287669074, 5.5600899548580047},
       {6.4798783668063633, 6.480666072001668, 5.5600384590191823}},
      {{6.4799417404180577, 6.4803190336058796, 5.5600184210108479},
       {6.4798455686089689, 6.4808456772585679, 5.5600488294325947},
       {6.4798441106715234, 6.4808536610275009, 5.560049290415674},
       {6.4799417404180568, 6.4803190336058778, 5.560018421010847}},
      {{6.4799417404180568, 6.4803190336058778, 5.560018421010847},
       {6.4798424704918975, 6.4808626427675513, 5.5600498090216393},
       {6.4798572321085324, 6.4807818071071033, 5.5600451415679553},
       {6.4799417404180595, 6.4803190336058805, 5.560018421010847}},
      {{6.4798783668063642, 6.480666072001668, 5.5600384590191823},
       {6.4797155024518354, 6.4815579287669074, 5.5600899548580047},
       {6.4797155024518354, 6.4815579287669074, 5.5600899548580047},
       {6.4798783668063642, 6.480666072001668, 5.5600384590191814}},
  };
  Gk_Partition const knots(3, {{-1000, 3}, {-999.999, 3}}, Gk_Def::FuzzKnot);
  return netOfRows(knots, knots, points, true, true);
}

/// Where the first derivatives of a net run nearly parallel, rounding them to a unit in the last place turns their
/// product by that unit over the sine of their angle, and an offset's points scatter by as much times its distance
/// from one parameter to the next. An offset of the sliver by 4.68 scatters by some 1e-5, and under a map that rounds
/// the answer to its own parameters no point of it comes back nearer than that; yet each comes back as near as its
/// normals are known, bare and mapped.
TEST(OffsetInversion, FindsItsOwnPointsOverASliverAsNearAsItsNormalsAreKnown) {
  KOVABSplineNetDef3D const net = sliver();
  Gk_BSSurface3 const reference(net);
  double const distance = 4.68;
  Gk_BaseSurface3Handle const offset(new Gk_OffsetSurface3(new Gk_BSSurface3(net), distance));
  Gk_Surface3Handle const mapped = Gk_Surface3::Create(offset, false, Gk_BiLinMap({0, -0.3, 0}, {-0.3, 0, 0}));
  auto const scatter = [&](KOVAPoint2D const& uv) {
    Gk_Flat3 const frame = frameAt(reference, uv, 2);
    KOVAPoint3D const& du = frame.elem(1, 0);
    KOVAPoint3D const& dv = frame.elem(0, 1);
    double const sine = cross(du, dv).Length() / (du.Length() * dv.Length());
    EXPECT_LT(sine, 1e-10) << uv;
    return std::numeric_limits<double>::epsilon() * distance / sine;
  };
  std::vector<KOVAPoint2D> uvs = gridOver(net.span(), 5);
  uvs.push_back({-999.99904313725494, -999.999});
  for (KOVAPoint2D const& uv : uvs) {
    KOVAPoint3D const point = offset->eval(uv, nullptr);
    KOVAPoint2D const found = offset->invert(point, nullptr);
    EXPECT_THAT(offset->eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos + scatter(uv) + scatter(found)))
        << uv << " gives " << found;
    KOVAPoint2D const foundMapped = mapped->invert(point, nullptr);
    KOVAPoint2D const inner = mapped->map().invert(foundMapped);
    EXPECT_THAT(mapped->eval(foundMapped, nullptr), IsNear(point, Gk_Def::FuzzPos + scatter(uv) + scatter(inner)))
        << uv << " gives " << inner << " mapped";
  }
}

/// A rational net of degrees 11 and 9 whose points lie on a line through the origin, to the last bits of their
/// coordinates, over [0, 1e-7] along u, as the fuzzer makes them: each point is x, y, z and its weight.
KOVABSplineNetDef3D netOnALine() {
  static constexpr std::array<std::array<std::array<double, 4>, 10>, 12> points{{
      {{{5.4502121692375883e-05, 0.00067410122563621986, -5.0425169150417772e-05, 24.049049049049049},
        {0.00010726187545067116, 0.001326652237750435, -9.9238305685037966e-05, 6.1671709556262835},
        {0.00016241406844250898, 0.0020087937716555988, -0.00015026491848970863, 8.9249483077136702},
        {9.7788754490442772e-05, 0.0012094853779732418, -9.0473807864236498e-05, 21.538013022440229},
        {4.5867400276430985e-05, 0.00056730398345968252, -4.2436355606179829e-05, 23.802278593009564},
        {0.00015844682349973343, 0.0019597255043059597, -0.0001465944375783466, 11.624628282216587},
        {0.00014335496722955055, 0.001773064169059646, -0.0001326315058320726, 1.754754624194149},
        {8.6385782422351322e-05, 0.0010684494474753048, -7.9923818662046682e-05, 2.9594580878656656},
        {0.0001818899977734361, 0.0022496788496069575, -0.00016828397903962045, 12.56811868713824},
        {0.0001556628863095903, 0.0019252927994185781, -0.00014401874879123024, 4.7737737737737707}}},
      {{{5.4502121692375877e-05, 0.00067410122563621975, -5.0425169150417766e-05, 24.049049049049053},
        {0.00010726190580865244, 0.0013266526132285218, -9.9238333772134267e-05, 6.1671702667904125},
        {0.00016241406702844428, 0.0020087937541659545, -0.00015026491718142103, 8.9249440563095259},
        {9.7788787357795058e-05, 0.0012094857844881033, -9.0473838272993933e-05, 21.538017570708128},
        {4.5867368509577799e-05, 0.00056730359055617722, -4.2436326215600253e-05, 23.802282903767534},
        {0.00015844681801448974, 0.0019597254364625552, -0.00014659443250341866, 11.624627617209155},
        {0.00014335496525723652, 0.0017730641446653795, -0.00013263150400729466, 1.7547546479222649},
        {8.6385825157894331e-05, 0.0010684499760433869, -7.9923858200819098e-05, 2.9594583372424075},
        {0.00018188998729924452, 0.0022496787200585078, -0.00016828396934893568, 12.568109483710773},
        {0.00015566288630959027, 0.0019252927994185777, -0.00014401874879123021, 4.7737737737737715}}},
      {{{5.4502121692375897e-05, 0.00067410122563622008, -5.0425169150417779e-05, 24.049049049049049},
        {0.00010726193616677359, 0.0013266529887083389, -9.9238361859359996e-05, 6.1671695779658471},
        {0.00016241406561438702, 0.0020087937366764018, -0.00015026491587314026, 8.9249398048999868},
        {9.7788820225182065e-05, 0.0012094861910033944, -9.0473868681783487e-05, 21.538022118986202},
        {4.5867336742770041e-05, 0.00056730319765323364, -4.2436296825062703e-05, 23.802287214535642},
        {0.00015844681252921036, 0.0019597253686187092, -0.0001465944274284577, 11.624626952197547},
        {0.00014335496328457716, 0.0017730641202668412, -0.00013263150218219725, 1.7547546716549605},
        {8.6385867893483759e-05, 0.0010684505046120426, -7.9923897739634422e-05, 2.9594585866209266},
        {0.00018188997682495748, 0.0022496785905088772, -0.00016828395965816256, 12.568100280265384},
        {0.00015566288630959027, 0.0019252927994185777, -0.00014401874879123018, 4.7737737737737724}}},
      {{{5.450212169237589e-05, 0.00067410122563621986, -5.0425169150417772e-05, 24.049049049049046},
        {0.00010726196652503469, 0.0013266533641898867, -9.9238389946715191e-05, 6.1671688891525855},
        {0.00016241406420033715, 0.0020087937191869401, -0.00015026491456486635, 8.9249355534850512},
        {9.778885309260374e-05, 0.0012094865975191146, -9.0473899090605148e-05, 21.538026667274451},
        {4.5867304976007698e-05, 0.00056730280475085178, -4.2436267434567159e-05, 23.80229152531389},
        {0.00015844680704389541, 0.001959725300774423, -0.00014659442235346381, 11.624626287181751},
        {0.0001433549613115725, 0.001773064095864032, -0.00013263150035678034, 1.7547546953922346},
        {8.6385910629119603e-05, 0.0010684510331812728, -7.992393727849272e-05, 2.9594588360012213},
        {0.00018188996635057513, 0.0022496784609580675, -0.00016828394996730128, 12.568091076802061},
        {0.00015566288630959024, 0.0019252927994185774, -0.00014401874879123018, 4.7737737737737724}}},
      {{{5.450212169237589e-05, 0.00067410122563621986, -5.0425169150417772e-05, 24.049049049049046},
        {0.00010726199688343569, 0.0013266537396731649, -9.9238418034199813e-05, 6.1671682003506305},
        {0.00016241406278629471, 0.0020087937016975707, -0.00015026491325659933, 8.9249313020647172},
        {9.7788885960060123e-05, 0.0012094870040352634, -9.0473929499458873e-05, 21.538031215572879},
        {4.5867273209290776e-05, 0.00056730241184903166, -4.2436238044113641e-05, 23.802295836102275},
        {0.00015844680155854471, 0.0019597252329296949, -0.00014659441727843685, 11.62462562216178},
        {0.00014335495933822246, 0.0017730640714569519, -0.00013263149853104395, 1.754754719134088},
        {8.6385953364801851e-05, 0.0010684515617510771, -7.9923976817393967e-05, 2.9594590853832927},
        {0.00018188995587609729, 0.0022496783314060772, -0.00016828394027635163, 12.568081873320814},
        {0.00015566288630959022, 0.001925292799418577, -0.00014401874879123015, 4.7737737737737733}}},
      {{{5.450212169237589e-05, 0.00067410122563621986, -5.0425169150417772e-05, 24.049049049049046},
        {0.00010726202724197657, 0.0013266541151581732, -9.9238446121813876e-05, 6.1671675115599793},
        {0.00016241406137225962, 0.0020087936842082925, -0.00015026491194833908, 8.9249270506389884},
        {9.77889188275512e-05, 0.0012094874105518418, -9.0473959908344745e-05, 21.538035763881478},
        {4.5867241442619295e-05, 0.00056730201894777358, -4.2436208653702157e-05, 23.802300146900791},
        {0.00015844679607315837, 0.0019597251650845257, -0.0001465944122033769, 11.624624957137629},
        {0.00014335495736452711, 0.0017730640470455998, -0.00013263149670498798, 1.7547547428805208},
        {8.6385996100530517e-05, 0.0010684520903214549, -7.9924016356338121e-05, 2.959459334767141},
        {0.00018188994540152404, 0.0022496782018529065, -0.0001682839305853137, 12.568072669821639},
        {0.00015566288630959019, 0.0019252927994185766, -0.00014401874879123013, 4.7737737737737742}}},
      {{{5.450212169237589e-05, 0.00067410122563621986, -5.0425169150417772e-05, 24.049049049049046},
        {0.00010726205760063131, 0.0013266544906445897, -9.9238474209533255e-05, 6.1671668227786505},
        {0.00016241405995823631, 0.00200879366671916, -0.00015026491064008978, 8.9249227992117461},
        {9.7788951695051046e-05, 0.0012094878170685287, -9.0473990317238722e-05, 21.538040312192383},
        {4.5867209676001496e-05, 0.00056730162604717947, -4.2436179263340356e-05, 23.802304457701325},
        {0.00015844679058772839, 0.0019597250972388171, -0.00014659440712827659, 11.62462429211347},
        {0.00014335495539027009, 0.0017730640226273017, -0.00013263149487841244, 1.7547547666350107},
        {8.6386038836192396e-05, 0.0010684526188910071, -7.9924055895220516e-05, 2.9594595841567979},
        {0.00018188993492688186, 0.0022496780722988832, -0.00016828392089421199, 12.568063466311525},
        {0.00015566288630959019, 0.0019252927994185766, -0.00014401874879123013, 4.7737737737737742}}},
      {{{5.450212169237589e-05, 0.00067410122563621986, -5.0425169150417772e-05, 24.049049049049046},
        {0.00010726208795935818, 0.0013266548661318987, -9.9238502297319421e-05, 6.167166134003466},
        {0.00016241405854423163, 0.0020087936492302573, -0.00015026490933185767, 8.9249185477892112},
        {9.7788984562518109e-05, 0.0012094882235848101, -9.0474020726102341e-05, 21.538044860493006},
        {4.5867177909450606e-05, 0.00056730123314741292, -4.2436149873040456e-05, 23.802308768490899},
        {0.0001584467851022417, 0.0019597250293924067, -0.00014659440205312384, 11.624623627095989},
        {0.00014335495341510543, 0.0017730639981977773, -0.00013263149305099714, 1.7547547904031235},
        {8.6386081571606358e-05, 0.0010684531474574929, -7.9924095433873521e-05, 2.9594598335587161},
        {0.00018188992445221307, 0.0022496779427445307, -0.00016828391120308567, 12.568054262801652},
        {0.00015566288630959019, 0.0019252927994185766, -0.00014401874879123013, 4.7737737737737742}}},
      {{{5.450212169237589e-05, 0.00067410122563621986, -5.0425169150417772e-05, 24.049049049049046},
        {0.00010726211831813111, 0.0013266552416197769, -9.9238530385148128e-05, 6.1671654452324436},
        {0.00016241405713024999, 0.0020087936317416395, -0.00015026490802364686, 8.9249142963752615},
        {9.7789017429926475e-05, 0.0012094886301003652, -9.0474051134911668e-05, 21.538049408775468},
        {4.5867146142974912e-05, 0.00056730084024857641, -4.2436120482810115e-05, 23.802313079261385},
        {0.00015844677961669045, 0.0019597249615451984, -0.00014659439697791134, 11.624622962089354},
        {0.00014335495143881681, 0.0017730639737543509, -0.00013263149122254189, 1.7547548141883365},
        {8.6386124306659227e-05, 0.0010684536760195125, -7.9924134972192429e-05, 2.9594600829769271},
        {0.00018188991397754409, 0.0022496778131901769, -0.00016828390151195921, 12.568045059299012},
        {0.00015566288630959019, 0.0019252927994185766, -0.00014401874879123013, 4.7737737737737742}}},
      {{{5.4502121692375897e-05, 0.00067410122563622008, -5.0425169150417779e-05, 24.049049049049049},
        {0.00010726214867695006, 0.0013266556171082245, -9.9238558473019445e-05, 6.1671647564655849},
        {0.00016241405571629133, 0.0020087936142533062, -0.0001502649067154573, 8.9249100449699021},
        {9.7789050297276118e-05, 0.001209489036615194, -9.047408154366665e-05, 21.538053957039779},
        {4.5867114376574428e-05, 0.00056730044735067025, -4.2436091092649372e-05, 23.802317390012782},
        {0.00015844677413107453, 0.00195972489369719, -0.00014659439190263898, 11.624622297093573},
        {0.00014335494946140424, 0.0017730639492970232, -0.00013263148939304681, 1.7547548379906504},
        {8.6386167041351003e-05, 0.0010684542045770659, -7.992417451017728e-05, 2.9594603324114317},
        {0.00018188990350287505, 0.002249677683635821, -0.00016828389182083265, 12.5680358558036},
        {0.00015566288630959022, 0.001925292799418577, -0.00014401874879123013, 4.7737737737737742}}},
      {{{5.4502121692375877e-05, 0.00067410122563621975, -5.0425169150417766e-05, 24.049049049049053},
        {0.00010726217903581508, 0.001326655992597242, -9.9238586560933397e-05, 6.1671640677028838},
        {0.0001624140543023556, 0.002008793596765257, -0.00015026490540728904, 8.924905793573128},
        {9.7789083164567025e-05, 0.0012094894431292967, -9.0474111952367327e-05, 21.538058505285928},
        {4.5867082610249133e-05, 0.0005673000544536938, -4.2436061702558175e-05, 23.802321700745093},
        {0.00015844676864539396, 0.0019597248258483818, -0.00014659438682730687, 11.624621632108639},
        {0.00014335494748286763, 0.0017730639248257931, -0.00013263148756251179, 1.7547548618100648},
        {8.6386209775681644e-05, 0.0010684547331301531, -7.9924214047828008e-05, 2.9594605818622286},
        {0.00018188989302820579, 0.0022496775540814633, -0.00016828388212970593, 12.568026652315417},
        {0.00015566288630959022, 0.001925292799418577, -0.00014401874879123015, 4.7737737737737733}}},
      {{{5.4502121692375883e-05, 0.00067410122563621986, -5.0425169150417772e-05, 24.049049049049049},
        {0.00010726220939472614, 0.0013266563680868289, -9.9238614648889959e-05, 6.1671633789443465},
        {0.00016241405288844289, 0.0020087935792774923, -0.00015026490409914204, 8.9249015421849442},
        {9.7789116031799235e-05, 0.0012094898496426731, -9.0474142361013645e-05, 21.538063053513927},
        {4.5867050843999014e-05, 0.00056729966155764737, -4.2436032312536556e-05, 23.802326011458319},
        {0.00015844676315964889, 0.0019597247579987757, -0.00014659438175191499, 11.624620967134552},
        {0.00014335494550320703, 0.0017730639003406615, -0.00013263148573093683, 1.7547548856465798},
        {8.6386252509651205e-05, 0.001068455261678774, -7.9924253585144666e-05, 2.9594608313293187},
        {0.00018188988255353646, 0.0022496774245271043, -0.00016828387243857906, 12.568017448834462},
        {0.00015566288630959019, 0.0019252927994185766, -0.00014401874879123013, 4.7737737737737742}}},
  }};
  KOVAPolygonNetWeight3D net;
  for (auto const& line : points) {
    KOVAPolygonWeight3D row;
    for (auto const& [x, y, z, w] : line) row.add({KOVAPoint3D(x, y, z), w, true});
    net.add(row);
  }
  Gk_Partition const u(11, {{0, 11}, {1e-7, 11}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(9, {{-0.2, 1}, {-0.1, 4}, {0, 4}, {1e-7, 4}, {0.1000001, 4}, {0.2000001, 1}}, Gk_Def::FuzzKnot);
  return {u, v, net, false, false};
}

/// Over the net on a line the first derivatives are made of terms some 1e7 times their length: their product is the
/// rounding of those terms, and turns as far as it likes from one parameter to the next, 1e-9 of the span away. So
/// the net has no normal there, and its offset has each point of it; wherever either has a normal, it is the limit of
/// those around it, and every point of the offset comes back.
TEST(OffsetInversion, AnOffsetOfANetOnALineHasOnlyNormalsThatAreKnown) {
  KOVABSplineNetDef3D const net = netOnALine();
  Gk_BSSurface3 const reference(net);
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), 0.68);
  Gk_Span const span = net.span();
  std::vector<KOVAPoint2D> uvs = gridOver(span, 9);
  uvs.push_back({6.666666666666666e-09, 6.666666666666666e-09});
  for (KOVAPoint2D const& uv : uvs) {
    for (Gk_BaseSurface3 const* surface :
         {static_cast<Gk_BaseSurface3 const*>(&reference), static_cast<Gk_BaseSurface3 const*>(&offset)}) {
      Gk_Flat3 const frame = frameAt(*surface, uv, 2);
      if (!frame.hasNormal()) continue;
      for (int axis = 0; axis < 2; ++axis) {
        KOVAPoint2D beside = uv;
        beside[axis] += 1e-9 * span[axis].length();
        Gk_Flat3 const there = frameAt(*surface, beside, 2);
        EXPECT_TRUE(there.hasNormal()) << uv << " along " << axis;
        EXPECT_GT(frame.normal() * there.normal(), 1 - 1e-9) << uv << " along " << axis;
      }
    }
    KOVAPoint3D const point = offset.eval(uv, nullptr);
    EXPECT_THAT(offset.eval(offset.invert(point, nullptr), nullptr), IsNear(point, Gk_Def::FuzzPos)) << uv;
  }
}

/// A bicubic dome 50 across, a quarter of a turn round its apex, where the side at which v starts collapses: its rows
/// climb to the apex at slopes that differ by row with `phase`, so that the apex is the tip of a cone, round which the
/// normals turn. Its points there lie apart by up to `spread`, as a model's often do.
KOVABSplineNetDef3D dome(double phase, double spread) {
  static constexpr std::array<std::array<double, 3>, 4> aside{
      {{0.8397, 0.1220, -0.3846}, {0.0769, -0.1882, -0.8102}, {0.6827, -0.3801, 0.2991}, {0.3578, 0.4075, -0.0067}}};
  KOVAPolygonNetWeight3D net;
  for (int i = 0; i < 4; ++i) {
    KOVAPolygonWeight3D row;
    double const angle = i * (M_PI / 2) / 3;
    double const bend = 0.6 + 0.1 * std::sin(3.0 * i + phase);
    for (int j = 0; j < 4; ++j) {
      double const r = j / 3.0;
      KOVAPoint3D point = KOVAPoint3D(r * std::cos(angle), r * std::sin(angle), 1 - r * r * bend) * 50;
      if (j == 0) point = point + KOVAPoint3D(aside[i][0], aside[i][1], aside[i][2]) * spread;
      row.add({point, 1.0, true});
    }
    net.add(row);
  }
  Gk_Partition const knots(3, {{0, 3}, {1, 3}}, Gk_Def::FuzzKnot);
  return {knots, knots, net, false, false};
}

/// Points of offsets of domes on their apex: the offset's points there move with the apex's normals along the side,
/// where no step leads, and steps from elsewhere stop next to it.
TEST(OffsetInversion, FindsItsOwnPointsOnAPole) {
  for (auto const& [phase, spread] : {std::pair(18.0, 0.0), std::pair(12.0, 5e-7)}) {
    for (double const distance : {-5.0, 1.0, 3.5}) {
      Gk_OffsetSurface3 const offset(new Gk_BSSurface3(dome(phase, spread)), distance);
      for (int k = 0; k < 9; ++k) {
        KOVAPoint2D const uv((k + 0.37) / 9, 0);
        KOVAPoint3D const point = offset.eval(uv, nullptr);
        KOVAPoint2D const found = offset.invert(point, nullptr);
        EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos / 2))
            << "spread " << spread << ", distance " << distance << ": " << uv << " gives " << found;
      }
    }
  }
}

/// Targets off offsets of domes whose apex points lie apart, each above a point of the offset just beside the apex:
/// there the normals turn from the apex's to those of the side over a stretch of v thousands of times smaller than
/// the span, so that the offset fans out round the apex. The answer comes no farther than the point below.
TEST(OffsetInversion, FindsTheFanOfAnOffsetBesideAPole) {
  for (double const distance : {-5.0, 1.0, 3.5}) {
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(dome(12.0, 5e-7)), distance);
    for (double const beside : {3e-10, 4e-9, 6e-8}) {
      for (int k = 0; k < 5; ++k) {
        Gk_Flat3 frame(2);
        KOVAPoint3D const point = offset.eval({(k + 0.37) / 5, beside}, &frame);
        ASSERT_TRUE(frame.hasNormal());
        for (double const height : {0.05, 0.5}) {
          KOVAPoint3D const target = point + frame.normal() * height;
          double const found = offset.eval(offset.invert(target, nullptr), nullptr).DistanceTo(target);
          EXPECT_LE(found, height + Gk_Def::FuzzPos / 2)
              << "distance " << distance << ", " << beside << " beside the apex at u " << (k + 0.37) / 5 << ", "
              << height << " above";
        }
      }
    }
  }
}

/// A flat fan whose side at u = 0 collapses into its hub, as a cap of a part often is, offset to either side: targets
/// between the fan and its offset, beyond the offset and on the fan's other side come back to the point of the offset
/// straight above or below them, however near the hub.
TEST(OffsetInversion, FindsTheNearestPointOfAnOffsetOfAFlatFan) {
  KOVABSplineNetDef3D const net = netOf(
      even(3, 1), even(1, 1), [](double s, double t) { return KOVAPoint3D(s * std::cos(t), s * std::sin(t), 0.25); });
  for (double const distance : {-0.02, 0.001, 0.05}) {
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), distance);
    for (KOVAPoint2D const& uv : {KOVAPoint2D(0.6, 0.4), KOVAPoint2D(0.05, 0.9), KOVAPoint2D(1e-4, 0.5)}) {
      KOVAPoint3D const below = offset.eval(uv, nullptr);
      ASSERT_NEAR(below[2], 0.25 + distance, 1e-15);
      for (double const height : {-0.6, 0.3, 1e-4, -1e-4, -1.8, 1.8}) {
        KOVAPoint3D const target = below + KOVAPoint3D(0, 0, height * std::abs(distance));
        double const found = offset.eval(offset.invert(target, nullptr), nullptr).DistanceTo(target);
        EXPECT_NEAR(found, std::abs(height * distance), Gk_Def::FuzzPos / 2)
            << "distance " << distance << ", above " << uv << " by " << height * distance;
      }
    }
  }
}

/// A biquadratic net whose side at u = 0 collapses to a point, offset by several times its size: next to the pole the
/// offset's points are those of the pole's normals, which turn along it, and a point there came back as another
/// point of the offset nearby, across a fold.
TEST(OffsetInversion, FindsItsOwnPointsBesideAPoleAcrossAFold) {
  KOVAPoint3D const pole(0.68068068068068066, 0.63863863863863868, 0.82482482482482478);
  Gk_Partition const knots(2, {{0, 2}, {1, 2}}, Gk_Def::FuzzKnot);
  KOVABSplineNetDef3D const net = netOfRows(knots, knots,
                                            {{pole, pole, pole},
                                             {{0.46146146146146144, 0.93593593593593594, 0.35335335335335333},
                                              {0.69369369369369371, 0.30730730730730732, 0.15115115115115116},
                                              {0.99899899899899902, 0.51251251251251251, 0.63163163163163161}},
                                             {{0.23023023023023023, 0.40740740740740738, 0.31431431431431434},
                                              {0.87987987987987992, 0.80280280280280281, 0.46346346346346345},
                                              {0.37637637637637639, 0.068068068068068074, 0.98998998998998999}}});
  ASSERT_TRUE(net.hasPole(0, KOVABSplineNetDef3D::Pole::Start));
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), 3.8);
  for (double const u : {1e-8, 1e-7, 1e-5}) {
    for (double const v : {0.1, 0.52549019607843139, 0.9}) {
      KOVAPoint3D const point = offset.eval({u, v}, nullptr);
      KOVAPoint2D const found = offset.invert(point, nullptr);
      EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos / 2))
          << u << " " << v << " gives " << found;
    }
  }
}

/// A net whose first three rows lie within 1e-3 of one point, in no order, and whose last row collapses to a pole,
/// offset by nearly three times its size: over the lump the offset is a crumpled sphere round it, whose points lie
/// far from the pole. The same net with poles claimed at every end by a wide tolerance, and its lines left as they
/// are, has no true pole at all.
TEST(OffsetInversion, FindsItsOwnPointsFarFromAPole) {
  std::vector<std::vector<KOVAPoint3D>> rows{{{2.00027127, 2.00079479, 2.00088687},
                                              {2.00004104, 2.00068368, 2.00016116},
                                              {2.00069169, 2.00083183, 2.00037137},
                                              {2.00074775, 2.00014915, 2.00091391},
                                              {2.00096997, 2.00079479, 2.00082382}},
                                             {{2.00037237, 2.00018519, 2.00058058},
                                              {2.00013714, 2.00062863, 2.00033033},
                                              {2.00087588, 2.00034735, 2.00081381},
                                              {2.00078779, 2.00009409, 2.00093694},
                                              {2.00087688, 2.00094194, 2.00002703}},
                                             {{2.00026226, 2.00026226, 2.00034735},
                                              {2.00035235, 2.00014314, 2.00077177},
                                              {2.00046146, 2.00086086, 2.00021722},
                                              {2.00064565, 2.0008999, 2.00074474},
                                              {2.00012412, 2.0002032, 2.00077177}},
                                             std::vector<KOVAPoint3D>(5, KOVAPoint3D(5, 5, 5))};
  for (auto& row : rows) row.push_back(row.front());
  Gk_Partition const u(1, {{0, 1}, {1.75, 1}, {3.5, 1}, {5.5, 1}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(3, {{-1, 3}, {1.25, 1}, {2, 1}, {2.5, 3}}, Gk_Def::FuzzKnot);
  KOVABSplineNetDef3D const net = netOfRows(u, v, rows, true);
  ASSERT_EQ(net.poleAlong(0), KOVABSplineNetDef3D::Pole::End);
  KOVABSplineNetDef3D claimed = netOfRows(u, v, rows, true);
  claimed.setPoles(false, 10);
  ASSERT_EQ(claimed.poleAlong(1), KOVABSplineNetDef3D::Pole::Both);
  // With the true pole, the points that came back elsewhere lay in a band next to the last span.
  struct Case {
    KOVABSplineNetDef3D reference;
    Gk_Span grid;
  };
  for (auto const& [reference, grid] : {Case{net, {{2.4, 3.3}, {1.1, 1.3}}}, Case{claimed, {{0, 5.5}, {-1, 2.5}}}}) {
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(reference), 2.92);
    int const steps = 10;
    for (int i = 0; i <= steps; ++i) {
      for (int j = 0; j <= steps; ++j) {
        KOVAPoint2D const uv(grid[0].locate(double(i) / steps), grid[1].locate(double(j) / steps));
        Gk_Flat3 frame(2);
        KOVAPoint3D const point = offset.eval(uv, &frame);
        if (!frame.hasNormal() || frame.isSingular()) continue;
        KOVAPoint2D const found = offset.invert(point, nullptr);
        EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos / 2))
            << "poles " << static_cast<int>(reference.poleAlong(0)) << " " << static_cast<int>(reference.poleAlong(1))
            << ": " << uv << " gives " << found;
      }
    }
  }
}

/// A rational biquadratic net whose parameters run over only a thousandth across u, offset by nearly four times its
/// size: across the side at u = 10 the offset's points move ten thousand times as fast as u, so that no middle of a
/// cell comes near a point of that side, while another stretch of the offset folds past it, 2e-6 away.
TEST(OffsetInversion, FindsItsOwnPointsOnASideThatItCrossesFast) {
  std::array<std::array<std::array<double, 4>, 3>, 4> const points{{
      {{{0.157157157, 0.963963964, 0.482482482, 1.506506507},
        {0.339339339, 0.997997998, 0.789789790, 1.013013013},
        {0.298298298, 0.974974975, 0.622622623, 1.930930931}}},
      {{{0.816816817, 0.045045045, 0.938938939, 1.715715716},
        {0.397397397, 0.496496496, 0.085085085, 1.957957958},
        {0.631631632, 0.279279279, 0.040040040, 1.008008008}}},
      {{{0.359359359, 0.668668669, 0.993993994, 1.381381381},
        {0.805805806, 0.956956957, 0.357357357, 1.815815816},
        {0.789789790, 0.300300300, 0.890890891, 1.945945946}}},
      {{{0.930930931, 0.755755756, 0.576576577, 1.353353353},
        {0.674674675, 0.438438438, 0.369369369, 1.187187187},
        {0.880880881, 0.584584585, 0.069069069, 1.092092092}}},
  }};
  KOVAPolygonNetWeight3D rows;
  for (auto const& line : points) {
    KOVAPolygonWeight3D row;
    for (auto const& [x, y, z, w] : line) row.add({KOVAPoint3D(x, y, z), w, true});
    rows.add(row);
  }
  Gk_Partition const u(2, {{10, 2}, {10.001, 1}, {10.002, 2}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(2, {{0, 2}, {1, 2}}, Gk_Def::FuzzKnot);
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(KOVABSplineNetDef3D(u, v, rows, false, false)), 3.8);
  for (double const along : {0.1, 0.45, 0.81568627450980391, 0.95}) {
    KOVAPoint3D const point = offset.eval({10, along}, nullptr);
    KOVAPoint2D const found = offset.invert(point, nullptr);
    EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos / 2)) << along << " gives " << found;
  }
}

/// A net of random points a thousandth across, of degree 5 by 4, whose rectangle runs over 1e-6 along v, offset by
/// 0.84: the normal sweeps some five radians across v, so that the offset crosses the side v = 1e-6 some five million
/// times as fast as v. Its points a few knot tolerances inside that side, as 1.9e-10 inside it and inside the side
/// u = 0.8, lie up to 1e-3 from the side's own points, while other sheets pass within 3e-4 of them.
TEST(OffsetInversion, FindsItsOwnPointsJustInsideASideThatItCrossesFast) {
  std::array<std::array<double, 3>, 30> const points{{
      {9.6296296296296288e-04, 8.2182182182182189e-04, 8.1081081081081090e-05},
      {3.1531531531531535e-04, 4.3843843843843847e-04, 4.2542542542542547e-04},
      {9.6796796796796796e-04, 9.3093093093093093e-04, 5.1551551551551561e-04},
      {6.7067067067067064e-04, 2.7927927927927929e-04, 6.7567567567567571e-04},
      {2.5025025025025026e-05, 8.8188188188188191e-04, 4.0140140140140139e-04},
      {3.0230230230230234e-04, 2.4724724724724728e-04, 4.6746746746746752e-04},
      {7.2172172172172181e-04, 2.2922922922922922e-04, 3.1931931931931934e-04},
      {9.5795795795795792e-04, 7.5275275275275280e-04, 9.4694694694694690e-04},
      {4.3243243243243248e-04, 9.5195195195195198e-04, 4.1641641641641640e-04},
      {5.6756756756756754e-04, 5.8558558558558557e-04, 1.8318318318318321e-04},
      {3.5335335335335335e-04, 9.4194194194194194e-04, 2.2322322322322323e-04},
      {2.7427427427427427e-04, 1.4714714714714715e-04, 3.1531531531531535e-04},
      {5.5455455455455458e-04, 9.2192192192192197e-04, 1.2712712712712712e-04},
      {7.7977977977977979e-04, 1.4014014014014014e-05, 1.6016016016016015e-05},
      {9.0590590590590599e-04, 6.4364364364364365e-04, 6.6966966966966967e-04},
      {1.0410410410410410e-04, 2.1721721721721721e-04, 7.0570570570570573e-04},
      {9.4694694694694690e-04, 8.5585585585585590e-04, 8.6286286286286291e-04},
      {9.1991991991991992e-04, 3.2032032032032030e-05, 3.5535535535535535e-04},
      {7.7677677677677687e-04, 2.1621621621621624e-04, 6.0060060060060057e-04},
      {6.3663663663663663e-04, 6.1661661661661666e-04, 3.3433433433433435e-04},
      {8.1181181181181185e-04, 3.2532532532532533e-04, 3.4034034034034034e-04},
      {9.6596596596596601e-04, 4.1441441441441440e-04, 7.5575575575575571e-04},
      {9.5995995995995997e-04, 2.0920920920920922e-04, 1.9019019019019021e-05},
      {2.5125125125125127e-04, 2.0120120120120121e-04, 4.2442442442442444e-04},
      {2.4224224224224226e-04, 8.6286286286286291e-04, 7.9879879879879879e-04},
      {8.4084084084084086e-05, 6.0560560560560565e-04, 6.5165165165165164e-04},
      {4.0140140140140139e-04, 6.8068068068068068e-04, 4.1241241241241240e-04},
      {6.6666666666666664e-04, 3.6036036036036037e-04, 9.5095095095095101e-04},
      {8.3483483483483484e-04, 8.3083083083083085e-04, 5.5655655655655653e-04},
      {9.7397397397397400e-04, 3.8138138138138142e-04, 9.0990990990990998e-04},
  }};
  std::vector<double> coordinates;
  for (auto const& point : points) coordinates.insert(coordinates.end(), point.begin(), point.end());
  std::vector<double> const weights(points.size(), 1);
  std::array<double, 2> const uKnots{0.3, 0.8};
  std::array<int, 2> const uMultiplicities{5, 5};
  std::array<double, 3> const vKnots{0, 1e-6, 1.000001};
  std::array<int, 3> const vMultiplicities{4, 2, 2};
  KOVABSplineNetDef3D const net(5, 4, 6, 5, coordinates.data(), weights.data(), 2, uKnots.data(),
                                uMultiplicities.data(), 3, vKnots.data(), vMultiplicities.data(), false, false, false);
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), 0.84);
  for (double const u : {0.31, 0.4, 0.5, 0.6, 0.7, 0.75, 0.79, 0.7999, 0.79999999981}) {
    for (double const inside : {1.5e-10, 1.9e-10, 3e-10, 1e-9, 1e-8}) {
      KOVAPoint2D const uv(u, 1e-6 - inside);
      KOVAPoint3D const point = offset.eval(uv, nullptr);
      KOVAPoint2D const found = offset.invert(point, nullptr);
      EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos / 2)) << uv << " gives " << found;
    }
  }
}

/// A quartic net whose points lie on a grid of 5e-4 at 1e4 from the origin, periodic along v, with breaks of full
/// multiplicity at 1.75 along u and at 50.3 and 52.05 along v, and ends clamped at its seam, so that it is only
/// continuous across each of them. Each point is three digits, the multiples of 5e-4 of x, y and z; each string a row.
KOVABSplineNetDef3D foldedQuartic() {
  std::array<char const*, 10> const rows{
      "120 100 202 201 102 111 112 110 222 122 011 011 120", "211 021 200 022 220 120 100 202 110 111 122 220 211",
      "010 120 001 112 011 021 111 201 022 021 122 201 010", "111 221 120 122 210 110 110 200 220 120 200 012 111",
      "222 212 102 221 121 210 100 202 110 101 122 211 222", "201 122 212 022 222 021 010 200 001 212 100 112 201",
      "200 010 220 220 011 002 021 111 121 202 210 201 200", "210 002 220 112 221 222 110 220 012 201 110 102 210",
      "221 211 000 200 201 122 100 222 122 102 101 021 221", "010 022 001 021 000 022 122 211 212 022 222 110 010"};
  std::vector<std::vector<KOVAPoint3D>> points;
  for (char const* row : rows) {
    std::vector<KOVAPoint3D>& line = points.emplace_back();
    for (char const* digits = row; *digits; digits += digits[3] ? 4 : 3) {
      auto const at = [&](int k) { return 10000 + (digits[k] - '0') * 0.0005; };
      line.emplace_back(at(0), at(1), at(2));
    }
  }
  Gk_Partition const u(4, {{-1, 4}, {-0.5, 1}, {1.75, 4}, {1.750001, 1}, {2.750001, 1}, {3.750001, 2}}, 1e-10);
  Gk_Partition const v(4, {{0.3, 4}, {50.3, 4}, {52.05, 4}, {102.05, 4}}, 1e-10);
  return netOfRows(u, v, points, true);
}

/// An offset of that net by 1.96, some two thousand times its size, folds a little way from each break along v, and
/// its points between the fold and the break, on either side of each, lie on a strip that no middle of a cell and no
/// step from beyond the fold comes to, while the bounds of the cells, so far from the origin, prove nothing. Other
/// sheets pass within 5e-6 to 1e-4 of those points.
TEST(OffsetInversion, FindsItsOwnPointsBetweenAFoldAndABreakOfTheNet) {
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(foldedQuartic()), 1.96);
  for (KOVAPoint2D const& uv : std::vector<KOVAPoint2D>{{0, 102.04998},
                                                        {-0.10624967, 102.05},
                                                        {0.23750045, 102.0499},
                                                        {-0.58749985, 0.300001},
                                                        {-0.38124977, 52.0499},
                                                        {0.78750065, 50.30001}}) {
    KOVAPoint3D const point = offset.eval(uv, nullptr);
    KOVAPoint2D const found = offset.invert(point, nullptr);
    EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos / 2)) << uv << " gives " << found;
  }
}

// The floor of the squared distance round a foot, which gives up the cells next to it, is the least of a quadratic
// form over a rectangle: it is never above a value the form takes there, and it is that least, whether the form is
// positive, has a saddle, falls every way, or has its valley outside the rectangle, as at a foot on a side.
TEST(LeastOfQuadratic, IsTheLeastOverTheRectangle) {
  struct Case {
    char const* name;
    KOVAPoint2D slope;
    std::array<double, 3> matrix;
    std::array<std::array<double, 2>, 2> steps;
  };
  Case const cases[] = {
      {"valley inside", {0.3, -0.2}, {2, 0.5, 1}, {{{-1, 1}, {-1, 1}}}},
      {"valley beyond a side", {-3, 0.1}, {1, 0.2, 2}, {{{-1, 0}, {-0.5, 0.5}}}},
      {"foot on a side, bent across it", {-0.4, 0}, {-0.16, 0.01, 0.9}, {{{-1, 0}, {-0.5, 0.5}}}},
      {"steps too long for that side", {-0.4, 0}, {-0.16, 0.01, 0.9}, {{{-4, 0}, {-0.5, 0.5}}}},
      {"saddle", {0.1, 0.1}, {1, 0, -1}, {{{-1, 2}, {-0.5, 1}}}},
      {"falling every way", {0, 0}, {-1, 0.3, -0.5}, {{{-1, 1}, {-2, 1}}}},
      {"flat along one axis", {0.5, -1}, {0, 0, 1}, {{{-1, 1}, {-1, 3}}}},
      {"one point", {1, 1}, {1, 0, 1}, {{{0, 0}, {0, 0}}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    auto const valueAt = [&](double x, double y) {
      auto const [xx, xy, yy] = c.matrix;
      return 2 * (c.slope[0] * x + c.slope[1] * y) + xx * x * x + 2 * xy * x * y + yy * y * y;
    };
    double sampled = std::numeric_limits<double>::infinity();
    constexpr int places = 400;
    for (int i = 0; i <= places; ++i) {
      for (int j = 0; j <= places; ++j) {
        double const x = c.steps[0][0] + (c.steps[0][1] - c.steps[0][0]) * i / places;
        double const y = c.steps[1][0] + (c.steps[1][1] - c.steps[1][0]) * j / places;
        sampled = std::min(sampled, valueAt(x, y));
      }
    }
    double const least = kova::leastOfQuadratic(c.slope, c.matrix, c.steps);
    EXPECT_LE(least, sampled + 1e-12);
    EXPECT_GE(least, sampled - 1e-3);
    EXPECT_LE(least, 0);
  }
  double const none = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(kova::leastOfQuadratic({0, 0}, {1, none, 1}, {{{-1, 1}, {-1, 1}}})));
  // Where its terms overflow, the form has no value to bound the distance with.
  EXPECT_TRUE(std::isnan(kova::leastOfQuadratic({0, 0}, {1e300, -1e300, 1e300}, {{{-1e10, 1e10}, {-1e10, 1e10}}})));
  EXPECT_TRUE(std::isnan(
      kova::leastOfQuadratic({0, 0}, {1, 0, 1}, {{{-std::numeric_limits<double>::infinity(), 1}, {-1, 1}}})));
}

/// An offset of an offset is the offset of the innermost net by the sum of the distances, and answers as that does.
// The second derivatives that a search takes for the offset's own are the change of its first derivatives, which its
// evaluation has true, on a polynomial net and on a rational one, on either side and across a tight bend.
TEST(OffsetSecondDerivatives, AreTheChangeOfItsFirstDerivatives) {
  auto const wavy = [](double s, double t) {
    return KOVAPoint3D(3 * s + 0.4 * std::sin(7 * t), 2 * t + 0.3 * std::cos(5 * s), std::sin(4 * s) * std::cos(3 * t));
  };
  auto const varied = [](double s, double t) { return 0.4 + 1.6 * std::pow(std::sin(3 * s + 2 * t), 2); };
  std::pair<char const*, KOVABSplineNetDef3D> const nets[] = {
      {"hairpin", hairpin()}, {"rational", netOf(even(3, 2), even(3, 2), wavy, varied)}};
  for (auto const& [name, net] : nets) {
    for (double const distance : {0.3, -0.3, 0.08}) {
      SCOPED_TRACE(testing::Message() << name << " " << distance);
      Gk_BaseSurface3Handle const surface = new Gk_BSSurface3(net);
      Gk_OffsetSurface3 const offset(surface, distance);
      auto const firstAt = [&](double u, double v) {
        Gk_Flat3 frame(3);
        offset.eval({u, v}, &frame);
        return std::pair(frame.elem(1, 0), frame.elem(0, 1));
      };
      // Inside the spans, where central differences hold.
      for (KOVAPoint2D const& share : {KOVAPoint2D(0.3, 0.4), KOVAPoint2D(0.55, 0.7), KOVAPoint2D(0.8, 0.15)}) {
        Gk_Span const span = net.span();
        double const u = span.uDomain().low() + share[0] * (span.uDomain().high() - span.uDomain().low());
        double const v = span.vDomain().low() + share[1] * (span.vDomain().high() - span.vDomain().low());
        std::optional<std::array<KOVAPoint3D, 3>> const own = kova::offsetSecondDerivatives(net, {u, v}, distance);
        ASSERT_TRUE(own);
        double const h = 1e-5;
        auto const [uPlus, vAtUPlus] = firstAt(u + h, v);
        auto const [uMinus, vAtUMinus] = firstAt(u - h, v);
        auto const [uAtVPlus, vPlus] = firstAt(u, v + h);
        auto const [uAtVMinus, vMinus] = firstAt(u, v - h);
        std::array<KOVAPoint3D, 4> const changes{(uPlus - uMinus) / (2 * h), (vAtUPlus - vAtUMinus) / (2 * h),
                                                 (uAtVPlus - uAtVMinus) / (2 * h), (vPlus - vMinus) / (2 * h)};
        std::array<int, 4> const entries{0, 1, 1, 2};
        for (int k = 0; k < 4; ++k) {
          KOVAPoint3D const& expected = changes[k];
          EXPECT_LE(((*own)[entries[k]] - expected).Length(), 1e-5 * (expected.Length() + 1))
              << "change " << k << " at " << u << " " << v;
        }
      }
    }
  }
}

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

/// Distances that cancel as a chain's evaluation adds them up, from the innermost outward, leave its points those of
/// the outermost offset alone, however large they are: in the other order the sum rounds to another distance.
TEST(OffsetInversion, AddsUpTheDistancesOfAChainAsItsPointsDo) {
  KOVABSplineNetDef3D const net = hairpin();
  std::mt19937 random(4);
  for (double const distance : {0.3, -0.15}) {
    SCOPED_TRACE(distance);
    Gk_BaseSurface3Handle const innermost = new Gk_OffsetSurface3(Gk_OffsetSurface3Def(new Gk_BSSurface3(net), -1e160));
    Gk_BaseSurface3Handle const inner = new Gk_OffsetSurface3(Gk_OffsetSurface3Def(innermost, 1e160));
    Gk_OffsetSurface3 const chain(Gk_OffsetSurface3Def(inner, distance));
    Gk_OffsetSurface3 const single(new Gk_BSSurface3(net), distance);
    for (KOVAPoint2D const& uv : gridOver(net.span(), 6)) {
      KOVAPoint3D const point = single.eval(uv, nullptr);
      ASSERT_THAT(chain.eval(uv, nullptr), IsNear(point, 1e-12));
      for (double const lift : {1e-3, 5e-2}) {
        KOVAPoint3D const target = point + lift * randomDirection(random);
        double const found = chain.eval(chain.invert(target, nullptr), nullptr).DistanceTo(target);
        double const expected = single.eval(single.invert(target, nullptr), nullptr).DistanceTo(target);
        EXPECT_NEAR(found, expected, Gk_Def::FuzzPos / 2) << target;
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

/// A bicubic net of 6 × 6 random points in the unit box on knots with double breaks, which its offset by -0.28 folds
/// over itself all over: sheets of the offset pass within thousandths of each other's points.
KOVABSplineNetDef3D tangle() {
  static constexpr std::array<std::array<int, 3>, 36> points{
      {{558, 636, 302}, {490, 726, 988}, {591, 108, 90},  {628, 64, 523},  {276, 781, 143}, {984, 637, 619},
       {200, 288, 428}, {814, 890, 797}, {390, 870, 328}, {31, 942, 552},  {738, 556, 606}, {54, 552, 453},
       {543, 854, 182}, {716, 862, 142}, {331, 14, 975},  {511, 849, 889}, {118, 532, 493}, {323, 663, 313},
       {327, 489, 948}, {499, 927, 120}, {180, 170, 194}, {764, 593, 374}, {15, 855, 50},   {998, 586, 113},
       {967, 53, 717},  {503, 502, 480}, {476, 889, 840}, {42, 268, 796},  {758, 414, 33},  {137, 441, 844},
       {693, 603, 904}, {440, 489, 29},  {757, 747, 945}, {407, 302, 215}, {174, 478, 215}, {278, 926, 564}}};
  Gk_Partition const knots(3, {{-2, 1}, {-1, 2}, {-0.25, 2}, {0.5, 2}, {1.5, 1}}, Gk_Def::FuzzKnot);
  return netOfThousandths(points, 6, 1, knots, knots, false);
}

// A point of a regular stretch of the tangle's offset, from which Newton's iteration, started a hundredth away, goes to
// another sheet 7e-5 off, and which the search for the target alone has to come to.
TEST(OffsetInversion, FindsItsOwnPointWhereTheOffsetFoldsOverItselfAllOver) {
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(tangle()), -0.28);
  KOVAPoint2D const uv(-0.6588235294117647, 0.46470588235294114);
  Gk_Flat3 frame(2);
  KOVAPoint3D const point = offset.eval(uv, &frame);
  ASSERT_TRUE(frame.hasNormal());
  KOVAPoint2D const found = offset.invert(point, nullptr);
  EXPECT_THAT(offset.eval(found, nullptr), IsNear(point, Gk_Def::FuzzPos)) << "gives " << found;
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

/// A bicubic strip over the plane z = 0, three spans along u, whose last control points lie 1e150 off: only the last
/// span takes them in, and no evaluation knows its points to within any distance that a point near the plane has.
KOVABSplineNetDef3D stripWithAFarSpan() {
  std::vector<std::vector<KOVAPoint3D>> rows;
  for (double const x : {0.0, 0.6, 1.2, 1.8, 2.4, 1e150}) rows.push_back({{x, 0, 0}, {x, 1, 0}});
  return netOfRows(clamped(3, {0, 1, 2, 3}), clamped(1, {0, 1}), rows);
}

// The search gives up a piece whose points the rounding of an evaluation blurs as far as the best foot lies, and
// halves it no further; the spans beside it are searched as ever.
TEST(OffsetInversion, FindsTheNearestPointBesideASpanThatLiesAstronomicallyFar) {
  KOVABSplineNetDef3D const net = stripWithAFarSpan();
  for (double const distance : {0.1, -0.1}) {
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), distance);
    for (double const u : {0.1, 0.9, 1.5, 1.95}) {
      for (double const height : {0.35, -0.2, 0.02}) {
        Gk_Flat3 frame(2);
        KOVAPoint3D const under = offset.eval({u, 0.4}, &frame);
        ASSERT_TRUE(frame.hasNormal());
        KOVAPoint3D const point = under + KOVAPoint3D(0, 0, height);
        double const found = offset.eval(offset.invert(point, nullptr), nullptr).DistanceTo(point);
        EXPECT_NEAR(found, std::abs(height), Gk_Def::FuzzPos) << distance << " " << point;
      }
    }
  }
}

TEST(OffsetInversion, NeedsNoMoreThan48KilobytesOfStack) {
  // Degree 15 each way, in waves that fold an offset by 0.15 on either side; and fans of degree 15 and 7 whose side
  // at u = 0 collapses into a pole, where the cells take the cone of the coefficients of Pu × Pv.
  auto const waves = [](double s, double t) { return KOVAPoint3D(s, t, 0.3 * std::sin(9 * s) * std::cos(7 * t)); };
  auto const fan = [](double s, double t) {
    return KOVAPoint3D(s * std::cos(t), s * std::sin(t), 0.2 * s * s * std::sin(3 * t));
  };
  std::vector<KOVABSplineNetDef3D> const nets{
      netOf(even(15, 2), even(15, 2), waves, [](double s, double t) { return 1 + s * t; }),
      netOf(even(15, 2), even(15, 2), fan), netOf(even(7, 2), even(7, 2), fan)};
  std::mt19937 random(3);
  for (KOVABSplineNetDef3D const& net : nets) {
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
}

using CorpusOffsetInversion = CorpusTest;

/// The corpus net whose name ends with `shape`, if there is one.
corpus::Surface const* surfaceNamed(std::vector<corpus::Surface> const& surfaces, std::string const& shape) {
  auto const found = std::ranges::find_if(surfaces, [&](auto const& record) { return record.name.ends_with(shape); });
  return found == surfaces.end() ? nullptr : &*found;
}

/// A point of the offset of a corpus net by `share` of its size.
struct OwnPoint {
  std::string shape;
  double share;
  KOVAPoint2D uv;
};

/// Points of offsets by 5e-2 of the size over a cluster of tiny spans, where the reference bends sharply and its offset
/// sweeps round a wide arc; the foot on the net, and Newton's iteration from it, come to another sheet.
std::vector<OwnPoint> const sharpEdgePoints{{"linkrods/s13", 5e-2, {-0.61607732634264045, 3.6044845059111097}},
                                            {"linkrods/s18", 5e-2, {0.62422646493780776, 3.885758035124836}}};

/// Points of offsets that cross themselves: another sheet passes 6e-7 to 8e-7 from each, within `FuzzPos`, with a
/// foot of its own there, to which Newton's iteration from the foot on the net comes.
std::vector<OwnPoint> const crossingPoints{{"linkrods/s9", -2e-2, {0.284425926248, -0.144841938032}},
                                           {"linkrods/s9", -5e-2, {0.270379726838, -0.0763188361529}},
                                           {"propeller/s25", 5e-2, {0.242948952058, 0.0607254830145}}};

TEST_F(CorpusOffsetInversion, FindsItsOwnPointsAndComesNoFartherForOthers) {
  for (double const share : {1e-3, -1e-3, 2e-2, -2e-2, 5e-2, -5e-2}) {
    for (corpus::Surface const& record : surfaces()) {
      SCOPED_TRACE(testing::Message() << record.name << " " << share);
      KOVABSplineNetDef3D const net = definitionOf(record);
      Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), share * record.size);
      std::mt19937 random(7);
      std::vector<KOVAPoint2D> parameters = randomParameters(net.span(), 8);
      for (std::vector<OwnPoint> const* points : {&sharpEdgePoints, &crossingPoints})
        for (auto const& [name, of, at] : *points)
          if (record.name.ends_with(name) && share == of) parameters.push_back(at);
      for (KOVAPoint2D const& uv : parameters) {
        KOVAPoint3D const point = offset.eval(uv, nullptr);
        EXPECT_THAT(offset.eval(offset.invert(point, nullptr), nullptr), IsNear(point, Gk_Def::FuzzPos / 2)) << uv;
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

/// Points next to a pole of a corpus net that lies at v = 0. The offset's points nearest to them lie just beyond the
/// pole's knot tolerance, where the normals still turn fast; within it the offset has the pole's normal, and lies
/// farther.
TEST_F(CorpusOffsetInversion, ComesAsNearAsTheFanBesideAPoleAtZero) {
  auto const record =
      std::ranges::find_if(surfaces(), [](auto const& shape) { return shape.name.ends_with("bottom/s71"); });
  ASSERT_NE(record, surfaces().end());
  KOVABSplineNetDef3D const net = definitionOf(*record);
  ASSERT_EQ(net.vKnots().domain().low(), 0);
  ASSERT_TRUE(net.hasPole(1, KOVABSplineNetDef3D::Pole::Start));
  Gk_OffsetSurface3 const offset(new Gk_BSSurface3(net), -1e-3 * record->size);
  Gk_Domain const along = net.uKnots().domain();
  double const beside = std::nextafter(Gk_Def::FuzzKnot, 1.0);
  for (KOVAPoint3D const& target : {KOVAPoint3D(-61.029828244747868, -167.54618790682704, 43.670156866807886),
                                    KOVAPoint3D(-60.963946267992576, -167.5361224918411, 43.514041412526183)}) {
    double fan = std::numeric_limits<double>::infinity();
    constexpr int samples = 20000;
    for (int k = 0; k <= samples; ++k) {
      KOVAPoint2D const uv(along.low() + (along.high() - along.low()) * k / samples, beside);
      fan = std::min(fan, offset.eval(uv, nullptr).DistanceTo(target));
    }
    EXPECT_LE(offset.eval(offset.invert(target, nullptr), nullptr).DistanceTo(target), fan + 1e-9 * record->size)
        << target;
  }
}

/// Points off the offsets of corpus nets by 5e-2 of their size, where the search runs out of pieces before it is sure
/// and every descent comes to one foot, while another valley of the offset holds a point nearer by 2e-4: each with the
/// parameters of that point.
TEST_F(CorpusOffsetInversion, ComesAsNearAsAValleyThatNoDescentFinds) {
  struct Case {
    std::string shape;
    KOVAPoint3D target;
    KOVAPoint2D nearer;
  };
  for (Case const& test : {Case{"propeller/s20",
                                {-11.349432547756658, -35.275504716177224, 4.7217473285218139},
                                {0.8452191720007205, 0.87416535938338713}},
                           Case{"propeller/s11",
                                {11.34925905498018, 35.275546725738309, 4.7215865966882502},
                                {0.84523895819069317, 0.87367961854134968}}}) {
    SCOPED_TRACE(test.shape);
    corpus::Surface const* const record = surfaceNamed(surfaces(), test.shape);
    ASSERT_NE(record, nullptr);
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(definitionOf(*record)), 5e-2 * record->size);
    double const valley = offset.eval(test.nearer, nullptr).DistanceTo(test.target);
    EXPECT_LE(offset.eval(offset.invert(test.target, nullptr), nullptr).DistanceTo(test.target),
              valley + Gk_Def::FuzzPos / 2);
  }
}

/// A point off the offset of a corpus net by `share` of its size, with the parameters of a point of the offset that
/// lies nearer to it than the foot that the search once gave.
struct NearerPoint {
  std::string shape;
  double share;
  KOVAPoint3D target;
  KOVAPoint2D nearer;
};

/// Expects each target to invert no farther than the point at its `nearer` parameters.
void expectAsNearAs(std::vector<corpus::Surface> const& surfaces, std::vector<NearerPoint> const& cases) {
  for (NearerPoint const& test : cases) {
    SCOPED_TRACE(test.shape);
    corpus::Surface const* const record = surfaceNamed(surfaces, test.shape);
    ASSERT_NE(record, nullptr);
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(definitionOf(*record)), test.share * record->size);
    double const nearer = offset.eval(test.nearer, nullptr).DistanceTo(test.target);
    EXPECT_LE(offset.eval(offset.invert(test.target, nullptr), nullptr).DistanceTo(test.target),
              nearer + Gk_Def::FuzzPos / 2);
  }
}

/// Points off the offsets of corpus nets whose nearest point lies on the floor of a valley that is long and narrow
/// across: over short spans of a net of degree 10, and in the fan beside a pole next to a corner, where the model's
/// steps run so far along the floor that only a tiny share of each still leads downhill, and descents that halve them
/// a fixed number of times stop part of the way; beyond a saddle of the distance, at which the search's descents end;
/// and along a side of the rectangle, where a descent stalls as it comes to the side.
TEST_F(CorpusOffsetInversion, ComesToTheFloorOfANarrowValley) {
  expectAsNearAs(surfaces(), {{"linkrods/s16",
                               -2e-2,
                               {3.9547524980294124, 3.2272896800711925, 1.517558346227682},
                               {-0.79484966742927987, -3.6126346166956025}},
                              {"bottom/s2",
                               2e-2,
                               {-93.47503792880684, -51.68560118301298, 40.407025993233454},
                               {0.99999626841601807, 6.2107675764756622e-09}},
                              {"bottom/s87",
                               -2e-2,
                               {-61.82129718814012, -196.3701386408519, 25.316532093361005},
                               {0.063836860790996139, 0.27813051578950199}},
                              {"bottom/s35",
                               -2e-2,
                               {-119.79798354490168, -162.23462725433893, -30.368245778769378},
                               {1, 0.96972379588987667}}});
}

/// A point off the offset of a corpus net whose nearest point lies down a gentle slope from where the search's descents
/// end: the offset's derivatives there run all but parallel, so that the model's step runs nearly along the way that
/// barely moves the point, and only a step of one parameter alone still leads down.
TEST_F(CorpusOffsetInversion, ComesDownWhereTheDerivativesRunAllButParallel) {
  expectAsNearAs(surfaces(), {{"bottom/s87",
                               -2e-2,
                               {-61.79065560895102, -196.36046992476685, 25.514723233785066},
                               {0.05732233443293476, 0.285430988043475}}});
}

/// Points off the offsets of two corpus nets, each the other's mirror, at a corner where a fold of the net meets a
/// pole: the offset fans out round the corner's point over a stretch some 1e-5 long along the pole and some 3e-11 wide
/// across the lines beside it, which no line and no place along the lines but the ones next to the corner reaches,
/// and there comes 1.2 % nearer than anywhere else.
TEST_F(CorpusOffsetInversion, ComesAsNearAsTheFanWhereAFoldMeetsAPoleAtACorner) {
  expectAsNearAs(surfaces(), {{"bottom/s1",
                               -1e-3,
                               {-107.05835947025095, -142.63806671783607, -12.713492995238747},
                               {1.1828681508661107e-05, 1.1402569580330785e-09}},
                              {"bottom/s16",
                               -1e-3,
                               {-107.05843497201836, -142.63808311852264, 12.676546751422327},
                               {0.99998720658377926, 1.2253467216031928e-09}}});
}

/// Points off the offsets of corpus nets, where the search runs out before it is sure, whose nearest point lies down
/// the floor of a valley beside a crease, or beside a pole next to a corner: the valley is so narrow across that steps
/// modelled on the reference's second derivatives run across it, and the descents stop on its slope, 1e-5 to 1.2e-3
/// farther. Each with the parameters of a point on the floor.
TEST_F(CorpusOffsetInversion, ComesDownAValleyThatTheReferencesBendMisleadsStepsAcross) {
  expectAsNearAs(surfaces(), {{"linkrods/s6",
                               2e-2,
                               {4.3577060040957409, 2.5991277091861336, 1.4043836707290571},
                               {-0.14554933950354901, -0.0047522081437964166}},
                              {"linkrods/s6",
                               -2e-2,
                               {4.5530512089937902, 2.6328186475865771, 1.3783430257730298},
                               {-1.0197313733100657, -0.019412254940737336}},
                              {"linkrods/s6",
                               5e-2,
                               {4.6226929985832008, 2.6048232968092813, 1.4491363855046095},
                               {-1.2794173968329987, -0.026768909708183308}},
                              {"linkrods/s16",
                               -2e-2,
                               {4.0904539486807892, 3.388406474487156, 1.3516709368507656},
                               {-0.20332493453637093, -3.6127524799904056}},
                              {"bottom/s16",
                               -5e-2,
                               {-112.09954517940974, -136.18594743242807, 13.891538602762944},
                               {0.99998715625074253, 1.2253478572529707e-09}}});
}

/// A point off the offset of a corpus net, where the search runs out before it is sure, whose nearest point lies down
/// a valley beside a crease that is narrow across and long as well: 0.005 of the parameters along it, the descents on
/// the offset's own second derivatives crawl its floor, and stop 0.7 % farther within their budget where they are not
/// carried along it. With the parameters of a point on the floor.
TEST_F(CorpusOffsetInversion, IsCarriedAlongTheFloorOfALongValley) {
  expectAsNearAs(surfaces(), {{"linkrods/s6",
                               -5e-2,
                               {4.3920200990960199, 2.8706199567106121, 1.364397657090578},
                               {-0.107540183763881, -0.00410023358767709}}});
}

/// Points off the offsets of corpus nets that fold back across creases, where the normal flips over a stretch of the
/// parameters far narrower than any cell or step of a grid, and the offset fans out round the crease: the nearest
/// point lies in such a fan, 2 to 16 times nearer than the foot of the search, which runs out before it is sure. On
/// linkrods/s6 the fan of one crease holds the foot of the search while that of another, which crosses the lines of
/// the other axis at a slant, comes nearer, by 3 % and by 43 %. Each with the parameters of a point of the fan.
TEST_F(CorpusOffsetInversion, ComesAsNearAsTheFanOfACrease) {
  expectAsNearAs(surfaces(), {{"linkrods/s0",
                               1e-3,
                               {4.3455862729869956, 2.6759888268464036, 0.600333779214964},
                               {-0.47497538324833438, -0.303208896236}},
                              {"linkrods/s7",
                               5e-2,
                               {3.5723572519732452, 2.4588643536093167, 1.4425811561715327},
                               {0.37969395340157103, 3.8857622451347988}},
                              {"linkrods/s6",
                               5e-2,
                               {4.6442845996538482, 2.5672765128402513, 1.5210854792743211},
                               {-1.468356132674755, -0.024029674840432034}},
                              {"linkrods/s6",
                               -2e-2,
                               {4.4034405999423321, 2.6841740378092473, 1.3621377463242701},
                               {-0.26967038102759722, -0.0067797658130645802}},
                              {"linkrods/s6",
                               5e-2,
                               {4.5652046542538347, 2.61340042050956, 1.5534433566980566},
                               {-1.1989405313271457, -0.020819013076315541}},
                              {"linkrods/s13",
                               -5e-2,
                               {4.1180654957013738, 3.1317807220602467, 0.71702239927636213},
                               {0.185732540817268, 3.6044850575503764}}});
}

}  // namespace
