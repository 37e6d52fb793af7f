#pragma once

#include <memory>

#include "kova/curves/KOVACurveCallback.h"

/// A visitor that keeps an independent copy of the line, ellipse or B-spline that it is shown.
///
/// A copy is in the parameter of the definition; `getMap()` relates that to the visited curve's. It belongs to the
/// visitor, and lasts until the next visit of its kind. Each reader gives null when there was no such visit.
template <int Dim>
class KOVACurveCopierOf : public KOVACurveCallbackOf<Dim> {
 public:
  using KOVACurveCallbackOf<Dim>::doCallback;
  void doCallback(KOVALineDefOf<Dim> const& line) override;
  void doCallback(KOVAEllipseDefOf<Dim> const& ellipse) override;
  void doCallback(KOVABSCurveDefOf<Dim> const& spline) override;
  /// Keeps the pointer, and neither copies nor converts the curve.
  void doDefaultCallback(KOVABaseCurveOf<Dim> const* curve) override { _defaultCurve = curve; }

  KOVALineDefOf<Dim>* getLineDef() const { return _line.get(); }                 ///< The copy of a line.
  KOVAEllipseDefOf<Dim>* getEllipseDef() const { return _ellipse.get(); }        ///< The copy of an ellipse.
  KOVABSplineDefOf<Dim>* getBSCurveDef() const { return _spline.get(); }         ///< The copy of a B-spline.
  KOVABaseCurveOf<Dim> const* getDefaultCurve() const { return _defaultCurve; }  ///< A curve of no known kind.

 private:
  std::unique_ptr<KOVALineDefOf<Dim>> _line;
  std::unique_ptr<KOVAEllipseDefOf<Dim>> _ellipse;
  std::unique_ptr<KOVABSplineDefOf<Dim>> _spline;
  KOVABaseCurveOf<Dim> const* _defaultCurve = nullptr;
};

extern template class KOVACurveCopierOf<2>;
extern template class KOVACurveCopierOf<3>;

/// Reads the definition of a 2D curve without knowing its class.
class KOVAGkPCurveCallBack : public KOVACurveCopierOf<2> {};

/// Reads the definition of a 3D curve without knowing its class.
class KOVAGkCurveCallBack : public KOVACurveCopierOf<3> {
 public:
  KOVAGkCurveCallBack();
  ~KOVAGkCurveCallBack() override;

  using KOVACurveCopierOf::doCallback;
  void doCallback(KOVAIntersectionCurveDef3D const& curve) override;
  void doCallback(KOVASPCurveDef3D const& curve) override;

  /// The copy of an intersection curve.
  KOVAIntersectionCurveDef3D* getICurveDef() const { return _intersection.get(); }
  /// The copy of a curve on a surface. It points to the same surface and 2D curve as the original.
  KOVASPCurveDef3D* getSPCurveDef() const { return _surfaceCurve.get(); }

 private:
  std::unique_ptr<KOVAIntersectionCurveDef3D> _intersection;
  std::unique_ptr<KOVASPCurveDef3D> _surfaceCurve;
};
