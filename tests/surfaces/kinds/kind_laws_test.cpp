// What holds for every kind of surface.

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "kova/curves/KOVACurveDerivatives.h"
#include "kova/surfaces/gk_surfacecallback.h"

#include "support/allocations.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/numbers.h"
#include "support/points.h"
#include "support/sample_surfaces.h"
#include "support/surface_checks.h"

namespace {

using Type = Gk_SurfaceType3;

/// Runs `law` on a new surface of every sample.
template <class Law>
void forEveryKind(Law const& law) {
  // Every law gets a surface of its own, so it may transform it without touching the next law or
  // sample.
  for (SampleSurface const& sample : sampleSurfaces()) {
    SCOPED_TRACE(sample);
    Gk_BaseSurface3Handle const surface = sample.make();
    law(sample, *surface);
  }
}

/// Whether a surface computes entry (i, j) of a frame of this size.
bool computes(SampleSurface const& sample, int i, int j, int size) {
  // A frame of size 3 has nine entries. A B-spline fills those with i + j < 3, the kind Other
  // stops at the first derivatives, and the remaining kinds fill the whole square.
  return sample.type == Type::Other ? i + j < 2 : sample.type != Type::BSpline || i + j < size;
}

void expectSameFrame(Gk_Flat3 const& frame, Gk_Flat3 const& expected) {
  ASSERT_GE(frame.uSize(), expected.uSize());
  for (int i = 0; i < expected.uSize(); ++i)
    for (int j = 0; i + j < expected.vSize(); ++j) EXPECT_THAT(frame.elem(i, j), IsNear(expected.elem(i, j), 1e-9));
  EXPECT_THAT(frame.normal(), IsNear(expected.normal(), 1e-9));
}

TEST(EveryKind, SaysWhatItIs) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    EXPECT_EQ(surface.GetGkSurfaceType3(), sample.type);
    // Relies on the order of the enumerators: the analytic kinds come first and end with Torus.
    // Other tests below use the same order, so a new kind has to be inserted with care.
    EXPECT_EQ(surface.isAnalytic(), sample.type <= Type::Torus);
    std::unique_ptr<KOVASnapper3D> const snapper(surface.getSnapper());
    EXPECT_EQ(snapper != nullptr,
              sample.type == Type::Plane || sample.type == Type::Ellipsoid || sample.type == Type::Torus);
    if (sample.type == Type::Other) return;

    Gk_SurfaceType3Callback visitor;
    surface.traverse(&visitor);
    surface.traverse(nullptr);
    // A cylinder is a cone with a flag, so a visitor sees it as a cone although
    // GetGkSurfaceType3() tells the two apart.
    EXPECT_EQ(visitor.type(), sample.type == Type::Cylinder ? Type::Cone : sample.type);
  });
}

TEST(EveryKind, WithoutANetComputesNoBox) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    if (sample.type == Type::BSpline) return;
    KOVABox3D box;
    // The box starts with a point in it to show that the call empties it. Success therefore does
    // not mean that there is a box; callers have to look at isEmpty().
    box.ExtendTo({1, 2, 3});
    EXPECT_TRUE(surface.GetBoundingBox(sample.span, box).IsSuccess());
    EXPECT_TRUE(box.isEmpty());
  });
}

TEST(EveryKind, EachDerivativeIsTheSlopeOfTheOneBelow) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    int const size = 6;
    double const step = 1e-6;
    KOVAPoint2D const uv(sample.span.uDomain().locate(0.31), sample.span.vDomain().locate(0.63));
    Gk_Flat3 const frame = frameAt(surface, uv, size);
    EXPECT_THAT(frame.elem(0, 0), IsNear(surface.eval(uv, nullptr), 1e-13));
    for (int const axis : {0, 1}) {
      KOVAPoint2D offset;
      offset[axis] = step;
      Gk_Flat3 const before = frameAt(surface, uv - offset, size);
      Gk_Flat3 const after = frameAt(surface, uv + offset, size);
      // Axis 0 raises i and axis 1 raises j, so entry (i + 1 − axis, j + axis) is the derivative
      // of entry (i, j) along that axis. The bounds keep the raised entry inside the frame.
      for (int i = 0; i + 1 - axis < size; ++i) {
        for (int j = 0; j + axis < size; ++j) {
          if (!computes(sample, i + 1 - axis, j + axis, size)) continue;
          // A central difference errs by about step², 1e-12, and by rounding of about 1e-16 / 1e-6
          // = 1e-10, both well below the tolerance, which grows with slopes longer than 1.
          KOVAPoint3D const slope = (after.elem(i, j) - before.elem(i, j)) / (2 * step);
          EXPECT_THAT(frame.elem(i + 1 - axis, j + axis), IsNear(slope, 1e-6 * std::max(1.0, slope.Length())))
              << "above entry " << i << ", " << j;
        }
      }
    }
  });
}

