#pragma once

#include "kova/algorithms/interpolation/KOVABInterp.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

/// Builds the bicubic B-spline surface that passes through a rectangular net of weighted points.
///
/// It lays two curve interpolations (`KOVABInterpOf`) over each other: the rows of the data net are the data items
/// along u, and the entries of every row those along v. Where a tangent row meets a tangent entry lies a twist. South
/// and north are the minus and the plus side along u; west and east are those along v.
///
/// Estimate or write the tangents of each direction, fix both in either order, and call `bsplineNet`. Storage is
/// shared, and indices are the caller's to keep, as for curves.
class KOVABInterpNetWeightPoint3D {
 public:
  /// No knots and no data.
  KOVABInterpNetWeightPoint3D() = default;
  /// Shares the data `net`.
  KOVABInterpNetWeightPoint3D(Gk_Partition const& uKnots, Gk_Partition const& vKnots,
                              KOVAPolynetWeightPoint3D const& net, bool uPeriodic, bool vPeriodic);
  /// Adds the v direction to an interpolator of rows, sharing the storage of both.
  KOVABInterpNetWeightPoint3D(KOVABInterpPolygonWeight3D const& uSide, bool vPeriodic, Gk_InterpPartition const& vKnots)
      : _uSide(uSide), _vPeriodic(vPeriodic), _vKnots(vKnots) {}
  /// The same, with the v knots first.
  KOVABInterpNetWeightPoint3D(Gk_InterpPartition const& vKnots, KOVABInterpPolygonWeight3D const& uSide, bool vPeriodic)
      : KOVABInterpNetWeightPoint3D(uSide, vPeriodic, vKnots) {}
  /// The same, from plain v knots.
  KOVABInterpNetWeightPoint3D(KOVABInterpPolygonWeight3D const& uSide, bool vPeriodic, Gk_Partition const& vKnots)
      : KOVABInterpNetWeightPoint3D(uSide, vPeriodic, Gk_InterpPartition(vKnots, vPeriodic)) {}
  /// Makes data of its own, fixed in both directions, that reproduce `surface`.
  explicit KOVABInterpNetWeightPoint3D(KOVABSplineNetDef3D const& surface);

  /// An equal interpolator that shares nothing with this one.
  [[nodiscard]] KOVABInterpNetWeightPoint3D Copy() const;

  Gk_InterpPartition const& uKnots() const { return _uSide; }           ///< The knots and tables along u.
  Gk_InterpPartition const& vKnots() const { return _vKnots; }          ///< The knots and tables along v.
  int uDegree() const { return _uSide.degree(); }                       ///< The degree of the u knots.
  int vDegree() const { return _vKnots.degree(); }                      ///< The degree of the v knots.
  bool isUPeriodic() const { return _uSide.isPeriodic(); }              ///< The u flag of the result.
  bool isVPeriodic() const { return _vPeriodic; }                       ///< The v flag of the result.
  Gk_Span span() const { return {_uSide.domain(), _vKnots.domain()}; }  ///< The parameter rectangle.
  /// The interpolator along u, whose items are the rows.
  KOVABInterpPolygonWeight3D const& nestedInterp() const { return _uSide; }
  /// All data.
  KOVAPolygonNetWeight3D const& interpolationNet() const { return _uSide.interpolationPoints(); }
  /// The interpolator along v of one `row` of the data, whose points it shares.
  KOVABInterpWeightPoint3D vBInterp(int row) const { return {_vKnots, interpolationNet()[row], _vPeriodic}; }

  /// @name The entries at and around the point of u node i and v node j
  /// @{
  KOVAWeightPoint3D& iPoint(int i, int j) { return entry(i, j, 0, 0); }              ///< The point.
  KOVAWeightPoint3D& southTangent(int i, int j) { return entry(i, j, -1, 0); }       ///< The minus tangent along u.
  KOVAWeightPoint3D& northTangent(int i, int j) { return entry(i, j, 1, 0); }        ///< The plus tangent along u.
  KOVAWeightPoint3D& westTangent(int i, int j) { return entry(i, j, 0, -1); }        ///< The minus tangent along v.
  KOVAWeightPoint3D& eastTangent(int i, int j) { return entry(i, j, 0, 1); }         ///< The plus tangent along v.
  KOVAWeightPoint3D& southWestTangent(int i, int j) { return entry(i, j, -1, -1); }  ///< A twist.
  KOVAWeightPoint3D& southEastTangent(int i, int j) { return entry(i, j, -1, 1); }   ///< A twist.
  KOVAWeightPoint3D& northWestTangent(int i, int j) { return entry(i, j, 1, -1); }   ///< A twist.
  KOVAWeightPoint3D& northEastTangent(int i, int j) { return entry(i, j, 1, 1); }    ///< A twist.
  bool hasSouthTangent(int i) const { return _uSide.hasMinusTangent(i); }            ///< Whether that slot exists.
  bool hasNorthTangent(int i) const { return _uSide.hasPlusTangent(i); }             ///< Whether that slot exists.
  bool hasWestTangent(int j) const { return _vKnots.hasMinusTangent(j); }            ///< Whether that slot exists.
  bool hasEastTangent(int j) const { return _vKnots.hasPlusTangent(j); }             ///< Whether that slot exists.
  /// @}

  /// @name The steps of the curve interpolator, on whole rows (`alongU`) or within every row, twists included
  /// @{
  void computeBeginTangent(bool alongU);            ///< Estimates the plus tangents of the first node.
  void computeEndTangent(bool alongU);              ///< Estimates the minus tangents of the last node.
  void computeMinusTangent(bool alongU, int node);  ///< Estimates the minus tangents of `node`.
  void computePlusTangent(bool alongU, int node);   ///< Estimates the plus tangents of `node`.
  void fixTangents(bool alongU);                    ///< Turns the slots of a direction into fixed form.
  void unFixTangents(bool alongU);                  ///< Turns them into tangent form.
  /// @}

  /// The surface through the data, which are fixed in both directions. It is empty where a curve would be.
  KOVABSplineNetDef3D bsplineNet() const;

  /// Reverses the u direction, as `KOVABInterpOf::reverse` does.
  void reverseU() { _uSide.reverse(); }
  /// Reverses the v direction.
  void reverseV();
  /// Maps the parameter rectangle onto `target`. Slots in tangent form are not rescaled.
  void reparametrize(Gk_Span const& target);
  /// Changes the parameters by a straight or cross map, so that new(map(uv)) = old(uv) for data in fixed form. After
  /// a cross map the interpolator no longer shares its data.
  void apply(Gk_BiLinMap const& map);

  /// Writes the v flag, the knots and the data as labelled text.
  void dump(KOVAStreamFormatter& out) const;

 private:
  KOVAWeightPoint3D& entry(int i, int j, int north, int east) {
    return _uSide.interpolationPoints()[_uSide.dataIndex()[i] + north][_vKnots.dataIndex()[j] + east];
  }
  template <class Step>
  void run(bool alongU, Step step);
  void exchangeDirections();

  KOVABInterpPolygonWeight3D _uSide;
  bool _vPeriodic = false;
  Gk_InterpPartition _vKnots;
};
