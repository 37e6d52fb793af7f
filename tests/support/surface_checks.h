#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kova/surfaces/gk_surface.h"

/// A fresh frame of `size`, filled at `uv`.
Gk_Flat3 frameAt(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, int size);

/// Whether both surfaces have the same points and normals on a grid over `span`.
testing::AssertionResult evaluateAlike(Gk_BaseSurface3 const& surface, Gk_BaseSurface3 const& expected,
                                       Gk_Span const& span, double tolerance = 1e-12);

/// Whether every entry of the frame at `uv`, up to the total `order`, is the central difference of the ones below it.
/// `tolerance` is relative for entries longer than 1.
testing::AssertionResult hasTrueDerivatives(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, int order,
                                            double tolerance);

/// `count` parameters spread at random over `span`, the same at every call.
std::vector<KOVAPoint2D> randomParameters(Gk_Span const& span, int count);

/// One way to wrap a surface.
struct Wrapping {
  std::string name;
  Gk_BiLinMap map;
  bool forward;

  /// The wrapper of `surface`, which must not have one yet.
  Gk_Surface3Handle around(Gk_BaseSurface3Handle const& surface) const {
    return Gk_Surface3::Create(surface, forward, map);
  }
  /// A rectangle of the wrapped surface in the wrapper's parameters.
  Gk_Span image(Gk_Span span) const {
    span.apply(map);
    return span;
  }
  /// 1 if the wrapper has the normal of the wrapped surface, else −1.
  double side() const { return forward == map.isForward() ? 1 : -1; }
};

inline std::ostream& operator<<(std::ostream& stream, Wrapping const& wrapping) { return stream << wrapping.name; }

/// The maps "identity", "scaled", "reversing", "cross" and "turning" (cross, but keeping the orientation), with unequal
/// scales and shifts; each forward, and then with "reversed " before its name.
std::vector<Wrapping> const& wrappings();
/// The wrapping of that name.
Wrapping const& wrapping(std::string const& name);
