// The defaults of the surface interface, and the visitors.

#include <cmath>
#include <limits>
#include <memory>

#include "kova/curves/KOVALine.h"
#include "kova/surfaces/KOVAGkSurfCallBack.h"
#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/gk_surfacexltr.h"

#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/knot_forms.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"
#include "support/surface_checks.h"

namespace {

using testing::ElementsAre;
using testing::Field;
using testing::SizeIs;
using Type = Gk_SurfaceType3;

/// A caller's own kind, with nothing but what the interface demands: the saddle (u, v, u v) times a size.
class Saddle : public Gk_BaseSurface3 {
 public:
  // The size scales the position and the derivatives alike, so a foot keeps its (u, v) at any size
  // and just the lengths change. The Newton tests rely on that.
  explicit Saddle(double size = 1) : _size(size) {}

  int GetGkSurfaceType3() const override { return Type::Other; }
  // Counts each call, with or without a frame, for the tests that limit the work of an inversion.
  // It writes entries up to (1, 1) without asking for the frame's size. The pure second
  // derivatives of this surface are zero and are not written, so other values that a frame brought
  // along stay in it.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override {
    ++evaluations;
    KOVAPoint3D const point = _size * KOVAPoint3D(uv[0], uv[1], uv[0] * uv[1]);
    if (frame) {
      // A normal kept in the frame belongs to its former derivatives, so it has to go when new
      // ones are written.
      frame->forgetNormal();
      frame->elem(0, 0) = point;
      frame->elem(1, 0) = _size * KOVAPoint3D(1, 0, uv[1]);
      frame->elem(0, 1) = _size * KOVAPoint3D(0, 1, uv[0]);
      frame->elem(1, 1) = _size * KOVAPoint3D(0, 0, 1);
    }
    return point;
  }
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override {
    return invertNewton(point, frame, {});
  }
  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {}; }
  void apply(KOVAMorph3D const&) override {}
  // With no definition to hand over, the visitor gets the surface itself and has to make of it
  // what it can; Gk_SurfaceXltr, for one, turns it into a net if bspline() gives one.
  void traverse(Gk_SurfaceCallback3* visitor) const override { visitor->doDefaultCallback(this); }
  KOVASnapper3D* getSnapper() const override { return nullptr; }

  mutable int evaluations = 0;

 private:
  double _size;
};

/// The same with its exact, bilinear net, and its box.
class ConvertibleSaddle final : public Saddle {
 public:
  using Saddle::bspline;
  // The net is exact because u v is linear in u for a fixed v and the other way round, so degree 1
  // and the four corners are enough. The span has to be bounded, since its ends become the knots.
  // An end knot of multiplicity 1, equal to the degree, makes the net pass through its corner
  // points.
  KOVABSplineNetDef3D bspline(Gk_Span const& span) const override {
    auto const knots = [&](int axis) {
      return Gk_Partition(1, {{span[axis].low(), 1}, {span[axis].high(), 1}}, 1e-10);
    };
    auto const corner = [&](int number) { return KOVAWeightPoint3D(eval(span.corner(number), nullptr), 1, true); };
    // Corners are numbered round the rectangle, so 0 and 3 share the low u and form the first row,
    // while 1 and 2 share the high u. Over u 1..2 and v 3..5 the rows are (1, 3, 3), (1, 5, 5) and
    // (2, 3, 6), (2, 5, 10).
    KOVAPolygonNetWeight3D const corners{{corner(0), corner(3)}, {corner(1), corner(2)}};
    return {knots(0), knots(1), corners, false, false};
  }
  // The corners bound the whole patch because a bilinear function takes its extremes over a
  // rectangle there. The reset comes first, as ExtendTo would otherwise add to what the caller's
  // box held. Over u 1..2 and v 3..5 the box runs from (1, 3, 3) to (2, 5, 10).
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override {
    box.Reset();
    for (int number = 0; number < 4; ++number) box.ExtendTo(eval(span.corner(number), nullptr));
    return KOVIResult::Success;
  }
};

