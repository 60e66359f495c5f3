/*
 * Runs bodies, colliders and joints through a fixed number of physics steps and compares the
 * result with hand-worked motion. The expected speeds rest on a step of 0.02 seconds, so 50 steps
 * are one second. Tests that need several parts create them inside a World::BuildScope and step
 * only after it has closed; raycasts show whether the collision shapes agree with the transforms.
 * Settings, pushes and removals between steps check what takes effect at once and what waits for
 * the next step.
 */
#include "physics_fixture.hpp"

namespace {

using phystest::PhysicsFixture;
using zv::Vec3;

using BodyTest = PhysicsFixture;

struct FallCase {
  const char* name;
  int shape;  // 0 box, 1 sphere, 2 capsule
  float restY;  // centre height when lying on a floor whose top is y 0
};

class Falling : public PhysicsFixture, public ::testing::WithParamInterface<FallCase> {};

TEST_P(Falling, BodyLandsOnABoxAndStays) {
  box("floor", {0, -0.5f, 0}, {20, 1, 20});
  zv::Rigidbody* rb;
  {
    zv::World::BuildScope scope(world());
    auto& g = object("falling", {0, 5, 0});
    switch (GetParam().shape) {
      case 0: g.addComponent<zv::BoxCollider>().setSize({1, 1, 1}); break;
      case 1: g.addComponent<zv::SphereCollider>().setRadius(0.5f); break;
      default: {
        auto& c = g.addComponent<zv::CapsuleCollider>();
        c.setRadius(0.3f);
        c.setHeight(2.0f);
        c.setDirection(0);  // lying along x so it settles on its side
      }
    }
    rb = &g.addComponent<zv::Rigidbody>();
  }
  steps(10);
  EXPECT_LT(rb->transform().position().y, 5.0f) << "the transform follows the body";
  EXPECT_LT(rb->velocity().y, -1.0f);
  // The drop of 4.5 units takes a little under a second, which leaves about three to settle within
  // the 200 steps.
  steps(190);
  EXPECT_NEAR(rb->transform().position().y, GetParam().restY, 0.05f);
  EXPECT_LT(zv::length(rb->velocity()), 0.05f) << "comes to rest, also a capsule on its side";
  EXPECT_NEAR(rb->transform().position().x, 0.0f, 0.05f);
}

// restY is half the box's height, the sphere's radius, and for the capsule its radius of 0.3, as
// its axis lies flat.
INSTANTIATE_TEST_SUITE_P(Shapes, Falling,
                         ::testing::Values(FallCase{"Box", 0, 0.5f}, FallCase{"Sphere", 1, 0.5f},
                                           FallCase{"Capsule", 2, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
  zv::ForceMode mode;
  float velocityBeforeStep;  // along x, mass 2, push 10
  float velocityAfterStep;
};

class Forces : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Forces, ModesChangeVelocityAsDocumented) {
  auto& s = sphere("ball", {0, 10, 0}, 0.5f);
  auto& rb = s.gameObject().addComponent<zv::Rigidbody>();
  rb.mass = 2.0f;
  rb.useGravity = false;
  rb.addForce({10, 0, 0}, GetParam().mode);
  // Impulse and VelocityChange show in the velocity at once; Force and Acceleration leave it at 0
  // until the step applies them.
  EXPECT_NEAR(rb.velocity().x, GetParam().velocityBeforeStep, 1e-4f);
  steps(1);
  EXPECT_NEAR(rb.velocity().x, GetParam().velocityAfterStep, 1e-4f);
  steps(1);
  EXPECT_NEAR(rb.velocity().x, GetParam().velocityAfterStep, 1e-4f) << "forces last one step";
}

// With a push of 10, mass 2 and a step of 0.02: Force gives 10 / 2 * 0.02 = 0.1, Acceleration
// ignores the mass and gives 10 * 0.02 = 0.2, Impulse gives 10 / 2 = 5, VelocityChange gives 10.
INSTANTIATE_TEST_SUITE_P(Modes, Forces,
                         ::testing::Values(ForceCase{zv::ForceMode::Force, 0.0f, 0.1f},
                                           ForceCase{zv::ForceMode::Acceleration, 0.0f, 0.2f},
                                           ForceCase{zv::ForceMode::Impulse, 5.0f, 5.0f},
                                           ForceCase{zv::ForceMode::VelocityChange, 10.0f, 10.0f}));

TEST_F(BodyTest, DragGravityFlagAndFrozenAxes) {
  auto& a = sphere("dragged", {0, 10, 0}, 0.5f).gameObject().addComponent<zv::Rigidbody>();
  a.useGravity = false;
  a.drag = 5.0f;
  a.setVelocity({10, 0, 0});
  steps(1);
  // Drag divides the speed: 10 / 1.1 = 9.091. Multiplying by 1 - 0.1 would give 9.0, which the
  // tolerance rules out.
  EXPECT_NEAR(a.velocity().x, 10.0f / (1.0f + 5.0f * 0.02f), 1e-3f);

  auto& b = sphere("frozen", {10, 10, 0}, 0.5f).gameObject().addComponent<zv::Rigidbody>();
  b.constraints = zv::freeze::kPositionY | zv::freeze::kRotation;
  // x stays free, so one unit a second for 50 steps ends at 11, while the spin set below must have
  // no effect.
  b.setVelocity({1, 0, 0});
  b.setAngularVelocity({0, 3, 0});
  steps(50);
  EXPECT_NEAR(b.transform().position().y, 10.0f, 1e-4f) << "gravity cannot pull along a frozen axis";
  EXPECT_NEAR(b.transform().position().x, 11.0f, 1e-2f);
  EXPECT_LT(zv::angleBetween(b.transform().rotation(), zv::kIdentity), 0.01f);

  b.useGravity = true;
  b.constraints = zv::freeze::kNone;
  steps(10);
  EXPECT_LT(b.transform().position().y, 9.9f) << "settings changed later take effect";
}

TEST_F(BodyTest, KinematicMoveLandsAtTheStepAndPushesADynamicBody) {
  box("floor", {0, -0.5f, 0}, {40, 1, 40});
  auto& pusher = box("pusher", {-3, 1, 0}, {1, 2, 2});
  auto& prb = pusher.gameObject().addComponent<zv::Rigidbody>();
  prb.isKinematic = true;
  auto& crate = box("crate", {0, 0.5f, 0}, {1, 1, 1});
  auto& crb = crate.gameObject().addComponent<zv::Rigidbody>();
  steps(5);

  prb.movePosition({-2.9f, 1, 0});
  EXPECT_NEAR(pusher.transform().position().x, -3.0f, 1e-5f) << "a kinematic move waits for the step";
  steps(1);
  EXPECT_NEAR(pusher.transform().position().x, -2.9f, 1e-4f);
  // The first move was i = 1. Each step adds 0.1, and the pusher's front face meets the crate at i
  // = 20, when its centre is at x -1; at i = 60 the face is at 3.5.
  for (int i = 2; i <= 60; ++i) {
    prb.movePosition({-3.0f + 0.1f * i, 1, 0});
    steps(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 3.0f, 1e-3f);
  EXPECT_GT(crb.transform().position().x, 3.0f) << "the crate was shoved along";
  EXPECT_FALSE(prb.isSleeping());
}

TEST_F(BodyTest, CodeTeleportsADynamicBodyAndItCarriesOn) {
  auto& rb = sphere("ball", {0, 10, 0}, 0.5f).gameObject().addComponent<zv::Rigidbody>();
  rb.useGravity = false;
  rb.setVelocity({0, 0, 1});
  steps(10);
  // The jump goes through the transform, not the body. z restarts at 0, so the 0.2 below comes
  // from the ten steps after it: 1 unit a second for 0.2 seconds.
  rb.transform().setPosition({50, 10, 0});
  steps(10);
  EXPECT_NEAR(rb.transform().position().x, 50.0f, 1e-4f);
  EXPECT_NEAR(rb.transform().position().z, 0.2f, 1e-3f) << "velocity kept across the jump";
  EXPECT_TRUE(zv::Physics::raycast({50, 10, -5}, {0, 0, 1}));
}

TEST_F(BodyTest, ChildCollidersMakeOneCompoundBody) {
  box("floor", {0, -0.5f, 0}, {40, 1, 40});
  zv::Rigidbody* rb;
  {
    zv::World::BuildScope scope(world());
    auto& car = object("car", {0, 3, 0});
    rb = &car.addComponent<zv::Rigidbody>();
    for (float x : {-1.0f, 1.0f}) {
      // The boxes are centred at x -1 and 1 and are 1 wide, so x -0.5..0.5 stays open for the ray
      // through the middle.
      auto& part = object(x < 0 ? "left" : "right", {x, 3, 0}, &car);
      part.addComponent<zv::BoxCollider>().setSize({1, 1, 1});
    }
  }
  zv::RaycastHit hit;
  // No step has run yet: the shapes must be there for queries once the scope has closed. The hit
  // names the child that owns the collider, while its rigidbody is the parent's.
  ASSERT_TRUE(zv::Physics::raycast({1, 3, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "right");
  EXPECT_EQ(hit.rigidbody(), rb);
  EXPECT_EQ(hit.collider->attachedRigidbody(), rb);
  ASSERT_TRUE(zv::Physics::raycast({-1, 3, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "left");
  EXPECT_FALSE(zv::Physics::raycast({0, 3, -5}, {0, 0, 1})) << "the gap between the parts";

  steps(150);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f) << "rests on both parts";
  EXPECT_LT(zv::angleBetween(rb->transform().rotation(), zv::kIdentity), 1.0f);
  EXPECT_NEAR(world().find("left")->transform().position().x, -1.0f, 0.05f);

  // A part switched off leaves the body with the other one.
  world().find("left")->getComponent<zv::BoxCollider>()->setEnabled(false);
  // No step lies between switching the part off and this ray, so the change has to reach queries
  // at once.
  EXPECT_FALSE(zv::Physics::raycast({-1, 0.5f, -5}, {0, 0, 1}));
  EXPECT_TRUE(zv::Physics::raycast({1, 0.5f, -5}, {0, 0, 1}));
  steps(5);
}

TEST_F(BodyTest, JointsHoldAPendulumAndFallApartCleanly) {
  zv::Rigidbody* upper;
  zv::Rigidbody* lower;
  {
    zv::World::BuildScope scope(world());
    auto& a = object("upper arm", {1, 10, 0});
    a.addComponent<zv::SphereCollider>().setRadius(0.2f);
    upper = &a.addComponent<zv::Rigidbody>();
    auto& ja = a.addComponent<zv::Joint>();
    ja.kind = zv::JointKind::Ball;
    ja.anchor = {-1, 0, 0};  // fixed to the world at (0, 10, 0)

    auto& b = object("forearm", {2, 10, 0});
    b.addComponent<zv::SphereCollider>().setRadius(0.2f);
    lower = &b.addComponent<zv::Rigidbody>();
    auto& jb = b.addComponent<zv::Joint>();
    jb.connectedBody = upper;
    // From (2, 10, 0) this reaches back to (1, 10, 0), the centre of the upper arm, so the two
    // centres stay 1 apart however the joint swings.
    jb.anchor = {-1, 0, 0};
    jb.swingLimit = 30.0f;
  }
  steps(50);
  Vec3 p = upper->transform().position(), q = lower->transform().position();
  EXPECT_NEAR(zv::distance(p, {0, 10, 0}), 1.0f, 0.05f);
  EXPECT_NEAR(zv::distance(p, q), 1.0f, 0.05f);
  EXPECT_LT(p.y, 9.8f) << "it swings down";

  world().destroyImmediate(upper->gameObject());
  // Taken after the removal, so the change over the next 50 steps is one second of gravity alone.
  // upper points to a destroyed body from here on.
  const float v0 = lower->velocity().y;
  steps(50);
  EXPECT_NEAR(lower->velocity().y - v0, -9.81f, 0.3f) << "the forearm falls free, not pinned in the air";
}

}  // namespace

namespace {

TEST_F(BodyTest, KinematicFlagSwitchesAtRuntimeLikeARagdollLettingGo) {
  auto& bone = sphere("bone", {0, 10, 0}, 0.2f);
  auto& rb = bone.gameObject().addComponent<zv::Rigidbody>();
  rb.isKinematic = true;
  steps(25);
  EXPECT_NEAR(bone.transform().position().y, 10.0f, 1e-5f) << "held by its animation";
  bone.transform().setPosition({1, 10, 0});  // the animation moves it
  steps(1);
  EXPECT_TRUE(zv::Physics::raycast({1, 10, -5}, {0, 0, 1}));

  rb.isKinematic = false;
  rb.addForce({0, 0, 50}, zv::ForceMode::Impulse);  // the shot's push lands on the now loose limb
  steps(25);
  EXPECT_LT(bone.transform().position().y, 9.0f);
  EXPECT_GT(bone.transform().position().z, 5.0f);

  rb.isKinematic = true;
  const Vec3 held = bone.transform().position();
  steps(25);
  EXPECT_LT(zv::distance(bone.transform().position(), held), 1e-4f);
  EXPECT_EQ(rb.velocity(), Vec3(0.0f)) << "a kinematic body reports no motion of its own";
}

}  // namespace

namespace {

TEST_F(BodyTest, ChainOfConeTwistLimbsFallsAndSettlesInOnePiece) {
  box("floor", {0, -0.5f, 0}, {40, 1, 40});
  constexpr int kLimbs = 6;
  std::vector<zv::Rigidbody*> limbs;
  {
    zv::World::BuildScope scope(world());
    zv::GameObject* parent = nullptr;
    for (int i = 0; i < kLimbs; ++i) {
      // Each limb is a child of the one before, as bones of a humanoid are.
      auto& g = object("limb" + std::to_string(i), {0.5f + i * 1.0f, 3, 0}, parent);
      auto& c = g.addComponent<zv::CapsuleCollider>();
      c.setRadius(0.15f);
      c.setHeight(0.9f);
      c.setDirection(0);
      auto& rb = g.addComponent<zv::Rigidbody>();
      rb.mass = 3.0f;
      if (parent) {
        auto& j = g.addComponent<zv::Joint>();
        // This limb is not in the list yet, so back() is the previous one, which is also its
        // parent.
        j.connectedBody = limbs.back();
        // Halfway between neighbours: limb 1 at x 1.5 is joined at x 1.
        j.anchor = {-0.5f, 0, 0};
        j.swingLimit = 40.0f;
        j.twistLimit = 15.0f;
      }
      limbs.push_back(&rb);
      parent = &g;
    }
  }
  steps(200);
  for (int i = 0; i < kLimbs; ++i) {
    SCOPED_TRACE(i);
    const Vec3 p = limbs[i]->transform().position();
    EXPECT_GT(p.y, 0.0f);
    EXPECT_LT(p.y, 0.6f) << "lying on the floor";
    EXPECT_LT(zv::length(limbs[i]->velocity()), 0.1f);
    if (i > 0) {
      const Vec3 q = limbs[i - 1]->transform().position();
      // Both centres lie 0.5 from the joint, so a bend shortens the distance: at the full 40
      // degrees it is 0.94, still within the tolerance.
      EXPECT_NEAR(zv::distance(p, q), 1.0f, 0.1f) << "the joint holds";
    }
  }
}

}  // namespace

namespace {

TEST_F(BodyTest, OffCentrePushSpinsAndKinematicTurnWaitsForTheStep) {
  auto& plank = box("plank", {0, 10, 0}, {4, 0.2f, 0.5f});
  auto& rb = plank.gameObject().addComponent<zv::Rigidbody>();
  rb.useGravity = false;
  // The point is the plank's +x end. The lever (2, 0, 0) crossed with (0, 0, 10) gives (0, -20,
  // 0), hence the turn about -y; the centre still gets the full speed of 10, as if pushed in the
  // middle.
  rb.addForceAtPosition({0, 0, 10}, {2, 10, 0}, zv::ForceMode::Impulse);
  EXPECT_NEAR(rb.velocity().z, 10.0f, 1e-3f);
  EXPECT_LT(rb.angularVelocity().y, -0.1f) << "a push at +x towards +z turns it about -y";
  rb.setVelocity({0, 0, 0});
  rb.setAngularVelocity({0, 0, 0});
  rb.addForceAtPosition({0, 0, 10}, rb.worldCenterOfMass(), zv::ForceMode::Impulse);
  EXPECT_NEAR(zv::length(rb.angularVelocity()), 0.0f, 1e-5f) << "through the centre nothing turns";

  auto& door = box("door", {10, 1, 0}, {1, 2, 0.1f});
  auto& drb = door.gameObject().addComponent<zv::Rigidbody>();
  drb.isKinematic = true;
  drb.moveRotation(zv::fromEuler(0, 90, 0));
  EXPECT_LT(zv::angleBetween(door.transform().rotation(), zv::kIdentity), 1e-3f);
  steps(1);
  EXPECT_LT(zv::angleBetween(door.transform().rotation(), zv::fromEuler(0, 90, 0)), 1e-2f);
  // The body's own rotation must match as well; the quaternion's y is sin(45 degrees), about
  // 0.707.
  EXPECT_NEAR(drb.rotation().y, zv::fromEuler(0, 90, 0).y, 1e-4f);
}

}  // namespace

namespace {

// Bodies and joints come and go mid-run, in any order, also after the
// write-back order changed (a parent body added after its child is written
// back first): every body left still falls, nothing removed is touched again.
TEST_F(BodyTest, BodiesAndJointsLeaveInAnyOrderAndTheRestFallOn) {
  constexpr int kPairs = 6;
  std::vector<zv::GameObject*> parents, kids;
  {
    zv::World::BuildScope scope(world());
    for (int i = 0; i < kPairs; ++i) {
      // The child is made (and registered) first, its parent after.
      auto& kid = object("kid" + std::to_string(i), {3.0f * i, 20, 0});
      kid.addComponent<zv::SphereCollider>().setRadius(0.2f);
      auto& kidBody = kid.addComponent<zv::Rigidbody>();
      auto& parent = object("parent" + std::to_string(i), {3.0f * i, 21, 0});
      parent.addComponent<zv::SphereCollider>().setRadius(0.2f);
      parent.addComponent<zv::Rigidbody>();
      kid.setParent(&parent, true);
      auto& j = kid.addComponent<zv::Joint>();
      j.connectedBody = parent.getComponent<zv::Rigidbody>();
      // One unit above the kid is the parent's centre, at y 21.
      j.anchor = {0, 1, 0};
      (void)kidBody;
      parents.push_back(&parent);
      kids.push_back(&kid);
    }
  }
  steps(5);
  // Out of order: every other parent with its kid, a kid on its own, a joint alone.
  world().destroyImmediate(*parents[4]);
  world().destroyImmediate(*kids[1]);
  world().destroyImmediate(*kids[3]->getComponent<zv::Joint>());
  world().destroyImmediate(*parents[0]);
  // Takes the body from a joint that was not removed first; parents[5] has to fall on regardless.
  world().destroyImmediate(*kids[5]->getComponent<zv::Rigidbody>());
  steps(1);
  world().destroyImmediate(*parents[2]);
  // The survivors that still have a body. Other entries in parents and kids point to destroyed
  // objects, apart from kids[5], which has only lost its body.
  const std::vector<zv::GameObject*> left{parents[1], parents[3], kids[3], parents[5]};
  std::vector<float> before;
  for (zv::GameObject* g : left) before.push_back(g->transform().position().y);
  // Half a second of fall, even from rest, gives about 1.2 units, so 0.5 tells a falling body from
  // a held one.
  steps(25);
  for (size_t i = 0; i < left.size(); ++i) {
    SCOPED_TRACE(left[i]->name());
    EXPECT_LT(left[i]->transform().position().y, before[i] - 0.5f) << "still falling";
  }
}

// The step walks only the objects that may be awake: static boxes that come
// and go around a falling body (and shuffle the world's order of objects)
// must leave it landing and resting as on a floor that was always there.
TEST_F(BodyTest, StaticBoxesAddedAndRemovedMidFallStillCatchTheBody) {
  auto& ball = sphere("ball", {0, 8, 0}, 0.5f);
  auto& rb = ball.gameObject().addComponent<zv::Rigidbody>();
  std::vector<zv::GameObject*> decoys;
  // Placed from x 30 on, clear of the ball and of the floor, which ends at x 10, so only their
  // coming and going can matter.
  for (int i = 0; i < 6; ++i) decoys.push_back(&box("decoy" + std::to_string(i), {30.0f + 3.0f * i, 0, 0}, {1, 1, 1}).gameObject());
  // The ball has dropped about 0.2 of its 7.5 units, so the floor appears well below it while it
  // is moving.
  steps(10);
  box("floor", {0, -0.5f, 0}, {20, 1, 20});
  world().destroyImmediate(*decoys[0]);
  world().destroyImmediate(*decoys[3]);
  steps(5);
  box("late", {-30, 0, 0}, {1, 1, 1});
  world().destroyImmediate(*decoys[5]);
  steps(200);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
  EXPECT_LT(zv::length(rb.velocity()), 0.05f);
  EXPECT_NEAR(rb.transform().position().x, 0.0f, 0.05f);
}

}  // namespace
