#pragma once

#include "kova/curves/snapping/KOVASnapper.h"

/// A ready-made way to snap: tolerances of its own, and snappers to the origin, the coordinate axes and the diagonals
/// of their planes and of space. It is the same policy as a 2D and as a 3D controller.
class Gk_SnapSys : public KOVASnapController2D, public KOVASnapController3D {
 public:
  /// A system with these tolerances for positions and unit vectors, with or without orthogonal snapping.
  Gk_SnapSys(double posTol, double vecTol, bool orthoSnap);

  double getVecTol() const override { return _vecTol; }
  double getPosTol() const override { return _posTol; }
  bool isOrthoSnap() const override { return _orthoSnap; }

  using KOVASnapController2D::snapPos;
  using KOVASnapController2D::snapUnitVec;
  using KOVASnapController3D::snapPos;
  using KOVASnapController3D::snapUnitVec;

  /// Offers a position to every snapper. Returns whether any of them snapped it.
  bool snapPoint(KOVAPoint3D* point) { return _stack.snapPoint(point); }
  /// Offers a unit vector to every snapper. Returns whether any of them snapped it.
  bool snapUnitVector(KOVAPoint3D* vector) { return _stack.snapUnitVector(vector); }

  /// Takes over `snapper`, which was made with `new`, and becomes its controller. It is asked before those that the
  /// system holds already. Null is ignored.
  void pushSnapper(KOVASnapper3D* snapper);

 private:
  double _posTol;
  double _vecTol;
  bool _orthoSnap;
  KOVASnapperStack3D _stack;
};
