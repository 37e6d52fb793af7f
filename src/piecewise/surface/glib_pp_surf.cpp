/*
 * Joins a grid of polynomial patches into one surface, finds the patch for a parameter pair and
 * passes evaluation on to it. For each direction it keeps a sorted list of strips with their
 * ranges, which the searches use. Patches handed in directly first have their inner borders closed
 * and then their outer ones tested and, if they meet, joined. Patches made from a spline net are
 * taken as they are, with end conditions from the net's periodic flags. A place in the grid may be
 * empty.
 */
#include "kova/piecewise/glib_pp_surf.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kova/base/gk_errmgr.h"
#include "kova/piecewise/glib_bsnetutil.h"

#include "piecewise/debug_file.h"
#include "piecewise/surface/patch_tools.h"

using kova::across;

namespace {

/// The share of its width by which a strip is continued past a joint for an iso-parametric curve.
constexpr double maxOverhang = 0.01;

GLIB_EndCond endCondOf(bool periodic) { return periodic ? GLIB_EndCond::Periodic : GLIB_EndCond::Open; }

/// Moves the end border of `patch` onto the start border of `next`, if both are there.
void join(GLIB_PP_Patch* patch, GLIB_PP_Patch const* next, int axis) {
  if (patch && next) kova::snapEndBorder(*patch, axis, kova::startBorder(*next, axis));
}

GLIB_Point pointAtShare(GLIB_PP_Crv const& curve, double share) {
  auto const [start, end] = curve.GetInterval();
  return curve.Eval(std::lerp(start, end, share));
}

/// Writes the derivative along `axis` of the patch in column `j` of row `i`, at the start of the v joint `joint`.
void writeTangent(FILE* file, GLIB_PP_Patch const* patch, int axis, int i, int j, int joint) {
  KOVAPoint3D tangent;
  if (patch) {
    // Both neighbours are evaluated at the same joint: the column before it at its v end, the
    // column after it at its v start.
    double const v = j < joint ? patch->GetVEndParam() : patch->GetVStartParam();
    tangent = kova::tangentAt(*patch, axis, {patch->GetUStartParam(), v});
  }
  KOVAPoint3D const unit = tangent.Normalize();
  char const name = axis == 0 ? 'u' : 'v';
  std::fprintf(file, "u-index = %d, v-index = %d \t, %c-len = %lf \t, %c-deriv = %lf %lf %lf at u = %d, v = %d\n", i, j,
               name, tangent.Length(), name, unit[0], unit[1], unit[2], i, joint);
}

}  // namespace

GLIB_PP_Surf::GLIB_PP_Surf(KOVABSplineNetDef3D const& net)
    : m_UEndCond(endCondOf(net.isUPeriodic())), m_VEndCond(endCondOf(net.isVPeriodic())) {
  GLIB_PP_Patch** patches = nullptr;
  GetPPFromGkBs3(net, &patches, &m_NumU, &m_NumV);
  // Only the array of pointers is released here, as `adopt` takes over the patches. A net without
  // spans gives a null array and zero counts, and so an empty surface.
  std::unique_ptr<GLIB_PP_Patch*[]> const array(patches);
  adopt(array.get());
}

// The patches become the surface's own, while the array stays with the caller. Inner borders are
// joined before the end conditions are decided, because those compare and move the outer borders
// of the joined patches.
GLIB_PP_Surf::GLIB_PP_Surf(int numU, int numV, GLIB_PP_Patch* const* patches) {
  if (KOVA_CHECK(numU > 0 && numV > 0 && patches)) {
    m_NumU = numU;
    m_NumV = numV;
    adopt(patches);
  }
  Make_G0_Continuous();
  SetEndCond();
}

void GLIB_PP_Surf::adopt(GLIB_PP_Patch* const* patches) {
  m_pPatches = std::vector<std::unique_ptr<GLIB_PP_Patch>>(patches, patches + std::ptrdiff_t{m_NumU} * m_NumV);
  // The patch at place 0 speaks for its whole strip, so all patches of a strip are expected to
  // have the same range. A strip without that patch is left out, which is why each entry carries
  // its index.
  for (int const axis : {0, 1})
    for (int i = 0; i < count(axis); ++i)
      if (GLIB_PP_Patch const* const first = patchIn(axis, i, 0))
        m_Strips[axis].push_back({i, first->GetInterval(axis)});
}

GLIB_PP_Patch* GLIB_PP_Surf::GetPatch(int i, int j) const {
  return KOVA_CHECK(i >= 0 && i < m_NumU && j >= 0 && j < m_NumV) ? patchIn(0, i, j) : nullptr;
}

