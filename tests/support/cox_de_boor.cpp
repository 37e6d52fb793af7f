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

  /// The `k`th derivatives of the functions from `first()` to `last()`.
  std::vector<double> operator()(int k) const { return functions(_degree, k); }

 private:
  /// The same for the p + 1 functions of degree `p` that act.
  std::vector<double> functions(int p, int k) const {
    if (p == 0) return {k == 0 ? 1.0 : 0.0};
    std::vector<double> const lower = functions(p - 1, k == 0 ? 0 : k - 1);
    std::vector<double> values(p + 1);
    for (int j = 0; j < p; ++j) {
      double const low = _knot[_span - p + 1 + j];
      double const high = _knot[_span + 1 + j];
      values[j] += (k == 0 ? high - _t : -p) * lower[j] / (high - low);
      values[j + 1] += (k == 0 ? _t - low : p) * lower[j] / (high - low);
    }
    return values;
  }

  std::vector<double> _knot;
  int _degree;
  int _span = -1;
  double _t;
};

}  // namespace

double basis(Gk_Partition const& knots, int i, double t, int k) {
  Recursion const functions(knots, t);
  return i < functions.first() || i > functions.last() ? 0 : functions(k)[i - functions.first()];
}

template <int Dim>
KOVAWeightPointOf<Dim> weighted(KOVABSplineDefOf<Dim> const& curve, double t, int k) {
  Recursion const functions(curve.knots(), t);
  KOVAWeightPointOf<Dim> sum;
  for (int i = functions.first(); double const value : functions(k)) sum += value * curve.controlPoint(i++);
  return sum;
}

template KOVAWeightPoint2D weighted(KOVABSplineDef2D const&, double, int);
template KOVAWeightPoint3D weighted(KOVABSplineDef3D const&, double, int);

KOVAWeightPoint3D weighted(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, int k, int l) {
  Recursion const functions(net.uKnots(), uv[0]);
  KOVAWeightPoint3D sum;
  for (int i = functions.first(); double const value : functions(k))
    sum += value * weighted(KOVABSplineDef3D(net.vKnots(), net.controlPoint(i++), false), uv[1], l);
  return sum;
}

}  // namespace oracle