TEST(EveryKind, AReusedFrameGivesWhatAFreshOneGives) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    Gk_Flat3 reused(3);
    for (KOVAPoint2D const& uv : gridOver(sample.span, 3)) {
      // Leaves the frame with a flipped normal and the entries of the previous point, so the
      // evaluation must reset everything that a fresh frame would not have.
      reused.flipNormal();
      KOVAPoint3D const point = surface.eval(uv, &reused);
      expectSameFrame(reused, frameAt(surface, uv, 3));
      EXPECT_THAT(frameAt(surface, uv, 1).elem(0, 0), IsNear(point, 1e-13));
    }
  });
}

TEST(EveryKind, EvaluationStaysOffTheHeap) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    bool const hasCurve = sample.type == Type::Spun || sample.type == Type::Swept;
    // Spun and swept surfaces may spend what one curve derivative record of order 3 costs when
    // they fill a frame. A bare point must cost nothing for any kind.
    long const allowed = hasCurve ? allocationsOf([] { KOVACurveDerivatives3D const record(3); }) : 0;
    KOVAPoint2D const uv = sample.span.corner(2);
    Gk_Flat3 frame(3);
    EXPECT_EQ(allocationsOf([&] { surface.eval(uv, nullptr); }), 0);
    EXPECT_LE(allocationsOf([&] { surface.eval(uv, &frame); }), allowed);
  });
}

TEST(EveryKind, InversionFindsAPointOfTheSurface) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    Gk_Flat3 frame(2);
    for (KOVAPoint2D const& uv : gridOver(sample.span, 9)) {
      KOVAPoint3D const point = surface.eval(uv, nullptr);
      KOVAPoint2D const found = surface.invert(point, &frame);
      // Compares points, since another parameter may give the same one. The kinds up to Torus must
      // hit it almost to rounding; the rest are given 1e-9.
      EXPECT_THAT(surface.eval(found, nullptr), IsNear(point, sample.type <= Type::Torus ? 2e-14 : 1e-9)) << uv;
      expectSameFrame(frame, frameAt(surface, found, 2));
    }
  });
}

TEST(EveryKind, InversionFindsTheFootOfAPointNearby) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    for (KOVAPoint2D const& uv : gridOver(sample.span, 7)) {
      Gk_Flat3 const frame = frameAt(surface, uv, 2);
      for (double const height : {-0.05, 0.05}) {
        // The point may lie in the very frame that is to be filled.
        Gk_Flat3 both(3);
        both.elem(0, 0) = frame.elem(0, 0) + height * frame.normal();
        // The target is a reference into the frame that the call fills, so the inversion has to
        // finish reading the point before it writes entry (0, 0).
        KOVAPoint2D const found = surface.invert(both.elem(0, 0), &both);
        EXPECT_THAT(surface.eval(found, nullptr), IsNear(frame.elem(0, 0), 1e-9)) << uv << " at " << height;
      }
    }
  });
}

