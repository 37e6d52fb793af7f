#pragma once

#include "kova/piecewise/glib_pp_patch.h"

/// @file
/// What patches and surfaces share, for either direction: an `axis` is 0 for u and 1 for v.

namespace kova {

constexpr int across(int axis) { return 1 - axis; }

inline double widthOf(GLIB_Interval const& range) { return range.m_End - range.m_Start; }

/// The pair with `t` along `axis` and `other` across it.
inline KOVAPoint2D parameterPair(int axis, double t, double other) {
  return axis == 0 ? KOVAPoint2D(t, other) : KOVAPoint2D(other, t);
}

/// `GLIB_PP_Patch::Eval`, by value.
GLIB_Point pointAt(GLIB_PP_Patch const& patch, KOVAPoint2D uv);

/// The first derivative of the Cartesian point along `axis`. Coordinates that the patch does not have are 0.
KOVAPoint3D tangentAt(GLIB_PP_Patch const& patch, int axis, KOVAPoint2D const& uv);

/// The curve on which the parameter `axis` has the value `t`.
GLIB_PP_Arc isoArc(GLIB_PP_Patch const& patch, int axis, double t);

/// The border at which the parameter `axis` starts.
inline GLIB_PP_Arc startBorder(GLIB_PP_Patch const& patch, int axis) {
  return isoArc(patch, axis, patch.GetInterval(axis).m_Start);
}

/// Moves the border at which the parameter `axis` ends onto `arc`, if it can.
bool snapEndBorder(GLIB_PP_Patch& patch, int axis, GLIB_PP_Arc const& arc);

/// The Bezier points of a part of the patch, with v running fastest. The degrees are at least the patch's.
GLIB_Bez_CntrMat bezierPoints(GLIB_PP_Patch const& patch, GLIB_UVBox const& part, int uDegree, int vDegree);

}  // namespace kova