/// The same, with an answer unlike the default to every question that a surface answers of itself.
class DescribedSaddle final : public Saddle {
 public:
  bool IsRightHandedUV() const override { return false; }
  bool isAnalytic() const override { return true; }
  // This span differs from the one for all faces, and u from v, so that a wrapper which mixes up
  // the two questions or the two axes is noticed.
  Gk_Span GetSpan() const override { return {{1, 2}, {3, 5}}; }
  Gk_Span getSpanForAllFaces() const override { return {{0, 4}, {-1, 6}}; }
};

// The supports are held by the blend alone once this returns. The radii are a local array, yet a
// test reads 2 and 3 back later, so the blend has to keep values and not the pointer.
Gk_BaseSurface3Handle sampleBlend() {
  double const radii[] = {2, 3};
  return new KOVAConstRadiusRBBlend(wrapping("identity").around(sampleSurface("plane").make()),
                                    wrapping("identity").around(sampleSurface("cone").make()),
                                    KOVACurve3D::Create(new KOVALine3D({0, 0, 0}, {1, 0, 0}), nullptr), radii,
                                    KOVAConstRadiusRBBlendType::Concave);
}

/// Every sample that can be visited, and an offset.
std::vector<SampleSurface> definedSamples() {
  std::vector<SampleSurface> samples = sampleSurfaces();
  std::erase_if(samples, [](SampleSurface const& sample) { return sample.type == Type::Other; });
  // The offset's base is a wrapper with a parameter map of its own, so the torus span must go
  // through the same wrapping to cover the same piece. The maker builds base and offset anew on
  // each call, which lets tests compare a changed surface with a fresh one.
  samples.push_back(
      {"offset", Type::Offset, wrapping("reversed cross").image(sampleSurface("torus").span),
       [] { return new Gk_OffsetSurface3(wrapping("reversed cross").around(sampleSurface("torus").make()), 0.1); }});
  return samples;
}

// Uses a new translator for each call, because a translator carries the sense and map of earlier
// traversals into the next. The span matters for a surface without a definition, which is
// converted to a net over it.
Gk_Surface3Handle translationOf(Gk_BaseSurface3 const& surface, Gk_Span const& span = {}) {
  Gk_SurfaceXltr translator(span);
  surface.traverse(&translator);
  return translator.result();
}

// reportsOf runs the body and collects what it reports, while the inner expectation checks the
// value returned. Each overload of bspline() has to do both: give an empty net and report exactly
// once.
TEST(SurfaceDefaults, ReportWhatIsNotThere) {
  Saddle saddle;
  Gk_Span const span({0, 1}, {0, 1});
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(saddle.bspline(span).uSize(), 0); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(saddle.bspline(span, nullptr, nullptr).uSize(), 0); }), SizeIs(1));
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(saddle.bspline(nullptr, nullptr).uSize(), 0); }), SizeIs(1));

  KOVABox3D box;
  // The box is filled beforehand, so that finding it empty afterwards shows that the failure
  // cleared it.
  box.ExtendTo({1, 2, 3});
  EXPECT_THAT(reportsOf([&] { EXPECT_EQ(saddle.GetBoundingBox(span, box), KOVIResult::Failure); }),
              ElementsAre(Field(&KOVAReport::text, "GetBoundingBox not implemented")));
  EXPECT_TRUE(box.isEmpty());

  KOVAPoint2D uv;
  // These two defaults decline without a report being asked for. The convertible saddle shows that
  // having a net is not enough for the default clone(): it gives an empty handle and does not put
  // a B-spline in place of the caller's kind.
  EXPECT_FALSE(saddle.snapToPoint({}, uv));
  EXPECT_FALSE(ConvertibleSaddle().clone().IsValid());
}

TEST(SurfaceDefaults, AreRightHandedDefinedAndWithoutASpan) {
  Saddle const saddle;
  EXPECT_TRUE(saddle.IsRightHandedUV());
  EXPECT_TRUE(saddle.isDefined());
  EXPECT_FALSE(saddle.isAnalytic());
  for (Gk_Span const& span : {saddle.GetSpan(), saddle.getSpanForAllFaces()})
    EXPECT_TRUE(span.uDomain().isUnbounded() && span.vDomain().isUnbounded());
}

