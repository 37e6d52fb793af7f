/*
 * Builds the outline of a bounded surface from the four sides of its parameter rectangle. For a
 * side that is not on a pole, a traversal yields the line of constant parameter, which is cut to
 * the side and added to `_boundary` in order around the rectangle.
 */
#include "kova/surfaces/isolines/gk_isoparametricrect.h"

#include <algorithm>
#include <optional>

#include "kova/surfaces/isolines/gk_isoparametricline.h"

namespace {

constexpr int sideCount = 4;

/// A side of a parameter rectangle, with the direction in which the outline runs along it.
struct Side {
  int constantAxis;  ///< 0 for u, 1 for v.
  double constant;
  double from;
  double to;
};

Gk_Span rectangleOf(Gk_BoundedSurface3 const& bounded) {
  // An unbounded span offers no usable corners, so the principal range takes its place.
  return {bounded.uSpan().isUnbounded() ? bounded.surface()->uPrincipalRange() : bounded.uSpan(),
          bounded.vSpan().isUnbounded() ? bounded.surface()->vPrincipalRange() : bounded.vSpan()};
}

Side sideOf(Gk_Span const& rectangle, int number) {
  KOVAPoint2D const from = rectangle.corner(number);
  KOVAPoint2D const to = rectangle.corner((number + 1) % sideCount);
  // Even sides run along u at constant v, odd ones along v; side 3 leads from corner 3 back to
  // corner 0.
  int const running = number % 2;
  return {1 - running, from[1 - running], from[running], to[running]};
}

bool liesOn(Gk_SurfacePole const& pole, Side const& side) {
  return pole.isAlongU() == (side.constantAxis == 1) &&
         Gk_Func::equal(pole.start()[side.constantAxis], side.constant, Gk_Def::FuzzReal);
}

std::optional<Gk_Arc3> arcAlong(Gk_BaseSurface3 const& surface, Gk_Span const& rectangle, Side const& side) {
  Gk_IsoParamMaster master(side.constant, side.constantAxis == 0, rectangle);
  surface.traverse(&master);
  KOVACurve3DHandle const& curve = master.result();
  if (!curve) return {};

  double const from = master.curveParameter(side.from);
  double const to = master.curveParameter(side.to);
  if (from <= to) return Gk_Arc3(curve, {from, to});
  // The domain must ascend while the arc keeps the outline's direction. For a side from 5 to 2,
  // the curve is reversed and the domain becomes [-5, -2].
  curve->negate();
  return Gk_Arc3(curve, {-from, -to});
}

}  // namespace

Gk_IsoParametricRect::Gk_IsoParametricRect(Gk_BoundedSurface3Handle const& surface) : _surface(surface) {
  Gk_Span const rectangle = rectangleOf(*surface);
  KOVADynamicArray<Gk_SurfacePole> const poles = surface->getPoles();
  for (int number = 0; number < sideCount; ++number) {
    Side const side = sideOf(rectangle, number);
    // A pole shrinks its side to a point, which leaves no arc to add.
    if (std::ranges::any_of(poles, [&](Gk_SurfacePole const& pole) { return liesOn(pole, side); })) continue;
    if (std::optional<Gk_Arc3> const arc = arcAlong(*surface, rectangle, side)) _boundary.add(*arc);
  }
}
