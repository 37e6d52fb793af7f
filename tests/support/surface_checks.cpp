/*
 * Helpers that compare surfaces with each other and with their own difference quotients, and that
 * supply the parameters and wrappings to test them with. The checks evaluate through `frameAt` and
 * return an assertion result whose message names the first parameter that fails. The random
 * parameters and the table of wrappings are the same at every call, so a failure can be repeated.
 */
#include "support/surface_checks.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "support/points.h"
#include "support/sample_surfaces.h"

Gk_Flat3 frameAt(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, int size) {
  Gk_Flat3 frame(size);
  surface.eval(uv, &frame);
  return frame;
}

testing::AssertionResult evaluateAlike(Gk_BaseSurface3 const& surface, Gk_BaseSurface3 const& expected,
                                       Gk_Span const& span, double tolerance) {
  for (KOVAPoint2D const& uv : gridOver(span, 4)) {
    double const gap = surface.eval(uv, nullptr).DistanceTo(expected.eval(uv, nullptr));
    double const turn = frameAt(surface, uv, 2).normal().DistanceTo(frameAt(expected, uv, 2).normal());
    // Negating the whole condition makes a NaN gap or turn fail, where `gap > tolerance` would let
    // it pass.
    if (!(gap <= tolerance && turn <= tolerance))
      return testing::AssertionFailure() << "at " << uv << " the points differ by " << gap << ", the normals by "
                                         << turn;
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult hasTrueDerivatives(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, int order,
                                            double tolerance) {
  double const step = 1e-6;
  // A frame of size n holds the entries up to total order n - 1, hence the `order + 1`.
  Gk_Flat3 const frame = frameAt(surface, uv, order + 1);
  for (int const axis : {0, 1}) {
    KOVAPoint2D offset;
    offset[axis] = step;
    Gk_Flat3 const before = frameAt(surface, uv - offset, order + 1);
    Gk_Flat3 const after = frameAt(surface, uv + offset, order + 1);
    for (int i = 0; i < order; ++i) {
      for (int j = 0; i + j < order; ++j) {
        KOVAPoint3D const slope = (after.elem(i, j) - before.elem(i, j)) / (2 * step);
        // Axis 0 picks entry (i + 1, j) and axis 1 entry (i, j + 1). With `order` 2, entry (1, 1)
        // is checked twice: as the u-slope of (0, 1) and as the v-slope of (1, 0).
        KOVAPoint3D const& entry = frame.elem(i + 1 - axis, j + axis);
        if (!entry.IsWithinTolerance(slope, tolerance * std::max(1.0, slope.Length())))
          return testing::AssertionFailure() << "entry (" << i + 1 - axis << ", " << j + axis << ") at " << uv << " is "
                                             << entry << ", not " << slope;
      }
    }
  }
  return testing::AssertionSuccess();
}

std::vector<KOVAPoint2D> randomParameters(Gk_Span const& span, int count) {
  // The count is the seed, so equal counts give the same fractions on any span, while another
  // count gives another sequence.
  std::mt19937 random(count);
  std::uniform_real_distribution<double> fraction;
  std::vector<KOVAPoint2D> parameters(count);
  for (KOVAPoint2D& uv : parameters)
    for (int const axis : {0, 1}) uv[axis] = span[axis].locate(fraction(random));
  return parameters;
}

std::vector<Wrapping> const& wrappings() {
  static std::vector<Wrapping> const all = [] {
    std::vector<Wrapping> const forward{{"identity", {}, true},
                                        {"scaled", {{2, 0, 1}, {0, 0.5, -3}}, true},
                                        {"reversing", {{-1.5, 0, 2}, {0, 4, 1}}, true},
                                        {"cross", {{0, 2, 1}, {3, 0, -2}}, true},
                                        {"turning", {{0, -0.5, 4}, {2, 0, 1}}, true}};
    std::vector<Wrapping> both = forward;
    // The same maps follow with `forward` false, which makes ten wrappings in all.
    for (Wrapping const& each : forward) both.push_back({"reversed " + each.name, each.map, false});
    return both;
  }();
  return all;
}

Wrapping const& wrapping(std::string const& name) {
  // Only the full name matches, such as "reversed cross". The reference returned stays valid, as
  // the table is static and const.
  auto const found = std::ranges::find(wrappings(), name, &Wrapping::name);
  if (found == wrappings().end()) throw std::invalid_argument("no wrapping named " + name);
  return *found;
}
