#pragma once

#include "kova/algorithms/editing/KOVABSpline.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

/// A net definition that can be cut down to a part of its parameter rectangle. The class adds no data.
///
/// A sub-net shares no storage with this net, is not periodic in a direction that was cut, and has its poles decided
/// anew. Intervals are checked and clipped as by `KOVABSplineSplitUtil::subset`.
class KOVABSplineNetPoint3D : public KOVABSplineNetDef3D {
 public:
  /// The empty net.
  KOVABSplineNetPoint3D() = default;
  /// Shares the storage of `definition` and keeps its pole codes.
  KOVABSplineNetPoint3D(KOVABSplineNetDef3D const& definition) : KOVABSplineNetDef3D(definition) {}
  /// Adds the v direction to a polygon-valued definition, sharing the storage of both.
  KOVABSplineNetPoint3D(KOVABSplineDefPolygon3D const& uSide, bool vPeriodic, Gk_Partition const& vKnots)
      : KOVABSplineNetDef3D(uSide, vPeriodic, vKnots) {}
  /// Shares the storage of knots and net. The given pole codes last only if a degree is 0.
  KOVABSplineNetPoint3D(Gk_Partition const& uKnots, Gk_Partition const& vKnots, KOVAPolynetWeightPoint3D const& net,
                        bool uPeriodic, bool vPeriodic, Pole uPole, Pole vPole)
      : KOVABSplineNetDef3D(uKnots, vKnots, net, uPeriodic, vPeriodic, uPole, vPole, false) {}

  /// An equal net that shares nothing with this one. Its poles are decided anew.
  KOVABSplineNetPoint3D Copy() const { return KOVABSplineNetDef3D::Copy(); }

  /// Maps the parameter rectangle onto `target`.
  void reparametrize(Gk_Span const& target);
  /// Row `i` as a curve along v. It shares the row's points until its knots are edited.
  KOVABSpline3D vBSpline(int i) const { return {vKnots(), controlPoint(i), isVPeriodic()}; }

  /// The net over `interval` in u.
  KOVABSplineNetPoint3D uSubset(Gk_Domain const& interval) const;
  /// The net over `interval` in v.
  KOVABSplineNetPoint3D vSubset(Gk_Domain const& interval) const;
  /// The net over `rectangle`.
  KOVABSplineNetPoint3D subset(Gk_Span const& rectangle) const;
};
