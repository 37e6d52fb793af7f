#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "kova/base/KOVAScratch.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"
#include "kova/surfaces/gk_flat.h"

#include "foundation/blending.h"
#include "surfaces/newton_foot.h"

/// @file
/// The pieces into which the inversion on a net cuts its parameter rectangle, and the tests by which it gives them up.

namespace kova {

/// A foot this near to the point is not worth improving.
constexpr double exactEnough = 1e-10;

/// Whether `best` ends a search for `target`: it lies within the searches' own margin of it, `FuzzPos` / 2, or so far
/// from the origin that rounding keeps any two positions more than `FuzzPos` apart. Nearer than `FuzzPos` is not
/// enough: where the net all but folds onto a curve, sheet after sheet passes that near the target, each with a foot of
/// its own, and the nearest of them may lie closer by most of `FuzzPos`.
inline bool isFoundAt(Foot const& best, KOVAPoint3D const& target) {
  return best.distance <= Gk_Def::FuzzPos / 2 ||
         best.distance <= 4 * std::numeric_limits<double>::epsilon() * target.Length();
}

/// Whether the net has at least one span each way, and the control points for them all: what a search over its
/// rectangle needs.
bool isSearchable(KOVABSplineNetDef3D const& net);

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
  bool holds(double t) const { return low <= t && t <= high; }
  /// Whether any parameter lies between the ends.
  bool isDivisible() const { return low < middle() && middle() < high; }
  /// Several spans are parted at a knot, a single one in its middle.
  std::array<Stretch, 2> halves(Gk_Partition const& knots) const;
};

/// A rectangle of a net's parameters: a stretch of u and one of v.
using Cell = std::array<Stretch, 2>;

/// The cell of one span each way whose polynomials give the net's derivatives at `uv`, if there is one. On a knot
/// inside the rectangle they are those of the span that starts there. Within the knot tolerance of such a knot, but
/// not on it, they are those of neither span, since the evaluation moves the knot to the parameter; there, and outside
/// the rectangle, there is none.
std::optional<Cell> spanOfDerivatives(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv);

/// Which way from a net its offset lies: along the unit normal of Pu × Pv, against it, or either way where that is not
/// known.
enum class OffsetSide { Along, Against, Either };

/// Cartesian coordinates that have a target at their origin, and look along their z axis at a point of a surface.
/// Where that is a foot of the target, the boxes of the cells nearby are thin.
class View {
 public:
  /// Looks at the point of `frame`, with x as near to its u direction as may be, and v on the side of +y.
  View(KOVAPoint3D const& target, Gk_Flat3 const& frame);
  /// The model's own axes, with the origin at the model's.
  View() = default;

  /// Whether the z axis, the *line of sight*, crosses the surface there nearly along its normal.
  bool isHeadOn() const { return _isHeadOn; }
  Homogeneous<3> operator()(KOVAWeightPoint3D const& point) const {
    KOVAPoint3D const offset = point.GetWeightedCoords() - point.GetWeight() * _origin;
    return {offset * _x, offset * _y, offset * _z, point.GetWeight()};
  }
  /// The largest coordinate of the origin, which each point's move rounds by a unit in its last place, times the
  /// weight.
  double originSize() const { return std::max({std::abs(_origin[0]), std::abs(_origin[1]), std::abs(_origin[2])}); }
  /// An offset in these coordinates turned back to the axes of the model.
  KOVAPoint3D unturned(KOVAPoint3D const& offset) const { return _x * offset[0] + _y * offset[1] + _z * offset[2]; }
  /// `side` as these coordinates see it: where they are a mirror image of the model's, a product of two vectors in
  /// them is the mirror image of the opposite of theirs.
  OffsetSide seen(OffsetSide side) const {
    if (side == OffsetSide::Either || !(cross(_x, _y) * _z < 0)) return side;
    return side == OffsetSide::Along ? OffsetSide::Against : OffsetSide::Along;
  }

 private:
  KOVAPoint3D _origin;
  KOVAPoint3D _x{1, 0, 0};
  KOVAPoint3D _y{0, 1, 0};
  KOVAPoint3D _z{0, 0, 1};
  bool _isHeadOn = false;
};

/// How far each weighted coordinate, and each weight, of control points in a view may lie from its exact value.
struct PointRounding {
  double coordinate;
  double weight;
};

