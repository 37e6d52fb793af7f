#pragma once

#include <utility>

#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_plane.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"
#include "kova/surfaces/kinds/gk_sweptsurface.h"
#include "kova/surfaces/kinds/gk_torus.h"

/// @file
/// The iso-parametric lines of the surfaces that are given by a formula.
///
/// `isoU(t)` is the curve along which u = t, and `isoV(t)` the one along which v = t, for any t. Every call makes a
/// new, exact curve that shares nothing with the surface. Its parameter is the surface's other one, except where said.

/// The iso-lines of a plane. Their directions are its axes, so they have its parameters once they are interned.
class Gk_PlaneIsoParamLine {
 public:
  /// Holds on to `plane`.
  explicit Gk_PlaneIsoParamLine(Gk_Plane3Handle plane) : _plane(std::move(plane)) {}

  KOVALine3DHandle isoU(double t) const;  ///< The line along V.
  KOVALine3DHandle isoV(double t) const;  ///< The line along U.

 private:
  Gk_Plane3Handle _plane;
};

/// The iso-lines of a cone or a cylinder.
class Gk_ConeIsoParamLine {
 public:
  /// Holds on to `cone`.
  explicit Gk_ConeIsoParamLine(Gk_Cone3Handle cone) : _cone(std::move(cone)) {}

  /// The section; the empty handle at the apex, where a radius is 0 within `FuzzReal`.
  KOVAEllipse3DHandle isoU(double t) const;
  /// The ruling, by arc length from the base.
  KOVALine3DHandle isoV(double t) const;
  /// The map from u to the parameter of `isoV(t)`.
  Gk_LinMap rulingMap(double t) const;

 private:
  Gk_Cone3Handle _cone;
};

/// The iso-lines of an ellipsoid. Each starts at an end of its longer axis, which may shift its angle by π/2.
class Gk_EllipsoidIsoParamLine {
 public:
  /// Holds on to `ellipsoid`.
  explicit Gk_EllipsoidIsoParamLine(Gk_Ellipsoid3Handle ellipsoid) : _ellipsoid(std::move(ellipsoid)) {}

  /// The whole ellipse through both poles that holds the meridian.
  KOVAEllipse3DHandle isoU(double t) const;
  /// The parallel; the empty handle at a pole, where a radius is 0 within `FuzzReal`.
  KOVAEllipse3DHandle isoV(double t) const;
  /// The map from v to the angle of `isoU(t)`: it adds π/2 where the polar axis is the longer one.
  Gk_LinMap meridianMap(double t) const;
  /// The map from u to the angle of `isoV(t)`: it subtracts π/2 where the axis along Y is the longer one.
  Gk_LinMap parallelMap(double t) const;

 private:
  Gk_Ellipsoid3Handle _ellipsoid;
};

/// The iso-lines of a torus. There always is one.
class Gk_TorusIsoParamLine {
 public:
  /// Holds on to `torus`.
  explicit Gk_TorusIsoParamLine(Gk_Torus3Handle torus) : _torus(std::move(torus)) {}

  KOVAEllipse3DHandle isoU(double t) const;  ///< The section of the tube.
  KOVAEllipse3DHandle isoV(double t) const;  ///< The parallel, whose radii are 0 where the tube meets the axis.

 private:
  Gk_Torus3Handle _torus;
};

/// The iso-lines of a surface of revolution.
class Gk_SpunSurfaceIsoParamLine {
 public:
  /// Holds on to `spun`.
  explicit Gk_SpunSurfaceIsoParamLine(Gk_SpunSurface3Handle spun) : _spun(std::move(spun)) {}

  /// The circle of latitude; the empty handle where the profile is nearer to the axis than `FuzzPos`.
  KOVAEllipse3DHandle isoU(double t) const;
  /// The turned profile, interned; the empty handle when `Gk_CurveTranslator` cannot copy it.
  KOVACurve3DHandle isoV(double t) const;

 private:
  Gk_SpunSurface3Handle _spun;
};

/// The iso-lines of a surface of extrusion.
class Gk_SweptSurfaceIsoParamLine {
 public:
  /// Holds on to `swept`.
  explicit Gk_SweptSurfaceIsoParamLine(Gk_SweptSurface3Handle swept) : _swept(std::move(swept)) {}

  /// The ruling, by arc length from the swept curve.
  KOVALine3DHandle isoU(double t) const;
  /// The moved curve, interned; the empty handle when `Gk_CurveTranslator` cannot copy it.
  KOVACurve3DHandle isoV(double t) const;
  /// The map from v to the parameter of every `isoU`.
  Gk_LinMap rulingMap() const { return {_swept->direction().Length(), 0}; }

 private:
  Gk_SweptSurface3Handle _swept;
};
