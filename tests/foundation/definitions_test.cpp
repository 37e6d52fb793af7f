#include <cmath>
#include <functional>
#include <vector>

#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using Pole = KOVABSplineNetDef3D::Pole;
using testing::StartsWith;

std::vector<Gk_BiLinMap> straightAndCrossMaps() {
  std::vector<Gk_BiLinMap> maps;
  for (double const a : {2.0, -2.0}) {
    for (double const b : {0.5, -1.0}) {
      maps.emplace_back(Gk_LinMapExt(a, 0, 1), Gk_LinMapExt(0, b, -3));
      maps.emplace_back(Gk_LinMapExt(0, a, 1), Gk_LinMapExt(b, 0, -3));
    }
  }
  return maps;
}

/// A net whose first row, and whose last column, have collapsed to within `spread`.
KOVABSplineNetDef3D netWithPoles(double spread, bool collapse) {
  KOVABSplineNetDef3D const plain = knotForm("rational clamped").net(knotForm("bezier"));
  KOVAPolygonNetWeight3D net = plain.controlNet();
  auto const gather = [&](KOVAWeightPoint3D& point, int i) {
    point = KOVAWeightPoint3D({spread * (i % 2), 0, 2}, point.GetWeight(), true);
  };
  for (int j = 0; j < plain.vSize(); ++j) gather(net[0][j], j);
  for (int i = 0; i < plain.uSize(); ++i) gather(net[i].back(), i);
  return {plain.uKnots(), plain.vKnots(), net, false, false, Pole::Both, Pole::Both, collapse};
}

