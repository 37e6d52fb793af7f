/*
 * Does arithmetic on points of different dimension, with or without weight, through a view of
 * their stored components. The operators act on the raw components, weight included, while
 * distances first bring both points to plain 3D positions.
 */
#include "kova/base/KOVAPoint.h"

#include <algorithm>
#include <functional>

#include "kova/base/KOVAStreamFormatter.h"

namespace {

template <class Operation>
KOVAPoint& combine(KOVAPoint& point, KOVAPoint const& other, Operation operation) {
  std::span<double> const mine = point.components();
  std::span<double const> const theirs = other.components();
  // Only the components that both have are combined: adding a 2D point to a 3D one leaves z alone.
  for (std::size_t i = 0; i < std::min(mine.size(), theirs.size()); ++i) mine[i] = operation(mine[i], theirs[i]);
  return point;
}

/// A 2D point lies in the plane z = 0, and one of weight 0 is a vector.
KOVAPoint3D position(KOVAPoint const& point) {
  std::span<double const> const stored = point.components();
  int const dimension = point.dimension();
  // A weight is present when more is stored than the dimension needs, and it comes last. In 2D,
  // (4, 6, 2) gives the position (2, 3, 0). Weight 0 would divide by zero, so 1 takes its place.
  double const weight = std::ssize(stored) > dimension && stored.back() != 0 ? stored.back() : 1;
  return KOVAPoint3D(stored[0], stored[1], dimension > 2 ? stored[2] : 0) / weight;
}

}  // namespace

KOVAPoint& KOVAPoint::operator=(KOVAPoint const& other) {
  if (this != &other) combine(*this, other, [](double, double theirs) { return theirs; });
  return *this;
}

KOVAPoint& KOVAPoint::operator+=(KOVAPoint const& other) { return combine(*this, other, std::plus<>()); }

KOVAPoint& KOVAPoint::operator-=(KOVAPoint const& other) { return combine(*this, other, std::minus<>()); }

// Scales a weight along with the coordinates, so a weighted point keeps its position.
KOVAPoint& KOVAPoint::operator*=(double factor) {
  for (double& component : components()) component *= factor;
  return *this;
}

KOVAPoint& KOVAPoint::operator/=(double divisor) {
  for (double& component : components()) component /= divisor;
  return *this;
}

// Leaves the weight out and does not divide by it, unlike `DistanceTo`.
double KOVAPoint::Length() const {
  double sum = 0;
  for (double const coordinate : components().first(dimension())) sum += coordinate * coordinate;
  return std::sqrt(sum);
}

double KOVAPoint::DistanceTo(KOVAPoint const& other) const { return position(*this).DistanceTo(position(other)); }

void KOVAPoint::Dump(KOVAStreamFormatter& out) const {
  char const* before = "(";
  for (double const component : components()) {
    out << before << component;
    before = ", ";
  }
  out << ")";
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVAPoint const& point) {
  point.Dump(out);
  return out;
}
