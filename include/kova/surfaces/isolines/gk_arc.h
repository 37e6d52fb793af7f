#pragma once

#include "kova/curves/KOVACurve.h"
#include "kova/surfaces/isolines/gk_ray.h"

/// A bounded piece of a curve, with its two end points; or a single point, which has no curve. Copies share the curve.
class Gk_Arc3 {
 public:
  /// No curve, the default interval, and both ends at the origin.
  Gk_Arc3() = default;
  /// The arc that stays at `point`.
  Gk_Arc3(KOVAPoint3D const& point, Gk_Domain const& domain) : _domain(domain), _start(point), _end(point) {}
  /// The piece of `curve` over `domain`. A curve that is not defined is reported, and both ends stay at the origin.
  Gk_Arc3(KOVACurve3DHandle const& curve, Gk_Domain const& domain);
  /// The same with end points that are taken as they come. A curve that is not defined is reported.
  Gk_Arc3(KOVACurve3DHandle const& curve, Gk_Domain const& domain, KOVAPoint3D const& start, KOVAPoint3D const& end);
  Gk_Arc3(Gk_Arc3 const&) = default;             ///< Shares the curve.
  Gk_Arc3& operator=(Gk_Arc3 const&) = default;  ///< Shares the curve.
  virtual ~Gk_Arc3() = default;

  /// Whether there is a curve, and that curve is defined.
  bool isDefined() const { return _curve && _curve->isDefined(); }
  KOVACurve3DHandle const& getCurve() const { return _curve; }  ///< The curve, or the empty handle.
  Gk_Domain const& domain() const { return _domain; }           ///< The piece, in the curve's parameter.
  KOVAPoint3D const& start() const { return _start; }           ///< The point at the low end of the domain.
  KOVAPoint3D const& end() const { return _end; }               ///< The point at its high end.

  /// The point at `t`. The arc must outlive the ray.
  Gk_Ray3 eval(double t) const { return {this, t}; }
  /// The foot of `point` on the arc, or the nearer end. The arc must outlive the ray.
  Gk_Ray3 invert(KOVAPoint3D const& point) const { return {this, point}; }
  /// The curve's `length` over the domain; 0 without a curve.
  double length() const { return isDefined() ? _curve->length(_domain) : 0; }

  /// Reverses the arc: its point at t becomes the former point at −t. It takes a curve of its own for that, so other
  /// holders of the curve see no change.
  virtual void negate();
  /// The curve's box over `domain`, whatever the arc's own is; without a curve, the box of the start.
  virtual KOVIResult GetBoundingBox(Gk_Domain domain, KOVABox3D& box) const;
  /// The curve's B-spline over the arc's domain; without a curve, the empty definition.
  virtual KOVABSplineDef3D bspline(double tolerance) const;
  /// Writes nothing.
  virtual void dump(KOVAStreamFormatter& out) const;

 private:
  KOVACurve3DHandle _curve;
  Gk_Domain _domain;
  KOVAPoint3D _start;
  KOVAPoint3D _end;
};
