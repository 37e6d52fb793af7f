#pragma once

/// The framework's kinds of 3D curve. Each has its own data query.
enum class KOVA3DCurveType {
  Unknown = 0,
  Line = 1,
  Circle = 2,  ///< Never reported by this library's curves: a circle is an ellipse.
  Ellipse = 3,
  Nurbs = 4,
  Intersection = 5,
  SurfaceCurve = 6,
};

/// The framework's kinds of pcurve: of curve in the (u, v) plane of a surface.
enum class KOVA2DCurveType {
  Unknown = 0,
  Nurbs = 1,
};

/// The framework's kinds of surface. Each has its own data query.
enum class KOVASurfaceType {
  Unknown = 0,
  Plane = 1,
  Cylinder = 2,
  Cone = 3,
  Sphere = 4,
  Torus = 5,
  Nurbs = 6,
  Revolved = 7,
  Extruded = 8,
  Offset = 9,
  ConstantRadiusRollingBallBlend = 10,
};

/// The shape of a torus.
enum class KOVAToroidalSurfaceType {
  Unknown = 0,
  Ring = 1,   ///< The tube keeps clear of the axis.
  Apple = 2,  ///< The outer part of a tube that crosses the axis.
  Lemon = 3,  ///< The inner part of a tube that crosses the axis.
};

/// How the two ends of a parameter range meet. This library writes only `Unknown` and `Periodic`.
enum class KOVAParamClosureType {
  Unknown = 0,   ///< Not periodic; nothing more is said.
  Open = 1,      ///< The ends do not meet.
  Closed = 2,    ///< The ends meet. The importer takes this for periodic.
  Periodic = 3,  ///< The spline is periodic, and written unwrapped with its repeated control points.
};

/// The convexity of a blend.
enum class KOVABlendConvexity {
  Convex = 0,
  Concave = 1,
  Unknown = 2,
};
