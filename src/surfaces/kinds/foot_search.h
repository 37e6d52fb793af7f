#pragma once

#include <limits>

#include "kova/curves/KOVABaseCurve.h"
#include "kova/surfaces/gk_basesurface.h"

#include "surfaces/newton_foot.h"

namespace kova {

/// Keeps the nearest of the surface points that are tried for a target; the earliest of equally near ones.
class FootSearch {
 public:
  /// Both must outlive the search.
  FootSearch(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target) : _surface(surface), _target(target) {}

  /// Tries a point whose distance is known.
  void keepIfNearer(Foot const& foot);
  /// Tries the point at `uv`.
  void consider(KOVAPoint2D const& uv);
  /// Tries where Newton's iteration, given `frame`, leads from `start`; and `start` itself, since it may lead astray.
  void refine(KOVAPoint2D const& start, Gk_Flat3* frame);
  /// The same on a surface whose parameter lines are ellipses or straight. Off such a surface the iteration is easily
  /// drawn to a saddle of the distance, so it starts once more after sliding down those lines.
  void refineOnConics(KOVAPoint2D const& start, Gk_Flat3* frame);
  /// Lets the next point that is tried replace the nearest, however far it is.
  void forget() { _nearest.distance = unknown; }

  /// Whether the target itself was found, within `FuzzPos`.
  bool hasHit() const { return _nearest.distance <= Gk_Def::FuzzPos; }
  Foot const& nearest() const { return _nearest; }
  /// The parameters of the nearest point so far, which is evaluated into `frame` if there is one.
  KOVAPoint2D result(Gk_Flat3* frame) const;

 private:
  static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

  Gk_BaseSurface3 const& _surface;
  KOVAPoint3D const& _target;
  Foot _nearest{{}, unknown};
};

/// The motion, a translation or a rotation, by which a curve with the parameter u traces a surface as v grows.
class CurveMotion {
 public:
  virtual ~CurveMotion() = default;

  /// One point for the whole path of `point`. Two of these are as far apart as their paths.
  virtual KOVAPoint3D pathOf(KOVAPoint3D const& point) const = 0;
  /// The v that brings `from` nearest to `to`.
  virtual double between(KOVAPoint3D const& from, KOVAPoint3D const& to) const = 0;
};

/// Inverts `point` on the `surface` that `curve` traces under `motion`, starting from the curve's parameter `guess`.
/// Unless that finds the point itself, the stretch `range` of the curve is searched for paths that pass nearer.
KOVAPoint2D invertOnMovedCurve(Gk_BaseSurface3 const& surface, KOVABaseCurve3D const& curve, CurveMotion const& motion,
                               KOVAPoint3D const& point, double guess, Gk_Domain const& range, Gk_Flat3* frame);

}  // namespace kova
