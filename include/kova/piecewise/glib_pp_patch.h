#pragma once

#include <vector>

#include "kova/piecewise/glib_pp_arc.h"

/// One polynomial piece of a surface: the sum of c(i, j)·sⁱ·tʲ, where s and t are the *normalised parameters* that run
/// from 0 to 1 over the ranges of u and v. Neither range may be of length 0.
///
/// The conventions of `GLIB_PP_Arc` hold: derivatives are taken with respect to s and t, and a rational patch is
/// treated in homogeneous form, except for its normals and seam angles. Coefficients lie in *patch order*: the
/// component runs fastest, then i, then j. Where an operation takes an `axis`, 0 is u and 1 is v.
///
/// Every pointer that an operation returns, except that of `GetCoeff`, is the caller's to `delete` or `delete[]`. Arcs
/// and patches that are handed in stay the caller's.
class GLIB_PP_Patch {
 public:
  /// From one array of coefficients for each component. The last array that is not null decides the dimension, which
  /// is reported unless it is 3, or 4 for a rational patch.
  GLIB_PP_Patch(int uDegree, int vDegree, double uStart, double uEnd, double vStart, double vEnd, bool rational,
                double const* x, double const* y, double const* z, double const* w);
  /// From coefficients in patch order.
  GLIB_PP_Patch(int uDegree, int vDegree, double uStart, double uEnd, double vStart, double vEnd, bool rational,
                int dim, double const* coeffs);
  /// The Bezier patch of these control points, which lie in patch order.
  GLIB_PP_Patch(double uStart, double uEnd, double vStart, double vEnd, bool rational, GLIB_Bez_CntrMat const& bezier);

  /// @name Ranges
  /// @{
  double GetUStartParam() const { return m_UStartParam; }
  double GetUEndParam() const { return m_UEndParam; }
  double GetVStartParam() const { return m_VStartParam; }
  double GetVEndParam() const { return m_VEndParam; }
  /// The range of u or of v.
  GLIB_Interval GetInterval(int axis) const {
    return axis == 0 ? GLIB_Interval(m_UStartParam, m_UEndParam) : GLIB_Interval(m_VStartParam, m_VEndParam);
  }
  /// @}

  /// @name Coefficients
  /// @{
  int GetUDegree() const { return m_UDegree; }
  int GetVDegree() const { return m_VDegree; }
  int GetDegree(int axis) const { return axis == 0 ? m_UDegree : m_VDegree; }
  /// The number of components, a weight included.
  int GetDim() const { return m_Dim; }
  bool IsRational() const { return m_IsRational; }
  /// The patch's own coefficients, in patch order.
  double* GetCoeff() { return m_pCoeffs.data(); }
  /// The patch's own coefficients, for reading.
  double const* GetCoeff() const { return m_pCoeffs.data(); }
  /// An array of component 0 of every coefficient. A component that the patch does not have is reported, and reads 0.
  double* GetXCoeff() const { return newComponent(0); }
  double* GetYCoeff() const { return newComponent(1); }  ///< The same for component 1.
  double* GetZCoeff() const { return newComponent(2); }  ///< The same for component 2.
  double* GetWCoeff() const { return newComponent(3); }  ///< The same for component 3.
  /// Row `j`: the arc along u that multiplies tʲ. A row that the patch does not have is reported, and null.
  GLIB_PP_Arc* GetUArc(int j) const;
  /// Column `i`: the arc along v that multiplies sⁱ.
  GLIB_PP_Arc* GetVArc(int i) const;
  /// The Bezier control points with the *v index running fastest*, elevated to the given degrees where those are
  /// higher, and to 1 at least.
  GLIB_Bez_CntrMat* GetBezCntrMat(int uDegree, int vDegree) const;
  /// @}

  /// @name Evaluation
  /// @{
  /// The point at (`u`, `v`). A parameter outside its range by the GLIB tolerance is reported and clamped.
  GLIB_Point* Eval(double u, double v) const;
  /// `GLIB_PP_Arc::EvalDeriv` of the curve that runs along u through (`u`, `v`).
  bool EvalUDeriv(double u, double v, int order, GLIB_Point* derivatives) const;
  /// The same along v.
  bool EvalVDeriv(double u, double v, int order, GLIB_Point* derivatives) const;
  /// The cross product of the unit tangents along u and v, in 3D: its length is the sine of the angle between them.
  GLIB_Point EvalNormal(double u, double v) const;
  /// The curve of constant `u`, which runs along v.
  GLIB_PP_Arc* MakeArcUIsoparam(double u) const;
  /// The curve of constant `v`, which runs along u.
  GLIB_PP_Arc* MakeArcVIsoparam(double v) const;
  /// @}

