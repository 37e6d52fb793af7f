/*
 * Keeps the knots of a spline as ascending breaks with multiplicities, and derives two tables from
 * them: the flat list of all copies, and the index of each break's last copy. Edits change the
 * breaks first and then rebuild the tables from the first break affected; lookups by flat index
 * rely on that having happened. The three tables live in one body that several partitions may
 * share, while degree and tolerance belong to each partition. Edits here write straight into the
 * body, so a caller that needs knots of its own takes a Copy first.
 */
#include "kova/foundation/gk_partition.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"
#include "kova/base/gk_func.h"

namespace {

std::vector<Gk_BreakPt> breaksOfFlatList(double const* knots, int n, bool withEnds) {
  // With ends, the list carries one extra knot on each side, which is left out: 0 0 0 0 1 1 1 1
  // becomes the breaks 0 and 1 with multiplicity 3 each.
  int const first = withEnds ? 1 : 0;
  int const last = n - 1 - first;
  if (last < first) return {};

  double const gap = Gk_Def::FuzzKnot * std::abs(knots[last] - knots[first]);
  std::vector<Gk_BreakPt> breaks{{knots[first], 1}};
  for (int k = first + 1; k <= last; ++k) {
    // Each knot is compared with the first copy of its break, not with its neighbour, so a run of
    // close knots cannot drift into one long break.
    if (Gk_Func::equal(breaks.back().value, knots[k], gap)) {
      ++breaks.back().multiplicity;
    } else {
      breaks.emplace_back(knots[k], 1);
    }
  }
  return breaks;
}

std::vector<Gk_BreakPt> breaksOfArrays(double const* values, int const* multiplicities, int count, bool withEnds) {
  std::vector<Gk_BreakPt> breaks;
  breaks.reserve(std::max(count, 0));
  for (int i = 0; i < count; ++i) {
    bool const isEnd = i == 0 || i == count - 1;
    int const multiplicity = multiplicities[i] - (isEnd && withEnds ? 1 : 0);
    // An end break that held only the extra knot disappears, while an inner break stays whatever
    // its multiplicity.
    if (!isEnd || multiplicity > 0) breaks.emplace_back(values[i], multiplicity);
  }
  return breaks;
}

template <class Real>
KOVADynamicArray<Real> listOf(std::span<double const> knots, bool withEnds) {
  KOVADynamicArray<Real> list;
  // An empty span has no front or back to repeat.
  if (knots.empty()) return list;
  if (withEnds) list.add(static_cast<Real>(knots.front()));
  for (double const knot : knots) list.add(static_cast<Real>(knot));
  if (withEnds) list.add(static_cast<Real>(knots.back()));
  return list;
}

/// Puts back the two outermost knots, as the images of knots that lie one period further in.
void addPeriodicEnds(std::vector<Gk_BreakPt>& breaks, Gk_Partition const& knots) {
  int const p = knots.degree();
  int const count = knots.n_knots();
  // For degree 3 and the knots 0 to 6 the domain runs from 2 to 4. The new ends are 2 + (1 - 4) =
  // -1 and 4 + (5 - 2) = 7.
  double const low = knots.knot(p - 1);
  double const high = knots.knot(count - p);
  auto const addEnd = [&breaks](double value, Gk_BreakPt& outermost, auto place) {
    if (Gk_Func::equal(value, outermost.value, Gk_Def::FuzzKnot)) {
      ++outermost.multiplicity;
    } else {
      breaks.emplace(place, value, 1);
    }
  };
  addEnd(low + (knots.knot(count - 2 * p) - high), breaks.front(), breaks.begin());
  // The back and the end are taken afresh here, since the first call may have moved the vector's
  // storage.
  addEnd(high + (knots.knot(2 * p - 1) - low), breaks.back(), breaks.end());
}

}  // namespace

bool Gk_BreakPt::IsLess(Gk_BreakPt const& other, double tolerance) const {
  // Values within the tolerance count as equal, so neither is less than the other.
  return !Gk_Func::equal(value, other.value, tolerance) && value < other.value;
}

Gk_Partition::Gk_Partition(int degree, double tolerance)
    : _body(std::make_shared<Body>()), _degree(degree), _tolerance(tolerance) {}

Gk_Partition::Gk_Partition(int degree, std::vector<Gk_BreakPt> breaks, double tolerance)
    : Gk_Partition(degree, tolerance) {
  std::size_t knotCount = 0;
  for (Gk_BreakPt const& point : breaks) knotCount += std::max(point.multiplicity, 0);
  _body->flat.reserve(knotCount);
  _body->breaks = std::move(breaks);
  reindexFrom(0);
}

Gk_Partition::Gk_Partition(int degree, double const* knots, int n, bool withEnds, double tolerance)
    : Gk_Partition(degree, breaksOfFlatList(knots, n, withEnds), tolerance) {}

