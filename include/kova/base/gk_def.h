#pragma once

#include <numbers>

/// The tolerances and constants that the whole family shares. Every tolerance is absolute.
struct Gk_Def {
  static constexpr double FuzzPos = 1e-6;             ///< Two positions this close are one.
  static constexpr double FuzzSnap = 1e-6;            ///< A computed value this close to an exact one snaps to it.
  static constexpr double FuzzKnot = 1e-10;           ///< Two knots or parameters this close are one.
  static constexpr double FuzzReal = 1e-12;           ///< Two reals, squared lengths among them, this close are one.
  static constexpr double KOVAPI = std::numbers::pi;  ///< Half a turn.
};

/// A whole turn.
inline constexpr double KOVA2PI = 2 * Gk_Def::KOVAPI;