// In a grid of 3 by 4, strip 2 along v at place 1 is the patch at 1 * 4 + 2 = 6. Nothing is
// checked here, and the result is null for an empty place.
GLIB_PP_Patch* GLIB_PP_Surf::patchIn(int axis, int strip, int place) const {
  return m_pPatches[axis == 0 ? strip * m_NumV + place : place * m_NumV + strip].get();
}

GLIB_PP_Patch const* GLIB_PP_Surf::patchAt(double u, double v) const {
  return m_pPatches.empty() ? nullptr : patchIn(0, patchIndex(0, u), patchIndex(1, v));
}

int GLIB_PP_Surf::patchIndex(int axis, double t) const {
  std::vector<Strip> const& strips = m_Strips[axis];
  if (strips.empty()) return 0;
  // Finds the first strip that ends after `t`, so a joint belongs to the strip that starts there.
  // With strips 0 to 1 and 1 to 2, t = 1 gives the second, and t = 2 falls through to the last
  // index below.
  auto const strip = std::partition_point(strips.begin(), strips.end(), [t](auto& s) { return s.range.m_End <= t; });
  if (strip != strips.end() && strip->range.m_Start <= t) return strip->index;
  return t <= strips.front().range.m_Start ? 0 : count(axis) - 1;
}

// At a joint this prefers the strip that ends there, where `patchIndex` takes the one that starts.
// The search stops short of the last strip, so it has a result for any `t`, but the list must not
// be empty.
int GLIB_PP_Surf::isoStripIndex(int axis, double t) const {
  auto const firstReaching = [&strips = m_Strips[axis], t](double window) -> Strip const& {
    return *std::partition_point(strips.begin(), strips.end() - 1,
                                 [=](Strip const& strip) { return t - strip.range.m_End > window; });
  };
  // A strip may be far narrower than the GLIB zero, and many widths away its polynomials mean nothing.
  Strip const& earliest = firstReaching(GLIB_Shared::GetZero());
  // A strip of width 0.5 is continued by at most 0.005. Beyond that, the search is repeated
  // without any window.
  bool const isNear = t - earliest.range.m_End <= maxOverhang * kova::widthOf(earliest.range);
  return isNear ? earliest.index : firstReaching(0).index;
}

GLIB_Interval GLIB_PP_Surf::range(int axis) const {
  std::vector<Strip> const& strips = m_Strips[axis];
  return strips.empty() ? GLIB_Interval() : GLIB_Interval(strips.front().range.m_Start, strips.back().range.m_End);
}

GLIB_UVBox GLIB_PP_Surf::GetUVBox() const {
  return {range(0).m_Start, range(1).m_Start, range(0).m_End, range(1).m_End};
}

bool GLIB_PP_Surf::isClosed(int axis) const {
  GLIB_EndCond const condition = axis == 0 ? m_UEndCond : m_VEndCond;
  return condition == GLIB_EndCond::Closed || condition == GLIB_EndCond::Periodic;
}

bool GLIB_PP_Surf::bordersMeet(int axis) const {
  // A single strip that is straight along `axis` could only meet itself by folding back, so it
  // does not count as closed. Empty places do not prevent this.
  auto const isStraight = [axis](auto const& patch) { return !patch || patch->GetDegree(axis) == 1; };
  if (m_Strips[axis].empty() || (count(axis) == 1 && std::all_of(m_pPatches.begin(), m_pPatches.end(), isStraight)))
    return false;
  // Both outer borders must be complete, since otherwise the two curves compared below would have
  // gaps.
  for (int place = 0; place < count(across(axis)); ++place)
    if (!patchIn(axis, 0, place) || !patchIn(axis, count(axis) - 1, place)) return false;

  std::unique_ptr<GLIB_PP_Crv> const first = isoCurve(axis, range(axis).m_Start);
  std::unique_ptr<GLIB_PP_Crv> const last = isoCurve(axis, range(axis).m_End);
  auto const meetAt = [&](double share) {
    return (pointAtShare(*first, share) - pointAtShare(*last, share)).Length() <= GLIB_Shared::GetTol();
  };
  // The borders are compared at three places only: both ends and the middle.
  return meetAt(0) && meetAt(0.5) && meetAt(1);
}

void GLIB_PP_Surf::SetEndCond() {
  for (int const axis : {0, 1}) {
    GLIB_EndCond& condition = endCond(axis);
    // Only an undecided condition is tested, so one set beforehand stands. A closed direction then
    // has the end of its last strip moved onto the start of its first, which makes the seam exact
    // and not just within tolerance.
    if (condition == GLIB_EndCond::Undecided) condition = bordersMeet(axis) ? GLIB_EndCond::Closed : GLIB_EndCond::Open;
    if (condition != GLIB_EndCond::Closed) continue;
    for (int place = 0; place < count(across(axis)); ++place)
      join(patchIn(axis, count(axis) - 1, place), patchIn(axis, 0, place), axis);
  }
}

