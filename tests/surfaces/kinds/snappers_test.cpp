/*
 * Checks that snappers pull nearly exact points and unit vectors onto a surface. A snapper comes
 * from its surface, gets a policy by address, then corrects its argument in place and returns
 * whether it did so. The policy must therefore outlive the snapper.
 */
#include <memory>
#include <optional>

#include "kova/surfaces/kinds/gk_plane.h"

#include "support/points.h"
#include "support/sample_surfaces.h"

namespace {

/// A sample surface with its snapper, under the default policy.
struct Snapping {
  explicit Snapping(char const* name) : surface(sampleSurface(name).make()), snapper(surface->getSnapper()) {
    snapper->setCntl(&policy);
  }

  // Members are built in this order and destroyed in reverse: the surface exists before
  // getSnapper() is called on it, and the snapper goes before the policy it points to.
  KOVASnapController3D policy;
  Gk_BaseSurface3Handle surface;
  std::unique_ptr<KOVASnapper3D> snapper;
};

TEST(SurfaceSnappers, MovePointsThatAreCloseEnough) {
  struct Case {
    char const* name;
    KOVAPoint3D point;
    std::optional<KOVAPoint3D> snapped;
  };
  double const hair = 3e-7;
  // The ellipsoid's point is displaced along (0.2, 0, 0.8), the normal of x²/9 + z² = 1 at (1.8,
  // 0, 0.8), so the nearest surface point is the undisplaced one.
  for (Case const& c : std::vector<Case>{
           {"skew plane", samplePoint(5, 7, hair), samplePoint(5, 7, 0)},
           {"skew plane", samplePoint(5, 7, 10 * hair), {}},
           {"sphere", samplePoint(hair, hair, 0), samplePoint(0, 0, 0)},
           {"sphere", samplePoint(0, 2 + hair, 0), samplePoint(0, 2, 0)},
           {"sphere", samplePoint(0, 2 + 10 * hair, 0), {}},
           {"sphere", samplePoint(0, 0, 2), {}},
           {"ellipsoid", samplePoint(1.8, 0, 0.8) + hair * sampleVector(0.2, 0, 0.8), samplePoint(1.8, 0, 0.8)},
           {"torus", samplePoint(hair, 0, hair), samplePoint(0, 0, 0)},
           {"torus", samplePoint(hair, 0, 5), samplePoint(0, 0, 5)},
           {"torus", samplePoint(0, 3, hair), samplePoint(0, 3, 0)},
           {"torus", samplePoint(0, 3, 1 + hair), samplePoint(0, 3, 1)},
           {"torus", samplePoint(0, 3, 0.5), {}},
       }) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.point);
    KOVAPoint3D point = c.point;
    EXPECT_EQ(Snapping(c.name).snapper->snapPoint(&point), c.snapped.has_value());
    EXPECT_THAT(point, IsNear(c.snapped.value_or(c.point), 1e-12));
  }
}

TEST(SurfaceSnappers, APlaneSnapsDirectionsToItsAxesAndItsNormal) {
  Snapping const plane("skew plane");
  for (KOVAPoint3D const& exact :
       {sampleVector(1, 0, 0), sampleVector(0.7, 0.5, 0).Normalize(), sampleVector(0, 0, -1)}) {
    // Only the length is off, by 5e-13. The tighter 1e-15 below shows that the vector was
    // corrected, not just accepted.
    KOVAPoint3D vector = exact * (1 + 5e-13);
    EXPECT_TRUE(plane.snapper->snapUnitVector(&vector));
    EXPECT_THAT(vector, IsNear(exact, 1e-15));
  }
  KOVAPoint3D pole = sampleVector(0, 0, 1);
  EXPECT_FALSE(Snapping("sphere").snapper->snapUnitVector(&pole));
}

TEST(SurfaceSnappers, APlaneSnapsToTheDirectionsItHasWhateverTheSizeOfItsAxes) {
  KOVASnapController3D policy;
  // Squared, the outer two sizes leave the range of a double: 1e-400 becomes 0 and 1e400 infinity.
  // A length taken from a plain sum of squares would lose the direction.
  for (double const size : {1e-200, 1.0, 1e200}) {
    Gk_Plane3 const plane(Gk_Plane3Def({1, 2, 3}, {size, 0, 0}, {0.6 * size, 0.8 * size, 0}));
    std::unique_ptr<KOVASnapper3D> const snapper(plane.getSnapper());
    snapper->setCntl(&policy);
    for (KOVAPoint3D const& exact : {KOVAPoint3D(1, 0, 0), {0.6, 0.8, 0}, {0, 0, -1}}) {
      KOVAPoint3D vector = exact * (1 + 5e-13);
      EXPECT_TRUE(snapper->snapUnitVector(&vector)) << size;
      EXPECT_THAT(vector, IsNear(exact, 1e-15)) << size;
    }
    KOVAPoint3D away = KOVAPoint3D(0.3, -0.5, 0.7).Normalize();
    EXPECT_FALSE(snapper->snapUnitVector(&away)) << size;
  }
}

TEST(SurfaceSnappers, FollowTheirSurfaceWhenItMoves) {
  for (char const* name : {"plane", "sphere", "torus"}) {
    Snapping const snapping(name);
    // The snapper was made before this move, so it must work from the moved surface and not from a
    // copy of the earlier one.
    snapping.surface->apply(sampleSimilarity());
    KOVAPoint3D point = snapping.surface->eval({1, 0.5}, nullptr) + KOVAPoint3D(1e-7, 0, 0);
    EXPECT_TRUE(snapping.snapper->snapPoint(&point)) << name;
  }
}

}  // namespace
