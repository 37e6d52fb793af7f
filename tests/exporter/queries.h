#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kova/base/KOVAPoint.h"
#include "kova/exporter/KOVAGeometryExporter.h"

/// Numbers, written down as a list of scalars and points.
struct Numbers : std::vector<double> {
  Numbers() = default;
  template <class... Items>
  Numbers(double first, Items const&... more) {
    add(first, more...);
  }
  template <class... Items>
  Numbers(KOVAPoint3D const& first, Items const&... more) {
    add(first, more...);
  }

  template <class... Items>
  void add(Items const&... items) {
    (addOne(items), ...);
  }

 private:
  void addOne(double value) { push_back(value); }
  void addOne(KOVAPoint3D const& point) { add(point[0], point[1], point[2]); }
  template <class T>
  void addOne(std::vector<T> const& values) {
    insert(end(), values.begin(), values.end());
  }
};

/// All that a query has written, in the order of its arguments, with the arrays freed again.
///
/// A direction of a B-spline reads: degree, number of points, closure, knots, multiplicities. An intersection curve
/// reads: the two flags, the parameters, the tangents, with `missing` for a null cell.
struct Answer {
  static constexpr double missing = -77;

  long result = KOVIResult::Success;
  Numbers lengths;  ///< What depends on the unit.
  Numbers others;
  std::optional<std::vector<double>> weights;
  std::vector<KOVAIdentifier> related;

  bool isBlank() const { return lengths.empty() && others.empty() && !weights && related.empty(); }
};

using Query = std::function<Answer(KOVAGeometryExporter&, KOVAIdentifier const&)>;

/// Every query that takes an identifier, by its name without "Get". Evaluation is at t = 0.5 and (u, v) = (0.5, 0.25).
std::map<std::string, Query> const& queries();

/// The answer to one of them.
inline Answer ask(std::string const& query, KOVAGeometryExporter& exporter, KOVAIdentifier const& object) {
  return queries().at(query)(exporter, object);
}

/// Expects the same answer, with `expected`'s lengths divided by `unit`, within `tolerance`.
void expectSameAnswer(Answer const& actual, Answer const& expected, double unit, double tolerance);