TEST(Definitions, PlainArraysWithoutWeightsAreNotRational) {
  double const coordinates[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  double const twos[] = {2, 2, 2, 2};
  double const values[] = {0, 1};
  int const ones[] = {1, 1};
  KOVABSplineDef3D const curve(1, 2, coordinates, 2, values, ones, nullptr, true);
  EXPECT_EQ(curve.eval(1), KOVAWeightPoint3D({3, 4, 5}, 1, true));
  EXPECT_TRUE(curve.isPeriodic() && curve.isClampedEnds() && !curve.isRational());
  EXPECT_TRUE(KOVABSplineDef3D(1, 2, coordinates, 2, values, ones, twos, false).isRational());
  EXPECT_FALSE(KOVABSplineDef2D(1, 2, coordinates, 2, values, ones, twos, false).isRational());

  KOVABSplineNetDef3D const net(1, 1, 2, 2, coordinates, nullptr, 2, values, ones, 2, values, ones, false, true, false);
  EXPECT_EQ(net.controlPoint(1, 0), KOVAWeightPoint3D({6, 7, 8}, 1, true));
  EXPECT_TRUE(!net.isUPeriodic() && net.isVPeriodic() && !net.isURational() && !net.isVRational());
}

TEST(Definitions, EachDirectionOfANetIsRationalOnItsOwn) {
  for (NetForm const& form : netForms()) {
    EXPECT_EQ(form.net().isURational(), form.u.rational) << form;
    EXPECT_EQ(form.net().isVRational(), form.v.rational) << form;
  }
  EXPECT_TRUE(KOVABSplineNetDef3D().isURational() && KOVABSplineNetDef3D().isVRational());
}

TEST(Definitions, AMappedCurveHasItsOldPointsAtTheMappedParameters) {
  for (KnotForm const& form : knotForms()) {
    for (Gk_LinMap const map : {Gk_LinMap(2, 1), Gk_LinMap(-1, 1), Gk_LinMap(-1, 0), Gk_LinMap(-0.5, -3)}) {
      KOVABSplineDef2D const source = form.curve<2>();
      KOVABSplineDef2D curve = source;
      curve.apply(map);
      EXPECT_EQ(curve.knots().tolerance(), std::abs(map.scale()) * Gk_Def::FuzzKnot);
      for (double const t : probesOf(source.knots()))
        EXPECT_THAT(oracle::weighted(curve, map(t)), IsNear(oracle::weighted(source, t), 1e-13)) << form;
    }
  }
}

TEST(Definitions, AMappedNetHasItsOldPointsAtTheMappedParameters) {
  std::vector<KOVABSplineNetDef3D> sources{netWithPoles(0, false)};
  for (NetForm const& form : netForms()) sources.push_back(form.net());
  for (KOVABSplineNetDef3D const& source : sources) {
    for (Gk_BiLinMap const& map : straightAndCrossMaps()) {
      KOVABSplineNetDef3D net = source;
      KOVABSplineNetDef3D const result = net.apply(map);
      EXPECT_EQ(&result.controlPoint(0, 0), &net.controlPoint(0, 0));
      for (KOVAPoint2D const& uv : probesOf(source))
        ASSERT_THAT(oracle::weighted(net, map.apply(uv)), IsNear(oracle::weighted(source, uv), 1e-13)) << source;
      EXPECT_EQ(net.isUPeriodic(), source.isPeriodicAlong(map.isCross() ? 1 : 0));
      EXPECT_EQ(net.uPole(), net.Copy().uPole());
      EXPECT_EQ(net.vPole(), net.Copy().vPole());
    }
  }
}

TEST(Definitions, ChangingTheKnotsLeavesSharersAlone) {
  std::function<void(KOVABSplineDef&)> const edits[] = {
      [](KOVABSplineDef& d) { d.reverse(); },
      [](KOVABSplineDef& d) { d.apply(Gk_LinMap(2, 1)); },
      [](KOVABSplineDef& d) { d.reparametrize(Gk_Domain(5, 6)); },
  };
  auto const expectIsolation = [](auto const& source, auto const& edit) {
    std::string const before = fingerprintOf(source);
    auto sharer = source;
    edit(sharer);
    EXPECT_NE(fingerprintOf(sharer), before);
    EXPECT_EQ(fingerprintOf(source), before);
  };
  KOVABSplineNetDef3D const net = netForms().front().net();
  for (auto const& edit : edits) {
    expectIsolation(knotForm("clamped").curve<3>(), edit);
    expectIsolation(KOVABSplineDefPolygon3D(net), edit);
    expectIsolation(net, edit);
  }
  expectIsolation(net, [](KOVABSplineNetDef3D& d) { d.reverseV(); });
  expectIsolation(net, [](KOVABSplineNetDef3D& d) {
    d.detach();
    d.knots().reverse();
    d.vKnots().reverse();
    d.controlNet().Negate();
  });
  for (Gk_BiLinMap const& map : straightAndCrossMaps())
    expectIsolation(net, [&](KOVABSplineNetDef3D& d) { d.apply(map); });
}

TEST(Definitions, ANetMaySharePartsWithItself) {
  KnotForm const& form = knotForm("periodic clamped");
  KOVABSplineNetDef3D separate = form.net(form);
  Gk_Partition const knots = form.knots();
  KOVABSplineNetDef3D net(knots, knots, form.net(form).controlNet(), true, true);
  net.controlPoint(net.uSize() - 1) = net.controlPoint(0);

  for (KOVABSplineNetDef3D* const each : {&net, &separate}) {
    each->adjustError({0.1, 0.2}, KOVAWeightPoint3D({0.1, 0, 0}, 0, false));
    each->morph(sampleSimilarity(), false);
    each->apply(Gk_BiLinMap(Gk_LinMapExt(2, 0, 1), Gk_LinMapExt(0, -0.5, 3)));
    each->reverseV();
  }
  EXPECT_EQ(fingerprintOf(net), fingerprintOf(separate));
}

TEST(Definitions, PointWritesAreSeenBySharersButNotByCopies) {
  KOVABSplineDef3D curve = knotForm("rational clamped").curve<3>();
  KOVABSplineDef3D const sharer = curve;
  KOVABSplineDef3D const copy = curve.Copy();
  curve.Transform(sampleSimilarity(), false);
  EXPECT_THAT(sharer.eval(1.5).GetCoords(), IsNear(sampleSimilarity().mapPoint(copy.eval(1.5).GetCoords()), 1e-13));

  KOVABSplineNetDef3D net = netForms().back().net();
  KOVABSplineNetDef3D const netSharer = net;
  KOVABSplineNetDef3D const netCopy = net.Copy();
  net.morph(sampleMirror(), false);
  EXPECT_THAT(netSharer.eval({1, 1}).GetCoords(),
              IsNear(sampleMirror().mapPoint(netCopy.eval({1, 1}).GetCoords()), 1e-13));
}

TEST(Definitions, AdjustingMovesThePointByTheErrorAndKeepsLoopsClosed) {
  KOVAWeightPoint3D const error({0.01, -0.02, 0.03}, 0.005, false);
  for (NetForm const& form : netForms()) {
    SCOPED_TRACE(form);
    KOVABSplineDef3D curve = form.u.curve<3>();
    KOVABSplineNetDef3D net = form.net();
    KOVAPoint2D const low = net.span().corner(0);
    KOVAPoint2D const high = net.span().corner(2);
    for (KOVAPoint2D const& uv : {low, 0.9 * low + 0.1 * high, 0.05 * low + 0.95 * high}) {
      KOVAWeightPoint3D const onCurve = oracle::weighted(curve, uv[0]);
      KOVAWeightPoint3D const onNet = oracle::weighted(net, uv);
      curve.adjustError(uv[0], error);
      net.adjustError(uv, error);
      EXPECT_THAT(oracle::weighted(curve, uv[0]), IsNear(onCurve + error, 1e-14));
      EXPECT_THAT(oracle::weighted(net, uv), IsNear(onNet + error, 1e-14));
      if (form.u.periodic) {
        EXPECT_THAT(oracle::weighted(curve, low[0]), IsNear(oracle::weighted(curve, high[0]), 1e-14));
        EXPECT_THAT(oracle::weighted(net, {low[0], uv[1]}), IsNear(oracle::weighted(net, {high[0], uv[1]}), 1e-14));
      }
      if (form.v.periodic) {
        EXPECT_THAT(oracle::weighted(net, {uv[0], low[1]}), IsNear(oracle::weighted(net, {uv[0], high[1]}), 1e-14));
      }
    }
  }
}

TEST(Definitions, AdjustingKeepsALoopClosedWhoseWeightsGrowFromPeriodToPeriod) {
  KOVAWeightPoint3D const error({0.01, -0.02, 0.03}, 0.005, false);
  for (KnotForm const& form : knotForms()) {
    if (!form.periodic) continue;
    SCOPED_TRACE(form);
    auto const growth = [period = form.knots().periodCount()](int i) { return std::pow(1.5, i / period); };
    KOVABSplineDef3D curve = form.curve<3>();
    KOVABSplineNetDef3D net = form.net(form);
    for (int i = 0; i < net.uSize(); ++i) {
      curve.controlPoint(i) *= growth(i);
      for (int j = 0; j < net.vSize(); ++j) net.controlPoint(i, j) *= growth(i) * growth(j);
    }

    double const low = curve.domain().low();
    double const high = curve.domain().high();
    for (double const t : {low, low + 0.1, high - 0.1, high}) {
      KOVAWeightPoint3D const onCurve = oracle::weighted(curve, t);
      KOVAWeightPoint3D const onNet = oracle::weighted(net, {t, t});
      curve.adjustError(t, error);
      net.adjustError({t, t}, error);
      EXPECT_THAT(oracle::weighted(curve, t), IsNear(onCurve + error, 1e-14));
      EXPECT_THAT(oracle::weighted(net, {t, t}), IsNear(onNet + error, 1e-14));
      EXPECT_THAT(oracle::point(curve, low), IsNear(oracle::point(curve, high), 1e-14));
      EXPECT_THAT(oracle::point(net, {low, t}), IsNear(oracle::point(net, {high, t}), 1e-14));
      EXPECT_THAT(oracle::point(net, {t, low}), IsNear(oracle::point(net, {t, high}), 1e-14));
    }
  }
}

TEST(Definitions, AdjustingSharesTheErrorInProportionToTheBasis) {
  KOVABSplineDef2D const source = knotForm("polyline").curve<2>();
  KOVABSplineDef2D curve = source.Copy();
  curve.adjustError(0.625, KOVAWeightPoint2D({1, 0}, 0, false));
  double const moves[] = {0, 1.2, 0.4, 0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(curve.controlPoint(i)[0] - source.controlPoint(i)[0], moves[i], 1e-15);
}

TEST(Definitions, PolesAreFoundAtClampedEndsAndSnappedOnRequest) {
  for (bool const collapse : {false, true}) {
    KOVABSplineNetDef3D net = netWithPoles(1e-7, collapse);
    EXPECT_EQ(net.uPole(), Pole::Start);
    EXPECT_EQ(net.vPole(), Pole::End);
    EXPECT_EQ(net.controlPoint(0, 1)[0] == 0 && net.controlPoint(1).back()[0] == 0, collapse);
    net.setPoles(false, 100);
    EXPECT_EQ(net.uPole(), Pole::Both);
  }
  EXPECT_EQ(netWithPoles(1e-5, true).vPole(), Pole::None);
  KOVABSplineNetDef3D unclamped = knotForm("unclamped").net(knotForm("clamped"));
  unclamped.setPoles(false, 100);
  EXPECT_EQ(unclamped.uPole(), Pole::None);
  EXPECT_EQ(unclamped.vPole(), Pole::Both);
}

TEST(Definitions, ANetWithoutPointsCanBeTransposedAndAskedForPoles) {
  KOVABSplineNetDef3D const net({}, knotForm("bezier").knots(), {}, true, false, Pole::Start, Pole::End);
  KOVABSplineNetDef3D transposed = net.transpose();
  EXPECT_EQ(transposed.uDegree(), 4);
  EXPECT_TRUE(transposed.uSize() == 0 && transposed.isVPeriodic() && !transposed.isUPeriodic());
  EXPECT_TRUE(transposed.uPole() == Pole::End && transposed.vPole() == Pole::Start);
  EXPECT_EQ(net.Copy().uPole(), Pole::Undecided);
  transposed.setPoles(true, 1);
  EXPECT_TRUE(transposed.uPole() == Pole::None && transposed.vPole() == Pole::None);
  for (Gk_BiLinMap const& map : straightAndCrossMaps()) EXPECT_EQ(KOVABSplineNetDef3D().apply(map).uSize(), 0);
}

TEST(Definitions, DumpAsNestedText) {
  Gk_Partition const knots(1, {{0, 1}, {2.5, 1}}, Gk_Def::FuzzKnot);
  EXPECT_EQ(textOf([&](auto& out) { (out << KOVABSplineDef2D(knots, {}, true)).line("end"); }),
            "#KOVABSplineDef2D :\n"
            "  #Periodicity : 1\n"
            "  #Gk_Partition : 2\n"
            "#     0 1\n"
            "#     2.5 1\n"
            "\n"
            "#  KOVAPolygonWeight2D : 0\n"
            "end\n");
  EXPECT_THAT(textOf([](auto& out) { out << KOVABSplineDef3D(); }), StartsWith("#KOVABSplineDef3D :\n"));
  EXPECT_EQ(textOf([&](auto& out) { out << KOVABSplineNetDef3D({}, {}, {}, false, true); }),
            "#KOVABSplineNetDef3D :\n"
            "  #Periodicity : 1\n"
            "  #Gk_Partition : 0\n"
            "\n"
            "  #KOVABSplineDefPolygon3D :\n"
            "    #Periodicity : 0\n"
            "    #Gk_Partition : 0\n"
            "\n"
            "#    KOVAPolygonNetWeight3D : 0\n");
}

}  // namespace
