#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kova/surfaces/gk_basesurface.h"

/// A surface with a shape of its own, a few units in size, lying askew and away from the origin.
struct SampleSurface {
  std::string name;
  int type;      ///< What `GetGkSurfaceType3` should answer.
  Gk_Span span;  ///< A rectangle over which the surface is regular and does not meet itself.
  /// A new surface at every call, which shares nothing.
  std::function<Gk_BaseSurface3Handle()> make;
  /// For a direction whose net is built from conic arcs, the map from its parameter to their angle.
  std::optional<Gk_LinMap> uToAngle = {}, vToAngle = {};

  /// The parameters at which the net over `netSpan` has the surface's point at `uv`.
  KOVAPoint2D netParameters(KOVAPoint2D const& uv, Gk_Span const& netSpan) const;
  /// Whether a mirror turns v into −v.
  bool mirrorReversesV() const;
};

inline std::ostream& operator<<(std::ostream& stream, SampleSurface const& sample) { return stream << sample.name; }

/// "plane", "skew plane", "cylinder", "cone", "elliptic cylinder", "elliptic cone", "sphere", "ellipsoid", "torus",
/// "apple torus", "elliptic torus", "spun line", "spun skew line", "spun circle", "spun negated ellipse",
/// "spun scaled circle", "spun spline", "spun negated spline", "swept line", "swept circle", "swept spline",
/// "swept negated spline", "swept periodic spline", "B-spline", and "stereographic sphere", which can be neither
/// visited nor cloned.
std::vector<SampleSurface> const& sampleSurfaces();
/// The sample of that name.
SampleSurface const& sampleSurface(std::string const& name);

/// The point with these coordinates in the tilted frame in which the samples are built. Those with an axis have the
/// frame's third one, and those with a centre have its origin.
KOVAPoint3D samplePoint(double x, double y, double z);
/// The vector with these coordinates in that frame.
KOVAPoint3D sampleVector(double x, double y, double z);

/// `count` × `count` parameters, unevenly spaced over `span`, its corners included.
std::vector<KOVAPoint2D> gridOver(Gk_Span const& span, int count = 5);
