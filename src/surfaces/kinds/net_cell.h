#pragma once

#include <array>
#include <span>

#include "kova/base/KOVAScratch.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

namespace kova {

/// Consecutive knot spans of one direction, or a piece of one span. The span with index s, which may have no length,
/// blends the control points s to s + p.
struct Stretch {
  int firstSpan;
  int lastSpan;
  double low;
  double high;

  /// The spans `first` to `last`, without those at either end that have no length.
  static Stretch of(Gk_Partition const& knots, int first, int last);
  /// The whole domain.
  static Stretch of(Gk_Partition const& knots) { return of(knots, 0, knots.pointCount() - knots.degree() - 1); }

  int spanCount() const { return lastSpan - firstSpan + 1; }
  double middle() const { return (low + high) / 2; }
  /// Whether a parameter lies between the ends.
  bool isDivisible() const { return low < middle() && middle() < high; }
  /// Several spans are parted at a knot, a single one in its middle.
  std::array<Stretch, 2> halves(Gk_Partition const& knots) const;
};

/// A rectangle of a net's parameters: a stretch of u and one of v.
using Cell = std::array<Stretch, 2>;

/// The Bezier control points of a cell that lies within one span each way. They close in on the surface with the
/// square of the cell's size.
class BezierPatch {
 public:
  /// Room for the cells of `net`, which must outlive it.
  explicit BezierPatch(KOVABSplineNetDef3D const& net)
      : _net(net), _columns(net.vDegree() + 1), _points((net.uDegree() + 1) * _columns) {}

  /// Becomes the patch of `cell`.
  void extract(Cell const& cell);

  int rowCount() const { return _net.uDegree() + 1; }
  int columnCount() const { return _columns; }
  KOVAWeightPoint3D point(int i, int j) const {
    Homogeneous const& h = _points[i * _columns + j];
    return {{h[0], h[1], h[2]}, h[3], false};
  }

 private:
  using Homogeneous = std::array<double, 4>;

  /// The points of a patch of degree 25 each way fit on the stack.
  static constexpr int stackPoints = 26 * 26;

  void restrict(int axis, Stretch const& stretch);

  KOVABSplineNetDef3D const& _net;
  int _columns;
  KOVAScratch<Homogeneous, stackPoints> _points;
};

}  // namespace kova
