#pragma once

#include <cmath>

#include "kova/curves/KOVABaseCurve.h"
#include "kova/surfaces/gk_basesurface.h"

#include "surfaces/newton_foot.h"

/// @file
/// Inversion on the surfaces that have a formula but no closed form for it. Targets are taken by value, since a
/// caller's point may be an entry of its frame.

namespace kova {

/// The nearer of two feet. Near a foot the distance hardly changes, so `later` must win by more than rounding.
inline Foot nearerOf(Foot const& earlier, Foot const& later) {
  return std::isnan(earlier.distance) || later.distance < earlier.distance - Gk_Def::FuzzReal ? later : earlier;
}

/// The place `uv`, with its distance from `target`.
inline Foot footAt(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& uv) {
  return {uv, surface.eval(uv, nullptr).DistanceTo(target)};
}

/// Refines `start` on a surface whose parameter lines are ellipses or straight. Off such a surface Newton's iteration
/// is easily drawn to a saddle of the distance, so it starts once more after sliding down those lines. `frame`, unless
/// null, becomes the frame of size 3 at the answer.
KOVAPoint2D invertOnConics(Gk_BaseSurface3 const& surface, KOVAPoint3D target, KOVAPoint2D const& start,
                           Gk_Flat3* frame);

/// The motion, a translation or a rotation, by which a curve with the parameter u traces a surface as v grows.
class CurveMotion {
 public:
  virtual ~CurveMotion() = default;

  /// A point that stands for the whole *path* along which the motion takes `point`: its circle or its line. Two of
  /// these are as far apart as their paths.
  virtual KOVAPoint3D pathOf(KOVAPoint3D const& point) const = 0;
  /// The v that brings `from` nearest to `to`.
  virtual double between(KOVAPoint3D const& from, KOVAPoint3D const& to) const = 0;
};

/// Inverts `target` on the `surface` that `curve` traces under `motion`, starting from the curve's parameter `guess`.
/// Unless that finds the point itself, the stretch `range` of the curve is searched for a path that passes nearer.
/// `frame`, unless null, becomes the frame of size 3 at the answer.
KOVAPoint2D invertOnMovedCurve(Gk_BaseSurface3 const& surface, KOVABaseCurve3D const& curve, CurveMotion const& motion,
                               KOVAPoint3D target, double guess, Gk_Domain const& range, Gk_Flat3* frame);

}  // namespace kova
