/*
 * Builds valid curves and nets from the values of the input. makeForm settles degree, breaks and
 * periodicity first, since the number of control points follows from the knots. Scatter then
 * yields points from a small seeded generator, and polygonOf repeats them where the form is
 * periodic. The result is checked before it is handed on.
 */
#include "fuzz/edit/shapes.h"

#include <algorithm>
#include <random>
#include <vector>

#include "fuzz/support/laws.h"

namespace {

struct Form {
  Gk_Partition knots;
  bool isPeriodic;

  /// The control point that point `i` repeats, or `i` itself.
  int original(int i) const { return isPeriodic ? i % knots.periodCount() : i; }
};

/// Keeps `count` knots of a run of breaks.
void keepFirst(std::vector<Gk_BreakPt>& breaks, int count) {
  for (Gk_BreakPt& point : breaks) {
    // Here count is what is left of the allowance: 3 knots over multiplicities 2, 2, 1 become 2,
    // 1, 0, and the emptied break is erased.
    point.multiplicity = std::min(point.multiplicity, count);
    count -= point.multiplicity;
  }
  std::erase_if(breaks, [](Gk_BreakPt const& point) { return point.multiplicity == 0; });
}

Form makeForm(Input& in, int mostSpans) {
  // The kernels have paths of their own for degrees above 12 and above 15.
  int const p = in.rarely(32) ? in.between(6, 17) : in.between(1, 5);
  bool const isPeriodic = in.rarely(3);
  double const unit = in.oneOf({1.0, 1.0, 1.0, 0.1, 1e-3, 1e3});
  auto const width = [&] { return unit * (in.rarely(16) ? in.oneOf({1e-6, 1e-4, 50.0}) : in.between(2, 9) / 4.0); };
  auto const endMultiplicity = [&] { return in.flag() ? in.between(1, p) : p; };

  std::vector<Gk_BreakPt> inner{{unit * in.oneOf({0.0, 0.0, -1.0, 0.3, 1e4}), endMultiplicity()}};
  for (int i = in.between(1, mostSpans); i > 0; --i)
    inner.emplace_back(inner.back().value + width(), in.flag() ? in.between(1, p) : 1);
  // The two ends of a period are one and the same break, so their multiplicities must agree.
  inner.back().multiplicity = isPeriodic ? inner.front().multiplicity : endMultiplicity();

  int const spans = static_cast<int>(inner.size()) - 1;
  double const period = inner.back().value - inner.front().value;
  std::vector<Gk_BreakPt> before{inner.front()};
  std::vector<Gk_BreakPt> after{inner.back()};
  // Each side needs p knots, counted outward from the end of the domain. The end break holds at
  // least one, so p - 1 more breaks are enough, and keepFirst trims the surplus.
  for (int i = 1; i < p; ++i) {
    // A period may have fewer spans than the breaks needed, so the indices wrap and turns counts
    // the periods. With breaks 0, 1, 3 the ones before are 1 - 3 = -2 and 3 - 6 = -3, the ones
    // after 4 and 6.
    Gk_BreakPt const& earlier = inner[spans - i % spans];
    Gk_BreakPt const& later = inner[i % spans];
    int const turns = 1 + i / spans;
    before.emplace_back(isPeriodic ? earlier.value - turns * period : before.back().value - unit, earlier.multiplicity);
    after.emplace_back(isPeriodic ? later.value + turns * period : after.back().value + unit, later.multiplicity);
  }
  keepFirst(before, p);
  keepFirst(after, p);
  // The list before runs outward and so goes in reversed. Both lists begin with a domain end that
  // inner already holds, which is left out.
  inner.insert(inner.begin(), before.rbegin(), before.rend() - 1);
  inner.insert(inner.end(), after.begin() + 1, after.end());
  return {Gk_Partition(p, inner, Gk_Def::FuzzKnot), isPeriodic};
}

/// Control points from a few bytes, so that most of an input is left for the operations.
template <int Dim>
class Scatter {
 public:
  explicit Scatter(Input& in)
      : _random(in.between(1, 255)),
        _levels(in.oneOf({1000, 1000, 1000, 3, 2})),
        _size(in.oneOf({1.0, 1.0, 1.0, 1e-3, 1e3, 1e-7})),
        _offset(in.oneOf({0.0, 0.0, 0.0, 2.0, 1e4})),
        _heaviest(in.oneOf({1.0, 1.0, 2.0, 30.0})),
        _dimension(in.rarely(4) ? in.between(1, Dim) : Dim) {}

  KOVAWeightPointOf<Dim> next() {
    KOVAPointOf<Dim> point;
    for (int i = 0; i < _dimension; ++i) point[i] = _offset + _size * fraction();
    return {point, std::lerp(1.0, _heaviest, fraction()), true};
  }

 private:
  // Runs from 0 to 1 inclusive; 3 levels give 0, 0.5 and 1. There must be at least 2 levels, or
  // this divides by zero.
  double fraction() { return static_cast<double>(_random() % _levels) / (_levels - 1); }

  // Members are initialised in the order declared here, which decides the input value that each
  // one reads.
  std::minstd_rand _random;
  int _levels;  ///< How many values a coordinate can take: with few, points coincide.
  double _size;
  double _offset;
  double _heaviest;
  int _dimension;
};

template <int Dim>
KOVAPolygonOf<KOVAWeightPointOf<Dim>> polygonOf(Form const& form, Scatter<Dim>& scatter) {
  KOVAPolygonOf<KOVAWeightPointOf<Dim>> points;
  for (int i = 0; i < form.knots.pointCount(); ++i)
    points.add(form.original(i) == i ? scatter.next() : points[form.original(i)]);
  return points;
}

}  // namespace

template <int Dim>
KOVABSplineDefOf<Dim> makeCurve(Input& in) {
  Form const form = makeForm(in, 6);
  Scatter<Dim> scatter(in);
  KOVABSplineDefOf<Dim> curve(form.knots, polygonOf(form, scatter), form.isPeriodic);
  // A closed curve on clamped knots is free to end with another weight than it began with.
  if (form.isPeriodic && curve.isClampedEnds() && in.flag()) curve.controlPoints().back() *= 2;
  require(isValid(curve), "the fuzzer makes valid curves");
  return curve;
}

template KOVABSplineDef2D makeCurve(Input&);
template KOVABSplineDef3D makeCurve(Input&);

KOVABSplineNetDef3D makeNet(Input& in) {
  Form const u = makeForm(in, 3);
  Form const v = in.rarely() ? u : makeForm(in, 3);  // the two directions may share their knots
  Scatter<3> scatter(in);
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < u.knots.pointCount(); ++i) {
    // Only the first and last rows can shrink to one point. A row that repeats an earlier one
    // ignores this, or the seam would not close.
    bool const isPole = (i == 0 || i + 1 == u.knots.pointCount()) && in.rarely(4);
    if (u.original(i) != i)
      rows.add(in.flag() ? rows[u.original(i)] : rows[u.original(i)].Copy());
    else
      rows.add(isPole ? KOVAPolygonWeight3D(v.knots.pointCount(), scatter.next()) : polygonOf(v, scatter));
  }
  KOVABSplineNetDef3D net(u.knots, v.knots, rows, u.isPeriodic, v.isPeriodic);
  require(isValid(net), "the fuzzer makes valid nets");
  // Poles are made only at the ends of u; transposing puts them at the ends of v.
  return in.flag() ? net.transpose() : net;
}
