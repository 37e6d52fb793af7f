/*
 * Builds the figures that time surface evaluation and inversion, each set up while namespace-scope
 * constants are initialised and each holding a lambda that does its work. Records from the corpus
 * or the generated groups become pairs of a surface and its questions, and the timed loops then
 * run over those prepared pairs. Evaluation and plain inversion are set against the yardstick,
 * while inversion on offsets is set against inversion on the nets beneath them. Another figure
 * measures distance instead of time, to show that library and yardstick hold the same shapes.
 */
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_surface.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "figures.h"
#include "shapes.h"
#include "support/corpus_definitions.h"

namespace bench {
namespace {

using Records = std::vector<corpus::Surface>;
using Make = Gk_BaseSurface3Handle (*)(corpus::Surface const&);

// Has the signature of `Make`, as `wrapped` does, so that `evaluation` can take either one as a
// function pointer.
Gk_BaseSurface3Handle bare(corpus::Surface const& record) { return new Gk_BSSurface3(corpus::definitionOf(record)); }
Gk_BaseSurface3Handle wrapped(corpus::Surface const& record) { return Gk_Surface3::Create(bare(record), true, {}); }

/// `eval` without a frame, or with a frame of 3 for the second order, against the yardstick.
template <int Order>
Contest evaluation(Records const& records, Make make) {
  // Runs while the work is being built, so making the surface and drawing its parameters stay out
  // of the timed loop.
  auto const prepare = [make](corpus::Surface const& record) { return std::pair(make(record), parametersOf(record)); };
  auto const ask = [](Gk_BaseSurface3Handle const& surface, KOVAPoint2D const& uv) {
    // One frame per `Order`, built at the first call and written again by later ones, so its
    // construction is not paid at each question. Order 2 gives the frame of 3.
    static Gk_Flat3 frame(Order + 1);
    return surface->eval(uv, Order == 0 ? nullptr : &frame);
  };
  return {askingEach(records, prepare, ask), yardstickWork<Order>(records)};
}

/// `invert` of points that lie off the surface by `lift` times its size, against the yardstick.
Contest inversion(Records const& records, double lift) {
  auto const prepare = [lift](corpus::Surface const& record) {
    Gk_BaseSurface3Handle const surface = bare(record);
    std::vector<KOVAPoint3D> points;
    Gk_Flat3 frame(2);
    for (KOVAPoint2D const& uv : parametersOf(record)) {
      KOVAPoint3D const point = surface->eval(uv, &frame);
      // For a surface of size 50, a `lift` of 1e-5 moves the point by 5e-4.
      points.push_back(point + lift * record.size * frame.normal());
    }
    // There must be one point for each parameter, because `askingEach` counts `parametersAShape`
    // questions a record whatever the list holds.
    return std::pair(surface, points);
  };
  auto const ask = [](Gk_BaseSurface3Handle const& surface, KOVAPoint3D const& point) {
    return surface->invert(point, nullptr);
  };
  // The yardstick evaluates here and does not invert, so the ratio gives the cost of an inversion
  // in second-order evaluations.
  return {askingEach(records, prepare, ask), yardstickWork<2>(records)};
}

Ratio const point("surfaces: eval / evaluate<0>", 1.0, [] { return evaluation<0>(models().surfaces, bare); });
Ratio const frame("surfaces: eval with a frame of 3 / evaluate<2>", 0.6,
                  [] { return evaluation<2>(models().surfaces, bare); });
Ratio const wrappedPoint("surfaces: wrapped eval / evaluate<0>", 1.0,
                         [] { return evaluation<0>(models().surfaces, wrapped); });
Ratio const wrappedFrame("surfaces: wrapped eval with a frame of 3 / evaluate<2>", 0.6,
                         [] { return evaluation<2>(models().surfaces, wrapped); });
Ratio const invertOn("surfaces: invert / evaluate<2>", 4.5, [] { return inversion(models().surfaces, 0); });
Ratio const invertLarge("surfaces: invert on a bicubic of 100 x 100 / evaluate<2>", std::nullopt,
                        [] { return inversion({generatedSurface(3, 100)}, 0); });
Ratio const invertOff("surfaces: invert off the surface / evaluate<2>", std::nullopt,
                      [] { return inversion(models().surfaces, 1e-5); });
Ratio const invertFarOff("surfaces: invert 3e-2 of the size off the surface / evaluate<2>", std::nullopt,
                         [] { return inversion(models().surfaces, 3e-2); });

/// Points of the offsets of every net by 1e-3, -2e-2 and 5e-2 of its size: four of each, moved `lift` times the size
/// along the offset's normal. Each is asked of the offset and of its reference net.
struct OffsetQuestions {
  std::vector<std::pair<Gk_BaseSurface3Handle, Gk_BaseSurface3Handle>> shapes;  ///< The offsets and their nets.
  // Each record adds three shapes and twelve points: two records give shapes 0 to 5 and 24 points.
  std::vector<std::pair<int, KOVAPoint3D>> points;                              ///< The index of the shape, the point.
};

OffsetQuestions offsetQuestions(Records const& records, double lift) {
  OffsetQuestions questions;
  for (corpus::Surface const& record : records) {
    for (double const share : {1e-3, -2e-2, 5e-2}) {
      Gk_BaseSurface3Handle const net = bare(record);
      Gk_BaseSurface3Handle const offset = new Gk_OffsetSurface3(net, share * record.size);
      // Taken before the pair is added, so it is the place that the pair will have.
      int const index = static_cast<int>(questions.shapes.size());
      questions.shapes.emplace_back(offset, net);
      std::vector<KOVAPoint2D> const parameters = parametersOf(record);
      // The same first four parameters serve all three offsets of a record.
      for (int k = 0; k < 4; ++k) {
        Gk_Flat3 frame(2);
        KOVAPoint3D point = offset->eval(parameters[k], &frame);
        // Where the offset has no normal the point stays on it, which keeps four points for each
        // shape.
        if (frame.hasNormal()) point = point + lift * record.size * frame.normal();
        questions.points.emplace_back(index, point);
      }
    }
  }
  return questions;
}

/// `invert` of the offsets' points against that of their nets, on the mean.
Contest offsetInversion(Records const& records, double lift) {
  // Both works share one set of questions, so offsets and nets are asked about identical points,
  // and the set lives as long as either work.
  auto const questions = std::make_shared<OffsetQuestions const>(offsetQuestions(records, lift));
  auto const askingEvery = [questions](bool isOffset) {
    return Work{[questions, isOffset] {
                  for (auto const& [index, point] : questions->points) {
                    auto const& [offset, net] = questions->shapes[index];
                    benchmark::DoNotOptimize((isOffset ? offset : net)->invert(point, nullptr));
                  }
                },
                static_cast<double>(questions->points.size())};
  };
  return {askingEvery(true), askingEvery(false)};
}

/// The slowest single `invert` of an offset's point, as a ratio to that of the same point on its net, each the best
/// time of three.
double slowestOffsetInversion(Records const& records, double lift) {
  OffsetQuestions const questions = offsetQuestions(records, lift);
  auto const seconds = [](Gk_BaseSurface3Handle const& surface, KOVAPoint3D const& point) {
    // Infinity lets the first round replace it. Rounds of 9, 4 and 5 microseconds give 4, which
    // keeps a single interruption from passing for a slow inversion.
    double best = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 3; ++round) {
      auto const start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(surface->invert(point, nullptr));
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  };
  double slowest = 0;
  for (auto const& [index, point] : questions.points) {
    auto const& [offset, net] = questions.shapes[index];
    // The ratio is taken point by point: 12 microseconds on the offset and 3 on its net give 4.
    // Without points the result stays 0.
    slowest = std::max(slowest, seconds(offset, point) / seconds(net, point));
  }
  return slowest;
}

// The constant exists so that the lambda runs during initialisation, since a loop cannot stand at
// namespace scope.
bool const offsetRows = [] {
  for (auto const& [lift, name] : {std::pair(0.0, "on offsets"), std::pair(1e-4, "1e-4 of the size off offsets"),
                                   std::pair(1e-2, "1e-2 of the size off offsets")}) {
    // `lift` is captured by value because the list it is bound to ends with the loop.
    Ratio(std::string("surfaces: invert ") + name + " / invert on their nets", 3,
          [lift] { return offsetInversion(models().surfaces, lift); });
    Count(std::string("surfaces: slowest invert ") + name + " / invert on their nets", 30,
          [lift] { return slowestOffsetInversion(models().surfaces, lift); });
  }
  return true;
}();

Count const sameNets("surfaces of every group: distance to the yardstick, in 1e-15 of size", 100, [] {
  auto const reference = [](auto const& net, KOVAPoint2D const& uv) {
    // The entry at `[0][0]` is the point itself, whose three coordinates `largestDistanceInGroups`
    // reads.
    return yardstick::evaluate<0>(net, uv[0], uv[1])[0][0];
  };
  // Scaled to the unit in the name: a distance of 2e-14 of the size reads as 20.
  return 1e15 * largestDistanceInGroups(netGroups(), bare, reference);
});

/// Each group of generated nets, with figures of its own.
bool const groups = [] {
  for (Group<corpus::Surface> const& group : netGroups()) {
    std::string const name = "surfaces " + group.name + ": ";
    // A copy of the function pointer, so the lambdas hold no reference to `group` and build the
    // nets only when called.
    auto const shapes = group.shapes;
    Ratio(name + "eval / evaluate<0>", 1.0, [shapes] { return evaluation<0>(shapes(), bare); });
    Ratio(name + "eval with a frame of 3 / evaluate<2>", 0.6, [shapes] { return evaluation<2>(shapes(), bare); });
    Ratio(name + "invert / evaluate<2>", 6, [shapes] { return inversion(shapes(), 0); });
  }
  return true;
}();

}  // namespace
}  // namespace bench
