/*
 * Checks how loose pieces are joined end to end into chains, turned where needed, and which gaps
 * are reported. A test makes segments, hands them to a `KOVACurveSequencer` with a tolerance,
 * calls `order`, and only then reads the path and the gaps. The sequencer works on the very
 * segments the test holds, so a reversal shows in their `start` and `end`. The last test drives a
 * single chain directly, without a sequencer.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gmock/gmock.h>

#include "kova/curves/sequencing/KOVACurveSequencer.h"

#include "support/points.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Chain = KOVACurveSequencer::crvChain;
using Curves = KOVACurveSequencer::Curves;

template <int Dim>
struct SegmentOf : KOVASequenceBaseCurve {
  SegmentOf(KOVAPointOf<Dim> const& from, KOVAPointOf<Dim> const& to) : start(from), end(to) {}

  // Only the exact start of `paramRange` gives `start`; any other parameter gives `end`. `reverse`
  // swaps the points and leaves the range as it is, so this holds after a reversal too.
  KOVAPoint* pointAt(double t) override { return new KOVAPointOf<Dim>(t == paramRange().first ? start : end); }
  void reverse() override { std::swap(start, end); }
  Link* makeLink() override { return new LinkOf<Dim>; }
  std::pair<double, double> paramRange() override { return {2, 5}; }

  KOVAPointOf<Dim> start, end;
};

/// The piece of the x axis between two values.
KOVASequenceBaseCurveHandle along(double from, double to) { return new SegmentOf<2>({from, 0}, {to, 0}); }

/// Where each of such pieces starts and ends.
std::vector<double> endsOf(Curves const& curves) {
  std::vector<double> ends;
  for (KOVASequenceBaseCurveHandle const& curve : curves) {
    auto const& segment = dynamic_cast<SegmentOf<2> const&>(*curve);
    ends.insert(ends.end(), {segment.start[0], segment.end[0]});
  }
  return ends;
}

/// The corners of a staircase whose every flight has four collinear pieces.
std::vector<KOVAPoint3D> staircase(int pieces) {
  std::vector<KOVAPoint3D> corners(1);
  // Pieces 0 to 3 go along x, 4 to 7 along y, 8 to 11 along z, then x again. `emplace_back`
  // returns the new corner, a copy of the last one, which is then moved by 1.
  for (int i = 0; i < pieces; ++i) corners.emplace_back(corners.back())[i / 4 % 3] += 1;
  return corners;
}

TEST(Sequencer, RestoresAPathThatWasCutShuffledAndPartlyReversed) {
  std::vector<KOVAPoint3D> const corners = staircase(40);
  for (int seed = 0; seed < 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Curves pieces;
    for (std::size_t i = 1; i < corners.size(); ++i) pieces.add(new SegmentOf<3>(corners[i - 1], corners[i]));
    std::shuffle(pieces.begin(), pieces.end(), random);
    // The first piece gives the chain its direction.
    for (int i = 1; i < pieces.size(); ++i)
      if (random() % 2) pieces[i]->reverse();

    KOVACurveSequencer sequencer(pieces, 1e-3);
    // The second run starts from pieces that the first has already turned, and must give the same
    // path.
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(sequencer.order(), 1);
      Curves const path = sequencer.getFlatSeq(0, 0);
      ASSERT_EQ(path.size(), pieces.size());
      for (int i = 0; i < path.size(); ++i) {
        auto const& piece = dynamic_cast<SegmentOf<3> const&>(*path[i]);
        EXPECT_EQ(piece.start, corners[i]);
        EXPECT_EQ(piece.end, corners[i + 1]);
      }
      EXPECT_EQ(sequencer.largestBridgedGap(), 0);
      EXPECT_DOUBLE_EQ(sequencer.smallerClosingGap(), corners.back().Length());
      EXPECT_DOUBLE_EQ(sequencer.largerClosingGap(), corners.back().Length());
    }
  }
}

TEST(Sequencer, JoinsTurnsAndMeasuresAsTheGapsAllow) {
  struct Case {
    char const* what;
    Curves curves;
    int chains;
    std::vector<double> ends;
    std::vector<double> gaps;  // bridged, smaller closing, larger closing
  };
  // A gap of -1 means that nothing was measured. Where the second chain turns to close a loop, it
  // runs from 7 to 1, which leaves 9 - 7 = 2 and 1 - 0 = 1 to close; unturned it would leave 8 and
  // 7.
  Case const cases[] = {
      {"only empty handles", {nullptr, nullptr}, 0, {}, {-1, -1, -1}},
      {"one curve", {along(0, 3)}, 1, {0, 3}, {-1, 3, 3}},
      {"a reversed collinear piece", {along(0, 1), along(2, 1)}, 1, {0, 1, 1, 2}, {0, 2, 2}},
      {"a gap of the tolerance, in front", {along(0, 1), along(-2, -0.25)}, 1, {-2, -0.25, 0, 1}, {0.25, 3, 3}},
      {"a wider gap", {along(0, 1), along(1.5, 3)}, 2, {0, 1, 1.5, 3}, {-1, 0.5, 3}},
      {"the second chain turns to close a loop", {along(0, 9), along(1, 7)}, 2, {0, 9, 7, 1}, {-1, 1, 2}},
      {"a loop closes at the end", {along(0, 1), along(1, 0)}, 1, {0, 1, 1, 0}, {0, 0, 0}},
      {"three chains", {along(0, 1), along(3, 2), along(4, 5)}, 3, {0, 1, 3, 2, 4, 5}, {-1, -1, -1}},
      {"a closed chain takes nothing", {along(0, 1), along(1, 0), along(0, 5)}, 2, {0, 1, 1, 0, 0, 5}, {0, 0, 5}},
      {"a closed chain bridges two that were apart",
       {along(-9, -5), along(5, 9), along(0, 0), along(-5, -0.25), along(0.25, 5)},
       1,
       {-9, -5, -5, -0.25, 0, 0, 0.25, 5, 5, 9},
       {0.25, 18, 18}},
      {"a chain that has grown is tried again",
       {along(0, 0), along(0, 0), along(0.25, 0.25), along(0.75, 0.5)},
       2,
       {0, 0, 0.75, 0.5, 0.25, 0.25, 0, 0},
       {0.25, 0, 0.75}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    KOVACurveSequencer sequencer(c.curves, 0.25);
    EXPECT_EQ(sequencer.order(), c.chains);
    EXPECT_EQ(endsOf(sequencer.getFlatSeq(0, 0)), c.ends);
    EXPECT_THAT(c.gaps, ElementsAre(sequencer.largestBridgedGap(), sequencer.smallerClosingGap(),
                                    sequencer.largerClosingGap()));
  }
}

TEST(Sequencer, LeavesCurvesReversedUntilItIsReset) {
  Curves const curves{along(0, 1), along(2, 1)};
  KOVACurveSequencer sequencer(curves, 0.1);
  sequencer.order();
  // `init` turns the reversed piece back and forgets the gaps. The unnamed sequencer below ends
  // without it, so its reversal stays.
  sequencer.init();
  EXPECT_THAT(endsOf(curves), ElementsAre(0, 1, 2, 1));
  EXPECT_EQ(sequencer.largestBridgedGap(), -1);

  KOVACurveSequencer(curves, 0.1).order();
  EXPECT_THAT(endsOf(curves), ElementsAre(0, 1, 1, 2));
}

TEST(Sequencer, BringsTheRangeOfChainsIntoBounds) {
  KOVACurveSequencer sequencer({along(0, 1), along(1, 2), along(4, 5), along(7, 8)}, 0.1);
  ASSERT_EQ(sequencer.order(), 3);
  // The second bound is exclusive and is cut to the number of chains, so (1, 9) gives chains 1 and
  // 2. With (2, 1) the answer is chain 0, and (3, 3) gives none.
  EXPECT_THAT(endsOf(sequencer.getFlatSeq(1, 9)), ElementsAre(4, 5, 7, 8));
  EXPECT_THAT(endsOf(sequencer.getFlatSeq(2, 1)), ElementsAre(0, 1, 1, 2));
  EXPECT_THAT(sequencer.getFlatSeq(3, 3), IsEmpty());
  EXPECT_THAT(endsOf(sequencer.getPosCurve(-1, 2, 0)), ElementsAre(0, 1, 4, 5));
  // Chain 1 has a single curve, so at position 1 an empty handle holds its place.
  EXPECT_FALSE(sequencer.getPosCurve(0, 0, 1)[1].IsValid());
}

TEST(SequencerChain, HasNoEndsUntilItTakesALinkOrAChain) {
  // The link takes the piece from 1 to 4 backwards, so a chain that holds it starts at 4.
  KOVACurveSequencer::crvLinkHandle const backwards = new KOVACurveSequencer::crvLink(along(1, 4), false);
  KOVACurveSequencer::crvChainHandle const donor = new Chain(0.1);
  ASSERT_TRUE(donor->add(backwards, {}));

  Chain chain(0.1);
  compareInfo info;
  // `closed` returns false on an empty chain, so `compareLink` is called too, and each of the two
  // makes a report.
  EXPECT_THAT(reportsOf([&] { EXPECT_FALSE(chain.closed() || chain.compareLink(backwards, info)); }), SizeIs(2));
  EXPECT_FALSE(chain.add(nullptr, info) || chain.addChain(nullptr, info));

  ASSERT_TRUE(chain.addChain(donor, info));
  EXPECT_EQ((*chain.startPt())[0], 4);
  EXPECT_EQ(chain.length(), 3);
  EXPECT_FALSE(chain.closed());
  EXPECT_EQ(chain.getLinklength(0), 3);
  EXPECT_EQ(chain.getLinklength(1), -1);
}

}  // namespace
