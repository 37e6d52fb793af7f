#pragma once

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVACurve.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"
#include "kova/surfaces/gk_basesurface.h"

/// @file
/// What the ways of lifting a pcurve have in common.

namespace kova {

/// Snaps points with a caller's snapper for as long as it lives, and then gives the snapper its controller back.
class Snapping {
 public:
  /// The controller to snap under.
  enum class Under { DefaultController, OwnControllerIfAny };

  Snapping(KOVASnapper3D& snapper, Under choice);
  Snapping(Snapping const&) = delete;
  Snapping& operator=(Snapping const&) = delete;
  ~Snapping();

  KOVAPoint3D snapped(KOVAPoint3D point);

 private:
  KOVASnapper3D& _snapper;
  KOVASnapController3D* _found;
  KOVASnapController3D _default;
  bool _replaces;
};

/// The point in space that `pcurve` stands for at `t`.
inline KOVAPoint3D imageAt(KOVABSCurve2D const& pcurve, Gk_BaseSurface3 const& surface, double t) {
  return surface.eval(pcurve.eval(t, nullptr), nullptr);
}

/// The degree of a net along a line on which both u and v change.
inline int totalDegree(KOVABSplineNetDef3D const& net) { return net.uDegree() + net.vDegree(); }

/// The samples to take in each span of `pcurve`: as many as the degree of its image, up to a cap.
int stepsPerSpan(KOVABSplineDef2D const& pcurve, int surfaceDegree);

/// The image of `pcurve` at `steps` even steps through each span of its domain. Empty if it has no domain.
KOVAPolygon3D sampleImage(KOVABSplineDef2D const& pcurve, Gk_BaseSurface3 const& surface, int steps);

/// Whether no sample lies as far as the GLIB zero from the first.
bool staysInOnePlace(KOVAPolygon3D const& samples);

/// The answer of a lifting that fails.
KOVACurve3DHandle noCurve(Gk_Domain* domain);

/// The answer of a lifting that has built `curve` over `interval`.
KOVACurve3DHandle deliverCurve(KOVABaseCurve3DHandle const& curve, Gk_Domain const& interval, Gk_Domain* domain);

/// The answer of a sampled lifting: the cubic over `interval` through those `samples` that keep the `spacing`.
KOVACurve3DHandle curveThrough(KOVAPolygon3D const& samples, double spacing, Gk_Domain const& interval,
                               Gk_Domain* domain);

}  // namespace kova
