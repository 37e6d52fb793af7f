#pragma once

#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"
#include "kova/curves/snapping/KOVASnapper.h"

/// Snaps points to an ellipse's centre, else to the line through it along the normal, else to the ellipse itself;
/// and unit vectors to the directions of its two axes and its normal.
class KOVAEllipseSnapper3D : public KOVASnapperStack3D {
 public:
  /// Snaps to `ellipse`, which must outlive the snapper.
  explicit KOVAEllipseSnapper3D(KOVAEllipse3D const& ellipse);

  bool snapPoint(KOVAPoint3D* point) override;

 private:
  KOVAEllipse3D const& _ellipse;
  KOVALine3D _axis;
};
