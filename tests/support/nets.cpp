/*
 * Builds knot partitions from break values, and control nets over them, one row for each step
 * along u.
 */
#include "support/nets.h"

Gk_Partition clamped(int degree, std::vector<double> const& values) {
  std::vector<Gk_BreakPt> breaks;
  for (double const value : values) breaks.emplace_back(value, 1);
  // A clamped end has the multiplicity of the degree. `values` must not be empty, as both its ends
  // are used.
  breaks.front().multiplicity = breaks.back().multiplicity = degree;
  return {degree, breaks, Gk_Def::FuzzKnot};
}

Gk_Partition even(int degree, int spanCount) {
  std::vector<double> values;
  for (int i = 0; i <= spanCount; ++i) values.push_back(static_cast<double>(i) / spanCount);
  return clamped(degree, values);
}

KOVABSplineNetDef3D netOf(Gk_Partition const& u, Gk_Partition const& v,
                          std::function<KOVAPoint3D(double, double)> const& shape,
                          std::function<double(double, double)> const& weight) {
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < u.pointCount(); ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < v.pointCount(); ++j) {
      // Steps go by index, not by knots: five points give 0, 0.25, 0.5, 0.75 and 1. The 1.0 keeps
      // the division from truncating.
      double const s = i / (u.pointCount() - 1.0);
      double const t = j / (v.pointCount() - 1.0);
      row.add({shape(s, t), weight(s, t), true});
    }
    rows.add(row);
  }
  return {u, v, rows, false, false};
}

KOVABSplineNetDef3D netOfRows(Gk_Partition const& u, Gk_Partition const& v,
                              std::vector<std::vector<KOVAPoint3D>> const& points, bool isVPeriodic, bool isUPeriodic) {
  KOVAPolygonNetWeight3D rows;
  for (auto const& line : points) {
    KOVAPolygonWeight3D row;
    for (KOVAPoint3D const& point : line) row.add({point, 1, true});
    rows.add(row);
  }
  // The definition takes the flag of u first, against the order of the parameters here.
  return {u, v, rows, isUPeriodic, isVPeriodic};
}
