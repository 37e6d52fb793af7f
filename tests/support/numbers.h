/*
 * Gives pi and the limiting values of double short names for use in tests.
 */
#pragma once

#include <limits>
#include <numbers>

using std::numbers::pi;
inline constexpr double infinity = std::numeric_limits<double>::infinity();
inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double largestNumber = std::numeric_limits<double>::max();
