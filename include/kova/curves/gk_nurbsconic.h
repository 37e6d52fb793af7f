#pragma once

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/gk_def.h"
#include "kova/base/gk_domain.h"
#include "kova/base/gk_linmap.h"
#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/gk_partition.h"

class Gk_BaseSurface3;
class Gk_Span;
class KOVABaseCurve3D;
class KOVABSplineNetDef3D;

/// Writes circles and ellipses, traced by their angle, as exact rational cubic B-splines.
///
/// An interval of angles is cut into n equal arcs. In the parameter s = tan(half the angle from the arc's middle), and
/// with the weight 1 + s², the homogeneous form of an arc is a quadratic. Cubic interpolation with three-point tangents
/// reproduces quadratics, so interpolating the weighted points at the ends and middles of the arcs gives the conic
/// itself. The B-spline's parameter is s, shifted from arc to arc, and equals the angle in the middle of the first.
///
/// An interval has no arcs when it has no positive finite length, lies so far out that adding `maxAngle` is lost in
/// rounding, or would need more than `maxArcs`. Its angles, weights and knots are then empty.
struct Gk_NurbsConic {
  /// The most arcs that an interval is cut into.
  static constexpr int maxArcs = 1 << 16;

  /// The largest angle of one arc, in radians; positive.
  double maxAngle = Gk_Def::KOVAPI / 2;

  /// The number n of arcs. There is no tolerance: a hair more than `maxAngle` makes two.
  int numArcs(Gk_Domain const& interval) const;
  /// The 2n + 1 angles of the ends and middles of the arcs.
  KOVADynamicArray<double> angles(Gk_Domain const& interval) const;
  /// The 4n + 1 weights of the interpolation data: entry 2i goes with angle i; the odd entries, for tangents, are 0.
  KOVADynamicArray<double> weights(Gk_Domain const& interval) const;
  /// The cubic knots, a break for each angle: triple at the ends of the arcs, simple in their middles.
  Gk_Partition paramPrtn(Gk_Domain const& interval) const;

  /// The B-spline parameter of `angle`. An angle outside a full-turn interval is first moved one turn towards it;
  /// what is still outside falls on further arcs of the same size. Without arcs, or if not finite, `angle` itself.
  double mapAngle(double angle, Gk_Domain const& interval) const;
  /// The angle of the parameter `t` on `knots` from `paramPrtn`. Without arcs, or if not finite, `t` itself.
  double mapParam(double t, Gk_Partition const& knots) const;

  /// The net over `span` of a surface on which u and v are both angles of conics. Like the next two, it is empty for
  /// a null surface, when the breaks of a direction would merge, or when it would take over a million samples.
  KOVABSplineNetDef3D bsplineUVConic(Gk_BaseSurface3 const* surface, Gk_Span const& span) const;
  /// The net of a surface on which u is the angle of a conic: over the u interval of `span`, and interpolated in v
  /// through `count` increasing `vValues`.
  KOVABSplineNetDef3D bsplineUConic(Gk_BaseSurface3 const* surface, Gk_Span const& span, double const* vValues,
                                    int count) const;
  /// The net of a surface on which v is `vMap` of the angle of a conic: over the angles of the v interval of `span`,
  /// and interpolated in u through `count` increasing `uValues`.
  KOVABSplineNetDef3D bsplineVConic(Gk_BaseSurface3 const* surface, Gk_Span const& span, double const* uValues,
                                    int count, Gk_LinMap const& vMap) const;
};

/// Writes an arc of a conic curve as an exact rational cubic B-spline.
struct KOVANurbsConicCurve3D : Gk_NurbsConic {
  /// The arc over `interval` of a `curve` whose parameter is the angle of a conic. It has at `mapAngle`(θ) the curve's
  /// point at θ. Empty when the interval has no arcs, or is so short that its knots would merge.
  KOVABSplineDef3D bspline(KOVABaseCurve3D const* curve, Gk_Domain const& interval) const;
};
