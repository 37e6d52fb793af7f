#pragma once

#include <vector>

#include "kova/piecewise/glib_point.h"

/// A closed interval, whose ends are taken as they come.
struct GLIB_Interval {
  /// The interval [0, 0].
  GLIB_Interval() = default;
  /// The interval [`start`, `end`].
  GLIB_Interval(double start, double end) : m_Start(start), m_End(end) {}

  double m_Start = 0;  ///< The start.
  double m_End = 0;    ///< The end.
};

/// A rectangle of surface parameters.
struct GLIB_UVBox {
  /// From two corners: both starts come before both ends.
  GLIB_UVBox(double uStart, double vStart, double uEnd, double vEnd)
      : m_UInterval(uStart, uEnd), m_VInterval(vStart, vEnd) {}

  GLIB_Interval m_UInterval;  ///< The range of u.
  GLIB_Interval m_VInterval;  ///< The range of v.
};

/// A block of points of one dimension.
struct GLIB_Point_Array {
  /// `count` points at the origin.
  GLIB_Point_Array(int dim, int count);

  int m_Dim;                   ///< The number of coordinates of a point.
  int m_NumPts;                ///< The number of points.
  std::vector<double> m_pPts;  ///< Coordinate k of point i at i·`m_Dim` + k.
};

/// The Bezier control points of one arc.
struct GLIB_Bez_CntrPts {
  /// Copies `degree` + 1 points from `values`; without values, they lie at the origin.
  GLIB_Bez_CntrPts(int degree, int dim, double const* values = nullptr);

  /// Control point `i`, from 0 to the degree.
  GLIB_Point GetIthCtrlPt(int i) const;
  /// Replaces control point `i`. Returns false, and changes nothing, for a point of another dimension.
  bool SetIthCtrlPt(GLIB_Point const& point, int i);

  int m_Degree;                    ///< One less than the number of points.
  int m_Dim;                       ///< The number of coordinates of a point, a weight included.
  std::vector<double> m_pCntrPts;  ///< Coordinate k of point i at i·`m_Dim` + k.
};

/// The Bezier control points of one tensor-product patch.
///
/// Two orders are in use: the constructor of `GLIB_PP_Patch` reads the points with the u index running fastest, and
/// `GLIB_PP_Patch::GetBezCntrMat` writes them with the v index running fastest.
struct GLIB_Bez_CntrMat {
  /// Copies (`uDegree` + 1)·(`vDegree` + 1) points from `values`; without values, they lie at the origin.
  GLIB_Bez_CntrMat(int uDegree, int vDegree, int dim, double const* values = nullptr);

  int m_UDegree;                   ///< The degree in u.
  int m_VDegree;                   ///< The degree in v.
  int m_Dim;                       ///< The number of coordinates of a point, a weight included.
  std::vector<double> m_pCntrPts;  ///< The points, one after the other.
};
