/*
 * Sorts curves into chains whose neighbouring ends lie within a tolerance, turning curves round
 * where that makes them fit. A run of `order` places each valid curve at an end of an open chain
 * or in a new chain, merges chains that fit one another, and then measures the gaps that are left.
 * Placing and merging share one judgement, `compareEnds`, whose `compareInfo` tells `add` and
 * `addChain` which end to use and whether to reverse. Reversal changes the curves themselves, so a
 * new run first turns them back.
 */
#include "kova/curves/sequencing/KOVACurveSequencer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "kova/base/gk_errmgr.h"

namespace {

/// Distances below this share of the tolerance count as none.
constexpr double negligibleShare = 0.001;

bool isOpen(KOVACurveSequencer::crvChain const& chain) { return chain.length() > negligibleShare * chain.tolerance(); }

/// The better of the two places for a piece of a given direction.
compareInfo betterPlace(double gapInFront, double gapBehind, bool reverse) {
  // Equal gaps fall through to the end of the chain.
  if (gapBehind > gapInFront) return {gapInFront, gapBehind, false, reverse};
  return {gapBehind, gapInFront, true, reverse};
}

}  // namespace

KOVACurveSequencer::crvChainHandle::operator crvChain&() const { return *get(); }

// Members are initialised in the order of their declaration, so `_curve` must be declared before
// `_link`, which is made from it. Where `pointAt` gives null, that end is not set.
KOVACurveSequencer::crvLink::crvLink(KOVASequenceBaseCurveHandle curve, bool forward)
    : _curve(std::move(curve)), _link(_curve->makeLink()) {
  _link->setForward(forward);
  auto const [first, last] = _curve->paramRange();
  if (std::unique_ptr<KOVAPoint> const start{_curve->pointAt(forward ? first : last)}) setStartPt(start.get());
  if (std::unique_ptr<KOVAPoint> const end{_curve->pointAt(forward ? last : first)}) setEndPt(end.get());
}

void KOVACurveSequencer::crvLink::reverse() {
  _link->reverse();
  _curve->reverse();
}

void KOVACurveSequencer::crvChain::setStartPt(KOVAPoint* point) {
  if (KOVA_CHECK(_ends && point)) _ends->setStartPt(point);
}

void KOVACurveSequencer::crvChain::setEndPt(KOVAPoint* point) {
  if (KOVA_CHECK(_ends && point)) _ends->setEndPt(point);
}

bool KOVACurveSequencer::crvChain::closed() const {
  return KOVA_CHECK(startPt()) && startPt()->IsWithinTolerance(*endPt(), _tolerance);
}

KOVASequenceBaseCurveHandle KOVACurveSequencer::crvChain::getLinkCurve(int i) const {
  return hasLink(i) ? _links[i]->getCurve() : KOVASequenceBaseCurveHandle();
}

double KOVACurveSequencer::crvChain::getLinklength(int i) const { return hasLink(i) ? _links[i]->length() : -1; }

bool KOVACurveSequencer::crvChain::compareLink(crvLinkHandle const& link, compareInfo& info) const {
  return compareEnds(link->startPt(), link->endPt(), info);
}

bool KOVACurveSequencer::crvChain::compareChain(crvChainHandle const& chain, compareInfo& info) const {
  return compareEnds(chain->startPt(), chain->endPt(), info);
}

