#include "kova/surfaces/bspline/gk_bssurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "kova/base/gk_errmgr.h"

#include "foundation/basis_kernel.h"
#include "foundation/point_kernel.h"
#include "surfaces/bspline/net_inversion.h"
#include "surfaces/pole_normal.h"
#include "surfaces/surface_support.h"

namespace {

Gk_Domain principalRange(KOVABSplineNetDef3D const& net, int axis) {
  return net.isPeriodicAlong(axis) ? net.knotsAlong(axis).domain() : Gk_Domain();
}

/// `uv` with its periodic coordinates moved into their periods.
KOVAPoint2D folded(KOVABSplineNetDef3D const& net, KOVAPoint2D uv) {
  if (net.isUPeriodic()) uv[0] = kova::foldedInto(net.uKnots(), uv[0]);
  if (net.isVPeriodic()) uv[1] = kova::foldedInto(net.vKnots(), uv[1]);
  return uv;
}

/// The mean span of the breaks along `axis` divided by the degree: the step of the parameter that a control point
/// stands for.
double stepOf(KOVABSplineNetDef3D const& net, int axis) {
  std::span<Gk_BreakPt const> const breaks = net.knotsAlong(axis).breaks();
  int const spans = std::max(static_cast<int>(breaks.size()) - 1, 1) * std::max(net.knotsAlong(axis).degree(), 1);
  return breaks.empty() ? 1 : (breaks.back().value - breaks.front().value) / spans;
}

/// The step of the parameter that a control point stands for at `t` along `axis`: the span of the breaks there divided
/// by the degree, where that is shorter than the mean one `mean`. Within a short span the evaluation's sums are made
/// of terms that large, and so is their rounding.
double stepAt(KOVABSplineNetDef3D const& net, int axis, double t, double mean) {
  std::span<Gk_BreakPt const> const breaks = net.knotsAlong(axis).breaks();
  if (breaks.size() < 2) return mean;
  auto const after = std::upper_bound(breaks.begin() + 1, breaks.end() - 1, t,
                                      [](double value, Gk_BreakPt const& knot) { return value < knot.value; });
  double const local = (after->value - after[-1].value) / std::max(net.knotsAlong(axis).degree(), 1);
  return local > 0 ? std::min(mean, local) : mean;
}

/// Whether `t` lies at the start, or at the end, of the domain along `axis`, whose ends are clamped.
bool isAtEnd(KOVABSplineNetDef3D const& net, int axis, double t, bool atStart) {
  std::span<Gk_BreakPt const> const breaks = net.knotsAlong(axis).breaks();
  return !breaks.empty() && std::abs(t - (atStart ? breaks.front() : breaks.back()).value) <= Gk_Def::FuzzKnot;
}

/// The span at the start, or at the end, of the domain along `axis`, divided by the degree.
double endStepOf(KOVABSplineNetDef3D const& net, int axis, bool atStart) {
  std::span<Gk_BreakPt const> const breaks = net.knotsAlong(axis).breaks();
  if (breaks.size() < 2) return 1;
  double const span = atStart ? breaks[1].value - breaks[0].value : breaks.back().value - breaks.end()[-2].value;
  return span / std::max(net.knotsAlong(axis).degree(), 1);
}

/// The first derivative of `frame`, filled at `uv`, that runs along a recorded pole whose line collapses there (see
/// `isCollapsed`), and so counts as none whatever its length.
kova::Vanishing recordedPoleAt(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, Gk_Flat3 const& frame) {
  using Pole = KOVABSplineNetDef3D::Pole;
  for (int const axis : {0, 1}) {
    Pole const pole = net.poleAlong(axis);
    if (pole == Pole::None || pole == Pole::Undecided) continue;
    for (bool const atStart : {true, false}) {
      if (!net.hasPole(axis, atStart ? Pole::Start : Pole::End) || !isAtEnd(net, axis, uv[axis], atStart)) continue;
      // A collapsed line of constant u has no v derivative.
      kova::Vanishing const recorded = axis == 0 ? kova::Vanishing::Dv : kova::Vanishing::Du;
      std::array<KOVAPoint3D, 9> derivatives;
      net.evalCartesian(uv, 2, derivatives);
      if (kova::isCollapsed(frame, recorded, derivatives[4], stepOf(net, 1 - axis), endStepOf(net, axis, atStart)))
        return recorded;
    }
  }
  return kova::Vanishing::Neither;
}

/// Whether the first derivative of `frame`, filled at `uv`, along `axis` is short enough to be only rounding by the
/// rule of a pole's, with the steps of the spans at the place: a cheap look before the rounding of the sums is weighed.
bool isShortOnlyRounding(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, Gk_Flat3 const& frame, int axis) {
  using kova::pole_detail::largestOf;
  std::array<double, 2> steps{};
  for (int const along : {0, 1}) steps[along] = stepAt(net, along, uv[along], stepOf(net, along));
  double const speed = largestOf(axis == 0 ? frame.elem(1, 0) : frame.elem(0, 1));
  double const other = largestOf(axis == 0 ? frame.elem(0, 1) : frame.elem(1, 0));
  return !(speed * steps[axis] >
           kova::pole_detail::noneBelow(largestOf(frame.elem(0, 0)), other, steps[1 - axis], uv[1 - axis]));
}

/// The largest sine of the first derivatives' angle, and the largest ratio of their lengths, below which their product
/// is weighed against their rounding.
constexpr double narrowSine = 1e-3;
constexpr double lopsidedRatio = 1e-8;

/// Whether Pu × Pv of `frame`, filled at `uv`, whose first derivatives make an angle of at most `narrowSine` or whose
/// lengths lie `lopsidedRatio` apart, is no more than their rounding makes of it: then the net is all but a curve
/// there, as where its points lie on a line or where it does not move along one direction, and the direction of the
/// product is that of the last bits of the sums that the evaluation makes. Those sums are
/// taken of the control points moved by the first of them that acts there, P - O, weighted: along u, H_u = Σ N_i' N_j
/// w (P - O) and w_u = Σ N_i' N_j w, and P_u = (H_u - (P - O) w_u) / w. Each is as uncertain as `poleRounding`
/// machine epsilons of the sum of the sizes of its terms, and across P_v that turns the product by as much times |P_v|.
bool isCrossOnlyRounding(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, Gk_Flat3 const& frame) {
  KOVAPoint3D const& du = frame.elem(1, 0);
  KOVAPoint3D const& dv = frame.elem(0, 1);
  double const squaredProduct = cross(du, dv).squaredLength();
  double const uSquared = du.squaredLength();
  double const vSquared = dv.squaredLength();
  bool const isNarrow = squaredProduct <= narrowSine * narrowSine * uSquared * vSquared;
  bool const isLopsided = std::min(uSquared, vSquared) <= lopsidedRatio * lopsidedRatio * std::max(uSquared, vSquared);
  if (!isNarrow && !(isLopsided && isShortOnlyRounding(net, uv, frame, uSquared < vSquared ? 0 : 1))) return false;
  double const uSpeed = du.Length();
  double const vSpeed = dv.Length();
  double const product = std::sqrt(squaredProduct);
  kova::Fixed<1> const first;
  kova::Basis const uBasis(net.uKnots(), uv[0], first);
  kova::Basis const vBasis(net.vKnots(), uv[1], first);
  if (!uBasis.fitsInto(net.uSize()) || !vBasis.fitsInto(net.vSize())) return false;
  KOVAPoint3D const origin = net.controlPoint(uBasis.firstPoint(), vBasis.firstPoint()).GetCoords();
  double const reach = frame.elem(0, 0).DistanceTo(origin);
  double weight = 0;
  std::array<double, 2> terms{};
  for (int i = 0; i < uBasis.count(); ++i) {
    for (int j = 0; j < vBasis.count(); ++j) {
      KOVAWeightPoint3D const& control = net.controlPoint(uBasis.firstPoint() + i, vBasis.firstPoint() + j);
      double const w = std::abs(control.GetWeight());
      double const size = w * (control.GetCoords().DistanceTo(origin) + reach);
      weight += uBasis(0, i) * vBasis(0, j) * control.GetWeight();
      terms[0] += std::abs(uBasis(1, i) * vBasis(0, j)) * size;
      terms[1] += std::abs(uBasis(0, i) * vBasis(1, j)) * size;
    }
  }
  double const scale = kova::poleRounding * std::numeric_limits<double>::epsilon() / std::abs(weight);
  double const rounding = scale * (terms[0] * vSpeed + uSpeed * terms[1]);
  return std::isfinite(rounding) && product <= rounding;
}

/// Gives `frame`, filled at `uv`, the normal of a pole where a first derivative counts as none, and none where the net
/// is all but a curve. Kept out of line, so that evaluation without a frame stays as lean as it was.
[[gnu::noinline]] void settlePole(KOVABSplineNetDef3D const& net, KOVAPoint2D const& uv, Gk_Flat3& frame) {
  auto const insideAlong = [&](int axis) {
    return net.isPeriodicAlong(axis) ? kova::Inside::Around : kova::insideOf(net.knotsAlong(axis).domain(), uv[axis]);
  };
  kova::settlePole(
      frame, kova::PoleScale{{stepOf(net, 0), stepOf(net, 1)}, {uv[0], uv[1]}}, recordedPoleAt(net, uv, frame),
      [&](kova::PoleTable& table, int, kova::PoleScale& scale) {
        // At an end of the domain the evaluation takes the span inside. Within the tolerance of a knot it moves the
        // knot to the parameter, and so gives the knot's own frame.
        net.evalCartesian(uv, kova::poleOrder, table);
        for (int const axis : {0, 1})
          if (net.knotsAlong(axis).find(uv[axis])) scale.hidden[axis] = net.knotsAlong(axis).tolerance();
      },
      insideAlong,
      [&](kova::PoleScale& scale) {
        for (int const axis : {0, 1}) scale.steps[axis] = stepAt(net, axis, uv[axis], scale.steps[axis]);
      });
  if (frame.uSize() >= 2 && !frame.isSingular() && isCrossOnlyRounding(net, uv, frame)) frame.setPoleNormal({});
}

/// Whether the surface has points to give. Where it has none, reports it and leaves `frame` with zeros and no normal.
bool givesPoints(bool hasPoints, Gk_Flat3* frame) {
  if (KOVA_CHECK(hasPoints)) return true;
  if (frame) {
    std::ranges::fill(frame->elements(), KOVAPoint3D());
    frame->forgetNormal();
  }
  return false;
}

}  // namespace

