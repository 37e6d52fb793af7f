/*
 * Builds test curves and nets from a table of knot layouts, and compares splines point by point.
 * The breaks and degree of a form fix how many control points it needs; `stationsOf` places that
 * many along a loop, and `curve` and `net` turn them into weighted points. The tables are built
 * once, on first use, and handed out by reference. The matcher checks that a spline is well formed
 * before it evaluates it.
 */
#include "support/knot_forms.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "kova/base/KOVAStreamFormatter.h"

#include "support/cox_de_boor.h"
#include "support/points.h"

namespace {

std::vector<KnotForm> plainAndRationalForms() {
  // Each pair is a break and its multiplicity. A clamped end has the multiplicity of the degree,
  // not one more, so "clamped" has 3 + 1 + 2 + 1 + 3 = 10 knots.
  std::vector<KnotForm> const plain = {
      {"clamped", 3, {{0, 3}, {1, 1}, {2.5, 2}, {3, 1}, {4, 3}}, false},
      {"polyline", 1, {{-1, 1}, {0.5, 1}, {1, 1}, {3, 1}}, false},
      {"bezier", 4, {{1, 4}, {3, 4}}, false},
      {"unclamped", 3, {{-2, 1}, {-0.5, 1}, {0, 1}, {1, 1}, {2.5, 1}, {3, 1}, {4.5, 1}, {5, 1}}, false},
      {"double end break", 3, {{-1, 1}, {0, 2}, {1, 1}, {2, 2}, {3.5, 1}}, false},
      {"periodic clamped", 2, {{0, 2}, {1, 1}, {2, 2}, {3.5, 1}, {5, 2}}, true},
      {"periodic unclamped", 3, {{-5, 1}, {-3, 1}, {0, 1}, {2, 1}, {5, 1}, {7, 1}, {10, 1}, {12, 1}, {15, 1}}, true},
      {"double seam", 3, {{-0.5, 1}, {1, 2}, {2, 1}, {3.5, 1}, {4.5, 1}, {6, 2}, {7, 1}}, true},
      {"short period",
       5,
       {{-5.5, 1}, {-4, 1}, {-3, 1}, {-1.5, 1}, {0, 1}, {1, 1}, {2.5, 1}, {4, 1}, {5, 1}, {6.5, 1}, {8, 1}, {9, 1}},
       true},
  };
  std::vector<KnotForm> forms = plain;
  for (KnotForm form : plain) {
    form.name.insert(0, "rational ");
    form.rational = true;
    forms.push_back(form);
  }
  return forms;
}

/// Where a control point lies on the loop, and its weight. Repetitions have the very same numbers.
struct Station {
  double angle;
  double wave;
  double weight;
};

// The period counts the knots after the start of the domain, up to and including its end.
// "periodic clamped" has 8 knots and degree 2, so 8 - 2 + 1 = 7 points, and a period of 1 + 2 + 1
// + 2 = 6: the seventh point repeats the first.
std::vector<Station> stationsOf(KnotForm const& form) {
  int knotCount = 0;
  int period = 0;
  for (Gk_BreakPt const& point : form.breaks) {
    bool const afterStart = knotCount >= form.degree;
    knotCount += point.multiplicity;
    if (afterStart && point.value <= form.knots().domain().high()) period += point.multiplicity;
  }
  int const count = knotCount - form.degree + 1;
  double const step = form.periodic ? KOVA2PI / period : 2.5 / (count - 1);

  std::vector<Station> stations;
  for (int i = 0; i < count; ++i) {
    // Wave and weight follow j rather than i, since neither has the period of the loop; from i
    // they would differ at repetitions.
    int const j = form.periodic ? i % period : i;
    stations.push_back({step * j, std::sin(1.7 * j + 0.4), form.rational ? 1 + 0.3 * std::cos(2.1 * j + 0.5) : 1});
  }
  return stations;
}

// A piece may use parameters outside the expected domain: with a period from 0 to 10, 12 becomes
// 2.
double folded(double t, Gk_Partition const& knots, bool periodic) {
  return periodic ? knots.domain().principalParam(t) : t;
}

template <int Dim>
double folded(double t, KOVABSplineDefOf<Dim> const& curve) {
  return folded(t, curve.knots(), curve.isPeriodic());
}

KOVAPoint2D folded(KOVAPoint2D const& uv, KOVABSplineNetDef3D const& net) {
  return {folded(uv[0], net.uKnots(), net.isUPeriodic()), folded(uv[1], net.vKnots(), net.isVPeriodic())};
}

// Evaluation relies on all of this, so the matcher asks first; an empty polygon already fails
// `pointCount > degree`.
bool fits(Gk_Partition const& knots, int pointCount) {
  return knots.degree() >= 1 && pointCount > knots.degree() && pointCount == knots.pointCount();
}

template <int Dim>
bool isWellFormed(KOVABSplineDefOf<Dim> const& curve) {
  return fits(curve.knots(), curve.controlPoints().size());
}

bool isWellFormed(KOVABSplineNetDef3D const& net) {
  auto const rowFits = [&](KOVAPolygonWeight3D const& row) { return fits(net.vKnots(), row.size()); };
  return fits(net.uKnots(), net.uSize()) && std::all_of(net.controlNet().begin(), net.controlNet().end(), rowFits);
}

template <int Dim>
std::vector<double> probesOf(KOVABSplineDefOf<Dim> const& curve) {
  // Degree + 1 inner places and the two ends overdetermine a polynomial span: for degree 3, six
  // values where four would fix it.
  return ::probesOf(curve.knots(), curve.degree() + 1);
}

template <class Definition>
class TraceMatcher {
 public:
  using is_gtest_matcher = void;

