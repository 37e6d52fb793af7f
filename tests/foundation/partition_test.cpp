/*
 * Checks the partition, a knot vector kept as breaks with multiplicities, from its construction
 * through searches and edits to the lists it gives out. Expected states are written as text, where
 * "0*3 1" is a triple break at 0 and a simple one at 1. A plain copy of a partition shares its
 * state, so an edit shows in both, while Copy() separates them. Queries by flat index are checked
 * after edits as well, because they must follow the changed breaks.
 */
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "kova/foundation/gk_partition.h"

#include "foundation/knot_tools.h"
#include "support/knot_forms.h"
#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::SizeIs;

// Breaks closer than this count as the same in searches, insertions and merges: 1.0005 meets the
// break 1.
constexpr double tolerance = 1e-3;

Gk_Partition cubic(std::vector<Gk_BreakPt> breaks = {{0, 3}, {1, 1}, {2, 1}, {3, 1}, {4, 3}}) {
  return {3, std::move(breaks), tolerance};
}

/// Every query by flat index agrees with counting the breaks' multiplicities.
void expectCurrentTables(Gk_Partition const& knots) {
  // The list grows one knot at a time, so its size is the flat index of the knot about to be
  // added. The offset counts back from the break's last knot: -2, -1, 0 for a triple one.
  std::vector<double> flat;
  for (int i = 0; i < knots.breakCount(); ++i) {
    for (int left = knots.multiplicity(i) - 1; left >= 0; --left) {
      int offset = 1;
      EXPECT_EQ(knots.breakIndex(static_cast<int>(flat.size()), &offset), i);
      EXPECT_EQ(offset, -left);
      flat.push_back(knots.value(i));
    }
    EXPECT_EQ(knots.knotIndex(i), static_cast<int>(flat.size()) - 1);
  }
  EXPECT_THAT(knots.knotList(false), ElementsAreArray(flat));
}

TEST(Partition, IsBuiltFromFlatKnotsOrFromBreaks) {
  double const flat[] = {0, 0, 0, 0, 1, 1 + 3e-10, 1 + 6e-10, 4, 4, 4, 4};
  // The flag drops the outermost knot at each end. The third value near 1 is just 3e-10 from its
  // neighbour but still gets a break of its own, so closeness does not pass from knot to knot; the
  // partition's own tolerance of 1e-3 would have joined them.
  EXPECT_EQ(breaksOf({3, flat, 11, true, tolerance}), "0*3 1*2 1.000000001 4*3");
  EXPECT_EQ(breaksOf({3, flat, 5, false, tolerance}), "0*4 1");

  double const values[] = {0, 1, 2};
  int const multiplicities[] = {4, 2, 1};
  EXPECT_EQ(breaksOf({3, values, 3, multiplicities, 3, false, tolerance}), "0*4 1*2 2");
  EXPECT_EQ(breaksOf({3, values, 3, multiplicities, 3, true, tolerance}), "0*3 1*2");
  EXPECT_EQ(breaksOf({3, values, 1, multiplicities, 1, false, tolerance}), "0*4");
  // A single break loses one knot, not one for each end.
  EXPECT_EQ(breaksOf({3, values, 1, multiplicities, 1, true, tolerance}), "0*3");
  auto const unequalCounts = [&] {
    // The smaller of the two counts holds; going by the 9 would read past the arrays.
    EXPECT_EQ(breaksOf({3, values, 9, multiplicities, 2, false, tolerance}), "0*4 1*2");
    EXPECT_EQ(breaksOf({3, values, 2, multiplicities, 9, false, tolerance}), "0*4 1*2");
  };
  EXPECT_THAT(reportsOf(unequalCounts), SizeIs(2));
}

TEST(Partition, FindsItsDomainAmongOuterKnots) {
  // The flat knots are -2 -1 0 0 1 2 2 2 5. For degree 3 the domain starts at the third from the
  // front, 0, and ends at the third from the back, 2.
  Gk_Partition const knots = cubic({{-2, 1}, {-1, 1}, {0, 2}, {1, 1}, {2, 3}, {5, 1}});
  EXPECT_EQ(knots.begin(), 2);
  EXPECT_EQ(knots.end(), 4);
  EXPECT_THAT(knots.domain(), RunsFromTo(0, 2));
  EXPECT_FALSE(knots.isClamped(true));
  EXPECT_TRUE(knots.isClamped(false));
  EXPECT_TRUE(knots.isValid());
  // One Bezier span has a domain with a length, yet does not count as valid.
  EXPECT_FALSE(cubic({{0, 3}, {1, 3}}).isValid());

  for (Gk_Partition const& none : {Gk_Partition(0, tolerance), Gk_Partition(0, {{1, 1}, {2, 1}}, tolerance)}) {
    EXPECT_EQ(none.begin(), -1);
    EXPECT_EQ(none.end(), none.breakCount());
    EXPECT_THAT(none.domain(), RunsFromTo(0, 0));
    EXPECT_EQ(none.domain().tolerance(), tolerance);
    EXPECT_FALSE(none.isClamped(true) || none.isClamped(false) || none.isValid());
  }
}

