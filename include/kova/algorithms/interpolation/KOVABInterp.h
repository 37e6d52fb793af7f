#pragma once

#include <type_traits>
#include <utility>

#include "kova/algorithms/interpolation/gk_interppartition.h"
#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineDefPolygon3D.h"

class KOVABInterpNetWeightPoint3D;

/// Builds the cubic B-spline, of class `Definition`, that passes through weighted points or whole rows.
///
/// The data are laid out as `Gk_InterpPartition` says. A tangent slot holds either the derivative of the homogeneous
/// curve (*tangent form*) or the Bezier point next to the node (*fixed form*), and carries no mark of which:
///
///     KOVABInterpWeightPoint3D interpolator(knots, data, false, false);
///     interpolator.computeBeginTangent();  // or write a known derivative to plusTangent(0)
///     interpolator.computeEndTangent();
///     interpolator.fixTangents();
///     KOVABSplineDef3D const curve = interpolator.bspline();
///
/// The interpolator works in the caller's data, which its copies share too. It never writes the caller's knots, so a
/// change of parameter holds for this interpolator alone. Node indices are the caller's to keep, and so is asking only
/// for slots that exist. With fewer data items than the layout has, the estimates and the changes of form do nothing,
/// and the spline is empty.
template <class Definition>
class KOVABInterpOf : public Gk_InterpPartition {
 public:
  /// The polygon of points or the net of rows.
  using Sequence = std::remove_cvref_t<decltype(std::declval<Definition>().controlPoints())>;
  using Item = typename Sequence::value_type;  ///< A weighted point or a row.

  /// No knots and no data.
  KOVABInterpOf() = default;
  /// Shares `data`. If they are instead the control points of a spline on `knots`, as `holdsControlPoints` says, the
  /// interpolator makes data of its own, in fixed form, that reproduce this spline.
  KOVABInterpOf(Gk_Partition const& knots, Sequence const& data, bool periodic, bool holdsControlPoints);
  /// Shares `data` and the tables that `knots` has made already.
  KOVABInterpOf(Gk_InterpPartition const& knots, Sequence const& data, bool periodic)
      : Gk_InterpPartition(knots), _interpPoints(data), _periodic(periodic) {}
  /// Makes data of its own, in fixed form, that reproduce `spline`.
  explicit KOVABInterpOf(Definition const& spline);

  /// An equal interpolator that shares nothing with this one.
  [[nodiscard]] KOVABInterpOf Copy() const;

  Gk_Partition const& knots() const { return *this; }        ///< The knots of the result.
  bool isPeriodic() const { return _periodic; }              ///< The periodic flag of the result.
  double paramValue(int node) const { return value(node); }  ///< The parameter of `node`; 0 for one below 0.
  Sequence& interpolationPoints() { return _interpPoints; }  ///< All data items.
  Sequence const& interpolationPoints() const { return _interpPoints; }  ///< All data items.

  Item& iPoint(int node) { return _interpPoints[dataIndex()[node]]; }              ///< The point at `node`.
  Item const& iPoint(int node) const { return _interpPoints[dataIndex()[node]]; }  ///< The point at `node`.
  Item& minusTangent(int node) { return slot(node, minus); }                       ///< The slot before that point.
  Item& plusTangent(int node) { return slot(node, plus); }                         ///< The slot after that point.

  /// Sets the minus tangent of `node`, in tangent form, to that of the parabola through its point and the two before;
  /// where there is only one, to the slope of the chord. No estimate wraps round a periodic seam.
  void computeMinusTangent(int node) { estimate(node, minus); }
  /// The same for the plus tangent, from the points after `node`.
  void computePlusTangent(int node) { estimate(node, plus); }
  /// Estimates the plus tangent of the first node.
  void computeBeginTangent() { computePlusTangent(0); }
  /// Estimates the minus tangent of the last node.
  void computeEndTangent() { computeMinusTangent(nodeCount() - 1); }
  /// Turns every slot from tangent form into fixed form.
  void fixTangents();
  /// Turns every slot from fixed form into tangent form.
  void unFixTangents();

  /// The spline through the data, whose slots are in fixed form. It is empty unless the knots are cubic with triple
  /// ends and there is one data item for each control point.
  Definition bspline() const;

  /// Reverses the direction, so that new(-t) = old(t), by reordering the data in place. The slots must be in fixed
  /// form, or else be written again afterwards. Other holders of the data see the new order but keep their knots.
  void reverse();
  /// Changes the parameter so that new(map(t)) = old(t); the map may reverse. Slots in tangent form are not rescaled.
  void apply(Gk_LinMap const& map);
  /// Maps the domain onto `target`, as `apply` does.
  void reparametrize(Gk_Domain const& target);

  KOVABInterpOf& operator+=(KOVABInterpOf const& other);  ///< Adds the other's data, item by item.
  KOVABInterpOf& operator-=(KOVABInterpOf const& other);  ///< Subtracts the other's data, item by item.
  KOVABInterpOf& operator*=(double factor);               ///< Scales every data item.
  KOVABInterpOf& operator/=(double divisor);              ///< Divides every data item.

  /// Writes the knots and the data as labelled text.
  void dump(KOVAStreamFormatter& out) const;

 private:
  friend class KOVABInterpNetWeightPoint3D;

  /// A side of a node, as the step that leads to its slot and to its neighbour.
  enum Side { minus = -1, plus = 1 };

  Item& slot(int node, Side side) { return _interpPoints[dataIndex()[node] + side]; }
  double stepFrom(int node, Side side) const { return breakOf(node + side).value - breakOf(node).value; }
  bool isSolvable() const { return triDiagSys().size() > 0 && triDiagSys().size() == _interpPoints.size(); }
  /// Whether there are data for every slot and point of the layout, as there are not when the caller gave too few.
  bool fillsLayout() const { return _interpPoints.size() >= itemCount(); }
  template <class Visit>
  void forEachSlot(Visit visit);
  void estimate(int node, Side side);
  void reverseData();

  Sequence _interpPoints;
  bool _periodic = false;
};

extern template class KOVABInterpOf<KOVABSplineDef2D>;
extern template class KOVABInterpOf<KOVABSplineDef3D>;
extern template class KOVABInterpOf<KOVABSplineDefPolygon3D>;

using KOVABInterpWeightPoint2D = KOVABInterpOf<KOVABSplineDef2D>;           ///< Interpolates points in the plane.
using KOVABInterpWeightPoint3D = KOVABInterpOf<KOVABSplineDef3D>;           ///< Interpolates points in space.
using KOVABInterpPolygonWeight3D = KOVABInterpOf<KOVABSplineDefPolygon3D>;  ///< Interpolates the rows of a net.