  TraceMatcher(Definition const& expected, double tolerance) : _expected(expected.Copy()), _tolerance(tolerance) {}

  bool MatchAndExplain(Definition const& actual, testing::MatchResultListener* listener) const {
    if (!isWellFormed(actual)) {
      *listener << "which is empty, or whose knots and points do not fit";
      return false;
    }
    for (auto const& at : probesOf(actual)) {
      double const distance = oracle::point(actual, at).DistanceTo(oracle::point(_expected, folded(at, _expected)));
      // A NaN distance fails this comparison and so counts as a mismatch; skipping on the negated
      // test `distance > _tolerance` would not catch it as plainly.
      if (distance <= _tolerance) continue;
      *listener << "which is off by " << distance << " at " << at;
      return false;
    }
    return true;
  }
  void DescribeTo(std::ostream* stream) const { *stream << "traces like " << _expected; }
  void DescribeNegationTo(std::ostream* stream) const { *stream << "does not trace like " << _expected; }

 private:
  Definition _expected;
  double _tolerance;
};

}  // namespace

template <int Dim>
KOVABSplineDefOf<Dim> KnotForm::curve() const {
  typename KOVABSplineDefOf<Dim>::Polygon points;
  for (auto const [angle, wave, weight] : stationsOf(*this)) {
    double const radius = 1 + 0.1 * wave;
    double const coordinates[] = {0.2 + radius * std::cos(angle), radius * std::sin(angle) - 0.1, 0.3 * wave};
    points.add(KOVAWeightPointOf<Dim>(KOVAPointOf<Dim>::fromArray(coordinates), weight, true));
  }
  return {knots(), points, periodic};
}

template KOVABSplineDef2D KnotForm::curve() const;
template KOVABSplineDef3D KnotForm::curve() const;

KOVABSplineNetDef3D KnotForm::net(KnotForm const& v) const {
  KOVAPolygonNetWeight3D rows;
  for (Station const& around : stationsOf(*this)) {
    KOVAPolygonWeight3D row;
    for (Station const& across : stationsOf(v)) {
      // The tube stays between 0.36 and 0.44, so the radius below never falls under 0.56 and the
      // control points keep clear of the axis.
      double const tube = 0.4 + 0.04 * around.wave * across.wave;
      double const radius = 1 + tube * std::cos(across.angle);
      KOVAPoint3D const point(radius * std::cos(around.angle), radius * std::sin(around.angle),
                              tube * std::sin(across.angle));
      // The root mean square of the two weights is 1 where both are 1. Where both vary, it is no
      // product of a factor in u and one in v.
      row.add(KOVAWeightPoint3D(point, std::hypot(around.weight, across.weight) / std::hypot(1, 1), true));
    }
    rows.add(row);
  }
  return {knots(), v.knots(), rows, periodic, v.periodic};
}