Gk_BaseSurface3Handle Gk_BSSurface3::clone() const { return new Gk_BSSurface3(_net.Copy()); }

KOVAPoint3D Gk_BSSurface3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  // One point is returned on every path, so that it is written where the caller wants it.
  KOVAPoint3D point;
  if (!givesPoints(_net.uDegree() != 0 && _net.vDegree() != 0, frame)) return point;
  if (frame && frame->uSize() > 0 && KOVA_CHECK(frame->vSize() == frame->uSize())) {
    frame->forgetNormal();
    KOVAPoint2D const place = folded(_net, uv);
    _net.evalCartesian(place, frame->uSize() - 1, frame->elements());
    point = frame->elem(0, 0);
    settlePole(_net, place, *frame);
  } else {
    _net.evalCartesian(folded(_net, uv), 0, {&point, 1});
  }
  return point;
}

KOVAPoint2D Gk_BSSurface3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  if (!givesPoints(_net.isConsistent(), frame)) return {};
  return kova::invertOnNet(*this, point, frame);
}

KOVAPoint2D Gk_BSSurface3::invertNewtonBounded(KOVAPoint3D const& point, Gk_Flat3* frame,
                                               KOVAPoint2D const& start) const {
  if (!givesPoints(_net.isConsistent(), frame)) return start;
  return kova::newtonFoot(*this, point, start, kova::limitsOf(_net), frame).uv;
}

