/*
 * Finds the curve along which one surface parameter is constant. Traversing the surface calls the
 * handler for its kind, which builds a source of lines and passes it to `extract`. That translates
 * the wanted value from outer to own parameters and stores the curve. `_toRunning` and `_toCurve`
 * then relate positions on the curve to the outer parameters.
 */
#include "kova/surfaces/isolines/gk_isoparametricline.h"

#include "kova/base/gk_errmgr.h"
#include "kova/surfaces/isolines/gk_bsurfisoparamline.h"
#include "kova/surfaces/isolines/gk_isoparamlines.h"

#include "surfaces/surface_from.h"

using kova::surfaceFrom;

namespace {

KOVACurve3DHandle interned(KOVACurve3DHandle const& curve) { return curve; }

template <class Curve>
KOVACurve3DHandle interned(KOVAHandle<Curve> const& curve) {
  return KOVACurve3D::Create(curve, nullptr);
}

}  // namespace

template <class IsoLines>
Gk_IsoParamMaster::Line Gk_IsoParamMaster::extract(IsoLines const& lines) {
  Gk_LinMapExt const& constantRow = _isUConstant ? _map.uRow : _map.vRow;
  Gk_LinMapExt const& runningRow = _isUConstant ? _map.vRow : _map.uRow;
  // With a crossing map the outer u depends on the surface's own v. For outer u = 2v + 1, a
  // request for u = 5 becomes the own line v = 2.
  bool const isOwnUConstant = _isUConstant != _map.isCross();
  double const value = (isOwnUConstant ? constantRow.getUMap() : constantRow.getVMap()).invert(_value);

  _result = isOwnUConstant ? interned(lines.isoU(value)) : interned(lines.isoV(value));
  _toRunning = isOwnUConstant ? runningRow.getVMap() : runningRow.getUMap();
  // Reset for each line, so a handler whose curve has a parameter of its own must set the map
  // after this call.
  _toCurve = {};
  return {isOwnUConstant, value};
}

void Gk_IsoParamMaster::doCallback(Gk_Plane3Def const& plane, bool) {
  extract(Gk_PlaneIsoParamLine(surfaceFrom(plane)));
}

void Gk_IsoParamMaster::doCallback(Gk_BSSurface3Def const& spline, bool) {
  extract(Gk_BSurfIsoParamline(spline.net()));
}

void Gk_IsoParamMaster::doCallback(Gk_Ellipsoid3Def const& ellipsoid, bool) {
  Gk_EllipsoidIsoParamLine const lines(surfaceFrom(ellipsoid));
  Line const line = extract(lines);
  _toCurve = line.isUConstant ? lines.meridianMap(line.value) : lines.parallelMap(line.value);
}

void Gk_IsoParamMaster::doCallback(Gk_Cone3Def const& cone, bool) {
  Gk_ConeIsoParamLine const lines(surfaceFrom(cone));
  Line const line = extract(lines);
  // Only the straight lines are measured by length; the ellipses keep the surface's angle.
  if (!line.isUConstant) _toCurve = lines.rulingMap(line.value);
}

void Gk_IsoParamMaster::doCallback(Gk_Torus3Def const& torus, bool) {
  extract(Gk_TorusIsoParamLine(surfaceFrom(torus)));
}

void Gk_IsoParamMaster::doCallback(Gk_SpunSurface3Def const& spun, bool) {
  extract(Gk_SpunSurfaceIsoParamLine(surfaceFrom(spun)));
}

void Gk_IsoParamMaster::doCallback(Gk_SweptSurface3Def const& swept, bool) {
  Gk_SweptSurfaceIsoParamLine const lines(surfaceFrom(swept));
  // Here the straight lines are those of constant u, and one map serves them all.
  if (extract(lines).isUConstant) _toCurve = lines.rulingMap();
}

void Gk_IsoParamMaster::doCallback(Gk_OffsetSurface3Def const&, bool) { KOVA_CHECK(false); }

KOVACurve3DHandle Gk_IsoParametricLine::lineAt(double t, bool isUConstant) const {
  Gk_IsoParamMaster master(t, isUConstant);
  _surface->traverse(&master);
  return master.result();
}
