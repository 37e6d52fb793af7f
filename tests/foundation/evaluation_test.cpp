#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kova/foundation/gk_basisfunction.h"

#include "support/allocations.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"

namespace {

using testing::ElementsAre;

/// A Bezier span, then simple and multiple knots, and an unclamped end.
KnotForm formOfDegree(int p) {
  KnotForm form{"degree " + std::to_string(p), p, {{-2, p}, {0, p}, {1.5, 1}, {3, (p + 1) / 2}}, false, true};
  for (int i = 0; i < p; ++i) form.breaks.emplace_back(5 + 1.25 * i, 1);
  return form;
}

/// The probes of the domain, and a parameter beyond each of its ends.
std::vector<double> probesAround(Gk_Partition const& knots) {
  std::vector<double> probes = probesOf(knots, 1);
  probes.push_back(knots.domain().low() - 0.01);
  probes.push_back(knots.domain().high() + 0.01);
  return probes;
}

TEST(Basis, EqualsTheRecursiveDefinition) {
  std::vector<KnotForm> forms = knotForms();
  for (int p = 1; p <= 17; ++p) forms.push_back(formOfDegree(p));
  forms.push_back({"torn", 2, {{0, 3}, {1, 3}, {2, 0}, {3, 3}}, false});
  for (KnotForm const& form : forms) {
    Gk_BasisFunction const basis(form.knots());
    int const p = form.degree;
    for (double const t : probesAround(basis)) {
      SCOPED_TRACE(testing::Message() << form << " at " << t);
      int span = -1;
      KOVADynamicArray<double> const values = basis.basisFunctions(t, &span);
      KOVAMatrixOfdouble const derivatives = basis.derivBasisFunctions(t, 4, nullptr);
      ASSERT_EQ(values.size(), p + 1);
      ASSERT_EQ(basis.knotIndex(basis.findSpan(t)), span);
      ASSERT_FALSE(Gk_Func::notInRange(basis.begin(), basis.findSpan(t), basis.end() - 1));
      for (int i = 0; i <= p; ++i) {
        EXPECT_NEAR(values[i], oracle::basis(basis, span - p + 1 + i, t), 1e-14);
        for (int k = 0; k <= 4; ++k)
          EXPECT_NEAR(derivatives.elem(k, i), oracle::basis(basis, span - p + 1 + i, t, k), 1e-13 * std::pow(2 * p, k));
      }
    }
  }
}

TEST(Basis, TakesANearBreakToLieAtTheParameterWithoutMovingIt) {
  Gk_Partition const knots(2, {{0, 2}, {1, 1}, {3, 2}}, 0.01);
  Gk_Partition const moved(2, {{0, 2}, {0.995, 1}, {3, 2}}, 0.01);
  Gk_BasisFunction const basis(knots);
  EXPECT_EQ(basis.findSpan(0.995), 1);
  EXPECT_NEAR(basis.basisFunctions(0.995, nullptr)[0], oracle::basis(moved, 1, 0.995), 1e-15);
  for (double const t : {2.995, 3.005})
    EXPECT_THAT(basis.basisFunctions(t, nullptr), ElementsAre(0, 0, testing::DoubleEq(1)));
  EXPECT_EQ(breaksOf(knots), "0*2 1 3*2");
}

template <int Dim>
void expectOracleValues(KOVABSplineDefOf<Dim> const& curve) {
  for (double const t : probesAround(curve.knots())) {
    SCOPED_TRACE(t);
    EXPECT_THAT(curve.eval(t), IsNear(oracle::weighted(curve, t), 1e-13));
    std::array<KOVAPointOf<Dim>, 1> point;
    curve.evalCartesian(t, point);
    EXPECT_THAT(point[0], IsNear(oracle::point(curve, t), 1e-13));
    for (int const n : {0, 1, 2, 3, 4, 6}) {
      auto const derivatives = curve.evalDeriv(t, n);
      ASSERT_EQ(derivatives.size(), n + 1);
      for (int k = 0; k <= n; ++k) EXPECT_THAT(derivatives[k], IsNear(oracle::weighted(curve, t, k), 1e-9));
    }
  }
}

TEST(Evaluation, CurvesEqualTheOracle) {
  std::vector<KnotForm> forms = knotForms();
  for (int p = 1; p <= 17; ++p) forms.push_back(formOfDegree(p));
  for (KnotForm const& form : forms) {
    SCOPED_TRACE(form);
    expectOracleValues(form.curve<2>());
    expectOracleValues(form.curve<3>());
  }
}

TEST(Evaluation, NetsEqualTheOracleUpToTheTotalOrder) {
  for (NetForm const& form : netForms()) {
    KOVABSplineNetDef3D const net = form.net();
    std::vector<KOVAPoint2D> probes = probesOf(net);
    probes.push_back(net.span().corner(0) - KOVAPoint2D(0.01, 0.01));
    for (KOVAPoint2D const& uv : probes) {
      SCOPED_TRACE(testing::Message() << form << " at " << uv);
      EXPECT_THAT(net.eval(uv), IsNear(oracle::weighted(net, uv), 1e-13));
      // Each order that the kernel takes apart from the others: fixed ones, and one of its own.
      for (int const n : {0, 1, 2, 3, 4, 6}) {
        KOVAMatrixOfKOVAWeightPoint3D const d = net.evalDeriv(uv, n);
        for (int k = 0; k <= n; ++k)
          for (int l = 0; l <= n; ++l)
            EXPECT_THAT(d.elem(k, l),
                        IsNear(k + l <= n ? oracle::weighted(net, uv, k, l) : KOVAWeightPoint3D(), 1e-11));
      }
    }
  }
}

/// The Cartesian derivatives of order k in u and l in v, for k + l up to 2, from the oracle's homogeneous ones by the
/// quotient rule, written out.
std::array<std::array<KOVAPoint3D, 3>, 3> cartesianOracle(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv) {
  auto const h = [&](int k, int l) { return oracle::weighted(net, uv, k, l); };
  auto const w = [&](int k, int l) { return h(k, l).GetWeight(); };
  auto const a = [&](int k, int l) { return KOVAPoint3D(h(k, l)[0], h(k, l)[1], h(k, l)[2]); };
  std::array<std::array<KOVAPoint3D, 3>, 3> s;
  s[0][0] = a(0, 0) / w(0, 0);
  s[1][0] = (a(1, 0) - w(1, 0) * s[0][0]) / w(0, 0);
  s[0][1] = (a(0, 1) - w(0, 1) * s[0][0]) / w(0, 0);
  s[2][0] = (a(2, 0) - 2 * w(1, 0) * s[1][0] - w(2, 0) * s[0][0]) / w(0, 0);
  s[0][2] = (a(0, 2) - 2 * w(0, 1) * s[0][1] - w(0, 2) * s[0][0]) / w(0, 0);
  s[1][1] = (a(1, 1) - w(1, 0) * s[0][1] - w(0, 1) * s[1][0] - w(1, 1) * s[0][0]) / w(0, 0);
  return s;
}

TEST(Evaluation, CartesianNetDerivativesAreTheQuotientsOfTheOracle) {
  // Nets of low degrees take paths of their own; degree 4 stands for the others.
  for (int p = 1; p <= 4; ++p) {
    for (int q = 1; q <= 4; ++q) {
      for (bool const rational : {false, true}) {
        KnotForm u = formOfDegree(p);
        KnotForm v = formOfDegree(q);
        u.rational = v.rational = rational;
        KOVABSplineNetDef3D const net = u.net(v);
        std::vector<KOVAPoint2D> probes = probesOf(net);
        probes.push_back(net.span().corner(2) + KOVAPoint2D(0.01, 0.02));
        for (KOVAPoint2D const& uv : probes) {
          SCOPED_TRACE(testing::Message() << p << " x " << q << (rational ? " rational" : "") << " at " << uv);
          auto const expected = cartesianOracle(net, uv);
          double const size = std::max(1.0, expected[0][0].Length());
          for (int const n : {0, 1, 2}) {
            KOVAMatrixOfKOVAPoint3D d(n + 1, n + 1);
            net.evalCartesian(uv, n, d.elements());
            for (int k = 0; k <= n; ++k)
              for (int l = 0; k + l <= n; ++l)
                EXPECT_THAT(d.elem(k, l), IsNear(expected[k][l], (k + l == 0 ? 1e-14 : 1e-11) * size)) << k << l;
          }
        }
      }
    }
  }
}

TEST(Evaluation, EachCartesianDerivativeIsTheSlopeOfTheOneBefore) {
  constexpr double h = 1e-5;
  KnotForm const& form = knotForm("rational unclamped");
  auto const onCurve = [curve = form.curve<3>()](double t, int k) {
    std::vector<KOVAPoint3D> d(k + 1);
    curve.evalCartesian(t, d);
    return d.back();
  };
  auto const onNet = [net = form.net(knotForm("rational clamped"))](double u, double v, int k, int l) {
    KOVAMatrixOfKOVAPoint3D d(k + l + 1, k + l + 1);
    net.evalCartesian({u, v}, k + l, d.elements());
    return d.elem(k, l);
  };
  double const u = 1.3;
  double const v = 0.6;
  EXPECT_THAT(onCurve(u, 0), IsNear(oracle::point(form.curve<3>(), u), 1e-14));
  for (int k = 0; k < 4; ++k) {
    EXPECT_THAT(onCurve(u, k + 1), IsNear((onCurve(u + h, k) - onCurve(u - h, k)) / (2 * h), 1e-7));
    for (int l = 0; k + l < 4; ++l) {
      EXPECT_THAT(onNet(u, v, k + 1, l), IsNear((onNet(u + h, v, k, l) - onNet(u - h, v, k, l)) / (2 * h), 1e-6));
      EXPECT_THAT(onNet(u, v, k, l + 1), IsNear((onNet(u, v + h, k, l) - onNet(u, v - h, k, l)) / (2 * h), 1e-6));
    }
  }
}

/// A net of degree 4 by 4 on knots a `step` apart, with the points `corner` + ξi `along` + ηj `across` at the knot
/// averages (ξi, ηj): the plane through `corner` with the parameters as its coordinates. All of it is exact in binary.
KOVABSplineNetDef3D linearNet(KOVAPoint3D const& corner, double step, double weight) {
  constexpr int degree = 4;
  constexpr int spans = 3;
  constexpr int count = spans + degree;
  std::vector<double> breaks;
  for (int i = 0; i <= spans; ++i) breaks.push_back(i * step);
  std::vector<int> multiplicities(spans + 1, 1);
  multiplicities.front() = multiplicities.back() = degree;
  std::vector<double> flat{0};
  for (int i = 0; i <= spans; ++i) flat.insert(flat.end(), multiplicities[i], breaks[i]);
  flat.push_back(breaks.back());
  auto const average = [&](int i) { return (flat[i + 1] + flat[i + 2] + flat[i + 3] + flat[i + 4]) / degree; };
  KOVAPoint3D const along(3, -2, 1), across(-1, 0.5, 2);
  std::vector<double> coordinates, weights(count * count, weight);
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j)
      for (int c = 0; c < 3; ++c) coordinates.push_back(corner[c] + average(i) * along[c] + average(j) * across[c]);
  return {degree,
          degree,
          count,
          count,
          coordinates.data(),
          weights.data(),
          spans + 1,
          breaks.data(),
          multiplicities.data(),
          spans + 1,
          breaks.data(),
          multiplicities.data(),
          false,
          false,
          false};
}