/// The box around control points.
///
/// Besides, the range of each coordinate divided by the size of its weight. Where every control point of a patch has
/// its coordinate G beyond r |w| on one side, so has each point of the patch, whatever the signs of the weights, since
/// its G and w are means of theirs with the same factors: no point of the surface comes nearer to the origin along
/// that axis than r. So the bound below holds where the weights pass through zero too, and where they have one sign
/// it is the distance of the box.
class Hull {
 public:
  void add(Homogeneous<3> const& point);
  void add(KOVAPoint3D const& position, double weight);
  /// Whether the weights have one sign. Only then does a surface keep to the hull of its control points.
  bool holdsSurface() const { return _low[3] > 0 || _high[3] < 0; }
  /// A distance from the origin that no point of the surface that the points shape comes nearer than.
  double lowerBound() const;
  /// A distance from the origin that no point of the surface lies beyond: that of the box's farthest corner, or
  /// infinity where the box does not hold the surface.
  double upperBound() const;
  /// The length of the box's diagonal.
  double diameter() const;
  /// The range of a Cartesian coordinate (0 to 2) of the points, where the weights have one sign: the ranges of the
  /// ratios are those of the opposite coordinates where every weight is negative.
  double low(int axis) const { return _high[3] < 0 ? -_high[axis] : _low[axis]; }
  double high(int axis) const { return _high[3] < 0 ? -_low[axis] : _high[axis]; }

  /// Widens the ranges `low` to `high` of the ratios by those of a point at `offset` from the origin, with `weight`
  /// (multiplied in).
  static void addRatios(KOVAPoint3D const& offset, double weight, std::array<double, 3>& low,
                        std::array<double, 3>& high);
  /// The bound that such ranges set.
  static double boundOf(std::array<double, 3> const& low, std::array<double, 3> const& high);

 private:
  static constexpr double far = std::numeric_limits<double>::infinity();

  // The ranges of the ratios of x, y and z to the size of the weight, and of the weight.
  std::array<double, 4> _low{far, far, far, far};
  std::array<double, 4> _high{-far, -far, -far, -far};
};

/// What bounds the points P + e N of a piece of a net, for e a reach along the unit normal N, or against it: a distance
/// from the origin that none comes nearer than, and the diameter of a box that holds them all. A tiny piece of the net
/// may bend round a sharp edge, and then its offset is as large as any other piece's.
struct OffsetMeasures {
  double bound;
  double extent;
};

/// The box of the control points of the spans of `cell`, in the coordinates of `view`: a cell of several spans keeps
/// to it where the weights have one sign.
Hull hullOfSpans(KOVABSplineNetDef3D const& net, Cell const& cell, View const& view);
/// A bound below on the distance from `target` of the points of the spans of `cell`, by the ratios of their control
/// points in the model's own axes. The boxes in a view's coordinates serve best round the foot in view; these, where
/// a net's far points lie along the model's axes, as its largest coordinates often do.
double boundOfSpansInModelAxes(KOVABSplineNetDef3D const& net, Cell const& cell, KOVAPoint3D const& target);

/// `BezierPatch::offsetBound` for a cell of several spans, from the control points of its spans and the coefficients
/// of their derivatives, with what the view's rounding of those points may do to them.
OffsetMeasures offsetBoundOfSpans(KOVABSplineNetDef3D const& net, Cell const& cell, View const& view, double reach,
                                  OffsetSide side);

/// The Bezier control points, in the coordinates of a view, of a cell that lies within one span each way. They close
/// in on the surface with the square of the cell's size.
class BezierPatch {
 public:
  /// Room for the cells of `net`, which must outlive it.
  explicit BezierPatch(KOVABSplineNetDef3D const& net)
      : _net(net), _counts{net.uDegree() + 1, net.vDegree() + 1}, _points(_counts[0] * _counts[1]) {}

  /// Becomes the patch of `cell`.
  void extract(Cell const& cell, View const& view);
  /// Becomes the half of itself below the middle of `axis`, and makes `upper` the other half.
  void halve(int axis, BezierPatch& upper);
  /// Becomes the half of itself above the middle of `axis` if `isUpper`, else the one below, just as `halve` makes it.
  void keepHalf(int axis, bool isUpper);
  /// Becomes a copy of `other`, a patch of the same net.
  void assign(BezierPatch const& other) {
    for (int i = 0; i < _points.size(); ++i) _points[i] = other._points[i];
    _view = other._view;
  }

