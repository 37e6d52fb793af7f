#include "piecewise/kernels/knot_removal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kova/base/KOVAScratch.h"
#include "kova/base/gk_errmgr.h"
#include "kova/piecewise/glib_shared.h"

#include "piecewise/kernels/polynomial.h"

namespace kova {
namespace {

constexpr int localScratchSize = 128;

/// The removal of the copies of one knot, after Piegl and Tiller's algorithm A5.8.
///
/// Inserting the knot would give item i as a blend of two neighbouring items of the coarser spline. Those equations
/// are solved from both ends; there is one too many, and it measures the deviation. Each removal leaves a stale item in
/// the middle, and the gap is closed only at the end.
class Removal {
 public:
  Removal(RemovalRule const& rule, double* knots, double* items, FlatKnot const& knot)
      : _rule(rule),
        _knots(knots),
        _items(items, rule.degree, rule.width),
        _knot(knot),
        _first(knot.last - rule.degree),
        _last(knot.last - knot.multiplicity),
        _scratch((_last - _first + 2 * knot.multiplicity + 2) * rule.width) {}

  int removed() const { return _removed; }

  /// Removes one more copy, or returns false and changes nothing.
  bool removeCopy() {
    std::copy_n(_items[_first - 1], _rule.width, solved(_first - 1));
    std::copy_n(_items[_last + 1], _rule.width, solved(_last + 1));
    int i = _first;
    int j = _last;
    for (; j - i > _removed; ++i, --j) {
      solve(i, i - 1, ratio(i));
      solve(j, j + 1, 1 - ratio(j - _removed));
    }
    if (!solutionsMeet(i, j)) return false;

    for (int k = _first; k < i; ++k) std::copy_n(solved(k), _rule.width, _items[k]);
    for (int k = _last; k > j; --k) std::copy_n(solved(k), _rule.width, _items[k]);
    --_first;
    ++_last;
    ++_removed;
    return true;
  }

  /// Drops the removed knots and the stale items from a spline that had `count` items.
  void closeUp(int count) {
    if (_removed == 0) return;
    std::copy(_knots + _knot.last + 1, _knots + count + _rule.degree + 1, _knots + _knot.last + 1 - _removed);
    int const firstStale = (_first + _last) / 2 - (_removed - 1) / 2;
    std::copy(_items[firstStale + _removed], _items[count], _items[firstStale]);
  }

 private:
  double ratio(int i) const {
    return (_knot.value - _knots[i]) / (_knots[i + _rule.degree + 1 + _removed] - _knots[i]);
  }

  double* solved(int i) { return _scratch.data() + static_cast<std::ptrdiff_t>(i - _first + 1) * _rule.width; }

  /// Item i is `share` of the unknown and the rest of the item solved at `known`.
  void solve(int i, int known, double share) {
    for (int k = 0; k < _rule.width; ++k) solved(i)[k] = (_items[i][k] - (1 - share) * solved(known)[k]) / share;
  }

  /// Whether the solutions from both ends, which stopped before `i` and after `j`, fit each other.
  bool solutionsMeet(int i, int j) {
    double* const left = solved(i - 1);
    double const* const right = solved(j + 1);
    if (j - i < _removed) return areClose(left, right);

    double* const blend = solved(i);
    double const share = ratio(i);
    for (int k = 0; k < _rule.width; ++k) blend[k] = share * right[k] + (1 - share) * left[k];
    return areClose(blend, _items[i]);
  }

  bool areClose(double const* a, double const* b) const {
    for (int point = 0; point < _rule.width; point += _rule.dim) {
      double squares = 0;
      for (int k = point; k < point + _rule.dim; ++k) squares += (a[k] - b[k]) * (a[k] - b[k]);
      double const deviation = std::sqrt(squares);
      bool const passes = _rule.atTolerance == AtTolerance::Accept ? deviation <= _tolerance : deviation < _tolerance;
      if (!passes) return false;
    }
    return true;
  }

