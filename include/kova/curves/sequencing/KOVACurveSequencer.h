#pragma once

#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAHandle.h"
#include "kova/curves/sequencing/KOVASequenceBaseCurve.h"

/// How a piece, which is a link or a chain, is best joined to a chain.
struct compareInfo {
  double smallerGap = -1;  ///< The distance across which the two would be joined.
  double largerGap = -1;   ///< The distance between their other two ends.
  bool joinAtEnd = false;  ///< Whether the piece goes behind the chain rather than in front of it.
  bool reverse = false;    ///< Whether the piece must be turned round first.
};

/// Orders curves into chains in which each begins where the one before it ends, within a tolerance.
///
/// It reverses the caller's curves where that makes them fit, and they stay reversed when the sequencer is gone.
class KOVACurveSequencer {
 public:
  using Curves = KOVADynamicArray<KOVASequenceBaseCurveHandle>;  ///< What goes in and comes out.

  class crvLink;
  class crvChain;
  using crvLinkHandle = KOVAHandle<crvLink>;  ///< Keeps the record of a curve alive.

  /// Keeps a chain alive.
  class crvChainHandle : public KOVAHandle<crvChain> {
   public:
    using KOVAHandle::KOVAHandle;
    /// The chain of a handle that is not empty.
    operator crvChain&() const;
  };

  /// A sequencer that bridges gaps up to `tolerance`. It shares the array, and skips its empty handles.
  KOVACurveSequencer(Curves const& curves, double tolerance) : _curves(curves), _tolerance(tolerance) {}
  virtual ~KOVACurveSequencer() = default;

  /// Orders the curves, after undoing an earlier run, and returns the number of chains.
  /// When two chains remain, the second is turned the way in which it would close a loop with the first.
  int order();
  /// Turns back what the last run reversed, and forgets its chains and gaps.
  void init();
  /// Turns back what the last run reversed; the chains keep their order.
  void resetCrvDir();

  /// The curves of the chains from `from` up to, but without, `to`, each chain's in its order.
  /// A `to` outside 1 … the number of chains means all of them; a `from` outside 0 … `to` means 0.
  Curves getFlatSeq(int from, int to) const;
  /// The curve at `position` in each of the chains that `getFlatSeq` would list; an empty handle where there is none.
  Curves getPosCurve(int from, int to, int position) const;

  /// The widest gap that the last run bridged; −1 when it joined nothing.
  double largestBridgedGap() const { return _largestBridgedGap; }
  /// The smaller of the gaps that keep the result from being one loop; −1 unless there are one or two chains.
  double smallerClosingGap() const { return _smallerClosingGap; }
  /// The larger of those gaps. For one chain both are the distance between its ends.
  double largerClosingGap() const { return _largerClosingGap; }

 private:
  static constexpr double noGap = -1;

  void place(crvLinkHandle const& link);
  crvChain* joinToAnother(crvChainHandle const& piece);
  void mergeChains();
  void measureClosingGaps();
  std::span<crvChainHandle const> chainsBetween(int from, int to) const;

  Curves _curves;
  double _tolerance;
  std::vector<crvChainHandle> _chains;
  double _largestBridgedGap = noGap;
  double _smallerClosingGap = noGap;
  double _largerClosingGap = noGap;
};

/// The sequencer's record of one curve: the curve and its two ends.
class KOVACurveSequencer::crvLink : public KOVAReferenceCount {
 public:
  /// Reads the ends of `curve`, which is not empty; unless `forward`, its end is taken for the start.
  crvLink(KOVASequenceBaseCurveHandle curve, bool forward);

  /// Reverses the record and the caller's curve.
  void reverse();
  /// Whether the curve runs the way it was given.
  bool isForward() const { return _link->isForward(); }
  KOVASequenceBaseCurveHandle getCurve() const { return _curve; }  ///< The curve.

  double length() const { return _link->length(); }                ///< The distance between the ends.
  KOVAPoint* startPt() const { return _link->startPt(); }          ///< The start.
  KOVAPoint* endPt() const { return _link->endPt(); }              ///< The end.
  void setStartPt(KOVAPoint* point) { _link->setStartPt(point); }  ///< Moves the recorded start.
  void setEndPt(KOVAPoint* point) { _link->setEndPt(point); }      ///< Moves the recorded end.

 private:
  KOVASequenceBaseCurveHandle _curve;
  std::unique_ptr<Link> _link;
};

/// Curves that follow each other. A chain has no ends until `add` or `addChain` has given it a curve.
class KOVACurveSequencer::crvChain : public KOVAReferenceCount {
 public:
  /// The empty chain, which accepts gaps up to `tolerance`.
  explicit crvChain(double tolerance) : _tolerance(tolerance) {}

  double tolerance() const { return _tolerance; }                            ///< The widest gap that it accepts.
  KOVAPoint* startPt() const { return _ends ? _ends->startPt() : nullptr; }  ///< The start, or null.
  KOVAPoint* endPt() const { return _ends ? _ends->endPt() : nullptr; }      ///< The end, or null.
  void setStartPt(KOVAPoint* point);  ///< Moves the recorded start; reports when there is none.
  void setEndPt(KOVAPoint* point);    ///< Moves the recorded end; reports when there is none.
  /// The distance between the two ends, not the length along the curves.
  double length() const { return _ends ? _ends->length() : 0; }
  /// Whether the ends are within the tolerance of each other. A chain without ends reports and is not closed.
  bool closed() const;

  /// The records of the curves, in order.
  std::deque<crvLinkHandle> const& links() const { return _links; }
  /// Curve `i`; an empty handle when there is none.
  KOVASequenceBaseCurveHandle getLinkCurve(int i) const;
  /// The distance between the ends of curve `i`; −1 when there is none.
  double getLinklength(int i) const;
  /// The distance between two points of one dimension.
  static double pointDist(KOVAPoint const* a, KOVAPoint const* b) { return a->DistanceTo(*b); }

  /// Writes how `link` is best joined to this chain, and returns whether that gap is within the tolerance.
  ///
  /// The direction is the one that would close a loop with the smaller sum of gaps, the given one in a tie; but when
  /// only the other direction can be joined, it is that. A chain without ends reports, and writes nothing.
  bool compareLink(crvLinkHandle const& link, compareInfo& info) const;
  /// The same for another chain.
  bool compareChain(crvChainHandle const& chain, compareInfo& info) const;

  /// Joins `link` as `info` says, at the end when both gaps are alike. Returns false for an empty handle.
  bool add(crvLinkHandle const& link, compareInfo const& info);
  /// Joins the curves of another `chain` likewise. That chain keeps its records.
  bool addChain(crvChainHandle const& chain, compareInfo const& info);
  /// Puts the curves of another `chain` behind the last one. The recorded ends stay.
  void appendChain(crvChainHandle const& chain);
  /// Puts the curves of another `chain` in front of the first one. The recorded ends stay.
  void prependChain(crvChainHandle const& chain);

  /// Reverses the order of the curves, and each of them.
  void reverse();

 private:
  bool compareEnds(KOVAPoint const* start, KOVAPoint const* end, compareInfo& info) const;
  bool goesInFront(compareInfo const& info) const;
  void makeEnds(crvLink const& like);
  bool hasLink(int i) const { return i >= 0 && i < static_cast<int>(_links.size()); }

  double _tolerance;
  std::unique_ptr<Link> _ends;
  std::deque<crvLinkHandle> _links;
};
