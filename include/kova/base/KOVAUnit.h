#pragma once

#include "kova/base/KOVIResult.h"

/// A unit of length. The library's own is the millimetre.
enum class KOVAUnit {
  Unknown,
  Micrometer,
  Millimeter,
  Centimeter,
  Decimeter,
  Meter,
  Kilometer,
  Mil,
  Inch,
  Foot,
  Yard,
  Mile
};

/// Writes the number of millimetres in one `unit`. Fails, and writes nothing, for an unknown unit.
KOVIResult GetUnitScaleFactor(KOVAUnit unit, double& factor);
