/*
 * Checks the plain description of an intersection curve and the visitor that measures lengths. A
 * description is filled with points and end limits, and its closed and periodic answers follow
 * from the limits and from the tangents at both ends. Curves reach the length visitor through
 * `traverse`.
 */
#include <gmock/gmock.h>

#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVAIntersectionCurveDef.h"
#include "kova/curves/KOVALengthApproximator.h"
#include "kova/curves/KOVALine.h"

#include "support/points.h"
#include "support/reports.h"

namespace {

using Limit = KOVAIntersectionCurveLimit;
using Sample = KOVAIntersectionCurvePoint;

TEST(IntersectionCurve, CopiesAndAssignmentsShareNothing) {
  double parameter = 2;
  KOVAVector const tangent(0, 1, 0);
  Sample const sample({1, 2, 3}, &parameter, &tangent);
  // `sample` was given pointers; the 2 expected below shows that it keeps a value of its own.
  parameter = 9;

  KOVAIntersectionCurveDef3D assigned;
  {
    KOVAIntersectionCurveDef3D source;
    source.AddPoint(sample);
    source.SetEndLimit(Limit('T', {}, &sample));
    assigned = source;
    source.AddPoint({});
    source.SetEndLimit({});
  }
  ASSERT_EQ(assigned.GetNumPoints(), 1);
  EXPECT_EQ(*assigned.GetPointAt(0).GetParam(), 2);
  EXPECT_EQ(assigned.GetStartLimit().GetType(), 'L');
  EXPECT_EQ(assigned.GetStartLimit().GetPoint(), nullptr);

  Limit limit = assigned.GetEndLimit();
  // Setting the point that a limit already holds must not destroy it, and a null pointer leaves it
  // in place.
  limit.SetPoint(limit.GetPoint());
  limit.SetPoint(nullptr);
  ASSERT_NE(limit.GetPoint(), nullptr);
  EXPECT_EQ(limit.GetPoint()->GetPosition(), KOVAPoint3D(1, 2, 3));
  EXPECT_EQ(*limit.GetPoint()->GetTangent(), tangent);
}

TEST(IntersectionCurve, IsPeriodicWhenClosedWithTheSameTangentAtBothEnds) {
  KOVAVector const x(1, 0, 0), y(0, 1, 0);
  struct Case {
    char endType;
    std::vector<KOVAVector const*> tangents;
    bool closed, periodic;
  };
  for (Case const& c : {Case{'H', {&x, &y, &x}, true, true},
                        {'T', {&x, &x}, false, false},
                        {'H', {&x, &y}, true, false},
                        {'H', {&x, nullptr}, true, false},
                        {'H', {}, true, false}}) {
    KOVAIntersectionCurveDef3D curve;
    curve.SetStartLimit(Limit('H', {}, nullptr));
    curve.SetEndLimit(Limit(c.endType, {}, nullptr));
    for (KOVAVector const* tangent : c.tangents) curve.AddPoint(Sample({}, nullptr, tangent));
    EXPECT_EQ(curve.IsClosed(), c.closed);
    EXPECT_EQ(curve.IsPeriodic(), c.periodic);
  }
}

TEST(LengthApproximator, MeasuresCirclesOnly) {
  KOVALengthApproximator measure(Gk_Domain(1, 4));
  // An ellipse with unequal axes adds nothing and a line is reported once; the circle of radius 2
  // then gives 2 * (4 - 1) = 6.
  KOVAEllipse3D({}, {2, 0, 0}, {0, 1, 0}).traverse(&measure);
  EXPECT_THAT(reportsOf([&] { KOVALine3D({}, {1, 0, 0}).traverse(&measure); }), testing::SizeIs(1));
  EXPECT_EQ(measure.length(), 0);
  KOVAEllipse3D({}, {2, 0, 0}, {0, 0, 2}).traverse(&measure);
  EXPECT_EQ(measure.length(), 6);
}

}  // namespace
