#pragma once

#include "kova/base/KOVAPoint.h"
#include "kova/foundation/gk_bilinmap.h"

/// A degenerate edge of a surface: a parameter line, with u or v constant, all of which gives one point.
class Gk_SurfacePole {
 public:
  /// Zero points: a record for `Gk_SpunSurface3::fetchPole` to fill.
  Gk_SurfacePole() = default;
  /// The line from `start` to `end` gives `pole`. It runs along u when their u differ by more than `FuzzSnap`; a line
  /// along neither axis is reported.
  Gk_SurfacePole(KOVAPoint3D const& pole, KOVAPoint2D const& start, KOVAPoint2D const& end);

  KOVAPoint3D const& pole() const { return _pole; }    ///< The point.
  KOVAPoint2D const& start() const { return _start; }  ///< One end of the line, not always the lower one.
  KOVAPoint2D const& end() const { return _end; }      ///< The other end.
  bool isAlongU() const { return _isAlongU; }          ///< Whether v is the constant parameter.

  /// Whether `uv` lies on the line, within the u and the v `tolerance`.
  bool isElement(KOVAPoint2D const& uv, KOVAPoint2D const& tolerance) const;
  /// Re-expresses the line in the parameters to which the straight or cross `map` leads.
  void apply(Gk_BiLinMap const& map);

 private:
  KOVAPoint3D _pole;
  KOVAPoint2D _start;
  KOVAPoint2D _end;
  bool _isAlongU = false;
};
