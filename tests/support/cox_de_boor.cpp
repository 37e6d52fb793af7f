#include "support/cox_de_boor.h"

#include <vector>

namespace oracle {
namespace {

/// The recursion for one parameter.
class Recursion {
 public:
  Recursion(Gk_Partition const& knots, double t) : _degree(knots.degree()), _t(t) {
    _knot.push_back(knots.breaks().front().value);
    for (Gk_BreakPt const& point : knots.breaks()) _knot.insert(_knot.end(), point.multiplicity, point.value);
    _knot.push_back(_knot.back());

    int const pointCount = static_cast<int>(_knot.size()) - _degree - 1;
    for (int i = _degree; i < pointCount; ++i)
      if (_knot[i] < _knot[i + 1] && (_span < 0 || _knot[i] <= t)) _span = i;
  }

  /// The range of the control points that act.
  int first() const { return _span - _degree; }
  int last() const { return _span; }

  double operator()(int i, int k) const { return function(i, _degree, k); }

 private:
  double function(int i, int p, int k) const {
    if (i > _span || i + p < _span) return 0;
    if (p == 0) return k == 0 ? 1 : 0;
    auto const term = [&](int j, double distance, double sign) {
      double const lower = function(j, p - 1, k == 0 ? 0 : k - 1);
      return lower == 0 ? 0 : (k == 0 ? distance : sign * p) * lower / (_knot[j + p] - _knot[j]);
    };
    return term(i, _t - _knot[i], 1) + term(i + 1, _knot[i + p + 1] - _t, -1);
  }

  std::vector<double> _knot;
  int _degree;
  int _span = -1;
  double _t;
};

}  // namespace

double basis(Gk_Partition const& knots, int i, double t, int k) { return Recursion(knots, t)(i, k); }

template <int Dim>
KOVAWeightPointOf<Dim> weighted(KOVABSplineDefOf<Dim> const& curve, double t, int k) {
  Recursion const function(curve.knots(), t);
  KOVAWeightPointOf<Dim> sum;
  for (int i = function.first(); i <= function.last(); ++i) sum += function(i, k) * curve.controlPoint(i);
  return sum;
}

template KOVAWeightPoint2D weighted(KOVABSplineDef2D const&, double, int);
template KOVAWeightPoint3D weighted(KOVABSplineDef3D const&, double, int);

KOVAWeightPoint3D weighted(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, int k, int l) {
  Recursion const function(net.uKnots(), uv[0]);
  KOVAWeightPoint3D sum;
  for (int i = function.first(); i <= function.last(); ++i)
    sum += function(i, k) * weighted(KOVABSplineDef3D(net.vKnots(), net.controlPoint(i), false), uv[1], l);
  return sum;
}

}  // namespace oracle
