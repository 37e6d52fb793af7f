#pragma once

#include <vector>

#include "kova/foundation/KOVABSplineNetDef3D.h"

/// A B-spline surface as plain arrays, with knot removal: the bridge from a piecewise surface back to a definition.
///
/// The conventions of `GLIB_BS_Crv` hold in each direction. A copy of a knot goes only if it can go from every row, or
/// every column, with a deviation *below* the GLIB tolerance, and a knot may vanish altogether.
class GLIB_BS_Surf {
 public:
  /// Copies a grid of points of `dim` values in u-major order, and the distinct knots of each direction with their
  /// multiplicities.
  GLIB_BS_Surf(int uDegree, int vDegree, int numUCtrlPts, int numVCtrlPts, int dim, bool rational,
               double const* ctrlPts, int numUKnots, int numVKnots, int const* uMult, int const* vMult,
               double const* uKnots, double const* vKnots, bool uClosed, bool vClosed, bool uPeriodic, bool vPeriodic);
  GLIB_BS_Surf(GLIB_BS_Surf const&) = default;
  GLIB_BS_Surf& operator=(GLIB_BS_Surf const&) = default;
  virtual ~GLIB_BS_Surf() = default;

  double* GetUKnotVector(bool complete) const;  ///< `GLIB_BS_Crv::GetKnotVector` in u.
  double* GetVKnotVector(bool complete) const;  ///< `GLIB_BS_Crv::GetKnotVector` in v.

  /// `GLIB_BS_Crv::RemoveCurveKnot` for all columns of a grid in plain arrays, which loses `removed` rows.
  static int RemoveSurfUKnot(int dim, int numUCtrlPts, int numVCtrlPts, int uDegree, double* knots, double* ctrlPts,
                             double u, int r, int num, int s, int* removed);
  /// The same for all rows, which are packed to their new length.
  static int RemoveSurfVKnot(int dim, int numUCtrlPts, int numVCtrlPts, int vDegree, double* knots, double* ctrlPts,
                             double v, int r, int num, int s, int* removed);
  void RemoveIthUKnotJtimes(int i, int j);  ///< `GLIB_BS_Crv::RemoveIthKnotJtimes` in u.
  void RemoveIthVKnotJtimes(int i, int j);  ///< `GLIB_BS_Crv::RemoveIthKnotJtimes` in v.
  /// Removes as many copies of each interior u knot as possible. The knot after one that vanished is passed over.
  void RemoveAllExtraUKnots();
  /// The same in v.
  void RemoveAllExtraVKnots();
  /// `RemoveAllExtraUKnots`, then `RemoveAllExtraVKnots`.
  void RemoveAllExtraKnots();

  /// The definition, whose partitions have the tolerance `knotTol`. A closed direction is flagged periodic. The points
  /// must have three values, and a fourth if the record is rational.
  KOVABSplineNetDef3D GetGkBsSurf(double knotTol) const;

  int m_UDegree;                   ///< The degree in u.
  int m_VDegree;                   ///< The degree in v.
  int m_NumUCtrlPts;               ///< The number of rows.
  int m_NumVCtrlPts;               ///< The number of points in a row.
  int m_Dim;                       ///< The number of values of a point, a weight included.
  bool m_IsRational;               ///< Whether the last value of each point is a weight.
  std::vector<double> m_pCtrlPts;  ///< Point (i, j) from (i·`m_NumVCtrlPts` + j)·`m_Dim` on.
  int m_NumUKnots;                 ///< The number of distinct u knots.
  int m_NumVKnots;                 ///< The number of distinct v knots.
  std::vector<int> m_pUKnotMult;   ///< The multiplicity of each distinct u knot.
  std::vector<int> m_pVKnotMult;   ///< The multiplicity of each distinct v knot.
  std::vector<double> m_pUKnots;   ///< The distinct u knots, increasing.
  std::vector<double> m_pVKnots;   ///< The distinct v knots, increasing.
  bool m_IsUClosed;                ///< Whether the surface is closed in u.
  bool m_IsVClosed;                ///< Whether it is closed in v.
  bool m_IsUPeriodic;              ///< Whether it is periodic in u.
  bool m_IsVPeriodic;              ///< Whether it is periodic in v.
};