Gk_Partition::Gk_Partition(int degree, double const* values, int nValues, int const* multiplicities,
                           int nMultiplicities, bool withEnds, double tolerance)
    : Gk_Partition(degree, breaksOfArrays(values, multiplicities, std::min(nValues, nMultiplicities), withEnds),
                   tolerance) {
  // The delegated constructor has already read the arrays, but only up to the shorter length.
  KOVA_CHECK(nValues == nMultiplicities);
}

Gk_Partition Gk_Partition::Copy() const {
  Gk_Partition copy = *this;
  copy.detach();
  return copy;
}

void Gk_Partition::detach() {
  if (isShared()) _body = std::make_shared<Body>(*_body);
}

void Gk_Partition::reindexFrom(int firstBreak) {
  auto& [breaks, lastKnot, flat] = *_body;
  // Keeps the copies of the breaks before firstBreak, whose table entries must still be right. For
  // firstBreak 0 nothing is kept.
  flat.resize(knotIndex(firstBreak - 1) + 1);
  lastKnot.resize(breaks.size());
  for (int i = firstBreak; i < breakCount(); ++i) {
    for (int copy = 0; copy < breaks[i].multiplicity; ++copy) flat.push_back(breaks[i].value);
    // A break without copies gets the same entry as the one before it: multiplicities 3, 0, 3 give
    // 2, 2, 5.
    lastKnot[i] = n_knots() - 1;
  }
}

void Gk_Partition::setValue(int i, double value) {
  _body->breaks[i].value = value;
  // The number of copies does not change, so overwriting them is enough and no index moves. The
  // caller must keep the breaks in ascending order.
  std::fill(_body->flat.begin() + (knotIndex(i - 1) + 1), _body->flat.begin() + (knotIndex(i) + 1), value);
}

void Gk_Partition::setMultiplicity(int i, int multiplicity) {
  _body->breaks[i].multiplicity = multiplicity;
  reindexFrom(i);
}

int Gk_Partition::begin() const { return breakIndex(std::max(_degree, 0) - 1); }

// Below degree 1 there is no domain, and the answer is one past the last break.
int Gk_Partition::end() const { return _degree < 1 ? breakCount() : breakIndex(n_knots() - _degree); }

double Gk_Partition::knot(int k) const {
  // An index past the end gives the last knot, and a negative one gives 0.
  return k < 0 || n_knots() == 0 ? 0.0 : _body->flat[std::min(k, n_knots() - 1)];
}

int Gk_Partition::breakIndex(int k, int* offset) const {
  auto const& lastKnot = _body->lastKnot;
  // The first break whose last copy is not before k holds knot k. With the entries 2, 2, 5, knot 2
  // belongs to break 0 and knot 3 to break 2, so a break without copies is never chosen.
  auto const holder = std::lower_bound(lastKnot.begin(), lastKnot.end(), k);
  int const i = k < 0 ? -1 : std::min(static_cast<int>(holder - lastKnot.begin()), breakCount() - 1);
  // The offset counts from the last copy: 0 there, negative at earlier copies, positive when k
  // lies past the last knot.
  if (offset) *offset = k - knotIndex(i);
  return i;
}

int Gk_Partition::jthKnotIndexFromIthBreakPoint(int i, int j) const {
  // Steps j flat knots from the last copy of break i, so copies of one break count as separate
  // steps.
  return j == 0 || (j < 0 && i < 0) ? i : breakIndex(knotIndex(i) + j);
}

KOVADynamicArray<double> Gk_Partition::knotList(bool withEnds) const { return listOf<double>(flatKnots(), withEnds); }

KOVADynamicArray<float> Gk_Partition::fKnotList(bool withEnds) const { return listOf<float>(flatKnots(), withEnds); }

void Gk_Partition::breakMultList(KOVADynamicArray<double>& values, KOVADynamicArray<int>& multiplicities, bool periodic,
                                 bool withEnds) const {
  values = KOVADynamicArray<double>();
  multiplicities = KOVADynamicArray<int>();
  if (breakCount() == 0) return;

  // Works on a copy, so that the added ends do not reach the body. If both flags are set, periodic
  // decides.
  std::vector<Gk_BreakPt> listed = _body->breaks;
  if (periodic) {
    addPeriodicEnds(listed, *this);
  } else if (withEnds) {
    ++listed.front().multiplicity;
    ++listed.back().multiplicity;
  }
  for (Gk_BreakPt const& point : listed) {
    values.add(point.value);
    multiplicities.add(point.multiplicity);
  }
}

KOVADynamicArray<double> Gk_Partition::knotIntrvls(bool /*periodic*/) const {
  KOVADynamicArray<double> intervals;
  for (int k = 1; k < n_knots(); ++k) intervals.add(knot(k) - knot(k - 1));
  return intervals;
}

