// Boxes and lengths of patches, and how well two of them meet.

#include <algorithm>
#include <array>
#include <cmath>

#include "kova/base/KOVABox.h"

#include "piecewise/arc_tools.h"
#include "piecewise/kernels/flat_arrays.h"
#include "piecewise/surface/patch_tools.h"

namespace {

// Ten steps give 11 parameters in each direction, so a patch's box is spanned by 121 points of the
// surface, not by its control points.
constexpr int boxSteps = 10;

// The cast keeps the division from truncating to 0, and `std::lerp` is exact at 0 and 1, so the
// first and last samples fall on the bounds themselves. Step 3 of 10 on [2, 4] gives 2.6.
double sampleOf(GLIB_Interval const& range, int step, int steps) {
  return std::lerp(range.m_Start, range.m_End, static_cast<double>(step) / steps);
}

/// The greatest `measure` of the parameters that sample `border` as densely as `degree` asks for.
template <class Measure>
double greatestAlong(GLIB_PP_Arc const& border, int degree, Measure const& measure) {
  int const steps = findSampleSize(degree);
  double greatest = 0;
  // The order of the arguments matters: `std::max` keeps its first when the second is not a
  // number, so such a sample is passed over.
  for (int i = 0; i <= steps; ++i) greatest = std::max(greatest, measure(sampleOf(border.GetInterval(), i, steps)));
  return greatest;
}

/// The angle between the lines along two vectors; 0 if either is too short to have a direction.
double angleBetweenLines(KOVAPoint3D const& a, KOVAPoint3D const& b) {
  if (std::min(a.Length(), b.Length()) < GLIB_Shared::GetZero()) return 0;
  // The absolute value folds the angle into 0 to π/2, so vectors 170° apart count as 10° and a
  // flipped normal as none. Both arguments carry the same factor |a||b|, so neither vector needs
  // unit length.
  return std::atan2(cross(a, b).Length(), std::abs(a * b));
}

/// Where one patch ends along `axis` with the border `a`, and the next starts with the border `b`.
struct Seam {
  // The members are references, so the patches and arcs must outlive the seam.
  GLIB_PP_Patch const& before;
  GLIB_PP_Patch const& after;
  int axis;
  GLIB_PP_Arc const& a;
  GLIB_PP_Arc const& b;

  /// The greatest angle between what `vectorAt(patch, uv)` gives on the two sides.
  template <class VectorAt>
  double greatestAngle(int degree, VectorAt const& vectorAt) const {
    return greatestAlong(a, degree, [&](double t) {
      // `t` serves both as parameter of `a` and as the patch's parameter across `axis`, so `a`
      // must be parameterised as the patch is. With `axis` 0, an end at 1 and `t` 0.3, this is (1,
      // 0.3); with `axis` 1, (0.3, 1).
      KOVAPoint2D const here = kova::parameterPair(axis, before.GetInterval(axis).m_End, t);
      // The two borders may run at different speeds, so the partner on `b` is found from the point
      // in space, not from `t`.
      KOVAPoint2D const there = kova::parameterPair(axis, after.GetInterval(axis).m_Start, b.Invert(a.Eval(t)));
      return angleBetweenLines(vectorAt(before, here), vectorAt(after, there));
    });
  }
};

double tangentAngle(Seam const& seam) {
  return seam.greatestAngle(findMaxDeg(&seam.a, &seam.b), [&seam](GLIB_PP_Patch const& patch, KOVAPoint2D const& uv) {
    return kova::tangentAt(patch, seam.axis, uv);
  });
}

double normalAngle(Seam const& seam) {
  // The sampling follows the degree of the patch before the seam alone; the next one's does not
  // count.
  return seam.greatestAngle(
      seam.before.GetDegree(kova::across(seam.axis)),
      [](GLIB_PP_Patch const& patch, KOVAPoint2D const& uv) { return patch.EvalNormal(uv[0], uv[1]).getGkPt3(); });
}

double gapAtEqualParameters(Seam const& seam) { return seam.before.FindDistAdjPatchAtPrm(&seam.a, &seam.b); }

double gapToFoot(Seam const& seam) { return seam.before.FindDistAdjPatch(&seam.a, &seam.b); }

double measureSeam(GLIB_PP_Patch const& patch, GLIB_PP_Patch const* next, int axis, double (*measure)(Seam const&)) {
  // No neighbour gives 0, the same answer as a perfect fit.
  if (!next) return 0;
  GLIB_PP_Arc const endBorder = kova::isoArc(patch, axis, patch.GetInterval(axis).m_End);
  // The temporary start border lives until the call has returned, which is as long as the seam
  // refers to it.
  return measure({patch, *next, axis, endBorder, kova::startBorder(*next, axis)});
}

}  // namespace

