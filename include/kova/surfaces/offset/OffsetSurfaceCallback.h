#pragma once

#include "kova/surfaces/gk_surfacecallback.h"

class Gk_OffsetSurface3;
class KOVACurve3D;

/// The visitor that turns an offset surface into a surface of an explicit kind, which has the offset's parameters and
/// orientation. It makes its one visit, to the offset's reference, while it is constructed.
///
/// The offset of a plane, a sphere, a circular cone or cylinder, or a torus over a circle is an exact surface of the
/// same kind. Its radius may come out as zero or negative. Beyond the poles of a sphere, beyond the apex of a cone, and
/// between the poles of a torus that meets itself, the normal turns over, and so does the side to which the offset
/// moves: over a span there it is the sphere that shrinks where the other grows, the cone whose sections shrink where
/// the others grow, or the torus whose tube narrows where the others widen. Over a span across a pole or the apex the
/// offset tears, and there is no such surface. A span without length along the latitudes, the rulings or round the
/// tube asks for the sphere between its poles, the nappe of the base, or the part of the torus that its kind means.
///
/// Every other offset is interpolated by `getBSpline`, on a grid that depends on the kind and not on the tolerance:
///
/// - along a B-spline, its breaks and the middles between them, over its whole domain;
/// - about an axis, 20 equal steps over the whole turn;
/// - along a straight profile, the ends and the middle of the span;
/// - in the direction of an extrusion, the ends of the span;
/// - otherwise, 20 equal steps over the span.
///
/// Where the span has no length, a profile's domain or principal range stands in for it, and [0, 1] along an
/// extrusion.
///
/// These grids are coarse. A Bezier patch gets 3 × 3 points, between which the net is commonly off by 1 % of the
/// patch's extent, however small the distance. For better, call `getBSpline` with a finer grid: halving the steps
/// leaves about an eighth of the error.
class OffsetSurfaceCallback final : public Gk_SurfaceCallback3 {
 public:
  /// Flattens `offsetSurface`, which must outlive the visitor, over `span`. `tolerance` and `morph` are only kept.
  OffsetSurfaceCallback(Gk_OffsetSurface3 const& offsetSurface, Gk_Span const& span, double tolerance,
                        KOVAMorph3D const& morph);

  /// The explicit surface, in a new registered wrapper. The handle is empty for the offset of a blend or of a
  /// stereographic sphere, for a cylinder that shrinks to its axis, for a span across which the offset of a sphere, a
  /// cone or a torus tears, for a grid without area, and where the offset overflows on the grid.
  Gk_BaseSurface3Handle const& result() const { return _result; }

  /// The bicubic net through the offset's points on the grid of the increasing `uValues` and `vValues`, which become
  /// its breaks. A value within `FuzzKnot` of the one before is left out; with fewer than two left, the net is empty.
  ///
  /// The net has the offset's tangents at inner values, unless they are out of all proportion to the neighbouring
  /// points, and estimated ones at the ends. A direction in which it closes is periodic, with a slight kink at the
  /// seam. A pole on the boundary moves along the limit of the normal. Where the offset's points overflow on the grid,
  /// and the net would have points that are not finite, it is empty.
  KOVABSplineNetDef3D getBSpline(KOVADynamicArray<double> const& uValues,
                                 KOVADynamicArray<double> const& vValues) const;

  using Gk_SurfaceCallback3::doCallback;
  void doCallback(Gk_Plane3Def const& plane, bool sense) override;
  void doCallback(Gk_BSSurface3Def const& spline, bool sense) override;
  /// An ellipsoid that is no sphere is reported, and scaled as the sphere of its first axis would be.
  void doCallback(Gk_Ellipsoid3Def const& ellipsoid, bool sense) override;
  /// A base that is no circle is reported, and both its radii grow alike.
  void doCallback(Gk_Cone3Def const& cone, bool sense) override;
  void doCallback(Gk_Torus3Def const& torus, bool sense) override;
  void doCallback(Gk_SpunSurface3Def const& spun, bool sense) override;
  void doCallback(Gk_SweptSurface3Def const& swept, bool sense) override;
  /// The distances add up, and the steps of a grid are halved. An inner offset that gives nothing is reported.
  void doCallback(Gk_OffsetSurface3Def const& offset, bool sense) override;
  /// Interpolates over the span, whatever `surface` is.
  void doDefaultCallback(Gk_BaseSurface3 const* surface) override;

 private:
  using Grid = KOVADynamicArray<double>;

  /// 1 if the normal of the visited definition is the offset's, and −1 if it is the opposite.
  double side() const { return _sense == _map.isForward() ? 1 : -1; }
  /// The map from a parameter of the visited definition to the offset's parameter that runs with it.
  Gk_LinMap mapAlong(int axis) const;
  /// The span's interval that runs with an axis of the visited definition, in the parameter of that definition, also
  /// if it is shorter than the knot tolerance; the default interval if it is not finite or runs backwards.
  Gk_Domain askedAlong(int axis) const;
  /// The span's interval that runs with an axis of the visited definition; if it has no length, the image of
  /// `fallback`.
  Gk_Domain requestAlong(int axis, Gk_Domain const& fallback = {}) const;
  /// The grid along `curve`, whose parameter is the u of the visited definition and which is meant over `stretch`.
  Grid gridAlong(KOVACurve3D const& curve, Gk_Domain const& stretch) const;
  /// Makes the result from the offset's parameters along the u and along the v of the visited definition.
  void interpolate(Grid first, Grid second);

  Gk_BaseSurface3Handle _result;
  Gk_OffsetSurface3 const* _offsetSurface;
  double _distance;       ///< From the visited definition to the offset, along the offset's normal.
  int _innerOffsets = 0;  ///< How many offsets the visit has passed through.
};
