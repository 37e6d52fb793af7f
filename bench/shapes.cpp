/*
 * Generates the curves and surfaces that the benchmarks run on, with their query parameters and
 * their yardstick form. Knots are made first, because they fix how many control points a shape
 * needs; the points and weights are then added in step. All variation comes from sines and fixed
 * seeds, so a shape and its parameters come out the same at each call. That lets two contestants
 * build their input separately and still answer the same questions.
 */
#include "shapes.h"

#include <cmath>
#include <numbers>
#include <random>

namespace bench {
namespace {

// Clamped knots with single inner ones; pointCount must exceed degree. Degree 3 with 20 points
// gives 17 spans and 18 values, whose multiplicities sum to 3 + 16 + 3 = 22, that is pointCount +
// degree - 1.
corpus::Knots generatedKnots(int degree, int pointCount) {
  corpus::Knots knots{degree, false, pointCount, {}, {}};
  int const spans = pointCount - degree;
  for (int i = 0; i <= spans; ++i) {
    knots.values.push_back(i + 0.3 * std::sin(i));
    knots.multiplicities.push_back(i == 0 || i == spans ? degree : 1);
  }
  return knots;
}

// Appends three coordinates and one weight together, which weightedPoints relies on to find a
// point by its weight's index. Weights stay between 0.8 and 1.2, so they are positive.
void addPoint(corpus::Shape& shape, KOVAPoint3D const& point) {
  for (double const coordinate : point.components()) {
    shape.coordinates.push_back(coordinate);
    shape.size = std::max(shape.size, std::abs(coordinate));
  }
  shape.weights.push_back(1 + 0.2 * std::sin(point[0] + point[1]));
}

/// The knots of `spans` spans of uneven length. Clamped ones get a double knot in the middle when they have room for
/// it; periodic ones are written unwrapped, their outer knots continuing the period.
corpus::Knots groupKnots(int degree, int spans, bool periodic, int seed) {
  std::vector<double> breaks{0.1 * seed};
  // Each gap lies between 0.4 and 1.6, so the breaks rise strictly whatever the seed.
  for (int i = 0; i < spans; ++i) breaks.push_back(breaks.back() + 1 + 0.6 * std::sin(1.7 * i + seed));
  corpus::Knots knots{degree, periodic, 0, {}, {}};
  if (periodic) {
    double const period = breaks.back() - breaks.front();
    // Starts degree - 1 knots before the period and ends as many after it: spans + 2 * degree - 1
    // knots in all, or pointCount + degree - 1 as for clamped ones.
    for (int i = 1 - degree; i < spans + degree; ++i) {
      // Division rounds toward zero, so negative indices are shifted first to round down. With 4
      // spans, i = -1 gives turn -1 and break 3 less a period, while i = 5 gives turn 1 and break
      // 1 plus a period.
      int const turns = (i < 0 ? i - spans + 1 : i) / spans;
      knots.values.push_back(breaks[i - turns * spans] + turns * period);
      knots.multiplicities.push_back(1);
    }
    knots.pointCount = spans + degree;
    return knots;
  }
  // Degree 1 is left out because a double knot there would let the curve break apart. The -1
  // matches no index, so no knot is doubled.
  int const doubled = degree >= 2 && spans >= 4 ? spans / 2 : -1;
  for (int i = 0; i <= spans; ++i) {
    knots.values.push_back(breaks[i]);
    knots.multiplicities.push_back(i == 0 || i == spans ? degree : i == doubled ? 2 : 1);
  }
  // The doubled knot calls for one more point. Degree 3 with 6 spans has multiplicities 3 + 1 + 1
  // + 2 + 1 + 1 + 3 = 12, which fits 10 points.
  knots.pointCount = spans + degree + (doubled > 0);
  return knots;
}

/// The number of control points that differ along a direction: the rest of a periodic one repeat the first.
int distinctPoints(corpus::Knots const& knots) {
  return knots.periodic ? knots.pointCount - knots.degree : knots.pointCount;
}

// Rational weights range from 0.7 to 1.3 and so stay positive. Callers pass wrapped indices, so
// that repeated points of a periodic shape repeat their weights too.
double groupWeight(bool rational, int i, int j, int seed) {
  return rational ? 1 + 0.3 * std::sin(1.3 * i + 0.7 * j + seed) : 1;
}

void addGroupPoint(corpus::Shape& shape, KOVAPoint3D const& point, double weight) {
  for (double const coordinate : point.components()) {
    shape.coordinates.push_back(coordinate);
    shape.size = std::max(shape.size, std::abs(coordinate));
  }
  shape.weights.push_back(weight);
}

/// A wavy net; a periodic direction goes round an axis.
corpus::Surface groupNet(int uDegree, int vDegree, int uSpans, int vSpans, bool rational, int periodic, int seed) {
  // Bit 1 of `periodic` closes u and bit 2 closes v. The v knots get another seed so that the two
  // directions differ.
  corpus::Surface net;
  net.u = groupKnots(uDegree, uSpans, (periodic & 1) != 0, seed);
  net.v = groupKnots(vDegree, vSpans, (periodic & 2) != 0, seed + 3);
  int const nU = distinctPoints(net.u);
  int const nV = distinctPoints(net.v);
  // Rows follow u and columns follow v, so v runs fastest in the stored points.
  for (int row = 0; row < net.u.pointCount; ++row) {
    for (int column = 0; column < net.v.pointCount; ++column) {
      // The remainder makes the last points of a periodic direction repeat the first, which closes
      // the shape smoothly. With degree 2 and 4 spans there are 6 rows, and rows 4 and 5 repeat
      // rows 0 and 1.
      int const i = row % nU;
      int const j = column % nV;
      double const bump = 0.4 * std::sin(0.9 * i + seed) * std::cos(0.6 * j);
      double const a = 2 * std::numbers::pi * i / nU;
      double const b = 2 * std::numbers::pi * j / nV;
      // A periodic v runs round a tube whose radius, 1 + bump, stays between 0.6 and 1.4. Its
      // centre is 3 from the axis, so the net never reaches the axis. Otherwise the radius grows
      // with j.
      double const radius = net.v.periodic ? 3 + (1 + bump) * std::cos(b) : 3 + j + bump;
      double const height = net.v.periodic ? (1 + bump) * std::sin(b) : j + 0.2 * i;
      KOVAPoint3D const point = net.u.periodic ? KOVAPoint3D(radius * std::cos(a), radius * std::sin(a), height)
                                               : KOVAPoint3D(i + 0.1 * j, radius, height + bump);
      addGroupPoint(net, point, groupWeight(rational, i, j, seed));
    }
  }
  return net;
}

corpus::Curve groupCurve(int degree, int spans, bool rational, bool periodic, int seed) {
  corpus::Curve curve;
  curve.knots = groupKnots(degree, spans, periodic, seed);
  int const n = distinctPoints(curve.knots);
  for (int k = 0; k < curve.knots.pointCount; ++k) {
    int const i = k % n;
    double const a = 2 * std::numbers::pi * i / n;
    // The periodic curve is a closed loop, 3 by 2 wide and waving in height; the open one advances
    // by 1 in x at each point.
    KOVAPoint3D const point = periodic ? KOVAPoint3D(3 * std::cos(a), 2 * std::sin(a), 0.5 * std::sin(3 * a + seed))
                                       : KOVAPoint3D(i, std::sin(0.7 * i + seed), std::cos(0.4 * i));
    addGroupPoint(curve, point, groupWeight(rational, i, 0, seed));
  }
  return curve;
}

/// Pairs of span counts from 1 to 16.
constexpr std::pair<int, int> spanCounts[] = {{1, 1}, {1, 3}, {2, 2}, {4, 1}, {3, 5}, {6, 6}, {16, 2}, {9, 16}};

template <int UDegree, int VDegree>
std::vector<corpus::Surface> netsOfDegrees() {
  std::vector<corpus::Surface> nets;
  int seed = 0;
  for (auto const& [uSpans, vSpans] : spanCounts) {
    for (bool const rational : {false, true}) {
      // Half of them with the degrees the other way round.
      if (++seed % 2) {
        nets.push_back(groupNet(UDegree, VDegree, uSpans, vSpans, rational, 0, seed));
      } else {
        // Span counts swap along with the degrees. The pair {1, 3} at degrees 1 x 2 becomes a 2 x
        // 1 net with 3 spans in u and 1 in v.
        nets.push_back(groupNet(VDegree, UDegree, vSpans, uSpans, rational, 0, seed));
      }
    }
  }
  return nets;
}

/// Like the revolved and swept patches of real models: periodic in u, in v or in both.
std::vector<corpus::Surface> periodicNets() {
  struct Kind {
    int uDegree, vDegree, uSpans, vSpans;
    int periodic;  ///< 1 for u, 2 for v, 3 for both.
  };
  // Each periodic direction listed has more spans than its degree, so the knots reach less than
  // one period past either end and the repeated points are fewer than the distinct ones. Keep to
  // this when adding a kind.
  constexpr Kind kinds[] = {{2, 1, 4, 1, 1}, {2, 2, 4, 2, 1}, {2, 2, 8, 4, 3},  {3, 3, 6, 3, 1}, {1, 3, 3, 5, 2},
                            {3, 3, 5, 7, 3}, {2, 3, 4, 9, 2}, {3, 2, 12, 3, 1}, {2, 2, 4, 4, 3}, {3, 3, 16, 8, 2}};
  std::vector<corpus::Surface> nets;
  int seed = 0;
  for (Kind const& kind : kinds)
    for (bool const rational : {false, true})
      nets.push_back(groupNet(kind.uDegree, kind.vDegree, kind.uSpans, kind.vSpans, rational, kind.periodic, ++seed));
  return nets;
}

template <int Degree>
std::vector<corpus::Curve> curvesOfDegree() {
  std::vector<corpus::Curve> curves;
  int seed = 0;
  for (int const spans : {1, 2, 3, 5, 8, 12, 16}) {
    for (bool const rational : {false, true}) curves.push_back(groupCurve(Degree, spans, rational, false, ++seed));
    // A periodic curve has as many distinct points as spans, so short ones are skipped. At degree
    // 9 only 12 and 16 spans qualify.
    if (spans > Degree) {
      // The closed curve takes a seed of its own, whose parity decides whether it is rational.
      bool const rational = ++seed % 2 != 0;
      curves.push_back(groupCurve(Degree, spans, rational, true, seed));
    }
  }
  return curves;
}

corpus::Models generatedModels() {
  corpus::Models models;
  for (int const degree : {1, 2, 3, 5, 8}) {
    for (int const spans : {1, 4, 20}) {
      // Passing degree + spans points yields exactly `spans` spans, since generatedKnots subtracts
      // the degree again.
      models.curves.push_back(generatedCurve(degree, degree + spans));
      models.surfaces.push_back(generatedSurface(degree, degree + spans));
    }
  }
  return models;
}

// The generator is seeded afresh at each call, so the same knots and seed give the same parameters
// to subject and reference alike. Adding the point count varies them between shapes of different
// length.
std::vector<double> randomParameters(corpus::Knots const& knots, unsigned seed) {
  std::mt19937 random(seed + knots.pointCount);
  std::uniform_real_distribution<double> within(knots.low(), knots.high());
  std::vector<double> parameters(parametersAShape);
  for (double& t : parameters) t = within(random);
  return parameters;
}

std::vector<yardstick::Weighted> weightedPoints(corpus::Shape const& shape) {
  std::vector<yardstick::Weighted> points;
  for (double const w : shape.weights) {
    // The number of points made so far is the index of the current one, at three coordinates each.
    // Coordinates are stored multiplied by the weight: (1, 2, 3) with weight 2 becomes (2, 4, 6,
    // 2).
    double const* const point = &shape.coordinates[3 * points.size()];
    points.push_back({w * point[0], w * point[1], w * point[2], w});
  }
  return points;
}

}  // namespace

corpus::Models const& models() {
  // Created at the first call and kept for the whole process. It serves as the fallback when the
  // corpus holds no models.
  static corpus::Models const generated = generatedModels();
  return corpus::models().empty() ? generated : corpus::models();
}

corpus::Curve generatedCurve(int degree, int pointCount) {
  corpus::Curve curve;
  curve.knots = generatedKnots(degree, pointCount);
  for (int i = 0; i < pointCount; ++i) addPoint(curve, KOVAPoint3D(i, std::sin(0.7 * i), std::cos(0.4 * i)));
  return curve;
}

corpus::Surface generatedSurface(int degree, int pointCount) {
  corpus::Surface surface;
  surface.u = surface.v = generatedKnots(degree, pointCount);
  for (int i = 0; i < pointCount; ++i)
    for (int j = 0; j < pointCount; ++j) addPoint(surface, KOVAPoint3D(i, j, std::sin(0.7 * i) * std::cos(0.4 * j)));
  return surface;
}

std::vector<Group<corpus::Surface>> const& netGroups() {
  // The groups hold functions, not shapes, so listing them is cheap and the nets are built only
  // when a figure calls for them.
  static std::vector<Group<corpus::Surface>> const groups{
      {"1 x 1", netsOfDegrees<1, 1>}, {"1 x 2", netsOfDegrees<1, 2>}, {"2 x 2", netsOfDegrees<2, 2>},
      {"3 x 3", netsOfDegrees<3, 3>}, {"2 x 8", netsOfDegrees<2, 8>}, {"periodic", periodicNets}};
  return groups;
}

std::vector<Group<corpus::Curve>> const& curveGroups() {
  static std::vector<Group<corpus::Curve>> const groups{{"degree 2", curvesOfDegree<2>},
                                                        {"degree 3", curvesOfDegree<3>},
                                                        {"degree 6", curvesOfDegree<6>},
                                                        {"degree 9", curvesOfDegree<9>}};
  return groups;
}

std::vector<double> parametersOf(corpus::Curve const& curve) { return randomParameters(curve.knots, 1); }

std::vector<KOVAPoint2D> parametersOf(corpus::Surface const& surface) {
  std::vector<double> const u = randomParameters(surface.u, 1);
  // The second seed must differ from the first: a generated surface has the same knots both ways,
  // and equal seeds would give u = v and query only the diagonal.
  std::vector<double> const v = randomParameters(surface.v, 1000);
  std::vector<KOVAPoint2D> parameters;
  for (int i = 0; i < parametersAShape; ++i) parameters.emplace_back(u[i], v[i]);
  return parameters;
}

yardstick::Curve yardstickOf(corpus::Curve const& curve) {
  return {{curve.knots.degree, curve.knots.flat()}, weightedPoints(curve)};
}

yardstick::Surface yardstickOf(corpus::Surface const& surface) {
  // Points keep their stored order, v fastest, so u must come first here as it does in the nets'
  // loops.
  return {{surface.u.degree, surface.u.flat()}, {surface.v.degree, surface.v.flat()}, weightedPoints(surface)};
}

}  // namespace bench
