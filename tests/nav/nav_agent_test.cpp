/*
 * Runs navigation agents through whole engine frames and checks where they end up, what they
 * report about their path and which warnings they log. The usual course is to give the navigation
 * world geometry, bake it, spawn an agent, step one frame, then ask for a destination and run
 * frames until remainingDistance() drops under a limit or time runs out. The engine and the
 * navigation world come from the fixture. Tests that need other geometry than the yard add their
 * own input, and set the bake settings before calling bake().
 */
#include <cmath>
#include <limits>
#include <memory>

#include "nav_fixture.hpp"

using navtest::NavFixture;
using zv::Vec3;

namespace {

struct WalkCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
  // letters, digits or underscores.
  const char* name;
  float stoppingDistance;
  bool autoBraking;
};

// NavFixture already brings the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AgentWalk : public NavFixture, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(AgentWalk, GoesAroundTheWallAndStopsWithinItsStoppingDistance) {
  bakeYard();
  auto& a = spawnAgent("walker", {0, 0, -6});
  a.radius = 0.4f;
  a.stoppingDistance = GetParam().stoppingDistance;
  a.autoBraking = GetParam().autoBraking;
  engine->step(1.0f / 60.0f);
  ASSERT_TRUE(a.isOnNavMesh());

  // The agent starts at z -6 and the wall lies across z 0, so the direct line of length 12 is
  // blocked.
  const Vec3 goal{0, 0, 6};
  ASSERT_TRUE(a.setDestination(goal));
  // Asked this frame, answered by the crowd after the frame step: nothing
  // may read the finished old path as an arrival meanwhile.
  EXPECT_TRUE(a.pathPending());
  // Infinity fails every "distance <= stoppingDistance" test, which is the form the wait below
  // uses. A 0 here would look like an arrival.
  EXPECT_EQ(a.remainingDistance(), std::numeric_limits<float>::infinity());

  engine->step(1.0f / 60.0f);
  EXPECT_FALSE(a.pathPending());
  EXPECT_TRUE(a.hasPath());
  // Straight through is 12; around the wall's end is clearly longer.
  EXPECT_GT(a.remainingDistance(), 14.0f);

  // Collected inside the wait's condition, so that a brief cut through the wall counts even if the
  // agent ends in the right place.
  bool crossedWall = false;
  const bool arrived = runUntil(
      [&] {
        crossedWall |= navtest::insideWall(a.transform().position(), a.radius);
        // Distance alone is not enough: the agent may still be rolling when it first comes within
        // the stopping distance, and the position checks below need it at rest.
        return a.remainingDistance() <= a.stoppingDistance + 1e-4f && zv::length(a.velocity()) < 1e-3f;
      },
      30.0f);
  ASSERT_TRUE(arrived) << "left " << a.remainingDistance();
  EXPECT_FALSE(crossedWall);
  EXPECT_FALSE(a.pathPending());
  const Vec3 at0 = a.transform().position();
  // Measured on the ground plane only; height has a check of its own with its own tolerance.
  const float straight = std::hypot(at0.x - goal.x, at0.z - goal.z);
  EXPECT_NEAR(at0.y, goal.y, 0.05f) << "stands on the ground, not above it";
  EXPECT_LE(straight, a.stoppingDistance + 0.1f);
  // For a stopping distance of 1.5 the accepted band is 1.2 to 1.6. For 0 the lower bound is -0.3,
  // so only the upper one decides.
  EXPECT_GE(straight, a.stoppingDistance - 0.3f) << "stopped well short of where it was told to";

  // It stays put once arrived.
  const Vec3 at = a.transform().position();
  engine->runFrames(60);
  EXPECT_LT(zv::distance(a.transform().position(), at), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AgentWalk,
                         ::testing::Values(WalkCase{"ExactBraking", 0.0f, true}, WalkCase{"ExactNoBraking", 0.0f, false},
                                           WalkCase{"ShortBraking", 1.0f, true},
                                           WalkCase{"ShortNoBraking", 1.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavFixture, SpeedZeroHoldsTheAgentEvenWhenOthersPushThrough) {
  bakeYard();
  auto& held = spawnAgent("held", {0, 0, -10});
  auto& runner = spawnAgent("runner", {-8, 0, -10});
  engine->step(1.0f / 60.0f);
  // Set before the destination is asked for, so the agent gets a path but never a speed to follow
  // it with.
  held.speed = 0.0f;
  ASSERT_TRUE(held.setDestination({0, 0, -16}));
  ASSERT_TRUE(runner.setDestination({8, 0, -10}));  // straight through the held one
  const Vec3 start = held.transform().position();
  engine->runFrames(480);
  EXPECT_LT(zv::distance(held.transform().position(), start), 1e-3f);
  EXPECT_LT(zv::length(held.velocity()), 1e-6f);
  // Zero speed must not cost the agent its path: below, raising the speed alone sets it walking,
  // with no second setDestination().
  EXPECT_TRUE(held.hasPath());
  EXPECT_GT(runner.transform().position().x, 6.0f) << "the runner should have got past";

  // A speed again and it walks its path.
  held.speed = 2.0f;
  engine->runFrames(60);
  // The destination is at z -16 and the start at z -10, so progress makes z smaller.
  EXPECT_LT(held.transform().position().z, start.z - 1.0f);
}

TEST_F(NavFixture, IsStoppedKeepsThePathButDoesNotMove) {
  bakeYard();
  auto& a = spawnAgent("a", {-10, 0, -10});
  engine->step(1.0f / 60.0f);
  a.setDestination({10, 0, -10});
  engine->runFrames(30);
  // Set in mid-walk, so this also checks that the speed already gathered does not carry the agent
  // on.
  a.isStopped = true;
  const Vec3 at = a.transform().position();
  engine->runFrames(60);
  EXPECT_LT(zv::distance(a.transform().position(), at), 1e-3f);
  EXPECT_TRUE(a.hasPath());
  // No new destination is given, so moving again proves that the old path was kept.
  a.isStopped = false;
  engine->runFrames(30);
  EXPECT_GT(a.transform().position().x, at.x + 0.5f);
}

TEST_F(NavFixture, FrozenTimeMovesNobody) {
  bakeYard();
  auto& a = spawnAgent("a", {-10, 0, -10});
  engine->step(1.0f / 60.0f);
  a.setDestination({10, 0, -10});
  engine->runFrames(30);
  engine->time().setTimeScale(0.0f);
  const Vec3 at = a.transform().position();
  engine->runFrames(30);
  // Compared exactly, where the stopped agent above is allowed 1e-3: with time frozen no frame may
  // nudge the position at all.
  EXPECT_EQ(a.transform().position(), at);
  engine->time().setTimeScale(1.0f);
  engine->runFrames(30);
  EXPECT_GT(a.transform().position().x, at.x + 0.5f);
}

TEST_F(NavFixture, BaseOffsetLiftsAndLowersTheBodyOnly) {
  bakeYard();
  auto& a = spawnAgent("body", {3, 0, -8});
  engine->step(1.0f / 60.0f);
  // nextPosition() is the point on the mesh; the transform is that point plus baseOffset in
  // height. With no offset yet the two heights agree.
  const Vec3 ground = a.nextPosition();
  EXPECT_NEAR(a.transform().position().y, ground.y, 1e-4f);

  // The way dead bodies sink: a little lower every frame.
  a.speed = 0.0f;
  for (int i = 0; i < 60; ++i) {
    // Sixty steps of 0.35 / 60 add up to 0.35, the depth checked after the loop.
    a.baseOffset -= 0.35f / 60.0f;
    engine->step(1.0f / 60.0f);
  }
  EXPECT_NEAR(a.transform().position().y, ground.y - 0.35f, 1e-3f);
  EXPECT_NEAR(a.nextPosition().y, ground.y, 1e-4f) << "the agent itself stays on the mesh";
  EXPECT_NEAR(a.transform().position().x, ground.x, 1e-4f);
  EXPECT_NEAR(a.transform().position().z, ground.z, 1e-4f);

  // The offset is absolute, not added to the last height: going from -0.35 to 1 must give ground +
  // 1, not ground + 0.65.
  a.baseOffset = 1.0f;
  engine->step(1.0f / 60.0f);
  EXPECT_NEAR(a.transform().position().y, ground.y + 1.0f, 1e-4f);
}

TEST_F(NavFixture, AgentPlacedWithItsBaseOffsetFindsTheMeshBelowIt) {
  bakeYard();
  zv::GameObject& g = engine->world().create("tall");
  g.transform().setPosition({2, 1.0f, 8});
  {
    // The offset is set while the scope is open, before the first frame step. The object stands at
    // y 1, so the mesh has to be looked for one unit lower, around y 0.
    zv::World::BuildScope scope(engine->world());
    g.addComponent<zv::NavMeshAgent>().baseOffset = 1.0f;
  }
  engine->step(1.0f / 60.0f);
  auto* a = g.getComponent<zv::NavMeshAgent>();
  ASSERT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(a->nextPosition().y, 0.0f, 0.3f);
  EXPECT_NEAR(g.transform().position().y, a->nextPosition().y + 1.0f, 1e-4f);
}

TEST_F(NavFixture, WarpMovesAtOnceAndDropsThePath) {
  bakeYard();
  auto& a = spawnAgent("a", {-10, 0, -10});
  engine->step(1.0f / 60.0f);
  a.setDestination({10, 0, 10});
  engine->runFrames(10);

  ASSERT_TRUE(a.warp({12, 0, 12}));
  // No frame is stepped between the warp and these checks: the transform has to move within the
  // call itself.
  EXPECT_NEAR(a.transform().position().x, 12.0f, 0.05f);
  EXPECT_NEAR(a.transform().position().z, 12.0f, 0.05f);
  EXPECT_FALSE(a.hasPath());
  EXPECT_FALSE(a.pathPending());
  // Zero, not infinity: infinity stands for a path still being waited for, and after a warp
  // nothing is pending.
  EXPECT_EQ(a.remainingDistance(), 0.0f);
  engine->runFrames(30);
  EXPECT_NEAR(a.transform().position().x, 12.0f, 0.05f) << "no path left to walk";

  // Nowhere near the mesh: refused, and the agent stays where it was.
  EXPECT_FALSE(a.warp({300, 0, 300}));
  EXPECT_TRUE(a.isOnNavMesh());
  engine->step(1.0f / 60.0f);
  EXPECT_NEAR(a.transform().position().x, 12.0f, 0.05f);
}

TEST_F(NavFixture, AgentOffTheMeshWarnsOnceAndStandsStill) {
  bakeYard();
  auto& a = spawnAgent("lost", {200, 0, 200});
  engine->step(1.0f / 60.0f);
  EXPECT_FALSE(a.isOnNavMesh());
  // Unlike a request made before any bake, which is kept, this one is refused at once, as the mesh
  // exists and the agent is not on it.
  EXPECT_FALSE(a.setDestination({0, 0, -10}));
  EXPECT_FALSE(a.pathPending());
  engine->runFrames(120);
  // One warning over 121 frames: the agent must not report itself anew on each of them.
  EXPECT_EQ(warnings("'lost' is not close enough to the navigation mesh"), 1u);
  EXPECT_EQ(a.transform().position(), (Vec3{200, 0, 200}));

  // Warped onto the mesh it becomes a normal agent.
  ASSERT_TRUE(a.warp({-10, 0, -10}));
  EXPECT_TRUE(a.setDestination({-10, 0, -5}));
  EXPECT_TRUE(runUntil([&] { return a.remainingDistance() < 0.1f; }, 10.0f));
}

TEST_F(NavFixture, DestinationAskedBeforeTheBakeIsKeptUntilTheAgentStands) {
  // No bake call: the first frame with agents bakes the geometry there is.
  nav().addInput(navtest::yard());
  auto& a = spawnAgent("early", {-10, 0, -10});
  // Accepted although there is no mesh yet; the request waits as pending, with the remaining
  // distance infinite, until the first step has baked the input.
  ASSERT_TRUE(a.setDestination({-10, 0, -4}));
  EXPECT_TRUE(a.pathPending());
  EXPECT_EQ(a.remainingDistance(), std::numeric_limits<float>::infinity());
  engine->step(1.0f / 60.0f);
  EXPECT_TRUE(nav().baked());
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_NEAR(a.destination().z, -4.0f, 0.05f);
  EXPECT_TRUE(runUntil([&] { return a.remainingDistance() < 0.1f; }, 10.0f));
}

TEST_F(NavFixture, DestinationSnapsToTheNearestMeshPointOrIsRefused) {
  bakeYard();
  auto& a = spawnAgent("a", {-10, 0, -10});
  engine->step(1.0f / 60.0f);
  // Inside the wall: the nearest walkable point is beside it.
  ASSERT_TRUE(a.setDestination({0, 1.5f, 0}));
  // The wall's face is at 0.5 from the middle and the mesh starts about an agent radius further
  // out, hence at least 0.85. Either side will do, so the sign is dropped.
  EXPECT_GE(std::fabs(a.destination().z), 0.5f + 0.35f);
  EXPECT_NEAR(a.destination().y, 0.0f, 0.3f);
  // Far outside the yard nothing is near: refused, the old destination kept.
  const Vec3 before = a.destination();
  EXPECT_FALSE(a.setDestination({100, 0, 100}));
  EXPECT_EQ(a.destination(), before);
}

TEST_F(NavFixture, UnreachableDestinationEndsAtTheNearestReachablePoint) {
  nav().addInput(navtest::yard());
  zv::NavInput island;
  // The yard ends at x 20 and the island starts at 22; the gap of 2 splits the mesh into two
  // unconnected parts.
  island.addQuad(22, -4, 30, 4, 0.0f, zv::NavSurface::Walkable);
  nav().addInput(island);
  nav().bake();
  auto& a = spawnAgent("a", {10, 0, -10});
  engine->step(1.0f / 60.0f);
  // Accepted, since the point lies on the mesh. That it cannot be reached shows only later,
  // through pathPartial().
  ASSERT_TRUE(a.setDestination({26, 0, 0}));
  engine->runFrames(5);
  EXPECT_TRUE(a.pathPartial());
  // The remaining distance counts to the end of the partial path, so it nears 0 at the yard's edge
  // although the asked point is still beyond the gap.
  ASSERT_TRUE(runUntil([&] { return a.remainingDistance() < 0.1f; }, 20.0f));
  // At the yard's edge nearest the island, and there it stays, not asking
  // for a path again and again.
  EXPECT_GT(a.transform().position().x, 19.0f);
  const Vec3 at = a.transform().position();
  int pending = 0;
  for (int i = 0; i < 120; ++i) {
    engine->step(1.0f / 60.0f);
    pending += a.pathPending() ? 1 : 0;
  }
  EXPECT_EQ(pending, 0);
  EXPECT_LT(zv::distance(a.transform().position(), at), 1e-3f);
  EXPECT_TRUE(a.hasPath());
}

TEST_F(NavFixture, HeadingTurnsTowardTheWayItWalksAtTheAngularSpeed) {
  bakeYard();
  auto& a = spawnAgent("a", {-10, 0, -10});
  a.angularSpeed = 90.0f;
  engine->step(1.0f / 60.0f);
  // Facing +z; walking toward +x needs a quarter turn, one second at 90/s.
  a.setDestination({10, 0, -10});
  engine->runFrames(30);
  // This is the angle still to turn, not the angle turned: it starts at 90 and falls toward 0. The
  // wide band leaves room for the start, when the agent has hardly begun to move.
  const float halfway = zv::angleBetween(a.transform().forward(), Vec3{1, 0, 0});
  EXPECT_GT(halfway, 20.0f);
  EXPECT_LT(halfway, 70.0f);
  engine->runFrames(60);
  EXPECT_LT(zv::angleBetween(a.transform().forward(), Vec3{1, 0, 0}), 5.0f);
}

// A zig-zag of walls: many more corners than the crowd looks ahead.
zv::NavInput maze() {
  zv::NavInput in;
  in.addQuad(-20, -20, 20, 20, 0.0f, zv::NavSurface::Walkable);
  for (int i = 0; i < 6; ++i) {
    const float z = -15.0f + 6.0f * static_cast<float>(i);
    // Even walls are centred on x 3 and reach the right edge (3 + 17 = 20), leaving a gap from -20
    // to -14. Odd ones mirror this, so the way through changes sides at each wall.
    const float x = (i % 2 == 0) ? 3.0f : -3.0f;
    in.addBox({x, 1, z}, {17, 1, 0.5f}, zv::NavSurface::Obstacle);
  }
  return in;
}

TEST_F(NavFixture, LongPathIsMeasuredBeyondTheCornersTheCrowdKeeps) {
  nav().addInput(maze());
  nav().bake();
  auto& a = spawnAgent("a", {0, 0, -18});
  engine->step(1.0f / 60.0f);
  ASSERT_TRUE(a.setDestination({0, 0, 18}));
  engine->runFrames(3);
  ASSERT_FALSE(a.pathPending());
  std::vector<Vec3> corners;
  // An independent measure of the same route, taken from where the agent is now, as it has already
  // walked for a few frames.
  ASSERT_TRUE(nav().findPath(a.nextPosition(), a.destination(), corners));
  float along = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) along += zv::distance(corners[i - 1], corners[i]);
  // Guards the test itself: with few corners the crowd's own short list would be enough to measure
  // the path.
  EXPECT_GT(corners.size(), 6u);
  EXPECT_NEAR(a.remainingDistance(), along, along * 0.05f);
}

TEST_F(NavFixture, SentToTheSamePointEveryFrameItStillGetsThere) {
  // Fleeing people are sent to their escape point anew on every frame.
  nav().addInput(maze());
  nav().bake();
  auto& a = spawnAgent("runner", {0, 0, -18});
  a.speed = 6.0f;
  engine->step(1.0f / 60.0f);
  int pendingFrames = 0;
  const bool arrived = runUntil(
      [&] {
        // Asked again on each check of the condition, with the same point each time.
        a.setDestination({0, 0, 18});
        pendingFrames += a.pathPending() ? 1 : 0;
        return a.remainingDistance() < 0.1f;
      },
      60.0f);
  EXPECT_TRUE(arrived) << "stuck at " << a.transform().position().x << ", " << a.transform().position().z;
  // If each repeat started the search over, the agent would be pending nearly all the way and this
  // count would grow with the frames.
  EXPECT_LT(pendingFrames, 30);
}

TEST_F(NavFixture, PathLongerThanTheCorridorHoldsStillArrives) {
  // A field of pillars in small tiles: crossing it takes more polygons than
  // one path search of the crowd visits, so the agent walks on partial paths
  // that the crowd extends as it goes. Their ends must not count as arrival.
  zv::NavInput in;
  in.addQuad(-120, -120, 120, 120, 0.0f, zv::NavSurface::Walkable);
  // 59 x 59 = 3481 pillars, 4 apart, from -116 to 116. Start and goal at 117 lie just outside the
  // outermost rows.
  for (int i = -29; i <= 29; ++i)
    for (int j = -29; j <= 29; ++j)
      in.addBox({4.0f * static_cast<float>(i), 1, 4.0f * static_cast<float>(j)}, {0.6f, 1, 0.6f},
                zv::NavSurface::Obstacle, zv::fromEuler(0, 45, 0));
  // Must be set before bake(), which reads it.
  nav().settings.tileSize = 32;
  nav().addInput(in);
  nav().bake();
  auto& a = spawnAgent("a", {-117, 0, -117});
  a.speed = 12.0f;
  a.acceleration = 40.0f;
  engine->step(1.0f / 60.0f);
  const Vec3 goal{117, 0, 117};
  ASSERT_TRUE(a.setDestination(goal));
  engine->runFrames(60);
  EXPECT_TRUE(a.pathPartial()) << "the field is too small to show partial paths";
  // Waits on the distance to the destination itself. remainingDistance() may measure to the end of
  // a partial path and so could be small in mid-field.
  const bool arrived =
      runUntil([&] { return zv::distance(a.transform().position(), a.destination()) < 0.05f; }, 60.0f);
  EXPECT_TRUE(arrived) << "stopped at " << a.transform().position().x << ", " << a.transform().position().z;
  EXPECT_LT(a.remainingDistance(), 0.2f);
}

TEST_F(NavFixture, ManyAgentsGrowTheCrowd) {
  bakeYard();
  nav().initialCapacity = 16;
  // bakeYard() has already baked once; this second bake comes after the small capacity is set. The
  // 40 agents below then exceed 16.
  nav().bake();
  std::vector<zv::NavMeshAgent*> agents;
  for (int i = 0; i < 40; ++i)
    agents.push_back(&spawnAgent("a" + std::to_string(i), {-15.0f + static_cast<float>(i % 10) * 3.0f, 0,
                                                             -15.0f + static_cast<float>(i / 10) * 2.0f}));
  engine->step(1.0f / 60.0f);
  for (auto* a : agents) {
    EXPECT_TRUE(a->isOnNavMesh()) << a->gameObject().name();
    // Each agent gets its own goal, 25 further along z, so the goals keep the spacing of the start
    // grid and no two agents compete for one spot.
    a->setDestination(a->nextPosition() + Vec3{0, 0, 25});
  }
  engine->runFrames(1200);
  int arrived = 0;
  for (auto* a : agents) arrived += a->remainingDistance() < 1.0f ? 1 : 0;
  EXPECT_EQ(arrived, 40);
  EXPECT_EQ(warnings("navigation mesh"), 0u);
}

TEST_F(NavFixture, DestroyedAgentLeavesTheCrowd) {
  bakeYard();
  auto& a = spawnAgent("a", {-10, 0, -10});
  auto& b = spawnAgent("b", {10, 0, -10});
  engine->step(1.0f / 60.0f);
  EXPECT_EQ(nav().agentCount(), 2);
  engine->world().destroy(a.gameObject());
  engine->step(1.0f / 60.0f);
  EXPECT_EQ(nav().agentCount(), 1);
  // The remaining agent is asked to walk after the other has left, to show that the removal did
  // not disturb its place in the crowd.
  b.setDestination({10, 0, -5});
  EXPECT_TRUE(runUntil([&] { return b.remainingDistance() < 0.1f; }, 10.0f));
}

// A scene that goes lets its agents go in its own order, not the order they
// came in: one under an earlier object leaves first, the rest after it.
TEST_F(NavFixture, AClosingWorldLetsItsAgentsGoInAnyOrder) {
  // A world of its own, since it has to be destroyed while the engine lives on.
  auto w = std::make_unique<zv::World>(*engine, "closing", -1);
  zv::NavWorld& nav = w->system<zv::NavWorld>();
  nav.addInput(navtest::yard());
  nav.bake();
  zv::GameObject& early = w->create("early");
  // The position is set before the component is added, because the agent joins the mesh where its
  // object stands at that moment.
  auto agentOn = [](zv::GameObject& g, const Vec3& at) -> zv::NavMeshAgent& {
    g.transform().setPosition(at);
    return g.addComponent<zv::NavMeshAgent>();
  };
  zv::Ref<zv::NavMeshAgent> a(&agentOn(w->create("a"), {-10, 0, -10}));
  // Created after "a" but placed under "early", which is older than both, so the order of leaving
  // differs from the order of joining.
  zv::Ref<zv::NavMeshAgent> b(&agentOn(w->create("b", &early), {10, 0, -10}));
  zv::Ref<zv::NavMeshAgent> c(&agentOn(w->create("c"), {0, 0, -10}));
  EXPECT_EQ(nav.agentCount(), 3);
  // No frame has been stepped: on a baked world the agent stands on the mesh as soon as it is
  // added.
  EXPECT_TRUE(b->isOnNavMesh());
  w.reset();
  // The references outlive the world and must read as empty once their agents are gone.
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_FALSE(c);
}

}  // namespace
