#pragma once

#include <cstdio>
#include <memory_resource>

#include "kova/base/KOVAMorph.h"
#include "kova/base/gk_linmap.h"
#include "kova/piecewise/glib_shared.h"
#include "kova/piecewise/glib_values.h"

/// One polynomial piece of a curve: a₀ + a₁·t + … + aₙ·tⁿ in the *normalised parameter* t = (u − start)/(end − start).
///
/// Operations take and give the arc's own parameter u, but derivatives are taken with respect to t. A rational arc
/// carries its weight as the last component, and is evaluated, measured, inverted and snapped in that homogeneous form:
/// nothing divides by the weight. Points handed to an arc have its dimension.
///
/// Every pointer that an operation returns, except that of `GetCoeff`, is the caller's to `delete` or `delete[]`.
class GLIB_PP_Arc {
 public:
  /// An arc of dimension 0, without coefficients.
  GLIB_PP_Arc() = default;
  /// From one array of `degree` + 1 coefficients for each component. The last array that is not null decides the
  /// dimension, and all before it must be given. Degree 0 gives a constant arc of degree 1, a negative one the origin.
  GLIB_PP_Arc(int degree, double start, double end, bool rational, double const* x, double const* y, double const* z,
              double const* w);
  /// From coefficients laid out as `GetCoeff` gives them. A degree below 1 gives a constant arc of degree 1.
  GLIB_PP_Arc(int degree, double start, double end, bool rational, int dim, double const* coeffs);
  /// With point i of `coeffs` as the coefficient aᵢ; of dimension 0 for null.
  GLIB_PP_Arc(double start, double end, bool rational, GLIB_Point_Array const* coeffs);
  /// The Bezier arc of these control points. Its coefficients lie in `memory`, which must outlive it.
  GLIB_PP_Arc(double start, double end, bool rational, GLIB_Bez_CntrPts const& bezier,
              std::pmr::memory_resource* memory = std::pmr::get_default_resource());
  /// A copy that shares nothing, not even the memory resource.
  GLIB_PP_Arc(GLIB_PP_Arc const&) = default;
  GLIB_PP_Arc& operator=(GLIB_PP_Arc const&) = delete;
  ~GLIB_PP_Arc() = default;

  /// @name Factories
  /// Each makes a new arc by the constructor with the same arguments.
  /// @{
  static GLIB_PP_Arc* Create_GLIB_PP_Arc();
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(int degree, double start, double end, bool rational, double const* x,
                                         double const* y, double const* z, double const* w);
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(int degree, double start, double end, bool rational, int dim,
                                         double const* coeffs);
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(double start, double end, bool rational, GLIB_Point_Array const* coeffs);
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(double start, double end, bool rational, GLIB_Bez_CntrPts const& bezier);
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(GLIB_PP_Arc const& other);
  /// @}

  /// @name Range
  /// @{
  double GetStartParam() const { return m_StartParam; }
  double GetEndParam() const { return m_EndParam; }
  GLIB_Interval GetInterval() const { return {m_StartParam, m_EndParam}; }
  /// The map from the normalised parameter to the arc's own.
  Gk_LinMap GetMap() const { return {m_EndParam - m_StartParam, m_StartParam}; }
  /// The normalised parameter of `u`.
  double GetNormalisedParam(double u) const { return (u - m_StartParam) / (m_EndParam - m_StartParam); }
  /// Lets the same shape start at another parameter. Returns 0.
  int SetStartParam(double start);
  /// Lets the same shape end at another parameter. Returns 0.
  int SetEndParam(double end);
  /// @}

  /// @name Coefficients
  /// @{
  int GetDegree() const { return m_Degree; }
  /// The number of components, a weight included.
  int GetDim() const { return m_Dim; }
  bool IsRational() const { return m_IsRational; }
  /// Whether no coefficient but a₀ has a component beyond the GLIB zero, so that the arc is a point.
  bool IsDegenerate() const;
  /// The arc's own coefficients: component k of aᵢ at i·`GetDim()` + k.
  double* GetCoeff() { return m_pCoeffs.data(); }
  /// The arc's own coefficients, for reading.
  double const* GetCoeff() const { return m_pCoeffs.data(); }
  /// A copy of the coefficients, with aᵢ as point i.
  GLIB_Point_Array* GetArcCoeffs() const;
  /// An array of component `k` of a₀ … aₙ. A component that the arc does not have is reported, and reads 0.
  double* Get1DimCoeff(int k) const;
  double* GetXCoeff() const { return Get1DimCoeff(0); }  ///< `Get1DimCoeff` of component 0.
  double* GetYCoeff() const { return Get1DimCoeff(1); }  ///< `Get1DimCoeff` of component 1.
  double* GetZCoeff() const { return Get1DimCoeff(2); }  ///< `Get1DimCoeff` of component 2.
  double* GetWCoeff() const { return Get1DimCoeff(3); }  ///< `Get1DimCoeff` of component 3.
  /// Replaces a₀, which moves the whole arc. Returns 0, or 1 without a change when `dim` is not the arc's.
  int SetStartCoeff(int dim, double const* values);
  /// Replaces a₀ by `point`. Returns 0, or 1 without a change for null or a point of another dimension.
  int SetStartCoeff(GLIB_Point const* point);
  /// @}