TEST(EveryKind, InversionFindsTheNearestPointOfAFormulaFromAfar) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    if (sample.type == Type::BSpline) return;
    std::vector<KOVAPoint3D> points;
    for (KOVAPoint2D const& uv : gridOver(sample.span, 15)) points.push_back(surface.eval(uv, nullptr));
    std::mt19937 random(1);
    std::uniform_real_distribution<double> shift(-1.5, 1.5);
    for (std::size_t i = 0; i < points.size(); i += 2) {
      KOVAPoint3D const target = points[i] + KOVAPoint3D{shift(random), shift(random), shift(random)};
      double nearest = infinity;
      for (KOVAPoint3D const& point : points) nearest = std::min(nearest, point.DistanceTo(target));
      // No grid point can be closer than the true foot, so the smallest grid distance is an upper
      // bound that a correct inversion meets without knowing the exact answer. An inversion stuck
      // at a merely local foot would exceed it.
      EXPECT_LE(surface.eval(surface.invert(target, nullptr), nullptr).DistanceTo(target), nearest) << target;
    }
  });
}

TEST(EveryKind, WildValuesDoNoHarm) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    Gk_Flat3 frame(3);
    // Nothing is compared here: the test passes if every call returns. It guards against endless
    // loops, oversized nets and indices computed from a NaN or an infinity.
    for (double const wild : {notANumber, infinity, -largestNumber}) {
      surface.eval({wild, wild}, &frame);
      surface.invert({wild, 1, 2}, &frame);
      surface.bspline(Gk_Span({wild, 1}, sample.span.vDomain()));
      surface.bspline(Gk_Span(sample.span.uDomain(), {1, wild}));
    }
  });
}

TEST(EveryKind, ANetIsFiniteOrEmptyWhereThePointsOverflow) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    Gk_Domain const u = sample.span.uDomain();
    Gk_Domain const v = sample.span.vDomain();
    for (Gk_Domain const& far : {Gk_Domain(-largestNumber, largestNumber), Gk_Domain(-largestNumber, -1e-160)}) {
      for (Gk_Span const& span : {Gk_Span(far, v), Gk_Span(u, far), Gk_Span(far, far)}) {
        KOVABSplineNetDef3D const net = surface.bspline(span);
        // An empty net has no rows and passes, so a surface may either refuse the span or return
        // finite numbers, but not a net with an infinite or NaN component.
        for (KOVAPolygonWeight3D const& row : net.controlNet())
          for (KOVAWeightPoint3D const& point : row)
            for (double const component : point.components())
              ASSERT_TRUE(std::isfinite(component)) << span[0] << " " << span[1];
      }
    }
  });
}

TEST(EveryKind, TransformingMovesEveryPoint) {
  for (KOVAMorph3D const& morph : {sampleSimilarity(), sampleMirror()}) {
    forEveryKind([&](SampleSurface const& sample, Gk_BaseSurface3& surface) {
      Gk_BaseSurface3Handle const before = sample.make();
      surface.apply(morph);
      // Some kinds run v the other way after a mirror, so the moved point is found at −v there;
      // the sample says which.
      double const vSign = morph.isMirror() && sample.mirrorReversesV() ? -1 : 1;
      for (KOVAPoint2D const& uv : gridOver(sample.span, 3)) {
        KOVAPoint3D const moved = morph.mapPoint(before->eval(uv, nullptr));
        EXPECT_THAT(surface.eval({uv[0], vSign * uv[1]}, nullptr), IsNear(moved, 1e-13));
        EXPECT_THAT(surface.eval(surface.invert(moved, nullptr), nullptr), IsNear(moved, 1e-9));
      }
    });
  }
}

TEST(EveryKind, ACloneIsEqualAndStaysBehind) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3& surface) {
    if (sample.type == Type::Other) return;
    Gk_BaseSurface3Handle const clone = surface.clone();
    // A newly made surface serves as the reference, because `surface` itself is moved next. A
    // clone that shared its data would move with it and fail the comparison.
    Gk_BaseSurface3Handle const before = sample.make();
    surface.apply(sampleSimilarity());
    ASSERT_TRUE(clone.IsValid());
    EXPECT_EQ(clone->GetGkSurfaceType3(), sample.type);
    for (KOVAPoint2D const& uv : gridOver(sample.span, 3))
      EXPECT_THAT(clone->eval(uv, nullptr), IsNear(before->eval(uv, nullptr), 1e-14));
  });
}

