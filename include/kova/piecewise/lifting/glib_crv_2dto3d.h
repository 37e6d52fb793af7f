#pragma once

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVACurve.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_plane.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"

/// @file
/// Lifting: from a pcurve, whose points are the (u, v) parameters of a surface, to the curve that it traces in space.
///
/// Every `ConstructCurve` answers with a new interned curve that shares nothing with its inputs, or with the empty
/// handle. `domain`, unless null, receives the curve's interval, or [0, 0] when there is no curve. Every point that
/// goes into the curve passes through `snapper`, which afterwards has the controller that it had before.
///
/// Only on a plane is the result exact. Elsewhere it is the open, polynomial cubic through at most 10 samples for each
/// span of the pcurve. It has the pcurve's domain, but runs through it by chord length. `tol` is no accuracy: it is the
/// least spacing of the samples, and one that is nearer to the last one kept is dropped, even at the end. There is no
/// curve when all samples lie within the GLIB zero of the first, or when only one is kept.

/// The exact image on a plane, with the pcurve's knots, weights and periodic flag. Snaps under the default controller.
///
/// A pcurve of two control points gives the line through their images, by arc length from the first; no curve if they
/// are less than the GLIB zero apart. A pcurve without control points gives no curve. `tol` has no effect.
KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, Gk_Plane3Def const& plane, KOVASnapper3D& snapper,
                                 double tol, Gk_Domain* domain);

/// The sampled image on a B-spline surface; none for a degenerate domain. Snaps under the default controller.
KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, KOVABSplineNetDef3D const& net, KOVASnapper3D& snapper,
                                 double tol, Gk_Domain* domain);

/// The sampled image on a cone or a cylinder. Snaps under the snapper's own controller, if it has one.
KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, Gk_Cone3Def const& cone, KOVASnapper3D& snapper,
                                 double tol, Gk_Domain* domain);

/// The sampled image on an ellipsoid. Snaps under the snapper's own controller, if it has one.
KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, Gk_Ellipsoid3Def const& ellipsoid,
                                 KOVASnapper3D& snapper, double tol, Gk_Domain* domain);

/// The sampled image on a surface of revolution. Snaps under the snapper's own controller, if it has one.
KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurve, Gk_SpunSurface3Def const& spun, KOVASnapper3D& snapper,
                                 double tol, Gk_Domain* domain);

/// The sampled curve midway between the images of two pcurves, over the domain of `pcurveA`.
///
/// The side with fewer samples *leads*, side A on a tie: each of its samples is paired with the nearest point of the
/// other, *following* image. The caller sees to it that both run the same way. Only side A is refused for being a
/// point. Snaps under the default controller.
KOVACurve3DHandle ConstructCurve(KOVABSplineDef2D const& pcurveA, KOVABSplineNetDef3D const& netA,
                                 KOVABSplineDef2D const& pcurveB, KOVABSplineNetDef3D const& netB,
                                 KOVASnapper3D& snapper, double tol, Gk_Domain* domain);

/// @name The steps of the curve between two surfaces
/// They share a *sample array*: m increasing parameters of the leading pcurve in the entries 1 to m, with the first
/// repeated before them and the last after them.
/// @{

/// Writes the sample array that cuts each span of the domain into `steps` equal steps: spans × `steps` + 3 entries.
/// Writes nothing for knots without a domain.
void fillKnotsWithinSpan(Gk_Partition const& knots, int steps, double* samples);

/// For each of the `count` samples, the midpoint of the leading image there and the nearest point of the following
/// image. Both are snapped first, under the default controller.
KOVAPolygon3D createPolygonNet(double const* samples, int count, KOVABSCurve2D const& leadingCurve,
                               Gk_BSSurface3 const& leadingSurface, Gk_Partition const& followingKnots,
                               KOVABSCurve2D const& followingCurve, Gk_BSSurface3 const& followingSurface,
                               KOVASnapper3D& snapper);

/// The parameter at which the image of `curve` on `surface` comes locally nearest to `point`.
///
/// The `count` samples, stretched by `scale` and moved to the start of the domain of `knots`, are stations on the
/// curve. The search starts at station `index` (from 1), which has the parameter `t` and the image `current`. It walks
/// on while a neighbour is nearer, the lower one first, and ends with `findMinGap` between the last two neighbours.
double minimizeGap(KOVABSCurve2D const& curve, Gk_BSSurface3 const& surface, Gk_Partition const& knots,
                   KOVAPoint3D const& point, KOVAPoint3D const& current, double t, int index, int count,
                   double const* samples, double scale);

/// The parameter between `low` and `high` at which the image comes locally nearest to `point`; never a worse one than
/// `current` or an end. The search measures for itself, so the three gaps have no effect.
double findMinGap(double low, double high, double current, double lowGap, double highGap, double currentGap,
                  KOVABSCurve2D const& curve, Gk_BSSurface3 const& surface, KOVAPoint3D const& point);

/// The distance from `point` to the image at `t` of `curve` on `surface`.
double calcDistBetPts(KOVABSCurve2D const& curve, Gk_BSSurface3 const& surface, double t, KOVAPoint3D const& point);

/// @}
