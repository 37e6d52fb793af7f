#pragma once

#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/isolines/gk_arc.h"

/// The outline of a bounded surface: an arc for each side of its rectangle.
///
/// The arcs run counter-clockwise in (u, v), from the corner of the two low ends. A side that lies on a pole, or that
/// has no iso-line (see `Gk_IsoParamMaster`), is left out. A direction without bounds is taken over its principal
/// range.
class Gk_IsoParametricRect {
 public:
  /// Builds the outline of `surface`, which must not be the empty handle.
  explicit Gk_IsoParametricRect(Gk_BoundedSurface3Handle const& surface);

  Gk_BoundedSurface3Handle getSurface() const { return _surface; }     ///< The surface.
  KOVADynamicArray<Gk_Arc3> getBoundary() const { return _boundary; }  ///< Up to four arcs, in shared storage.

 private:
  Gk_BoundedSurface3Handle _surface;
  KOVADynamicArray<Gk_Arc3> _boundary;
};
