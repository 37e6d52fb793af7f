/*
 * Linear combinations of whole polygons, so that a row of control points can be treated like a
 * single control item. Each `blend` builds on the shorter form before it, and `scaled` makes the
 * one copy that the later terms are added to.
 */
#include "kova/foundation/control_item.h"

#include <algorithm>

#include "kova/base/gk_errmgr.h"

namespace kova {
namespace {

void addMultiple(KOVAPolygonWeight3D& sum, double factor, KOVAPolygonWeight3D const& term) {
  KOVA_CHECK(sum.size() == term.size());
  int const count = std::min(sum.size(), term.size());
  // The smaller size bounds the loop, so no index passes the end of either polygon.
  for (int i = 0; i < count; ++i) sum[i] += factor * term[i];
}

}  // namespace

KOVAPolygonWeight3D scaled(double a, KOVAPolygonWeight3D const& x) {
  // A plain copy might share its points with `x`, and the scaling would then reach the caller's
  // polygon.
  KOVAPolygonWeight3D result = x.Copy();
  for (KOVAWeightPoint3D& point : result) point *= a;
  return result;
}

KOVAPolygonWeight3D blend(double a, KOVAPolygonWeight3D const& x, double b, KOVAPolygonWeight3D const& y) {
  KOVAPolygonWeight3D result = scaled(a, x);
  addMultiple(result, b, y);
  return result;
}

KOVAPolygonWeight3D blend(double a, KOVAPolygonWeight3D const& x, double b, KOVAPolygonWeight3D const& y, double c,
                          KOVAPolygonWeight3D const& z) {
  KOVAPolygonWeight3D result = blend(a, x, b, y);
  addMultiple(result, c, z);
  return result;
}

}  // namespace kova
