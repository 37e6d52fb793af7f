#pragma once

#include "kova/curves/KOVABSCurve.h"
#include "kova/piecewise/glib_point.h"

/// The conic arc from `start` to `end` that has these tangent lines and passes through `through`, as a rational
/// quadratic Bezier span with end weights of 1. All points have dimension 3; the tangents may have any length but 0.
///
/// `middle` receives the point where the tangent lines meet, and `weight` its weight: negative for more than half a
/// turn, and 0 when `through` lies on the chord. For parallel tangents the control point lies at infinity: `middle`
/// receives its vector, and `weight` 0. Lines meet, or are parallel, as `Intersect3DLines` judges them: at
/// the default GLIB zero, tangents a quarter of a degree apart are still parallel.
///
/// Returns false, and writes nothing, when the data do not lie in a plane, or when `through`, seen from the middle
/// control point, does not lie strictly between the ends of the chord.
bool Make_One_Arc(GLIB_Point const& start, GLIB_Point const& startTangent, GLIB_Point const& end,
                  GLIB_Point const& endTangent, GLIB_Point const& through, GLIB_Point* middle, double* weight);

/// The arc of `Make_One_Arc` as a new curve of one span over [0, 1], which is not interned.
///
/// It is quadratic, or cubic for parallel tangents. Where there is no arc, or its weight is within the GLIB zero of 0,
/// the curve is the straight segment from `start` to `end`.
KOVABSCurve3DHandle Bola_2_Spline(GLIB_Point const& start, GLIB_Point const& startTangent, GLIB_Point const& end,
                                  GLIB_Point const& endTangent, GLIB_Point const& through);
/// The same, from points of space.
KOVABSCurve3DHandle Bola_2_Spline(KOVAPoint3D const& start, KOVAPoint3D const& startTangent, KOVAPoint3D const& end,
                                  KOVAPoint3D const& endTangent, KOVAPoint3D const& through);