// Weighs the piece as it runs against the piece reversed, by the sum of both gaps; a tie keeps the
// direction. `info` is filled even where the gap exceeds the tolerance, which `measureClosingGaps`
// relies on.
bool KOVACurveSequencer::crvChain::compareEnds(KOVAPoint const* start, KOVAPoint const* end, compareInfo& info) const {
  if (!KOVA_CHECK(_ends && start && end)) return false;
  compareInfo best = betterPlace(pointDist(startPt(), end), pointDist(endPt(), start), false);
  compareInfo other = betterPlace(pointDist(startPt(), start), pointDist(endPt(), end), true);
  // With a tolerance of 0.01, gaps of 0.5 and 0.5 as the piece runs beat 0 and 3 reversed by their
  // sums, 1 against 3; yet the reversed direction is taken below, since only it touches.
  if (other.smallerGap + other.largerGap < best.smallerGap + best.largerGap) std::swap(best, other);

  // The sums judge the loop that the two would close. They can tie, or favour a direction that touches nowhere.
  info = best.smallerGap > _tolerance && other.smallerGap <= _tolerance ? other : best;
  return info.smallerGap <= _tolerance;
}

// Gaps that differ by no more than a thousandth of the tolerance count as a tie, and the piece
// goes to the end.
bool KOVACurveSequencer::crvChain::goesInFront(compareInfo const& info) const {
  return !info.joinAtEnd && std::abs(info.smallerGap - info.largerGap) > negligibleShare * _tolerance;
}

void KOVACurveSequencer::crvChain::makeEnds(crvLink const& like) {
  if (!_ends) _ends.reset(like.getCurve()->makeLink());
}

bool KOVACurveSequencer::crvChain::add(crvLinkHandle const& link, compareInfo const& info) {
  if (!link.IsValid()) return false;
  makeEnds(*link);
  // The first link keeps its direction whatever `info` says. It sets both ends: the start here,
  // the end where it is appended below.
  if (_links.empty()) {
    setStartPt(link->startPt());
  } else if (info.reverse) {
    // Comes before the link's points are read below, since the chain takes its new end from the
    // reversed link.
    link->reverse();
  }

  if (!_links.empty() && goesInFront(info)) {
    _links.push_front(link);
    setStartPt(link->startPt());
  } else {
    _links.push_back(link);
    setEndPt(link->endPt());
  }
  return true;
}

// The links are shared with `chain`, not taken out of it, so the caller has to drop `chain`
// afterwards, as `mergeChains` does.
bool KOVACurveSequencer::crvChain::addChain(crvChainHandle const& chain, compareInfo const& info) {
  if (!chain.IsValid()) return false;
  if (chain->_links.empty()) return true;
  if (_links.empty()) {
    makeEnds(*chain->_links.front());
    setStartPt(chain->startPt());
  } else if (info.reverse) {
    chain->reverse();
  }

  if (!_links.empty() && goesInFront(info)) {
    prependChain(chain);
    setStartPt(chain->startPt());
  } else {
    appendChain(chain);
    setEndPt(chain->endPt());
  }
  return true;
}

void KOVACurveSequencer::crvChain::appendChain(crvChainHandle const& chain) {
  _links.insert(_links.end(), chain->_links.begin(), chain->_links.end());
}

void KOVACurveSequencer::crvChain::prependChain(crvChainHandle const& chain) {
  _links.insert(_links.begin(), chain->_links.begin(), chain->_links.end());
}

void KOVACurveSequencer::crvChain::reverse() {
  if (_ends) _ends->reverse();
  for (crvLinkHandle const& link : _links) link->reverse();
  // Links that are turned one by one only meet again once their order is turned too.
  std::reverse(_links.begin(), _links.end());
}

int KOVACurveSequencer::order() {
  init();
  for (KOVASequenceBaseCurveHandle const& curve : _curves)
    if (curve.IsValid()) place(new crvLink(curve, true));
  mergeChains();
  measureClosingGaps();
  return static_cast<int>(_chains.size());
}

void KOVACurveSequencer::init() {
  // Needs the old chains, whose links know which curves were turned, so it runs before they are
  // cleared.
  resetCrvDir();
  _chains.clear();
  _largestBridgedGap = _smallerClosingGap = _largerClosingGap = noGap;
}

void KOVACurveSequencer::resetCrvDir() {
  for (crvChainHandle const& chain : _chains)
    for (crvLinkHandle const& link : chain->links())
      if (!link->isForward()) link->reverse();
}

