/*
 * Walks a capsule character over boxes and ramps and checks where it ends up and what it reports.
 * SetUp lays a ground slab whose top is y = 0 and drops the walker from just above it. Each test
 * then calls walk() frame by frame, which moves the controller and steps the world once, so
 * positions, flags and trigger events are read after both.
 */
#include "physics_fixture.hpp"

namespace {

using phystest::PhysicsFixture;
using zv::Vec3;

class CharacterTest : public PhysicsFixture {
 protected:
  zv::CharacterController* cc = nullptr;
  // Vertical speed carried from one walk() to the next; negative is down.
  float fall = 0.0f;

  void SetUp() override {
    box("ground", {0, -0.5f, 0}, {60, 1, 60});
    zv::World::BuildScope scope(world());
    auto& g = object("walker", {0, 1.1f, 0});
    cc = &g.addComponent<zv::CharacterController>();
    cc->setRadius(0.4f);
    cc->setHeight(2.0f);
  }
  // One frame of walking at `speed` (units/s) with gravity the way a game
  // behaviour adds it.
  int walk(const Vec3& speed) {
    // On the ground a steady -1 keeps pressing the capsule down, so each move meets the floor
    // again; in the air gravity adds up.
    fall = cc->isGrounded() ? -1.0f : fall - 9.81f * kFrame;
    int flags = cc->move(Vec3(speed.x, fall, speed.z) * kFrame);
    steps(1);
    return flags;
  }
  Vec3 at() const { return cc->transform().position(); }
  // A ramp whose top face starts at ground level at z = 2 and rises along +z.
  void ramp(float degrees) {
    zv::World::BuildScope scope(world());
    auto& g = object("ramp", {0, 0, 0});
    g.transform().setRotation(zv::fromEuler(-degrees, 0, 0));
    // (0, 0.5, -10) is the middle of the box's near top edge, so subtracting its rotated offset
    // puts that edge at y 0, z 2 for any angle.
    g.transform().setPosition(Vec3(0, 0, 2) - g.transform().rotation() * Vec3(0, 0.5f, -10));
    g.addComponent<zv::BoxCollider>().setSize({10, 1, 20});
  }
};

TEST_F(CharacterTest, SettlesOnTheGroundAndReportsIt) {
  for (int i = 0; i < 30; ++i) walk({0, 0, 0});
  EXPECT_TRUE(cc->isGrounded());
  // A capsule 2 high standing on y = 0 has its centre at 1.
  EXPECT_NEAR(at().y, 1.0f, cc->skinWidth + 0.02f);
  EXPECT_TRUE(cc->collisionFlags() & zv::collision_flags::kBelow);
  // Nothing below: it falls.
  cc->transform().setPosition({0, 10, 0});
  walk({0, 0, 0});
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(CharacterTest, StopsAtAWallAndSlidesAlongIt) {
  box("wall", {0, 2, 5}, {20, 4, 1});  // face at z 4.5
  int flags = 0;
  // Flags are gathered over the whole walk, since one frame's flags tell of that move alone.
  for (int i = 0; i < 100; ++i) flags |= walk({0, 0, 5});
  EXPECT_TRUE(flags & zv::collision_flags::kSides);
  EXPECT_LT(at().z, 4.5f - cc->radius);
  EXPECT_GT(at().z, 4.5f - cc->radius - cc->skinWidth - 0.05f);
  EXPECT_TRUE(cc->isGrounded());

  // Pressing diagonally into it keeps the sideways part of the motion.
  const float x0 = at().x;
  for (int i = 0; i < 50; ++i) walk({4, 0, 4});
  EXPECT_NEAR(at().x - x0, 4.0f * 50 * kFrame, 0.3f);
  EXPECT_LT(at().z, 4.5f - cc->radius);
  // Triggers are no walls.
  box("zone", {at().x + 2, 1, at().z}, {1, 4, 1}, true);
  const float x1 = at().x;
  for (int i = 0; i < 50; ++i) walk({4, 0, 0});
  EXPECT_NEAR(at().x - x1, 4.0f, 0.1f);
}

struct SlopeCase {
  const char* name;
  float degrees;
  bool climbs;
};

class CharacterSlope : public CharacterTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(CharacterSlope, WalksUpSlopesWithinTheLimitOnly) {
  ramp(GetParam().degrees);
  for (int i = 0; i < 5; ++i) walk({0, 0, 0});
  for (int i = 0; i < 150; ++i) walk({0, 0, 3});
  if (GetParam().climbs) {
    // 9 units along the ground, most of them on the ramp.
    EXPECT_GT(at().z, 6.0f);
    // Measuring from z 2.5 instead of 2, less 0.3, leaves slack: at 20 degrees and z 6 the centre
    // must be above about 1.97.
    EXPECT_GT(at().y, 1.0f + (at().z - 2.5f) * std::tan(GetParam().degrees * zv::kDeg2Rad) - 0.3f);
    EXPECT_TRUE(cc->isGrounded());
  } else {
    EXPECT_LT(at().y, 1.0f + cc->stepOffset + 0.05f) << "no climbing a step height at a time";
    EXPECT_LT(at().z, 2.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Slopes, CharacterSlope,
                         ::testing::Values(SlopeCase{"Gentle20", 20.0f, true}, SlopeCase{"Steep35", 35.0f, true},
                                           SlopeCase{"TooSteep60", 60.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, StepsUpLowLedgesButNotHighOnes) {
  box("kerb", {0, 0.1f, 3}, {10, 0.2f, 2});  // 0.2 high, under the 0.3 step
  box("crate", {6, 0.3f, 3}, {2, 0.6f, 2});  // 0.6 high
  for (int i = 0; i < 5; ++i) walk({0, 0, 0});
  // 60 frames at 3 units/s cover 3.6 units, which ends on top of the kerb (z 2 to 4).
  for (int i = 0; i < 60; ++i) walk({0, 0, 3});
  EXPECT_GT(at().z, 3.0f);
  EXPECT_NEAR(at().y, 1.2f, cc->skinWidth + 0.05f);

  cc->transform().setPosition({6, 1.1f, -2});
  for (int i = 0; i < 5; ++i) walk({0, 0, 0});
  for (int i = 0; i < 60; ++i) walk({0, 0, 3});
  EXPECT_LT(at().z, 2.0f - cc->radius + 0.01f);
  EXPECT_LT(at().y, 1.1f);
}

TEST_F(CharacterTest, IsHitByRaysAndSeenByTriggers) {
  for (int i = 0; i < 5; ++i) walk({0, 0, 0});
  zv::RaycastHit hit;
  ASSERT_TRUE(zv::Physics::raycast({0, 1, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_NEAR(hit.distance, 10.0f - cc->radius, 1e-2f);

  auto& zone = box("zone", {0, 1, 5}, {4, 2, 1}, true);
  zone.gameObject().addComponent<phystest::TriggerLog>();
  for (int i = 0; i < 100; ++i) walk({0, 0, 5});
  // Equality also proves a single entry: no repeats while inside, and no ground.
  EXPECT_EQ(zone.gameObject().getComponent<phystest::TriggerLog>()->seen, std::vector<std::string>{"walker"});
}

}  // namespace
