/*
 * Traverses curves with visitors and checks which definition each visitor is left with, what gets
 * reported and what a clone becomes. A curve under test carries a function that shows a visitor
 * one definition, while an empty function makes it a curve of unknown kind. The later tests go
 * through wrappers, where the visitor's map or domain has to match the definition it received.
 */
#include <type_traits>

#include "kova/curves/KOVACurveType.h"
#include "kova/curves/KOVAGkCurveCallBack.h"
#include "kova/curves/KOVAIntersectionCurveDef.h"
#include "kova/curves/KOVASPCurveDef.h"

#include "curves/sample_curves.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using testing::Field;
using testing::SizeIs;

static_assert(!std::is_copy_constructible_v<KOVAGkCurveCallBack> &&
              !std::is_copy_constructible_v<KOVAGkPCurveCallBack>);

template <int Dim>
using Copier = std::conditional_t<Dim == 2, KOVAGkPCurveCallBack, KOVAGkCurveCallBack>;

template <class Definition>
auto showing(Definition const& definition) {
  // The lambda holds its own copy, because callers pass a temporary that is gone before the curve
  // is traversed.
  return [definition](auto& visitor) { visitor.doCallback(definition); };
}

TEST(CurveVisitors, TellCopyAndCloneEachKindIn3D) {
  struct Case {
    ForeignCurve3D::Show show;
    int code;
  };
  // One visitor serves the whole loop, so no answer may linger: the last case shows nothing and
  // has to bring the code from 6 back to 0.
  KOVACurveTypeCallback3D type;
  for (auto const& [show, code] :
       {Case{showing(KOVALineDef3D()), 1}, Case{showing(KOVAEllipseDef3D()), 2}, Case{showing(KOVABSCurveDef3D()), 4},
        Case{showing(KOVAIntersectionCurveDef3D()), 5}, Case{showing(KOVASPCurveDef3D()), 6}, Case{{}, 0}}) {
    SCOPED_TRACE(code);
    ForeignCurve3D const curve({}, show);
    curve.traverse(&type);
    EXPECT_EQ(type.getType(), code);

    KOVAGkCurveCallBack copier;
    curve.traverse(&copier);
    EXPECT_EQ(copier.getLineDef() != nullptr, code == 1);
    EXPECT_EQ(copier.getEllipseDef() != nullptr, code == 2);
    EXPECT_EQ(copier.getBSCurveDef() != nullptr, code == 4);
    EXPECT_EQ(copier.getICurveDef() != nullptr, code == 5);
    EXPECT_EQ(copier.getSPCurveDef() != nullptr, code == 6);
    EXPECT_EQ(copier.getDefaultCurve() == &curve, code == 0);

    KOVABaseCurve3DHandle const clone = curve.clone();
    // An invalid handle counts as 0, which is what kinds 5 and 6 are expected to give, just like
    // the unknown kind.
    EXPECT_EQ(clone.IsValid() ? clone->GetKOVACurveType() : 0, code <= 4 ? code : 0);

    KOVACurveCallback3D plain;
    // Each traversal gives exactly one report, and only the unknown kind puts text in it.
    std::string const text = code == 0 ? "KOVACurveCallback::doDefaultCallback should not be called\n" : "";
    EXPECT_THAT(reportsOf([&] { curve.traverse(&plain); }), ElementsAre(Field(&KOVAReport::text, text)));
  }
}

TEST(CurveVisitors, TellAndCloneEachKindIn2D) {
  struct Case {
    ForeignCurve2D::Show show;
    int code;
  };
  KOVACurveTypeCallback2D type;
  for (auto const& [show, code] : {Case{showing(KOVALineDef2D()), 1}, Case{showing(KOVAEllipseDef2D()), 2},
                                   Case{showing(KOVABSCurveDef2D()), 4}, Case{{}, 0}}) {
    SCOPED_TRACE(code);
    ForeignCurve2D const curve({}, show);
    curve.traverse(&type);
    EXPECT_EQ(type.getType(), code);

    KOVABaseCurve2DHandle const clone = curve.clone();
    // An ellipse shows its definition in 2D too, but has no clone there.
    EXPECT_EQ(clone.IsValid(), code == 1 || code == 4);
    EXPECT_EQ(dynamic_cast<KOVALine2D*>(clone.get()) != nullptr, code == 1);

    KOVACurveCallback2D plain;
    EXPECT_THAT(reportsOf([&] { curve.traverse(&plain); }), SizeIs(1));
  }
}

TEST(CurveVisitors, KeepAnIndependentDefinitionAndTheMapOfAllWrappers) {
  inBothDimensions([]<int Dim>() {
    CurveHandle<Dim> const base = sampleSpline<Dim>();
    SampleCurve<Dim> const twice = wrapped(wrapped<Dim>({"", base, base->getDomain()}, {2, 1}), {-3, 0.5});
    double const t = twice.probes()[1];
    auto const point = twice.curve->eval(t, nullptr);

    Copier<Dim> copier;
    twice.curve->traverse(&copier);
    ASSERT_NE(copier.getBSCurveDef(), nullptr);
    // The map leads from the curve's parameter to the definition's in 3D and the other way in 2D,
    // hence the inversion.
    double const onDefinition = Dim == 3 ? copier.getMap()(t) : copier.getMap().invert(t);
    EXPECT_THAT(copier.getBSCurveDef()->eval(onDefinition).GetCoords(), IsNear(point, 1e-13));

    // Both edits change the copier's definition, and the curve must still give exactly the same
    // point, so the two may not share storage.
    copier.getBSCurveDef()->Transform(sampleMorph<Dim>(), false);
    copier.getBSCurveDef()->knots().reverse();
    EXPECT_EQ(twice.curve->eval(t, nullptr), point);
  });
}

TEST(CurveVisitors, In2DAnUnknownCurveArrivesAsABSpline) {
  // Converts itself over one unit more than it is asked for.
  struct Generous : ForeignCurve2D {
    Generous() : ForeignCurve2D(KOVABaseCurve2DHandle()) {}
    KOVABSplineDef2D bspline(Gk_Domain const& domain, double tolerance, double*) const override {
      EXPECT_EQ(tolerance, 0.25);
      return sampleLine<2>()->bspline({domain.low(), domain.high() + 1});
    }
  };
  // Overriding one doCallback would hide the inherited overloads, so the using declaration brings
  // them back.
  struct Receiver : KOVACurveCallback2D {
    using KOVACurveCallback2D::doCallback;
    using KOVACurveCallback2D::KOVACurveCallback2D;
    void doCallback(KOVABSCurveDef2D const& spline) override { received = spline.domain(); }
    Gk_Domain received;
  };

  Receiver visitor({0, 4}, 0.25, {});
  visitor.doDefaultCallback(nullptr);
  EXPECT_TRUE(visitor.received.isUnbounded());
  // The wrapper's 0 to 4 is 0 to 2 on the base, as its map doubles. The base answers with 0 to 3,
  // so the visitor's domain has to grow to 0 to 6.
  KOVACurve2D(new Generous(), {2, 0}).traverse(&visitor);
  EXPECT_THAT(visitor.received, RunsFromTo(0, 3));
  EXPECT_THAT(visitor.getDomain(), RunsFromTo(0, 6));
}

}  // namespace
