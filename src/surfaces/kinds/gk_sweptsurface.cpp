/*
 * Sweeps a curve along a straight direction: the point at (u, v) is the curve's point at u plus v
 * times the direction. The direction is not normalised, so its length sets the scale of v.
 * Evaluation forms this sum directly, while inversion describes the sweep as a motion of the curve
 * and leaves the search to a shared helper. The B-spline form joins the curve's own knots in u to
 * a single cubic span in v.
 */
#include "kova/surfaces/kinds/gk_sweptsurface.h"

#include <algorithm>
#include <cmath>

#include "kova/algorithms/editing/KOVABSpline.h"
#include "kova/base/KOVAStreamFormatter.h"

#include "foundation/knot_tools.h"
#include "surfaces/kinds/foot_search.h"
#include "surfaces/kinds/formulas.h"
#include "surfaces/kinds/sampled_net.h"
#include "surfaces/surface_support.h"

namespace {

using kova::cubic;

class Translation final : public kova::CurveMotion {
 public:
  explicit Translation(KOVAPoint3D const& direction) : _direction(direction) {}

  // Removes the part along the direction, so all points that differ only by a slide along it land
  // on the same point.
  KOVAPoint3D pathOf(KOVAPoint3D const& point) const override { return point - between({}, point) * _direction; }
  double between(KOVAPoint3D const& from, KOVAPoint3D const& to) const override {
    // Measured in lengths of the direction: for direction (0, 0, 2), going from the origin to (1,
    // 0, 6) gives 12 / 4 = 3. A zero direction gives 0 / 0, which becomes 0 below.
    double const along = (to - from) * _direction / _direction.squaredLength();
    return std::isfinite(along) ? along : 0;
  }

 private:
  KOVAPoint3D _direction;
};

}  // namespace

Gk_SweptSurface3Def::Gk_SweptSurface3Def(KOVABaseCurve3DHandle const& curve, KOVAPoint3D const& direction)
    : _curve(curve ? KOVACurve3D::Create(curve->clone(), nullptr) : nullptr), _direction(direction) {}

Gk_SweptSurface3Def::Gk_SweptSurface3Def(KOVACurve3DHandle const& curve, KOVAPoint3D const& direction)
    : _curve(curve), _direction(direction) {}

void Gk_SweptSurface3Def::apply(KOVAMorph3D const& morph) {
  if (_curve) _curve->apply(morph);
  _direction = morph.mapVector(_direction);
}

void Gk_SweptSurface3Def::dump(KOVAStreamFormatter& out) const {
  out.line("Swept Surface");
  KOVAStreamFormatter::Indent const nested(out);
  out << KOVAStreamFormatter::margin << "Sweep Curve: ";
  if (_curve) _curve->getBase()->dump(out);
  out.line("Sweep Direction : ", _direction);
}

Gk_BaseSurface3Handle Gk_SweptSurface3::clone() const {
  KOVACurve3DHandle const curve = SweptCurve()->Copy();
  return curve ? new Gk_SweptSurface3(curve, direction()) : nullptr;
}

KOVAPoint3D Gk_SweptSurface3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  if (!frame) return SweptCurve()->eval(uv[0], nullptr) + uv[1] * direction();
  KOVACurveDerivatives3D curve(std::max(frame->uSize(), 1));
  SweptCurve()->eval(uv[0], &curve);
  return kova::evalEveryOrder(frame, [&](int i, int j) {
    // The surface is linear in v, so v shifts only the point itself, and mixed and higher v
    // derivatives vanish.
    if (j == 0) return i == 0 ? curve[0] + uv[1] * direction() : curve[i];
    return i == 0 && j == 1 ? direction() : KOVAPoint3D();
  });
}

KOVAPoint2D Gk_SweptSurface3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  KOVACurve3D const& curve = *SweptCurve();
  return kova::invertOnMovedCurve(*this, curve, Translation(direction()), point, curve.invert(point, nullptr),
                                  uPrincipalRange(), frame);
}

KOVABSplineNetDef3D Gk_SweptSurface3::bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                                              Gk_SurfApproxInfoHandle*) const {
  Gk_Domain const& heights = span.vDomain();
  KOVABSpline3D curve = kova::generatrixOf(*SweptCurve(), span.uDomain(), info);
  if (curve.controlPoints().empty() || !kova::hasLength(heights)) return {};
  if (curve.degree() < cubic) curve.degreeElevate(cubic - curve.degree());

  KOVAPolygonWeight3D const& points = curve.controlPoints();
  KOVAPolygonNetWeight3D const net = kova::tabulate(points.size(), cubic + 1, [&](int i, int j) {
    double const v = heights.locate(static_cast<double>(j) / cubic);
    // The points are homogeneous, so the shift is scaled by the weight and adds none: with weight
    // 2 and v = 3 it is 6 times the direction, which dividing by the weight turns back into 3.
    return points[i] + KOVAWeightPoint3D(direction() * (v * points[i].GetWeight()), 0, false);
  });
  if (!kova::isFinite(net)) return {};
  Gk_Partition const vKnots(cubic, {{heights.low(), cubic}, {heights.high(), cubic}}, Gk_Def::FuzzKnot);
  return {curve.knots().Copy(), vKnots, net, false, false};
}

KOVIResult Gk_SweptSurface3::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const { return kova::noBox(box); }

void Gk_SweptSurface3::traverse(Gk_SurfaceCallback3* visitor) const { kova::show<Gk_SweptSurface3Def>(*this, visitor); }
