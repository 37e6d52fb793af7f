/*
 * Sets up a controller with its own stack: seven normalised directions and a default-constructed
 * point, to which callers add snappers that are tried before these.
 */
#include "kova/curves/snapping/gk_snapsys.h"

Gk_SnapSys::Gk_SnapSys(double posTol, double vecTol, bool orthoSnap)
    : _posTol(posTol), _vecTol(vecTol), _orthoSnap(orthoSnap) {
  KOVAPoint3D const directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
  for (KOVAPoint3D const& direction : directions) _stack.push(new KOVAUnitVectorSnapper3D(direction.Normalize()));
  _stack.push(new KOVAPointSnapper3D(KOVAPoint3D()));
  // Comes after the pushes, so that it reaches all eight entries.
  _stack.setCntl(this);
}

void Gk_SnapSys::pushSnapper(KOVASnapper3D* snapper) {
  if (!snapper) return;
  snapper->setCntl(this);
  _stack.push(snapper);
}
