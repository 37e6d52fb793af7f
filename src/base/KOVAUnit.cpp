/*
 * Looks up how many millimetres one unit has, so 2 inches are 2 * 25.4 = 50.8. To convert between
 * two units, divide their factors.
 */
#include "kova/base/KOVAUnit.h"

#include <utility>

KOVIResult GetUnitScaleFactor(KOVAUnit unit, double& factor) {
  static constexpr std::pair<KOVAUnit, double> millimetresPer[] = {
      {KOVAUnit::Micrometer, 1e-3}, {KOVAUnit::Millimeter, 1},  {KOVAUnit::Centimeter, 10}, {KOVAUnit::Decimeter, 100},
      {KOVAUnit::Meter, 1e3},       {KOVAUnit::Kilometer, 1e6}, {KOVAUnit::Mil, 0.0254},    {KOVAUnit::Inch, 25.4},
      {KOVAUnit::Foot, 304.8},      {KOVAUnit::Yard, 914.4},    {KOVAUnit::Mile, 1609344}};
  for (auto const& [known, millimetres] : millimetresPer) {
    if (known != unit) continue;
    factor = millimetres;
    return KOVIResult::Success;
  }
  // For a unit that is not in the table, `factor` keeps the value it had.
  return KOVIResult::Failure;
}