  RemovalRule _rule;
  double _tolerance = GLIB_Shared::GetTol();
  double* _knots;
  Polynomial _items;
  FlatKnot _knot;
  int _first;  ///< The first item that the next removal changes.
  int _last;   ///< The last such item.
  int _removed = 0;
  KOVAScratch<double, localScratchSize> _scratch;
};

bool isClampedEnd(int multiplicity, int degree) { return multiplicity == degree || multiplicity == degree + 1; }

/// Appends the numbers of `source` from `taken` up to `upTo`, which then count as taken.
void append(std::vector<double>& target, std::span<double const> source, std::size_t& taken, std::size_t upTo) {
  target.insert(target.end(), source.data() + taken, source.data() + upTo);
  taken = upTo;
}

void dropVanishedKnots(std::vector<double>& values, std::vector<int>& multiplicities) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (multiplicities[i] != 0) values[kept++] = values[i];
  values.resize(kept);
  std::erase(multiplicities, 0);
}

}  // namespace

int removeKnot(RemovalRule const& rule, double* knots, double* items, int count, FlatKnot const& knot, int tries) {
  bool const isInterior = knot.last - knot.multiplicity >= rule.degree && knot.last < count;
  if (tries < 1 || !isInterior || knot.multiplicity < 1 || knot.multiplicity > rule.degree + 1) return 0;

  Removal removal(rule, knots, items, knot);
  for (int left = std::min(tries, knot.multiplicity); left > 0 && removal.removeCopy();) --left;
  removal.closeUp(count);
  return removal.removed();
}

int removeKnots(RemovalRule const& rule, std::vector<double>& values, std::vector<int>& multiplicities,
                std::vector<double>& items, std::span<int const> tries) {
  int const p = rule.degree;
  if (values.size() < 3 || rule.width < 1) return 0;
  std::size_t const width = rule.width;
  std::vector<double> const knots = flatKnots(p, values, multiplicities, true);
  if (!isClampedEnd(multiplicities.front(), p) || !isClampedEnd(multiplicities.back(), p) ||
      knots.size() != items.size() / width + p + 1)
    return 0;

  // The result grows just far enough for the knot at hand, so that closing up has next to nothing to move.
  std::vector<double> keptKnots;
  std::vector<double> keptItems;
  keptKnots.reserve(knots.size());
  keptItems.reserve(items.size());
  std::size_t knotsTaken = 0;
  std::size_t numbersTaken = 0;
  std::size_t itemsNeeded = p + 1;
  for (std::size_t i = 1; i + 1 < values.size(); ++i) {
    itemsNeeded += multiplicities[i];
    if (multiplicities[i - 1] == 0) continue;
    append(keptKnots, knots, knotsTaken, itemsNeeded + p + 1);
    append(keptItems, items, numbersTaken, itemsNeeded * width);

    int const count = static_cast<int>(keptItems.size() / width);
    FlatKnot const knot{values[i], count - 1, multiplicities[i]};
    int const removed = removeKnot(rule, keptKnots.data(), keptItems.data(), count, knot, tries[i]);
    keptKnots.resize(keptKnots.size() - removed);
    keptItems.resize(keptItems.size() - removed * width);
    multiplicities[i] -= removed;
  }
  append(keptItems, items, numbersTaken, items.size());
  int const removed = static_cast<int>((items.size() - keptItems.size()) / width);
  items = std::move(keptItems);
  dropVanishedKnots(values, multiplicities);
  return removed;
}

std::vector<int> triesForOneKnot(std::span<int const> multiplicities, int i, int count) {
  std::vector<int> tries(multiplicities.size());
  if (KOVA_CHECK(i > 0 && i < std::ssize(tries) - 1) && KOVA_CHECK(count <= multiplicities[i])) tries[i] = count;
  return tries;
}

std::vector<double> flatKnots(int degree, std::span<double const> values, std::span<int const> multiplicities,
                              bool complete) {
  std::vector<double> knots;
  if (values.empty()) return knots;
  if (complete && multiplicities.front() != degree + 1) knots.push_back(values.front());
  for (std::size_t i = 0; i < values.size(); ++i) knots.insert(knots.end(), std::max(multiplicities[i], 0), values[i]);
  if (complete && multiplicities.back() != degree + 1) knots.push_back(values.back());
  return knots;
}

}  // namespace kova
