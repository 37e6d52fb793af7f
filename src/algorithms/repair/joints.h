#pragma once

#include <vector>

#include "kova/base/KOVAPoint.h"
#include "kova/foundation/control_item.h"
#include "kova/foundation/gk_partition.h"

/// @file
/// The places at which a spline may have a corner, for the repair of curves and of nets.

namespace kova {

/// A control item through which the spline passes, between two pieces that need only touch.
struct Joint {
  int before;    ///< The neighbour in the earlier piece.
  int at;        ///< The item itself.
  int after;     ///< The neighbour in the later piece.
  int repeated;  ///< The item that must equal it: the last one at a seam, and otherwise itself.
  double ratio;  ///< The share of the earlier span in the two that meet here.
};

/// The joints at the inner breaks whose multiplicity equals the degree, in order.
std::vector<Joint> innerJoints(Gk_Partition const& knots);
/// Whether a spline of `count` control items is joined to itself at its first and last one.
bool hasSeam(Gk_Partition const& knots, bool periodic, int count);
/// The joint of a spline that has a seam.
Joint seamJoint(Gk_Partition const& knots, int count);

/// New knots that have one copy less at each inner joint.
Gk_Partition withoutJoints(Gk_Partition const& knots);
/// The knots of one straight span from the first break to the last.
Gk_Partition singleSpan(Gk_Partition const& knots);

/// Copies of the points or rows of `items`, but for those at the `joints`.
template <class Sequence>
Sequence withoutJoints(Sequence const& items, std::vector<Joint> const& joints) {
  Sequence kept;
  auto joint = joints.begin();
  for (int i = 0; i < items.size(); ++i) {
    if (joint != joints.end() && joint->at == i) {
      ++joint;
    } else {
      kept.add(ownCopy(items[i]));
    }
  }
  return kept;
}

/// The foot of `q` on the line through `a` and `b`, which are apart.
template <int Dim>
KOVAPointOf<Dim> footOnLine(KOVAPointOf<Dim> const& a, KOVAPointOf<Dim> const& q, KOVAPointOf<Dim> const& b) {
  KOVAPointOf<Dim> const chord = b - a;
  return a + ((q - a) * chord / chord.squaredLength()) * chord;
}

}  // namespace kova
