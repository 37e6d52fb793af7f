#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVACurve.h"
#include "kova/curves/KOVACurveCallback.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"
#include "kova/curves/KOVAPeriodicCurve3D.h"

#include "support/knot_forms.h"
#include "support/points.h"

template <int Dim>
using CurveHandle = KOVAHandle<KOVABaseCurveOf<Dim>>;
template <int Dim>
using SplineCurve = std::conditional_t<Dim == 2, KOVABSCurve2D, KOVABSCurve3D>;
template <int Dim>
using Wrapper = std::conditional_t<Dim == 2, KOVACurve2D, KOVACurve3D>;

/// Runs a test body, written as `[]<int Dim>() { ... }`, for 2D and for 3D.
template <class Body>
void inBothDimensions(Body body) {
  body.template operator()<2>();
  body.template operator()<3>();
}

/// A line whose direction is not a unit vector.
template <int Dim>
CurveHandle<Dim> sampleLine() {
  if constexpr (Dim == 2) return new KOVALine2D({1, 2}, {-1.5, 2});
  if constexpr (Dim == 3) return new KOVALine3D({1, 2, 3}, {2, -1, 2});
}

/// An ellipse with these radii that lies askew to the axes.
inline KOVAEllipse3DHandle sampleEllipse(double a, double b) {
  return new KOVAEllipse3D({1, -2, 0.5}, a / 3 * KOVAPoint3D(2, 1, 2), b / 3 * KOVAPoint3D(-2, 2, 1));
}

template <int Dim>
CurveHandle<Dim> sampleSpline(std::string const& form = "rational clamped") {
  return new SplineCurve<Dim>(knotForm(form).curve<Dim>());
}

/// A morph that changes lengths.
template <int Dim>
KOVAMorphOf<Dim> sampleMorph() {
  if constexpr (Dim == 2) return KOVAMorph2D(2.5).multiply(KOVAMorph2D(KOVAPoint2D(3, -1)));
  if constexpr (Dim == 3) return sampleSimilarity();
}

/// A curve with the interval on which it is probed.
template <int Dim>
struct SampleCurve {
  std::string name;
  CurveHandle<Dim> curve;
  Gk_Domain range;
  bool hasEnds = false;  ///< Whether its principal range bounds the parameters of its points.

  /// Places that lie near no knot, two of them close to the ends.
  std::vector<double> probes() const {
    return {range.locate(0.0013), range.locate(0.2137), range.locate(0.5813), range.locate(0.9987)};
  }
};

/// The same curve in a wrapper with this map.
template <int Dim>
SampleCurve<Dim> wrapped(SampleCurve<Dim> const& base, Gk_LinMap const& map) {
  return {"wrapped " + base.name, new Wrapper<Dim>(base.curve, map), base.range.mapped(Dim == 2 ? map : map.inverse()),
          base.hasEnds};
}

/// A new curve of every kind and knot form, none of them a wrapper.
template <int Dim>
std::vector<SampleCurve<Dim>> bareCurves() {
  std::vector<SampleCurve<Dim>> all{{"line", sampleLine<Dim>(), {-1, 2}}};
  for (KnotForm const& form : knotForms())
    all.push_back({form.name, sampleSpline<Dim>(form.name), form.knots().domain(), !form.periodic});
  if constexpr (Dim == 3) {
    all.push_back({"circle", sampleEllipse(2, 2), {-3, 3}});
    all.push_back({"slender ellipse", sampleEllipse(10, 1), {-3, 3}});
    all.push_back({"periodic view", new KOVAPeriodicCurve3D(sampleEllipse(1, 2), {0, KOVA2PI}), {0.5, 5}});
  }
  return all;
}

/// Those, and new ones in a wrapper and in a reversing wrapper of a wrapper. No two share anything.
template <int Dim>
std::vector<SampleCurve<Dim>> sampleCurves() {
  std::vector<SampleCurve<Dim>> all = bareCurves<Dim>();
  for (auto const& base : bareCurves<Dim>()) all.push_back(wrapped(base, {2, 1}));
  for (auto const& base : bareCurves<Dim>()) all.push_back(wrapped(wrapped(base, {0.5, 3}), {-1.5, 0.25}));
  return all;
}

/// A curve class from outside the library, which keeps every default: it has the points of `shape`, and shows to a
/// visitor whatever `show` does.
template <int Dim>
class ForeignCurveOf : public KOVABaseCurveOf<Dim> {
 public:
  using Show = std::function<void(KOVACurveCallbackOf<Dim>&)>;

  explicit ForeignCurveOf(CurveHandle<Dim> shape, Show show = {}) : _shape(std::move(shape)), _show(std::move(show)) {}

  KOVAPointOf<Dim> eval(double t, KOVACurveDerivativesOf<Dim>* record) const override {
    ++evaluations;
    return _shape->eval(t, record);
  }
  double invert(KOVAPointOf<Dim> const&, KOVACurveDerivativesOf<Dim>*) const override { return 0; }
  double length(Gk_Domain const&) const override { return 0; }
  void apply(KOVAMorphOf<Dim> const&) override {}
  void traverse(KOVACurveCallbackOf<Dim>* callback) const override {
    _show ? _show(*callback) : callback->doDefaultCallback(this);
  }
  KOVASnapperOf<Dim>* getSnapper() const override { return nullptr; }
  void dump(KOVAStreamFormatter&) const override {}

  mutable int evaluations = 0;

 private:
  CurveHandle<Dim> _shape;
  Show _show;
};

using ForeignCurve2D = ForeignCurveOf<2>;

class ForeignCurve3D : public ForeignCurveOf<3> {
 public:
  using ForeignCurveOf::ForeignCurveOf;

  int GetKOVACurveType() const override { return 0; }
  bool GetParamScale(double& scale) const override {
    scale = 7;  // to be ignored
    return false;
  }
};
