/*
 * Takes a circular arc's length as radius times angle; other ellipses leave _length alone.
 */
#include "kova/curves/KOVALengthApproximator.h"

#include "kova/curves/KOVAEllipse.h"

void KOVALengthApproximator::doCallback(KOVAEllipseDef3D const& ellipse) {
  if (ellipse.isCircle()) _length = ellipse.majorRadius() * _arc.length();
}