  /// The box of the control points, a bound below on the distance of the patch from the origin, and where to halve it.
  struct Measures {
    Hull hull;
    /// The larger of the distances from the origin to the box and to the plane that separates the origin from the
    /// control points across the line to their centroid; the plane counts only where the weights have one sign.
    double lowerBound;
    /// The direction of the longest control polygon.
    int longerAxis;
  };
  Measures measures() const;
  /// The corner `k` (0 to 3: u low then high, v low then high), which is a point of the surface.
  Homogeneous<3> const& corner(int k) const {
    return _points[indexOf(1, (k & 1) * (_counts[0] - 1), (k >> 1) * (_counts[1] - 1))];
  }
  /// The point that the side of the patch where `axis` is 0, or 1 if `isHigh`, collapses into, as seen from the view,
  /// if its points lie within `tolerance` of their first and their weights are positive.
  std::optional<KOVAPoint3D> collapsedSide(int axis, bool isHigh, double tolerance) const;
  /// Whether the patch is sure to lie outside the ball of `radius` round the origin wherever a function that is
  /// convex over it, and positive and stationary at its foot `distance` along the z axis, is positive: a function of
  /// the parameters that lies above its tangent plane at the foot. Proved from the bounds that the control points set
  /// on the first and second derivatives. If so, how much the weights vary: the largest distance between two
  /// parameters of the unit square, times the ratio of the weights' slope to the least weight, twice.
  std::optional<double> bowlOf(double distance, double radius) const;
  /// A distance from the origin that no point P + e N of the patch comes nearer than, for e = `reach` on `side`, N the
  /// unit normal: the box of the control points grown by `reach` times a box of the unit vectors within a cone that
  /// holds the normals, or within the opposite cone, or the nearer of the two where the side is either. Where the
  /// patch may have no normal, that box is the cube of side 2; where the weights do not have one sign, the bound is 0.
  /// The cone takes in as much as the rounding of the control points may turn it (see `pointRounding`). Besides, the
  /// distance from the origin of the slab across the cone's axis that holds those points, which closes in with the
  /// square of the patch's size where the box closes in with its size. `box` is the hull that `measures` gives. Where
  /// the bound is no more than `wanted`, the weights are all alike and a narrower cone could help, the cone is that of
  /// the Bernstein coefficients of Pu × Pv as well, which is several times narrower but costs some (p q)² products.
  /// So it is where a side of the patch is one point, as at a pole, and the boxes give no cone at all, if that cone
  /// would give the patch up: there it is taken at least a fiftieth of a radian wide, and the bound is no more than
  /// the distance of that point, which is the offset's own point where the normals have no limit.
  OffsetMeasures offsetBound(Hull const& box, double reach, OffsetSide side,
                             double wanted = std::numeric_limits<double>::infinity()) const;
  /// A distance from the origin that no point P + e N of the patch comes nearer than, for any e, N the unit normal:
  /// that of the part of P along the tangent plane, which adding e N leaves as it is, and which is at least
  /// |P · Pu| / |Pu| and |P · Pv| / |Pv|. It vanishes near the points whose normal passes through the origin, and is 0
  /// where the weights do not have one sign. Its ranges take in the rounding of the control points, which on a tiny
  /// patch far from the origin leaves little of Pu. `box` is the hull that `measures` gives.
  double tangentBound(Hull const& box) const;
  /// How far the rounding of one evaluation may put a point of the patch: a few units in the last place of its largest
  /// weighted coordinate in the model's axes, over the least weight. `box` is the hull that `measures` gives.
  double evaluationRounding(Hull const& box) const;
  /// A bound below on the distance of the patch from the origin, by the ratios of its points turned back to the
  /// model's axes.
  double boundInModelAxes() const;
  /// Bounds on the derivatives of the patch, in its own parameters over the unit square: `length[a][b]` bounds the
  /// lengths of those of a orders along u and b along v, for a + b from 1 to 3, and `low` and `high` their components
  /// along a unit `direction` of the view; `length[0][0]` bounds the distance of the patch from its first corner. They
  /// come from the differences of the control points, times the factors of the degrees. None where the weights do not
  /// have one sign.
  struct DerivativeBounds {
    std::array<std::array<double, 4>, 4> length{};
    std::array<std::array<double, 4>, 4> low{};
    std::array<std::array<double, 4>, 4> high{};

