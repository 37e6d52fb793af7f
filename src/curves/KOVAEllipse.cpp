#include "kova/curves/KOVAEllipse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"
#include "kova/curves/KOVACurveType.h"
#include "kova/curves/gk_nurbsconic.h"

#include "curves/harmonics.h"
#include "curves/newton_foot.h"
#include "foundation/knot_tools.h"

namespace {

/// The point at the angle `t`, which also goes into `entries` with its derivatives.
KOVAPoint3D trace(KOVAEllipseDef3D const& ellipse, double t, std::span<KOVAPoint3D> entries) {
  kova::Harmonics const angle(t);
  KOVAPoint3D const point = ellipse.center() + angle.cos() * ellipse.majorAxis() + angle.sin() * ellipse.minorAxis();
  if (!entries.empty()) entries[0] = point;
  for (int k = 1; k < std::ssize(entries); ++k) entries[k] = angle.mix(ellipse.majorAxis(), ellipse.minorAxis(), k);
  return point;
}

/// The angle of the point of the ellipse (a cos t, b sin t) that is nearest to (x, y).
///
/// It lies in the quadrant of (x, y), where the slope (E(t) − p)·E′(t) of the squared distance changes from negative to
/// positive just once. In s = tan(t / 2) that slope has the sign of a quartic.
double nearestAngle(double a, double b, double x, double y) {
  double const focal = b * b - a * a;
  double const pullX = a * std::abs(x);
  double const pullY = b * std::abs(y);
  double low = 0;
  for (double width = 0.5; width >= std::numeric_limits<double>::epsilon(); width /= 2) {
    double const s = low + width;
    double const cosine = 1 - s * s;
    double const norm = 1 + s * s;
    low += 2 * s * (focal * cosine + pullX * norm) < pullY * cosine * norm ? width : 0;
  }
  double const inQuadrant = 2 * std::atan(low);
  double const inHalf = x < 0 ? Gk_Def::KOVAPI - inQuadrant : inQuadrant;
  return y < 0 ? -inHalf : inHalf;
}

}  // namespace

template <int Dim>
double KOVAEllipseDefOf<Dim>::angleOf(KOVAPointOf<Dim> const& point) const {
  KOVAPointOf<Dim> const ray = point - _center;
  // The ray's coordinate along each axis over that radius, divided once more by it, so that no product of radii
  // overflows. An axis without length adds nothing.
  auto const along = [&ray](KOVAPointOf<Dim> const& axis) {
    double const radius = axis.Length();
    return radius > 0 ? ray * axis / radius / radius : 0;
  };
  return Gk_Func::atan2(along(_minor), along(_major));
}

template <int Dim>
double KOVAEllipseDefOf<Dim>::footAngleOf(KOVAPointOf<Dim> const& point) const {
  double const a = majorRadius();
  double const b = minorRadius();
  if (std::abs(_major * _minor) > Gk_Def::FuzzPos * a * b) return angleOf(point);
  // Along an axis of no length the ellipse stays at its centre, and any coordinate will do.
  auto const along = [&](KOVAPointOf<Dim> const& axis, double radius) {
    return radius > 0 ? (point - _center) * axis / radius : 0;
  };
  return nearestAngle(a, b, along(_major, a), along(_minor, b));
}

template <int Dim>
void KOVAEllipseDefOf<Dim>::apply(KOVAMorphOf<Dim> const& morph) {
  _center = morph.mapPoint(_center);
  _major = morph.mapVector(_major);
  _minor = morph.mapVector(_minor);
}

template <int Dim>
void KOVAEllipseDefOf<Dim>::dump(KOVAStreamFormatter& out) const {
  out.line("Ellipse: ");
  KOVAStreamFormatter::Indent const nested(out);
  out.line("Center: ", _center);
  out.line("Major: ", _major);
  out.line("Minor: ", _minor);
}

template class KOVAEllipseDefOf<2>;
template class KOVAEllipseDefOf<3>;

Gk_Partition KOVAEllipse3D::partition(Gk_Domain const& domain) const { return kova::segmentKnots(domain); }

KOVABaseCurve3DHandle KOVAEllipse3D::clone() const { return new KOVAEllipse3D(*this); }

int KOVAEllipse3D::GetKOVACurveType() const { return KOVACurveType::Ellipse; }

KOVAPoint3D KOVAEllipse3D::eval(double t, Derivatives* derivatives) const {
  return trace(*this, t, derivatives ? derivatives->entriesToFill() : std::span<Point>());
}

double KOVAEllipse3D::invert(Point const& point, Derivatives* derivatives) const {
  if (!isCircle()) return invertNewton(point, derivatives, footAngleOf(point));
  double const t = angleOf(point);
  if (derivatives) eval(t, derivatives);
  return t;
}

double KOVAEllipse3D::invertNewton(Point const& point, Derivatives* derivatives, double start) const {
  auto const evaluate = [this](double t, kova::Jet<3>& jet) { trace(*this, t, jet); };
  return kova::newtonFoot(point, start, evaluate).deliver(derivatives);
}

double KOVAEllipse3D::length(Gk_Domain const& /*domain*/) const {
  KOVA_CHECK(false);
  return 0;
}

void KOVAEllipse3D::apply(KOVAMorph3D const& morph) { KOVAEllipseDef3D::apply(morph); }

KOVIResult KOVAEllipse3D::GetBoundingBox(Gk_Domain const& domain, KOVABox3D& box) const {
  Gk_Domain const turn(domain.low(), domain.low() + KOVA2PI);
  Point const end = eval(domain.high(), nullptr);
  Point low = eval(domain.low(), nullptr);
  Point high = low;
  for (int i = 0; i < 3; ++i) {
    if (std::max(std::abs(majorAxis()[i]), std::abs(minorAxis()[i])) <= Gk_Def::FuzzPos) continue;
    low[i] = std::min(low[i], end[i]);
    high[i] = std::max(high[i], end[i]);
    double const top = turn.principalParam(Gk_Func::atan2(minorAxis()[i], majorAxis()[i]));
    double const bottom = turn.principalParam(top + Gk_Def::KOVAPI);
    if (domain.isContained(top)) high[i] = eval(top, nullptr)[i];
    if (domain.isContained(bottom)) low[i] = eval(bottom, nullptr)[i];
  }
  return box.Set(low, high, Gk_Def::FuzzKnot);
}

KOVABSplineDef3D KOVAEllipse3D::bspline(Gk_Domain const& domain, double /*tolerance*/, double* error) const {
  if (error) *error = 0;
  return KOVANurbsConicCurve3D().bspline(this, domain);
}

void KOVAEllipse3D::traverse(KOVACurveCallback3D* callback) const {
  if (callback) callback->doCallback(*this);
}

void KOVAEllipse3D::dump(KOVAStreamFormatter& out) const { KOVAEllipseDef3D::dump(out); }
