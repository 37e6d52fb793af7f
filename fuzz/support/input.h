#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "kova/base/KOVAMorph.h"
#include "kova/base/KOVAPoint.h"
#include "kova/base/gk_domain.h"
#include "kova/base/gk_linmap.h"
#include "kova/foundation/gk_bilinmap.h"
#include "kova/foundation/gk_partition.h"

/// The fuzzer's bytes, read as a run of choices. When they are used up, every choice is the first and plainest.
class Input {
 public:
  Input(std::uint8_t const* data, std::size_t size) : _bytes(data, size) {}

  bool isEmpty() const { return _bytes.empty(); }

  /// From `low` to `high`, which are at most 255 apart.
  int between(int low, int high) { return low + byte() % (high - low + 1); }
  bool flag() { return between(0, 1) == 1; }
  /// True once in `n` times.
  bool rarely(int n = 8) { return between(1, n) == n; }
  template <class T, std::size_t N>
  T oneOf(T const (&items)[N]) {
    return items[between(0, N - 1)];
  }

  /// A number of the size of a model.
  double ordinary() { return static_cast<std::int8_t>(byte()) / 25.0; }
  /// Zero, a tiny or a huge number, an infinity or NaN, with either sign.
  double extreme();
  /// Mostly ordinary, sometimes extreme.
  double number() { return rarely() ? extreme() : ordinary(); }
  /// Any 64 bits.
  double bits();

  /// A parameter in or around `domain`: often an end or a near miss of one, sometimes extreme.
  double parameter(Gk_Domain const& domain);
  /// The same, and often a knot or a near miss of one.
  double parameter(Gk_Partition const& knots);
  /// Two such parameters, mostly in order; sometimes the default interval.
  template <class Range>
  Gk_Domain interval(Range const& range) {
    if (rarely(32)) return {};
    double const a = parameter(range);
    double const b = parameter(range);
    return (b < a) != rarely(16) ? Gk_Domain(b, a) : Gk_Domain(a, b);
  }

  template <int Dim>
  KOVAPointOf<Dim> point() {
    KOVAPointOf<Dim> point;
    for (int i = 0; i < Dim; ++i) point[i] = ordinary();
    if (rarely(16)) point[between(0, Dim - 1)] = extreme();
    return point;
  }
  /// An ordinary vector that is not zero.
  KOVAPoint3D direction();
  /// A regular morph, which may mirror.
  template <int Dim>
  KOVAMorphOf<Dim> morph();
  /// A regular map, which may reverse.
  Gk_LinMap map();
  /// A straight or a cross map of two such.
  Gk_BiLinMap planeMap();

 private:
  int byte();
  double nearMiss(double t);

  std::span<std::uint8_t const> _bytes;
};