TEST(SurfaceWrapper, HandsOnWhatTheSurfaceSaysOfItselfInThatSurfacesParameters) {
  for (Wrapping const& way : wrappings()) {
    SCOPED_TRACE(way.name);
    Gk_Surface3Handle const described = way.around(new DescribedSaddle);
    EXPECT_TRUE(described->isAnalytic());
    // The expected spans are not passed through way.image(): a wrapper answers these questions in
    // the parameters of the surface inside, whatever its own map. The tolerance of 0 leaves no
    // room for a map there and back.
    EXPECT_TRUE(described->GetSpan().IsSameAs({{1, 2}, {3, 5}}, 0));
    EXPECT_TRUE(described->getSpanForAllFaces().IsSameAs({{0, 4}, {-1, 6}}, 0));

    Gk_Surface3Handle const plain = way.around(new Saddle);
    EXPECT_FALSE(plain->isAnalytic());
    EXPECT_TRUE(plain->GetSpan().uDomain().isUnbounded() && plain->getSpanForAllFaces().vDomain().isUnbounded());
  }
}

/// A saddle whose principal range along u runs to infinity on one side, as that of a swept curve whose map takes one
/// end of its domain past the largest double.
class HalfOpenSaddle final : public Saddle {
 public:
  Gk_Domain uPrincipalRange() const override { return {-std::numeric_limits<double>::infinity(), -2.7}; }
};

TEST(BoundedSurface, ClampsWhereThePrincipalRangeIsNoPeriod) {
  // Were (-infinity, -2.7] taken for a period, shifting by its infinite length would give
  // infinities or NaN. The foot lies at u = -2.7, outside bounds that admit u = 0.5 alone, so the
  // answer has to be clamped to exactly 0.5.
  Gk_BoundedSurface3 const bounded(new HalfOpenSaddle, {{0.5, 0.5}, {-1, 1}});
  Gk_Flat3 frame(2);
  KOVAPoint2D const uv = bounded.invert(Saddle().eval({-2.7, 0.25}, nullptr), &frame);
  EXPECT_EQ(uv[0], 0.5);
  EXPECT_TRUE(std::isfinite(uv[1]));
  // The frame must describe the clamped place that is returned, not the foot that was found before
  // clamping.
  EXPECT_EQ(frame.elem(0, 0), bounded.eval(uv, nullptr));
}

TEST(BoundedSurface, HandsOnTheHandednessAndTheBoxOfTheSpanAskedFor) {
  Gk_Span const bounds({0, 0.5}, {0, 0.5});
  EXPECT_FALSE(Gk_BoundedSurface3(new DescribedSaddle, bounds).IsRightHandedUV());
  EXPECT_TRUE(Gk_BoundedSurface3(new Saddle, bounds).IsRightHandedUV());

  KOVABox3D box;
  // The span asked for lies wholly outside the bounds 0..0.5, and the box is still that of the
  // span asked for. With u in 1..2 and v in 3..5 the third coordinate runs from 1 * 3 = 3 to 2 * 5
  // = 10.
  EXPECT_TRUE(Gk_BoundedSurface3(new ConvertibleSaddle, bounds).GetBoundingBox({{1, 2}, {3, 5}}, box).IsSuccess());
  EXPECT_THAT(box.low(), IsNear(KOVAPoint3D(1, 3, 3), 1e-13));
  EXPECT_THAT(box.high(), IsNear(KOVAPoint3D(2, 5, 10), 1e-13));
  EXPECT_THAT(reportsOf([&] {
                // The box still holds the result from above, so the check after this shows that
                // the failure empties it through the bounded surface too.
                EXPECT_EQ(Gk_BoundedSurface3(new Saddle, bounds).GetBoundingBox(bounds, box), KOVIResult::Failure);
              }),
              SizeIs(1));
  EXPECT_TRUE(box.isEmpty());
}

