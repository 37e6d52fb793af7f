#pragma once

#include <memory>
#include <vector>

#include "kova/piecewise/glib_pp_surf.h"

#include "piecewise/pieces.h"

/// @file
/// Short ways to write down and to ask the patches and surfaces of the piecewise layer.

/// The object that an operation handed over.
template <class T>
std::unique_ptr<T> take(T* object) {
  return std::unique_ptr<T>(object);
}

/// The point of a patch or a surface.
template <class Shape>
GLIB_Point pointAt(Shape const& shape, double u, double v) {
  return *take(shape.Eval(u, v));
}

/// The patch over `box` whose Bezier point (i, j) is `point(i, j)`. It is rational if the points have four values.
template <class PointAt>
GLIB_PP_Patch bezierPatch(int uDegree, int vDegree, GLIB_UVBox const& box, PointAt const& point) {
  std::vector<double> values;
  for (int j = 0; j <= vDegree; ++j)
    for (int i = 0; i <= uDegree; ++i) {
      GLIB_Point const next = point(i, j);
      values.insert(values.end(), next.GetCoords().begin(), next.GetCoords().end());
    }
  int const dim = GLIB_Point(point(0, 0)).GetDim();
  auto const [u, v] = box;
  return {u.m_Start, u.m_End, v.m_Start, v.m_End, dim == 4, GLIB_Bez_CntrMat(uDegree, vDegree, dim, values.data())};
}

/// The parallelogram with a corner at `root`.
inline GLIB_PP_Patch flatPatch(KOVAPoint3D const& root, KOVAPoint3D const& alongU, KOVAPoint3D const& alongV,
                               GLIB_UVBox const& box = {0, 0, 1, 1}) {
  return bezierPatch(1, 1, box, [&](double i, double j) { return root + i * alongU + j * alongV; });
}

/// The surface of copies of `patchAt(i, j)`.
template <class PatchAt>
GLIB_PP_Surf surfaceOf(int numU, int numV, PatchAt const& patchAt) {
  std::vector<GLIB_PP_Patch*> slots;
  for (int i = 0; i < numU; ++i)
    for (int j = 0; j < numV; ++j) slots.push_back(new GLIB_PP_Patch(patchAt(i, j)));
  return {numU, numV, slots.data()};
}
