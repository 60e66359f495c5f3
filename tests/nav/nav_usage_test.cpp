// The agent as the game's walkers drive it: from their own frame step,
// reading pathPending and remainingDistance and sending the next point.
#include "nav_fixture.hpp"
#include "platform/object/register.hpp"

using navtest::NavFixture;
using zv::Vec3;

namespace {

// Loops through its points; the next one is sent once the path is known and
// less than half a unit is left, with braking off.
class LoopWalker : public zv::Component {
  ZV_COMPONENT(LoopWalker)
 public:
  std::vector<Vec3> points;
  std::vector<int> reached;
  int next = 0;
  bool checkPending = true;
  float arriveWithin = 0.5f;
  zv::NavMeshAgent* agent = nullptr;

  void start() override {
    agent = getComponent<zv::NavMeshAgent>();
    agent->autoBraking = false;
    goNext();
  }
  void update() override {
    if (checkPending && agent->pathPending()) return;
    if (agent->remainingDistance() <= arriveWithin) {
      reached.push_back((next + static_cast<int>(points.size()) - 1) % static_cast<int>(points.size()));
      goNext();
    }
  }
  void goNext() {
    agent->setDestination(points[static_cast<size_t>(next)]);
    next = (next + 1) % static_cast<int>(points.size());
  }
};

}  // namespace

ZV_REGISTER(LoopWalker) {}

namespace {

struct LoopCase {
  const char* name;
  bool checkPending;  // the looping walker tests it; the patrolling targets do not
  float arriveWithin;
};

class AgentLoop : public NavFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(AgentLoop, VisitsEveryPointInOrderWithoutSkipping) {
  bakeYard();
  zv::GameObject& g = engine->world().create("walker");
  g.transform().setPosition({-15, 0, -15});
  {
    zv::World::BuildScope scope(engine->world());
    g.addComponent<zv::NavMeshAgent>();
    auto& w = g.addComponent<LoopWalker>();
    // The third point is behind the wall from the second.
    w.points = {{-15, 0, -5}, {8, 0, -5}, {0, 0, 6}, {-15, 0, 6}};
    w.checkPending = GetParam().checkPending;
    w.arriveWithin = GetParam().arriveWithin;
  }
  auto* w = g.getComponent<LoopWalker>();
  engine->runFrames(60 * 60);
  ASSERT_GE(w->reached.size(), 8u);
  for (size_t i = 0; i < w->reached.size(); ++i) EXPECT_EQ(w->reached[i], static_cast<int>(i % 4)) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, AgentLoop,
                         ::testing::Values(LoopCase{"Looping", true, 0.5f}, LoopCase{"Patrolling", false, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavFixture, ARebakePutsAgentsOnTheNewMeshWithTheirDestinations) {
  bakeYard();
  auto& a = spawnAgent("a", {-10, 0, -10});
  engine->step(1.0f / 60.0f);
  ASSERT_TRUE(a.setDestination({-10, 0, 10}));
  engine->runFrames(60);
  const Vec3 mid = a.transform().position();
  // A new wall across its way, then a fresh bake.
  zv::NavInput wall;
  wall.addBox({-10, 1, 2}, {6, 1, 0.5f}, zv::NavSurface::Obstacle);
  nav().addInput(wall);
  nav().bake();
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_LT(zv::distance(a.transform().position(), mid), 0.1f);
  bool crossed = false;
  EXPECT_TRUE(runUntil(
      [&] {
        const Vec3 p = a.transform().position();
        crossed |= std::fabs(p.x + 10) < 6.2f && std::fabs(p.z - 2) < 0.7f;
        return a.remainingDistance() < 0.1f;
      },
      20.0f));
  EXPECT_FALSE(crossed) << "walked through the new wall";
}

}  // namespace
