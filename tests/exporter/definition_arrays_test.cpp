// Definitions from plain arrays that do not describe one, and what the shapes made of them do.

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <type_traits>
#include <vector>

#include <gmock/gmock.h>

#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"
#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVACurve.h"
#include "kova/exporter/KOVAGkGeometryExporter.h"
#include "kova/surfaces/KOVAGkSurfCallBack.h"
#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_surface.h"
#include "kova/surfaces/gk_surfacexltr.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "exporter/queries.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/reports.h"

namespace {

using testing::IsEmpty;
using testing::SizeIs;

/// The arrays of one direction, as the plain-array constructors take them. Each array is exactly as long as its count
/// says, so that a read past it is caught.
struct Direction {
  int degree;
  // Goes with the degree and the knots: the multiplicities have to add up to pointCount + degree -
  // 1. For the cubic below that is 3 + 1 + 3 = 5 + 3 - 1 = 7.
  int pointCount;
  std::vector<double> values;
  std::vector<int> multiplicities;
  bool periodic = false;

  int breakCount() const { return static_cast<int>(values.size()); }
  /// Whether the knots are few enough to be built as they stand, without the arrays' check.
  bool canBeBuilt() const {
    // The sum is taken in long long because one case has two multiplicities of 0x7fffffff and one
    // of 5. In 32 bits that wraps round to 3, just what its 3 points of degree 1 call for, and the
    // knots would seem few.
    return std::accumulate(multiplicities.begin(), multiplicities.end(), 0LL) < 1000 && degree >= 0;
  }
  Gk_Partition knots() const {
    return {degree, values.data(), breakCount(), multiplicities.data(), breakCount(), false, Gk_Def::FuzzKnot};
  }
};

/// Coordinates of `count` points along a wave, `Dim` for each.
std::vector<double> coordinatesOf(int count, int dim) {
  // The first axis counts up and the others alternate, so neighbouring points differ: point 1 in
  // 3D is (1, 1.5, 2). A count of 0 or less gives no coordinates.
  std::vector<double> coordinates;
  for (int i = 0; i < count; ++i)
    for (int axis = 0; axis < dim; ++axis) coordinates.push_back(axis == 0 ? i : (i % 2) + 0.5 * axis);
  return coordinates;
}

/// Knots for 5 points of degree 3.
Direction const cubic = {3, 5, {0, 1, 2}, {3, 1, 3}};

struct Inconsistent {
  std::string what;
  Direction arrays;
  /// Whether knots put together without the arrays' check still pass for a spline: `isConsistent` looks at the ends
  /// of the domain alone, and edits may leave a spline that comes apart at a knot.
  bool onlyTheArraysRefuse = false;
};

/// Directions of a cubic whose counts agree but whose breaks cannot be evaluated.
std::vector<Inconsistent> const& unevaluableBreaks() {
  // In each case the multiplicities add up to pointCount + degree - 1, so a check of the counts
  // alone would let them through. With 9 points of degree 3, for example, 3 + 5 + 3 = 9 + 3 - 1.
  static std::vector<Inconsistent> const cases = {
      {"breaks that decrease", {3, 5, {1, 0.5, 0}, {3, 1, 3}}},
      {"an inner break below the first", {3, 6, {0, -1, 1, 2}, {3, 1, 1, 3}}, true},
      {"all breaks equal, a domain without a span", {3, 5, {0, 0, 0}, {3, 1, 3}}},
      {"a break that is not a number", {3, 5, {0, notANumber, 2}, {3, 1, 3}}, true},
      {"a first break that is not a number", {3, 5, {notANumber, 1, 2}, {3, 1, 3}}},
      {"an infinite end break", {3, 5, {0, 1, infinity}, {3, 1, 3}}},
      {"an infinite first break", {3, 5, {-infinity, 1, 2}, {3, 1, 3}}},
      {"an infinite inner break", {3, 5, {0, infinity, 2}, {3, 1, 3}}, true},
      {"an inner multiplicity above the degree", {3, 9, {0, 1, 2}, {3, 5, 3}}, true},
      {"one inner knot in two breaks, above the degree in all", {3, 9, {0, 1, 1, 2}, {3, 2, 3, 3}}, true},
  };
  return cases;
}

std::vector<Inconsistent> const& inconsistentCurves() {
  // Some counts here are wrong and others agree on purpose, so that another rule has to refuse
  // them. With degree -2 and 5 points, 1 + 1 equals 5 - 2 - 1; with an inner multiplicity of -1, 3
  // - 1 + 1 + 3 equals 4 + 3 - 1.
  static std::vector<Inconsistent> const cases = {
      {"no knots", {3, 5, {}, {}}},
      {"no points", {3, 0, cubic.values, cubic.multiplicities}},
      {"too few points", {3, 3, cubic.values, cubic.multiplicities}},
      {"one point", {3, 1, cubic.values, cubic.multiplicities}},
      {"too many points", {3, 7, cubic.values, cubic.multiplicities}},
      {"as many points as the degree, with the knots for them", {2, 2, {0, 1}, {2, 1}}},
      {"a negative degree, with the knots for it", {-2, 5, {0, 1}, {1, 1}}},
      {"degree 30 with 5 points", {30, 5, cubic.values, cubic.multiplicities}},
      {"periodic with a wrong count", {2, 6, {0, 1, 2, 3.5, 5}, {2, 1, 2, 1, 2}, true}},
      {"an inner multiplicity below 0", {3, 4, {0, 0.5, 1, 2}, {3, -1, 1, 3}}},
      {"multiplicities whose sum wraps round", {1, 3, {0, 1, 2}, {0x7fffffff, 0x7fffffff, 5}}},
  };
  // Built once, on the first call, after the static above that its lambda reads. The cases are
  // copied so that the unevaluable breaks can be appended, and those stay available to the test of
  // nets.
  static std::vector<Inconsistent> const all = [] {
    std::vector<Inconsistent> joined = cases;
    joined.insert(joined.end(), unevaluableBreaks().begin(), unevaluableBreaks().end());
    return joined;
  }();
  return all;
}

template <int Dim>
KOVABSplineDefOf<Dim> curveOfArrays(Direction const& d, std::vector<double> const& coordinates) {
  // The null pointer stands where weights would go, so these curves are built without any.
  return {d.degree, d.pointCount, coordinates.data(), d.breakCount(), d.values.data(), d.multiplicities.data(),
          nullptr,  d.periodic};
}

template <int Dim>
using CurveOf = std::conditional_t<Dim == 2, KOVABSCurve2D, KOVABSCurve3D>;

/// Every query of the exporter on `object`, which none may fail to survive, and the answer of `dataQuery`.
long exportedResult(std::string const& dataQuery, KOVAGeometryExporter& exporter, KOVAIdentifier const& object) {
  // The reports of this round are collected and dropped, as the queries only have to return. The
  // last query runs outside, so a caller that counts reports sees just the ones it causes.
  reportsOf([&] {
    for (auto const& [name, query] : queries()) query(exporter, object);
  });
  return ask(dataQuery, exporter, object).result;
}

/// Runs every operation of a curve made of `definition`, which holds no curve, and of the definition itself. The
/// inversions report it; nothing reads past the points.
template <int Dim>
void expectHarmlessCurve(KOVABSplineDefOf<Dim> const& definition) {
  // The expectations below hold only for a definition without a curve, so a consistent one ends
  // the helper here.
  ASSERT_FALSE(definition.isConsistent());
  // Curve and definition are both exercised below, and a shape can share the storage of the
  // definition it is made of, so the curve gets a copy.
  KOVAHandle<CurveOf<Dim>> const curve = new CurveOf<Dim>(definition.Copy());
  KOVACurveDerivativesOf<Dim> derivatives(3);
  KOVAPointOf<Dim> const point;
  // One report per inversion is required, whereas the calls grouped below may report as often as
  // they like.
  EXPECT_THAT(reportsOf([&] { curve->invert(point, &derivatives); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { curve->invertNewton(point, &derivatives, 0.5); }), SizeIs(1));
  reportsOf([&] {
    // With breaks from 0 to 2, the parameters lie before the domain, on its breaks, inside a span
    // and far beyond the end.
    for (double const t : {-1.0, 0.0, 0.5, 1.0, 2.0, 9.0}) {
      curve->eval(t, nullptr);
      curve->eval(t, &derivatives);
      definition.evalDeriv(t, 4);
    }
    KOVABoxOf<Dim> box;
    curve->GetBoundingBox(curve->principalRange(), box);
    curve->length(curve->principalRange());
    curve->snapToPoint(point, 0.5);
    curve->clone();

    KOVABSplineOf<Dim> spline(definition.Copy());
    KOVABSplineOf<Dim> low, high;
    // Splitting, inserting a knot and raising the degree have to say that they did nothing. The
    // edits after them have no result checked and only need to return.
    EXPECT_FALSE(KOVABSplineSplitUtil<KOVABSplineOf<Dim>>(spline).split(0.5, low, high));
    EXPECT_FALSE(spline.insertKnot(0.5, 1));
    EXPECT_FALSE(spline.degreeElevate(1));
    spline.clampEnds();
    spline.makePeriodic();
    spline.adjustError(0.5, KOVAWeightPointOf<Dim>(point, 1, true));
    curve->subset(Gk_Domain(0.25, 0.75));
  });

  // By now the curve has been through snapToPoint and subset, and the export must still fail. The
  // exporter has no document, which these queries have to cope with as well.
  KOVAGkGeometryExporter exporter(nullptr);
  if constexpr (Dim == 3) {
    KOVACurve3DHandle const interned = KOVACurve3D::Create(curve, nullptr);
    EXPECT_EQ(exportedResult("NurbsCurveData", exporter, exporter.Identify(interned)), KOVIResult::Failure);
  } else {
    KOVACurve2DHandle const interned = KOVACurve2D::Create(curve, {});
    EXPECT_EQ(exportedResult("NurbsPCurveData", exporter, exporter.Identify(interned)), KOVIResult::Failure);
  }
}

template <int Dim>
void expectEveryInconsistentCurveRefused() {
  for (Inconsistent const& c : inconsistentCurves()) {
    SCOPED_TRACE(c.what);
    // As many points as the case claims, even where the knots call for another number, so the
    // arrays themselves are never shorter than their counts.
    std::vector<double> const coordinates = coordinatesOf(c.arrays.pointCount, Dim);
    KOVABSplineDefOf<Dim> made;
    // The constructor reports once and leaves the empty definition; it does not keep the part of
    // the arrays that would have been usable.
    EXPECT_THAT(reportsOf([&] { made = curveOfArrays<Dim>(c.arrays, coordinates); }), SizeIs(1));
    EXPECT_EQ(fingerprintOf(made), fingerprintOf(KOVABSplineDefOf<Dim>())) << "holds nothing";
    expectHarmlessCurve(made);

    // The same knots and points, put together without the arrays' check.
    if (!c.arrays.canBeBuilt() || c.onlyTheArraysRefuse) continue;
    typename KOVABSplineDefOf<Dim>::Polygon points;
    // Point i starts at Dim * i in the flat array, so in 3D point 1 begins at element 3.
    for (int i = 0; i < c.arrays.pointCount; ++i)
      points.add({KOVAPointOf<Dim>::fromArray(coordinates.data() + Dim * i), 1, true});
    expectHarmlessCurve(KOVABSplineDefOf<Dim>(c.arrays.knots(), points, c.arrays.periodic));
  }
}

TEST(DefinitionArrays, ACurveThatTheArraysDoNotDescribeIsReportedAndHoldsNothing) {
  expectEveryInconsistentCurveRefused<2>();
  expectEveryInconsistentCurveRefused<3>();
}

/// The arrays of a net, and whether it has coordinates.
struct NetArrays {
  std::string what;
  Direction u, v;
  // When false, the array is still made but a null pointer is passed, while the counts go on
  // claiming points.
  bool hasCoordinates = true;
  bool onlyTheArraysRefuse = false;  ///< As for a curve.

  // One triple for each pair of a u point and a v point: 4 by 2 points make 24 numbers.
  std::vector<double> coordinates() const { return coordinatesOf(u.pointCount * v.pointCount, 3); }
  KOVABSplineNetDef3D made(std::vector<double> const& coordinates) const {
    return {u.degree,
            v.degree,
            u.pointCount,
            v.pointCount,
            hasCoordinates ? coordinates.data() : nullptr,
            nullptr,
            u.breakCount(),
            u.values.data(),
            u.multiplicities.data(),
            v.breakCount(),
            v.values.data(),
            v.multiplicities.data(),
            u.periodic,
            v.periodic,
            false};
  }
};

/// Runs every operation of a surface made of `net`, which holds no surface, and of the net itself. The inversions
/// report it; nothing reads past the points.
void expectHarmlessSurface(KOVABSplineNetDef3D const& net) {
  // As for a curve, what follows holds only for a net without a surface.
  ASSERT_FALSE(net.isConsistent());
  // The net is queried next to the surface, so the surface works on a copy.
  Gk_BaseSurface3Handle const surface = new Gk_BSSurface3(net.Copy());
  Gk_Flat3 frame(3);
  // The point is an ordinary one and the frame has room for derivatives, so the report can only be
  // about the net. The frame must come back without a normal.
  EXPECT_THAT(reportsOf([&] { surface->invert({1, 2, 3}, &frame); }), SizeIs(1));
  EXPECT_FALSE(frame.hasNormal());
  EXPECT_THAT(reportsOf([&] { static_cast<Gk_BSSurface3 const&>(*surface).invertNewtonBounded({}, &frame, {}); }),
              SizeIs(1));
  reportsOf([&] {
    // A corner, a place inside the first spans, and two places outside the usual domains of 0 to 1
    // or 0 to 2.
    for (KOVAPoint2D const& uv : {KOVAPoint2D(0, 0), KOVAPoint2D(0.5, 0.25), KOVAPoint2D(-1, 3), KOVAPoint2D(9, 9)}) {
      surface->eval(uv, nullptr);
      surface->eval(uv, &frame);
      net.evalDeriv(uv, 3);
    }
    KOVABox3D box;
    surface->GetBoundingBox(net.span(), box);
    surface->getPoles();
    surface->bspline(net.span(), nullptr, nullptr);
    surface->clone();
    KOVAPoint2D at(0.5, 0.5);
    surface->snapToPoint({1, 2, 3}, at);

    // The edits go to a copy of their own, so net still has its first state when it is compared
    // with the transposed copy. Swapping the directions has to work even for a net that holds
    // nothing.
    KOVABSplineNetDef3D copy = net.Copy();
    copy.setPoles(true, Gk_Def::FuzzPos);
    copy.adjustError({0.5, 0.5}, KOVAWeightPoint3D({1, 2, 3}, 1, true));
    EXPECT_EQ(copy.transpose().uSize(), net.vSize());
  });

  KOVAGkGeometryExporter exporter(nullptr);
  Gk_Surface3Handle const interned = Gk_Surface3::Create(surface, true, {});
  EXPECT_EQ(exportedResult("NurbsSurfaceData", exporter, exporter.Identify(interned)), KOVIResult::Failure);
}

TEST(DefinitionArrays, ANetThatTheArraysDoNotDescribeIsReportedAndHoldsNothing) {
  // Two directions with agreeing counts, 2 + 1 + 2 = 4 + 2 - 1 and 1 + 1 = 2 + 1 - 1. A case pairs
  // one of them with a bad direction, so that the bad one must be the reason for the refusal. The
  // periodic one fits 7 points, and its case claims 6.
  Direction const quadratic = {2, 4, {0, 1, 2}, {2, 1, 2}};
  Direction const linear = {1, 2, {0, 1}, {1, 1}};
  Direction const periodic = {2, 7, {0, 1, 2, 3.5, 5}, {2, 1, 2, 1, 2}, true};
  NetArrays const cases[] = {
      {"fewer rows than the knots call for", {2, 3, quadratic.values, quadratic.multiplicities}, linear},
      {"more points in a row than the knots call for", quadratic, {1, 3, linear.values, linear.multiplicities}},
      {"no u knots", {2, 4, {}, {}}, linear},
      {"no points along v", quadratic, {1, 0, linear.values, linear.multiplicities}},
      {"no rows and no u knots", {0, 0, {}, {}}, linear},
      {"a negative degree in v, with the knots for it", quadratic, {-1, 2, {0}, {0}}},
      {"degree 30 with 5 points", {30, 5, cubic.values, cubic.multiplicities}, linear},
      {"periodic with a wrong count", quadratic, {2, 6, periodic.values, periodic.multiplicities, true}},
      {"no coordinates", quadratic, linear, false},
  };
  std::vector<NetArrays> all(std::begin(cases), std::end(cases));
  // Each set of unusable breaks is tried along u and along v, since checking one direction would
  // not catch the other.
  for (Inconsistent const& c : unevaluableBreaks()) {
    all.push_back({c.what + " along u", c.arrays, linear, true, c.onlyTheArraysRefuse});
    all.push_back({c.what + " along v", quadratic, c.arrays, true, c.onlyTheArraysRefuse});
  }
  for (NetArrays const& c : all) {
    SCOPED_TRACE(c.what);
    std::vector<double> const coordinates = c.coordinates();
    KOVABSplineNetDef3D made;
    // One report for the whole net, also where more than one thing is wrong with it, as with no
    // rows and no u knots.
    EXPECT_THAT(reportsOf([&] { made = c.made(coordinates); }), SizeIs(1));
    EXPECT_EQ(fingerprintOf(made), fingerprintOf(KOVABSplineNetDef3D())) << "holds nothing";
    expectHarmlessSurface(made);

    // The same knots and points, put together without the arrays' check.
    if (!c.hasCoordinates || !c.u.canBeBuilt() || !c.v.canBeBuilt() || c.onlyTheArraysRefuse) continue;
    KOVAPolygonNetWeight3D rows;
    for (int i = 0; i < c.u.pointCount; ++i) {
      KOVAPolygonWeight3D row;
      // The points along v lie next to each other. With 2 points in a row, row 2 and column 1 is
      // point 2 * 2 + 1 = 5 and starts at element 15.
      for (int j = 0; j < c.v.pointCount; ++j)
        row.add({KOVAPoint3D::fromArray(coordinates.data() + 3 * (i * c.v.pointCount + j)), 1, true});
      rows.add(row);
    }
    expectHarmlessSurface(KOVABSplineNetDef3D(c.u.knots(), c.v.knots(), rows, c.u.periodic, c.v.periodic));
  }
}

TEST(DefinitionArrays, NumbersThatAreNoneAreTakenWithoutAReportAndGiveNoneBack) {
  // Only the importer distrusts the numbers of points; a definition takes them, and answers as they make it.
  std::vector<double> coordinates = coordinatesOf(cubic.pointCount, 3);
  std::vector<double> weights(cubic.pointCount, 1.0);
  // Element 4 is the second coordinate of point 1, and the infinite weight below belongs to point
  // 3. The two spans use points 0 to 3 and 1 to 4, so both numbers reach either span.
  coordinates[4] = notANumber;
  weights[3] = infinity;
  // Nine finite points, of which the curve below takes the first five. It shows that the same
  // knots evaluate well when the points do.
  std::vector<double> const uv = coordinatesOf(9, 3);
  double const unitWeights[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<double> netCoordinates = coordinatesOf(9, 3);
  // Element 13 is the second coordinate of point 4, the middle one of 3 by 3. The net has a single
  // span, so that point counts at (0.5, 0.5).
  netCoordinates[13] = infinity;
  double const values[] = {0, 1};
  int const twos[] = {2, 2};
  EXPECT_THAT(
      reportsOf([&] {
        KOVABSplineDef3D const curve(3, cubic.pointCount, coordinates.data(), cubic.breakCount(), cubic.values.data(),
                                     cubic.multiplicities.data(), weights.data(), false);
        ASSERT_TRUE(curve.isConsistent());
        // The last two parameters are not finite themselves, and these too have to be answered
        // without a report.
        for (double const t : {0.5, 1.5, notANumber, infinity})
          EXPECT_FALSE(std::isfinite(curve.eval(t).GetCoords().Length())) << t;
        EXPECT_TRUE(std::isfinite(KOVABSplineDef3D(3, cubic.pointCount, uv.data(), cubic.breakCount(),
                                                   cubic.values.data(), cubic.multiplicities.data(), nullptr, false)
                                      .eval(0.5)
                                      .GetCoords()
                                      .Length()));

        KOVABSplineNetDef3D const net(2, 2, 3, 3, netCoordinates.data(), unitWeights, 2, values, twos, 2, values, twos,
                                      false, false, false);
        ASSERT_TRUE(net.isConsistent());
        KOVAPoint3D point;
        net.evalCartesian({0.5, 0.5}, 0, {&point, 1});
        EXPECT_FALSE(std::isfinite(point.Length()));
      }),
      IsEmpty());
}

TEST(DefinitionArrays, AnOffsetWithoutAReferenceReportsEveryQueryAndGivesWhatTheEmptyNetGives) {
  // Two ways to have no reference: an empty handle with a distance, and a definition built from
  // nothing. Both go through the same queries below.
  Gk_OffsetSurface3Handle const onEmptyHandle = new Gk_OffsetSurface3(Gk_BaseSurface3Handle(), 2.5);
  Gk_OffsetSurface3Handle const ofNone = new Gk_OffsetSurface3(Gk_OffsetSurface3Def());
  // An offset of one without a reference has one, but nothing to reach through it.
  Gk_OffsetSurface3Handle const twice = new Gk_OffsetSurface3(Gk_BaseSurface3Handle(onEmptyHandle), 1);
  ASSERT_FALSE(onEmptyHandle->hasReference());
  ASSERT_TRUE(twice->hasReference());

  KOVAPoint3D const point(1, 2, 3);
  KOVAPoint2D const start(0.25, 0.75);
  Gk_Span const span(Gk_Domain(0, 1), Gk_Domain(0, 1));
  for (Gk_OffsetSurface3Handle const& offset : {onEmptyHandle, ofNone}) {
    Gk_OffsetSurface3 const& surface = *offset;
    EXPECT_FALSE(surface.isDefined());
    // An empty frame has no normal and only zero entries. Queries that take a frame have to leave
    // it so, whatever it held before.
    auto const expectEmptyFrame = [](Gk_Flat3 const& frame) {
      EXPECT_FALSE(frame.hasNormal());
      for (KOVAPoint3D const& entry : frame.elements()) EXPECT_EQ(entry.Length(), 0);
    };
    // Each entry checks its own answer, and the loop below checks that it reported exactly once.
    // An entry may therefore make only one reporting call.
    std::pair<char const*, std::function<void()>> const queries[] = {
        {"eval", [&] { EXPECT_EQ(surface.eval(start, nullptr).Length(), 0); }},
        {"eval with a frame",
         [&] {
           Gk_Flat3 frame(3);
           // Filled beforehand, so that a query which merely left the frame alone would not pass.
           frame.elem(0, 0) = point;
           EXPECT_EQ(surface.eval(start, &frame).Length(), 0);
           expectEmptyFrame(frame);
         }},
        {"invert",
         [&] {
           Gk_Flat3 frame(2);
           EXPECT_EQ(surface.invert(point, &frame).Length(), 0);
           expectEmptyFrame(frame);
         }},
        {"invertNewton", [&] { EXPECT_EQ(surface.invertNewton(point, nullptr, start).DistanceTo(start), 0); }},
        {"u principal range", [&] { EXPECT_EQ(surface.uPrincipalRange().length(), 0); }},
        {"v principal range", [&] { EXPECT_EQ(surface.vPrincipalRange().length(), 0); }},
        {"bounding box",
         [&] {
           KOVABox3D box;
           // The box starts with a point in it: the query has to empty it, and reports success
           // although there is no surface to bound.
           box.ExtendTo(point);
           EXPECT_TRUE(surface.GetBoundingBox(span, box).IsSuccess());
           EXPECT_TRUE(box.isEmpty());
         }},
        {"bspline",
         [&] {
           // A valid record goes in and an invalid handle has to come out, so the query must reset
           // it and not just skip it.
           Gk_SurfApproxInfoHandle record = new Gk_SurfApproxInfo(span, span, Gk_SurfApproxInfo::Enum::Default, 0, {});
           EXPECT_EQ(fingerprintOf(surface.bspline(span, nullptr, &record)), fingerprintOf(KOVABSplineNetDef3D()));
           EXPECT_FALSE(record.IsValid());
         }},
        {"flatten", [&] { EXPECT_FALSE(surface.flatten(span, nullptr, nullptr).IsValid()); }},
        {"clone", [&] { EXPECT_FALSE(surface.clone().IsValid()); }},
        {"snapper", [&] { EXPECT_EQ(surface.getSnapper(), nullptr); }},
        {"traverse",
         [&] {
           KOVAGkSurfCallBack visitor;
           surface.traverse(&visitor);
           EXPECT_EQ(visitor.getOffsetSurfaceDef(), nullptr);
         }},
        {"translate",
         [&] {
           Gk_SurfaceXltr translator;
           surface.traverse(&translator);
           EXPECT_FALSE(translator.result().IsValid());
         }},
        {"transform",
         [&] {
           // The morph scales by 2, but without a reference the distance stays as it was. It is
           // applied to a copy because the surface serves the other queries, and copying may not
           // add a report.
           Gk_OffsetSurface3 moved(surface);
           moved.apply(KOVAMorph3D(2));
           EXPECT_EQ(moved.distance(), surface.distance());
         }},
        {"dump", [&] { textOf([&](auto& out) { static_cast<Gk_OffsetSurface3Def const&>(surface).dump(out); }); }},
    };
    for (auto const& [name, query] : queries) {
      SCOPED_TRACE(name);
      EXPECT_THAT(reportsOf(query), SizeIs(1));
    }
    KOVAPoint2D at = start;
    // Snapping differs from the queries above: it refuses by its result alone and reports nothing.
    EXPECT_THAT(reportsOf([&] { EXPECT_FALSE(offset->snapToPoint(point, at)); }), IsEmpty());
  }

  // Through an offset of it, and through the exporter.
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(twice->eval(start, nullptr).Length(), 0); }), SizeIs(1));
  reportsOf([&] {
    Gk_Flat3 frame(3);
    twice->eval(start, &frame);
    twice->invert(point, &frame);
    twice->clone();
    twice->bspline(span, nullptr, nullptr);
  });
  KOVAGkGeometryExporter exporter(nullptr);
  Gk_Surface3Handle const interned = Gk_Surface3::Create(Gk_BaseSurface3Handle(onEmptyHandle), true, {});
  // The queries made first drop their reports, so the one counted here comes from asking for the
  // offset data.
  EXPECT_THAT(reportsOf([&] {
                EXPECT_EQ(exportedResult("OffsetSurfaceData", exporter, exporter.Identify(interned)),
                          KOVIResult::Failure);
              }),
              SizeIs(1));
}

