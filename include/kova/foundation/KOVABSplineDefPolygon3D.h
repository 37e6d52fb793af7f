#pragma once

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVAPolygonNet.h"

/// A B-spline whose control points are whole polygons: one parameter direction of a surface net.
///
/// Row i of the net is control point i. The caller keeps the rows equally long.
class KOVABSplineDefPolygon3D : public KOVABSplineDef {
 public:
  /// The empty definition.
  KOVABSplineDefPolygon3D() = default;
  /// Shares the storage of `knots` and `net`.
  KOVABSplineDefPolygon3D(Gk_Partition const& knots, KOVAPolygonNetWeight3D const& net, bool periodic)
      : KOVABSplineDef(knots, periodic), _net(net) {}

  /// An equal definition that shares nothing with this one.
  [[nodiscard]] KOVABSplineDefPolygon3D Copy() const;
  /// Takes knots and rows of its own where they are shared.
  void detach();

  KOVAPolygonNetWeight3D const& controlPoints() const { return _net; }
  KOVAPolygonNetWeight3D& controlPoints() { return _net; }
  KOVAPolygonWeight3D const& controlPoint(int i) const { return _net[i]; }
  KOVAPolygonWeight3D& controlPoint(int i) { return _net[i]; }
  /// Whether the weights differ from row to row; how they vary along a row does not count. True without points.
  bool isRational() const;
  /// Whether the degree is at least 1, the domain has a span, and the number of rows fits the knots. The rows
  /// themselves are not looked at.
  bool isConsistent() const { return fitsKnots(_net.size()); }

  /// Transforms the points of all rows in place, as vectors if `isVector` is set.
  void Transform(KOVAMorph3D const& morph, bool isVector);
  void reverse() override;
  void dump(KOVAStreamFormatter& out) const override;

 private:
  KOVAPolygonNetWeight3D _net;
};
