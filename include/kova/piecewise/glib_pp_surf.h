#pragma once

#include <array>
#include <memory>
#include <vector>

#include "kova/piecewise/glib_pp_crv.h"
#include "kova/piecewise/glib_pp_patch.h"

class GLIB_BS_Surf;
class KOVABSplineNetDef3D;

/// A surface of power-basis patches in a rectangular grid: patch (i, j) lies in row i along u and column j along v.
///
/// The patches of a row share one u range and those of a column one v range; each starts where the one before it ends.
/// The conventions of `GLIB_PP_Patch` hold, also for the pointers that operations return, but the surface owns its
/// patches. A slot may be empty. Where there is no patch to ask, and so everywhere on an empty surface, the answer is
/// null, false, zero or the empty definition.
class GLIB_PP_Surf {
 public:
  /// The patches that `GetPPFromGkBs3` makes. A direction is periodic if the net says so, and otherwise open.
  explicit GLIB_PP_Surf(KOVABSplineNetDef3D const& net);
  /// Takes over `numU` by `numV` patches in u-major order, though not the array, closes their joints and decides the
  /// end conditions. A null array or a count below 1 is reported, and gives the empty surface.
  GLIB_PP_Surf(int numU, int numV, GLIB_PP_Patch* const* patches);
  GLIB_PP_Surf(GLIB_PP_Surf const&) = delete;
  GLIB_PP_Surf& operator=(GLIB_PP_Surf const&) = delete;
  virtual ~GLIB_PP_Surf() = default;

  /// @name Patches
  /// @{
  int NumU() const { return m_NumU; }  ///< The number of rows.
  int NumV() const { return m_NumV; }  ///< The number of columns.
  /// Patch (`i`, `j`), which stays the surface's and may be edited. A slot that is not there is reported: null.
  GLIB_PP_Patch* GetPatch(int i, int j) const;
  /// The row that holds `u`: the later one on a joint, and the nearest one outside the range.
  int GetUPatchIndex(double u) const { return patchIndex(0, u); }
  /// The same for the column that holds `v`.
  int GetVPatchIndex(double v) const { return patchIndex(1, v); }
  /// The parameter rectangle.
  GLIB_UVBox GetUVBox() const;
  /// @}

  /// @name End conditions
  /// @{
  bool IsUClosed() const { return isClosed(0); }                             ///< Whether u is closed or periodic.
  bool IsVClosed() const { return isClosed(1); }                             ///< Whether v is closed or periodic.
  bool IsUPeriodic() const { return m_UEndCond == GLIB_EndCond::Periodic; }  ///< Only for a surface made from a net.
  bool IsVPeriodic() const { return m_VEndCond == GLIB_EndCond::Periodic; }  ///< Only for a surface made from a net.
  /// Decides a direction that is still undecided: it is closed if its two borders meet within the GLIB tolerance at
  /// their starts, middles and ends. Then snaps the end border of a closed direction onto its start border.
  void SetEndCond();
  /// @}

  /// @name Evaluation
  /// Each asks the patch that holds the parameters, which is found in logarithmic time. Parameters are never wrapped.
  /// The forms that return no pointer allocate nothing for up to four components and degree 15.
  /// @{
  /// The point at (`u`, `v`).
  GLIB_Point* Eval(double u, double v) const;
  /// Writes all coordinates of the point, and reports if they are not three. Returns 0, or 1 if there is no point.
  int Eval(double u, double v, double* point) const;
  /// `GLIB_PP_Patch::EvalUDeriv`.
  bool EvalUDeriv(double u, double v, int order, GLIB_Point* derivatives) const;
  /// `GLIB_PP_Patch::EvalVDeriv`.
  bool EvalVDeriv(double u, double v, int order, GLIB_Point* derivatives) const;
  /// `GLIB_PP_Patch::EvalNormal`.
  GLIB_Point EvalNormal(double u, double v) const;
  /// Writes the three coordinates of that normal.
  void EvalNormal(double u, double v, double* normal) const;
  /// The curve of constant `u`, which runs along v. Within the GLIB zero of a joint it comes from the earlier row,
  /// unless that row would have to be continued by more than a hundredth of its width.
  GLIB_PP_Crv* MakeCrvUIsoparam(double u) const { return isoCurve(0, u).release(); }
  /// The curve of constant `v`, which runs along u.
  GLIB_PP_Crv* MakeCrvVIsoparam(double v) const { return isoCurve(1, v).release(); }
  /// @}

  /// @name Edits
  /// @{
  /// Snaps the end borders of every patch onto the patches that follow it, where the degrees agree. Returns 0.
  int Make_G0_Continuous();
  /// Transforms every patch.
  void apply(KOVAMorph3D const& morph);
  /// @}

  /// @name Conversion to B-splines
  /// A part keeps its parameters, and is closed or periodic only in a direction that it covers wholly. A rectangle that
  /// is empty, leaves the surface, or holds an empty slot is reported, and gives no result. A bound within the GLIB
  /// zero of a joint or a border counts as lying on it; narrower patches narrow that window.
  /// @{
  /// A record with one Bezier block, of the highest degrees, for each patch of the part.
  GLIB_BS_Surf* GetBsSurf(double uStart, double vStart, double uEnd, double vEnd) const;
  /// The part, with its joints as smooth as knot removal within the GLIB tolerance makes them. A closed direction is
  /// flagged periodic, on clamped knots.
  KOVABSplineNetDef3D GetGkBsSurf(double uStart, double vStart, double uEnd, double vEnd) const;
  /// The same for the whole surface, with the knot tolerance `knotTol`. `smoothDegenerate` asks for
  /// `GLIB_BSNetUtil3::removeDegen` as well.
  KOVABSplineNetDef3D GetGkBsSurf(double knotTol, bool smoothDegenerate) const;
  /// @}

  /// Replaces "continuity.txt" by the first derivatives on both sides of the start of every joint in v.
  void checkContinuity() const;

 private:
  /// A row or a column whose first patch is there, with the range of that patch.
  struct Strip {
    int index;
    GLIB_Interval range;
  };
  struct Stretch;

  int count(int axis) const { return axis == 0 ? m_NumU : m_NumV; }
  GLIB_EndCond& endCond(int axis) { return axis == 0 ? m_UEndCond : m_VEndCond; }
  bool isClosed(int axis) const;
  /// The patch at `place` of the row (axis 0) or the column `strip`.
  GLIB_PP_Patch* patchIn(int axis, int strip, int place) const;
  GLIB_PP_Patch const* patchAt(double u, double v) const;
  GLIB_Interval range(int axis) const;
  void adopt(GLIB_PP_Patch* const* patches);
  int patchIndex(int axis, double t) const;
  /// The row or column that the curve of constant `t` comes from. There must be one.
  int isoStripIndex(int axis, double t) const;
  std::unique_ptr<GLIB_PP_Crv> isoCurve(int axis, double t) const;
  bool bordersMeet(int axis) const;
  Stretch stretch(int axis, double start, double end) const;

  int m_NumU = 0;
  int m_NumV = 0;
  std::vector<std::unique_ptr<GLIB_PP_Patch>> m_pPatches;
  GLIB_EndCond m_UEndCond = GLIB_EndCond::Undecided;
  GLIB_EndCond m_VEndCond = GLIB_EndCond::Undecided;
  std::array<std::vector<Strip>, 2> m_Strips;
};