TEST(SurfaceWrapper, AsksForTheBoxInTheWrappedParameters) {
  for (Wrapping const& way : wrappings()) {
    KOVABox3D box;
    // Unlike the spans that a wrapper reports, the span given here is in the wrapper's parameters.
    // way.image() takes u 1..2, v 3..5 there, and the wrapper has to take it back, so the same box
    // comes out for each wrapping.
    EXPECT_TRUE(way.around(new ConvertibleSaddle)->GetBoundingBox(way.image({{1, 2}, {3, 5}}), box).IsSuccess());
    EXPECT_THAT(box.low(), IsNear(KOVAPoint3D(1, 3, 3), 1e-13)) << way;
    EXPECT_THAT(box.high(), IsNear(KOVAPoint3D(2, 5, 10), 1e-13)) << way;
  }
}

// The target lies off the surface by 0.2 times the size, well short of the centre of curvature, so
// the known foot remains a nearest point nearby. As the offset grows with the size, the problem is
// the same at 1e-4 and at 1e6, and a stopping rule with a fixed length would show.
TEST(NewtonInversion, FindsTheFootAtEverySizeAndLeavesItsFrame) {
  for (double const size : {1e-4, 1.0, 1e6}) {
    Saddle const saddle(size);
    KOVAPoint2D const foot(0.3, -0.4);
    Gk_Flat3 const expected = frameAt(saddle, foot, 3);
    for (int const frameSize : {1, 3, 5}) {
      // What a frame held before, here wild second derivatives, must not steer the iteration.
      Gk_Flat3 frame(KOVAMatrixOfKOVAPoint3D(frameSize, frameSize, {0, 0, 100 * size}), {});
      saddle.evaluations = 0;
      KOVAPoint2D const found = saddle.invert(expected.elem(0, 0) + 0.2 * size * expected.normal(), &frame);
      EXPECT_THAT(found, IsNear(foot, 1e-11)) << size;
      // Ten evaluations are the ceiling on the work. The frame comes back with size 3 whether it
      // went in with 1, 3 or 5, and its position has to equal an evaluation at the returned
      // parameters bit for bit, so it cannot stem from the step before.
      EXPECT_LT(saddle.evaluations, 10);
      ASSERT_EQ(frame.uSize(), 3);
      EXPECT_EQ(frame.elem(0, 0), saddle.eval(found, nullptr));
      EXPECT_THAT(frame.normal(), IsNear(expected.normal(), 1e-11));
    }
  }
}

TEST(NewtonInversion, StaysAtAStartThatIsAHitOrSingular) {
  // At a height of 1 above the saddle's middle lies its centre of curvature.
  for (KOVAPoint3D const& target : {KOVAPoint3D(0, 0, 0), KOVAPoint3D(0.5, 0, 1)}) {
    Saddle const saddle;
    // For the target (0.5, 0, 1) the start is no foot, as the slope along u is -0.5. The second
    // derivatives of half the squared distance form the matrix (1, -1; -1, 1), whose determinant
    // is 0, so there is no Newton step to take. In both cases one evaluation has to settle it.
    EXPECT_EQ(saddle.invertNewton(target, nullptr, {0, 0}), KOVAPoint2D(0, 0));
    EXPECT_EQ(saddle.evaluations, 1);
  }
}

TEST(NewtonInversion, EndsNoFartherThanAnyPlaceItPassed) {
  // Near the far side of a sphere, Newton's steps settle on the farthest point, which is no answer.
  for (char const* name : {"sphere", "torus", "B-spline"}) {
    SCOPED_TRACE(name);
    SampleSurface const& sample = sampleSurface(name);
    Gk_BaseSurface3Handle const surface = sample.make();
    Gk_Flat3 const near = frameAt(*surface, sample.span.corner(0), 2);
    KOVAPoint3D const target = near.elem(0, 0) + 0.3 * near.normal();
    Gk_Flat3 frame(3);
    for (KOVAPoint2D const& start : gridOver(sample.span, 9)) {
      KOVAPoint2D const found = surface->invertNewton(target, &frame, start);
      // The start is the one place on the way that the test knows, so the result is measured
      // against it, with 1e-12 for rounding. The frame is reused for all starts and has to match
      // the parameters found each time.
      EXPECT_LE(frame.elem(0, 0).DistanceTo(target), surface->eval(start, nullptr).DistanceTo(target) + 1e-12) << start;
      EXPECT_THAT(frame.elem(0, 0), IsNear(surface->eval(found, nullptr), 1e-13));
    }
  }
}

