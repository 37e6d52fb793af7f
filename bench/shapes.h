#pragma once

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "figures.h"
#include "support/corpus.h"
#include "yardstick.h"

/// What the library and the yardstick are timed on.
namespace bench {

/// The number of random parameters at which each shape is asked.
inline constexpr int parametersAShape = 64;

/// The corpus, or generated curves and surfaces (without samples) where there is none.
corpus::Models const& models();

/// A wavy rational curve on uneven clamped knots.
corpus::Curve generatedCurve(int degree, int pointCount);
/// A wavy rational surface on uneven clamped knots, with `pointCount` points each way.
corpus::Surface generatedSurface(int degree, int pointCount);

/// A family of generated shapes of one kind, measured as a figure of its own.
template <class Record>
struct Group {
  std::string name;
  std::vector<Record> (*shapes)();
};

/// Nets of one pair of degrees with 1 to 16 spans each way, plain and rational, with spans of uneven length and
/// varying weights; and nets that are periodic in one direction or both.
std::vector<Group<corpus::Surface>> const& netGroups();
/// Curves of one degree with 1 to 16 spans, plain, rational and periodic.
std::vector<Group<corpus::Curve>> const& curveGroups();

/// Random parameters within a shape's domain, the same at every call.
std::vector<double> parametersOf(corpus::Curve const& curve);
std::vector<KOVAPoint2D> parametersOf(corpus::Surface const& surface);

/// The same shape, as the yardstick takes it.
yardstick::Curve yardstickOf(corpus::Curve const& curve);
yardstick::Surface yardstickOf(corpus::Surface const& surface);

/// The largest distance, over a shape's size, between the library's point and the yardstick's at the parameters of
/// every shape of `groups`: a check that both are timed on the same shapes. `make(record)` builds the library's shape,
/// and `reference(shape, parameter)` gives the yardstick's point as an array of coordinates.
template <class Record, class Make, class Reference>
double largestDistanceInGroups(std::vector<Group<Record>> const& groups, Make make, Reference reference) {
  double largest = 0;
  for (Group<Record> const& group : groups) {
    for (Record const& record : group.shapes()) {
      auto const shape = make(record);
      auto const yardstickShape = yardstickOf(record);
      for (auto const& parameter : parametersOf(record)) {
        auto const expected = reference(yardstickShape, parameter);
        KOVAPoint3D const point = shape->eval(parameter, nullptr);
        largest = std::max(largest, point.DistanceTo({expected[0], expected[1], expected[2]}) / record.size);
      }
    }
  }
  return largest;
}

/// The work of calling `ask(subject, question)` for every record. `prepare(record)` is called once for each, and gives
/// the pair of its subject and its `parametersAShape` questions.
template <class Record, class Prepare, class Ask>
Work askingEach(std::vector<Record> const& records, Prepare prepare, Ask ask) {
  std::vector<decltype(prepare(records.front()))> cases;
  for (Record const& record : records) cases.push_back(prepare(record));
  auto run = [cases = std::move(cases), ask]() mutable {
    for (auto const& [subject, questions] : cases)
      for (auto const& question : questions) benchmark::DoNotOptimize(ask(subject, question));
  };
  return {std::move(run), static_cast<double>(records.size()) * parametersAShape};
}

/// The yardstick's `evaluate<Order>` at the random parameters of every record.
template <int Order, class Record>
Work yardstickWork(std::vector<Record> const& records) {
  auto const prepare = [](Record const& record) { return std::pair(yardstickOf(record), parametersOf(record)); };
  return askingEach(records, prepare, [](auto const& shape, auto const& at) {
    if constexpr (std::is_same_v<Record, corpus::Curve>) {
      return yardstick::evaluate<Order>(shape, at);
    } else {
      return yardstick::evaluate<Order>(shape, at[0], at[1]);
    }
  });
}

}  // namespace bench