  /// @name Edits
  /// Of an arc only the coefficients count, not its range.
  /// @{
  /// Replaces row 0, the border *v = start*, and so moves the whole patch. Nothing changes for null, for another
  /// degree, or for another dimension, which is reported. Returns 0 in every case.
  int SetUStartCoeffs(GLIB_PP_Arc const* arc);
  /// The same for column 0, the border *u = start*.
  int SetVStartCoeffs(GLIB_PP_Arc const* arc);
  /// Moves the border u = end onto `arc`, keeps the border u = start, and returns 1. Returns 0 without a change for
  /// null, for an arc of another degree or dimension than the border's, and for a patch of degree 0 in u.
  int SnapUEndTo(GLIB_PP_Arc const* arc);
  /// The same for the border v = end.
  int SnapVEndTo(GLIB_PP_Arc const* arc);
  /// Takes the coefficients as those of a polynomial in the distances of u and v from their starts, and rewrites them
  /// for the normalised parameters. Returns 0.
  int reparameterize();
  /// Transforms the patch. With fewer than three coordinates, the leading rows and columns of the morph are used.
  void apply(KOVAMorph3D const& morph);
  /// @}

  /// @name Measures
  /// @{
  /// An array of low and high x, low and high y, low and high z of 11 by 11 samples, which need not enclose the patch.
  double* GetPatchBox() const;
  /// `GLIB_PP_Arc::FindCurvedLength` of `arc`; 0 for null.
  double FindPolyLen(GLIB_PP_Arc const* arc) const;
  /// The length of the curve of constant `u`.
  double FindLenInU(double u) const;
  /// The length of the curve of constant `v`.
  double FindLenInV(double v) const;
  /// @}

  /// @name Seams between given borders
  /// `a` is this patch's end border, and `b` the start border of the patch that follows: in u if `isUSeam`, else in v.
  /// Each measure is the greatest over a few even samples of `a`, and 0 if an argument is null. Angles are in radians,
  /// from 0 to π/2: they ignore orientation, and pass over vectors shorter than the GLIB zero.
  /// @{
  /// The angle between the tangents across the seam.
  double FindTgtDisc(GLIB_PP_Patch const* other, GLIB_PP_Arc const* a, GLIB_PP_Arc const* b, bool isUSeam) const;
  /// The angle between the normals.
  double FindNormalDev(GLIB_PP_Patch const* other, GLIB_PP_Arc const* a, GLIB_PP_Arc const* b, bool isUSeam) const;
  /// The distance between the borders at equal parameters.
  double FindDistAdjPatchAtPrm(GLIB_PP_Arc const* a, GLIB_PP_Arc const* b) const;
  /// The distance from a point of `a` to its foot on `b`.
  double FindDistAdjPatch(GLIB_PP_Arc const* a, GLIB_PP_Arc const* b) const;
  /// @}

  /// @name Seams with a neighbour
  /// The same measures against the patch that follows this one in u or in v; 0 for null.
  /// @{
  double FindTagentDiscInU(GLIB_PP_Patch const* other) const;         ///< `FindTgtDisc` in u.
  double FindTagentDiscInV(GLIB_PP_Patch const* other) const;         ///< `FindTgtDisc` in v.
  double FindNormalDeviationInU(GLIB_PP_Patch const* other) const;    ///< `FindNormalDev` in u.
  double FindNormalDeviationInV(GLIB_PP_Patch const* other) const;    ///< `FindNormalDev` in v.
  double FindDistAdjPatchAtPrmInU(GLIB_PP_Patch const* other) const;  ///< `FindDistAdjPatchAtPrm` in u.
  double FindDistAdjPatchAtPrmInV(GLIB_PP_Patch const* other) const;  ///< `FindDistAdjPatchAtPrm` in v.
  double FindDistAdjPatchInU(GLIB_PP_Patch const* other) const;       ///< `FindDistAdjPatch` in u.
  double FindDistAdjPatchInV(GLIB_PP_Patch const* other) const;       ///< `FindDistAdjPatch` in v.

  /// @}

 private:
  double* newComponent(int k) const;

  double m_UStartParam;
  double m_UEndParam;
  double m_VStartParam;
  double m_VEndParam;
  int m_UDegree;
  int m_VDegree;
  int m_Dim;
  std::vector<double> m_pCoeffs;
  bool m_IsRational;
};

/// The higher of two degrees; a null arc counts as 0.
int findMaxDeg(GLIB_PP_Arc const* a, GLIB_PP_Arc const* b);
