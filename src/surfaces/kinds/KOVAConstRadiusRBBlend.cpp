/*
 * Shows the blend to a visitor as a `KOVAConstRadiusRBBlendDef` and answers queries for its radii
 * and box.
 */
#include "kova/surfaces/kinds/KOVAConstRadiusRBBlend.h"

#include <algorithm>

#include "surfaces/surface_support.h"

// The array must have room for every entry of `_radii`, since no size is passed.
void KOVAConstRadiusRBBlendDef::GetRadii(double* radii) const { std::ranges::copy(_radii, radii); }

KOVIResult KOVAConstRadiusRBBlendDef::GetBoundingBox(Gk_Span const&, KOVABox3D&) const { return KOVIResult::Success; }

KOVIResult KOVAConstRadiusRBBlend::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const { return kova::noBox(box); }

void KOVAConstRadiusRBBlend::traverse(Gk_SurfaceCallback3* visitor) const {
  kova::show<KOVAConstRadiusRBBlendDef>(*this, visitor);
}
