#pragma once

#include <span>

#include "kova/base/KOVAMatrix.h"
#include "kova/foundation/KOVABSplineDefPolygon3D.h"
#include "kova/foundation/gk_bilinmap.h"
#include "kova/foundation/gk_span.h"

/// A tensor-product B-spline surface, rational or not, as plain data.
///
/// The polygon-valued base is the u direction: control point (i, j) is point j of row i, with i along u and j along
/// v. The caller keeps the net rectangular and of the size that the knots call for. Storage is shared, and evaluation
/// behaves, as for curve definitions. Where an operation takes an `axis`, 0 is u and 1 is v.
class KOVABSplineNetDef3D : public KOVABSplineDefPolygon3D {
 public:
  /// Which boundary lines of a direction have collapsed to a point. Ask `hasPole` about one end.
  enum class Pole {
    None = 0,      ///< Neither, or the direction is not clamped at both ends.
    Start = 1,     ///< The first row (u) or column (v).
    End = 2,       ///< The last row or column.
    Both = 3,      ///< The first and the last.
    Undecided = 4  ///< Never computed.
  };

  /// The empty definition, with undecided poles.
  KOVABSplineNetDef3D() = default;
  /// Shares the storage of knots and net. The given pole codes last only if a degree is 0; otherwise
  /// `setPoles(collapse, FuzzPos)` decides them.
  KOVABSplineNetDef3D(Gk_Partition const& uKnots, Gk_Partition const& vKnots, KOVAPolynetWeightPoint3D const& net,
                      bool uPeriodic, bool vPeriodic, Pole uPole = Pole::Undecided, Pole vPole = Pole::Undecided,
                      bool collapse = false);
  /// Adds the v direction to a polygon-valued definition, sharing the storage of both, and decides the poles.
  KOVABSplineNetDef3D(KOVABSplineDefPolygon3D const& uSide, bool vPeriodic, Gk_Partition const& vKnots);
  /// From plain arrays, laid out as for curve definitions, with point (i, j) at position i nV + j. Each direction
  /// follows the rule of the curve definitions' plain-array constructor, with `nU` and `nV` points. Arrays that do not
  /// are reported, and give the empty definition, as do those of nothing at all, without a report.
  KOVABSplineNetDef3D(int uDegree, int vDegree, int nU, int nV, double const* coords, double const* weights,
                      int nUKnots, double const* uKnotValues, int const* uMults, int nVKnots, double const* vKnotValues,
                      int const* vMults, bool uPeriodic, bool vPeriodic, bool collapse);

  /// An equal definition that shares nothing with this one. Its poles are decided anew.
  [[nodiscard]] KOVABSplineNetDef3D Copy() const;
  /// A definition of its own with u and v exchanged.
  [[nodiscard]] KOVABSplineNetDef3D transpose() const;
  /// Takes knots, of both directions, and rows of its own where they are shared.
  void detach();

  Gk_Partition const& uKnots() const { return knots(); }
  Gk_Partition const& vKnots() const { return _vKnots; }
  /// A change made here is seen by all who share the v knots.
  Gk_Partition& vKnots() { return _vKnots; }
  Gk_Partition const& knotsAlong(int axis) const { return axis == 0 ? uKnots() : vKnots(); }
  int uDegree() const { return degree(); }
  int vDegree() const { return _vKnots.degree(); }
  bool isUPeriodic() const { return isPeriodic(); }
  bool isVPeriodic() const { return _vPeriodic; }
  bool isPeriodicAlong(int axis) const { return axis == 0 ? isUPeriodic() : isVPeriodic(); }
  /// Whether the u knots are clamped at both ends of their domain.
  bool isUClampedEnds() const { return isClampedEnds(); }
  /// Whether the v knots are clamped at both ends of their domain.
  bool isVClampedEnds() const { return _vKnots.isClamped(true) && _vKnots.isClamped(false); }
  /// The parameter rectangle.
  Gk_Span span() const { return {uKnots().domain(), vKnots().domain()}; }

