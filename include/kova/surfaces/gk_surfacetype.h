#pragma once

/// The codes of the surface kinds, and a holder of one of them.
class Gk_SurfaceType3 {
 public:
  /// What `Gk_BaseSurface3::GetGkSurfaceType3` answers. No surface answers 4.
  enum Code : int {
    Other = 0,      ///< A surface without a definition, such as the stereographic sphere.
    Plane = 1,      ///< A plane.
    Cylinder = 2,   ///< A cone whose definition counts as a cylinder.
    Cone = 3,       ///< Any other cone.
    Ellipsoid = 5,  ///< An ellipsoid or a sphere.
    Torus = 6,      ///< A torus.
    Spun = 7,       ///< A surface of revolution.
    Offset = 8,     ///< An offset surface.
    Swept = 9,      ///< An extrusion.
    BSpline = 10,   ///< A B-spline surface.
    Blend = 11,     ///< A constant-radius rolling-ball blend.
  };

  /// The code held.
  Code type() const { return _type; }

 protected:
  Code _type = Other;  ///< The code held.
};
