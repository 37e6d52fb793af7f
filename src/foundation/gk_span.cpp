/*
 * Handles a rectangle in the parameter plane as two independent intervals, one for u and one for
 * v, so that most questions are asked of both and joined.
 */
#include "kova/foundation/gk_span.h"

#include <cmath>

Gk_Span::Gk_Span(double const* u, double const* v) : _u(u[0], u[1]), _v(v[0], v[1]) {}

bool Gk_Span::extend(KOVAPoint2D const& uv) {
  bool const uChanged = _u.extend(uv[0]);
  // The v interval is extended first, because a true uChanged on the left of the || would skip it.
  return _v.extend(uv[1]) || uChanged;
}

bool Gk_Span::extend(Gk_Span const& other) {
  bool const uChanged = _u.extend(other._u);
  return _v.extend(other._v) || uChanged;
}

void Gk_Span::apply(Gk_BiLinMap const& map) {
  Gk_Span image;
  image.extend(map.apply(corner(0)));
  // Opposite corners bound the image when each row of the map depends on one coordinate only;
  // extend puts low and high in order if the map reverses them.
  image.extend(map.apply(corner(2)));
  *this = image;
}

Gk_Span Gk_Span::intersection(Gk_Span const& other) const {
  return {_u.intersection(other._u), _v.intersection(other._v)};
}

bool Gk_Span::isInside(Gk_Span const& other) const { return _u.isInside(other._u) && _v.isInside(other._v); }

bool Gk_Span::Contains(Gk_Span const& other) const { return _u.isContained(other._u) && _v.isContained(other._v); }

bool Gk_Span::IsSameAs(Gk_Span const& other, double tolerance) const {
  return _u.isSame(other._u, tolerance) && _v.isSame(other._v, tolerance);
}

KOVAPoint2D Gk_Span::getExtents() const { return {std::abs(_u.length()), std::abs(_v.length())}; }

KOVAPoint2D Gk_Span::corner(int number) const {
  if (Gk_Func::notInRange(0, number, 3)) return {};
  // Corners run around the rectangle: 0 is low u and low v, 1 high u and low v, 2 both high, 3 low
  // u and high v.
  return {number == 1 || number == 2 ? _u.high() : _u.low(), number >= 2 ? _v.high() : _v.low()};
}

void Gk_Span::GetDoubles(double* u, double* v) const {
  u[0] = _u.low();
  u[1] = _u.high();
  v[0] = _v.low();
  v[1] = _v.high();
}
