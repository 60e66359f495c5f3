// The patrol family: route order, arrival, pauses, the alarm, death and the
// members' own contact rules.
#include <gtest/gtest.h>

#include <functional>

#include "actors/audience.hpp"
#include "actors/patrol_walker.hpp"
#include "actors_fixture.hpp"
#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "scenes/explosion_prefab.hpp"

using actorstest::ActorsFixture;
using actorstest::kDt;
using zv::Vec3;

namespace {

// Checks the two route rules as plain functions first, then runs the patrol members through the
// same rules in a stepped world, with pauses, alarm, contacts and death. walker builds a member
// with its route, and the tests set its switches before the first step. The alarm is the archive's
// ishit flag and a hit is a call of contact with a tag; walkers show their reaction in the steps
// that follow. LevelsHandler::lvl is static and affects escape points and pause triggers, so it is
// set before the walkers are built.
TEST(PatrolRoute, NextIndexAndReversalRule) {
  struct Case { int current, n; bool forward; int next; };
  // Going back from 0 of 3 wraps to 2, and going forward from 2 wraps to 0. A route of one point
  // leads back to itself.
  const Case cases[] = {{0, 3, false, 2}, {2, 3, false, 1}, {1, 3, false, 0},
                        {2, 3, true, 0},  {0, 3, true, 1},  {0, 2, false, 1}, {0, 1, false, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(PatrolWalker::nextIndex(c.current, c.n, c.forward), c.next)
        << c.current << " of " << c.n << (c.forward ? " forward" : " back");
  // A draw equal to the probability reverses; anything above it does not.
  EXPECT_TRUE(PatrolWalker::reverses(0.2f, 0.2f));
  EXPECT_FALSE(PatrolWalker::reverses(0.2001f, 0.2f));
  // The two extremes switch reversal fully on or off for the walking tests: a probability of 1
  // reverses even on a draw of 1, and -1 does not reverse even on a draw of 0.
  EXPECT_TRUE(PatrolWalker::reverses(1.0f, 1.0f));
  EXPECT_FALSE(PatrolWalker::reverses(0.0f, -1.0f));
}

class PatrolTest : public ActorsFixture {
 public:
  // Public because the case table of the pause test calls it through a PatrolTest reference, which
  // C++ does not allow for a protected member from inside a test's derived class. W needs a
  // patrolpoints member that accepts what route returns.
  template <class W>
  W& walker(const std::string& name, const Vec3& at, std::vector<Vec3> points, bool withAgent = true) {
    zv::World::BuildScope scope(world());
    zv::GameObject& g = person(name, at, withAgent);
    W& w = g.addComponent<W>();
    w.patrolpoints = route(points);
    return w;
  }

  // The indices walked to, one entry per new destination.
  std::vector<int> visits(PatrolWalker& w, size_t howMany, float maxSeconds) {
    // The index before the first step counts as the first visit, so a walker that starts on its
    // first point still lists it.
    std::vector<int> seen{w.currentpatrolindex};
    stepUntil(
        [&] {
          // An index is recorded only while the walker travels, so a change made without setting
          // off does not count. If time runs out, the list stays shorter than asked for and the
          // caller's comparison fails.
          if (w.traveling && w.currentpatrolindex != seen.back()) seen.push_back(w.currentpatrolindex);
          return seen.size() >= howMany;
        },
        maxSeconds);
    return seen;
  }
};

TEST_F(PatrolTest, WalksTheRouteBackwardsUntilAReversal) {
  // Starts on point 0 and so arrives there at once. Going back from 0 leads to 2, then 1, then 0,
  // then 2.
  auto& w = walker<Target_L4>("T", {0, 0, -6}, {{0, 0, -6}, {6, 0, 6}, {-6, 0, 6}});
  w.switchprobability = -1.0f;  // no draw reverses
  EXPECT_EQ(visits(w, 5, 40.0f), (std::vector<int>{0, 2, 1, 0, 2}));
}

TEST_F(PatrolTest, TwoPointsAlternateEvenWhenEveryArrivalReverses) {
  // With two points the next index is the other one in either direction: from 0, back wraps to 1
  // and forward also gives 1. Reversals therefore cannot show in the list.
  auto& w = walker<Target_L4>("T", {-5, 0, 0}, {{-5, 0, 0}, {5, 0, 0}});
  w.switchprobability = 1.0f;
  EXPECT_EQ(visits(w, 5, 40.0f), (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(PatrolTest, ArrivesWithinOneUnitOfItsPoint) {
  struct Case { float gap; bool arrives; };
  for (const Case c : {Case{1.0f, true}, Case{0.6f, true}, Case{1.1f, false}}) {
    // The second point is more than ten units from where the walker is held. A second arrival
    // would return the index to 0 and look like none at all.
    auto& w = walker<Target_L4>("T" + std::to_string(c.gap), {0, 0, 10}, {{c.gap, 0, 10}, {c.gap, 0, 20}});
    w.gameObject().getComponent<zv::NavMeshAgent>()->speed = 0.0f;  // held where it stands
    step(5);
    EXPECT_EQ(w.currentpatrolindex != 0, c.arrives) << "gap " << c.gap;
    world().destroyImmediate(w.gameObject());
  }
}

TEST_F(PatrolTest, PauseTriggerOfEachMember) {
  // The table holds functions instead of finished walkers, so that each walker is built only after
  // its mission number is set and no two cases share the world. Audience stands in it twice
  // because its pause trigger depends on the mission: text in 1, idle in 4.
  struct Case { std::string name; std::function<PatrolWalker&(PatrolTest&)> make; int mission; std::string trigger; };
  const Case cases[] = {
      {"Target_L1", [](PatrolTest& t) -> PatrolWalker& { return t.walker<Target_L1>("Target_L1", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}}); }, 1, "text"},
      {"Target_L2", [](PatrolTest& t) -> PatrolWalker& { return t.walker<Target_L2>("Target_L2", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}}); }, 2, ""},
      {"Target_L5", [](PatrolTest& t) -> PatrolWalker& { return t.walker<Target_L5>("Target_L5", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}}); }, 5, "idle"},
      {"Bomber", [](PatrolTest& t) -> PatrolWalker& { return t.walker<TargetSuicider_L7>("Bomber", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}}); }, 7, "idle"},
      {"A1_L2", [](PatrolTest& t) -> PatrolWalker& { return t.walker<A1_L2_Script>("A1_L2", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}}); }, 2, "idle"},
      {"Aud1", [](PatrolTest& t) -> PatrolWalker& { return t.walker<Audience>("Aud1", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}}); }, 1, "text"},
      {"Aud4", [](PatrolTest& t) -> PatrolWalker& { return t.walker<Audience>("Aud4", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}}); }, 4, "idle"},
  };
  for (const Case& c : cases) {
    LevelsHandler::lvl = c.mission;
    PatrolWalker& w = c.make(*this);
    // Every walker starts on its first point, so the pause comes with that first arrival and two
    // seconds are ample.
    w.patrolwaiting = true;
    ASSERT_TRUE(stepUntil([&] { return w.waiting; }, 2.0f)) << c.name;
    // What the pause fired is the last trigger; a member without one stays walking.
    EXPECT_EQ(last(c.name), c.trigger.empty() ? std::string("walk") : c.trigger) << c.name;
    world().destroyImmediate(w.gameObject());
  }
}

