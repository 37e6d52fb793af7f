#include "kova/surfaces/kinds/gk_spunsurface.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <span>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVACurveType.h"

#include "algorithms/interpolation/interpolate.h"
#include "curves/harmonics.h"
#include "foundation/point_kernel.h"
#include "surfaces/kinds/foot_search.h"
#include "surfaces/kinds/formulas.h"
#include "surfaces/kinds/sampled_net.h"
#include "surfaces/pole_normal.h"
#include "surfaces/surface_support.h"

namespace {

/// The turns about an axis with a unit direction.
class Rotation final : public kova::CurveMotion {
 public:
  explicit Rotation(KOVALineDef3D const& axis) : _root(axis.rootPoint()), _direction(axis.direction()) {}

  /// The vector from the axis to `point`, at right angles.
  KOVAPoint3D radialOf(KOVAPoint3D const& point) const { return across(point - _root); }
  double radiusOf(KOVAPoint3D const& point) const { return radialOf(point).Length(); }

  /// `vector` turned by an angle, or a derivative of that by the angle. One pass of `across` leaves a rounding of the
  /// vector's length along the axis, which no turn has: a second takes it off, so that the derivatives by the angle
  /// are at right angles to the axis, and vanish with the radius, even where the vector runs along the axis.
  KOVAPoint3D turnVector(KOVAPoint3D const& vector, kova::Harmonics const& angle, int order = 0) const {
    KOVAPoint3D const radial = across(across(vector));
    KOVAPoint3D const turned = angle.mix(radial, cross(_direction, radial), order);
    return order == 0 ? vector - radial + turned : turned;
  }
  /// The same for a position.
  KOVAPoint3D turnPoint(KOVAPoint3D const& point, kova::Harmonics const& angle, int order = 0) const {
    KOVAPoint3D const turned = turnVector(point - _root, angle, order);
    return order == 0 ? _root + turned : turned;
  }
  /// The same for a control point, whose weight may be 0.
  KOVAWeightPoint3D turnPoint(KOVAWeightPoint3D const& point, kova::Harmonics const& angle) const {
    KOVAPoint3D const root = point.GetWeight() * _root;
    return {root + turnVector(point.GetWeightedCoords() - root, angle), point.GetWeight(), false};
  }

  KOVAPoint3D pathOf(KOVAPoint3D const& point) const override {
    return {radiusOf(point), 0, (point - _root) * _direction};
  }
  /// From −π to π; 0 when either point is on the axis, or not finite.
  double between(KOVAPoint3D const& from, KOVAPoint3D const& to) const override {
    KOVAPoint3D const start = radialOf(from);
    KOVAPoint3D const end = radialOf(to);
    auto const isOffAxis = [](KOVAPoint3D const& radial) {
      double const length = radial.Length();
      return length >= Gk_Def::FuzzReal && std::isfinite(length);
    };
    if (!isOffAxis(start) || !isOffAxis(end)) return 0;
    return Gk_Func::atan2(cross(_direction, start) * end, start * end);
  }

 private:
  KOVAPoint3D across(KOVAPoint3D const& vector) const { return vector - (vector * _direction) * _direction; }