TEST(Evaluation, DerivativesDoNotDependOnWhereTheShapeLies) {
  // The derivatives blend points with factors of the order of 1 / step^k that add up to zero: measured from the
  // true origin, a plane far from it would come with second derivatives of some 1e-16 distance / step^2.
  for (double const distance : {0.0, 8192.0, 8388608.0}) {
    for (double const step : {1.0, 0.0009765625}) {
      for (double const weight : {1.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << distance << " away, on steps of " << step << ", weighing " << weight);
        KOVAPoint3D const corner(distance, -distance, distance);
        KOVABSplineNetDef3D const net = linearNet(corner, step, weight);
        KOVABSplineDef3D const row(net.vKnots(), net.controlNet()[2], false);
        for (double const t : {0.3 * step, 1.7 * step, 2.9 * step}) {
          KOVAMatrixOfKOVAPoint3D d(3, 3);
          net.evalCartesian({t, t}, 2, d.elements());
          EXPECT_THAT(d.elem(0, 0), IsNear(corner + KOVAPoint3D(2 * t, -1.5 * t, 3 * t), 1e-15 * (distance + 1)));
          EXPECT_THAT(d.elem(1, 0), IsNear(KOVAPoint3D(3, -2, 1), 1e-13));
          EXPECT_THAT(d.elem(0, 1), IsNear(KOVAPoint3D(-1, 0.5, 2), 1e-13));
          for (auto const& [k, l] : {std::pair(2, 0), {1, 1}, {0, 2}})
            EXPECT_THAT(d.elem(k, l), IsNear(KOVAPoint3D(), 1e-12 / step)) << k << ", " << l;

          std::array<KOVAPoint3D, 3> c;
          row.evalCartesian(t, c);
          EXPECT_THAT(c[1], IsNear(KOVAPoint3D(-1, 0.5, 2), 1e-13));
          EXPECT_THAT(c[2], IsNear(KOVAPoint3D(), 1e-12 / step));
        }
      }
    }
  }
}