TEST(DefinitionArrays, AJumpOrADomainShorterThanTheKnotToleranceIsTakenAsEditsLeaveThem) {
  // A cubic of 8 points that jumps at 1, as a knot added there up to the full may leave it, and a net that jumps so.
  double const values[] = {0, 1, 2};
  // An inner multiplicity of 4 is one above the degree and still accepted, while the 5 among the
  // unevaluable breaks is refused. The count is 3 + 4 + 3 = 8 + 3 - 1.
  int const multiplicities[] = {3, 4, 3};
  std::vector<double> const coordinates = coordinatesOf(8, 3);
  // Sixteen points for a net of 2 by 8, linear along u and with the jump along v.
  std::vector<double> const netCoordinates = coordinatesOf(16, 3);
  double const linear[] = {0, 1};
  int const ones[] = {1, 1};
  EXPECT_THAT(
      reportsOf([&] {
        KOVABSplineDef3D const jumps(3, 8, coordinates.data(), 3, values, multiplicities, nullptr, false);
        EXPECT_TRUE(jumps.isConsistent());
        // A subset of a curve far from 0 can span a few units of the last place, as an edit left one.
        double const tiny[] = {-1000.0000000000009, -999.99999999999909};
        int const fives[] = {5, 5};
        std::vector<double> const six = coordinatesOf(6, 3);
        EXPECT_TRUE(KOVABSplineDef3D(5, 6, six.data(), 2, tiny, fives, nullptr, false).isConsistent());
        EXPECT_TRUE(KOVABSplineNetDef3D(1, 3, 2, 8, netCoordinates.data(), nullptr, 2, linear, ones, 3, values,
                                        multiplicities, false, false, false)
                        .isConsistent());

        // An edit's jump, through the exporter's arrays and back.
        KOVABSpline3D edited(curveOfArrays<3>(cubic, coordinatesOf(cubic.pointCount, 3)));
        ASSERT_TRUE(edited.insertKnot(1, 4));
        // The exporter fills these in and allocates the arrays. They stay in use until the
        // definition made from them has been compared, and are handed back to an exporter
        // afterwards.
        int degree = 0, pointCount = 0, knotCount = 0, *counts = nullptr;
        double *points = nullptr, *knots = nullptr, *weights = nullptr;
        KOVAParamClosureType closure{};
        KOVAGkGeometryExporter::GetNurbsCurveData(edited, degree, pointCount, points, knotCount, knots, counts, weights,
                                                  closure);
        EXPECT_EQ(fingerprintOf(KOVABSplineDef3D(degree, pointCount, points, knotCount, knots, counts, weights, false)),
                  fingerprintOf(edited));
        KOVAGkGeometryExporter(nullptr).DeleteNurbsCurveData(points, knots, counts, weights);
      }),
      IsEmpty());
}

