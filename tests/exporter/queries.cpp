#include "exporter/queries.h"

#include <algorithm>
#include <array>

#include <gmock/gmock.h>

namespace {

using Exporter = KOVAGeometryExporter;
using Id = KOVAIdentifier;

constexpr int unwritten = -99;

/// Outputs that start with a value which no query writes.
struct Outputs {
  std::array<double, 6> l;  // lengths
  std::array<double, 9> n;  // other numbers
  std::array<Id, 3> id;
  bool flag = false;
  Answer arrays;

  Outputs() {
    l.fill(unwritten);
    n.fill(unwritten);
  }

  // Lets `ask` write an enumeration, and keeps its code as number `i`.
  template <class Code, class Ask>
  KOVIResult code(int i, Ask ask) {
    auto value = static_cast<Code>(unwritten);
    KOVIResult const result = ask(value);
    n[i] = static_cast<int>(value);
    return result;
  }

  // Keeps the flag as number `i`.
  KOVIResult withFlag(int i, KOVIResult result) {
    if (flag || result.IsSuccess()) n[i] = flag;
    return result;
  }
};

template <class Ask>
Query reading(Ask ask) {
  return [ask](Exporter& exporter, Id const& object) {
    Outputs out;
    KOVIResult const result = ask(exporter, object, out);
    Answer answer = out.arrays;
    answer.result = result;
    auto const isWritten = [](double value) { return value != unwritten; };
    std::copy_if(out.l.begin(), out.l.end(), std::back_inserter(answer.lengths), isWritten);
    std::copy_if(out.n.begin(), out.n.end(), std::back_inserter(answer.others), isWritten);
    std::copy_if(out.id.begin(), out.id.end(), std::back_inserter(answer.related),
                 [](Id const& id) { return *id.category() != 0; });
    return answer;
  };
}

struct Direction {
  int degree = unwritten, size = unwritten, knotCount = 0;
  double* knots = nullptr;
  int* multiplicities = nullptr;
  KOVAParamClosureType closure = static_cast<KOVAParamClosureType>(unwritten);

  void addTo(Numbers& numbers) const {
    for (int const value : {degree, size, static_cast<int>(closure)})
      if (value != unwritten) numbers.add(value);
    numbers.add(std::vector(knots, knots + knotCount), std::vector(multiplicities, multiplicities + knotCount));
  }
};

template <class Get, class Delete>
Query readingSpline(int dimension, Get get, Delete release) {
  return reading([=](Exporter& e, Id const& id, Outputs& out) {
    Direction t;
    double *points = nullptr, *weights = nullptr;
    KOVIResult const result =
        (e.*get)(id, t.degree, t.size, points, t.knotCount, t.knots, t.multiplicities, weights, t.closure);
    t.addTo(out.arrays.others);
    // A pcurve's coordinates are parameters, not lengths.
    if (points)
      (dimension == 3 ? out.arrays.lengths : out.arrays.others).add(std::vector(points, points + dimension * t.size));
    if (weights) out.arrays.weights.emplace(weights, weights + t.size);
    EXPECT_TRUE((e.*release)(points, t.knots, t.multiplicities, weights).IsSuccess());
    EXPECT_FALSE(points || t.knots || t.multiplicities || weights);
    return result;
  });
}

KOVIResult readNet(Exporter& e, Id const& id, Outputs& out) {
  Direction u, v;
  double *points = nullptr, *weights = nullptr;
  KOVIResult const result =
      e.GetNurbsSurfaceData(id, u.degree, v.degree, u.size, v.size, points, weights, u.knotCount, u.knots,
                            u.multiplicities, v.knotCount, v.knots, v.multiplicities, u.closure, v.closure);
  u.addTo(out.arrays.others);
  v.addTo(out.arrays.others);
  if (points) out.arrays.lengths.add(std::vector(points, points + 3 * u.size * v.size));
  if (weights) out.arrays.weights.emplace(weights, weights + u.size * v.size);
  EXPECT_TRUE(
      e.DeleteNurbsSurfaceData(points, weights, u.knots, u.multiplicities, v.knots, v.multiplicities).IsSuccess());
  EXPECT_FALSE(points || weights || u.knots || u.multiplicities || v.knots || v.multiplicities);
  return result;
}

KOVIResult readIntersection(Exporter& e, Id const& id, Outputs& out) {
  int count = unwritten;
  double *points = nullptr, **parameters = nullptr, **tangents = nullptr;
  bool start = false, end = false;
  KOVIResult const result =
      e.GetIntersectionCurveData(id, out.id[0], out.id[1], count, points, parameters, tangents, start, end);
  if (count != unwritten) out.arrays.others.add(start, end);
  if (points) out.arrays.lengths.add(std::vector(points, points + 3 * count));
  for (int i = 0; i < count; ++i) out.arrays.others.add(parameters[i] ? *parameters[i] : Answer::missing);
  for (int i = 0; i < 3 * count; ++i) out.arrays.others.add(tangents[i] ? *tangents[i] : Answer::missing);
  e.DeleteIntersectionCurveData(count, points, parameters, tangents);
  EXPECT_FALSE(points || parameters || tangents);
  return result;
}

}  // namespace

// `call` may use the exporter e, the identifier id and the outputs o.
#define READING(call) reading([](Exporter& e, Id const& id, Outputs& o) { return call; })