TEST_F(PatrolTest, PauseEndsOnTheFrameItReachesTheWaitAndWalksOnAtHalfSpeed) {
  auto& w = walker<Target_L1>("T", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  w.patrolwaiting = true;
  w.totalwaittime = 3.0f;
  ASSERT_TRUE(stepUntil([&] { return w.waiting; }, 2.0f));
  int frames = 0;
  // The limit of 400 frames only keeps the test from hanging; a three-second pause ends long
  // before it.
  while (w.waiting && frames < 400) {
    EXPECT_FLOAT_EQ(w.navmesh->speed, 0.0f);
    step();
    ++frames;
  }
  EXPECT_FALSE(w.waiting);
  EXPECT_GE(w.waittimer, 3.0f);
  // One frame earlier the timer was still below 3.0, so the pause ended in the first frame that
  // reached the wait. This needs the timer to keep its value after the pause.
  EXPECT_LT(w.waittimer - kDt, 3.0f);
  EXPECT_FLOAT_EQ(w.navmesh->speed, 0.5f);
  EXPECT_TRUE(w.traveling);
  EXPECT_EQ(w.currentpatrolindex, 1);
}

TEST_F(PatrolTest, AlarmLooksAtOnceAndRunsFiveSecondsLaterThenEveryFrame) {
  LevelsHandler::lvl = 1;
  escapePoint("Finish_L1", {20, 0, 20});
  auto& crowd = archive();
  // The routes lead towards negative x and keep their own z, while the escape point lies at x = 20
  // and z = 20. A destination of 20 can therefore only be the escape.
  auto& t = walker<Target_L1>("T", {0, 0, 0}, {{0, 0, 0}, {-8, 0, 0}});
  auto& quick = walker<A1_L1_Script>("Quick", {0, 0, 4}, {{0, 0, 4}, {-8, 0, 4}});
  auto& bomber = walker<TargetSuicider_L7>("Bomber", {0, 0, -4}, {{0, 0, -4}, {-8, 0, -4}});
  // All three get two calm frames, so that the triggers counted below are their answer to the
  // alarm.
  step(2);
  crowd.ishit = true;
  step();
  EXPECT_EQ(count("T", "scaredlook"), 1);
  EXPECT_EQ(count("Quick", "scaredlook"), 0);
  EXPECT_EQ(count("Quick", "run"), 1);  // at once
  EXPECT_EQ(quick.navmesh->destination().x, 20.0f);
  // With the step above this is just under five seconds, and the next wait passes them, which
  // brackets the delay from both sides.
  seconds(4.9f);
  EXPECT_EQ(count("T", "run"), 0);
  seconds(0.2f);
  const int runs = count("T", "run");
  EXPECT_GE(runs, 1);
  step(10);
  // Ten frames add exactly ten triggers: once it has begun, the run is fired again in each frame.
  EXPECT_EQ(count("T", "run"), runs + 10);
  EXPECT_NEAR(t.navmesh->destination().z, 20.0f, 0.01f);
  // The bomber never reads the alarm.
  EXPECT_EQ(count("Bomber", "scaredlook") + count("Bomber", "run"), 0);
  EXPECT_NEAR(bomber.navmesh->destination().z, -4.0f, 0.01f);
}

TEST_F(PatrolTest, WithoutAnEscapePointTheAlarmOnlyFrightens) {
  LevelsHandler::lvl = 7;  // the standing watcher has no escape point in mission 7
  auto& crowd = archive();
  zv::GameObject* watcherObj;
  {
    zv::World::BuildScope scope(world());
    watcherObj = &person("Watcher", {0, 0, 0});
    watcherObj->addComponent<Audiences_L5>();
  }
  step(2);
  EXPECT_EQ(count("Watcher", "idle"), 1);
  crowd.ishit = true;
  // Longer than the five-second delay, so a run would have been fired by now if the watcher had
  // anywhere to go.
  seconds(6.0f);
  // The frightened look is repeated frame after frame here, which is why the test asks for
  // hundreds and not for one.
  EXPECT_GT(count("Watcher", "scaredlook"), 300);
  EXPECT_EQ(count("Watcher", "run"), 0);
  EXPECT_FALSE(watcherObj->getComponent<Audiences_L5>()->traveling);
}

TEST_F(PatrolTest, DeathStopsAPauseAndRepeatsEveryFrame) {
  auto& w = walker<Target_L1>("T", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  w.patrolwaiting = true;
  ASSERT_TRUE(stepUntil([&] { return w.waiting; }, 2.0f));
  w.contact("Bullet");
  step();
  EXPECT_FALSE(w.waiting);
  EXPECT_FALSE(w.traveling);
  EXPECT_FLOAT_EQ(w.navmesh->speed, 0.0f);
  step(9);
  // One death trigger from the step right after the contact and nine from the steps since: exactly
  // one a frame.
  EXPECT_EQ(count("T", "death"), 10);
  seconds(5.0f);  // the pause would have ended by now
  EXPECT_FLOAT_EQ(w.navmesh->speed, 0.0f);
}

TEST_F(PatrolTest, OnlyTheFirstTargetLosesAtItsFinish) {
  auto& one = walker<Target_L1>("One", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  auto& two = walker<Target_L2>("Two", {0, 0, 4}, {{0, 0, 4}, {8, 0, 4}});
  step();
  // The second target meets the very tag that loses for the first, so the rule depends on the
  // member as well as on the tag.
  two.contact("Finish_L1");
  EXPECT_FALSE(SaveScore::gameover);
  one.contact("Finish_L2");
  EXPECT_FALSE(SaveScore::gameover);
  // The losing contact has to come last, since the flag stays set and would spoil the checks
  // before it.
  one.contact("Finish_L1");  // no alarm was ever raised
  EXPECT_TRUE(SaveScore::gameover);
}

TEST_F(PatrolTest, BomberBlownUpByTheBlastLeavesAFireballForThreeSeconds) {
  auto& bomber = walker<TargetSuicider_L7>("Bomber", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  bomber.explosion = explosionPrefab();
  step();
  // Taken while the bomber still exists: after the next step the reference to its component is no
  // longer valid, but this one can still be tested.
  zv::Ref<zv::GameObject> obj = &bomber.gameObject();
  bomber.contact("Blast_L7");
  bomber.contact("Blast_L7");  // a second contact in the same step
  step();
  EXPECT_FALSE(obj);
  zv::Ref<zv::GameObject> boom = world().find("Explosion");
  ASSERT_TRUE(boom);
  int booms = 0;
  // Counted by hand because find returns a single object and would not show a second fireball.
  // Objects already marked as destroyed are left out.
  for (auto& o : world().objects()) booms += (!o->destroyed() && o->name() == "Explosion") ? 1 : 0;
  EXPECT_EQ(booms, 1);
  // With the step above, 2.9 s stays just inside the three seconds, and the further 0.2 s passes
  // them.
  seconds(2.9f);
  EXPECT_TRUE(boom);
  seconds(0.2f);
  EXPECT_FALSE(boom);
}

TEST_F(PatrolTest, AuthoringFaultsAreLogged) {
  auto& noAgent = walker<Target_L1>("Lost", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}}, false);
  // A single point is too few to patrol between, so this walker logs the fault and stays put
  // although it has an agent.
  auto& short_ = walker<Target_L1>("Short", {0, 0, 4}, {{8, 0, 4}});
  step();
  EXPECT_TRUE(logged("The nav mesh agent is not attach toLost"));
  EXPECT_TRUE(logged("Insufficient patrol points for basic patroling behaviour."));
  EXPECT_FALSE(noAgent.traveling);
  EXPECT_FALSE(short_.traveling);
  // The short one still dies when shot; the one without an agent does nothing.
  short_.contact("Bullet");
  step();
  EXPECT_EQ(count("Short", "death"), 1);
  noAgent.contact("Bullet");
  step();
  EXPECT_EQ(count("Lost", "death"), 0);
}

}  // namespace