TEST(Partition, KnotsFitTheirPointsWhereTheirDomainHasALength) {
  // Random breaks, some of them within the tolerance of the one before or at its value, some of them of the degree
  // or more, and counts of points about that of the knots: a fit is one of spans over a domain that can be evaluated.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> degrees(0, 4);
  std::uniform_int_distribution<int> breakCounts(1, 5);
  std::uniform_int_distribution<int> gaps(0, 3);
  std::uniform_int_distribution<int> shifts(-1, 1);
  int fits = 0;
  for (int round = 0; round < 4000; ++round) {
    int const degree = degrees(random);
    std::uniform_int_distribution<int> multiplicities(1, degree + 2);
    std::vector<Gk_BreakPt> breaks;
    double value = 0;
    for (int i = breakCounts(random); i > 0; --i) {
      int const gap = gaps(random);
      // A gap of 0 repeats the value, 1 stays within the tolerance, and 2 or 3 start a proper
      // span.
      value += gap == 0 ? 0.0 : gap == 1 ? tolerance / 2 : 1.0;
      breaks.push_back({value, multiplicities(random)});
    }
    Gk_Partition const knots(degree, breaks, tolerance);
    int const count = knots.pointCount() + shifts(random);
    bool const expected =
        count == knots.pointCount() && kova::hasSpans(knots, count) && kova::hasEvaluableDomain(knots);
    EXPECT_EQ(kova::fitsExactly(knots, count), expected) << round;
    fits += expected;
  }
  // Without enough fits the comparison above could pass on rejections alone.
  EXPECT_GT(fits, 500);
}

TEST(Partition, StepsAndAveragesOverFlatKnots) {
  Gk_Partition const knots = cubic({{1, 3}, {2, 2}, {5, 3}});
  std::vector<int> reached;
  // The flat knots are 1 1 1 2 2 5 5 5, and steps count from the last knot at 2. Four steps back
  // reach the first knot, five give -1; steps past the end stay on the last break.
  for (int j = -5; j <= 4; ++j) reached.push_back(knots.jthKnotIndexFromIthBreakPoint(1, j));
  EXPECT_THAT(reached, ElementsAre(-1, 0, 0, 0, 1, 1, 2, 2, 2, 2));
  EXPECT_DOUBLE_EQ(knots.knotToInsert(2, 0.25), 2);
  // Blends the means of three flat knots from index 2 and from index 3: (1 + 2 + 2) / 3 and (2 + 2
  // + 5) / 3. At the last point, 5, there is no next mean and the fraction has no effect.
  EXPECT_DOUBLE_EQ(knots.guessKnotCPData(2, 0.25), 0.75 * 5 / 3 + 0.25 * 3);
  EXPECT_DOUBLE_EQ(knots.guessKnotCPData(5, 0.5), 5);
  // Knots whose sums overflow still have their means.
  double const most = std::numeric_limits<double>::max();
  Gk_Partition const vast = cubic({{-most, 3}, {3.3e-7, 3}});
  EXPECT_DOUBLE_EQ(vast.guessKnotCPData(0, 0), -most);
  // Half of the first mean, -most, plus half of the second, (-2 * most + 3.3e-7) / 3.
  EXPECT_DOUBLE_EQ(vast.guessKnotCPData(0, 0.5), -most / 2 - most / 3 + 3.3e-7 / 6);
}

