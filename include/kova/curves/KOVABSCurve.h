#pragma once

#include "kova/curves/KOVABaseCurve.h"

/// What a B-spline curve shows to a visitor: one B-spline definition.
///
/// It shares knots and control points with the definition that it was made from, so `apply` moves that too.
template <int Dim>
class KOVABSCurveDefOf {
 public:
  /// Holds the empty definition.
  KOVABSCurveDefOf() = default;
  /// Shares the storage of `data`.
  explicit KOVABSCurveDefOf(KOVABSplineDefOf<Dim> const& data) : _data(data) {}

  KOVABSplineDefOf<Dim> const& getData() const { return _data; }  ///< The definition.
  Gk_Domain domain() const { return _data.domain(); }             ///< The interval of its parameter.

  /// Reverses the direction: the point at t becomes the former point at −t.
  void reverse() { _data.reverse(); }
  /// Maps the domain onto `target`.
  void reparametrize(Gk_Domain const& target) { _data.reparametrize(target); }
  /// Transforms the control points in place.
  void apply(KOVAMorphOf<Dim> const& morph) { _data.Transform(morph, false); }

  /// Writes the definition as labelled text.
  void dump(KOVAStreamFormatter& out) const { _data.dump(out); }
  /// Writes the definition's `dump`.
  friend KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVABSCurveDefOf const& holder) {
    return out << holder._data;
  }

 protected:
  KOVABSplineDefOf<Dim> _data;  ///< The definition.
};

using KOVABSCurveDef2D = KOVABSCurveDefOf<2>;  ///< The definition of a B-spline curve in the plane.
using KOVABSCurveDef3D = KOVABSCurveDefOf<3>;  ///< The definition of a B-spline curve in space.

/// What `KOVABSCurve2D` and `KOVABSCurve3D` have in common: a curve whose geometry is a B-spline, rational or not.
///
/// A curve shares its storage with the definition or the curve that it was made from, and with what `bspline` returns:
/// `apply` and `snapToPoint` move them all. Only `clone` shares nothing.
template <int Dim>
class KOVABSCurveOf : public KOVABaseCurveOf<Dim>, public KOVABSCurveDefOf<Dim> {
 public:
  using Point = KOVAPointOf<Dim>;                   ///< A point of the curve.
  using Derivatives = KOVACurveDerivativesOf<Dim>;  ///< A point with its derivatives.

  /// The curve of the empty definition.
  KOVABSCurveOf() = default;
  /// Shares the storage of `definition`.
  explicit KOVABSCurveOf(KOVABSCurveDefOf<Dim> const& definition) : KOVABSCurveDefOf<Dim>(definition) {}
  /// Shares the storage of `definition`.
  explicit KOVABSCurveOf(KOVABSplineDefOf<Dim> const& definition) : KOVABSCurveDefOf<Dim>(definition) {}

  /// An independent copy of all the knots, whatever `domain` is.
  Gk_Partition partition(Gk_Domain const& domain) const;
  /// Cuts the curve down to its piece over `domain`. Those who shared its storage keep the whole curve.
  void subset(Gk_Domain const& domain);

  KOVAHandle<KOVABaseCurveOf<Dim>> clone() const override;
  /// A periodic curve folds `t` into its domain; any other continues its end spans. Allocates nothing up to degree 15.
  /// A curve of degree 0 makes a report and gives the origin. One whose definition is not `isConsistent`, as the
  /// empty one, makes a report in the two inversions as well, which answer 0 and the start.
  Point eval(double t, Derivatives* derivatives) const override;
  /// Finds every point that lies on the curve, to `FuzzPos`, at a parameter of the domain. For a point off the curve
  /// the answer is the nearest point of the domain, within a quarter of `FuzzPos` and rounding, found by a search that
  /// gives up no piece of the curve before it is proved to hold nothing nearer. Its work is bounded: beyond the first
  /// foot, it halves no more than 512 pieces and starts Newton's iteration from no more than 32 places, and on each
  /// continuation no more than 64 pieces and 32 starts; a point all but equally far from a long stretch, as the centre
  /// of a circle, can end it first. The answer is not folded, and may lie on the continuation of an end span, which is
  /// searched over 8 lengths of that span, where that is nearer by more than `FuzzPos` and its points are not lost in
  /// rounding.
  double invert(Point const& point, Derivatives* derivatives) const override;
  double invertNewton(Point const& point, Derivatives* derivatives, double start) const override;
  /// Moves the control points that act at `t`. Refuses when the gap, times the curve's weight there, exceeds 0.1.
  bool snapToPoint(Point const& point, double t) override;
  /// A rough estimate: the two chords from the middle of `domain` to its ends.
  double length(Gk_Domain const& domain) const override;
  Gk_Domain principalRange() const override { return this->domain(); }
  void apply(KOVAMorphOf<Dim> const& morph) override { KOVABSCurveDefOf<Dim>::apply(morph); }
  /// Replaces `box` by that of all the control points, whatever `domain` is.
  KOVIResult GetBoundingBox(Gk_Domain const& domain, KOVABoxOf<Dim>& box) const override;
  using KOVABaseCurveOf<Dim>::bspline;
  /// The curve's whole definition, whatever `domain` is, in shared storage.
  KOVABSplineDefOf<Dim> bspline(Gk_Domain const& domain, double tolerance, double* error) const override;
  Gk_Domain getDomain() const override { return this->domain(); }
  void traverse(KOVACurveCallbackOf<Dim>* callback) const override;
  /// A snapper that snaps nothing.
  KOVASnapperOf<Dim>* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override { KOVABSCurveDefOf<Dim>::dump(out); }
};

extern template class KOVABSCurveOf<2>;
extern template class KOVABSCurveOf<3>;

/// A B-spline curve in the plane.
class KOVABSCurve2D : public KOVABSCurveOf<2> {
 public:
  using KOVABSCurveOf::KOVABSCurveOf;

  /// Changes the parameter: the point at `map`(t) is the former point at t.
  void Apply(Gk_LinMap const& map) { _data.apply(map); }
};

/// A B-spline curve in space.
class KOVABSCurve3D : public KOVABSCurveOf<3> {
 public:
  using KOVABSCurveOf::KOVABSCurveOf;

  int GetKOVACurveType() const override;
  bool GetParamScale(double&) const override { return false; }
};

using KOVABSCurve2DHandle = KOVAHandle<KOVABSCurve2D>;  ///< A reference to a 2D B-spline curve.
using KOVABSCurve3DHandle = KOVAHandle<KOVABSCurve3D>;  ///< A reference to a 3D B-spline curve.