// The caller owns the point. It is null if there is no patch for the parameters.
GLIB_Point* GLIB_PP_Surf::Eval(double u, double v) const {
  GLIB_PP_Patch const* const patch = patchAt(u, v);
  return patch ? patch->Eval(u, v) : nullptr;
}

// Returns 0 on success and 1, with `point` untouched, if there is no patch. As many values are
// written as the patch has components, so four of them need room for four.
int GLIB_PP_Surf::Eval(double u, double v, double* point) const {
  GLIB_PP_Patch const* const patch = patchAt(u, v);
  if (!patch) return 1;
  KOVA_CHECK(patch->GetDim() == 3);
  GLIB_Point const value = kova::pointAt(*patch, {u, v});
  std::copy_n(value.GetCoords().begin(), value.GetDim(), point);
  return 0;
}

bool GLIB_PP_Surf::EvalUDeriv(double u, double v, int order, GLIB_Point* derivatives) const {
  GLIB_PP_Patch const* const patch = patchAt(u, v);
  return patch && patch->EvalUDeriv(u, v, order, derivatives);
}

bool GLIB_PP_Surf::EvalVDeriv(double u, double v, int order, GLIB_Point* derivatives) const {
  GLIB_PP_Patch const* const patch = patchAt(u, v);
  return patch && patch->EvalVDeriv(u, v, order, derivatives);
}

GLIB_Point GLIB_PP_Surf::EvalNormal(double u, double v) const {
  GLIB_PP_Patch const* const patch = patchAt(u, v);
  return patch ? patch->EvalNormal(u, v) : GLIB_Point(3);
}

void GLIB_PP_Surf::EvalNormal(double u, double v, double* normal) const {
  GLIB_Point const value = EvalNormal(u, v);
  std::copy_n(value.GetCoords().begin(), value.GetDim(), normal);
}

std::unique_ptr<GLIB_PP_Crv> GLIB_PP_Surf::isoCurve(int axis, double t) const {
  if (m_Strips[axis].empty()) return nullptr;
  int const strip = isoStripIndex(axis, t);
  // The arcs start out null, and empty places stay so. The first is always there, because `adopt`
  // lists only strips that have a patch at place 0, and so its dimension can be read below.
  std::vector<GLIB_PP_Arc*> arcs(count(across(axis)));
  for (int place = 0; place < std::ssize(arcs); ++place)
    if (GLIB_PP_Patch const* const patch = patchIn(axis, strip, place))
      arcs[place] = new GLIB_PP_Arc(kova::isoArc(*patch, axis, t));
  return std::make_unique<GLIB_PP_Crv>(count(across(axis)), arcs.data(), arcs.front()->GetDim());
}

int GLIB_PP_Surf::Make_G0_Continuous() {
  // Backwards, every patch meets borders that have stopped moving: that is what makes the corners agree.
  for (int i = m_NumU - 1; i >= 0; --i)
    for (int j = m_NumV - 1; j >= 0; --j) {
      // Only end borders move, each onto the start border of the next patch. If a neighbour is
      // missing or its degree or dimension differs, the border stays where it is.
      if (i + 1 < m_NumU) join(GetPatch(i, j), GetPatch(i + 1, j), 0);
      if (j + 1 < m_NumV) join(GetPatch(i, j), GetPatch(i, j + 1), 1);
    }
  return 0;
}

void GLIB_PP_Surf::apply(KOVAMorph3D const& morph) {
  for (auto const& patch : m_pPatches)
    if (patch) patch->apply(morph);
}

// Covers the joints along v only, so a surface with one column of patches writes no lines. Each
// joint gets four: the u and v tangents on both of its sides, which should agree where the surface
// is smooth.
void GLIB_PP_Surf::checkContinuity() const {
  constexpr int ruleLength = 87;
  kova::DebugFile const file = kova::openDebugFile("continuity.txt", "w");
  if (!file) return;
  for (int i = 0; i < m_NumU; ++i)
    for (int joint = 1; joint < m_NumV; ++joint) {
      for (int const axis : {0, 1})
        for (int const j : {joint - 1, joint}) writeTangent(file.get(), GetPatch(i, j), axis, i, j, joint);
      std::fprintf(file.get(), "%s\n", std::string(ruleLength, '-').c_str());
    }
}