Gk_Domain Gk_Partition::domain() const {
  if (_degree < 1) return {0.0, 0.0, _tolerance};
  return {knot(_degree - 1), knot(n_knots() - _degree), _tolerance};
}

bool Gk_Partition::isClamped(bool atStart) const {
  return _degree >= 1 && n_knots() >= _degree && multiplicity(atStart ? begin() : end()) == _degree;
}

int Gk_Partition::periodCount() const {
  int const start = begin();
  // With degree 3, 5 control points and a simple start knot this gives 5 - 3 + 1 - 1 = 2.
  return start < 0 ? 0 : pointCount() - _degree + multiplicity(start) - 1;
}

double Gk_Partition::knotToInsert(int k, double f) const { return (1.0 - f) * knot(k) + f * knot(k + _degree); }

// Blends the means of two neighbouring runs of degree knots, the Greville abscissae of control
// points i and i + 1. On 0 0 0 1 1 1 with degree 3, i = 0 and f = 0.5, the means 0 and 1/3 give
// 1/6.
double Gk_Partition::guessKnotCPData(int i, double f) const {
  double sum = 0.0;
  double nextSum = 0.0;
  for (int k = i; k < i + _degree; ++k) {
    sum += knot(k);
    nextSum += knot(k + 1);
  }
  double const guess = ((1.0 - f) * sum + f * nextSum) / _degree;
  if (std::isfinite(guess) || _degree < 1) return guess;
  // Knots so large that their sums overflow: the same sums of the knots scaled by a power of two that keeps them
  // finite, and a mean that keeps to the finite numbers, as the knots do.
  double const scale = std::ldexp(1.0, -(std::ilogb(_degree) + 1));
  // Degree 3 gives the scale 0.25, so three knots near the largest double add up to about 0.75 of
  // it.
  double low = 0.0;
  double high = 0.0;
  for (int k = i; k < i + _degree; ++k) {
    low += scale * knot(k);
    high += scale * knot(k + 1);
  }
  double const most = std::numeric_limits<double>::max();
  return std::clamp(((1.0 - f) * low + f * high) / (scale * _degree), -most, most);
}

bool Gk_Partition::find(double t, int* index) const {
  auto const& all = _body->breaks;
  auto const isBelow = [&](Gk_BreakPt const& point) { return point.IsLess({t, 1}, _tolerance); };
  // The binary search needs ascending breaks. Without a match, i is the place where a break at t
  // would go.
  int i = static_cast<int>(std::partition_point(all.begin(), all.end(), isBelow) - all.begin());
  bool const found = i < breakCount() && Gk_Func::equal(value(i), t, _tolerance);
  // Break i is the first within the tolerance. Moved onto t, it must not reach a successor.
  while (found && i + 1 < breakCount() && value(i + 1) <= t) ++i;
  // With the breaks 0, 1 and 1.15, tolerance 0.1 and t = 1.09, break 1 matches first but 1.15 is
  // nearer and wins. A match on the first break is not passed on this way.
  if (found && i > 0 && i + 1 < breakCount() && std::abs(value(i + 1) - t) < std::abs(value(i) - t)) ++i;
  if (index) *index = i;
  return found;
}

bool Gk_Partition::bsearch(double t, int* index) {
  int i = 0;
  bool const found = find(t, &i);
  // A hit moves the break onto t, so this search can change the knots, unlike find.
  if (found) setValue(i, t);
  if (index) *index = i;
  return found;
}

int Gk_Partition::insert(double t, int m) {
  int i = 0;
  // The new break starts with no copies, and setMultiplicity then adds the m copies and brings the
  // tables up to date.
  if (!bsearch(t, &i)) _body->breaks.emplace(_body->breaks.begin() + i, t, 0);
  setMultiplicity(i, multiplicity(i) + m);
  return i;
}

bool Gk_Partition::remove(int i) {
  _body->breaks.erase(_body->breaks.begin() + i);
  reindexFrom(i);
  return true;
}

void Gk_Partition::dropKnots(int nFront, int nBack) {
  int const firstKept = nFront;
  int const lastKept = n_knots() - 1 - nBack;
  std::vector<Gk_BreakPt> kept;
  for (int i = 0; i < breakCount(); ++i) {
    int const from = std::max(knotIndex(i - 1) + 1, firstKept);
    int const to = std::min(knotIndex(i), lastKept);
    // Each break keeps the copies that fall into the kept range: dropping 2 knots in front of 0 0
    // 0 1 leaves one copy of 0.
    if (from <= lastKept && to >= firstKept) kept.emplace_back(value(i), to - from + 1);
  }
  // The loop reads the old breaks and tables, so they are replaced only after it.
  _body->breaks = std::move(kept);
  reindexFrom(0);
}