int findMaxDeg(GLIB_PP_Arc const* a, GLIB_PP_Arc const* b) {
  return std::max(a ? a->GetDegree() : 0, b ? b->GetDegree() : 0);
}

double* GLIB_PP_Patch::GetPatchBox() const {
  KOVABox3D box;
  for (int i = 0; i <= boxSteps; ++i) {
    // Fixing u leaves an arc that runs in v, hence the interval of axis 1 below. Each arc serves
    // 11 points.
    GLIB_PP_Arc const arc = kova::isoArc(*this, 0, sampleOf(GetInterval(0), i, boxSteps));
    for (int j = 0; j <= boxSteps; ++j) box.ExtendTo(kova::inSpace(arc.Eval(sampleOf(GetInterval(1), j, boxSteps))));
  }
  KOVAPoint3D const& low = box.low();
  KOVAPoint3D const& high = box.high();
  // Bounds alternate by coordinate: corners (0, 0, 0) and (2, 3, 1) give 0, 2, 0, 3, 0, 1.
  return kova::newArrayOf(std::array{low[0], high[0], low[1], high[1], low[2], high[2]});
}

double GLIB_PP_Patch::FindPolyLen(GLIB_PP_Arc const* arc) const { return arc ? arc->FindCurvedLength() : 0; }

// `u` is held fixed, so the length is measured along v.
double GLIB_PP_Patch::FindLenInU(double u) const { return kova::isoArc(*this, 0, u).FindCurvedLength(); }

double GLIB_PP_Patch::FindLenInV(double v) const { return kova::isoArc(*this, 1, v).FindCurvedLength(); }

// `a` must be this patch's border at the end of the chosen axis and `b` the other's at its start,
// since the tangents are taken there.
double GLIB_PP_Patch::FindTgtDisc(GLIB_PP_Patch const* other, GLIB_PP_Arc const* a, GLIB_PP_Arc const* b,
                                  bool isUSeam) const {
  return other && a && b ? tangentAngle({*this, *other, isUSeam ? 0 : 1, *a, *b}) : 0;
}

double GLIB_PP_Patch::FindNormalDev(GLIB_PP_Patch const* other, GLIB_PP_Arc const* a, GLIB_PP_Arc const* b,
                                    bool isUSeam) const {
  return other && a && b ? normalAngle({*this, *other, isUSeam ? 0 : 1, *a, *b}) : 0;
}

double GLIB_PP_Patch::FindDistAdjPatchAtPrm(GLIB_PP_Arc const* a, GLIB_PP_Arc const* b) const {
  if (!a || !b) return 0;
  // The result depends on the parameterisation: on [0, 1], (t, 0, 0) and (t², 0, 0) trace one
  // segment, yet differ by 0.25 at t = 0.5.
  return greatestAlong(*a, findMaxDeg(a, b), [a, b](double t) { return (a->Eval(t) - b->Eval(t)).Length(); });
}

double GLIB_PP_Patch::FindDistAdjPatch(GLIB_PP_Arc const* a, GLIB_PP_Arc const* b) const {
  if (!a || !b) return 0;
  return greatestAlong(*a, findMaxDeg(a, b), [a, b](double t) {
    GLIB_Point const point = a->Eval(t);
    // Distances run from samples of `a` to `b` only, so swapping the arcs can change the result.
    return (point - b->Eval(b->Invert(point))).Length();
  });
}

// This patch's end in u is paired with the start of `other`, so the order of the two patches
// matters here and in the methods below.
double GLIB_PP_Patch::FindTagentDiscInU(GLIB_PP_Patch const* other) const {
  return measureSeam(*this, other, 0, tangentAngle);
}

double GLIB_PP_Patch::FindTagentDiscInV(GLIB_PP_Patch const* other) const {
  return measureSeam(*this, other, 1, tangentAngle);
}

double GLIB_PP_Patch::FindNormalDeviationInU(GLIB_PP_Patch const* other) const {
  return measureSeam(*this, other, 0, normalAngle);
}

double GLIB_PP_Patch::FindNormalDeviationInV(GLIB_PP_Patch const* other) const {
  return measureSeam(*this, other, 1, normalAngle);
}

double GLIB_PP_Patch::FindDistAdjPatchAtPrmInU(GLIB_PP_Patch const* other) const {
  return measureSeam(*this, other, 0, gapAtEqualParameters);
}

double GLIB_PP_Patch::FindDistAdjPatchAtPrmInV(GLIB_PP_Patch const* other) const {
  return measureSeam(*this, other, 1, gapAtEqualParameters);
}

double GLIB_PP_Patch::FindDistAdjPatchInU(GLIB_PP_Patch const* other) const {
  return measureSeam(*this, other, 0, gapToFoot);
}

double GLIB_PP_Patch::FindDistAdjPatchInV(GLIB_PP_Patch const* other) const {
  return measureSeam(*this, other, 1, gapToFoot);
}
