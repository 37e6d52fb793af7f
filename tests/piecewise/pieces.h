#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <stdlib.h>

#include "kova/piecewise/glib_pp_crv.h"

#include "support/numbers.h"

/// @file
/// Short ways to write down and to compare the points, arcs and curves of the piecewise layer.

inline GLIB_Point pointOf(std::vector<double> const& coordinates) {
  return {static_cast<int>(coordinates.size()), coordinates.data()};
}

inline std::ostream& operator<<(std::ostream& stream, GLIB_Point const& point) {
  return stream << testing::PrintToString(std::vector(point.GetCoords().begin(), point.GetCoords().end()));
}

/// Matches a point of the dimension of `expected` that lies within `tolerance` of it.
inline testing::Matcher<GLIB_Point const&> LiesAt(GLIB_Point const& expected, double tolerance = 1e-12) {
  auto const distance = [expected](GLIB_Point const& point) {
    return point.GetDim() == expected.GetDim() ? (point - expected).Length() : infinity;
  };
  return testing::ResultOf("distance from " + testing::PrintToString(expected), distance, testing::Le(tolerance));
}

using Coordinates = std::vector<std::vector<double>>;

/// The arc over [`start`, `end`] with these Bezier points.
inline GLIB_PP_Arc bezierArc(Coordinates const& points, double start = 0, double end = 1, bool rational = false) {
  GLIB_Bez_CntrPts bezier(static_cast<int>(points.size()) - 1, static_cast<int>(points.front().size()));
  for (int i = 0; i <= bezier.m_Degree; ++i) bezier.SetIthCtrlPt(pointOf(points[i]), i);
  return {start, end, rational, bezier};
}

/// The curve of copies of these arcs. A default arc stands for an empty slot.
inline GLIB_PP_Crv curveOf(std::vector<GLIB_PP_Arc> const& arcs) {
  std::vector<GLIB_PP_Arc*> slots;
  for (GLIB_PP_Arc const& arc : arcs) slots.push_back(arc.GetDim() > 0 ? new GLIB_PP_Arc(arc) : nullptr);
  return {static_cast<int>(slots.size()), slots.data(), 3};
}

/// The polyline that has point i at the parameter i.
inline GLIB_PP_Crv polylineOf(Coordinates const& points) {
  std::vector<GLIB_PP_Arc> arcs;
  for (int i = 1; i < std::ssize(points); ++i) arcs.push_back(bezierArc({points[i - 1], points[i]}, i - 1, i));
  return curveOf(arcs);
}

/// The first `count` entries of an array that an operation handed over, which is released.
template <class T>
std::vector<T> takeArray(T* array, int count) {
  std::unique_ptr<T[]> const owner(array);
  return {array, array + count};
}

/// Makes a new, empty folder the current directory for as long as it lives.
class ScratchDirectory {
 public:
  ScratchDirectory() { std::filesystem::current_path(mkdtemp(_path.data())); }
  ScratchDirectory(ScratchDirectory const&) = delete;
  ScratchDirectory& operator=(ScratchDirectory const&) = delete;
  ~ScratchDirectory() {
    std::filesystem::current_path(_previous);
    std::filesystem::remove_all(_path);
  }

  /// The text of a file in it.
  std::string textOf(std::string const& name) const {
    std::ostringstream text;
    text << std::ifstream(_path + "/" + name).rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path _previous = std::filesystem::current_path();
  std::string _path = (std::filesystem::temp_directory_path() / "kova-XXXXXX").string();
};

/// Sets the GLIB tolerance for as long as it lives.
struct ScopedTolerance {
  explicit ScopedTolerance(double tolerance) { GLIB_Shared::SetTol(tolerance); }
  ScopedTolerance(ScopedTolerance const&) = delete;
  ScopedTolerance& operator=(ScopedTolerance const&) = delete;
  ~ScopedTolerance() { GLIB_Shared::ResetTol(); }
};
