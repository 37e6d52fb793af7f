#pragma once

#include "kova/curves/KOVABaseCurve.h"

/// A view of another curve that repeats one period of it.
///
/// Only `eval` folds its parameter; everything else is the base curve's answer to the same question. The base is
/// shared, not copied, so `apply` moves it for all its holders. Visitors see the base, and `clone` copies the base
/// without the period.
class KOVAPeriodicCurve3D : public KOVABaseCurve3D {
 public:
  /// The view of `base`, which must hold a curve, over `period`.
  KOVAPeriodicCurve3D(KOVABaseCurve3DHandle const& base, Gk_Domain const& period) : _base(base), _period(period) {}

  /// `t` folded into the period.
  double principalParam(double t) const { return _period.principalParam(t); }

  int GetKOVACurveType() const override;
  bool GetParamScale(double&) const override { return false; }
  Point eval(double t, Derivatives* derivatives) const override;
  double invert(Point const& point, Derivatives* derivatives) const override;
  double invertNewton(Point const& point, Derivatives* derivatives, double start) const override;
  double length(Gk_Domain const& domain) const override;
  /// The period.
  Gk_Domain principalRange() const override { return _period; }
  void apply(KOVAMorph3D const& morph) override;
  KOVIResult GetBoundingBox(Gk_Domain const& domain, KOVABox3D& box) const override;
  using KOVABaseCurve3D::bspline;
  KOVABSplineDef3D bspline(Gk_Domain const& domain, double tolerance, double* error) const override;
  /// The same without the error.
  KOVABSplineDef3D bspline(Gk_Domain const& domain, double tolerance) const;
  Gk_Domain getDomain() const override;
  void traverse(KOVACurveCallback3D* callback) const override;
  KOVASnapperOf<3>* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override;

 private:
  KOVABaseCurve3DHandle _base;
  Gk_Domain _period;
};

using KOVAPeriodicCurve3DHandle = KOVAHandle<KOVAPeriodicCurve3D>;  ///< A reference to a periodic view.
