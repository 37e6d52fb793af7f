/*
 * Gives each line a newly allocated snapper built from it.
 */
#include "kova/curves/snapping/KOVALineSnapper.h"

KOVASnapper2D* KOVALine2D::getSnapper() const { return new KOVALineSnapper2D(*this); }

KOVASnapper3D* KOVALine3D::getSnapper() const { return new KOVALineSnapper3D(*this); }
