#pragma once

#include "kova/curves/KOVACurve.h"
#include "kova/surfaces/gk_surface.h"
#include "kova/surfaces/gk_surfacecallback.h"

/// The visitor that makes one iso-parametric line of a surface, as a new, interned curve.
///
/// The line is named in the parameters of the surface at which the visit begins, whatever straight or cross maps lie
/// on the way; orientations do not enter. The curve keeps the parameter that the kind of surface gives it: see
/// `curveParameter`. A blend has no iso-lines, and neither has an offset, which is reported.
class Gk_IsoParamMaster final : public Gk_SurfaceCallback3 {
 public:
  /// For the line u = `value` if `isUConstant`, else v = `value`. A surface without a definition is converted over
  /// `span`.
  Gk_IsoParamMaster(double value, bool isUConstant, Gk_Span const& span = {})
      : Gk_SurfaceCallback3(span), _value(value), _isUConstant(isUConstant) {}

  using Gk_SurfaceCallback3::doCallback;
  void doCallback(Gk_Plane3Def const& plane, bool sense) override;
  void doCallback(Gk_BSSurface3Def const& spline, bool sense) override;
  void doCallback(Gk_Ellipsoid3Def const& ellipsoid, bool sense) override;
  void doCallback(Gk_Cone3Def const& cone, bool sense) override;
  void doCallback(Gk_Torus3Def const& torus, bool sense) override;
  void doCallback(Gk_SpunSurface3Def const& spun, bool sense) override;
  void doCallback(Gk_SweptSurface3Def const& swept, bool sense) override;
  void doCallback(Gk_OffsetSurface3Def const& offset, bool sense) override;

  /// The line; the empty handle where it is a single point, or cannot be made.
  KOVACurve3DHandle const& result() const { return _result; }
  /// The parameter of `result()` at the point where the surface's other parameter is `running`.
  double curveParameter(double running) const { return _toCurve(_toRunning.invert(running)); }

 private:
  /// A line in the parameters of the visited definition.
  struct Line {
    bool isUConstant;
    double value;
  };

  /// Makes the result with the iso-lines of the visited definition, and tells which of them it is.
  template <class IsoLines>
  Line extract(IsoLines const& lines);

  double _value;
  bool _isUConstant;
  KOVACurve3DHandle _result;
  Gk_LinMap _toRunning;  ///< From the definition's parameter along the line to the surface's.
  Gk_LinMap _toCurve;    ///< From the definition's parameter along the line to the curve's.
};

/// The iso-parametric lines of a surface wrapper, as `Gk_IsoParamMaster` makes them.
///
/// The wrapper's map decides which line is meant, but is not applied to the parameter of the curve.
class Gk_IsoParametricLine {
 public:
  /// Holds on to `surface`, which must not be the empty handle.
  explicit Gk_IsoParametricLine(Gk_Surface3Handle const& surface) : _surface(surface) {}

  Gk_Surface3Handle getSurface() const { return _surface; }  ///< The surface.

  /// A new curve along which the wrapper's u is `t`; the empty handle where there is none.
  KOVACurve3DHandle isoU(double t) const { return lineAt(t, true); }
  /// A new curve along which the wrapper's v is `t`; the empty handle where there is none.
  KOVACurve3DHandle isoV(double t) const { return lineAt(t, false); }

 private:
  KOVACurve3DHandle lineAt(double t, bool isUConstant) const;

  Gk_Surface3Handle _surface;
};
