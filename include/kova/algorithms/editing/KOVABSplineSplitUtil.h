#pragma once

#include "kova/algorithms/editing/KOVABSpline.h"

/// Cuts an editable B-spline into pieces, exactly and with its own parameters.
///
/// The held spline keeps the knots that earlier cuts inserted, and later pieces have them too. A piece shares no
/// storage with anything. It is clamped where it was cut; an end that was not cut stays as it was.
template <class Spline>
class KOVABSplineSplitUtil {
 public:
  /// Holds a deep copy of `spline`.
  explicit KOVABSplineSplitUtil(Spline const& spline) : _spline(spline.Copy()) {}

  /// Divides the spline at `t`. When `t` is at or beyond an end of the domain, one output receives the whole spline
  /// and the other keeps what it held. Returns false, and touches nothing, for a periodic or an inconsistent spline.
  bool split(double t, Spline& before, Spline& after);

  /// The piece over `interval`, which is not periodic, or the empty spline if the piece has no length. Only a 3D
  /// curve that is asked for its whole domain comes back as it is, periodic or not.
  ///
  /// An interval that is not finite or leaves the domain is reported. It is then clipped to the domain; on a periodic
  /// spline it runs across the seam instead, for at most one period.
  Spline subset(Gk_Domain const& interval);

 private:
  Spline _spline;
};

extern template class KOVABSplineSplitUtil<KOVABSpline2D>;
extern template class KOVABSplineSplitUtil<KOVABSpline3D>;
extern template class KOVABSplineSplitUtil<KOVABSplinePolygon3D>;

/// Cuts curves.
template <int Dim>
using KOVABSplineSplitUtilOf = KOVABSplineSplitUtil<KOVABSplineOf<Dim>>;

using KOVABSplineSplitUtilWeight2D = KOVABSplineSplitUtilOf<2>;                          ///< Cuts curves in the plane.
using KOVABSplineSplitUtilWeight3D = KOVABSplineSplitUtilOf<3>;                          ///< Cuts curves in space.
using KOVABSplineSplitUtilPolygonWeight3D = KOVABSplineSplitUtil<KOVABSplinePolygon3D>;  ///< Cuts a net between rows.