  /// @name Evaluation
  /// @{
  /// The point at `u`, which may lie outside the range.
  GLIB_Point Eval(double u) const;
  /// Writes the derivatives of orders 1 to `order` into as many points, which must have the arc's dimension already.
  /// A `u` outside the range by the GLIB tolerance is reported. So is an order above the degree, which gives false.
  bool EvalDeriv(double u, int order, GLIB_Point* derivatives) const;
  /// @}

  /// @name Conversion
  /// @{
  /// The Bezier control points, elevated to `degree` if that is above the arc's.
  GLIB_Bez_CntrPts* GetBezCntrPts(int degree) const;
  /// The Bezier control points of the part from `a` to `b`. A part that lies wholly beyond the end, and is no longer
  /// than the arc, is first moved back by whole arc lengths; a bound that is then outside the range is reported.
  GLIB_Bez_CntrPts* GetBezCntrPts(double a, double b, int degree) const;
  /// The part from `a` to `b`, whose range is made of the *normalised* parameters of `a` and `b`.
  GLIB_PP_Arc* MakePPArc(double a, double b) const;
  /// @}

  /// @name Edits
  /// @{
  /// Reverses the direction, so that new(−u) = old(u). Returns 0.
  int Reverse();
  /// Negates component 0, which mirrors u for an arc in a surface's parameter space. Returns 0.
  int ReverseU();
  /// Takes the coefficients as those of a polynomial in u, and rewrites them for the normalised parameter. Returns 0.
  int reparameterize();
  /// Transforms the arc. With fewer than three coordinates, the leading rows and columns of the morph are used.
  void apply(KOVAMorph3D const& morph);
  /// Moves the end onto `target` and keeps the start. A 3D arc of degree 2 or more stays as it is when the target lies
  /// behind its end, more than about 97° off the tangent and farther than `FuzzSnap`. Returns true either way.
  bool SnapEndTo(GLIB_Point const& target);
  /// Moves the start onto `target` and keeps the end. Returns true.
  bool SnapStartTo(GLIB_Point const& target);
  /// Bends the arc through `target`, at the parameter of its foot; the ends may move. Returns true, and never writes
  /// the second argument.
  bool SnapTo(GLIB_Point const& target, double* = nullptr);
  /// @}

  /// @name Inversion
  /// @{
  /// A parameter near the foot of `target`, from a coarse polyline. It may lie outside the range.
  double GuessParam(GLIB_Point const& target) const;
  /// The parameter, within the range, of a local foot of `target` after at most ten Newton steps from `guess`.
  /// `foot`, unless null, receives the point there.
  double Invert(GLIB_Point const& target, double guess, GLIB_Point* foot) const;
  /// `Invert` from `GuessParam`.
  double Invert(GLIB_Point const& target, GLIB_Point* foot = nullptr) const;
  /// The parameter at which component `k` comes locally nearest to `value`.
  double InvertForValue(int k, double value) const;
  /// The same, searched from `guess`.
  double InvertForValue(int k, double value, double guess) const;
  /// @}

  /// @name Measures
  /// @{
  /// The integral of y dx from `a` to `b`, where x and y are the components 0 and 1.
  double GetUArea(double a, double b) const;
  /// An array of one interval for each component, which together enclose the arc.
  GLIB_Interval* FindBound() const;
  /// The same for the part from `a` to `b`.
  GLIB_Interval* FindBound(double a, double b) const;
  /// An array of six bounds: low and high x, low and high y, low and high z. Those of missing components are 0.
  double* GetVol() const;
  /// The length of the inscribed polyline of `segments` equal parameter steps.
  double Length(int segments) const;
  /// The length of an inscribed polyline, refined until it grows by at most 0.01 %, or ten times.
  double FindCurvedLength() const;
  /// @}

  /// Writes the fields, the end points and the end derivatives as labelled text.
  void dump(KOVAStreamFormatter& out) const;
  /// Writes the points of a polyline of `segments` steps to `file`, or for null appends them to "glib_pp_arc.txt".
  void dump(int segments, FILE* file) const;

 private:
  double m_StartParam = 0;
  double m_EndParam = 0;
  int m_Degree = 0;
  int m_Dim = 0;
  std::pmr::vector<double> m_pCoeffs;
  bool m_IsRational = false;
};

/// By how many percent of `reference` the `value` differs from it.
double findErrorDevPerc(double reference, double value);
/// The number of samples with which to begin measuring a polynomial: twice its degree, and at least 5.
int findSampleSize(int degree);