TEST(Partition, TheSearchMovesTheNearestBreakForAllSharers) {
  Gk_Partition knots = cubic({{0, 3}, {1, 1}, {1.0015, 2}, {4, 3}});
  Gk_Partition const sharer = knots;
  Gk_Partition const copy = knots.Copy();
  int index = -1;
  // A search that fails gives the index at which the parameter would have to be inserted.
  for (auto const& [t, place] : {std::pair(-1.0, 0), std::pair(0.5, 1), std::pair(9.0, 4)}) {
    EXPECT_FALSE(knots.bsearch(t, &index));
    EXPECT_EQ(index, place);
  }
  // 1.0006 is within the tolerance of both 1 and 1.0015, and 1 is nearer. Unlike bsearch, find
  // leaves the break where it is.
  EXPECT_TRUE(knots.find(1.0006, &index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(knots.bsearch(1.0009, &index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(breaksOf(sharer), "0*3 1 1.0009*2 4*3");
  EXPECT_EQ(breaksOf(copy), "0*3 1 1.0015*2 4*3");
  expectCurrentTables(sharer);
}

TEST(Partition, CrowdedBreaksStayApartAndInOrder) {
  // The breaks lie far closer together than the tolerance, so a move to the parameter could pass a
  // neighbour. Doubles near 1e5 are about 1.5e-11 apart, so after the shift the first four would
  // all round to one value.
  Gk_Partition const crowded = cubic({{0, 3}, {1e-13, 1}, {2e-13, 1}, {3e-13, 1}, {4, 3}});
  std::function<void(Gk_Partition&)> const edits[] = {[](auto& k) { k.bsearch(1e-13, nullptr); },
                                                      [](auto& k) { k.bsearch(5e-13, nullptr); },
                                                      [](auto& k) { k.apply(Gk_LinMap(1, 1e5)); }};
  for (auto const& edit : edits) {
    Gk_Partition knots = crowded.Copy();
    edit(knots);
    for (int i = 1; i < crowded.breakCount(); ++i) EXPECT_LT(knots.value(i - 1), knots.value(i));
  }
}

TEST(Partition, EveryEditIsSeenWholeByASharer) {
  struct Edit {
    std::function<void(Gk_Partition&)> apply;
    char const* breaks;
  };
  // Inserting at 1.0005 moves the break 1 there and adds to its multiplicity. dropKnots counts
  // flat knots: one off the front, and at the back the triple 4 and the 3. The insertion before
  // reverse makes the multiplicities uneven, so that their order shows too.
  Edit const edits[] = {
      {[](auto& k) { EXPECT_EQ(k.insert(2.5, 2), 3); }, "0*3 1 2 2.5*2 3 4*3"},
      {[](auto& k) { EXPECT_EQ(k.insert(1.0005, 1), 1); }, "0*3 1.0005*2 2 3 4*3"},
      {[](auto& k) { k.remove(0); }, "1 2 3 4*3"},
      {[](auto& k) { k.setMultiplicity(2, 3); }, "0*3 1 2*3 3 4*3"},
      {[](auto& k) { k.setValue(4, 7); }, "0*3 1 2 3 7*3"},
      {[](auto& k) { k.dropKnots(1, 4); }, "0*2 1 2"},
      {[](auto& k) {
         // Where breaks meet, the larger multiplicity wins and the value comes from the argument.
         k.merge(cubic({{0, 1}, {0.5, 2}, {3.0005, 2}}));
       },
       "0*3 0.5*2 1 2 3.0005*2 4*3"},
      {[](auto& k) { k.merge(k); }, "0*3 1 2 3 4*3"},
      {[](auto& k) { k.insert(1, 1), k.reverse(); }, "-4*3 -3 -2 -1*2 0*3"},
      {[](auto& k) { k.apply(Gk_LinMap(2, 1)); }, "1*3 3 5 7 9*3"},
      {[](auto& k) { k.reparametrize(Gk_Domain(-1, 1)); }, "-1*3 -0.5 0 0.5 1*3"},
      {[](auto& k) { k.raiseDegree(); }, "0*4 1*2 2*2 3*2 4*4"},
      {[](auto& k) { k.makePeriodic(6); }, "-3 -2 -1 0*3 1 2 3 4*3 5 6 7"},
  };
  for (Edit const& edit : edits) {
    SCOPED_TRACE(edit.breaks);
    Gk_Partition knots = cubic();
    Gk_Partition const sharer = knots;
    edit.apply(knots);
    EXPECT_EQ(breaksOf(sharer), edit.breaks);
    expectCurrentTables(sharer);
  }
}

TEST(Partition, AMapScalesTheToleranceAndMustNotReverse) {
  Gk_Partition knots = cubic();
  knots.apply(Gk_LinMap(2, 0));
  EXPECT_EQ(knots.tolerance(), 2 * tolerance);
  // A reversing map is reported but carried out, which leaves the breaks descending; reverse() is
  // the edit that keeps them ascending.
  EXPECT_THAT(reportsOf([&] { knots.apply(Gk_LinMap(-1, 0)); }), SizeIs(1));
  EXPECT_EQ(breaksOf(knots), "0*3 -2 -4 -6 -8*3");
}

TEST(Partition, OpeningKeepsTheKnotsThatTheNewDomainNeeds) {
  Gk_Partition knots = cubic({{0, 3}, {1, 3}, {2, 1}, {3, 1}, {4, 3}});
  int nFront = 0;
  int nBack = 0;
  // Degree 3 needs three knots up to the start and three from the end on. The start has its triple
  // 1, so the three zeros go; the end takes 3 4 4, so one 4 goes.
  knots.makeOpen(1, 3, &nFront, &nBack);
  EXPECT_EQ(breaksOf(knots), "1*3 2 3 4*2");
  EXPECT_EQ(nFront, 3);
  EXPECT_EQ(nBack, 1);
}

TEST(Partition, UnwrappingContinuesThePeriodAndOpeningUndoesIt) {
  for (KnotForm const& form : knotForms()) {
    if (!form.periodic) continue;
    SCOPED_TRACE(form);
    Gk_Partition knots = form.knots();
    Gk_Domain const domain = knots.domain();
    int const period = knots.periodCount();
    knots.makePeriodic(period);
    ASSERT_EQ(knots.n_knots(), form.knots().n_knots() + 2 * form.degree);
    // Knots a period apart in index differ by the length of the domain. In the default cubic that
    // is 6 knots and a length of 4.
    for (int k = period; k < knots.n_knots(); ++k) EXPECT_EQ(knots.knot(k) - knots.knot(k - period), domain.length());

    int nFront = 0;
    int nBack = 0;
    knots.makeOpen(domain.low(), domain.high(), &nFront, &nBack);
    EXPECT_EQ(breaksOf(knots), breaksOf(form.knots()));
    EXPECT_EQ(nFront, form.degree);
    EXPECT_EQ(nBack, form.degree);
  }
}

TEST(Partition, EnsuringBreaksDividesSpansWithoutAddingKnots) {
  Gk_Partition const bezier = cubic({{0, 3}, {4, 3}});
  // The added breaks have multiplicity 0, so they divide the span but leave the flat knots alone.
  EXPECT_EQ(breaksOf(bezier.ensureNumBreaks(5)), "0*3 1*0 2*0 3*0 4*3");
  for (int n = 0; n < 30; ++n) {
    Gk_Partition const divided = cubic().ensureNumBreaks(n);
    // Each of the 4 spans is cut into k = max(n / 5 + 1, ceil((n - 1) / 4)) parts.
    int const parts = std::max(n / 5 + 1, (n + 2) / 4);
    // For n = 14 that is max(3, 4) = 4 parts and 17 breaks; up to n = 5 the five breaks suffice.
    EXPECT_EQ(divided.breakCount(), n <= 5 ? 5 : 4 * parts + 1) << n;
    EXPECT_THAT(divided.knotList(false), ElementsAreArray(cubic().knotList(false)));
    EXPECT_EQ(divided.end(), divided.breakCount() - 1);
  }
  // Without a span there is nothing to divide, and the breaks stay as they are.
  EXPECT_EQ(cubic({}).ensureNumBreaks(4).breakCount(), 0);
  EXPECT_EQ(breaksOf(cubic({{1, 3}}).ensureNumBreaks(4)), "1*3");
}

TEST(Partition, ListsRestoreTheOutermostKnots) {
  EXPECT_THAT(cubic().knotList(true), ElementsAre(0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4));
  EXPECT_THAT(cubic({{0.1, 1}, {1, 2}}).fKnotList(true), ElementsAre(0.1F, 0.1F, 1, 1, 1));
  EXPECT_THAT(cubic().knotIntrvls(true), ElementsAre(0, 0, 1, 1, 1, 1, 0, 0));

  KOVADynamicArray<double> values;
  KOVADynamicArray<int> multiplicities;
  cubic().breakMultList(values, multiplicities, false, true);
  EXPECT_THAT(values, ElementsAre(0, 1, 2, 3, 4));
  EXPECT_THAT(multiplicities, ElementsAre(4, 1, 1, 1, 4));
  // The lists still hold the results of the call above, which have to be replaced.
  knotForm("periodic unclamped").knots().breakMultList(values, multiplicities, true, false);
  EXPECT_THAT(values, ElementsAre(-8, -5, -3, 0, 2, 5, 7, 10, 12, 15, 17));
  // The domain is [0, 2], so -1 and 3 are the break 1 moved by a period. They come out with its
  // multiplicity 2, although the partition holds them as simple.
  Gk_Partition(2, {{-1, 1}, {0, 1}, {1, 2}, {2, 1}, {3, 1}}, tolerance)
      .breakMultList(values, multiplicities, true, false);
  EXPECT_THAT(values, ElementsAre(-1, 0, 1, 2, 3));
  EXPECT_THAT(multiplicities, ElementsAre(2, 1, 2, 1, 2));
}

}  // namespace
