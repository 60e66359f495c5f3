// The wandering enemy on its character mover: destinations drawn by frame
// count, the fall that keeps its speed, and the alerted approach.
#include <gtest/gtest.h>

#include "core/game_keys.hpp"
#include "enemies/wandering_enemy.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "support/headless_fixture.hpp"

namespace {

class Wanderer : public zvtest::HeadlessFixture {
 protected:
  // Builds the scene in a set order: floor unless `ground` is false, then the player 60 units
  // along z, then the guard at `at` with its mover added before the Enemy. The reference belongs
  // to the world, and `player` is kept for distance checks.
  Enemy& enemy(const zv::Vec3& at, bool ground = true) {
    zv::World::BuildScope scope(world());
    if (ground) {
      zv::GameObject& floor = world().create("Floor");
      // Half a unit down, so the top face of the 1-unit-thick box lies at y = 0.
      floor.transform().setPosition({0, -0.5f, 0});
      floor.addComponent<zv::BoxCollider>().setSize({400, 1, 400});
    }
    player = &world().create(std::string(names::Player));
    player->transform().setPosition({0, 0, 60});
    zv::GameObject& g = world().create("Guard");
    g.transform().setPosition(at);
    auto& mover = g.addComponent<zv::CharacterController>();
    mover.setCenter({0, 1, 0});
    return g.addComponent<Enemy>();
  }
  zv::GameObject* player = nullptr;
};

TEST_F(Wanderer, DrawsItsFirstDestinationAtOnceAndAnotherWhenTheFramesRunOut) {
  Enemy& e = enemy({0, 0.05f, 0});
  e.wanderCentre = {100, 0, -50};
  e.wanderRange = 10;
  frames(1);
  // A copy, since the next draw overwrites `targetPosition`.
  const zv::Vec3 first = e.targetPosition;
  EXPECT_GE(first.x, 90.0f);
  EXPECT_LT(first.x, 110.0f);
  EXPECT_GE(first.z, -60.0f);
  EXPECT_LT(first.z, -40.0f);
  EXPECT_EQ(first.x, std::floor(first.x)) << "whole numbers";
  EXPECT_GE(e.timethink, 99);
  EXPECT_LT(e.timethink, 500);
  const int left = e.timethink;
  // Runs the count down to exactly 0: the old destination must still hold there, and only the
  // following frame draws again.
  frames(left);
  EXPECT_EQ(e.timethink, 0);
  EXPECT_EQ(e.targetPosition.x, first.x);
  frames(1);
  EXPECT_GE(e.timethink, 100) << "a new draw, counted in frames";
  // It made its way towards the first one meanwhile.
  EXPECT_LT(zv::distance(e.transform().position(), first), zv::distance({0, 0, 0}, first));
  // By default the square round the origin, 400 units wide.
  EXPECT_EQ(Enemy::destinationFor({0, 0, 0}, -200, 199), zv::Vec3(-200, 0, 199));
}

TEST_F(Wanderer, AFallKeepsItsSpeedAfterLanding) {
  Enemy& e = enemy({0, 6, 0});
  // Two frames are too few to fall 6 units, so it is still in the air.
  frames(2);
  EXPECT_FALSE(e.grounded());
  seconds(1.5);
  EXPECT_TRUE(e.grounded());
  const float kept = e.fallVelocity();
  EXPECT_LT(kept, -10.0f);
  // A second of standing shows the speed neither resets nor keeps growing on the ground.
  seconds(1.0);
  EXPECT_FLOAT_EQ(e.fallVelocity(), kept) << "never reset on landing";
  EXPECT_NEAR(e.transform().position().y, 0.0f, 0.2f) << "pressed into the ground by the mover";
  EXPECT_TRUE(engine->log().contains("!alerted"));
}

TEST_F(Wanderer, AlertedByAStoredCountItClosesInOnThePlayerAndStopsShortOfHim) {
  // Stored before the enemy exists, so its first frame already finds it.
  keys::EnemiesShot.set(2);
  Enemy& e = enemy({0, 0.05f, 0});
  // Standing still in the frame movement, so only the approach moves it.
  e.Speed = 0.0f;
  frames(2);
  EXPECT_TRUE(e.isalerted);
  // At 2 units a second, 5 s covers 10 of the 60 units and leaves 50.
  seconds(5.0);
  const float d = zv::distance(e.transform().position(), player->transform().position());
  EXPECT_NEAR(d, 60.0f - 10.0f, 0.3f) << "2 units a second";
  // 45 s in all would cover 90 units, more than the 60 between them, so the distance left shows
  // where it stopped.
  seconds(40.0);
  EXPECT_NEAR(zv::distance(e.transform().position(), player->transform().position()), e.attckdist, 0.5f);
  EXPECT_TRUE(engine->log().contains("alerted"));
}

}  // namespace
