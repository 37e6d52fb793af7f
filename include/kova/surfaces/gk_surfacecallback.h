#pragma once

#include "kova/surfaces/gk_basesurface.h"

class Gk_BSSurface3Def;
class Gk_Cone3Def;
class Gk_Ellipsoid3Def;
class Gk_OffsetSurface3Def;
class Gk_Plane3Def;
class Gk_SpunSurface3Def;
class Gk_SweptSurface3Def;
class Gk_Torus3Def;
class KOVAConstRadiusRBBlendDef;

/// A visitor of surfaces: a surface's `traverse` calls the `doCallback` for its kind of definition.
///
/// The visitor carries what a definition alone does not tell. Every wrapper on the way adds its map and orientation
/// for good, so a visitor serves one visit, unless they are meant to accumulate.
class Gk_SurfaceCallback3 {
 public:
  virtual ~Gk_SurfaceCallback3() = default;

  /// @name One operation for each kind
  /// `sense` tells whether the surface has the orientation of its definition. Every kind of this library passes true;
  /// the orientation of wrappers travels in `sense()`.
  /// @{
  virtual void doCallback(Gk_Plane3Def const& plane, bool sense) = 0;           ///< Visits a plane.
  virtual void doCallback(Gk_BSSurface3Def const& spline, bool sense) = 0;      ///< Visits a B-spline surface.
  virtual void doCallback(Gk_Ellipsoid3Def const& ellipsoid, bool sense) = 0;   ///< Visits an ellipsoid.
  virtual void doCallback(Gk_Cone3Def const& cone, bool sense) = 0;             ///< Visits a cone or a cylinder.
  virtual void doCallback(Gk_Torus3Def const& torus, bool sense) = 0;           ///< Visits a torus.
  virtual void doCallback(Gk_SpunSurface3Def const& spun, bool sense) = 0;      ///< Visits a surface of revolution.
  virtual void doCallback(Gk_SweptSurface3Def const& swept, bool sense) = 0;    ///< Visits an extrusion.
  virtual void doCallback(Gk_OffsetSurface3Def const& offset, bool sense) = 0;  ///< Visits an offset surface.
  virtual void doCallback(KOVAConstRadiusRBBlendDef const& blend, bool sense);  ///< Does nothing by default.
  /// @}

  /// For a surface without a definition: converts it over `span()` and visits the net as a B-spline surface. The
  /// net's rectangle becomes `span()`. Does nothing for null.
  virtual void doDefaultCallback(Gk_BaseSurface3 const* surface);

  /// What a wrapper calls before it hands the visitor on: `map()` becomes `map()` after `wrapperMap`, and `sense()`
  /// turns unless the wrapper is `forward`.
  void enterWrapper(Gk_BiLinMap const& wrapperMap, bool forward);

  /// The map from the parameters of the visited definition to those of the surface at which the visit began.
  Gk_BiLinMap const& map() const { return _map; }
  /// Whether an even number of reversed wrappers lay on the way.
  bool sense() const { return _sense; }
  /// The rectangle asked for, in the parameters of the surface at which the visit began.
  Gk_Span const& span() const { return _span; }
  /// The tolerance, for visitors that approximate.
  double tolerance() const { return _tolerance; }
  /// The transformation, for visitors that transform what they build.
  KOVAMorph3D const& morph() const { return _morph; }
  /// The record of the last conversion, or the empty handle.
  Gk_SurfApproxInfoHandle const& approxInfo() const { return _approxInfo; }

 protected:
  /// A visitor with the identity map, the sense true and no record.
  explicit Gk_SurfaceCallback3(Gk_Span const& span = {}, double tolerance = 0, KOVAMorph3D const& morph = {})
      : _morph(morph), _span(span), _tolerance(tolerance) {}

  KOVAMorph3D _morph;                   ///< See `morph()`.
  Gk_BiLinMap _map;                     ///< See `map()`.
  Gk_Span _span;                        ///< See `span()`.
  double _tolerance;                    ///< See `tolerance()`.
  Gk_SurfApproxInfoHandle _approxInfo;  ///< See `approxInfo()`.
  bool _sense = true;                   ///< See `sense()`.
};

/// The visitor that notes the kind of the visited definition in `type()`. To it a cylinder is a cone.
class Gk_SurfaceType3Callback final : public Gk_SurfaceType3, public Gk_SurfaceCallback3 {
 public:
  /// Starts with the code `Other`.
  Gk_SurfaceType3Callback() : Gk_SurfaceCallback3({}, -1) {}

  void doCallback(Gk_Plane3Def const&, bool) override { _type = Plane; }
  void doCallback(Gk_BSSurface3Def const&, bool) override { _type = BSpline; }
  void doCallback(Gk_Ellipsoid3Def const&, bool) override { _type = Ellipsoid; }
  void doCallback(Gk_Cone3Def const&, bool) override { _type = Cone; }
  void doCallback(Gk_Torus3Def const&, bool) override { _type = Torus; }
  void doCallback(Gk_SpunSurface3Def const&, bool) override { _type = Spun; }
  void doCallback(Gk_SweptSurface3Def const&, bool) override { _type = Swept; }
  void doCallback(Gk_OffsetSurface3Def const&, bool) override { _type = Offset; }
  void doCallback(KOVAConstRadiusRBBlendDef const&, bool) override { _type = Blend; }
  void doDefaultCallback(Gk_BaseSurface3 const*) override { _type = Other; }
};