  KOVAPoint3D _root;
  KOVAPoint3D _direction;
};

/// The stretch of the profile that is meant: the domain, or without one the principal range.
Gk_Domain stretchOf(Gk_SpunSurface3 const& spun) {
  return spun.domain().isUnbounded() ? spun.uPrincipalRange() : spun.domain();
}

/// A point of the profile, off the axis if there is one, that tells on which side of the axis the profile lies.
KOVAPoint3D sidePointOf(Gk_SpunSurface3 const& spun, Rotation const& rotation) {
  KOVACurve3D const& profile = *spun.RevolvedCurve();
  Gk_Domain const stretch = stretchOf(spun);
  double const middle = spun.domain().locate(0.5);
  KOVAPoint3D side = profile.eval(middle, nullptr);
  if (stretch.isContained(middle) && rotation.radiusOf(side) > Gk_Def::FuzzPos) return side;
  if (stretch.isDegenerate()) return profile.eval(1, nullptr);

  side = profile.eval(stretch.low(), nullptr);
  for (double const fraction : {0.25, 0.5, 0.75, 1.0}) {
    KOVAPoint3D const other = profile.eval(stretch.locate(fraction), nullptr);
    if (rotation.radiusOf(other) > rotation.radiusOf(side)) side = other;
  }
  return side;
}

/// The stretch of an endless, straight profile that can be turned to `point`: the part that is no farther from the
/// centre of the point's circle than the point is.
Gk_Domain stretchWithinReach(KOVACurve3D const& line, Rotation const& rotation, KOVAPoint3D const& point) {
  KOVAPoint3D const radial = rotation.radialOf(point);
  double const nearest = line.invert(point - radial, nullptr);
  double const speed = line.eval(nearest + 1, nullptr).DistanceTo(line.eval(nearest, nullptr));
  return {nearest - radial.Length() / speed, nearest + radial.Length() / speed};
}

/// Whether `profile` is an ellipse whose parameter runs as fast as its angle.
bool runsByAngle(KOVACurve3D const& profile) {
  KOVACurveTypeCallback3D visitor;
  profile.traverse(&visitor);
  return visitor.getType() == KOVACurveType::Ellipse && std::abs(visitor.getMap().scale()) == 1;
}

/// The period of a profile that repeats itself, an ellipse or a periodic spline: the length of its principal range. 0
/// for any other.
double periodOf(KOVACurve3D const& profile) {
  KOVACurveTypeCallback3D visitor;
  profile.traverse(&visitor);
  auto const* spline = dynamic_cast<KOVABSCurve3D const*>(profile.getBase().get());
  bool const repeats = visitor.getType() == KOVACurveType::Ellipse || (spline && spline->getData().isPeriodic());
  return repeats ? profile.principalRange().length() : 0;
}

/// How far from a knot of `profile`, in its own parameter, its evaluation takes the knot to lie at the parameter: the
/// tolerance of a spline's knots, through the map of the profile's parameter onto it. 0 for any other.
double knotReachOf(KOVACurve3D const& profile) {
  auto const* spline = dynamic_cast<KOVABSCurve3D const*>(profile.getBase().get());
  double scale = 1;
  if (!spline || !profile.GetParamScale(scale) || !(std::abs(scale) > 0)) return 0;
  double const reach = spline->getData().knots().tolerance() / std::abs(scale);
  return std::isfinite(reach) ? reach : 0;
}

/// How far from `at` into the side `inside` a spline `profile` runs from `from`, a place a little that way, before a
/// corner, a knot at which its first derivative may jump, in the profile's own parameter: the derivatives at `from`
/// tell the profile only as far. Infinity for any other profile, and where there is no such knot.
double reachBeforeCorner(KOVACurve3D const& profile, double at, double from, kova::Inside inside) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  auto const* spline = dynamic_cast<KOVABSCurve3D const*>(profile.getBase().get());
  double const scale = profile.getMap().scale();
  if (!spline || inside == kova::Inside::Around || !(std::abs(scale) > 0) || !std::isfinite(scale)) return infinity;
  KOVABSplineDef3D const& curve = spline->getData();
  double t = profile.getMap()(from);
  if (curve.isPeriodic()) t = kova::foldedInto(curve.knots(), t);
  if (!std::isfinite(t)) return infinity;
  // The spline's parameter of `at`, beside that of `from`, and the way in along it.
  double const start = t + (at - from) * scale;
  bool const isUp = (inside == kova::Inside::Above) == (scale > 0);
  int const degree = curve.degree();
  auto const isCorner = [&](Gk_BreakPt const& knot) {
    return knot.multiplicity >= degree && (isUp ? knot.value > t : knot.value < t);
  };
  std::span<Gk_BreakPt const> const breaks = curve.knots().breaks();
  auto const up = std::ranges::find_if(breaks, isCorner);
  auto const down = std::ranges::find_if(breaks.rbegin(), breaks.rend(), isCorner);
  if (isUp ? up == breaks.end() : down == breaks.rend()) return infinity;
  double const far = isUp ? up->value : down->value;
  return std::abs(far - start) / std::abs(scale);
}

/// `range` cut to one period from its finite end nearer `t` where it is longer: every place of such a profile lies
/// within one.
Gk_Domain withinOnePeriod(Gk_Domain const& range, double period, double t) {
  if (!(period > 0) || !(range.length() > period)) return range;
  bool const isFromLow = std::isfinite(range.low()) &&
                         (!std::isfinite(range.high()) || std::abs(t - range.low()) <= std::abs(t - range.high()));
  if (isFromLow) return {range.low(), range.low() + period, range.tolerance()};
  if (std::isfinite(range.high())) return {range.high() - period, range.high(), range.tolerance()};
  return range;
}

/// The largest coordinate of the points that the evaluation of `spun` rounds over `stretch`: the profile's control
/// points or its box, and the root of the axis. 0 where that is not finite.
double roundedSizeOf(Gk_SpunSurface3 const& spun, Gk_Domain const& stretch) {
  KOVABox3D box;
  if (spun.RevolvedCurve()->GetBoundingBox(stretch, box) != KOVIResult::Success || box.isEmpty()) return 0;
  double const size = std::max({kova::pole_detail::largestOf(box.low()), kova::pole_detail::largestOf(box.high()),
                                kova::pole_detail::largestOf(spun.axis().rootPoint())});
  return std::isfinite(size) ? size : 0;
}

}  // namespace

