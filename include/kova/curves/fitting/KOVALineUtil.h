#pragma once

#include "kova/curves/KOVALine.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/foundation/KOVAPolygon.h"

/// Recognises a sequence of points of space as a line.
class KOVALineUtil3D {
 public:
  /// The line from the first point towards the last, with a unit direction; empty unless every point lies on it.
  ///
  /// When the last point repeats the first, the one before it serves. The `snapper`, which may be null, moves the two
  /// points before the line is drawn, and its position tolerance replaces `FuzzPos`.
  static KOVALine3DHandle fitLine(KOVAPolygon3D const& points, KOVASnapper3D* snapper);
};

/// Recognises a sequence of points of the plane as a line.
class KOVALineUtil2D {
 public:
  /// As in 3D, except that the two snapped points need only be `FuzzPos` apart, whatever the snapper's tolerance.
  static KOVALine2DHandle fitLine(KOVAPolygon2D const& points, KOVASnapper2D* snapper);
};