void KOVACurveSequencer::place(crvLinkHandle const& link) {
  // Curves tend to come in order, so the latest chain is the likeliest.
  for (auto chain = _chains.rbegin(); chain != _chains.rend(); ++chain) {
    // The first chain that fits within the tolerance takes the link, even if another lies closer.
    compareInfo info;
    if (!isOpen(*chain) || !(*chain)->compareLink(link, info)) continue;
    (*chain)->add(link, info);
    _largestBridgedGap = std::max(_largestBridgedGap, info.smallerGap);
    return;
  }
  _chains.emplace_back(new crvChain(_tolerance))->add(link, compareInfo());
}

KOVACurveSequencer::crvChain* KOVACurveSequencer::joinToAnother(crvChainHandle const& piece) {
  for (crvChainHandle const& receiver : _chains) {
    compareInfo info;
    if (receiver == piece || !isOpen(receiver) || !receiver->compareChain(piece, info)) continue;
    receiver->addChain(piece, info);
    _largestBridgedGap = std::max(_largestBridgedGap, info.smallerGap);
    return receiver;
  }
  return nullptr;
}

// Each pass either removes a chain or marks one as fitting nowhere, and marks are lifted only with
// a removal, so the loop ends.
void KOVACurveSequencer::mergeChains() {
  // A join makes no new end, so a chain that fits nowhere is tried again only when it has grown, or when the ends of
  // a closed chain, which received nothing, have passed to an open one.
  std::unordered_set<crvChain const*> fitsNowhere;
  auto const isUntried = [&](crvChainHandle const& chain) { return !fitsNowhere.contains(chain); };
  while (_chains.size() > 1) {
    // The first chain only receives, so that it stays the first.
    auto const piece = std::find_if(_chains.begin() + 1, _chains.end(), isUntried);
    if (piece == _chains.end()) return;
    if (crvChain const* const receiver = joinToAnother(*piece)) {
      fitsNowhere.erase(receiver);
      if (!isOpen(*piece)) fitsNowhere.clear();
      _chains.erase(piece);
    } else {
      fitsNowhere.insert(*piece);
    }
  }
}

void KOVACurveSequencer::measureClosingGaps() {
  if (_chains.size() == 1) {
    _smallerClosingGap = _largerClosingGap = _chains[0]->length();
  } else if (_chains.size() == 2) {
    compareInfo info;
    // The result is ignored, because the gaps are wanted beyond the tolerance too. With more than
    // two chains they stay at `noGap`.
    _chains[0]->compareChain(_chains[1], info);
    if (info.reverse) _chains[1]->reverse();
    _smallerClosingGap = info.smallerGap;
    _largerClosingGap = info.largerGap;
  }
}

// The range excludes `to`; a `to` outside 1 to the count means the count, and a `from` that is
// negative or past `to` means 0. Of 5 chains, (2, 0) gives chains 2 to 4, and (4, 3) gives chains
// 0 to 2.
std::span<KOVACurveSequencer::crvChainHandle const> KOVACurveSequencer::chainsBetween(int from, int to) const {
  int const count = static_cast<int>(_chains.size());
  if (to <= 0 || to > count) to = count;
  if (from < 0 || from > to) from = 0;
  return std::span(_chains).subspan(from, to - from);
}

KOVACurveSequencer::Curves KOVACurveSequencer::getFlatSeq(int from, int to) const {
  Curves curves;
  for (crvChainHandle const& chain : chainsBetween(from, to))
    for (crvLinkHandle const& link : chain->links()) curves.add(link->getCurve());
  return curves;
}

// Adds one entry for each chain, an empty handle where the chain has no link at `position`.
KOVACurveSequencer::Curves KOVACurveSequencer::getPosCurve(int from, int to, int position) const {
  Curves curves;
  for (crvChainHandle const& chain : chainsBetween(from, to)) curves.add(chain->getLinkCurve(position));
  return curves;
}
