#pragma once

#include "kova/foundation/KOVABSplineNetDef3D.h"

/// A place on a control net: (`uIndex` + `u`, `vIndex` + `v`), counted in rows and in points of a row.
struct Gk_PrxmtyNode {
  double u = 0;     ///< The fraction, from 0 to 1, of the way to the next row.
  double v = 0;     ///< The fraction of the way to the next point of the row.
  int uIndex = 0;   ///< The row; −1 for no place.
  int vIndex = 0;   ///< The point of the row; −1 for no place.
  double dist = 0;  ///< The distance from the point that was sought.
};

/// Refines a rough guess of where a target lies on a control net. The surface itself is never evaluated, so the
/// result is only a start for an iteration.
class KOVABSplineNetProximity3D {
 public:
  /// Shares the storage of `net`.
  KOVABSplineNetProximity3D(KOVABSplineNetDef3D const& net, KOVAPoint3D const& target) : _net(net), _target(target) {}

  /// Projects the target to `p0` + s (`p1` − `p0`) + t (`p2` − `p0`), and clamps s and t to 0 … 1, each by itself.
  /// The distance is written unless its pointer is null, s and t unless either of theirs is. Returns false, and writes
  /// nothing, for a triangle without area.
  bool findClosestTriangPrm(KOVAPoint3D const& p0, KOVAPoint3D const& p1, KOVAPoint3D const& p2, double* dist,
                            double* s, double* t) const;

  /// Moves `node`, which names a control point of the net, to the nearest projection onto the triangles that meet
  /// there, and corrects its fractions for the weights. Without such a triangle only the correction is made.
  /// A negative row is reported and changes nothing.
  void findClosestCV(Gk_PrxmtyNode* node) const;

 private:
  KOVABSplineNetDef3D _net;
  KOVAPoint3D _target;
};
