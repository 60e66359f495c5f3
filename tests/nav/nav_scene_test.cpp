/*
 * Checks which colliders a navigation bake takes in, then runs the physics-demo scene as a whole.
 * The bake test lays out boxes with box(), bakes once and samples points near them. The scene
 * tests build their own engine without the fixture, resetting all statics first so that a second
 * run in the same process starts from the same state.
 */
#include "nav_fixture.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/scene_manager.hpp"

using navtest::NavFixture;
using zv::Vec3;

namespace {

// The position is the centre and the size the full extent: the ground at y -0.5 with height 1 has
// its top at y 0.
zv::BoxCollider& box(zv::World& w, const Vec3& at, const Vec3& size, zv::NavArea area, bool trigger = false) {
  auto& g = w.create("box");
  g.transform().setPosition(at);
  auto& c = g.addComponent<zv::BoxCollider>();
  c.setSize(size);
  c.navArea = area;
  c.setIsTrigger(trigger);
  return c;
}

TEST_F(NavFixture, TheBakeReadsTheCollidersMarkedForIt) {
  zv::World& w = engine->world();
  box(w, {0, -0.5f, 0}, {40, 1, 40}, zv::NavArea::Walkable);
  box(w, {0, 1, 0}, {10, 2, 1}, zv::NavArea::Obstacle);
  box(w, {0, 1, 10}, {10, 2, 1}, zv::NavArea::None);                  // not part of the mesh
  box(w, {0, 1, -10}, {10, 2, 1}, zv::NavArea::Obstacle, true);       // a trigger blocks nobody
  box(w, {0, 1, 15}, {4, 2, 4}, zv::NavArea::Obstacle).setEnabled(false);
  nav().bake();
  ASSERT_TRUE(nav().hasMesh());
  Vec3 p;
  EXPECT_TRUE(nav().samplePosition({5, 0, 5}, 0.3f, p));
  // The wall covers z -0.5..0.5, so a search of 0.3 around the origin can't get out of it.
  EXPECT_FALSE(nav().samplePosition({0, 0, 0}, 0.3f, p)) << "inside the obstacle";
  EXPECT_TRUE(nav().samplePosition({0, 0, -10}, 0.3f, p)) << "under the trigger";
  EXPECT_TRUE(nav().samplePosition({0, 0, 15}, 0.3f, p)) << "under the disabled collider";
  // The unmarked box is not in the mesh: its top is not walkable and the
  // ground under it is.
  EXPECT_TRUE(nav().samplePosition({0, 0, 10}, 0.3f, p));
  // p still holds the result of the sample just above; the box's top is at y 2, so a height near 0
  // means the ground was found.
  EXPECT_NEAR(p.y, 0.0f, 0.1f);
}

TEST(PhysicsDemoScene, RunsTenSecondsWithoutAWarning) {
  zv::resetAllStatics();
  zv::Engine e(zvtest::quietOptions());
  ASSERT_TRUE(e.scenes().loadNow("physics-demo"));
  e.runFrames(600);
  for (auto& l : e.log().lines()) EXPECT_NE(l.level, zv::LogLevel::Warning) << l.text;
  for (auto& l : e.log().lines()) EXPECT_NE(l.level, zv::LogLevel::Error) << l.text;

  const auto agents = e.world().findObjectsOfType<zv::NavMeshAgent>();
  EXPECT_EQ(agents.size(), 100u);
  int moved = 0;
  for (auto* a : agents) {
    EXPECT_TRUE(a->isOnNavMesh());
    moved += zv::length(a->velocity()) > 0.1f ? 1 : 0;
  }
  EXPECT_GT(moved, 50);
  const auto bodies = e.world().findObjectsOfType<zv::Rigidbody>();
  EXPECT_EQ(bodies.size(), 20u);
  // Everything dropped has landed on something by now.
  for (auto* b : bodies) {
    EXPECT_GT(b->position().y, 0.0f) << b->gameObject().name();
    EXPECT_LT(zv::length(b->velocity()), 0.5f) << b->gameObject().name();
  }
}

TEST(PhysicsDemoScene, TheSameSeedIsTheSameRun) {
  auto run = [] {
    zv::resetAllStatics();
    zv::Engine e(zvtest::quietOptions());
    e.scenes().loadNow("physics-demo");
    e.runFrames(180);
    std::vector<Vec3> where;
    // The engine ends with this lambda, so positions are copied out as values. Agents come first,
    // then bodies, and both runs must list them in the same order for the comparison by index.
    for (auto* a : e.world().findObjectsOfType<zv::NavMeshAgent>()) where.push_back(a->transform().position());
    for (auto* b : e.world().findObjectsOfType<zv::Rigidbody>()) where.push_back(b->position());
    return where;
  };
  const auto first = run();
  const auto second = run();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

}  // namespace