TEST(SurfaceVisitor, MeetsASurfaceWithoutADefinitionAsANet) {
  Wrapping const& cross = wrapping("reversed cross");
  Gk_Surface3Handle const wrapper = cross.around(new ConvertibleSaddle);
  Gk_Span const span({1, 2}, {-1, 4});
  Gk_SurfaceXltr translator(span);
  // Without a surface there is nothing to convert, so the result stays empty and the translator
  // can still be used for the traversal below.
  translator.doDefaultCallback(nullptr);
  EXPECT_FALSE(translator.result().IsValid());

  wrapper->traverse(&translator);
  // The span is given in the wrapper's parameters, though the saddle inside is asked for its net
  // in its own. Afterwards the translator must show the span as it was given, and the resulting
  // net must cover just that.
  EXPECT_TRUE(translator.span().IsSameAs(span, 1e-14));
  EXPECT_EQ(translator.result()->GetGkSurfaceType3(), Type::BSpline);
  EXPECT_TRUE(translator.result()->bspline(span).span().IsSameAs(span, 1e-14));
  EXPECT_TRUE(evaluateAlike(*translator.result(), *wrapper, span));
}

TEST(CopyingVisitor, HoldsTheLastDefinitionOnly) {
  KOVAGkSurfCallBack reader;
  // Lists each definition that the reader holds at the moment. One reader serves all samples on
  // purpose: a definition left over from an earlier sample would appear as a second entry and fail
  // the match.
  auto const heldKinds = [&] {
    std::vector<int> kinds;
    if (reader.getPlaneDef()) kinds.push_back(Type::Plane);
    // Cones and cylinders share one definition and are told apart by isCylinder().
    if (reader.getConeDef()) kinds.push_back(reader.getConeDef()->isCylinder() ? Type::Cylinder : Type::Cone);
    if (reader.getEllipsoidDef()) kinds.push_back(Type::Ellipsoid);
    if (reader.getTorusDef()) kinds.push_back(Type::Torus);
    if (reader.getSpunSurfaceDef()) kinds.push_back(Type::Spun);
    if (reader.getOffsetSurfaceDef()) kinds.push_back(Type::Offset);
    if (reader.getSweptSurfaceDef()) kinds.push_back(Type::Swept);
    if (reader.getBSSurfaceDef()) kinds.push_back(Type::BSpline);
    if (reader.getConstRadiusRBBlendDef()) kinds.push_back(Type::Blend);
    return kinds;
  };
  EXPECT_THAT(heldKinds(), ElementsAre());
  for (SampleSurface const& sample : definedSamples()) {
    sample.make()->traverse(&reader);
    EXPECT_THAT(heldKinds(), ElementsAre(sample.type)) << sample;
  }
  // The blend is a temporary and is gone after this statement, so what follows reads the reader's
  // own copy.
  sampleBlend()->traverse(&reader);
  EXPECT_THAT(heldKinds(), ElementsAre(Type::Blend));

  // The copy of the blend is all that keeps its support alive.
  reader.getConstRadiusRBBlendDef()->SecondSupportSurface()->traverse(&reader);
  // That traversal replaces the very copy which kept the cone alive, so the reader has to take
  // over the cone's definition before it lets go of the blend's.
  EXPECT_THAT(heldKinds(), ElementsAre(Type::Cone));
}

TEST(CopyingVisitor, KeepsTheWrappersSenseAndANetOfItsOwn) {
  for (Wrapping const& each : wrappings()) {
    Gk_BSSurface3Handle const surface = new Gk_BSSurface3(netForms()[0].net());
    KOVAGkSurfCallBack reader;
    each.around(surface)->traverse(&reader);
    EXPECT_EQ(reader.sense(), each.forward) << each;
    // The wrapper holds this same surface, so the move changes it in place. The reader's net has
    // to keep the fingerprint of the form as first made, which a mere reference to the surface's
    // net would not.
    surface->apply(sampleSimilarity());
    EXPECT_EQ(fingerprintOf(*reader.getBSSurfaceDef()), fingerprintOf(netForms()[0].net()));
  }
}

