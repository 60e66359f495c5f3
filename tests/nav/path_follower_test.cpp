/*
 * Moves a PathFollower along its points frame by frame and checks order, distance, facing and
 * which follower is remembered as the last one. make() builds a configured follower, and each test
 * then steps the engine at 60 frames a second, so distances come out as speed times frames / 60.
 * visits() turns the changes of targetIndex into a list of reached points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nav/path_follower.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

using zv::PathFollower;
using zv::Vec3;

namespace {

class PathFollowerTest : public zvtest::HeadlessFixture {
 protected:
  PathFollower& make(const std::string& name, std::vector<Vec3> pts, PathFollower::EndMode mode, float speed) {
    zv::GameObject& g = engine->world().create(name);
    zv::World::BuildScope scope(engine->world());
    auto& f = g.addComponent<PathFollower>();
    f.points = std::move(pts);
    f.endMode = mode;
    f.speed = speed;
    f.startAtFirstPoint = true;
    return f;
  }

  // The waypoint indices in the order they are reached, over `frames`.
  std::vector<int> visits(PathFollower& f, int frames) {
    std::vector<int> out;
    for (int i = 0; i < frames; ++i) {
      const int before = f.targetIndex;
      engine->step(1.0f / 60.0f);
      // A point counts when the target moves on from it, so at most one is recorded per frame.
      // With Once the last point never shows up, because nothing follows it.
      if (f.targetIndex != before) out.push_back(before);
    }
    return out;
  }
};

const std::vector<Vec3> kSquare = {{0, 0, 0}, {6, 0, 0}, {6, 0, 6}, {0, 0, 6}};

TEST_F(PathFollowerTest, ReachesPointsInOrderForEachEndMode) {
  struct Case {
    PathFollower::EndMode mode;
    std::vector<int> order;
  };
  // Speed 6: one leg a second. It starts on point 0, which counts as reached.
  const Case cases[] = {
      {PathFollower::EndMode::Loop, {0, 1, 2, 3, 0, 1, 2}},
      {PathFollower::EndMode::PingPong, {0, 1, 2, 3, 2, 1, 0}},
      {PathFollower::EndMode::Once, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    auto& f = make("rider", kSquare, c.mode, 6.0f);
    // For Loop and PingPong six legs take 360 frames; the 10 extra keep the seventh entry from
    // hanging on rounding in the last frame.
    EXPECT_EQ(visits(f, 6 * 60 + 10), c.order) << static_cast<int>(c.mode);
    engine->world().destroyImmediate(f.gameObject());
  }
}

TEST_F(PathFollowerTest, OnceStopsOnTheLastPoint) {
  auto& f = make("rider", kSquare, PathFollower::EndMode::Once, 6.0f);
  // Three legs take 3 seconds, which leaves 2 to show that it stays there.
  engine->runFrames(5 * 60);
  EXPECT_TRUE(f.finished);
  EXPECT_TRUE(zv::approxEqual(f.transform().position(), kSquare.back()));
}

TEST_F(PathFollowerTest, SpeedChangesTakeEffectAtOnceAndCarryAcrossCorners) {
  auto& f = make("rider", {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, PathFollower::EndMode::Loop, 5.0f);
  engine->runFrames(60);
  EXPECT_NEAR(f.transform().position().x, 5.0f, 1e-3f);
  f.speed = 20.0f;
  engine->runFrames(60);
  EXPECT_NEAR(f.transform().position().x, 25.0f, 1e-3f);
  f.speed = 0.0f;
  engine->runFrames(30);
  EXPECT_NEAR(f.transform().position().x, 25.0f, 1e-3f);
  // Across the corner at (100, 0, 0) the distance walked is still exact.
  f.speed = 90.0f;
  // 90 units from x 25: 75 reach the corner and the other 15 go along z.
  engine->runFrames(60);
  EXPECT_NEAR(f.transform().position().x, 100.0f, 1e-3f);
  EXPECT_NEAR(f.transform().position().z, 15.0f, 1e-2f);
}

TEST_F(PathFollowerTest, FacesTheWayItTravels) {
  auto& f = make("rider", kSquare, PathFollower::EndMode::Loop, 6.0f);
  engine->runFrames(30);
  EXPECT_LT(zv::angleBetween(f.transform().forward(), Vec3{1, 0, 0}), 1.0f);
  // Frame 30 was halfway along the first side; frame 90 is halfway along the second.
  engine->runFrames(60);
  EXPECT_LT(zv::angleBetween(f.transform().forward(), Vec3{0, 0, 1}), 1.0f);
}

TEST_F(PathFollowerTest, ObjectWaypointsAreFollowedWhereTheyAreNow) {
  auto& a = engine->world().create("a");
  auto& b = engine->world().create("b");
  a.transform().setPosition({0, 0, 0});
  b.transform().setPosition({10, 0, 0});
  auto& f = make("rider", {}, PathFollower::EndMode::PingPong, 5.0f);
  f.pointObjects = {&a, &b};
  engine->runFrames(30);
  b.transform().setPosition({0, 0, 10});  // the point moves away
  engine->runFrames(30);
  // After 2.5 units along x it turns for the moved point and covers another 2.5, nearly all in z;
  // with the old position kept, z would stay 0.
  EXPECT_GT(f.transform().position().z, 0.5f);
}

TEST_F(PathFollowerTest, LastNamesTheFollowerCreatedLastUntilItGoes) {
  auto& first = make("first", kSquare, PathFollower::EndMode::Loop, 1.0f);
  EXPECT_EQ(PathFollower::last.get(), &first);
  auto& second = make("second", kSquare, PathFollower::EndMode::Loop, 1.0f);
  EXPECT_EQ(PathFollower::last.get(), &second);
  // What the characters riding a path do at start.
  PathFollower::last->speed = 3.0f;
  EXPECT_EQ(second.speed, 3.0f);
  EXPECT_EQ(first.speed, 1.0f);
  engine->world().destroyImmediate(second.gameObject());
  // The handle goes empty rather than back to first, which is still alive.
  EXPECT_FALSE(PathFollower::last);
}

}  // namespace
