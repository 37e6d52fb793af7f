#include "shapes.h"

#include <cmath>
#include <random>

namespace bench {
namespace {

corpus::Knots generatedKnots(int degree, int pointCount) {
  corpus::Knots knots{degree, false, pointCount, {}, {}};
  int const spans = pointCount - degree;
  for (int i = 0; i <= spans; ++i) {
    knots.values.push_back(i + 0.3 * std::sin(i));
    knots.multiplicities.push_back(i == 0 || i == spans ? degree : 1);
  }
  return knots;
}

void addPoint(corpus::Shape& shape, KOVAPoint3D const& point) {
  for (double const coordinate : point.components()) {
    shape.coordinates.push_back(coordinate);
    shape.size = std::max(shape.size, std::abs(coordinate));
  }
  shape.weights.push_back(1 + 0.2 * std::sin(point[0] + point[1]));
}

corpus::Models generatedModels() {
  corpus::Models models;
  for (int const degree : {1, 2, 3, 5, 8}) {
    for (int const spans : {1, 4, 20}) {
      models.curves.push_back(generatedCurve(degree, degree + spans));
      models.surfaces.push_back(generatedSurface(degree, degree + spans));
    }
  }
  return models;
}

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
    double const* const point = &shape.coordinates[3 * points.size()];
    points.push_back({w * point[0], w * point[1], w * point[2], w});
  }
  return points;
}

}  // namespace

corpus::Models const& models() {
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

std::vector<double> parametersOf(corpus::Curve const& curve) { return randomParameters(curve.knots, 1); }

std::vector<KOVAPoint2D> parametersOf(corpus::Surface const& surface) {
  std::vector<double> const u = randomParameters(surface.u, 1);
  std::vector<double> const v = randomParameters(surface.v, 1000);
  std::vector<KOVAPoint2D> parameters;
  for (int i = 0; i < parametersAShape; ++i) parameters.emplace_back(u[i], v[i]);
  return parameters;
}

yardstick::Curve yardstickOf(corpus::Curve const& curve) {
  return {{curve.knots.degree, curve.knots.flat()}, weightedPoints(curve)};
}

yardstick::Surface yardstickOf(corpus::Surface const& surface) {
  return {{surface.u.degree, surface.u.flat()}, {surface.v.degree, surface.v.flat()}, weightedPoints(surface)};
}

}  // namespace bench
