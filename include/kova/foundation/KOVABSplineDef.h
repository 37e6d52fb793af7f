#pragma once

#include <span>

#include "kova/foundation/KOVAPolygon.h"
#include "kova/foundation/gk_partition.h"

/// What every B-spline definition holds: a knot partition, which carries the degree, and a periodic flag.
///
/// Copies share their knots and control points. A control point written through one copy is seen through all, and so
/// is a change made directly to `knots()`. The operations of a definition that change its knots, or the number or
/// order of its points, first take storage of their own, so that knots and points fit each other for every holder.
class KOVABSplineDef {
 public:
  /// No knots, degree 0, not periodic.
  KOVABSplineDef() = default;
  /// Shares the storage of `knots`.
  KOVABSplineDef(Gk_Partition const& knots, bool periodic) : _knots(knots), _periodic(periodic) {}
  KOVABSplineDef(KOVABSplineDef const&) = default;
  KOVABSplineDef& operator=(KOVABSplineDef const&) = default;
  virtual ~KOVABSplineDef() = default;

  int degree() const { return _knots.degree(); }
  Gk_Partition const& knots() const { return _knots; }
  Gk_Partition& knots() { return _knots; }
  /// A periodic spline is stored unwrapped, with its repeated control points, and evaluates like any other.
  bool isPeriodic() const { return _periodic; }
  /// Sets the flag alone: that knots and points repeat is the caller's to keep.
  void setPeriodicFlag(bool periodic) { _periodic = periodic; }
  /// The parameter interval, with the knots' tolerance.
  Gk_Domain domain() const { return _knots.domain(); }
  /// Whether the knots are clamped at both ends of the domain.
  bool isClampedEnds() const { return _knots.isClamped(true) && _knots.isClamped(false); }

  /// Maps the domain onto `target`, whose start lies below its end.
  void reparametrize(Gk_Domain const& target);
  /// Changes the parameter so that new(map(t)) = old(t). The map may reverse.
  void apply(Gk_LinMap map);
  /// Reverses the direction, so that new(-t) = old(t).
  virtual void reverse();
  /// Writes the definition as labelled text.
  virtual void dump(KOVAStreamFormatter& out) const;

 protected:
  /// Whether `pointCount` control points make a spline of these knots: the degree is at least 1, the domain has a span,
  /// and the knots call for exactly that many points.
  bool fitsKnots(int pointCount) const;

 private:
  Gk_Partition _knots;
  bool _periodic = false;
};

/// Writes the definition's `dump`.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVABSplineDef const& definition);

/// A B-spline curve, rational or not, as plain data: knots and a polygon of weighted control points.
///
/// The caller keeps the number of points equal to `knots().pointCount()`: n points go with n + p - 1 stored knots for
/// the degree p, periodic or not, for a periodic spline is held unwrapped. Evaluation changes nothing, does not fold
/// periodic parameters, and continues the end spans outside the domain. The empty definition evaluates to zero, and
/// so, without reading past the points, does one whose points do not fit its knots.
template <int Dim>
class KOVABSplineDefOf : public KOVABSplineDef {
 public:
  using Point = KOVAPointOf<Dim>;
  using WeightPoint = KOVAWeightPointOf<Dim>;
  using Polygon = KOVAPolygonOf<WeightPoint>;

  /// The empty definition.
  KOVABSplineDefOf() = default;
  /// Shares the storage of `knots` and `points`.
  KOVABSplineDefOf(Gk_Partition const& knots, Polygon const& points, bool periodic)
      : KOVABSplineDef(knots, periodic), _points(points) {}
  /// From plain arrays: `Dim` Cartesian coordinates for each point, the breaks as a partition stores them (a clamped
  /// end has multiplicity `degree`), and a weight for each point, or null for weights of 1. An end break of
  /// multiplicity 0 or less is left out.
  ///
  /// The arrays must describe a definition: a degree of 0 or more, more points than the degree, no inner multiplicity
  /// below 0, the arrays for every count above 0, and multiplicities that add up to `nPoints` + `degree` - 1, for a
  /// periodic spline too. Arrays that do not are reported, and give the empty definition, as do those of nothing at all
  /// (degree 0, no points and no breaks), without a report. The lengths of the arrays are the caller's to keep.
  KOVABSplineDefOf(int degree, int nPoints, double const* coordinates, int nBreaks, double const* breakValues,
                   int const* multiplicities, double const* weights, bool periodic);

  /// An equal definition that shares nothing with this one.
  [[nodiscard]] KOVABSplineDefOf Copy() const;
  /// Takes knots and points of its own where they are shared.
  void detach();

  Polygon const& controlPoints() const { return _points; }
  Polygon& controlPoints() { return _points; }
  WeightPoint const& controlPoint(int i) const { return _points[i]; }
  WeightPoint& controlPoint(int i) { return _points[i]; }
  /// Whether some weight differs from 1 (in 3D) or from the first weight (in 2D). True without points.
  bool isRational() const;
  /// Whether this is a curve: the degree is at least 1, the domain has a span and a length between two finite ends,
  /// and the number of control points fits the knots. The empty definition is none. Only the ends of the domain are
  /// looked at: the knots between are the plain-array constructor's to check. A domain shorter than the knot
  /// tolerance, as edits may leave, counts.
  bool isConsistent() const { return fitsKnots(_points.size()); }

  /// The homogeneous curve point at `t`.
  WeightPoint eval(double t) const;
  /// The homogeneous curve point at `t` and its derivatives of orders 1 to `n`.
  KOVADynamicArray<WeightPoint> evalDeriv(double t, int n) const;
  /// Fills entry k with the k-th homogeneous derivative at `t`. Allocates nothing up to degree and order 15.
  void evalDeriv(double t, std::span<WeightPoint> derivatives) const;
  /// Fills entry k with the k-th Cartesian derivative at `t`; entry 0 is the point. This is the fastest way to them,
  /// and allocates nothing up to degree and order 15.
  void evalCartesian(double t, std::span<Point> derivatives) const;

  /// Moves the homogeneous curve point at `t` by `error`, with the least change of the control points. The
  /// repetitions of a control point of a periodic curve move with it, in proportion to their weights, so the
  /// curve stays closed.
  void adjustError(double t, WeightPoint const& error);
  /// Transforms the control points in place, as vectors if `isVector` is set.
  void Transform(KOVAMorphOf<Dim> const& morph, bool isVector);
  void reverse() override;
  void dump(KOVAStreamFormatter& out) const override;

 private:
  Polygon _points;
};

extern template class KOVABSplineDefOf<2>;
extern template class KOVABSplineDefOf<3>;

using KOVABSplineDef2D = KOVABSplineDefOf<2>;  ///< A B-spline curve in the plane.
using KOVABSplineDef3D = KOVABSplineDefOf<3>;  ///< A B-spline curve in space.