TEST(GenericClone, IsTheUnboundedSurfaceAndSharesNothing) {
  for (SampleSurface const& sample : definedSamples()) {
    SCOPED_TRACE(sample);
    Gk_BaseSurface3Handle const surface = sample.make();
    // The bounds 0..0.1 are there to be dropped: the clone is compared over the sample's full
    // span, is no wrapper, and has no owner but this handle.
    Gk_BaseSurface3Handle const clone = Gk_BoundedSurface3(surface, {{0, 0.1}, {0, 0.1}}).clone();
    EXPECT_EQ(clone->GetGkSurfaceType3(), sample.type);
    EXPECT_EQ(dynamic_cast<Gk_Surface3*>(clone.get()), nullptr);
    EXPECT_EQ(clone->referenceCount(), 1);
    EXPECT_TRUE(evaluateAlike(*clone, *surface, sample.span));
    clone->apply(sampleSimilarity());
    // Moving the clone must leave the source equal to a fresh sample even for spun, swept and
    // offset surfaces, which refer to other objects. The translator below behaves differently
    // there.
    EXPECT_TRUE(evaluateAlike(*surface, *sample.make(), sample.span));
  }
}

TEST(GenericClone, KeepsTheWrappersOnTheWay) {
  SampleSurface const& cone = sampleSurface("cone");
  for (Wrapping const& inner : wrappings()) {
    Gk_Span const span = inner.image(cone.span);
    Wrapping const& outer = wrapping("reversed scaled");
    // Two maps lie between the cone and the outside, with bounds in between. The copy has to carry
    // both, so it is compared over the cone's span taken through the inner and then the outer
    // wrapping.
    Gk_Surface3Handle const nested = outer.around(new Gk_BoundedSurface3(inner.around(cone.make()), span));
    EXPECT_TRUE(evaluateAlike(*nested->Copy(), *nested, outer.image(span))) << inner;
  }
  // A blend can clone itself, but not by this route: the clone made through a bounded surface is
  // empty.
  EXPECT_FALSE(Gk_BoundedSurface3(sampleBlend(), {}).clone().IsValid());
}

TEST(Translator, BuildsAnEqualSurfaceInANewRegisteredWrapper) {
  for (SampleSurface const& sample : definedSamples()) {
    for (Wrapping const& each : {wrapping("identity"), wrapping("reversed cross")}) {
      SCOPED_TRACE(sample.name + ", " + each.name);
      Gk_Surface3Handle const source = each.around(sample.make());
      Gk_Surface3Handle const twin = translationOf(*source);
      EXPECT_NE(twin->surface(), source->surface());
      EXPECT_EQ(Gk_Surface3::Get(twin->GetPersistentIdentifier()), twin.get());
      EXPECT_EQ(twin->GetGkSurfaceType3(), sample.type);
      EXPECT_TRUE(evaluateAlike(*twin, *source, each.image(sample.span)));

      twin->apply(sampleSimilarity());
      // The translated surface shares the curve or surface that these three kinds refer to, so
      // moving the twin moves the source with it. The comparison requires that for them and
      // forbids it for all others.
      bool const refersToOthers =
          sample.type == Type::Spun || sample.type == Type::Swept || sample.type == Type::Offset;
      EXPECT_EQ(static_cast<bool>(evaluateAlike(*source->surface(), *sample.make(), sample.span)), !refersToOthers);
    }
  }
}

TEST(Translator, AccumulatesWrappersAndPassesOverABlend) {
  Gk_Surface3Handle const swapped = Gk_Surface3::Create(sampleSurface("cone").make(), false, {{0, 1, 0}, {1, 0, 0}});
  Gk_SurfaceXltr translator;
  swapped->traverse(&translator);
  // The translator keeps its state between traversals. The wrapper is reversed and exchanges u and
  // v, and doing both twice cancels out, hence a second result that is forward and without a map.
  swapped->traverse(&translator);
  Gk_Surface3Handle const second = translator.result();
  EXPECT_TRUE(second->isForward());
  EXPECT_FALSE(second->isMapped());
  sampleBlend()->traverse(&translator);
  EXPECT_EQ(translator.result(), second);
}

