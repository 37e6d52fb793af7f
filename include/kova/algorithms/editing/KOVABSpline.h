#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineDefPolygon3D.h"

/// A B-spline definition with the operations that change how it is written, but neither its shape nor its parameters.
///
/// `Def` is a curve definition or the polygon-valued one, whose control points are the rows of a net; the class adds
/// no data. Copies share storage as definitions do, and every edit first takes storage of its own, so no other holder
/// sees it. A spline that is not `isConsistent()` refuses every edit.
///
/// Below, p is the degree. A multiplicity argument is the number of copies that the knot is to have *afterwards*.
template <class Def>
class KOVAEditableBSpline : public Def {
 public:
  /// The control polygon, or the net of control rows.
  using ControlPoints = std::remove_cvref_t<decltype(std::declval<Def>().controlPoints())>;

  /// The empty spline.
  KOVAEditableBSpline() = default;
  /// Shares the storage of `definition`.
  KOVAEditableBSpline(Def const& definition) : Def(definition) {}
  /// Shares the storage of `knots` and `points`.
  KOVAEditableBSpline(Gk_Partition const& knots, ControlPoints const& points, bool periodic)
      : Def(knots, points, periodic) {}
  /// The cubic Hermite curve, in 3D only, that passes through `points` at `parameters` with the derivatives
  /// `tangents`, which have weight 0. It is flagged periodic when the first point meets the last. Unequal counts,
  /// fewer than two points, or parameters that do not increase by more than `FuzzKnot` give the empty curve.
  template <std::same_as<KOVABSplineDef3D> = Def>
  KOVAEditableBSpline(KOVAPolygonWeight3D const& points, KOVAPolygonWeight3D const& tangents,
                      KOVADynamicArray<double> const& parameters);

  /// An equal spline that shares nothing with this one.
  KOVAEditableBSpline Copy() const { return Def::Copy(); }
  /// Always false: geometry is compared with a tolerance or not at all.
  bool operator==(KOVAEditableBSpline const&) const { return false; }
  using Def::isConsistent;

  /// Makes `t` a knot of the given multiplicity; a new knot of a spline that is not periodic goes in at least once.
  /// A break within the knot tolerance is moved onto `t`, even if `addKnot` then refuses to raise it. Returns whether
  /// a knot was added, which it is not outside the domain.
  bool insertKnot(double t, int multiplicity);
  /// Raises a break of the domain to `multiplicity`, at most p + 1. Returns false, and changes nothing, for any other
  /// break and for one that already has that many copies, or p. Knots beyond a raised end stay: see `clampEnds`.
  bool addKnot(int breakIndex, int multiplicity);
  /// Calls `insertKnot` for every break of `refinement` and returns the result of the *last* call, or true if there
  /// is none. A refinement whose domain starts before this one, and does not end after it, is refused.
  bool refineKnotVector(Gk_Partition const& refinement);
  /// What `insertKnot` does to a periodic spline: raises `t`, and its images in the neighbouring periods, to at most p
  /// copies, and flags the spline periodic. The domain stays. Returns whether a knot was added.
  bool insertPeriodicKnots(double t, int multiplicity);

  /// Raises the start of the domain to multiplicity p and drops the knots and control points before it, so that the
  /// first control point is the start point. The knots no longer repeat, so the periodic flag is cleared.
  void clampStart();
  /// The same at the end of the domain.
  void clampEnd();
  /// Clamps both ends. A periodic spline stays periodic, with a seam of multiplicity p.
  void clampEnds();

  /// Clamps both ends, then raises the degree and every multiplicity by `steps`, in time linear in the points. The
  /// last control point of a periodic spline is put exactly on the first. Returns false, and changes nothing, for
  /// fewer than one step or an inner multiplicity above p.
  bool degreeElevate(int steps);

  /// Unwraps a periodic spline by p more knots and control points at each end, and *clears* the periodic flag.
  void makePeriodic();
  /// Undoes `makePeriodic`: drops what the domain from the break `start` to the break `end` does not need, and *sets*
  /// the periodic flag. Values that name no part of the domain change nothing.
  void makeOpen(double start, double end);
  /// Cuts a periodic spline open: the result runs once round from `t`, is clamped, is not periodic and shares nothing.
  /// This spline keeps the knot inserted at the cut. One that is not periodic gives the empty spline.
  KOVAEditableBSpline splitOpen(double t);
};

/// An editable B-spline curve.
template <int Dim>
using KOVABSplineOf = KOVAEditableBSpline<KOVABSplineDefOf<Dim>>;

using KOVABSpline2D = KOVABSplineOf<2>;                                     ///< An editable curve in the plane.
using KOVABSpline3D = KOVABSplineOf<3>;                                     ///< An editable curve in space.
using KOVABSplinePolygon3D = KOVAEditableBSpline<KOVABSplineDefPolygon3D>;  ///< One editable direction of a net.

extern template class KOVAEditableBSpline<KOVABSplineDef2D>;
extern template class KOVAEditableBSpline<KOVABSplineDef3D>;
extern template class KOVAEditableBSpline<KOVABSplineDefPolygon3D>;
