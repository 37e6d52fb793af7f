/*
 * Conic arcs are built from five data: two end points with their tangents, and a point to pass
 * through. One test places known conics at several scales and checks the spline against their
 * equations. The others check the middle point and weight from Make_One_Arc together with the
 * degree of the spline from Bola_2_Spline. Where the data fit no conic, Make_One_Arc returns false
 * and Bola_2_Spline falls back to the chord.
 */
#include <cmath>
#include <functional>
#include <vector>

#include <gmock/gmock.h>

#include "kova/piecewise/lifting/glib_conic_arc.h"

#include "piecewise/pieces.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/sample_surfaces.h"

namespace {

/// A conic in the plane, by a parameterisation and by its equation.
struct Conic {
  // The tangent is the derivative of the point, and the equation is zero on the conic, so a spline
  // can be checked without knowing its parameterisation.
  std::function<KOVAPoint2D(double)> point, tangent;
  std::function<double(double, double)> equation;
};

Conic const ellipse{[](double t) { return KOVAPoint2D(2 * std::cos(t), std::sin(t)); },
                    [](double t) { return KOVAPoint2D(-2 * std::sin(t), std::cos(t)); },
                    [](double x, double y) { return x * x / 4 + y * y - 1; }};
Conic const parabola{[](double t) { return KOVAPoint2D(t, t - t * t / 2); },
                     [](double t) { return KOVAPoint2D(1, 1 - t); },
                     [](double x, double y) { return x - x * x / 2 - y; }};
Conic const hyperbola{[](double t) { return KOVAPoint2D(std::cosh(t), std::sinh(t)); },
                      [](double t) { return KOVAPoint2D(std::sinh(t), std::cosh(t)); },
                      [](double x, double y) { return x * x - y * y - 1; }};

KOVAPoint3D directionAt(KOVABSCurve3D const& curve, double t) {
  KOVACurveDerivatives3D derivatives(2);
  curve.eval(t, &derivatives);
  return derivatives[1].Normalize();
}

TEST(ConicArc, LiesOnTheConicOfItsDataAtAnyScale) {
  struct Arc {
    char const* name;
    Conic conic;
    double from, through, to;
    int degree;
  };
  // A half ellipse has parallel end tangents, which never meet in a shoulder point, and its arc is
  // expected in degree 3. Three quarters of the ellipse still have such a point and stay at degree
  // 2.
  std::vector<Arc> const arcs{
      {"quarter", ellipse, 0, 0.5, pi / 2, 2}, {"three quarters", ellipse, 0.3, 2, 0.3 + 1.5 * pi, 2},
      {"half", ellipse, 0, pi / 2, pi, 3},     {"slanting half", ellipse, 0.4, 1, 0.4 + pi, 3},
      {"parabola", parabola, 0, 0.5, 2, 2},    {"hyperbola", hyperbola, -1, 0.7, 1.5, 2}};
  for (Arc const& arc : arcs) {
    for (double const scale : {1e-4, 0.004, 1.0, 3000.0}) {
      SCOPED_TRACE(testing::Message() << arc.name << " at scale " << scale);
      auto const placed = [&](KOVAPoint2D const& p) { return scale * sampleVector(p[0], p[1], 0); };
      auto const point = [&](double t) { return placed(arc.conic.point(t)); };
      auto const tangent = [&](double t) { return placed(arc.conic.tangent(t)); };
      KOVABSCurve3DHandle const curve =
          Bola_2_Spline(point(arc.from), tangent(arc.from), point(arc.to), tangent(arc.to), point(arc.through));

      ASSERT_EQ(curve->getData().degree(), arc.degree);
      EXPECT_THAT(curve->domain(), RunsFromTo(0, 1));
      EXPECT_THAT(curve->eval(0, nullptr), IsNear(point(arc.from), 1e-12 * scale));
      EXPECT_THAT(curve->eval(1, nullptr), IsNear(point(arc.to), 1e-12 * scale));
      // The tangents tell the arc through the passing point from the rest of its conic.
      EXPECT_THAT(directionAt(*curve, 0), IsNear(tangent(arc.from).Normalize(), 1e-12));
      EXPECT_THAT(directionAt(*curve, 1), IsNear(tangent(arc.to).Normalize(), 1e-12));
      for (double const t : {0.1, 0.35, 0.5, 0.8}) {
        KOVAPoint3D const p = curve->eval(t, nullptr) / scale;
        // Dot products with the images of the axes read the plane coordinates back. As the scale
        // is divided out before, one tolerance serves 1e-4 as well as 3000.
        EXPECT_NEAR(arc.conic.equation(p * sampleVector(1, 0, 0), p * sampleVector(0, 1, 0)), 0, 1e-12);
        EXPECT_NEAR(p * sampleVector(0, 0, 1), 0, 1e-12);
      }
    }
  }
}

struct FiveData {
  char const* name;
  KOVAPoint3D start, startTangent, end, endTangent, through;