Gk_SpunSurface3Def::Gk_SpunSurface3Def(KOVABaseCurve3DHandle const& profile, KOVAPoint3D const& axisRoot,
                                       KOVAPoint3D const& axisDirection, KOVAPoint3D const& xDirection,
                                       Gk_Domain const& domain)
    : Gk_SpunSurface3Def(KOVACurve3DHandle(KOVACurve3D::Create(profile, nullptr)), axisRoot, axisDirection, xDirection,
                         domain) {}

Gk_SpunSurface3Def::Gk_SpunSurface3Def(KOVACurve3DHandle const& profile, KOVAPoint3D const& axisRoot,
                                       KOVAPoint3D const& axisDirection, KOVAPoint3D const& xDirection,
                                       Gk_Domain const& domain)
    : _profile(profile),
      _domain(kova::orderedBounds(domain)),
      _axis(axisRoot, axisDirection.Normalize()),
      _xDirection(xDirection) {}

KOVABaseCurve3DHandle Gk_SpunSurface3Def::spinCurve() const { return _profile ? _profile->getBase() : nullptr; }

void Gk_SpunSurface3Def::apply(KOVAMorph3D const& morph) {
  if (_profile) _profile->apply(morph);
  _axis = KOVALineDef3D(morph.mapPoint(_axis.rootPoint()), morph.mapVector(_axis.direction()).Normalize());
  _xDirection = morph.mapVector(_xDirection);
}

void Gk_SpunSurface3Def::dump(KOVAStreamFormatter& out) const {
  out.line("Spun Surface");
  KOVAStreamFormatter::Indent const nested(out);
  out << KOVAStreamFormatter::margin << "Spin Curve: ";
  if (_profile) spinCurve()->dump(out);
  out << KOVAStreamFormatter::margin << "Axis : ";
  _axis.dump(out);
}

Gk_BaseSurface3Handle Gk_SpunSurface3::clone() const {
  KOVACurve3DHandle const profile = RevolvedCurve()->Copy();
  if (!profile) return {};
  return new Gk_SpunSurface3(profile, axis().rootPoint(), axis().direction(), GetXAxisDirection(), domain());
}

KOVAPoint3D Gk_SpunSurface3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  Rotation const rotation(axis());
  kova::Harmonics const angle(uv[1]);
  if (!frame) return rotation.turnPoint(RevolvedCurve()->eval(uv[0], nullptr), angle);
  auto const turned = [&](KOVACurveDerivatives3D const& profile) {
    return [&](int i, int j) {
      return i == 0 ? rotation.turnPoint(profile[0], angle, j) : rotation.turnVector(profile[i], angle, j);
    };
  };
  KOVACurveDerivatives3D profile(std::max(frame->uSize(), 1));
  RevolvedCurve()->eval(uv[0], &profile);
  KOVAPoint3D const point = kova::evalEveryOrder(frame, turned(profile));
  // Where the profile meets the axis, the normal is the limit of those met along the profile from inside its stretch.
  Gk_Domain const stretch = stretchOf(*this);
  kova::PoleScale scale{{stretch.length(), KOVA2PI}, {uv[0], uv[1]}};
  // Only within the tolerance of the axis can the derivative by the angle be rounding. There the scales are those of
  // the stretch of the profile about the pole, and of the numbers that its evaluation and the turn round: not of the
  // point, nor of the far end of a stretch that winds round a periodic profile more than once.
  auto const insideAlong = [&](int axis) {
    bool const isClosed = domain().isUnbounded() && periodOf(*RevolvedCurve()) > 0;
    return axis == 0 && !isClosed ? kova::insideOf(stretch, uv[0]) : kova::Inside::Around;
  };
  kova::Vanishing recorded = kova::Vanishing::Neither;
  if (frame->vSize() > 1 && frame->elem(0, 1).Length() <= Gk_Def::FuzzPos) {
    Gk_Domain const local = withinOnePeriod(stretch, periodOf(*RevolvedCurve()), uv[0]);
    scale.steps[0] = local.length();
    scale.size = roundedSizeOf(*this, local);
    // The derivative by the angle grows with the distance from the axis, at the profile's speed away from it: the
    // twist. Where the twist carries it as far as its own length within the rounding of the parameter (by the
    // stretch's length and the parameter's size, as for the points), and the stretch ends here, the profile meets the
    // axis at a parameter not told from the end: the derivative counts as none however much more than the rounding of
    // the points it is, for the places nearby have the normals of that meeting, which the twist rules, not those of
    // the tiny circle here.
    using kova::pole_detail::largestOf;
    double const parameterRounding = kova::poleRounding * std::numeric_limits<double>::epsilon() *
                                     (kova::pole_detail::usable(scale.steps[0]) + std::abs(uv[0]));
    KOVAPoint3D const twist = rotation.turnVector(profile[1], angle, 1);
    if (largestOf(frame->elem(0, 1)) <= parameterRounding * largestOf(twist) && insideAlong(0) != kova::Inside::Around)
      recorded = kova::Vanishing::Dv;
  }
  kova::settlePole(
      *frame, scale, recorded,
      [&](kova::PoleTable& table, int, kova::PoleScale& atPole) {
        // At a knot of the profile the derivatives are those of one span, and within the knot's tolerance those of
        // a profile whose knot is moved to the place: take those of the span inside, beyond that tolerance, and carry
        // them back by their Taylor series. They tell the profile as far in as its next corner.
        double const from = kova::towards(uv[0], insideAlong(0), stretch, knotReachOf(*RevolvedCurve()));
        atPole.reach[0] = reachBeforeCorner(*RevolvedCurve(), uv[0], from, insideAlong(0));
        KOVACurveDerivatives3D deeper(kova::poleOrder + 1);
        RevolvedCurve()->eval(from, &deeper);
        KOVADynamicArray<KOVAPoint3D> back;
        for (int k = 0; k <= kova::poleOrder; ++k) {
          KOVAPoint3D sum;
          double term = 1;
          for (int j = 0; k + j <= kova::poleOrder; ++j, term *= (uv[0] - from) / j) sum += term * deeper[k + j];
          back.add(sum);
        }
        kova::tabulatePole(table, turned(KOVACurveDerivatives3D(back)));
      },
      insideAlong);
  return point;
}