/// Parameters crowding towards the start of [0, 1], where the fixtures below weigh least.
std::vector<double> nearTheStart() {
  std::vector<double> parameters{0};
  for (int k = 1; k <= 60; ++k) parameters.push_back(std::ldexp(1.0, -k));
  for (int i = 1; i <= 100; ++i) parameters.push_back(i * 1e-3);
  return parameters;
}

/// Whether `point` is finite and lies on the segment from `a` to `b`.
bool onSegment(KOVAPoint3D const& point, KOVAPoint3D const& a, KOVAPoint3D const& b) {
  KOVAPoint3D const along = b - a;
  double const share = (point - a) * along / (along * along);
  return std::isfinite(share) && share > -1e-12 && share < 1 + 1e-12 &&
         (point - a - share * along).Length() < 1e-12 * along.Length();
}

/// The derivatives of order k in u and l in v, for k + l up to `order` and l up to `vOrder`, that lie farther from the
/// exact ones than the rounding of an evaluation in double allows; empty where there are none.
std::string offTheExact(oracle::Quotients const& exact, int order, int vOrder, auto const& derivative) {
  std::ostringstream out;
  for (int k = 0; k <= order; ++k) {
    for (int l = 0; l <= vOrder && k + l <= order; ++l) {
      double const off = (derivative(k, l) - exact.derivatives.elem(k, l)).Length();
      if (!(off <= 1e-13 * exact.sizes.elem(k, l)))
        out << " (" << k << ", " << l << ") is " << derivative(k, l) << " for " << exact.derivatives.elem(k, l);
    }
  }
  return out.str();
}

