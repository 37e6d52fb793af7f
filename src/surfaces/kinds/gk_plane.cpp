#include "kova/surfaces/kinds/gk_plane.h"

#include "kova/base/KOVAStreamFormatter.h"

#include "foundation/knot_tools.h"
#include "surfaces/kinds/formulas.h"
#include "surfaces/kinds/sampled_net.h"
#include "surfaces/surface_support.h"

Gk_Plane3Def::Gk_Plane3Def(KOVAPoint3D const& root, KOVAPoint3D const& uAxis, KOVAPoint3D const& vAxis)
    : _root(root), _uAxis(uAxis), _vAxis(vAxis) {}

Gk_Plane3Def::Gk_Plane3Def(KOVAPoint3D const& root, KOVAPoint3D const& normal)
    : _root(root), _uAxis(normal.Orthogonalize()), _vAxis(cross(normal, _uAxis)) {}

KOVAPoint3D Gk_Plane3Def::normal() const {
  if (!Gk_Flat3::hasNormal(_uAxis, _vAxis)) return {};
  return cross(kova::lengthAndDirection(_uAxis).second, kova::lengthAndDirection(_vAxis).second).Normalize();
}

KOVAMorph3D Gk_Plane3Def::fetchMorph() const { return kova::placement(_root, _uAxis, _vAxis, normal(), 1); }

void Gk_Plane3Def::apply(KOVAMorph3D const& morph) {
  _root = morph.mapPoint(_root);
  _uAxis = morph.mapVector(_uAxis);
  _vAxis = morph.mapVector(_vAxis);
}

void Gk_Plane3Def::dump(KOVAStreamFormatter& out) const {
  out.line("Plane");
  KOVAStreamFormatter::Indent const nested(out);
  out.line("RootPoint: ", _root);
  out.line("U-Axis: ", _uAxis);
  out.line("V-Axis: ", _vAxis);
}

Gk_BaseSurface3Handle Gk_Plane3::clone() const { return new Gk_Plane3(*this); }

KOVAPoint3D Gk_Plane3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  KOVAPoint3D const point = rootPoint() + uv[0] * uAxis() + uv[1] * vAxis();
  if (frame) kova::setFirstOrder(*frame, point, uAxis(), vAxis());
  return point;
}

KOVAPoint2D Gk_Plane3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  // Solved in the unit directions of the axes, so that no product of their lengths overflows or vanishes; a foot
  // beyond the largest parameter there is gets that parameter.
  auto const [uLength, u] = kova::lengthAndDirection(uAxis());
  auto const [vLength, v] = kova::lengthAndDirection(vAxis());
  KOVAPoint3D const offset = point - rootPoint();
  KOVAPoint3D const unitNormal = normal();
  KOVAPoint2D foot;
  if (unitNormal != KOVAPoint3D()) {
    // The offset is measured in an orthonormal frame of the plane, (u, across), and taken back to the axes through
    // the triangular system v = cosine·u + sine·across. The Gram determinant 1 − cosine² would lose digits with the
    // square of the angle between close axes; across is perpendicular to u up to rounding however close they are,
    // since it is a cross product with u.
    KOVAPoint3D const across = cross(unitNormal, u);
    double const cosine = v * u;
    double const sine = v * across;
    double const alongAcross = offset * across;
    foot = {(offset * u - alongAcross * (cosine / sine)) / uLength, alongAcross / vLength / sine};
  } else if (uLength > 0) {
    foot[0] = (offset * u) / uLength;  // axes that span no plane leave a line, or a point
  } else if (vLength > 0) {
    foot[1] = (offset * v) / vLength;
  }
  for (int const axis : {0, 1}) foot[axis] = kova::keptFinite(foot[axis]);
  if (frame) eval(foot, frame);
  return foot;
}

KOVABSplineNetDef3D Gk_Plane3::bspline(Gk_Span const& span, Gk_ApproxInfo const*,
                                       Gk_SurfApproxInfoHandle* record) const {
  Gk_Partition const uKnots = kova::segmentKnots(span.uDomain());
  Gk_Partition const vKnots = kova::segmentKnots(span.vDomain());
  // The knots take the ends of a reversed interval in order, and the corners must go with them.
  Gk_Span const covered(uKnots.domain(), vKnots.domain());
  KOVAPolygonNetWeight3D const corners = kova::tabulate(2, 2, [&](int i, int j) {
    return KOVAWeightPoint3D(eval({covered.uDomain().locate(i), covered.vDomain().locate(j)}, nullptr), 1, true);
  });
  if (!kova::isFinite(corners)) {
    if (record) *record = {};
    return {};
  }
  kova::recordExactNet(record, covered, span, Gk_ApproxInfo::Form::Polynomial);
  return {uKnots, vKnots, corners, false, false};
}

KOVIResult Gk_Plane3::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const { return kova::noBox(box); }

void Gk_Plane3::traverse(Gk_SurfaceCallback3* visitor) const { kova::show<Gk_Plane3Def>(*this, visitor); }

KOVASnapper3D* Gk_Plane3::getSnapper() const { return new Gk_Plane3Snapper(this); }

Gk_Plane3Snapper::Gk_Plane3Snapper(Gk_Plane3 const* plane) : _plane(plane) {
  // A direction that the plane lacks would take every vector for perpendicular to it.
  for (KOVAPoint3D const& direction : {kova::lengthAndDirection(plane->uAxis()).second,
                                       kova::lengthAndDirection(plane->vAxis()).second, plane->normal()})
    if (direction != KOVAPoint3D()) push(new KOVAUnitVectorSnapper3D(direction));
}

bool Gk_Plane3Snapper::snapPoint(KOVAPoint3D* point) { return kova::snapToFoot(*_plane, policy(), point); }