KOVAPoint2D Gk_SpunSurface3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  KOVACurve3D const& profile = *RevolvedCurve();
  Rotation const rotation(axis());
  kova::Harmonics const toProfile(rotation.between(point, sidePointOf(*this, rotation)));
  double const guess = profile.invert(rotation.turnPoint(point, toProfile), nullptr);
  // The guess is good only for a profile that keeps to one half-plane of the axis.
  Gk_Domain const range = uPrincipalRange().isUnbounded()
                              ? domain().intersection(stretchWithinReach(profile, rotation, point))
                              : stretchOf(*this);
  return kova::invertOnMovedCurve(*this, profile, rotation, point, guess,
                                  withinOnePeriod(range, periodOf(profile), range.low()), frame);
}

KOVABSplineNetDef3D Gk_SpunSurface3::bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                                             Gk_SurfApproxInfoHandle*) const {
  if (runsByAngle(*RevolvedCurve())) return Gk_NurbsConic().bsplineUVConic(this, span);

  KOVABSplineDef3D const profile = kova::generatrixOf(*RevolvedCurve(), span.uDomain(), info);
  KOVAPolygonWeight3D const& points = profile.controlPoints();
  auto const arcs = kova::NetDirection::alongArcs(Gk_NurbsConic(), span.vDomain());
  if (points.empty() || !arcs.isUsable() || kova::isTooLarge(arcs.nodeCount(), points.size())) return {};

  Rotation const rotation(axis());
  KOVAPolygonNetWeight3D const turned = kova::tabulate(arcs.nodeCount(), points.size(), [&](int i, int j) {
    return rotation.turnPoint(points[j], kova::Harmonics(arcs.nodes[i].parameter)) * arcs.nodes[i].weight;
  });
  KOVAPolygonNetWeight3D const net = kova::interpolate(arcs.knots, turned).controlPoints().transposed();
  if (!kova::isFinite(net)) return {};
  return {profile.knots().Copy(), arcs.knots, net, false, false};
}

KOVIResult Gk_SpunSurface3::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const { return kova::noBox(box); }

void Gk_SpunSurface3::traverse(Gk_SurfaceCallback3* visitor) const { kova::show<Gk_SpunSurface3Def>(*this, visitor); }

KOVADynamicArray<Gk_SurfacePole> Gk_SpunSurface3::getPoles() const {
  KOVADynamicArray<Gk_SurfacePole> poles;
  if (!domain().isFinite()) return poles;
  Gk_SurfacePole pole;
  for (double const end : {domain().low(), domain().high()})
    if (fetchPole(end, pole)) poles.add(pole);
  return poles;
}

bool Gk_SpunSurface3::fetchPole(double t, Gk_SurfacePole& pole) const {
  KOVAPoint3D const point = RevolvedCurve()->eval(t, nullptr);
  bool const isOnAxis = Rotation(axis()).radiusOf(point) <= Gk_Def::FuzzPos;
  if (isOnAxis) pole = Gk_SurfacePole(point, {t, 0}, {t, KOVA2PI});
  return isOnAxis;
}
