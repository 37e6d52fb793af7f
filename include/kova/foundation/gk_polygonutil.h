#pragma once

#include "kova/foundation/KOVAPolygonNet.h"

/// Tests on the shape and the weights of polygons and nets. Weights are compared within `FuzzReal`, and whatever has
/// no points counts as rational.
struct Gk_PolygonUtil {
  /// Decides whether no edge of `polygon` leaves one plane by more than `tolerance`, and gives its unit normal.
  ///
  /// A polygon too short or too small to span a plane is planar, with a zero normal. A straight one is not planar, and
  /// its normal is the vanishing cross product. For one that leaves its plane the normal is zero.
  static void checkPlanarity(KOVAPoint3D& normal, bool& planar, KOVAPolygon3D const& polygon, double tolerance);
  /// Whether every point lies within `tolerance` of the one before it.
  static bool isCollapsed(KOVAPolygon const& polygon, double tolerance);

  /// Whether some weight differs from 1.
  static bool checkRationality(KOVAPolygonWeight3D const& polygon);
  /// Whether some weight differs from the first.
  static bool checkRationality(KOVAPolygonWeight2D const& polygon);
  /// Whether the weights vary within some column.
  template <int Dim>
  static bool checkRationality(KOVAPolygonNetOf<Dim> const& net);
  /// Whether the weights vary within some row.
  template <int Dim>
  static bool checkCrossRationality(KOVAPolygonNetOf<Dim> const& net);
};
