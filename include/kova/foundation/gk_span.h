#pragma once

#include "kova/base/KOVAPoint.h"
#include "kova/base/gk_domain.h"
#include "kova/foundation/gk_bilinmap.h"

/// A rectangle of surface parameters. Every operation works axis by axis, through `Gk_Domain`.
class Gk_Span {
 public:
  /// Two default intervals, which limit nothing.
  Gk_Span() = default;
  Gk_Span(Gk_Domain const& u, Gk_Domain const& v) : _u(u), _v(v) {}
  /// Each array holds the start and the end of an interval.
  Gk_Span(double const* u, double const* v);

  Gk_Domain const& uDomain() const { return _u; }
  Gk_Domain& uDomain() { return _u; }
  Gk_Domain const& vDomain() const { return _v; }
  Gk_Domain& vDomain() { return _v; }
  /// The interval of an axis: 0 is u and 1 is v, as in a parameter point.
  Gk_Domain const& operator[](int axis) const { return axis == 0 ? _u : _v; }
  Gk_Domain& operator[](int axis) { return axis == 0 ? _u : _v; }

  /// Widens the rectangle to hold `uv`. Returns whether it changed.
  bool extend(KOVAPoint2D const& uv);
  /// Widens the rectangle to hold `other`. Returns whether it changed.
  bool extend(Gk_Span const& other);
  /// Becomes the rectangle spanned by the images of corners 0 and 2, which is its image under a straight or cross
  /// map. A default interval counts as the single value 0.
  void apply(Gk_BiLinMap const& map);

  /// Whether either interval has no length.
  bool isDegenerate() const { return _u.isDegenerate() || _v.isDegenerate(); }
  /// `uv` clamped into the rectangle.
  KOVAPoint2D stick(KOVAPoint2D const& uv) const { return {_u.stick(uv[0]), _v.stick(uv[1])}; }
  /// The common part of the two rectangles.
  Gk_Span intersection(Gk_Span const& other) const;
  /// Whether this rectangle lies inside `other`.
  bool isInside(Gk_Span const& other) const;
  /// Whether `other` lies within this rectangle.
  bool Contains(Gk_Span const& other) const;
  /// Whether all four bounds agree within `tolerance`.
  bool IsSameAs(Gk_Span const& other, double tolerance) const;
  /// The widths in u and in v.
  KOVAPoint2D getExtents() const;
  /// Corners 0 to 3 run counter-clockwise from that of the two starts. Any other number gives (0, 0).
  KOVAPoint2D corner(int number) const;
  /// Writes the start and the end of each interval.
  void GetDoubles(double* u, double* v) const;

 private:
  Gk_Domain _u;
  Gk_Domain _v;
};
