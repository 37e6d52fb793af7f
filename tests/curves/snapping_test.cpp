/*
 * Checks how points and unit vectors are pulled onto nearby targets, first against bare tolerance
 * policies, then through single snappers, stacks, and the snappers that a line and an ellipse hand
 * out. Most cases run through one table-driven helper, which ties the returned flag to whether the
 * point had to change. Stack order and ownership are read from a string that test snappers write
 * to when asked and when deleted. Many tolerances are binary fractions such as 0.125, so that
 * boundary cases are exact.
 */
#include <memory>
#include <string>

#include <gmock/gmock.h>

#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"
#include "kova/curves/snapping/gk_snapsys.h"

#include "support/points.h"

namespace {

/// What is offered to a snapper, and what it must come back as; the same when it must be refused.
struct Snap {
  char const* what;
  KOVAPoint3D given, expected;
};

template <class Action>
void expectSnaps(Action snap, std::initializer_list<Snap> cases) {
  for (Snap const& c : cases) {
    SCOPED_TRACE(c.what);
    KOVAPoint3D point = c.given;
    // A refused offer has equal `given` and `expected`, so the snapper must return false and also
    // leave the point as it was.
    EXPECT_EQ(snap(&point), c.given != c.expected);
    EXPECT_THAT(point, IsNear(c.expected, 1e-15));
  }
}

/// Writes its name when it is asked, and in capitals when it is deleted.
template <int Dim>
struct Witness : KOVASnapperOf<Dim> {
  Witness(std::string& record, char letter) : log(record), name(letter) {}
  ~Witness() override { log += static_cast<char>(name - 'a' + 'A'); }
  bool snapPoint(KOVAPointOf<Dim>* /*point*/) override {
    log += name;
    // Only 'b' accepts, so a stack holding it must answer true even when entries asked after it
    // refuse.
    return name == 'b';
  }

