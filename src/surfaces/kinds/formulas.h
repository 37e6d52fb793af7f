#pragma once

#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/surfaces/gk_basesurface.h"

#include "surfaces/pole_normal.h"

// What the surfaces that are given by a formula have in common.
namespace kova {

/// Returns the point `derivative(0, 0)`, and writes `derivative(i, j)` to every entry of `frame` if there is one.
template <class Derivative>
KOVAPoint3D evalEveryOrder(Gk_Flat3* frame, Derivative const& derivative) {
  if (frame) {
    frame->forgetNormal();
    for (int i = 0; i < frame->uSize(); ++i)
      for (int j = 0; j < frame->vSize(); ++j) frame->elem(i, j) = derivative(i, j);
  }
  return derivative(0, 0);
}

/// The same, and where a first derivative counts as none, as at a pole, the frame's normal is the limit there (see
/// `settlePole`), with parameter steps `uStep` and `vStep`; `insideAlong(axis)` tells where the domain lies.
template <class Derivative, class InsideAlong>
KOVAPoint3D evalEveryOrder(Gk_Flat3* frame, Derivative const& derivative, double uStep, double vStep,
                           InsideAlong const& insideAlong) {
  KOVAPoint3D const point = evalEveryOrder(frame, derivative);
  if (frame)
    settlePole(
        *frame, PoleScale{{uStep, vStep}}, Vanishing::Neither,
        [&](PoleTable& table, int, PoleScale&) { tabulatePole(table, derivative); }, insideAlong);
  return point;
}

/// Writes a point and its first derivatives to `frame`, as far as it has room, and leaves the other entries alone.
inline void setFirstOrder(Gk_Flat3& frame, KOVAPoint3D const& point, KOVAPoint3D const& du, KOVAPoint3D const& dv) {
  frame.forgetNormal();
  if (frame.uSize() > 0 && frame.vSize() > 0) frame.elem(0, 0) = point;
  if (frame.uSize() < 2 || frame.vSize() < 2) return;
  frame.elem(1, 0) = du;
  frame.elem(0, 1) = dv;
}

/// The ellipse that has this point and these two derivatives at the angle 0. Axes that are taken from derivatives, and
/// not from differences of points, stay exact however far from the origin the surface lies.
inline KOVAEllipseDef3D ellipseFrom(KOVAPoint3D const& point, KOVAPoint3D const& first, KOVAPoint3D const& second) {
  return {point + second, -second, first};
}

/// The morph that takes (x, y, z) to `origin` + `scale`·(x·`xAxis` + y·`yAxis` + z·`zAxis`).
inline KOVAMorph3D placement(KOVAPoint3D const& origin, KOVAPoint3D const& xAxis, KOVAPoint3D const& yAxis,
                             KOVAPoint3D const& zAxis, double scale) {
  KOVAAffine3D axes;
  axes.SetColumn(0, xAxis);
  axes.SetColumn(1, yAxis);
  axes.SetColumn(2, zAxis);
  return {axes, origin, scale};
}

/// Moves `point` to its foot on `surface` when `policy` finds the two close enough. Returns whether it did.
inline bool snapToFoot(Gk_BaseSurface3 const& surface, KOVASnapController3D const& policy, KOVAPoint3D* point) {
  return policy.snapPos(surface.eval(surface.invert(*point, nullptr), nullptr), point);
}

}  // namespace kova
