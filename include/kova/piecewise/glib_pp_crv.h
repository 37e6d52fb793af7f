#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

#include "kova/base/KOVADynamicArray.h"
#include "kova/foundation/KOVABSplineDef.h"
#include "kova/piecewise/glib_pp_arc.h"

class GLIB_BS_Crv;

/// How the two ends of a piecewise curve, or of one direction of a piecewise surface, are related.
enum class GLIB_EndCond {
  Undecided = 0,  ///< Only during construction.
  Open = 1,       ///< The ends lie apart.
  Closed = 2,     ///< The ends meet.
  Periodic = 3,   ///< The ends meet, with one tangent.
};

/// A curve of power-basis arcs, laid end to end in one increasing parameter.
///
/// The conventions of `GLIB_PP_Arc` hold: derivatives are taken with respect to the normalised parameter of the arc
/// that gives them, and rational curves are treated in homogeneous form. The curve owns its arcs; a slot may be empty,
/// and is then passed over. Whether the curve is closed is decided at construction, and not again after an edit.
class GLIB_PP_Crv {
 public:
  /// Takes over `count` arcs, though not the array, closes their joints and decides the end condition. The arcs must
  /// be in increasing order, each starting at the parameter where the one before it ends. No arcs are reported.
  GLIB_PP_Crv(int count, GLIB_PP_Arc* const* arcs, int dim);
  /// The pieces of a B-spline in space, as `GetPPFromGkBs3` makes them.
  explicit GLIB_PP_Crv(KOVABSplineDef3D const& spline);
  /// The pieces of a B-spline in the plane, as `GetPPFromGkBs2` makes them.
  explicit GLIB_PP_Crv(KOVABSplineDef2D const& spline);
  /// Copies every arc.
  GLIB_PP_Crv(GLIB_PP_Crv const& other);
  GLIB_PP_Crv& operator=(GLIB_PP_Crv const&) = delete;
  virtual ~GLIB_PP_Crv() = default;

  /// @name Arcs
  /// @{
  /// The number of slots.
  int NumArcs() const { return static_cast<int>(m_pArcs.size()); }
  /// The arc in slot `i`, which stays the curve's and may be edited. A slot that is not there is reported: null.
  GLIB_PP_Arc* GetArc(int i) const;
  /// The first arc that holds `u` within the GLIB zero, or 0 if none does. Does not wrap.
  int GetArcIndex(double u) const;
  /// From the start of the first arc to the end of the last; [0, 0] when either is missing.
  GLIB_Interval GetInterval() const;
  int GetDim() const;        ///< The number of components of the first arc; 0 without one.
  int GetMaxDegree() const;  ///< The highest degree of an arc.
  int GetMinDegree() const;  ///< The lowest degree of an arc; 0 without a first one.
  bool IsRational() const;   ///< Whether the first arc is rational.
  bool Is3DCurve() const;    ///< Whether there are three coordinates, a weight apart.
  /// Whether every arc is a point.
  bool IsDegenerate() const;
  /// @}

  /// @name End condition
  /// @{
  /// Whether the curve is closed or periodic.
  bool IsClosed() const { return EndCond_Type == GLIB_EndCond::Closed || IsPeriodic(); }
  bool IsPeriodic() const { return EndCond_Type == GLIB_EndCond::Periodic; }
  /// Whether the curve is closed and its points at `a` and `b` meet within the GLIB zero.
  bool IsClosed(double a, double b) const;
  /// Whether the curve is periodic and has one point and one tangent at `a` and `b`.
  bool IsPeriodic(double a, double b) const;
  /// Decides the end condition anew. A curve is closed when its ends meet within the GLIB tolerance and its middle
  /// does not meet them too; a closed 3D curve then has its end snapped onto its start. The arcs know their dimension,
  /// so the argument is not needed.
  void SetEndCond(int dim);
  /// @}

  /// @name Evaluation
  /// A closed curve wraps the parameter, and the earlier arc answers at a joint. The arc is found in logarithmic time,
  /// and nothing is allocated for up to four components.
  /// @{
  /// The point at `u`; the origin for a `u` that no arc holds within the GLIB zero.
  GLIB_Point Eval(double u) const;
  /// The point at `u` as a count and a new array, which the caller releases with `delete[]`. Returns 0.
  int Eval(double u, int* dim, double** coords) const;
  /// `GLIB_PP_Arc::EvalDeriv` of the arc that holds `u`, without any tolerance; false if none does.
  bool EvalDeriv(double u, int order, GLIB_Point* derivatives) const;
  /// @}