TEST(DefinitionArrays, ArraysOfNothingGiveTheEmptyDefinitionsWithoutAReport) {
  // Zero counts with null pointers mean nothing at all and are accepted, whereas points without
  // knots, or knots without points, are reported in the tests above. The periodic flag makes no
  // difference to the result.
  EXPECT_THAT(reportsOf([] {
                EXPECT_EQ(fingerprintOf(KOVABSplineDef2D(0, 0, nullptr, 0, nullptr, nullptr, nullptr, false)),
                          fingerprintOf(KOVABSplineDef2D()));
                EXPECT_EQ(fingerprintOf(KOVABSplineDef3D(0, 0, nullptr, 0, nullptr, nullptr, nullptr, true)),
                          fingerprintOf(KOVABSplineDef3D()));
                EXPECT_EQ(fingerprintOf(KOVABSplineNetDef3D(0, 0, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, 0,
                                                            nullptr, nullptr, true, false, false)),
                          fingerprintOf(KOVABSplineNetDef3D()));
              }),
              IsEmpty());
}

TEST(DefinitionArrays, ANetOfDegree0ReportsAsACurveOfDegree0Does) {
  double const coordinates[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  double const values[] = {0, 1};
  int const ones[] = {1, 1};
  // Two points of degree 0 go with one knot: arrays that describe a definition, but no curve.
  KOVABSplineDef3D const steps(0, 2, coordinates, 1, values, ones, nullptr, false);
  KOVABSplineNetDef3D const net(0, 1, 2, 2, coordinates, nullptr, 1, values, ones, 2, values, ones, false, false,
                                false);
  // The definitions kept their points, so the reports below come from evaluating them and not from
  // arrays refused earlier.
  ASSERT_EQ(steps.controlPoints().size(), 2);
  ASSERT_EQ(net.uSize(), 2);

  KOVACurve3DHandle const curve = KOVACurve3D::Create(new KOVABSCurve3D(steps), nullptr);
  Gk_Surface3Handle const surface = Gk_Surface3::Create(new Gk_BSSurface3(net), true, {});
  EXPECT_THAT(reportsOf([&] { curve->eval(0.5, nullptr); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { surface->eval({0.5, 0.5}, nullptr); }), SizeIs(1));
  KOVAGkGeometryExporter exporter(nullptr);
  // The definition was accepted from arrays, yet its export fails, as nothing of degree 0 can be
  // given as a curve. The surface behaves in the same way.
  EXPECT_EQ(ask("NurbsCurveData", exporter, exporter.Identify(curve)).result, KOVIResult::Failure);
  EXPECT_EQ(ask("NurbsSurfaceData", exporter, exporter.Identify(surface)).result, KOVIResult::Failure);
}

}  // namespace
