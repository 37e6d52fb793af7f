/*
 * Implements straight lines in 3D and 2D over shared helpers: travel evaluates, project inverts,
 * and Segment answers what depends only on the two ends of a domain. The 3D line normalises its
 * direction before use, so its t is a distance, while the 2D line uses the direction as it is, so
 * its t counts direction lengths. Over [1, 4] a direction of length 2 thus gives a length of 3 in
 * 3D and 6 in 2D.
 */
#include "kova/curves/KOVALine.h"

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/curves/KOVACurveType.h"

#include "foundation/knot_tools.h"

namespace {

/// The point root + t·velocity, with its derivatives.
template <int Dim>
KOVAPointOf<Dim> travel(KOVAPointOf<Dim> const& root, KOVAPointOf<Dim> const& velocity, double t,
                        KOVACurveDerivativesOf<Dim>* derivatives) {
  KOVAPointOf<Dim> const point = root + t * velocity;
  if (derivatives) {
    auto const entries = derivatives->entriesToFill();
    for (std::size_t k = 0; k < entries.size(); ++k)
      entries[k] = k == 0 ? point : k == 1 ? velocity : KOVAPointOf<Dim>();
  }
  return point;
}

/// The t at which `travel` passes nearest to `point`; 0 on a line that stays at its root.
template <int Dim>
double project(KOVAPointOf<Dim> const& root, KOVAPointOf<Dim> const& velocity, KOVAPointOf<Dim> const& point,
               KOVACurveDerivativesOf<Dim>* derivatives) {
  double const squaredSpeed = velocity.squaredLength();
  // From the root (0, 0) with velocity (2, 0), the point (6, 5) gives 12 / 4 = 3. The test avoids
  // a division by zero.
  double const t = squaredSpeed > 0 ? (point - root) * velocity / squaredSpeed : 0;
  // Called only to fill the derivatives at the foot; the point is dropped.
  travel(root, velocity, t, derivatives);
  return t;
}

/// The piece of a line over a domain.
template <int Dim>
struct Segment {
  // Both ends come from the line's own eval, so the same code serves lines that normalise their
  // direction and lines that do not.
  Segment(KOVACurveInterfaceOf<Dim> const& line, Gk_Domain const& over)
      : domain(over), start(line.eval(over.low(), nullptr)), end(line.eval(over.high(), nullptr)) {}

  double length() const { return start.DistanceTo(end); }

  // Grows the box by the two ends, so whatever the caller's box already covers stays in it.
  KOVIResult extend(KOVABoxOf<Dim>& box) const {
    box.ExtendTo(start);
    box.ExtendTo(end);
    return KOVIResult::Success;
  }

  KOVABSplineDefOf<Dim> bspline(double* error) const {
    if (error) *error = 0;
    return {kova::segmentKnots(domain), {{start, 1, true}, {end, 1, true}}, false};
  }

  Gk_Domain domain;
  KOVAPointOf<Dim> start;
  KOVAPointOf<Dim> end;
};

}  // namespace

template <int Dim>
void KOVALineDefOf<Dim>::apply(KOVAMorphOf<Dim> const& morph) {
  _root = morph.mapPoint(_root);
  // The direction keeps any stretch from the morph. In 3D this does not alter the speed of eval,
  // but it does alter what GetParamScale reports.
  _direction = morph.mapVector(_direction);
}

template <int Dim>
void KOVALineDefOf<Dim>::dump(KOVAStreamFormatter& out) const {
  out.line("Line : ");
  KOVAStreamFormatter::Indent const nested(out);
  out.line("RootPoint: ", _root);
  out.line("Direction: ", _direction);
}

