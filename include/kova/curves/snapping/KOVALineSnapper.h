#pragma once

#include <type_traits>

#include "kova/curves/KOVALine.h"
#include "kova/curves/snapping/KOVASnapper.h"

/// Snaps points to their foot on a line, and unit vectors to its direction.
template <int Dim>
class KOVALineSnapperOf : public KOVASnapperStackOf<Dim> {
 public:
  using Line = std::conditional_t<Dim == 2, KOVALine2D, KOVALine3D>;  ///< What it snaps to.

  /// Snaps to `line`, which must outlive the snapper.
  explicit KOVALineSnapperOf(Line const& line) : _line(line) {
    this->push(new KOVAUnitVectorSnapperOf<Dim>(line.direction().Normalize()));
  }

  bool snapPoint(KOVAPointOf<Dim>* point) override {
    return this->policy().snapPos(_line.eval(_line.invert(*point, nullptr), nullptr), point);
  }

 private:
  Line const& _line;
};

using KOVALineSnapper2D = KOVALineSnapperOf<2>;  ///< The snapper of a line of the plane.
using KOVALineSnapper3D = KOVALineSnapperOf<3>;  ///< The snapper of a line of space.