std::map<std::string, Query> const& queries() {
  static double uv[] = {0.5, 0.25};
  static std::map<std::string, Query> const all = {
      {"CurveType", READING(o.code<KOVA3DCurveType>(0, [&](auto& type) { return e.GetCurveType(id, type); }))},
      {"CurveParameterizationStatus", READING(o.withFlag(0, e.GetCurveParameterizationStatus(id, o.flag)))},
      {"CurveParameterization", READING(o.withFlag(2, e.GetCurveParameterization(id, o.n[0], o.n[1], o.flag)))},
      {"CurveDomain", READING(e.GetCurveDomain(id, &o.n[0]))},
      {"LinearCurveData", READING(e.GetLinearCurveData(id, &o.l[0], &o.l[3]))},
      {"CircularCurveData", READING(e.GetCircularCurveData(id, o.l[0], &o.l[1], &o.n[0], &o.n[3]))},
      {"EllipticalCurveData", READING(e.GetEllipticalCurveData(id, o.l[0], o.l[1], &o.l[2], &o.n[0], &o.n[3]))},
      {"NurbsCurveData", readingSpline(3, &Exporter::GetNurbsCurveData, &Exporter::DeleteNurbsCurveData)},
      {"IntersectionCurveData", reading(readIntersection)},
      {"SPCurveData", READING(e.GetSPCurveData(id, o.id[0], o.id[1]))},
      {"CurveEvalAtParam", READING(e.GetCurveEvalAtParam(id, 0.5, &o.l[0], &o.n[0]))},
      {"PCurveType", READING(o.code<KOVA2DCurveType>(0, [&](auto& type) { return e.GetPCurveType(id, type); }))},
      {"PCurveParameterization", READING(o.withFlag(2, e.GetPCurveParameterization(id, o.n[0], o.n[1], o.flag)))},
      {"PCurveDomain", READING(e.GetPCurveDomain(id, &o.n[0]))},
      {"NurbsPCurveData", readingSpline(2, &Exporter::GetNurbsPCurveData, &Exporter::DeleteNurbsPCurveData)},
      {"SurfaceType", READING(o.code<KOVASurfaceType>(0, [&](auto& type) { return e.GetSurfaceType(id, type); }))},
      {"SurfaceParameterizationStatus", READING(o.withFlag(0, e.GetSurfaceParameterizationStatus(id, o.flag)))},
      {"SurfaceParameterization", READING(o.withFlag(6, e.GetSurfaceParameterization(id, o.n[0], o.n[1], o.n[2], o.n[3],
                                                                                     o.n[4], o.n[5], o.flag)))},
      {"SurfaceEvalAtParam", READING(e.GetSurfaceEvalAtParam(id, uv, &o.n[0], &o.n[3]))},
      {"SurfaceSpan", READING(e.GetSurfaceSpan(id, &o.n[0], &o.n[2]))},
      {"PlanarSurfaceData", READING(e.GetPlanarSurfaceData(id, &o.l[0], &o.n[0], &o.n[3]))},
      {"SphericalSurfaceData", READING(e.GetSphericalSurfaceData(id, o.l[0], &o.l[1], &o.n[0], &o.n[3]))},
      {"CylindricalSurfaceData", READING(e.GetCylindricalSurfaceData(id, o.l[0], &o.l[1], &o.n[0], &o.n[3]))},
      {"ConicalSurfaceData", READING(e.GetConicalSurfaceData(id, o.l[0], o.n[0], o.n[1], &o.l[1], &o.n[2], &o.n[5]))},
      {"ToroidalSurfaceData", READING(o.code<KOVAToroidalSurfaceType>(0,
                                                                      [&](auto& shape) {
                                                                        return e.GetToroidalSurfaceData(
                                                                            id, o.l[0], o.l[1], shape, &o.l[2], &o.n[1],
                                                                            &o.n[4]);
                                                                      }))},
      {"NurbsSurfaceData", reading(readNet)},
      {"RevolvedSurfaceData", READING(e.GetRevolvedSurfaceData(id, &o.l[0], &o.n[0], &o.n[3], o.id[0]))},
      {"ExtrudedSurfaceData", READING(e.GetExtrudedSurfaceData(id, &o.l[0], o.id[0]))},
      {"OffsetSurfaceData", READING(e.GetOffsetSurfaceData(id, o.l[0], o.id[0]))},
      {"ConstantRadiusRollingBallBlendSurfaceData",
       READING(o.code<KOVABlendConvexity>(2,
                                          [&](auto& convexity) {
                                            return e.GetConstantRadiusRollingBallBlendSurfaceData(
                                                id, o.id[0], o.id[1], o.id[2], &o.n[0], convexity);
                                          }))},
      {"CartesianPointData", READING(e.GetCartesianPointData(id, &o.l[0]))},
  };
  return all;
}

void expectSameAnswer(Answer const& actual, Answer const& expected, double unit, double tolerance) {
  Numbers lengths = expected.lengths;
  for (double& length : lengths) length /= unit;
  EXPECT_EQ(actual.result, expected.result);
  EXPECT_THAT(actual.lengths, testing::Pointwise(testing::DoubleNear(tolerance), lengths));
  EXPECT_THAT(actual.others, testing::Pointwise(testing::DoubleNear(tolerance), expected.others));
  EXPECT_EQ(actual.weights, expected.weights);
  ASSERT_EQ(actual.related.size(), expected.related.size());
  for (std::size_t i = 0; i < actual.related.size(); ++i) {
    EXPECT_EQ(actual.related[i].object(), expected.related[i].object());
    EXPECT_STREQ(actual.related[i].category(), expected.related[i].category());
    EXPECT_STREQ(actual.related[i].className(), expected.related[i].className());
  }
}