void Gk_Partition::merge(Gk_Partition const& other) {
  // The searches read the breaks alone, so the tables are brought up to date once, at the end.
  auto& all = _body->breaks;
  for (int j = 0; j < other.breakCount(); ++j) {
    Gk_BreakPt const point = other[j];
    int i = 0;
    if (find(point.value, &i)) {
      // A shared break takes the other's value and the larger multiplicity, not the sum.
      all[i] = {point.value, std::max(all[i].multiplicity, point.multiplicity)};
    } else {
      all.insert(all.begin() + i, point);
    }
  }
  reindexFrom(0);
}

void Gk_Partition::reverse() {
  std::reverse(_body->breaks.begin(), _body->breaks.end());
  // Negating the values makes the reversed order ascend again: 0, 1, 3 becomes -3, -1, 0.
  for (Gk_BreakPt& point : _body->breaks) point.value = -point.value;
  reindexFrom(0);
}

void Gk_Partition::apply(Gk_LinMap const& map) {
  // A reversing map would leave the breaks in descending order, which the searches cannot use.
  KOVA_CHECK(!map.isReversed());
  auto& all = _body->breaks;
  for (int i = 0; i < breakCount(); ++i) {
    all[i].value = map(all[i].value);
    // Rounding must not make two breaks one.
    if (i > 0 && map.scale() > 0 && all[i].value <= all[i - 1].value)
      all[i].value = std::nextafter(all[i - 1].value, std::numeric_limits<double>::infinity());
  }
  reindexFrom(0);
  // The tolerance is a length in the parameter, so it scales with the knots.
  _tolerance *= map.scale();
}

void Gk_Partition::reparametrize(Gk_Domain const& target) { apply(domain().mapTo(target)); }

void Gk_Partition::raiseDegree() {
  ++_degree;
  // One more copy at each break keeps the continuity there, which is the degree less the
  // multiplicity.
  for (Gk_BreakPt& point : _body->breaks) ++point.multiplicity;
  reindexFrom(0);
}

Gk_Partition& Gk_Partition::makeOpen(double a, double b, int* nFront, int* nBack, int /*unused*/) {
  int i = 0;
  bsearch(a, &i);
  *nFront = std::max(knotIndex(std::min(i, breakCount() - 1)) + 1 - _degree, 0);
  // Leaves degree knots up to the last copy of a, so that a starts the domain. Break indices shift
  // here, which is why b is searched for afterwards.
  dropKnots(*nFront, 0);
  bsearch(b, &i);
  *nBack = std::max(n_knots() - (knotIndex(i - 1) + 1) - _degree, 0);
  dropKnots(0, *nBack);
  return *this;
}

Gk_Partition& Gk_Partition::makePeriodic(int n) {
  int const start = begin();
  int const stop = breakIndex(n + _degree - 1);
  int const period = knotIndex(stop) - knotIndex(start);
  // Without a start break, or with no knot between start and stop, there is nothing to repeat.
  if (start < 0 || period < 1) return *this;

  double const low = value(start);
  double const high = value(stop);
  // A period may hold fewer than p knots, so a new knot can be the image of another new one.
  std::deque<double> knots(_body->flat.begin(), _body->flat.end());
  for (int added = 0; added < _degree; ++added) {
    // The images are taken one period of flat knots inward. With the knots 0 to 6, degree 3 and n
    // = 2, the first round adds 4 + (5 - 2) = 7 and 2 + (1 - 4) = -1.
    knots.push_back(high + (knots[knots.size() - period] - low));
    knots.push_front(low + (knots[period - 1] - high));
    insert(knots.back(), 1);
    insert(knots.front(), 1);
  }
  return *this;
}

Gk_Partition Gk_Partition::ensureNumBreaks(int n) const {
  int const count = breakCount();
  if (count >= n || count < 2) return *this;

  int const spans = count - 1;
  // For 2 breaks and n = 5 the first term gives 3 parts, which make only 4 breaks; the second
  // gives 4 parts and so the 5 wanted.
  int const parts = std::max(n / count + 1, (n - 2) / spans + 1);
  std::vector<Gk_BreakPt> divided;
  for (int i = 0; i < spans; ++i) {
    divided.push_back((*this)[i]);
    // The added breaks have multiplicity 0, so the flat knots, and with them the spline, stay the
    // same.
    for (int q = 1; q < parts; ++q) divided.emplace_back(value(i) + q * (value(i + 1) - value(i)) / parts, 0);
  }
  divided.push_back((*this)[spans]);
  return {_degree, std::move(divided), Gk_Def::FuzzKnot};
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Partition const& knots) {
  out.line("#Gk_Partition : ", knots.breakCount());
  KOVAStreamFormatter::Indent const nested(out);
  for (Gk_BreakPt const& point : knots.breaks())
    out << "# " << out.margin << point.value << " " << point.multiplicity << out.endLine;
  return out << out.endLine;
}