TEST(Blend, CarriesItsDefinitionAndComputesNothing) {
  EXPECT_EQ(KOVAConstRadiusRBBlend().GetType(), KOVAConstRadiusRBBlendType::Unknown);
  Gk_BaseSurface3Handle const blend = sampleBlend();
  auto const& original = dynamic_cast<KOVAConstRadiusRBBlend const&>(*blend);
  Gk_BaseSurface3Handle const clone = blend->clone();
  clone->apply(sampleSimilarity());
  KOVAGkSurfCallBack reader;
  clone->traverse(&reader);

  KOVAConstRadiusRBBlendDef const& copy = *reader.getConstRadiusRBBlendDef();
  // The clone was moved before this, yet it refers to the same supports and spine as the original,
  // and the plane is still where the sample has it. Applying a motion to a blend therefore does
  // not reach what it refers to.
  EXPECT_EQ(copy.FirstSupportSurface(), original.FirstSupportSurface());
  EXPECT_TRUE(evaluateAlike(*copy.FirstSupportSurface(), *sampleSurface("plane").make(), {{0, 1}, {0, 1}}));
  EXPECT_EQ(copy.SecondSupportSurface()->GetGkSurfaceType3(), Type::Cone);
  EXPECT_EQ(copy.GetSpineCurve(), original.GetSpineCurve());
  EXPECT_EQ(copy.GetType(), KOVAConstRadiusRBBlendType::Concave);
  double radii[2] = {};
  copy.GetRadii(radii);
  EXPECT_THAT(radii, ElementsAre(2, 3));

  Gk_SurfaceType3Callback kind;
  blend->traverse(&kind);
  EXPECT_EQ(kind.type(), blend->GetGkSurfaceType3());
  // The frame is filled with recognisable values, because eval and invert have to return zero
  // points and leave size, entries and normal untouched.
  Gk_Flat3 frame(KOVAMatrixOfKOVAPoint3D(2, 2, {1, 2, 3}), {0, 0, 1});
  EXPECT_EQ(blend->eval({1, 2}, &frame), KOVAPoint3D());
  EXPECT_EQ(blend->invert({4, 5, 6}, &frame), KOVAPoint2D());
  EXPECT_EQ(frame.uSize(), 2);
  EXPECT_EQ(frame.elem(1, 1), KOVAPoint3D(1, 2, 3));
  EXPECT_EQ(frame.normal(), KOVAPoint3D(0, 0, 1));
  EXPECT_TRUE(blend->uPrincipalRange().isUnbounded() && blend->vPrincipalRange().isUnbounded());
  EXPECT_EQ(blend->bspline(Gk_Span({0, 1}, {0, 1})).uSize(), 0);
  EXPECT_NE(std::unique_ptr<KOVASnapper3D>(blend->getSnapper()), nullptr);

  KOVABox3D box;
  box.ExtendTo({1, 2, 3});
  // The definition and the surface answer differently, and the order shows it: the definition
  // reports success and leaves the filled box alone, then the surface reports success and empties
  // it.
  EXPECT_TRUE(copy.GetBoundingBox({}, box).IsSuccess());
  EXPECT_FALSE(box.isEmpty());
  EXPECT_TRUE(blend->GetBoundingBox({}, box).IsSuccess());
  EXPECT_TRUE(box.isEmpty());
}

using CorpusCopies = CorpusTest;

TEST_F(CorpusCopies, EvaluateLikeTheSurfaceAndLeaveItAlone) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    Gk_BSSurface3Handle const surface = new Gk_BSSurface3(definitionOf(record));
    Gk_Span const span = surface->net().span();
    Gk_BaseSurface3Handle const translation = translationOf(*surface);
    // The three copies exist before the loop body runs, and each is moved after its comparison. A
    // copy that shared its net with the surface would spoil the comparisons after it, or the last
    // one with a freshly made surface. The tolerance is 0, as copying calls for no arithmetic.
    for (auto const& copy : {surface->clone(), Gk_BoundedSurface3(surface, span).clone(), translation}) {
      EXPECT_TRUE(evaluateAlike(*copy, *surface, span, 0));
      copy->apply(sampleSimilarity());
    }
    EXPECT_TRUE(evaluateAlike(*surface, Gk_BSSurface3(definitionOf(record)), span, 0));
  }
}

}  // namespace