// Of a spline whose weights tend to zero, w·P and w may both lie below the normal numbers, where 1 / w overflows
// although w·P / w is finite. Only the two end points weigh anything here, so the shape is the segment between them;
// it runs from one end to the other over a short stretch, where the derivatives are large, and the oracle takes them
// in long double.
constexpr double leastWeight = 6e-309;
constexpr double otherWeight = 1e-290;

TEST(Evaluation, WeightsBelowTheNormalNumbersGiveTheExactDerivatives) {
  KOVAPoint3D const start(1, 2, 3), end(4, -1, 2);
  // Below 1 / DBL_MAX a weight has no finite reciprocal even at the end; above, a high degree takes the weight of the
  // middle there.
  for (auto const& [degree, firstWeight] : {std::pair(15, leastWeight), {3, 1e-310}, {9, 1e-310}}) {
    SCOPED_TRACE(testing::Message() << "curve of degree " << degree << " weighing " << firstWeight);
    KOVAPolygonWeight3D points;
    points.add(KOVAWeightPoint3D(start, firstWeight, true));
    for (int i = 1; i < degree; ++i) points.add(KOVAWeightPoint3D(KOVAPoint3D(i, i, -i), 0, true));
    points.add(KOVAWeightPoint3D(end, otherWeight, true));
    KOVABSplineDef3D const curve({degree, {{0, degree}, {1, degree}}, Gk_Def::FuzzKnot}, points, false);
    for (double const t : nearTheStart()) {
      SCOPED_TRACE(t);
      std::array<KOVAPoint3D, 1> point;
      curve.evalCartesian(t, point);
      EXPECT_TRUE(onSegment(point[0], start, end)) << point[0];
      std::array<KOVAPoint3D, 3> record;
      curve.evalCartesian(t, record);
      oracle::Quotients const exact = oracle::cartesian(curve, t, 2);
      EXPECT_EQ(offTheExact(exact, 0, 0, [&](int, int) { return point[0]; }), "");
      EXPECT_EQ(offTheExact(exact, 2, 0, [&](int k, int) { return record[k]; }), "");
    }
  }
  for (auto const& [uDegree, vDegree] : {std::pair(1, 1), {2, 3}, {15, 1}, {5, 3}}) {
    SCOPED_TRACE(testing::Message() << "net of degrees " << uDegree << " x " << vDegree);
    int const nU = uDegree + 1;
    int const nV = vDegree + 1;
    std::vector<double> coordinates, weights(nU * nV, 0.0);
    for (int i = 0; i < nU; ++i)
      for (int j = 0; j < nV; ++j) coordinates.insert(coordinates.end(), {double(i), double(j), double(i - j)});
    for (int c = 0; c < 3; ++c) {
      coordinates[c] = start[c];
      coordinates[coordinates.size() - 3 + c] = end[c];
    }
    weights.front() = leastWeight;
    weights.back() = otherWeight;
    double const breaks[] = {0, 1};
    int const uMultiplicities[] = {uDegree, uDegree};
    int const vMultiplicities[] = {vDegree, vDegree};
    KOVABSplineNetDef3D const net(uDegree, vDegree, nU, nV, coordinates.data(), weights.data(), 2, breaks,
                                  uMultiplicities, 2, breaks, vMultiplicities, false, false, false);
    for (double const t : nearTheStart()) {
      for (KOVAPoint2D const& uv : {KOVAPoint2D(t, t), KOVAPoint2D(t, t / 4), KOVAPoint2D(0.5 * t, 0)}) {
        SCOPED_TRACE(testing::Message() << "at " << uv);
        for (int const n : {0, 1, 2, 3}) {
          KOVAMatrixOfKOVAPoint3D d(n + 1, n + 1);
          net.evalCartesian(uv, n, d.elements());
          EXPECT_TRUE(onSegment(d.elem(0, 0), start, end)) << n << ": " << d.elem(0, 0);
          EXPECT_EQ(offTheExact(oracle::cartesian(net, uv, n), n, n, [&](int k, int l) { return d.elem(k, l); }), "")
              << "order " << n;
        }
      }
    }
  }
}

