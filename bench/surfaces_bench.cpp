#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_surface.h"

#include "figures.h"
#include "shapes.h"
#include "support/corpus_definitions.h"

namespace bench {
namespace {

using Records = std::vector<corpus::Surface>;
using Make = Gk_BaseSurface3Handle (*)(corpus::Surface const&);

Gk_BaseSurface3Handle bare(corpus::Surface const& record) { return new Gk_BSSurface3(corpus::definitionOf(record)); }
Gk_BaseSurface3Handle wrapped(corpus::Surface const& record) { return Gk_Surface3::Create(bare(record), true, {}); }

/// `eval` without a frame, or with a frame of 3 for the second order, against the yardstick.
template <int Order>
Contest evaluation(Records const& records, Make make) {
  auto const prepare = [make](corpus::Surface const& record) { return std::pair(make(record), parametersOf(record)); };
  auto const ask = [](Gk_BaseSurface3Handle const& surface, KOVAPoint2D const& uv) {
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
      points.push_back(point + lift * record.size * frame.normal());
    }
    return std::pair(surface, points);
  };
  auto const ask = [](Gk_BaseSurface3Handle const& surface, KOVAPoint3D const& point) {
    return surface->invert(point, nullptr);
  };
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

Count const sameNets("surfaces of every group: distance to the yardstick, in 1e-15 of size", 100, [] {
  auto const reference = [](auto const& net, KOVAPoint2D const& uv) {
    return yardstick::evaluate<0>(net, uv[0], uv[1])[0][0];
  };
  return 1e15 * largestDistanceInGroups(netGroups(), bare, reference);
});

/// Each group of generated nets, with figures of its own.
bool const groups = [] {
  for (Group<corpus::Surface> const& group : netGroups()) {
    std::string const name = "surfaces " + group.name + ": ";
    auto const shapes = group.shapes;
    Ratio(name + "eval / evaluate<0>", 1.0, [shapes] { return evaluation<0>(shapes(), bare); });
    Ratio(name + "eval with a frame of 3 / evaluate<2>", 0.6, [shapes] { return evaluation<2>(shapes(), bare); });
    Ratio(name + "invert / evaluate<2>", 6, [shapes] { return inversion(shapes(), 0); });
  }
  return true;
}();

}  // namespace
}  // namespace bench
