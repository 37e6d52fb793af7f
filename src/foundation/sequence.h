#pragma once

#include <algorithm>
#include <string_view>

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"

/// @file
/// What polygons and nets do alike, the one with points and the other with rows.

namespace kova {

/// The number of items that have a factor. Unequal counts are reported.
inline int countWithFactors(int itemCount, KOVADynamicArray<double> const& factors) {
  KOVA_CHECK(factors.size() == itemCount);
  return std::min(itemCount, factors.size());
}

/// Adds `n` items at each end of `sequence`, each by `repeat(target, source)` from the item one period further in.
template <class Sequence, class Repeat>
void extendPeriodically(Sequence& sequence, int n, int period, Repeat repeat) {
  sequence.frontGrow(n);
  sequence.endGrow(n);
  // Working outwards lets a period shorter than n draw on the items just added.
  for (int i = n - 1; i >= 0; --i) repeat(i, i + period);
  for (int i = sequence.size() - n; i < sequence.size(); ++i) repeat(i, i - period);
}

/// Writes the line that heads the dump of a polygon or net.
inline void dumpTitle(KOVAStreamFormatter& out, std::string_view className, int count) {
  out << "#";
  out.line(className, " : ", count);
}

}  // namespace kova