  /// The number of rows.
  int uSize() const { return controlNet().size(); }
  /// The number of points in a row.
  int vSize() const { return uSize() == 0 ? 0 : controlNet()[0].size(); }
  KOVAPolygonNetWeight3D const& controlNet() const { return controlPoints(); }
  KOVAPolygonNetWeight3D& controlNet() { return controlPoints(); }
  using KOVABSplineDefPolygon3D::controlPoint;
  KOVAWeightPoint3D const& controlPoint(int i, int j) const { return controlNet()[i][j]; }
  KOVAWeightPoint3D& controlPoint(int i, int j) { return controlNet()[i][j]; }
  /// Whether this is a surface: each direction has a degree of at least 1 and a domain as a curve's must have, the
  /// knots of u call for as many rows as there are, and those of v for as many points as every row has. The empty
  /// definition is none.
  bool isConsistent() const;
  /// Whether the weights vary along u. True without points.
  bool isURational() const { return isRational(); }
  /// Whether the weights vary along v. True without points.
  bool isVRational() const;

  /// Which of the first and the last row had collapsed when the poles were last decided.
  Pole uPole() const { return _uPole; }
  /// The same for the first and the last column.
  Pole vPole() const { return _vPole; }
  Pole poleAlong(int axis) const { return axis == 0 ? _uPole : _vPole; }
  /// Whether the boundary line at `end`, which is `Start` or `End`, has collapsed.
  bool hasPole(int axis, Pole end) const { return poleAlong(axis) == end || poleAlong(axis) == Pole::Both; }
  /// Decides both pole codes. With `collapse`, a boundary line that is collapsed within `tolerance` is moved onto its
  /// first point, in place.
  void setPoles(bool collapse, double tolerance);

  /// The homogeneous surface point at `uv`.
  KOVAWeightPoint3D eval(KOVAPoint2D const& uv) const;
  /// Element (k, l) of the n + 1 by n + 1 result is the homogeneous derivative of order k in u and l in v, or zero
  /// where k + l exceeds `n`.
  KOVAMatrixOfKOVAWeightPoint3D evalDeriv(KOVAPoint2D const& uv, int n) const;
  /// The same, written to entry k (n + 1) + l of the caller's (n + 1)^2 entries. Allocates nothing up to degree
  /// and order 15.
  void evalDeriv(KOVAPoint2D const& uv, int n, std::span<KOVAWeightPoint3D> derivatives) const;
  /// Writes the Cartesian derivative of order k in u and l in v to entry k (n + 1) + l, for k + l up to `n`, and
  /// leaves the other entries alone. This is the fastest way to them, and allocates nothing up to degree and order 15.
  void evalCartesian(KOVAPoint2D const& uv, int n, std::span<KOVAPoint3D> derivatives) const;

  /// Moves the homogeneous surface point at `uv` by `error`, with the least change of the control points. The
  /// repetitions of a control point along a periodic direction move with it, so the surface stays closed.
  void adjustError(KOVAPoint2D const& uv, KOVAWeightPoint3D const& error);
  /// Transforms the control points in place, as vectors if `isVector` is set.
  void morph(KOVAMorph3D const& transform, bool isVector) { Transform(transform, isVector); }
  /// Reverses the u direction, so that new(-u, v) = old(u, v); the u poles change ends.
  void reverse() override;
  /// The same as `reverse`.
  void reverseU() { reverse(); }
  /// Reverses the v direction, so that new(u, -v) = old(u, v); the v poles change ends.
  void reverseV();
  using KOVABSplineDef::apply;
  /// Changes the parameters by a straight or cross map, so that new(map(uv)) = old(uv). Returns a sharing copy.
  KOVABSplineNetDef3D apply(Gk_BiLinMap const& map);
  void dump(KOVAStreamFormatter& out) const override;

 private:
  bool _vPeriodic = false;
  Gk_Partition _vKnots;
  Pole _uPole = Pole::Undecided;
  Pole _vPole = Pole::Undecided;
};