TEST(Evaluation, NoParameterLeavesTheControlPoints) {
  for (NetForm const& form : netForms()) {
    KOVABSplineNetDef3D const net = form.net();
    Gk_BasisFunction const basis(net.uKnots());
    for (double const t : {notANumber, infinity, -infinity, largestNumber, -1e300}) {
      EXPECT_FALSE(Gk_Func::notInRange(basis.begin(), basis.findSpan(t), basis.end() - 1)) << form << " at " << t;
      net.evalDeriv({t, t}, 2);
      net.Copy().adjustError({t, t}, KOVAWeightPoint3D(1.0));
    }
  }
}

TEST(Evaluation, TheEmptyDefinitionsGiveZero) {
  KOVABSplineDef3D curve;
  curve.adjustError(0.5, KOVAWeightPoint3D(1.0));
  EXPECT_THAT(curve.evalDeriv(0.5, 1), ElementsAre(KOVAWeightPoint3D(), KOVAWeightPoint3D()));
  KOVABSplineDef3D const tooFewKnots({3, {{0, 2}, {1, 2}}, Gk_Def::FuzzKnot}, {4, KOVAWeightPoint3D(1.0)}, false);
  EXPECT_EQ(tooFewKnots.eval(0.5), KOVAWeightPoint3D());
  KOVABSplineNetDef3D net;
  net.adjustError({0.5, 0.5}, KOVAWeightPoint3D(1.0));
  EXPECT_EQ(net.eval({0.5, 0.5}), KOVAWeightPoint3D());
}

TEST(Evaluation, TouchesNoHeapUpToDegreeFifteen) {
  KnotForm const form = formOfDegree(15);
  KOVABSplineDef3D const curve = form.curve<3>();
  KOVABSplineNetDef3D const net = form.net(form);
  std::array<KOVAPoint3D, 16> d;
  for (double const t : probesAround(curve.knots())) {
    auto const evaluate = [&] {
      curve.eval(t);
      curve.evalCartesian(t, d);
      net.eval({t, t});
      for (int const n : {2, 3}) net.evalCartesian({t, t}, n, d);
    };
    EXPECT_EQ(allocationsOf(evaluate), 0) << t;
  }
}

}  // namespace
