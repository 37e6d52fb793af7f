#pragma once

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/piecewise/glib_pp_arc.h"

/// A B-spline curve that can give a polynomial stand-in for itself.
template <int Dim>
class GLIB_BSUtilOf : public KOVABSplineDefOf<Dim> {
 public:
  /// Shares the storage of `spline`.
  explicit GLIB_BSUtilOf(KOVABSplineDefOf<Dim> const& spline) : KOVABSplineDefOf<Dim>(spline) {}

  /// This curve if it is not rational, or has no span. Otherwise an open C² cubic over the same domain, parameterised
  /// by chord length, through degree + 1 samples of every span.
  ///
  /// The approximation has no tolerance and rounds corners off. A circle of 90° spans is missed by 0.2 % of its radius.
  KOVABSplineDefOf<Dim> makeNonRat() const;
};

/// The conversion of B-spline curves into power-basis arcs.
template <int Dim>
class GLIB_UtilOf {
 public:
  /// Stores a new array of `count` new arcs, one for each span of the domain: the caller releases every arc with
  /// `delete` and the array with `delete[]`. A curve without a span, or whose points do not fit its knots, gives null.
  ///
  /// The arcs are never rational. They are exact for a polynomial curve, and otherwise those of `makeNonRat`.
  static void getPiecewiseFromGkBs(KOVABSplineDefOf<Dim> const& spline, GLIB_PP_Arc*** arcs, int* count);
};

extern template class GLIB_BSUtilOf<2>;
extern template class GLIB_BSUtilOf<3>;
extern template class GLIB_UtilOf<2>;
extern template class GLIB_UtilOf<3>;

using GLIB_BSUtil2D = GLIB_BSUtilOf<2>;  ///< For curves in the plane.
using GLIB_BSUtil3D = GLIB_BSUtilOf<3>;  ///< For curves in space.
using GLIB_Util2D = GLIB_UtilOf<2>;      ///< For curves in the plane.
using GLIB_Util3D = GLIB_UtilOf<3>;      ///< For curves in space.

/// `GLIB_Util2D::getPiecewiseFromGkBs`.
void GetPPFromGkBs2(KOVABSplineDef2D const& spline, GLIB_PP_Arc*** arcs, int* count);
/// `GLIB_Util3D::getPiecewiseFromGkBs`.
void GetPPFromGkBs3(KOVABSplineDef3D const& spline, GLIB_PP_Arc*** arcs, int* count);