  bool makeArc(GLIB_Point* middle, double* weight) const {
    return Make_One_Arc(start, startTangent, end, endTangent, through, middle, weight);
  }
  KOVABSplineDef3D spline() const {
    return Bola_2_Spline(GLIB_Point(start), startTangent, end, endTangent, through)->getData();
  }
};

TEST(ConicArc, HasAShoulderPointOrAVectorAndAWeight) {
  double const r = std::sqrt(0.5);
  struct Case {
    FiveData data;
    KOVAPoint3D middle;
    double weight;
    int degree;
  };
  // The middle of the quarter circle is ((1, 0) + 2r (1, 1) + (0, 1)) / (2 + 2r) = (r, r), its
  // passing point. With the weight -r and the middle (1, -1) the same formula gives (-r, r), on
  // the long way round. The half circle has a vector that is added without weight: ((1, 0) + 2 (0,
  // 1) + (-1, 0)) / 2 = (0, 1). Weight 0 also belongs to a passing point on the chord, where the
  // degree is 1 instead of 3.
  std::vector<Case> const cases{
      {{"quarter circle", {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {r, r, 0}}, {1, 1, 0}, r, 2},
      {{"three quarters", {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}}, {1, -1, 0}, -r, 2},
      {{"half circle", {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}}, {0, 1, 0}, 0, 3},
      {{"passing point on the chord", {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, -1, 0}, {1, 0, 0}}, {1, 1, 0}, 0, 1}};
  for (Case const& row : cases) {
    SCOPED_TRACE(row.data.name);
    GLIB_Point middle(3);
    double weight = 7;
    ASSERT_TRUE(row.data.makeArc(&middle, &weight));
    EXPECT_THAT(middle, LiesAt(row.middle));
    EXPECT_NEAR(weight, row.weight, 1e-12);
    EXPECT_EQ(row.data.spline().degree(), row.degree);
  }
}

TEST(ConicArc, IsTheChordWhenTheDataFitNoConic) {
  // The tangents from (0, 0) along up and from (2, 0) along down meet at the shoulder (1, 1). The
  // passing points below are placed around it: (0.5, 0.5) is on the start tangent, and (2, 1) is
  // on the parallel to the chord through the shoulder.
  KOVAPoint3D const start(0, 0, 0), end(2, 0, 0), up(1, 1, 0), down(1, -1, 0), y(0, 1, 0);
  std::vector<FiveData> const cases{{"on the start tangent", start, up, end, down, {0.5, 0.5, 0}},
                                    {"on the end tangent", start, up, end, down, {1.5, 0.5, 0}},
                                    {"before the chord", start, up, end, down, {-1, 0.5, 0}},
                                    {"beyond the chord", start, up, end, down, {3, 0.5, 0}},
                                    {"at the shoulder", start, up, end, down, {1, 1, 0}},
                                    {"level with the shoulder", start, up, end, down, {2, 1, 0}},
                                    {"off the plane", start, up, end, down, {1, 0.5, 0.2}},
                                    {"skew tangents", start, up, end, {1, -1, 1}, {1, 0.5, 0}},
                                    {"outside parallel tangents", start, y, end, y, {3, 1, 0}},
                                    {"no tangent", start, {}, end, down, {1, 0.5, 0}},
                                    {"no chord", end, up, end, down, {1, 0.5, 0}},
                                    {"not a number", start, up, end, down, {1, notANumber, 0}}};
  for (FiveData const& data : cases) {
    SCOPED_TRACE(data.name);
    // A refusal must leave both outputs at the values they had.
    GLIB_Point middle = pointOf({7, 7, 7});
    double weight = 7;
    EXPECT_FALSE(data.makeArc(&middle, &weight));
    EXPECT_THAT(middle, LiesAt(pointOf({7, 7, 7})));
    EXPECT_EQ(weight, 7);

    // The same data still yield a spline, linear from start to end, so a quarter of the way weighs
    // the ends 0.75 and 0.25. With equal ends it is a single point.
    KOVABSplineDef3D const segment = data.spline();
    EXPECT_EQ(segment.degree(), 1);
    EXPECT_THAT(segment.eval(0.25).GetCoords(), IsNear(0.75 * data.start + 0.25 * data.end, 1e-15));
  }
}

}  // namespace