template <int Dim>
KOVAPoint3D KOVALineDefOf<Dim>::intersectPlanarLines(KOVAPoint3D const& normal, KOVALineDefOf<3> const& first,
                                                     KOVALineDefOf<3> const& second) requires(Dim == 3) {
  auto const crossing = [&](KOVALineDef3D const& line, KOVALineDef3D const& other) {
    // This vector is perpendicular to the other line within the plane, so the dot product with it
    // removes any travel along that line and leaves one equation for t. With normal (0, 0, 1), a
    // line from the origin along x and another through (3, −1, 0) along y, it is (−1, 0, 0), and t
    // = −3 / −1 = 3. Parallel lines would make the divisor 0.
    KOVAPoint3D const across = cross(normal, other.direction());
    double const t = (other.rootPoint() - line.rootPoint()) * across / (line.direction() * across);
    return line.rootPoint() + t * line.direction();
  };
  // Each crossing lies on its own first argument. If the lines pass each other at heights 0 and 2
  // along the normal, the result is halfway, at 1.
  return 0.5 * (crossing(first, second) + crossing(second, first));
}

template class KOVALineDefOf<2>;
template class KOVALineDefOf<3>;

Gk_Partition KOVALine3D::partition(Gk_Domain const& domain) const { return kova::segmentKnots(domain); }

KOVABaseCurve3DHandle KOVALine3D::clone() const { return new KOVALine3D(*this); }

int KOVALine3D::GetKOVACurveType() const { return KOVACurveType::Line; }

bool KOVALine3D::GetParamScale(double& scale) const {
  scale = direction().Length();
  return true;
}

KOVAPoint3D KOVALine3D::eval(double t, Derivatives* derivatives) const {
  return travel(rootPoint(), direction().Normalize(), t, derivatives);
}

double KOVALine3D::invert(Point const& point, Derivatives* derivatives) const {
  return project(rootPoint(), direction().Normalize(), point, derivatives);
}

double KOVALine3D::length(Gk_Domain const& domain) const { return Segment<3>(*this, domain).length(); }

void KOVALine3D::apply(KOVAMorph3D const& morph) { KOVALineDef3D::apply(morph); }

KOVIResult KOVALine3D::GetBoundingBox(Gk_Domain const& domain, KOVABox3D& box) const {
  return Segment<3>(*this, domain).extend(box);
}

KOVABSplineDef3D KOVALine3D::bspline(Gk_Domain const& domain, double /*tolerance*/, double* error) const {
  return Segment<3>(*this, domain).bspline(error);
}

void KOVALine3D::traverse(KOVACurveCallback3D* callback) const {
  if (callback) callback->doCallback(*this);
}

void KOVALine3D::dump(KOVAStreamFormatter& out) const { KOVALineDef3D::dump(out); }

Gk_Partition KOVALine2D::partition(Gk_Domain const& domain) const { return kova::segmentKnots(domain); }

KOVABaseCurve2DHandle KOVALine2D::clone() const { return new KOVALine2D(*this); }

KOVAPoint2D KOVALine2D::eval(double t, Derivatives* derivatives) const {
  return travel(rootPoint(), direction(), t, derivatives);
}

double KOVALine2D::invert(Point const& point, Derivatives* derivatives) const {
  return project(rootPoint(), direction(), point, derivatives);
}

double KOVALine2D::length(Gk_Domain const& domain) const { return Segment<2>(*this, domain).length(); }

void KOVALine2D::apply(KOVAMorph2D const& morph) { KOVALineDef2D::apply(morph); }

KOVIResult KOVALine2D::GetBoundingBox(Gk_Domain const& domain, KOVABox2D& box) const {
  return Segment<2>(*this, domain).extend(box);
}

KOVABSplineDef2D KOVALine2D::bspline(Gk_Domain const& domain, double /*tolerance*/, double* error) const {
  return Segment<2>(*this, domain).bspline(error);
}

void KOVALine2D::traverse(KOVACurveCallback2D* callback) const {
  if (callback) callback->doCallback(*this);
}

void KOVALine2D::dump(KOVAStreamFormatter& out) const { KOVALineDef2D::dump(out); }
