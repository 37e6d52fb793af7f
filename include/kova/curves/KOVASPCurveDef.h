#pragma once

class Gk_Surface3;
class KOVACurve2D;

/// Describes a curve that lies on a surface, by the surface and a pcurve: a curve in its (u, v) plane.
///
/// The definition owns neither and holds no reference: whoever builds it keeps both alive while it is in use.
class KOVASPCurveDef3D {
 public:
  /// Without a surface and a pcurve.
  KOVASPCurveDef3D() = default;
  /// The image of `pcurve` on `surface`.
  KOVASPCurveDef3D(Gk_Surface3* surface, KOVACurve2D* pcurve) : _surface(surface), _pcurve(pcurve) {}
  virtual ~KOVASPCurveDef3D() = default;

  Gk_Surface3* GetSurface() const { return _surface; }           ///< The surface, or null.
  KOVACurve2D* GetPCurve() const { return _pcurve; }             ///< The pcurve, or null.
  void SetSurface(Gk_Surface3* surface) { _surface = surface; }  ///< Names another surface.
  void SetPCurve(KOVACurve2D* pcurve) { _pcurve = pcurve; }      ///< Names another pcurve.

 private:
  Gk_Surface3* _surface = nullptr;
  KOVACurve2D* _pcurve = nullptr;
};