  // Refers to the caller's string, which must outlive the witness because the destructor still
  // writes to it.
  std::string& log;
  char name;
};

template <int Dim>
std::string lifeOfAStack() {
  std::string log;
  {
    KOVASnapperStackOf<Dim> stack;
    KOVAPointOf<Dim> point;
    EXPECT_FALSE(stack.snapPoint(&point));
    stack.push(nullptr);
    for (char const name : {'a', 'b', 'c', 'd'}) stack.push(new Witness<Dim>(log, name));
    // Takes 'd' out before the stack is asked, so no small 'd' is logged. Declared after the
    // stack, it is destroyed first, which puts 'D' ahead of the other capitals.
    std::unique_ptr<KOVASnapperOf<Dim>> const popped(stack.pop());
    EXPECT_TRUE(stack.snapPoint(&point));
  }
  // Read only after the block has closed, so that the deletions are in it.
  return log;
}

TEST(SnapController, SnapsPositionsInABoxAndVectorsSignBySign) {
  Gk_SnapSys const policy(0.25, 0.125, true);
  expectSnaps(
      [&](KOVAPoint3D* point) {
        // The tolerance holds per coordinate and includes its bound: the corner is 0.25 off in all
        // three, about 0.43 away in a straight line, and still snaps.
        return policy.snapPos({1, 2, 3}, point);
      },
      {{"a corner of the box", {1.25, 1.75, 3.25}, {1, 2, 3}}, {"just outside", {1, 2, 3.26}, {1, 2, 3.26}}});
  expectSnaps(
      [&](KOVAPoint3D* vector) {
        // In the nearly perpendicular case the dot product is 0.036 + 0.064 = 0.1, below 0.125.
        // Taking 0.1 times the target away leaves {0, 0, 0.99}, which is not normalized again.
        return policy.snapUnitVec({0.6, 0.8, 0}, vector);
      },
      {{"the opposite", {-0.61, -0.79, 0.01}, {-0.6, -0.8, 0}},
       {"one sign changed", {0.61, -0.79, 0.01}, {0.6, -0.8, 0}},
       {"nearly perpendicular", {0.06, 0.08, 0.99}, {0, 0, 0.99}},
       {"neither", {1, 0, 0}, {1, 0, 0}}});

  KOVAPoint3D vector(0.125, 1, 0);
  EXPECT_FALSE(policy.snapUnitVec({1, 0, 0}, &vector)) << "a dot product of exactly the tolerance";
  // The refusal above left the vector unchanged. Its dot product of 0.125 would now lie within
  // 0.25, so only the flag prevents the snap.
  EXPECT_FALSE(Gk_SnapSys(0.25, 0.25, false).snapUnitVec({1, 0, 0}, &vector)) << "without orthogonal snapping";
}

TEST(SnapController, IsStricterWithVectorsInSpaceThanInThePlane) {
  KOVAPoint3D inSpace(1, 1e-9, 0);
  KOVAPoint2D inPlane(1, 1e-9);
  EXPECT_FALSE(KOVASnapController3D().snapUnitVec({1, 0, 0}, &inSpace));
  EXPECT_TRUE(KOVASnapController2D().snapUnitVec({1, 0}, &inPlane));
}

TEST(Snapper, FollowsTheDefaultPolicyWithoutAController) {
  KOVAPointSnapper3D toOrigin({});
  expectSnaps([&](KOVAPoint3D* point) { return toOrigin.snapPoint(point); },
              {{"near", {1e-6, 0, 0}, {}}, {"far", {2e-6, 0, 0}, {2e-6, 0, 0}}});
  KOVAPoint2D vector(1e-7, 1);
  EXPECT_TRUE(KOVAUnitVectorSnapper2D({1, 0}).snapUnitVector(&vector));
  EXPECT_EQ(vector, KOVAPoint2D(0, 1));
}

TEST(SnapperStack, AsksAndDeletesAllItsEntriesInTheOrderOfItsDimension) {
  // The last entry pushed is asked and deleted first in 3D, but last in 2D; `pop` takes 'd' in
  // both.
  EXPECT_EQ(lifeOfAStack<3>(), "cbaDCBA");
  EXPECT_EQ(lifeOfAStack<2>(), "abcDABC");
}

TEST(SnapSystem, KnowsTheOriginTheAxesAndTheDiagonalsAndLearnsMore) {
  Gk_SnapSys system(0.01, 1e-3, false);
  KOVAPoint3D const noise(2e-4, -1e-4, 3e-4);
  for (KOVAPoint3D const& direction :
       {KOVAPoint3D(1, 0, 0), {0, -1, 0}, {0, 0, 1}, {1, -1, 0}, {0, 1, 1}, {-1, 0, 1}, {1, 1, 1}})
    expectSnaps([&](KOVAPoint3D* vector) { return system.snapUnitVector(vector); },
                {{"a known direction", direction.Normalize() + noise, direction.Normalize()}});

  system.pushSnapper(nullptr);
  system.pushSnapper(new KOVAPointSnapper3D({5, 5, 5}));
  expectSnaps([&](KOVAPoint3D* point) { return system.snapPoint(point); },
              {{"the origin", noise, {}}, {"a new point", {5.005, 5, 5}, {5, 5, 5}}, {"afar", {1, 0, 0}, {1, 0, 0}}});
}

TEST(OrthogonalSnapper, TakesTheMeasuredComponentAway) {
  KOVAPoint3D const target(1, 0, 0);
  KOVAPoint3D vector(0.125, 1, 0);
  EXPECT_FALSE(KOVAUnitVectorOrthogonalSnapper3D(target, vector, 0.125).isSnapped());
  KOVAUnitVectorOrthogonalSnapper3D const snapper(target, vector, 0.2);
  EXPECT_TRUE(snapper.isSnapped());
  // The constructor measured a component of 0.125 along the target, and `apply` subtracts it,
  // leaving exactly {0, 1, 0}.
  snapper.apply(target, &vector);
  EXPECT_EQ(vector, KOVAPoint3D(0, 1, 0));
}

TEST(LineSnapper, SnapsToTheFootAndToTheDirection) {
  // Declared before the snappers that are given its address, so it is destroyed after them.
  Gk_SnapSys policy(0.01, 0.01, false);
  KOVALine3D const line({1, 2, 3}, {0, 0, 2});
  std::unique_ptr<KOVASnapper3D> const snapper(line.getSnapper());
  EXPECT_EQ(snapper->getCntl(), nullptr);
  snapper->setCntl(&policy);
  expectSnaps([&](KOVAPoint3D* point) { return snapper->snapPoint(point); },
              {{"near", {1.005, 2, 7}, {1, 2, 7}}, {"far", {1.02, 2, 7}, {1.02, 2, 7}}});
  expectSnaps([&](KOVAPoint3D* vector) { return snapper->snapUnitVector(vector); },
              {{"the opposite", {0.005, 0, -1}, {0, 0, -1}}});

  KOVALine2D const flatLine({0, 1}, {3, 0});
  std::unique_ptr<KOVASnapper2D> const flatSnapper(flatLine.getSnapper());
  flatSnapper->setCntl(&policy);
  KOVAPoint2D point(6, 1.005), vector(1, 0.005);
  EXPECT_TRUE(flatSnapper->snapPoint(&point) && flatSnapper->snapUnitVector(&vector));
  EXPECT_EQ(point, KOVAPoint2D(6, 1));
  EXPECT_EQ(vector, KOVAPoint2D(1, 0));
}

TEST(EllipseSnapper, PrefersTheCentreToTheAxisAndKnowsThreeDirections) {
  Gk_SnapSys policy(0.01, 0.01, false);
  KOVAEllipse3D const ellipse({1, 1, 1}, {3, 0, 0}, {0, 2, 0});
  std::unique_ptr<KOVASnapper3D> const snapper(ellipse.getSnapper());
  snapper->setCntl(&policy);
  // The first point is also within tolerance of the axis, whose foot would be {1, 1, 1.005}; the
  // expected {1, 1, 1} shows that the centre wins.
  expectSnaps([&](KOVAPoint3D* point) { return snapper->snapPoint(point); },
              {{"the centre", {1.005, 1, 1.005}, {1, 1, 1}},
               {"the axis", {1.005, 1, 4}, {1, 1, 4}},
               {"the curve", {4.005, 1, 1.005}, {4, 1, 1}},
               {"none", {1, 2, 1}, {1, 2, 1}}});
  expectSnaps([&](KOVAPoint3D* vector) { return snapper->snapUnitVector(vector); },
              {{"the major axis", {-1, 0.005, 0}, {-1, 0, 0}},
               {"the minor axis", {0, 1, 0.005}, {0, 1, 0}},
               {"the normal", {0.005, 0, 1}, {0, 0, 1}},
               {"none", {0.6, 0.8, 0}, {0.6, 0.8, 0}}});
}

}  // namespace