Gk_Domain Gk_BSSurface3::uPrincipalRange() const { return principalRange(_net, 0); }

Gk_Domain Gk_BSSurface3::vPrincipalRange() const { return principalRange(_net, 1); }

KOVABSplineNetDef3D Gk_BSSurface3::bspline(Gk_Span const&, Gk_ApproxInfo const*,
                                           Gk_SurfApproxInfoHandle* record) const {
  if (record) {
    using Form = Gk_ApproxInfo::Form;
    Form const form = _net.isURational() || _net.isVRational() ? Form::Rational : Form::Polynomial;
    kova::recordExactNet(record, _net.span(), _net.span(), form);
  }
  return _net;
}

KOVIResult Gk_BSSurface3::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const {
  box.Reset();
  for (KOVAPolygonWeight3D const& row : _net.controlNet())
    for (KOVAWeightPoint3D const& point : row) box.ExtendTo(point.GetCoords());
  return KOVIResult::Success;
}

void Gk_BSSurface3::traverse(Gk_SurfaceCallback3* visitor) const { kova::show<Gk_BSSurface3Def>(*this, visitor); }

bool Gk_BSSurface3::snapToPoint(KOVAPoint3D const& point, KOVAPoint2D const& uv) {
  KOVAPoint2D const place = folded(_net, uv);
  KOVAWeightPoint3D const present = _net.eval(place);
  _net.adjustError(place, KOVAWeightPoint3D(point, present.GetWeight(), true) - present);
  return true;
}

bool Gk_BSSurface3::snapToPoint(KOVAPoint3D const& point, KOVAPoint2D& uv) {
  return snapToPoint(point, std::as_const(uv));
}

KOVADynamicArray<Gk_SurfacePole> Gk_BSSurface3::getPoles() const {
  using Pole = KOVABSplineNetDef3D::Pole;
  KOVADynamicArray<Gk_SurfacePole> poles;
  if (_net.vSize() == 0) return poles;

  Gk_Span const span = _net.span();
  auto const addIf = [&](bool isCollapsed, int i, int j, int fromCorner, int toCorner) {
    if (isCollapsed) poles.add({_net.controlPoint(i, j).GetCoords(), span.corner(fromCorner), span.corner(toCorner)});
  };
  addIf(_net.hasPole(0, Pole::Start), 0, 0, 0, 3);
  addIf(_net.hasPole(0, Pole::End), _net.uSize() - 1, 0, 1, 2);
  addIf(_net.hasPole(1, Pole::Start), 0, 0, 0, 1);
  addIf(_net.hasPole(1, Pole::End), 0, _net.vSize() - 1, 3, 2);
  return poles;
}
