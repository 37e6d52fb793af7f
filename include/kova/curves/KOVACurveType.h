#pragma once

#include "kova/curves/KOVACurveCallback.h"

/// The kind of a curve.
class KOVACurveType {
 public:
  /// What `getType` and `KOVABaseCurve3D::GetKOVACurveType` answer.
  enum Code : int {
    None = 0,          ///< No known kind.
    Line = 1,          ///< A straight line.
    Ellipse = 2,       ///< An ellipse or a circle.
    BSpline = 4,       ///< A B-spline.
    Intersection = 5,  ///< The intersection of two surfaces.
    SurfaceCurve = 6,  ///< A curve on a surface.
  };

  /// The kind last recorded; `None` at first.
  int getType() const { return _type; }

 protected:
  Code _type = None;  ///< The kind last recorded.
};

/// A visitor that records the kind of the 3D curve that it visits.
class KOVACurveTypeCallback3D : public KOVACurveType, public KOVACurveCallback3D {
 public:
  KOVACurveTypeCallback3D() : KOVACurveCallback3D({}, -1, {}) {}

  void doCallback(KOVALineDef3D const&) override { _type = Line; }
  void doCallback(KOVAEllipseDef3D const&) override { _type = Ellipse; }
  void doCallback(KOVABSCurveDef3D const&) override { _type = BSpline; }
  void doCallback(KOVAIntersectionCurveDef3D const&) override { _type = Intersection; }
  void doCallback(KOVASPCurveDef3D const&) override { _type = SurfaceCurve; }
  void doDefaultCallback(KOVABaseCurve3D const*) override { _type = None; }
};

/// A visitor that records the kind of the 2D curve that it visits.
class KOVACurveTypeCallback2D : public KOVACurveType, public KOVACurveCallback2D {
 public:
  KOVACurveTypeCallback2D() : KOVACurveCallback2D({}, -1, {}) {}

  void doCallback(KOVALineDef2D const&) override { _type = Line; }
  void doCallback(KOVAEllipseDef2D const&) override { _type = Ellipse; }
  void doCallback(KOVABSCurveDef2D const&) override { _type = BSpline; }
  void doDefaultCallback(KOVABaseCurve2D const*) override { _type = None; }
};
