#pragma once

#include "kova/exporter/KOVAGkGeometryExporter.h"

#include "fuzz/support/input.h"

/// Another representation's exporter, which may fail, or answer with any numbers at all. All that it keeps to is that
/// an array is null or as long as the count that goes with it. It is no longer, so that a read beyond it is caught.
class ArbitraryExporter final : public KOVAGkGeometryExporter {
 public:
  explicit ArbitraryExporter(Input& in) : KOVAGkGeometryExporter(nullptr), _in(in) {}

  /// How many sets of arrays have been handed out and not given back.
  int loans() const { return _loans; }

  KOVIResult GetCurveType(KOVAIdentifier const& curve, KOVA3DCurveType& type) override;
  KOVIResult GetCurveParameterization(KOVAIdentifier const& curve, double& scale, double& shift,
                                      bool& forward) override;
  KOVIResult GetLinearCurveData(KOVAIdentifier const& curve, double* root, double* direction) override;
  KOVIResult GetEllipticalCurveData(KOVAIdentifier const& curve, double& majorRadius, double& minorRadius,
                                    double* center, double* xAxis, double* normal) override;
  KOVIResult GetNurbsCurveData(KOVAIdentifier const& curve, int& degree, int& pointCount, double*& points,
                               int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                               KOVAParamClosureType& closure) override;
  KOVIResult DeleteNurbsCurveData(double*& points, double*& knots, int*& multiplicities, double*& weights) override;

 private:
  KOVIResult result();
  double number(double plausible);
  int count(int plausible);
  void fill(double* values, int n);
  double* newArray(int n);

  Input& _in;
  int _loans = 0;
};
