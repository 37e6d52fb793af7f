#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

/// One way in which the knots of a spline can lie, and whether its weights vary.
///
/// The shapes made from it are new at every call and share nothing. They are about 1 in size and regular. Periodic ones
/// run once round a wavy loop and open ones part of the way, so that none meets itself.
struct KnotForm {
  std::string name;
  int degree;
  std::vector<Gk_BreakPt> breaks;
  bool periodic;
  bool rational = false;

  Gk_Partition knots() const { return {degree, breaks, Gk_Def::FuzzKnot}; }
  template <int Dim>
  KOVABSplineDefOf<Dim> curve() const;
  /// A piece of a wavy torus with this form along u and `v` along v.
  KOVABSplineNetDef3D net(KnotForm const& v) const;
};

inline std::ostream& operator<<(std::ostream& stream, KnotForm const& form) { return stream << form.name; }

/// Every form, plain and then with "rational " before its name: "clamped", "polyline", "bezier", "unclamped",
/// "double end break", "periodic clamped", "periodic unclamped", "double seam" and "short period".
std::vector<KnotForm> const& knotForms();
/// The form of that name.
KnotForm const& knotForm(std::string const& name);

/// A net of two knot forms.
struct NetForm {
  KnotForm u, v;

  KOVABSplineNetDef3D net() const { return u.net(v); }
};

inline std::ostream& operator<<(std::ostream& stream, NetForm const& form) {
  return stream << form.u << " by " << form.v;
}

/// Pairs in which every form stands once along u and once along v, never with itself.
std::vector<NetForm> const& netForms();

/// The curve of one span over `domain` with these Bezier points. Without `weights` it is polynomial.
template <int Dim>
KOVABSplineDefOf<Dim> bezierCurve(std::vector<KOVAPointOf<Dim>> const& points, Gk_Domain const& domain,
                                  std::vector<double> const& weights = {}) {
  KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygon;
  for (std::size_t i = 0; i < points.size(); ++i) polygon.add({points[i], weights.empty() ? 1 : weights[i], true});
  int const degree = polygon.size() - 1;
  return {{degree, {{domain.low(), degree}, {domain.high(), degree}}, Gk_Def::FuzzKnot}, polygon, false};
}

/// The parameters that cut every span of the domain into `steps` equal steps.
std::vector<double> stepsThrough(Gk_Partition const& knots, int steps);

/// Parameters that probe a domain: every break in it, and `perSpan` uneven places inside every span.
std::vector<double> probesOf(Gk_Partition const& knots, int perSpan = 3);
/// A grid of such parameters, with one place inside every span.
std::vector<KOVAPoint2D> probesOf(KOVABSplineNetDef3D const& net);

/// Matches a definition whose knots and points fit each other, and which has the Cartesian points of `expected` at the
/// same parameters, all over *its own* domain; so a piece traces like the whole. Beyond the domain of `expected`,
/// periodic parameters are folded and end spans continued. Both sides are evaluated by the oracle, and `expected` is
/// copied deeply at the call.
testing::Matcher<KOVABSplineDef2D const&> TracesLike(KOVABSplineDef2D const& expected, double tolerance = 1e-11);
testing::Matcher<KOVABSplineDef3D const&> TracesLike(KOVABSplineDef3D const& expected, double tolerance = 1e-11);
testing::Matcher<KOVABSplineNetDef3D const&> TracesLike(KOVABSplineNetDef3D const& expected, double tolerance = 1e-11);

/// Every number of a definition, to the last bit: equal texts mean that nothing has changed.
std::string fingerprintOf(KOVABSplineDef const& definition);

/// The breaks as text, such as "0*3 1 2.5*2 4*3", with ten digits.
std::string breaksOf(Gk_Partition const& knots);

/// Matchers print a definition by its breaks.
template <int Dim>
std::ostream& operator<<(std::ostream& stream, KOVABSplineDefOf<Dim> const& curve) {
  return stream << "degree " << curve.degree() << " on " << breaksOf(curve.knots());
}
inline std::ostream& operator<<(std::ostream& stream, KOVABSplineNetDef3D const& net) {
  return stream << "net on " << breaksOf(net.uKnots()) << " by " << breaksOf(net.vKnots());
}
