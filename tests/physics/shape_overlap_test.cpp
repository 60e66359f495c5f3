// The quick overlap test a trigger pair gets instead of Bullet's contacts:
// each pair of shape kinds touching, just touching, apart while their boxes
// overlap, one inside the other, turned boxes, and a capsule shrunk to a
// point. Every case is asked both ways round.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <string>

#include "platform/physics/shape_overlap.hpp"

namespace {

using zv::phys::Core;

// The distance from the centre to a vertical edge of a box of half size 1. Turned 45 degrees about
// y, the box reaches this far along x instead of 1.
constexpr btScalar kRoot2 = 1.41421356f;

// A sphere's core is a single point, so both ends are the same and the radius supplies the whole
// size.
Core sphere(const btVector3& c, btScalar r) {
  Core k{};
  k.kind = Core::Sphere;
  k.a = k.b = c;
  k.radius = r;
  return k;
}

// The ends a and b are the centres of the round caps, so the shape reaches r beyond each. From y
// -1 to 1 with radius 0.5 it is 3 tall, not 2.
Core capsule(const btVector3& a, const btVector3& b, btScalar r) {
  Core k{};
  k.kind = Core::Capsule;
  k.a = a;
  k.b = b;
  k.radius = r;
  return k;
}

// A box of half size `half` (margin included, as a collider's size gives it)
// turned by `rot`.
Core box(const btVector3& c, const btVector3& half, btScalar margin = 0,
         const btQuaternion& rot = btQuaternion::getIdentity()) {
  Core k{};
  k.kind = Core::Box;
  k.a = k.b = c;
  // The margin is taken off the core and given back as the radius, so the faces stay where `half`
  // puts them and only edges and corners become round. Half size 1 with margin 0.25 gives a core
  // of 0.75 and a reach of 0.25.
  k.half = half - btVector3(margin, margin, margin);
  k.radius = margin;
  k.basis.setRotation(rot);
  return k;
}

// This is a half size, so the box is 2 wide and its faces lie 1 from its centre.
const btVector3 kUnit(1, 1, 1);
btQuaternion yaw45() { return btQuaternion(btVector3(0, 1, 0), SIMD_PI / 4); }
// A bar 4 long turned 30 degrees about y: its length runs along kBarAxis.
btQuaternion yaw30() { return btQuaternion(btVector3(0, 1, 0), SIMD_PI / 6); }
const btVector3 kBarHalf(2, 0.5f, 0.5f);
// The x axis turned 30 degrees about y: (cos 30, 0, -sin 30). A point at kBarAxis * 2 is the
// middle of the bar's end face, so multiples of it measure straight off that end.
const btVector3 kBarAxis(0.8660254f, 0, -0.5f);

// Two cores and the expected answer. The name becomes part of the test's name, so it must be
// unique and hold only letters and digits.
struct OverlapCase {
  const char* name;
  Core x, y;
  bool touches;
};

class CoresTouch : public ::testing::TestWithParam<OverlapCase> {};

// The two shapes may be of different kinds, so the swap checks that the answer does not hang on
// which kind is passed first.
TEST_P(CoresTouch, AnswersTheSameBothWaysRound) {
  const OverlapCase& c = GetParam();
  EXPECT_EQ(zv::phys::coresTouch(c.x, c.y), c.touches);
  EXPECT_EQ(zv::phys::coresTouch(c.y, c.x), c.touches);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CoresTouch,
    ::testing::Values(
        // Spheres.
        OverlapCase{"SphereSphereApart", sphere({0, 0, 0}, 1), sphere({2.01f, 0, 0}, 1), false},
        OverlapCase{"SphereSphereTouching", sphere({0, 0, 0}, 1), sphere({2, 0, 0}, 1), true},
        OverlapCase{"SphereInsideSphere", sphere({0, 0, 0}, 3), sphere({0.5f, 0, 0}, 0.25f), true},
        OverlapCase{"SphereSphereSameCentre", sphere({1, 2, 3}, 0.5f), sphere({1, 2, 3}, 0.5f), true},
        // Sphere and capsule: the side is a cylinder, the ends are round.
        OverlapCase{"SphereCapsuleSideTouching", sphere({1, 0, 0}, 0.5f), capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
        OverlapCase{"SphereCapsuleSideApart", sphere({1.01f, 0, 0}, 0.5f), capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
                    false},
        OverlapCase{"SphereCapsuleEndTouching", sphere({0, 2, 0}, 0.5f), capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
        // Inside the capsule's box, outside its rounded end.
        OverlapCase{"SphereCapsuleBesideRoundEnd", sphere({0.8f, 1.8f, 0}, 0.5f),
                    capsule({0, -1, 0}, {0, 1, 0}, 0.5f), false},
        OverlapCase{"SphereInsideCapsule", sphere({0, 0.5f, 0}, 0.1f), capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
        // Capsules.
        OverlapCase{"CapsulesParallelTouching", capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
                    capsule({1, -1, 0}, {1, 1, 0}, 0.5f), true},
        OverlapCase{"CapsulesParallelApart", capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
                    capsule({1.01f, -1, 0}, {1.01f, 1, 0}, 0.5f), false},
        OverlapCase{"CapsulesEndToEndTouching", capsule({0, 0, 0}, {0, 1, 0}, 0.5f),
                    capsule({0, 2, 0}, {0, 3, 0}, 0.5f), true},
        OverlapCase{"CapsulesEndToEndApart", capsule({0, 0, 0}, {0, 1, 0}, 0.5f),
                    capsule({0, 2.1f, 0}, {0, 3, 0}, 0.5f), false},
        OverlapCase{"CapsulesCrossedTouching", capsule({-2, 0, 0}, {2, 0, 0}, 0.5f),
                    capsule({0, 1, -2}, {0, 1, 2}, 0.5f), true},
        OverlapCase{"CapsulesCrossedApart", capsule({-2, 0, 0}, {2, 0, 0}, 0.5f),
                    capsule({0, 1.1f, -2}, {0, 1.1f, 2}, 0.5f), false},
        // Nearest points at an end of each: 1.414 apart.
        OverlapCase{"CapsulesSkewEndsTouching", capsule({0, 0, 0}, {1, 0, 0}, 0.75f),
                    capsule({2, 1, -1}, {2, 1, 1}, 0.75f), true},
        OverlapCase{"CapsulesSkewEndsApart", capsule({0, 0, 0}, {1, 0, 0}, 0.7f), capsule({2, 1, -1}, {2, 1, 1}, 0.7f),
                    false},
        OverlapCase{"CapsuleInsideCapsule", capsule({0, -2, 0}, {0, 2, 0}, 1), capsule({0, -1, 0}, {0, 1, 0}, 0.2f),
                    true},
        // A capsule shrunk to a point is a sphere.
        OverlapCase{"PointCapsuleCapsuleTouching", capsule({1, 0, 0}, {1, 0, 0}, 0.5f),
                    capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
        OverlapCase{"PointCapsuleCapsuleApart", capsule({1.01f, 0, 0}, {1.01f, 0, 0}, 0.5f),
                    capsule({0, -1, 0}, {0, 1, 0}, 0.5f), false},
        OverlapCase{"PointCapsulesTouching", capsule({0, 0, 0}, {0, 0, 0}, 1), capsule({0, 2, 0}, {0, 2, 0}, 1), true},
        // Sphere and box: sharp corners without a margin, rounded by it.
        OverlapCase{"SphereBoxFaceTouching", sphere({1.5f, 0, 0}, 0.5f), box({0, 0, 0}, kUnit), true},
        OverlapCase{"SphereBoxFaceApart", sphere({1.51f, 0, 0}, 0.5f), box({0, 0, 0}, kUnit), false},
        OverlapCase{"SphereBoxNearCorner", sphere({1.25f, 1.25f, 1.25f}, 0.5f), box({0, 0, 0}, kUnit), true},
        OverlapCase{"SphereBoxBesideCorner", sphere({1.3f, 1.3f, 1.3f}, 0.5f), box({0, 0, 0}, kUnit), false},
        OverlapCase{"SphereInsideBox", sphere({0.2f, -0.3f, 0.1f}, 0.1f), box({0, 0, 0}, kUnit), true},
        OverlapCase{"BoxInsideSphere", sphere({0, 0, 0}, 5), box({0.5f, 0, 0}, kUnit), true},
        OverlapCase{"SphereMarginBoxFaceTouching", sphere({1.5f, 0, 0}, 0.5f), box({0, 0, 0}, kUnit, 0.25f), true},
        // The margin rounds the corner off: 0.34 from the core, 0.25 + 0.05 reach.
        OverlapCase{"SphereMarginBoxBesideCorner", sphere({0.95f, 0.95f, 0.95f}, 0.05f), box({0, 0, 0}, kUnit, 0.25f),
                    false},
        // Square on, the sphere would reach the box; turned 45 degrees the
        // face is 1.7 away.
        OverlapCase{"SphereBoxSquareOn", sphere({1.2f, 0, 1.2f}, 0.3f), box({0, 0, 0}, kUnit), true},
        OverlapCase{"SphereTurnedBoxApart", sphere({1.2f, 0, 1.2f}, 0.3f), box({0, 0, 0}, kUnit, 0, yaw45()), false},
        OverlapCase{"SphereTurnedBoxAtCorner", sphere({kRoot2 + 0.25f, 0, 0}, 0.3f),
                    box({0, 0, 0}, kUnit, 0, yaw45()), true},
        OverlapCase{"SphereTurnedBarEndTouching", sphere(kBarAxis * 2.45f, 0.5f), box({0, 0, 0}, kBarHalf, 0, yaw30()),
                    true},
        OverlapCase{"SphereTurnedBarEndApart", sphere(kBarAxis * 2.55f, 0.5f), box({0, 0, 0}, kBarHalf, 0, yaw30()),
                    false},
        // Capsule and box.
        OverlapCase{"CapsuleOnBoxTouching", capsule({-3, 1.5f, 0}, {3, 1.5f, 0}, 0.5f), box({0, 0, 0}, kUnit), true},
        OverlapCase{"CapsuleOverBoxApart", capsule({-3, 1.6f, 0}, {3, 1.6f, 0}, 0.5f), box({0, 0, 0}, kUnit), false},
        OverlapCase{"CapsuleByBoxEdgeTouching", capsule({1.25f, -3, 1.25f}, {1.25f, 3, 1.25f}, 0.4f),
                    box({0, 0, 0}, kUnit), true},
        OverlapCase{"CapsuleByBoxEdgeApart", capsule({1.3f, -3, 1.3f}, {1.3f, 3, 1.3f}, 0.4f), box({0, 0, 0}, kUnit),
                    false},
        OverlapCase{"CapsuleEndOnBoxTouching", capsule({0, 1.5f, 0}, {0, 4, 0}, 0.5f), box({0, 0, 0}, kUnit), true},
        OverlapCase{"CapsuleEndOverBoxApart", capsule({0, 2, 0}, {0, 4, 0}, 0.5f), box({0, 0, 0}, kUnit), false},
        // Slanting past an edge, its nearest point halfway along: 0.07 and
        // 0.14 from the edge.
        OverlapCase{"CapsuleSlantPastEdgeTouching", capsule({2.1f, 0, 0.5f}, {0, 2.1f, 0.5f}, 0.1f),
                    box({0, 0, 0}, kUnit), true},
        OverlapCase{"CapsuleSlantPastEdgeApart", capsule({2.2f, 0, 0.5f}, {0, 2.2f, 0.5f}, 0.1f),
                    box({0, 0, 0}, kUnit), false},
        OverlapCase{"CapsuleInsideBox", capsule({-0.5f, 0, 0}, {0.5f, 0, 0}, 0.2f), box({0, 0, 0}, kUnit), true},
        OverlapCase{"CapsuleThroughBox", capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), box({0, 0, 0}, kUnit), true},
        OverlapCase{"CapsuleByTurnedBoxApart", capsule({1.2f, -3, 1.2f}, {1.2f, 3, 1.2f}, 0.3f),
                    box({0, 0, 0}, kUnit, 0, yaw45()), false},
        OverlapCase{"PointCapsuleBoxNearCorner", capsule({1.25f, 1.25f, 1.25f}, {1.25f, 1.25f, 1.25f}, 0.5f),
                    box({0, 0, 0}, kUnit), true},
        OverlapCase{"PointCapsuleBoxBesideCorner", capsule({1.3f, 1.3f, 1.3f}, {1.3f, 1.3f, 1.3f}, 0.5f),
                    box({0, 0, 0}, kUnit), false},
        // Boxes: full size, margin included.
        OverlapCase{"BoxesFaceTouching", box({0, 0, 0}, kUnit), box({2, 0, 0}, kUnit), true},
        OverlapCase{"BoxesApart", box({0, 0, 0}, kUnit), box({2.01f, 0, 0}, kUnit), false},
        OverlapCase{"MarginBoxesTouching", box({0, 0, 0}, kUnit, 0.25f), box({0, 2, 0}, kUnit, 0.25f), true},
        OverlapCase{"MarginBoxesApart", box({0, 0, 0}, kUnit, 0.25f), box({0, 2.01f, 0}, kUnit, 0.25f), false},
        OverlapCase{"BoxInsideBox", box({0, 0, 0}, kUnit * 3), box({0.5f, 0.5f, 0}, kUnit * 0.5f, 0, yaw45()), true},
        OverlapCase{"TurnedBoxCornerTouching", box({0, 0, 0}, kUnit), box({kRoot2 + 0.99f, 0, 0}, kUnit, 0, yaw45()),
                    true},
        OverlapCase{"TurnedBoxCornerApart", box({0, 0, 0}, kUnit), box({kRoot2 + 1.01f, 0, 0}, kUnit, 0, yaw45()),
                    false},
        // Both turned 45 degrees, along the diagonal: their world boxes
        // overlap, the boxes themselves stand 2.12 apart face to face.
        OverlapCase{"TurnedBoxesDiagonalApart", box({0, 0, 0}, kUnit, 0, yaw45()),
                    box({1.5f, 0, 1.5f}, kUnit, 0, yaw45()), false},
        OverlapCase{"TurnedBoxesDiagonalTouching", box({0, 0, 0}, kUnit, 0, yaw45()),
                    box({1.4f, 0, 1.4f}, kUnit, 0, yaw45()), true},
        // An edge up across an edge down: only the axis across both edges
        // (here straight up) separates them, at 2.83.
        OverlapCase{"CrossedEdgesApart", box({0, 0, 0}, kUnit, 0, btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4)),
                    box({0, 2.9f, 0}, kUnit, 0, btQuaternion(btVector3(1, 0, 0), SIMD_PI / 4)), false},
        OverlapCase{"CrossedEdgesTouching", box({0, 0, 0}, kUnit, 0, btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4)),
                    box({0, 2.75f, 0}, kUnit, 0, btQuaternion(btVector3(1, 0, 0), SIMD_PI / 4)), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The distance functions underneath, where a fault would hide behind the
// reach of a radius.
TEST(SegmentDistance, MeasuresBetweenTheNearestPoints) {
  using zv::phys::segmentDistance2;
  // Each segment runs from p to q, and equal ends make it a point. The expected values are
  // squared, so an offset of (3, 4) gives 25. In the last skew case the nearest ends are (1, 0)
  // and (2, 1), which gives 1 + 1 = 2.
  struct Case {
    const char* name;
    btVector3 p1, q1, p2, q2;
    btScalar expected;  // squared
  } cases[] = {
      {"points", {0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}, 25},
      {"point to segment middle", {0, 2, 0}, {0, 2, 0}, {-1, 0, 0}, {1, 0, 0}, 4},
      {"point beyond the end", {3, 0, 0}, {3, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 4},
      {"segment to point", {-1, 0, 0}, {1, 0, 0}, {0, 0, 2}, {0, 0, 2}, 4},
      {"parallel overlapping", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, 1},
      {"parallel apart end to end", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, 4},
      {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0},
      {"crossed at a height", {-1, 0, 0}, {1, 0, 0}, {0, 3, -1}, {0, 3, 1}, 9},
      {"skew, nearest at both ends", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 5, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(segmentDistance2(c.p1, c.q1, c.p2, c.q2), c.expected, 1e-5f);
    // Swapping the segments must not change the distance.
    EXPECT_NEAR(segmentDistance2(c.p2, c.q2, c.p1, c.q1), c.expected, 1e-5f);
    // Neither must running both segments backwards, which moves a nearest point from the start of
    // a segment to its end. This catches clamping that works at one end only.
    EXPECT_NEAR(segmentDistance2(c.q1, c.p1, c.q2, c.p2), c.expected, 1e-5f);
  }
}

TEST(BoxDistance, MeasuresFromTheCoreInTheBoxFrame) {
  // Its centre is off the origin, so a distance that forgot to subtract the centre would come out
  // wrong. It spans x 0 to 2, and y and z from -1 to 1.
  const Core square = box({1, 0, 0}, kUnit);
  const Core turned = box({1, 0, 0}, kUnit, 0, yaw45());
  const Core bar = box({0, 0, 0}, kBarHalf, 0, yaw30());
  struct Case {
    const char* name;
    // Refers to the cores declared above, which must outlive the table.
    const Core& b;
    btVector3 p, q;  // q == p: a point
    // Squared distance to the core, with zero anywhere inside it. The point (3, 2, -3) is 1, 1 and
    // 2 beyond the square's faces, giving 1 + 1 + 4 = 6. The segment across the turned bar crosses
    // it at 1.5 along its length, short of the end at 2, so it gives 0.
    btScalar expected;
  } cases[] = {
      {"inside", square, {1.5f, 0.5f, -0.5f}, {1.5f, 0.5f, -0.5f}, 0},
      {"off a face", square, {4, 0, 0}, {4, 0, 0}, 4},
      {"off an edge", square, {3, 2, 0}, {3, 2, 0}, 2},
      {"off a corner", square, {3, 2, -3}, {3, 2, -3}, 6},
      {"off a turned corner", turned, {1 + kRoot2 + 1, 0, 0}, {1 + kRoot2 + 1, 0, 0}, 1},
      {"off the end of a turned bar", bar, kBarAxis * 3, kBarAxis * 3, 1},
      {"segment across a turned bar", bar, kBarAxis * 1.5f + btVector3(0, 3, 0), kBarAxis * 1.5f - btVector3(0, 3, 0), 0},
      {"segment past a face", square, {-5, 3, 0}, {5, 3, 0}, 4},
      {"segment ending short of a face", square, {4, 0, 0}, {9, 0, 0}, 4},
      {"segment through", square, {-5, 0, 0}, {5, 0, 0}, 0},
      {"segment past an edge", square, {3, -5, 2}, {3, 5, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Point cases go through the point function here and then through the segment function below
    // as a segment of no length. Both must give the same value, so the segment code may not divide
    // by that length.
    if (c.p == c.q) {
      EXPECT_NEAR(zv::phys::boxDistance2(c.b, c.p), c.expected, 1e-4f);
    }
    EXPECT_NEAR(zv::phys::segmentBoxDistance2(c.b, c.p, c.q), c.expected, 1e-4f);
  }
}

// Bullet's shapes as the world hands them over: pose, capsule axis, margin.
TEST(ShapeCore, ReadsBulletShapesWhereTheyAre) {
  // The collision object keeps only a pointer to its shape. The shapes are declared before it, so
  // they are still alive for as long as it can refer to them.
  btSphereShape ball(0.5f);
  btCapsuleShape upright(0.3f, 1.0f);   // along its y
  // Bullet's capsule height is the distance between the cap centres and leaves the caps out. A
  // height of 2 puts the ends at -1 and 1, and the height of 1 above puts them at -0.5 and 0.5.
  btCapsuleShapeZ lengthwise(0.2f, 2.0f);
  btBoxShape crate(btVector3(1, 2, 3));
  btCylinderShape drum(btVector3(1, 1, 1));
  btCollisionObject o;
  // One core is reused for every shape, so each successful call has to overwrite what the shape
  // before it left behind.
  Core c{};

  o.setCollisionShape(&ball);
  o.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1, 2, 3)));
  ASSERT_TRUE(zv::phys::coreOf(o, c));
  EXPECT_EQ(c.kind, Core::Sphere);
  // The pose has no rotation, so the centre is carried over without rounding and can be compared
  // exactly.
  EXPECT_EQ(c.a, btVector3(1, 2, 3));
  EXPECT_EQ(c.b, btVector3(1, 2, 3));
  EXPECT_FLOAT_EQ(c.radius, 0.5f);

  // Turned a quarter about z, the capsule's y lies along -x.
  o.setCollisionShape(&upright);
  o.setWorldTransform(btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0, 1, 0)));
  ASSERT_TRUE(zv::phys::coreOf(o, c));
  EXPECT_EQ(c.kind, Core::Capsule);
  // End a is the one on the negative side of the capsule's own axis. Local (0, -0.5, 0) turns to
  // (0.5, 0, 0), and the object's position lifts it to (0.5, 1, 0).
  EXPECT_NEAR((c.a - btVector3(0.5f, 1, 0)).length(), 0, 1e-5f);
  EXPECT_NEAR((c.b - btVector3(-0.5f, 1, 0)).length(), 0, 1e-5f);
  EXPECT_FLOAT_EQ(c.radius, 0.3f);

  o.setCollisionShape(&lengthwise);
  // The object still holds the quarter turn from the capsule before, so it is put back to the
  // identity to leave this one along z.
  o.setWorldTransform(btTransform::getIdentity());
  ASSERT_TRUE(zv::phys::coreOf(o, c));
  EXPECT_NEAR((c.a - btVector3(0, 0, -1)).length(), 0, 1e-5f);
  EXPECT_NEAR((c.b - btVector3(0, 0, 1)).length(), 0, 1e-5f);

  o.setCollisionShape(&crate);
  o.setWorldTransform(btTransform(yaw45(), btVector3(0, 0, 0)));
  ASSERT_TRUE(zv::phys::coreOf(o, c));
  EXPECT_EQ(c.kind, Core::Box);
  // The margin is read from the shape, so the test does not depend on Bullet's default. It must be
  // above zero, or the check of the reduced half size would pass even if nothing had been taken
  // off.
  const btScalar m = crate.getMargin();
  EXPECT_GT(m, 0);
  EXPECT_NEAR((c.half - btVector3(1 - m, 2 - m, 3 - m)).length(), 0, 1e-5f);
  // Core and radius add up to the size the box was made with, for example (1 - m) + m = 1 along x.
  EXPECT_FLOAT_EQ(c.radius, m);
  // Column 0 of the basis is where the box's own x axis points in the world, here (0.71, 0, -0.71)
  // after 45 degrees about y. A transposed basis would flip the sign of z.
  EXPECT_NEAR((c.basis.getColumn(0) - btVector3(std::sqrt(0.5f), 0, -std::sqrt(0.5f))).length(), 0, 1e-5f);

  o.setCollisionShape(&drum);
  // A cylinder is neither sphere, capsule nor box, so it has no core and the call says so by
  // returning false. The contents of c are not checked after that.
  EXPECT_FALSE(zv::phys::coreOf(o, c));
}

}  // namespace
