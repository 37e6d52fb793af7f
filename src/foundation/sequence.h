#pragma once

#include <algorithm>
#include <string_view>

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_def.h"
#include "kova/base/gk_errmgr.h"
#include "kova/foundation/KOVAPolygonNet.h"

/// @file
/// What polygons and nets do alike, the one with points and the other with rows.

namespace kova {

/// Item `i` of a polygon: a point.
inline KOVAPoint& itemOf(KOVAPolygon& polygon, int i) { return polygon.GetPoint(i); }
/// Item `i` of a polygon: a point.
inline KOVAPoint const& itemOf(KOVAPolygon const& polygon, int i) { return polygon.GetPoint(i); }
/// Item `i` of a net: a row.
inline KOVAPolygon& itemOf(KOVAPolygonNet& net, int i) { return net.GetPolygon(i); }
/// Item `i` of a net: a row.
inline KOVAPolygon const& itemOf(KOVAPolygonNet const& net, int i) { return net.GetPolygon(i); }

/// Calls `combine(item, other)` for the items at each index that both sequences reach.
template <class Sequence, class Combine>
Sequence& combineItems(Sequence& sequence, Sequence const& others, Combine combine) {
  for (int i = 0, n = std::min(sequence.size(), others.size()); i < n; ++i)
    combine(itemOf(sequence, i), itemOf(others, i));
  return sequence;
}

/// The number of items that have a factor. Unequal counts are reported.
inline int countWithFactors(int itemCount, KOVADynamicArray<double> const& factors) {
  KOVA_CHECK(factors.size() == itemCount);
  return std::min(itemCount, factors.size());
}

/// Calls `scale(item, factor)` for each item that has a factor. Unequal counts are reported.
template <class Sequence, class Scale>
Sequence& scaleItems(Sequence& sequence, KOVADynamicArray<double> const& factors, Scale scale) {
  for (int i = 0, n = countWithFactors(sequence.size(), factors); i < n; ++i) scale(itemOf(sequence, i), factors[i]);
  return sequence;
}

/// Whether `others` has as many items, each within `tolerance` of its counterpart.
template <class Sequence>
bool isWithinTolerance(Sequence const& sequence, Sequence const& others, double tolerance) {
  if (sequence.size() != others.size()) return false;
  for (int i = 0; i < sequence.size(); ++i)
    if (!itemOf(sequence, i).IsWithinTolerance(itemOf(others, i), tolerance)) return false;
  return true;
}

/// Whether there are items, and the last lies within `FuzzPos` of the first.
template <class Sequence>
bool endsMeet(Sequence const& sequence) {
  return sequence.size() > 0 &&
         itemOf(sequence, 0).IsWithinTolerance(itemOf(sequence, sequence.size() - 1), Gk_Def::FuzzPos);
}

/// Removes the first `nFront` and the last `nBack` items.
template <class Sequence>
Sequence& dropEnds(Sequence& sequence, int nFront, int nBack) {
  sequence.frontShrink(nFront);
  sequence.endShrink(nBack);
  return sequence;
}

/// Writes a line for each item.
template <class Sequence>
void dumpItems(KOVAStreamFormatter& out, Sequence const& sequence) {
  for (int i = 0; i < sequence.size(); ++i) out.line(itemOf(sequence, i));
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
