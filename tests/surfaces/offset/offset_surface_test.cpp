/*
 * Checks that an offset surface lies where its reference point, moved by the distance along the
 * reference normal, says it should. Two tests pass an offset, with the reference and distance it
 * should amount to, to one shared helper that compares points, frames, allocations and inversion.
 * The others cover cloning, inversion far out or past an apex, poles, reused frames, morphs and
 * the definition's text. The last test takes its normals from the derivatives stored in corpus
 * records instead of from an evaluated reference frame.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "kova/surfaces/bspline/gk_bssurface.h"
#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/kinds/gk_cone.h"
#include "kova/surfaces/offset/gk_offsetsurface.h"

#include "support/allocations.h"
#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"
#include "support/surface_checks.h"

namespace {

/// Expects `offset` to be `distance` along the normal of `reference`, with true slopes, and to invert to itself.
void expectOffsetOf(Gk_BaseSurface3 const& reference, double distance, Gk_BaseSurface3 const& offset,
                    Gk_Span const& span) {
  // One frame serves every parameter and is also handed to `invert`, so each pass after the first
  // evaluates into a frame with earlier contents.
  Gk_Flat3 reused(3);
  for (KOVAPoint2D const& uv : randomParameters(span, 3)) {
    Gk_Flat3 const base = frameAt(reference, uv, 3);
    KOVAPoint3D const point = base.elem(0, 0) + distance * base.normal();
    EXPECT_THAT(offset.eval(uv, nullptr), IsNear(point, 1e-12));
    EXPECT_THAT(frameAt(offset, uv, 1).elem(0, 0), IsNear(point, 1e-12));
    // The reference's own frame of the same size sets the allowance: evaluating the offset must
    // allocate exactly as often, no more and no less.
    long const ofReference = allocationsOf([&] { frameAt(reference, uv, 3); });
    EXPECT_EQ(allocationsOf([&] { offset.eval(uv, &reused); }), ofReference);
    EXPECT_THAT(reused.normal(), IsNear(base.normal(), 1e-12));
    // The mixed second derivative is expected to be the reference's own, with no term added for
    // the distance.
    EXPECT_THAT(reused.elem(1, 1), IsNear(base.elem(1, 1), 1e-12));
    EXPECT_TRUE(hasTrueDerivatives(offset, uv, 1, 1e-7));
    // Points are compared, not parameters, because on a closed surface or at a pole several
    // parameters give the same point.
    EXPECT_THAT(offset.eval(offset.invert(point, &reused), nullptr), IsNear(point, 1e-9));
  }
}

TEST(OffsetSurface, LiesAlongTheNormalOfItsWrapper) {
  for (char const* name : {"skew plane", "elliptic cone", "ellipsoid", "torus", "spun spline", "B-spline"}) {
    for (Wrapping const& each : wrappings()) {
      // The parentheses matter: without them `name + ", "` would add two character pointers, which
      // does not compile.
      SCOPED_TRACE(name + (", " + each.name));
      Gk_Surface3Handle const reference = each.around(sampleSurface(name).make());
      // The bare surface stands for its registered wrapper.
      Gk_OffsetSurface3 const offset(reference->surface(), -0.02);
      Gk_Span const span = each.image(sampleSurface(name).span);
      expectOffsetOf(*reference, -0.02, offset, span);
      EXPECT_TRUE(offset.uPrincipalRange().isSame(reference->uPrincipalRange()));
      EXPECT_TRUE(offset.vPrincipalRange().isSame(reference->vPrincipalRange()));

      Gk_BaseSurface3Handle const clone = offset.clone();
      EXPECT_TRUE(evaluateAlike(*clone, offset, span));
      // Moving the clone must leave the original's reference where it was, so the next line
      // compares that reference with a newly made sample. A clone that shared its reference would
      // fail there.
      clone->apply(sampleSimilarity());
      EXPECT_TRUE(evaluateAlike(*reference->surface(), *sampleSurface(name).make(), sampleSurface(name).span));
    }
  }
}

TEST(OffsetSurface, HasNoCloneWhenItsReferenceHasNone) {
  Gk_OffsetSurface3 const offset(sampleSurface("stereographic sphere").make(), 1);
  // The missing clone must show both as an invalid handle and as at least one report.
  EXPECT_THAT(reportsOf([&] { EXPECT_FALSE(offset.clone().IsValid()); }), testing::Not(testing::IsEmpty()));
}

TEST(OffsetSurface, OfAnOffsetAddsTheDistances) {
  SampleSurface const& torus = sampleSurface("torus");
  for (Wrapping const& each : wrappings()) {
    for (bool const isBounded : {false, true}) {
      SCOPED_TRACE(each);
      Gk_BaseSurface3Handle inner = new Gk_OffsetSurface3(torus.make(), 0.3);
      // Bounds between the two offsets must not keep the distances from adding up.
      if (isBounded) inner = new Gk_BoundedSurface3(inner, torus.span);
      Gk_OffsetSurface3 const outer(each.around(inner), 0.1);
      // The inner distance runs along the torus's normal, the outer along the wrapper's. Where
      // `side()` is 1 the sum is 0.4; where it is -1 the inner part counts against the wrapper's
      // normal, giving -0.3 + 0.1 = -0.2.
      expectOffsetOf(*each.around(torus.make()), each.side() * 0.3 + 0.1, outer, each.image(torus.span));
    }
  }
}

TEST(OffsetSurface, InvertsFarBeyondTheRadiusOfCurvature) {
  SampleSurface const& sphere = sampleSurface("sphere");
  Gk_OffsetSurface3 const offset(sphere.make(), 20);
  KOVAPoint2D const uv(1, 0.5);
  // Newton starts 0.1 and 0.05 away from the answer, and here the parameters themselves must come
  // back, not just the point.
  EXPECT_THAT(offset.invertNewton(offset.eval(uv, nullptr), nullptr, {1.1, 0.45}), IsNear(uv, 1e-10));
}

TEST(OffsetSurface, InvertsOnBothNappesOfACone) {
  // The apex lies at u = −4√2.
  Gk_BaseSurface3Handle const cone = new Gk_Cone3({{}, {4, 0, 0}, {0, 4, 0}}, std::sqrt(0.5), std::sqrt(0.5), 1, false);
  for (double const distance : {0.5, -0.5}) {
    Gk_OffsetSurface3 const offset(cone, distance);
    // This range of u lies wholly beyond the apex: 4 + u√½ runs from about -4.49 at u = -12 to
    // -1.66 at u = -8, so the rings there are on the far side of the axis.
    for (KOVAPoint2D const& uv : gridOver({{-12, -8}, {0, 6}}, 4)) {
      KOVAPoint3D const point = offset.eval(uv, nullptr);
      EXPECT_THAT(offset.eval(offset.invert(point, nullptr), nullptr), IsNear(point, 1e-9)) << distance << uv;
    }
  }
}

TEST(OffsetSurface, StaysAtAPoleOfItsReference) {
  Gk_BaseSurface3Handle const cone = sampleSurface("cone").make();
  Gk_SurfacePole const apex = cone->getPoles()[0];
  // With no normal to move along, even a distance of 1 must leave the apex in place, and the u
  // derivative must be the cone's, bit for bit.
  Gk_Flat3 const frame = frameAt(Gk_OffsetSurface3(cone, 1), apex.start(), 2);
  EXPECT_THAT(frame.elem(0, 0), IsNear(apex.pole(), 1e-12));
  EXPECT_EQ(frame.elem(1, 0), frameAt(*cone, apex.start(), 2).elem(1, 0));
}

TEST(OffsetSurface, FillsAFrameThatHeldAnotherAsAFreshOne) {
  Gk_BaseSurface3Handle const cone = sampleSurface("cone").make();
  KOVAPoint2D const apex = cone->getPoles()[0].start();
  struct Case {
    Gk_BaseSurface3Handle reference;
    KOVAPoint2D before, at;
  };
  // Going from the apex to an ordinary point and back shows whether a normal or a singular mark
  // from the earlier evaluation survives into the next.
  std::vector<Case> cases{Case{cone, apex, apex + KOVAPoint2D(0.7, 0.4)},
                          Case{cone, apex + KOVAPoint2D(0.7, 0.4), apex}};
  for (SampleSurface const& sample : sampleSurfaces()) {
    std::vector<KOVAPoint2D> const two = randomParameters(sample.span, 2);
    if (sample.make()->GetGkSurfaceType3() != Gk_SurfaceType3::Offset) cases.push_back({sample.make(), two[0], two[1]});
  }
  for (Case const& each : cases) {
    Gk_OffsetSurface3 const offset(each.reference, 0.1);
    for (int const size : {3, 4}) {
      for (bool const isUsedByOffset : {false, true}) {
        SCOPED_TRACE(testing::Message() << "size " << size << " at " << each.at << ", used " << isUsedByOffset);
        Gk_Flat3 used(size);
        if (isUsedByOffset) offset.eval(each.before, &used);
        // Every entry is shifted and a normal that is not of unit length is set, so anything
        // `eval` fails to overwrite differs from the fresh frame. The comparisons below are exact
        // for that reason.
        for (KOVAPoint3D& entry : used.elements()) entry = entry + KOVAPoint3D(7, -7, 7);
        used.setNormal({1, 2, 3});
        offset.eval(each.at, &used);
        Gk_Flat3 const fresh = frameAt(offset, each.at, size);
        for (int i = 0; i < size; ++i)
          for (int j = 0; j < size; ++j) EXPECT_EQ(used.elem(i, j), fresh.elem(i, j)) << i << ", " << j;
        EXPECT_EQ(used.hasNormal(), fresh.hasNormal());
        EXPECT_EQ(used.isSingular(), fresh.isSingular());
        EXPECT_EQ(used.normal(), fresh.normal());
      }
    }
  }
}

TEST(OffsetSurface, StaysOnItsSideUnderEveryMorph) {
  for (SampleSurface const& sample : sampleSurfaces()) {
    for (KOVAMorph3D const& morph : {sampleSimilarity(), sampleMirror()}) {
      // Each call builds new surfaces, so applying the morph to one leaves the other as the
      // unmoved standard.
      auto const nested = [&] { return Gk_OffsetSurface3(new Gk_OffsetSurface3(sample.make(), 0.05), 0.02); };
      Gk_OffsetSurface3 moved = nested();
      moved.apply(morph);
      KOVAPoint2D const uv = randomParameters(sample.span, 1)[0];
      // For some samples a mirror reverses v, so the image of the point at v is then found at -v.
      double const vSign = morph.isMirror() && sample.mirrorReversesV() ? -1 : 1;
      EXPECT_THAT(moved.eval({uv[0], vSign * uv[1]}, nullptr),
                  IsNear(morph.mapPoint(nested().eval(uv, nullptr)), 1e-12))
          << sample;
    }
  }
}

TEST(OffsetSurface, ItsDefinitionSharesTheReferenceAndDumpsWhatIsInside) {
  Gk_BaseSurface3Handle const plane = sampleSurface("plane").make();
  Gk_OffsetSurface3Def const first(plane, 2);
  // Building from another definition adds the distances, 2 - 0.5 = 1.5, and keeps the same
  // reference object instead of nesting.
  Gk_OffsetSurface3 const nearer(Gk_OffsetSurface3Def(first, -0.5));
  EXPECT_EQ(nearer.ReferenceSurface(), first.ReferenceSurface());

  // The qualified name picks the definition's `dump`; the surface's own, called below, writes
  // nothing.
  std::string const text = textOf([&](auto& out) { nearer.Gk_OffsetSurface3Def::dump(out); });
  EXPECT_THAT(text, testing::StartsWith("Offset Surface\n  Base Surface:   Plane\n"));
  EXPECT_THAT(text, testing::EndsWith("\n\n  Offset Distance: 1.5\n"));
  EXPECT_EQ(textOf([&](auto& out) { nearer.dump(out); }), "");

  KOVABox3D box;
  // The box starts with a point in it, so finding it empty afterwards shows that the call cleared
  // it while still reporting success.
  box.ExtendTo({1, 2, 3});
  EXPECT_TRUE(static_cast<Gk_BaseSurface3 const&>(nearer).GetBoundingBox({}, box).IsSuccess());
  EXPECT_TRUE(box.isEmpty());
}

using CorpusOffsetSurface = CorpusTest;

TEST_F(CorpusOffsetSurface, LiesAtItsDistanceAlongTheReferenceNormal) {
  for (corpus::Surface const& record : surfaces()) {
    double const distance = 0.01 * record.radius;
    Gk_OffsetSurface3 const offset(new Gk_BSSurface3(definitionOf(record)), distance);
    for (corpus::Surface::Sample const& sample : record.samples) {
      // The length of this product is |du| |dv| times the sine of their angle, so the test below
      // depends on the angle alone. Speeds of 1e5 and 1e-6 at right angles give 0.1 against
      // `FuzzReal` times 0.1.
      KOVAPoint3D const across = cross(sample.du, sample.dv);
      // Where the derivatives make no angle, there is no normal to move along; how fast they run does not tell.
      bool const hasNormal = across.Length() > Gk_Def::FuzzReal * sample.du.Length() * sample.dv.Length();
      // A zero vector stands in for a missing normal, so the expected point is then the sample's
      // own.
      KOVAPoint3D const normal = hasNormal ? across.Normalize() : KOVAPoint3D();
      EXPECT_THAT(offset.eval(sample.uv, nullptr), IsNear(sample.point + distance * normal, 1e-9 * record.size))
          << record.name;
    }
  }
}

}  // namespace
