#pragma once

#include <vector>

#include "kova/foundation/KOVABSplineDef.h"

/// A B-spline curve as plain arrays, with knot removal: the bridge from a piecewise curve back to a definition.
///
/// A rational record is homogeneous: it holds the weighted coordinates and then the weight. The end multiplicities may
/// count the outermost knots (degree + 1 at a clamped end) or leave both out, as those of a `Gk_Partition` do.
///
/// A copy of a knot is removed when no control value has to be off by more than the GLIB tolerance for it. That bound
/// holds for each removal, not for their sum. Only clamped records lose knots.
class GLIB_BS_Crv {
 public:
  /// Copies `numCtrlPts` points of `dim` values, and `numKnots` distinct knots with their multiplicities.
  GLIB_BS_Crv(int degree, int numCtrlPts, int dim, bool rational, int numKnots, double const* ctrlPts, int const* mult,
              double const* knots, bool closed, bool periodic);
  /// The record of a plane curve, with the multiplicities of its partition. An empty definition is reported.
  explicit GLIB_BS_Crv(KOVABSplineDef2D const& spline);
  /// The record of a space curve, with the multiplicities of its partition. An empty definition is reported.
  explicit GLIB_BS_Crv(KOVABSplineDef3D const& spline);

  /// Whether the last value of each point is a weight.
  bool IsRational() const { return m_IsRational; }
  /// A new array, the caller's to `delete[]`, of every knot as often as its multiplicity says. With `complete`, an end
  /// whose multiplicity is not degree + 1 gets one more copy.
  double* GetKnotVector(bool complete) const;

  /// Removes up to `num` copies of the interior knot `u`, whose `s` copies end at `knots[r]`, from a curve in plain
  /// arrays with all its `numCtrlPts` + `degree` + 1 knots. Both arrays are closed up in place, and `removed` receives
  /// the number of copies that went. Returns 0.
  static int RemoveCurveKnot(int dim, int numCtrlPts, int degree, double* knots, double* ctrlPts, double u, int r,
                             int num, int s, int* removed);
  /// Removes up to `j` copies of the distinct knot `i`. An end knot, or more copies than there are, is reported.
  void RemoveIthKnotJtimes(int i, int j);
  /// Removes as many copies of each interior knot as possible, but for one. Takes linear time.
  void RemoveAllExtraKnots();

  /// The definition of a record in the plane, flagged periodic if the record is closed or periodic. A record of another
  /// dimension is reported, and gives the empty definition if its points lack values.
  KOVABSplineDef2D GetGkBs2() const;
  /// The same for a record in space.
  KOVABSplineDef3D GetGkBs3() const;

  int m_Degree;                    ///< The degree.
  int m_NumCtrlPts;                ///< The number of control points.
  int m_Dim;                       ///< The number of values of a point, a weight included.
  int m_NumKnots;                  ///< The number of distinct knots.
  std::vector<int> m_pKnotMult;    ///< The multiplicity of each distinct knot.
  std::vector<double> m_pCtrlPts;  ///< Value k of point i at i·`m_Dim` + k.
  std::vector<double> m_pKnots;    ///< The distinct knots, increasing.
  bool m_IsClosed;                 ///< Whether the ends meet.
  bool m_IsPeriodic;               ///< Whether they meet smoothly.
  bool m_IsRational;               ///< Whether the last value of each point is a weight.
};
