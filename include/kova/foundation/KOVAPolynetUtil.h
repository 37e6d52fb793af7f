#pragma once

#include "kova/foundation/KOVAPolygonNet.h"

/// Tests and repairs on the lines of a rectangular net. A "U polygon" is a row and a "V polygon" a column.
///
/// Points are written in place, so every sharer sees them. The caller keeps indices within the net, which therefore
/// has rows and columns.
struct KOVAPolynetUtil {
  /// Whether the squared edge lengths of row `i` sum to at most `tolerance` squared. If so, and `collapse` is set, the
  /// row is collapsed exactly.
  static bool isUPlgnCollapsed(KOVAPolygonNetWeight3D& net, int i, bool collapse, double tolerance);
  /// The same for column `j`.
  static bool isVPlgnCollapsed(KOVAPolygonNetWeight3D& net, int j, bool collapse, double tolerance);
  /// Moves every point of row `i` to where the first is, each keeping its weight. Returns true.
  static bool collapseUPlgn(KOVAPolygonNetWeight3D& net, int i);
  /// The same for column `j`.
  static bool collapseVPlgn(KOVAPolygonNetWeight3D& net, int j);

  /// Copies the points of the last row, weights included, into the first.
  static void snapUplgn(KOVAPolygonNetWeight3D& net);
  /// Copies the points of the last column, weights included, into the first.
  static void snapVplgn(KOVAPolygonNetWeight3D& net);
  /// Whether the *weighted* coordinates of the first and the last row agree within `tolerance`.
  static bool isUPlgnClosed(KOVAPolygonNetWeight3D const& net, double tolerance);
  /// The same for the first and the last column.
  static bool isVPlgnClosed(KOVAPolygonNetWeight3D const& net, double tolerance);

  /// `KOVATPolygonUtil3D::findLocation` on column `j`, except that the result -1 comes with a ratio and a distance
  /// of 0.
  static int findNearestColumnLocation(KOVAPolygonNetWeight3D const& net, int j, KOVAPoint3D const& p, double* ratio,
                                       double* distance);
};

/// The dot product of the edge from point (i, j) to the next of its column, or else of its row, with the vector from
/// that point to `p`.
double intrvlDotPoint(KOVAPolygonNetWeight3D const& net, int i, int j, KOVAPoint3D const& p, bool alongColumn);
