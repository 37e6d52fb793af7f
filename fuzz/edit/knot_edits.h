#pragma once

#include <optional>

#include "kova/algorithms/editing/KOVABSpline.h"
#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"

#include "fuzz/edit/shape_laws.h"
#include "fuzz/support/input.h"

/// The domain that a cut to `interval` must leave, if that lies in the domain and is clearly not empty.
inline std::optional<Gk_Domain> domainAfterCut(Gk_Partition const& knots, Gk_Domain const& interval) {
  Gk_Domain const domain = knots.domain();
  double const play = playOf(knots);
  if (domain.low() <= interval.low() && interval.high() <= domain.high() && interval.length() > 16 * play)
    return Gk_Domain(interval.low(), interval.high(), play);
  return std::nullopt;
}

/// One of the edits that curves and the rows of a net have in common, all of which keep the shape and the parameter.
/// Returns the domain that the spline must have now, where that is known.
template <class Spline>
std::optional<Gk_Domain> editKnots(Input& in, Spline& spline) {
  Gk_Partition const knots = spline.knots().Copy();
  Gk_Domain const domain = knots.domain();
  auto const multiplicity = [&] { return in.between(-1, spline.degree() + 2); };
  switch (in.between(0, 9)) {
    case 0:
      spline.addKnot(in.between(-1, knots.breakCount()), multiplicity());
      return domain;
    case 1: {
      Gk_Partition const refinement = knots.ensureNumBreaks(in.between(0, 12));
      // Values within the tolerance of each other would pass a break on from one to the next, however far.
      bool const isCrowded = std::ssize(probesOf(refinement)) < refinement.end() - refinement.begin();
      spline.refineKnotVector(isCrowded || in.flag() ? spline.knots() : refinement);
      return domain;
    }
    case 2:
      in.flag() ? spline.clampStart() : spline.clampEnd();
      return domain;
    case 3:
      spline.degreeElevate(in.between(-1, 3));
      return domain;
    case 4:
      if (!spline.isPeriodic()) return domain;
      spline.makePeriodic();
      // Clamped ends may differ in weight, and plain copies of the points then continue another curve.
      if (!knots.isClamped(true) && in.flag()) return std::nullopt;
      spline.makeOpen(domain.low(), domain.high());
      return domain;
    case 5:
      spline = spline.splitOpen(in.parameter(knots));
      return std::nullopt;
    case 6: {
      Spline pieces[2];
      KOVABSplineSplitUtil<Spline>(spline).split(in.parameter(knots), pieces[0], pieces[1]);
      spline = pieces[in.between(0, 1)];
      return std::nullopt;
    }
    case 7: {
      Gk_Domain const interval = in.interval(knots);
      spline = KOVABSplineSplitUtil<Spline>(spline).subset(interval);
      return domainAfterCut(knots, interval);
    }
    default:
      spline.insertKnot(in.parameter(knots), multiplicity());
      return domain;
  }
}
