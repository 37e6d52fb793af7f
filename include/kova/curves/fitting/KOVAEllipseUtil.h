#pragma once

#include "kova/base/gk_domain.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/foundation/KOVAPolygon.h"

/// Recognises a sequence of points as a circle. Where a snapper is given, it moves the normal and the centre, and its
/// position tolerance replaces `FuzzPos`.
class KOVAEllipseUtil {
 public:
  /// The circle that starts at the first point and passes through a middle and a late one; empty unless every point
  /// lies on it. The sequence may be closed. When those three points are collinear, that is reported as well.
  static KOVAEllipse3DHandle fitCircle(KOVAPolygon3D const& points, KOVASnapper3D* snapper);

  /// The circle through `a`, `b` and `c` that starts at `a` and turns right-handed about the unit vector `normal`.
  /// The caller keeps the points in a plane of that normal, and off one line.
  static KOVAEllipse3DHandle fitCircle(KOVAPoint3D const& normal, KOVAPoint3D const& a, KOVAPoint3D const& b,
                                       KOVAPoint3D const& c, KOVASnapper3D* snapper);

  /// Not implemented: reports a failed check and returns an empty handle.
  static KOVAEllipse3DHandle fitEllipse(KOVAPoint3D const& normal, KOVAPolygon3D const& points, KOVASnapper3D* snapper);

  /// A continuous, increasing parameter for the `angle` on an `arc`: the tangent of half the angle from its middle.
  ///
  /// An arc of more than three quarter turns is halved until its pieces are no longer than that, and each piece goes on
  /// where the one before it ends. An arc whose length is not finite gives the angle itself.
  static double mapAngle(double angle, Gk_Domain const& arc);
};