    /// Narrows the bounds of the second derivatives by their values `second` (uu, uv, vv) at the parameters `at` of
    /// the unit square, which must be the patch's there, with the same `direction`: along a path from `at` first
    /// along u and then along v, each changes by no more than the bounds of the third derivatives times the steps.
    /// Where the control points bound them loosely, as where the weights vary widely, that is the nearer bound.
    void narrowSecondAround(KOVAPoint2D const& at, std::array<KOVAPoint3D, 3> const& second,
                            KOVAPoint3D const& direction);
  };
  std::optional<DerivativeBounds> derivativeBounds(KOVAPoint3D const& direction) const;

 private:
  /// The points of a patch of degree 15 each way fit on the stack.
  static constexpr int stackPoints = 16 * 16;

  /// How far each weighted coordinate, and each weight, of a control point may lie from its exact value. The view's
  /// move and turn and the cuts that made the patch round them by a unit in the last place of the largest, or of the
  /// weight times the view's origin, some 4 (p + q + 1) times in all, which is taken a few times over; a weight that
  /// all points share stays exact. A difference of two points is as uncertain as twice that: on a tiny patch far from
  /// the origin, all of its size.
  PointRounding pointRounding() const;
  /// How far the Cartesian points of the patch may lie from the hull `box` of its control points, whose weighted
  /// coordinates and weights may lie `rounding` from their exact values.
  double placedBy(PointRounding const& rounding, Hull const& box) const;

  /// The index of point `k` of a control polygon that runs along `axis`.
  int indexOf(int axis, int line, int k) const { return axis == 0 ? k * _counts[1] + line : line * _counts[1] + k; }
  void narrow(int axis, Stretch const& stretch);
  /// The steps between the points of a patch: item i along `axis` is a row, its points side by side, where the axis is
  /// u, and a column, its points a row apart, where it is v. Strides spare working out the index of each point.
  struct Strides {
    int lines;  ///< The points of an item.
    int item;   ///< From one item to the next.
    int line;   ///< From one point of an item to the next.
  };
  Strides stridesAlong(int axis) const {
    return {_counts[1 - axis], axis == 0 ? _counts[1] : 1, axis == 0 ? 1 : _counts[1]};
  }
  /// Sets each coordinate of item `k` along `axis` to `rule` of those of items `a` and `b`, line by line.
  template <class Rule>
  void combine(int axis, int k, int a, int b, Rule const& rule) {
    Strides const strides = stridesAlong(axis);
    Homogeneous<3>* point = _points.data() + k * strides.item;
    Homogeneous<3> const* first = _points.data() + a * strides.item;
    Homogeneous<3> const* second = _points.data() + b * strides.item;
    for (int line = 0; line < strides.lines;
         ++line, point += strides.line, first += strides.line, second += strides.line)
      for (int c = 0; c < 4; ++c) (*point)[c] = rule((*first)[c], (*second)[c]);
  }
  /// The difference of orders a along u and b along v of the control points from point (i, j) on, as a sum with the
  /// binomial coefficients and alternate signs.
  Homogeneous<3> differenceOf(int a, int b, int i, int j) const;

  /// The mean of the first differences along an axis, how far they stray from it, and the largest of the weights'
  /// and of the heights'.
  struct Slopes {
    KOVAPoint3D mean;
    double spread = 0;
    double weight = 0;
    double height = 0;
  };
  /// The largest second differences of one kind, of the points and their heights and weights, and the least height.
  struct Bends {
    double most = 0;
    double mostHeight = 0;
    double mostWeight = 0;
    double leastHeight = std::numeric_limits<double>::infinity();
  };
  /// Point (i, j) with the origin moved `distance` along z, and multiplied by `sign`, as its weight is.
  KOVAPoint3D fromFoot(int i, int j, double distance, double sign) const;
  double weightAt(int i, int j, double sign) const;
  Slopes slopesOf(int axis, double distance, double sign) const;
  /// Those of the differences `steps` (di, dj, then di, dj again), each multiplied by `factor`.
  Bends bendsOf(std::array<int, 4> const& steps, double factor, double distance, double sign) const;

  KOVABSplineNetDef3D const& _net;
  std::array<int, 2> _counts;
  KOVAScratch<Homogeneous<3>, stackPoints> _points;
  View _view;  ///< That of the points.
};

}  // namespace kova
