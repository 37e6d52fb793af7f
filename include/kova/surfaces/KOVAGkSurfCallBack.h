#pragma once

#include <variant>

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_surfacecallback.h"
#include "kova/surfaces/kinds/KOVAConstRadiusRBBlend.h"
#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/kinds/gk_ellipsoid.h"
#include "kova/surfaces/kinds/gk_plane.h"
#include "kova/surfaces/kinds/gk_spunsurface.h"
#include "kova/surfaces/kinds/gk_sweptsurface.h"
#include "kova/surfaces/kinds/gk_torus.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

/// Reads the definition of a surface without knowing its class: a visitor that keeps a copy of the last one shown.
///
/// The copy is in the definition's own parameters and orientation; `map()` and `sense()` relate them to the visited
/// surface's. A net is copied deeply, while curves and surfaces that a definition refers to stay the same objects.
/// Each reader gives null unless the copy is of its kind, and its pointer lasts until the next visit.
class KOVAGkSurfCallBack final : public Gk_SurfaceCallback3 {
 public:
  void doCallback(Gk_Plane3Def const& plane, bool sense) override { keep(plane, sense); }
  void doCallback(Gk_BSSurface3Def const& spline, bool sense) override { keep(spline.net().Copy(), sense); }
  void doCallback(Gk_Ellipsoid3Def const& ellipsoid, bool sense) override { keep(ellipsoid, sense); }
  void doCallback(Gk_Cone3Def const& cone, bool sense) override { keep(cone, sense); }
  void doCallback(Gk_Torus3Def const& torus, bool sense) override { keep(torus, sense); }
  void doCallback(Gk_SpunSurface3Def const& spun, bool sense) override { keep(spun, sense); }
  void doCallback(Gk_SweptSurface3Def const& swept, bool sense) override { keep(swept, sense); }
  void doCallback(Gk_OffsetSurface3Def const& offset, bool sense) override { keep(offset, sense); }
  void doCallback(KOVAConstRadiusRBBlendDef const& blend, bool sense) override { keep(blend, sense); }

  /// The copy, if it is a `Definition`.
  template <class Definition>
  Definition const* get() const {
    return std::get_if<Definition>(&_copy);
  }

  Gk_Plane3Def const* getPlaneDef() const { return get<Gk_Plane3Def>(); }  ///< The copy of a plane.
  /// The copy of a B-spline surface's net.
  KOVABSplineNetDef3D const* getBSSurfaceDef() const { return get<KOVABSplineNetDef3D>(); }
  /// The copy of an ellipsoid.
  Gk_Ellipsoid3Def const* getEllipsoidDef() const { return get<Gk_Ellipsoid3Def>(); }
  Gk_Cone3Def const* getConeDef() const { return get<Gk_Cone3Def>(); }     ///< The copy of a cone or a cylinder.
  Gk_Torus3Def const* getTorusDef() const { return get<Gk_Torus3Def>(); }  ///< The copy of a torus.
  /// The copy of a surface of revolution.
  Gk_SpunSurface3Def const* getSpunSurfaceDef() const { return get<Gk_SpunSurface3Def>(); }
  /// The copy of an extrusion.
  Gk_SweptSurface3Def const* getSweptSurfaceDef() const { return get<Gk_SweptSurface3Def>(); }
  /// The copy of an offset surface.
  Gk_OffsetSurface3Def const* getOffsetSurfaceDef() const { return get<Gk_OffsetSurface3Def>(); }
  /// The copy of a blend.
  KOVAConstRadiusRBBlendDef const* getConstRadiusRBBlendDef() const { return get<KOVAConstRadiusRBBlendDef>(); }

 private:
  // The argument is a copy already, since the present copy may be what keeps the visited surface alive.
  template <class Definition>
  void keep(Definition definition, bool sense) {
    _copy.emplace<Definition>(definition);
    _sense = _sense == sense;
  }

  std::variant<std::monostate, Gk_Plane3Def, KOVABSplineNetDef3D, Gk_Ellipsoid3Def, Gk_Cone3Def, Gk_Torus3Def,
               Gk_SpunSurface3Def, Gk_SweptSurface3Def, Gk_OffsetSurface3Def, KOVAConstRadiusRBBlendDef>
      _copy;
};
