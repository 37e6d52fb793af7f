#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kova/base/KOVAPoint.h"

/// B-splines from real models, as plain arrays, with reference values from an independent kernel.
/// Tests and benchmarks assume no particular file, name or count.
namespace corpus {

/// The knots of one direction, without the outermost knot at each end.
struct Knots {
  int degree = 0;
  bool periodic = false;
  int pointCount = 0;
  std::vector<double> values;
  std::vector<int> multiplicities;

  /// All `pointCount` + `degree` + 1 knots, with the outermost ones repeating their neighbours.
  std::vector<double> flat() const;
  double low() const { return flat()[degree]; }
  double high() const { return flat()[pointCount]; }
};

/// What every record has.
struct Shape {
  std::string name;                 ///< With the file's name in front.
  std::vector<double> coordinates;  ///< Cartesian; a net in u-major order.
  std::vector<double> weights;
  double size = 0;             ///< The largest absolute coordinate.
  std::vector<double> centre;  ///< Of the box of the control points.
  double radius = 0;           ///< Half the diagonal of that box: how large the shape is, wherever it lies.

  /// What the error of a derivative is measured against.
  double scaleOf(KOVAPoint const& reference) const { return std::max(size, reference.Length()); }
};

template <int Dim>
struct CurveOf : Shape {
  struct Sample {
    double t;
    KOVAPointOf<Dim> point, d1, d2;
  };

  Knots knots;
  std::vector<Sample> samples;
};

using Curve = CurveOf<3>;

struct PCurve : CurveOf<2> {
  std::optional<int> surface;  ///< The index in `Models::surfaces` of the surface that it lies on.
  double first = 0, last = 0;  ///< The stretch that the model uses.
};

struct Surface : Shape {
  struct Sample {
    KOVAPoint2D uv;
    KOVAPoint3D point, du, dv, duu, duv, dvv;
  };

  Knots u, v;
  std::vector<Sample> samples;
};

struct Models {
  std::vector<Curve> curves;
  std::vector<PCurve> pcurves;
  std::vector<Surface> surfaces;

  bool empty() const { return curves.empty() && pcurves.empty() && surfaces.empty(); }
};

/// The records of every *.txt in the folder that `KOVA_CORPUS` names, else in ../shared/corpus beside the project;
/// read once. Empty when there is no corpus beside the project. Throws when `KOVA_CORPUS` names no folder, and when a
/// file is malformed.
Models const& models();

}  // namespace corpus
