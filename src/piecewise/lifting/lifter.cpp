/*
 * Holds the steps shared by the ways of lifting a pcurve: sampling its image, snapping, and
 * fitting a cubic through what remains. Success leaves through `deliverCurve` and failure through
 * `noCurve`, and both fill in the domain if the caller asked for one.
 */
#include "piecewise/lifting/lifter.h"

#include <algorithm>
#include <optional>

#include "kova/base/gk_errmgr.h"
#include "kova/piecewise/glib_shared.h"

#include "piecewise/sampling.h"

namespace kova {
namespace {

constexpr int maxStepsPerSpan = 10;

/// The points without those that lie nearer than `tol` to the last one kept.
KOVAPolygon3D RemDegenCpts(KOVAPolygon3D const& points, double tol) {
  KOVAPolygon3D kept;
  kept.reserve(points.size());
  for (KOVAPoint3D const& point : points) {
    // Measuring from the last kept point lets small steps add up: with `tol` 1, points at 0, 0.6
    // and 1.2 on a line keep 0 and 1.2.
    bool const tooNear = !kept.empty() && point.DistanceTo(kept.back()) < tol;
    if (!tooNear) kept.add(point);
  }
  return kept;
}

}  // namespace

// A snapper without a controller gets the default one under either choice. The snapper then points
// into this object, which is why the destructor must put the found controller back, even a null
// one.
Snapping::Snapping(KOVASnapper3D& snapper, Under choice)
    : _snapper(snapper), _found(snapper.getCntl()), _replaces(choice == Under::DefaultController || !_found) {
  if (_replaces) _snapper.setCntl(&_default);
}

Snapping::~Snapping() {
  if (_replaces) _snapper.setCntl(_found);
}

KOVAPoint3D Snapping::snapped(KOVAPoint3D point) {
  _snapper.snapPoint(&point);
  return point;
}

int stepsPerSpan(KOVABSplineDef2D const& pcurve, int surfaceDegree) {
  // A cubic on a bicubic net would ask for 3 · 6 = 18 steps and gets 10; a straight pcurve there
  // gets 6.
  return std::min(pcurve.degree() * surfaceDegree, maxStepsPerSpan);
}

KOVAPolygon3D sampleImage(KOVABSplineDef2D const& pcurve, Gk_BaseSurface3 const& surface, int steps) {
  KOVAPolygon3D samples;
  if (steps < 1 || !KOVA_CHECK(pcurve.knots().breakCount() > 0)) return samples;
  KOVABSCurve2D const curve(pcurve);
  for (double const t : sampleParameters(pcurve.knots(), steps)) samples.add(imageAt(curve, surface, t));
  return samples;
}

bool staysInOnePlace(KOVAPolygon3D const& samples) {
  // Empty samples count as staying in one place, so callers that test this also catch a failed
  // sampling. `front` is not reached then.
  return std::all_of(samples.begin(), samples.end(), [&](KOVAPoint3D const& sample) {
    return sample.DistanceTo(samples.front()) < GLIB_Shared::GetZero();
  });
}

KOVACurve3DHandle noCurve(Gk_Domain* domain) {
  if (domain) *domain = {0, 0};
  return {};
}

KOVACurve3DHandle deliverCurve(KOVABaseCurve3DHandle const& curve, Gk_Domain const& interval, Gk_Domain* domain) {
  if (domain) *domain = interval;
  return KOVACurve3D::Create(curve, nullptr);
}

KOVACurve3DHandle curveThrough(KOVAPolygon3D const& samples, double spacing, Gk_Domain const& interval,
                               Gk_Domain* domain) {
  KOVAPolygonWeight3D kept;
  for (KOVAPoint3D const& sample : RemDegenCpts(samples, spacing)) kept.add({sample, 1, true});
  // No cubic comes back when the kept points have no length, as when fewer than two are left.
  std::optional<KOVABSplineDef3D> const cubic = interpolateByChordLength(kept, interval);
  return cubic ? deliverCurve(new KOVABSCurve3D(*cubic), cubic->domain(), domain) : noCurve(domain);
}

}  // namespace kova