  /// @name Edits
  /// @{
  /// Reverses the direction, so that new(−u) = old(u). Returns 0.
  int Reverse();
  /// Negates component 0. Returns 0.
  int ReverseU();
  /// Makes `scale`·u + `shift` the parameter of the point that had u. The scale must be positive. Returns 0.
  int Reparameterize(double scale, double shift);
  /// Transforms every arc.
  void apply(KOVAMorph3D const& morph);
  /// Snaps the end of every arc to the start of the next with `GLIB_PP_Arc::SnapEndTo`, which may decline.
  void Make_G0_Continuous();
  /// Bends the arc at the foot of `target` through it, and lets its neighbours follow. `param`, unless null, receives
  /// the parameter of the foot. Returns false, and changes nothing, if `isLimited` and the foot is farther than
  /// `limit`.
  bool SnapTo(GLIB_Point const& target, double* param, double limit, bool isLimited);
  /// @}

  /// @name Inversion
  /// @{
  /// A parameter near the foot of `target`, from a polyline of a few chords for each arc.
  double GuessParam(GLIB_Point const& target) const;
  /// The parameter of a local foot of `target` after at most 50 Newton steps from `guess`. The search stops at the ends
  /// of the range, on a closed curve too. `foot`, unless null, receives the point there.
  double Invert(GLIB_Point const& target, double guess, GLIB_Point* foot) const;
  /// `Invert` from `GuessParam`.
  double Invert(GLIB_Point const& target, GLIB_Point* foot = nullptr) const;
  /// @}

  /// @name Measures
  /// @{
  /// The arcs at whose end the unit tangent jumps by more than `tolerance`; on a closed curve the seam counts too.
  KOVADynamicArray<int> GetG1DiscArcIndices(double tolerance) const;
  /// The integral of y dx from `a` to `b`, which are clamped into the range; 0 when both lie within the GLIB zero of
  /// one joint.
  double GetUArea(double a, double b) const;
  /// A new array of one interval for each component, which enclose the part between `a` and `b`, both clamped into the
  /// range. The caller releases it with `delete[]`. Null without a first arc.
  GLIB_Interval* FindBound(double a, double b) const;
  /// @}

  /// @name Conversion to B-splines
  /// The part from `a` to `b` keeps its parameters, and on a closed curve may run across the seam. It is flagged
  /// periodic, on clamped knots, if `IsClosed(a, b)`. There is no result, which is null or the empty definition, unless
  /// `a` < `b` and every slot between them holds an arc; nor when the part runs round a closed curve more than 1000
  /// times, counted in turns of the range from the one that holds `a` to the one that holds `b`. So a part over up to
  /// 1000 periods has its result, and one over more than 1001 (give or take the GLIB zero) has none.
  /// @{
  /// A new record, the caller's to `delete`, with one Bezier segment of the highest degree for each arc.
  GLIB_BS_Crv* GetBsCrv(double a, double b) const;
  /// The part of a 3D curve, with its joints as smooth as knot removal within the GLIB tolerance makes them.
  KOVABSplineDef3D GetGkBs3(double a, double b) const;
  /// `GetGkBs3` of the whole curve.
  KOVABSplineDef3D GetGkBs3() const;
  /// The part of a 2D curve, exactly: no knot is removed.
  KOVABSplineDef2D GetGkBs2(double a, double b) const;
  /// `GetGkBs2` of the whole curve.
  KOVABSplineDef2D GetGkBs2() const;
  /// Where one of `count` segments ends apart from the start of the next, moves both points to their middle.
  void FixCtrlPtAtBezierJoint(GLIB_Bez_CntrPts* const* segments, int count) const;
  /// @}

  /// Writes the number of arcs, the end condition and every arc as labelled text.
  void dump(KOVAStreamFormatter& out) const;
  /// Appends a polyline of `segments` steps for each arc to "glib_pp_crv.txt".
  void dump(int segments) const;

 private:
  /// Room for many arcs and their coefficients, side by side in a single allocation.
  struct ArcBlock {
    ArcBlock(std::size_t arcCount, std::size_t numbersAnArc);

    std::pmr::monotonic_buffer_resource memory;
    std::pmr::vector<GLIB_PP_Arc> arcs;
  };

  template <int Dim>
  void makeArcs(KOVABSplineDefOf<Dim> const& spline);
  GLIB_PP_Arc const* firstArc() const { return m_pArcs.empty() ? nullptr : m_pArcs.front(); }
  bool hasEndArcs() const { return firstArc() && m_pArcs.back(); }
  double wrapped(double u) const;
  GLIB_PP_Arc const* arcAt(double u) const;
  GLIB_Point unitTangentAt(double u) const;
  void rejoinNeighbours(int i);

  std::unique_ptr<ArcBlock> m_ArcBlock;                    ///< Owns the arcs made from a B-spline.
  std::vector<std::unique_ptr<GLIB_PP_Arc>> m_SingleArcs;  ///< Owns those that were handed over or copied.
  std::vector<GLIB_PP_Arc*> m_pArcs;                       ///< The slots.
  GLIB_EndCond EndCond_Type = GLIB_EndCond::Undecided;
};
