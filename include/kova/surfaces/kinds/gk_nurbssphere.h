#pragma once

#include "kova/base/KOVAMorph.h"
#include "kova/foundation/gk_partition.h"
#include "kova/surfaces/gk_basesurface.h"

/// The unit sphere under stereographic projection: S(u, v) = (2u, 2v, 1 − u² − v²) / (1 + u² + v²).
///
/// The origin of the parameters goes to (0, 0, 1) and their unit circle to the equator. The pole (0, 0, −1) has no
/// parameters.
struct Gk_NurbsUnitSphere {
  int uBreakCount = 3;  ///< The number of break points of the net in u. With fewer than 3 the net is not exact.
  int vBreakCount = 3;  ///< The same in v.

  /// The point at `uv`. Writes it and the two first derivatives to a frame, and leaves its other entries alone.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const;
  /// The parameters of the sphere's point on the line from (0, 0, −1) to `point`. A point at the height of that pole
  /// is reported.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const;
  /// Clamped cubic knots with the break count of one direction, evenly spaced over `domain`.
  Gk_Partition paramPrtn(Gk_Domain const& domain, bool uDirection) const;
  /// The rational bicubic net over `span`, which has the sphere's parameters; empty for a span without area. Its
  /// weights may be zero or negative.
  KOVABSplineNetDef3D bspline(Gk_Span const& span) const;
};

/// A sphere with the parameters of `Gk_NurbsUnitSphere`. It has no definition to show, so it can be neither visited
/// nor cloned, and it has no snapper.
class Gk_StreoGraphicSphere final : public Gk_BaseSurface3 {
 public:
  /// The sphere whose point at (0, 0) lies from `center` in the direction of `axis`, which may have any length.
  Gk_StreoGraphicSphere(KOVAPoint3D const& center, double radius, KOVAPoint3D const& axis);

  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::Other; }
  bool isAnalytic() const override { return true; }

  /// Writes the point and the two first derivatives to a frame, and leaves its other entries alone.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// The parameters of the foot of `point`. A foot at the pole that has none is reported.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {}; }

  using Gk_BaseSurface3::bspline;
  /// The exact net of 5 by 5 points over `span`, which has the sphere's parameters; empty for a span without area.
  /// Its weights may be zero or negative. No record is written.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  /// Transforms the sphere; every point keeps its parameters.
  void apply(KOVAMorph3D const& morph) override;
  /// Reports, and visits nothing.
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  KOVASnapper3D* getSnapper() const override { return nullptr; }

 private:
  KOVAMorph3D _morph;         ///< From the unit sphere to this one.
  KOVAMorph3D _inverseMorph;  ///< And back.
};

using Gk_StreoGraphicSphereHandle = KOVAHandle<Gk_StreoGraphicSphere>;  ///< A counted reference to such a sphere.
