#pragma once

#include "kova/curves/KOVABaseCurve.h"

/// A straight line as plain data: a root point and a direction of any length but 0.
template <int Dim>
class KOVALineDefOf {
 public:
  /// Root and direction are zero.
  KOVALineDefOf() = default;
  /// The line through `root` along `direction`.
  KOVALineDefOf(KOVAPointOf<Dim> const& root, KOVAPointOf<Dim> const& direction) : _root(root), _direction(direction) {}

  KOVAPointOf<Dim> const& rootPoint() const { return _root; }       ///< The point at parameter 0.
  KOVAPointOf<Dim> const& direction() const { return _direction; }  ///< The direction, not normalised.

  /// Transforms the line in place.
  void apply(KOVAMorphOf<Dim> const& morph);
  /// Writes the line as labelled text.
  void dump(KOVAStreamFormatter& out) const;

  /// The point where two lines meet that lie in a plane with this `normal` and are not parallel.
  static KOVAPoint3D intersectPlanarLines(KOVAPoint3D const& normal, KOVALineDefOf<3> const& first,
                                          KOVALineDefOf<3> const& second) requires(Dim == 3);

 private:
  KOVAPointOf<Dim> _root;
  KOVAPointOf<Dim> _direction;
};

using KOVALineDef2D = KOVALineDefOf<2>;  ///< A line in the plane.
using KOVALineDef3D = KOVALineDefOf<3>;  ///< A line in space.

/// A straight line in space, by arc length: the point at t lies t from the root, however long the direction is.
class KOVALine3D : public KOVABaseCurve3D, public KOVALineDef3D {
 public:
  /// Root and direction are zero.
  KOVALine3D() = default;
  /// The line through `root` along `direction`.
  KOVALine3D(Point const& root, Point const& direction) : KOVALineDef3D(root, direction) {}
  /// The line of a definition.
  explicit KOVALine3D(KOVALineDef3D const& definition) : KOVALineDef3D(definition) {}

  /// The knots of `bspline(domain)`.
  Gk_Partition partition(Gk_Domain const& domain) const;

  KOVABaseCurve3DHandle clone() const override;
  int GetKOVACurveType() const override;
  /// The length of the direction, so that a wrapper with the default map has root + t·direction at t.
  bool GetParamScale(double& scale) const override;
  Point eval(double t, Derivatives* derivatives) const override;
  double invert(Point const& point, Derivatives* derivatives) const override;
  double length(Gk_Domain const& domain) const override;
  void apply(KOVAMorph3D const& morph) override;
  /// Extends `box`, which keeps what it held, to the two ends.
  KOVIResult GetBoundingBox(Gk_Domain const& domain, KOVABox3D& box) const override;
  using KOVABaseCurve3D::bspline;
  /// The segment over a finite `domain`: exact, of degree 1 and in the line's own parameter.
  KOVABSplineDef3D bspline(Gk_Domain const& domain, double tolerance, double* error) const override;
  void traverse(KOVACurveCallback3D* callback) const override;
  KOVASnapperOf<3>* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override;
};

/// A straight line in the plane, by its direction vector: the point at t is root + t·direction.
class KOVALine2D : public KOVABaseCurve2D, public KOVALineDef2D {
 public:
  /// Root and direction are zero.
  KOVALine2D() = default;
  /// The line through `root` along `direction`.
  KOVALine2D(Point const& root, Point const& direction) : KOVALineDef2D(root, direction) {}
  /// The line of a definition.
  explicit KOVALine2D(KOVALineDef2D const& definition) : KOVALineDef2D(definition) {}

  /// The knots of `bspline(domain)`.
  Gk_Partition partition(Gk_Domain const& domain) const;

  KOVABaseCurve2DHandle clone() const override;
  Point eval(double t, Derivatives* derivatives) const override;
  double invert(Point const& point, Derivatives* derivatives) const override;
  double length(Gk_Domain const& domain) const override;
  void apply(KOVAMorph2D const& morph) override;
  /// Extends `box`, which keeps what it held, to the two ends.
  KOVIResult GetBoundingBox(Gk_Domain const& domain, KOVABox2D& box) const override;
  using KOVABaseCurve2D::bspline;
  /// The segment over a finite `domain`: exact, of degree 1 and in the line's own parameter.
  KOVABSplineDef2D bspline(Gk_Domain const& domain, double tolerance, double* error) const override;
  void traverse(KOVACurveCallback2D* callback) const override;
  KOVASnapperOf<2>* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override;
};

using KOVALine2DHandle = KOVAHandle<KOVALine2D>;  ///< A reference to a 2D line.
using KOVALine3DHandle = KOVAHandle<KOVALine3D>;  ///< A reference to a 3D line.