std::vector<KnotForm> const& knotForms() {
  static std::vector<KnotForm> const forms = plainAndRationalForms();
  return forms;
}

KnotForm const& knotForm(std::string const& name) {
  for (KnotForm const& form : knotForms())
    if (form.name == name) return form;
  throw std::invalid_argument("No knot form is called " + name);
}

std::vector<NetForm> const& netForms() {
  static std::vector<NetForm> const forms = [] {
    std::vector<NetForm> pairs;
    std::size_t const count = knotForms().size();
    // The shift of 2 among 18 forms pairs each with another: form 0 with 2, and 17 with 1. It also
    // mixes plain with rational, as in 7 with 9.
    for (std::size_t i = 0; i < count; ++i) pairs.push_back({knotForms()[i], knotForms()[(i + 2) % count]});
    return pairs;
  }();
  return forms;
}

std::vector<double> stepsThrough(Gk_Partition const& knots, int steps) {
  // Each span adds its steps from 1 on, since its start is already there; std::lerp gives the
  // break itself at the last.
  std::vector<double> parameters{knots.domain().low()};
  for (int i = knots.begin(); i < knots.end(); ++i)
    for (int step = 1; step <= steps; ++step)
      parameters.push_back(std::lerp(knots.value(i), knots.value(i + 1), 1.0 * step / steps));
  return parameters;
}

std::vector<double> probesOf(Gk_Partition const& knots, int perSpan) {
  std::vector<double> probes;
  for (int i = knots.begin(); i < knots.end(); ++i) {
    probes.push_back(knots.value(i));
    // For three places the fractions are about 0.20, 0.53 and 0.85, clear of the ends and the
    // middle of the span.
    for (int j = 0; j < perSpan; ++j)
      probes.push_back(std::lerp(knots.value(i), knots.value(i + 1), (j + 0.63) / (perSpan + 0.1)));
  }
  probes.push_back(knots.value(knots.end()));
  return probes;
}

std::vector<KOVAPoint2D> probesOf(KOVABSplineNetDef3D const& net) {
  std::vector<KOVAPoint2D> probes;
  for (double const u : probesOf(net.uKnots(), 1))
    for (double const v : probesOf(net.vKnots(), 1)) probes.emplace_back(u, v);
  return probes;
}

testing::Matcher<KOVABSplineDef2D const&> TracesLike(KOVABSplineDef2D const& expected, double tolerance) {
  return TraceMatcher(expected, tolerance);
}

testing::Matcher<KOVABSplineDef3D const&> TracesLike(KOVABSplineDef3D const& expected, double tolerance) {
  return TraceMatcher(expected, tolerance);
}

testing::Matcher<KOVABSplineNetDef3D const&> TracesLike(KOVABSplineNetDef3D const& expected, double tolerance) {
  return TraceMatcher(expected, tolerance);
}

std::string fingerprintOf(KOVABSplineDef const& definition) {
  std::ostringstream stream;
  // Seventeen significant digits tell any two different finite doubles apart.
  stream.precision(17);
  KOVAStreamFormatter out(stream);
  out.line("degree ", definition.degree()) << definition;
  return stream.str();
}

std::string breaksOf(Gk_Partition const& knots) {
  std::ostringstream stream;
  stream.precision(10);
  for (Gk_BreakPt const& point : knots.breaks()) {
    // Adding 0.0 turns -0.0 into 0.0, so a zero break reads "0" whatever its sign.
    stream << (stream.tellp() > 0 ? " " : "") << point.value + 0.0;
    if (point.multiplicity != 1) stream << "*" << point.multiplicity;
  }
  return stream.str();
}
