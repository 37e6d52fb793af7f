#include "kova/surfaces/gk_basesurface.h"

#include <cstdint>
#include <utility>

#include "kova/base/gk_errmgr.h"
#include "kova/surfaces/gk_surfacexltr.h"

#include "surfaces/newton_foot.h"

namespace {

/// Notes, while it lives, for which surface this thread is within the default conversion.
class DefaultConversion {
 public:
  explicit DefaultConversion(Gk_BaseSurface3 const* surface)
      : _surface(surface), _outer(std::exchange(_innermost, surface)) {}
  DefaultConversion(DefaultConversion const&) = delete;
  DefaultConversion& operator=(DefaultConversion const&) = delete;
  ~DefaultConversion() { _innermost = _outer; }

  /// Whether the conversion was reached from itself, as it is for a class that overrides neither form.
  bool isCircular() const { return _outer == _surface; }

 private:
  static inline thread_local Gk_BaseSurface3 const* _innermost = nullptr;

  Gk_BaseSurface3 const* _surface;
  Gk_BaseSurface3 const* _outer;
};

}  // namespace

Gk_BaseSurface3Handle Gk_BaseSurface3::clone() const {
  Gk_SurfaceType3Callback kind;
  traverse(&kind);
  Gk_SurfaceXltr translator;
  traverse(&translator);
  Gk_Surface3Handle const& twin = translator.result();
  // A surface without a definition reaches the translator as a net, which is another surface.
  if (kind.type() == Gk_SurfaceType3::Other || !twin) return {};
  // The twin may share curves or a reference with this surface; its own clone does not.
  return twin->isForward() && !twin->isMapped() ? twin->surface()->clone() : twin->clone();
}

KOVAPoint2D Gk_BaseSurface3::invertNewton(KOVAPoint3D const& point, Gk_Flat3* frame, KOVAPoint2D start) const {
  return kova::newtonFoot(*this, point, start, {}, frame).uv;
}

KOVABSplineNetDef3D Gk_BaseSurface3::bspline(Gk_Span const& span, Gk_ApproxInfo const*,
                                             Gk_SurfApproxInfoHandle*) const {
  DefaultConversion const conversion(this);
  if (!KOVA_CHECK(!conversion.isCircular())) return {};
  return bspline(span);
}

KOVABSplineNetDef3D Gk_BaseSurface3::bspline(Gk_ApproxInfo const*, Gk_SurfApproxInfoHandle*) const {
  KOVA_CHECK(false);
  return {};
}

KOVABSplineNetDef3D Gk_BaseSurface3::bspline(Gk_Span const& span) const {
  Gk_ApproxInfo const exact;
  Gk_SurfApproxInfoHandle record;
  return bspline(span, &exact, &record);
}

KOVIResult Gk_BaseSurface3::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const {
  KOVAAssert(false, "GetBoundingBox not implemented");
  box.Reset();
  return KOVIResult::Failure;
}

bool Gk_BaseSurface3::snapToPoint(KOVAPoint3D const&, KOVAPoint2D&) { return false; }

void Gk_BaseSurface3::dump(KOVAStreamFormatter&) const {}

unsigned long Gk_BaseSurface3::GetPersistentIdentifier() const { return reinterpret_cast<std::uintptr_t>(this); }