TEST(EveryKind, TheNetIsTheSurface) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    // The intervals cover a short arc across 0, one full turn and 9.5 radians, about one and a
    // half turns, so a net must also follow a surface more than once round.
    for (Gk_Domain const& turn : {Gk_Domain(-0.3, 0.4), Gk_Domain(0, KOVA2PI), Gk_Domain(1, 10.5)}) {
      Gk_Span const span(sample.uToAngle ? turn : sample.span.uDomain(),
                         sample.vToAngle ? turn : sample.span.vDomain());
      KOVABSplineNetDef3D const net = surface.bspline(span);
      Gk_Span covered;
      for (KOVAPoint2D const& uv : gridOver(span, 7)) {
        // A net does not use the angle itself as its parameter, so uv is translated first. The
        // translated points also build up `covered`, which shows that the net's span has no
        // stretch beyond the one asked for.
        KOVAPoint2D const onNet = sample.netParameters(uv, span);
        EXPECT_THAT(oracle::point(net, onNet), IsNear(surface.eval(uv, nullptr), 2e-13)) << uv << " over " << turn;
        covered.extend(onNet);
      }
      EXPECT_TRUE(net.span().IsSameAs(covered, 1e-13));
      // Even a full turn gives a clamped net whose ends merely meet; it is not marked periodic.
      EXPECT_FALSE(net.isUPeriodic() || net.isVPeriodic());
    }
  });
}

TEST(EveryKind, TheNetSharesNothingWithAFormula) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    if (sample.type == Type::BSpline) return;
    std::string const expected = fingerprintOf(sample.make()->bspline(sample.span));
    // The net stays alive while the surface builds the next one, so storage shared between them
    // would show up in isShared().
    KOVABSplineNetDef3D const net = surface.bspline(sample.span);
    EXPECT_FALSE(net.controlNet().isShared() || net.uKnots().isShared() || net.vKnots().isShared());
    EXPECT_EQ(fingerprintOf(surface.bspline(sample.span)), expected);
  });
}

TEST(EveryKind, OnlyPlaneConeAndEllipsoidRecordTheirNet) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    if (sample.type == Type::BSpline) return;
    Gk_SurfApproxInfoHandle record;
    KOVABSplineNetDef3D const net = surface.bspline(sample.span, nullptr, &record);
    ASSERT_EQ(record.IsValid(), sample.type >= Type::Plane && sample.type <= Type::Ellipsoid);
    if (!record) return;
    // The record holds two spans: getSpan() is in the net's own parameters, getOriginalSpan() is
    // the one asked for, unchanged. For an angle the two differ.
    EXPECT_TRUE(record->getSpan().IsSameAs(net.span(), 1e-13));
    EXPECT_TRUE(record->getOriginalSpan().IsSameAs(sample.span, 0));
    EXPECT_EQ(record->tolerance, 0);
    EXPECT_EQ(record->form == Gk_ApproxInfo::Form::Polynomial, sample.type == Type::Plane);
  });
}

TEST(EveryKind, ASpanWithoutAreaGivesTheEmptyNet) {
  forEveryKind([](SampleSurface const& sample, Gk_BaseSurface3 const& surface) {
    if (sample.type == Type::Plane || sample.type == Type::BSpline) return;
    // The samples whose names end in "spline" pay no heed to the u interval and still give a net
    // when it is empty.
    bool const ignoresU = sample.name.ends_with("spline");
    // An interval of width 1e-11 counts as empty, just like one of no width.
    for (Gk_Domain const& none : {Gk_Domain(), Gk_Domain(1, 1), Gk_Domain(1, 1 + 1e-11)}) {
      EXPECT_EQ(surface.bspline(Gk_Span(sample.span.uDomain(), none)).uSize(), 0) << none;
      EXPECT_EQ(surface.bspline(Gk_Span(none, sample.span.vDomain())).uSize() > 0, ignoresU) << none;
    }
    // A reversed v interval also gives the empty net, unlike the plane, which turns such an
    // interval round.
    EXPECT_EQ(surface.bspline(Gk_Span(sample.span.uDomain(), {2, 1})).uSize(), 0);
  });
}

}  // namespace
