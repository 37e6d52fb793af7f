/*
 * Keeps a pole as a segment in parameter space on which u or v is constant, tests parameters
 * against it and carries it through parameter maps.
 */
#include "kova/surfaces/gk_surfacepole.h"

#include <algorithm>
#include <cmath>

#include "kova/base/gk_domain.h"
#include "kova/base/gk_errmgr.h"

Gk_SurfacePole::Gk_SurfacePole(KOVAPoint3D const& pole, KOVAPoint2D const& start, KOVAPoint2D const& end)
    : _pole(pole), _start(start), _end(end), _isAlongU(std::abs(start[0] - end[0]) > Gk_Def::FuzzSnap) {
  // A segment from (0, 1) to (6, 1) runs along u, so v, index 1, must agree at both ends.
  int const constant = _isAlongU ? 1 : 0;
  KOVA_CHECK(std::abs(start[constant] - end[constant]) < Gk_Def::FuzzSnap);
}

bool Gk_SurfacePole::isElement(KOVAPoint2D const& uv, KOVAPoint2D const& tolerance) const {
  int const running = _isAlongU ? 0 : 1;
  int const constant = 1 - running;
  // A map can reverse the segment, so its ends come in either order.
  auto const [low, high] = std::minmax({_start[running], _end[running]});
  return Gk_Func::equal(uv[constant], _start[constant], tolerance[constant]) &&
         Gk_Domain(low, high, tolerance[running]).isContained(uv[running]);
}

void Gk_SurfacePole::apply(Gk_BiLinMap const& map) {
  _start = map.apply(_start);
  _end = map.apply(_end);
  if (map.isCross()) _isAlongU = !_isAlongU;
}
