#pragma once

#include <array>

#include "kova/surfaces/gk_basesurface.h"

namespace kova {

/// The size of the frames that an iteration works with and leaves: a step needs second derivatives.
constexpr int newtonFrameSize = 3;

/// A place on a surface, with its distance from the point that was sought.
struct Foot {
  KOVAPoint2D uv;
  double distance;

  /// Whether it is the point itself, within `FuzzPos`.
  bool isTarget() const { return distance <= Gk_Def::FuzzPos; }
};

/// Where an iteration may go: periodic directions fold into the rectangle and the others are clamped to it.
/// The default limits nothing.
struct ParameterLimits {
  Gk_Span span;
  std::array<bool, 2> isPeriodic{};

  KOVAPoint2D constrain(KOVAPoint2D uv) const {
    for (int axis = 0; axis < 2; ++axis)
      uv[axis] = isPeriodic[axis] ? span[axis].principalParam(uv[axis]) : span[axis].stick(uv[axis]);
    return uv;
  }
  /// Whether `step` leads out of the rectangle across a boundary on which `uv` lies.
  bool blocks(KOVAPoint2D const& uv, KOVAPoint2D const& step) const {
    auto const blocksAlong = [&](int axis) {
      bool const leaves = (step[axis] < 0 && uv[axis] <= span[axis].low()) ||  //
                          (step[axis] > 0 && uv[axis] >= span[axis].high());
      return leaves && !isPeriodic[axis] && !span[axis].isUnbounded();
    };
    return blocksAlong(0) || blocksAlong(1);
  }
};

/// Newton's iteration for a place where `surface` is perpendicular to the line to `target`. The answer is no farther
/// from `target`, beyond rounding, than the start or any place on the way, and its parameters are finite where the
/// start's are. `frame`, unless null, becomes the frame of size 3 at the answer.
Foot newtonFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                ParameterLimits const& limits, Gk_Flat3* frame);

/// The same steps, but only ever downhill: shortened until they bring the point nearer, and along a boundary where
/// that is in the way. It is slower, and ends where the distance is locally least.
Foot descendToFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                   ParameterLimits const& limits);

/// `descendToFoot`, with each step halved until what is left of it is negligible, rather than a fixed number of times:
/// along the floor of a valley that is long and narrow across, the model's step can run so far along it that only a
/// tiny share of it still leads downhill; and across a saddle of the distance, along the way on which it falls. For
/// settling an answer once, at the end of a search.
Foot settleToFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                  ParameterLimits const& limits);

/// `newtonFoot`, but with steps that need first derivatives only for as long as they do as well: while a fair share of
/// the gap to `target` lies in the tangent plane, as near a point of the surface. `frame`, unless null, becomes the
/// frame of size 3 at the answer, which may take one more evaluation.
Foot firstOrderFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                    ParameterLimits const& limits, Gk_Flat3* frame);

/// `firstOrderFoot` from the end of a descent, `start`, without a frame, and with Newton's steps only where the
/// first-order ones brought the point nearer: where they cannot, the descent already stopped where the distance is
/// least nearby, and Newton's steps from there only wander off and come back.
Foot closeInFrom(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                 ParameterLimits const& limits);

}  // namespace kova
