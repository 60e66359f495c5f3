// Scene loads: at the end of the frame, everything but the survivors goes,
// statics stay, an unknown scene changes nothing, a background load runs the
// old scene until it switches.
#include <gtest/gtest.h>

#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

// Scene loading is exercised on a headless engine: a probe component counts its updates, rings and
// destructions, and two registered builder functions make small scenes out of it. The fixture
// starts each test in the first scene; the tests then ask for the second at once, at the end of
// the frame or in the background, step the engine and read the counters. Refs held across the load
// tell a destroyed object from a survivor. Two of the probe's values are statics shared by all
// tests, so the fixture zeroes them first.
class SceneProbe : public zv::Component {
  ZV_COMPONENT(SceneProbe)
 public:
  int updates = 0;
  int rings = 0;
  // Static because a count kept inside a probe would go with the probe it is meant to report.
  static int destroyed;
  static int runStatic;  // a run-wide value nobody resets on a load
  void update() override { ++updates; }
  void onDestroy() override { ++destroyed; }
  void Ring() { ++rings; }
};

int SceneProbe::destroyed = 0;
int SceneProbe::runStatic = 0;

// invoke() finds an operation by its registered name and refuses an unknown one, so the delayed
// ring depends on this entry.
ZV_REGISTER(SceneProbe) {
  b.op("Ring", &SceneProbe::Ring);
  b.staticField("runStatic", &SceneProbe::runStatic);
}

namespace {

// Makes three probes, of which only Thing's is left to go: marking Keeper covers its child too. A
// load that drops the rest therefore destroys exactly 1.
void buildFirst(zv::World& w) {
  w.create("Thing").addComponent<SceneProbe>();
  zv::GameObject& keeper = w.create("Keeper");
  keeper.addComponent<SceneProbe>();
  w.create("KeeperChild", &keeper).addComponent<SceneProbe>();
  w.dontDestroyOnLoad(keeper);
}
void buildSecond(zv::World& w) { w.create("Other").addComponent<SceneProbe>(); }

// The initialiser registers the scenes as a side effect, before any fixture can ask for them.
// Index 97 matters: one test loads the second scene by it.
const bool kScenes = [] {
  auto& r = zv::SceneRegistry::get();
  r.add({-1, "scene_test_first", buildFirst});
  r.add({97, "scene_test_second", buildSecond});
  return true;
}();

class Scenes : public zvtest::HeadlessFixture {
 protected:
  Scenes() {
    SceneProbe::destroyed = 0;
    SceneProbe::runStatic = 0;
    engine->scenes().loadNow("scene_test_first");
  }
  zv::World& w() { return engine->world(); }
};

TEST_F(Scenes, ALoadKeepsStaticsAndSurvivorsAndDropsTheRest) {
  engine->step(1.0f / 60.0f);
  zv::Ref<zv::GameObject> thing(w().findAny("Thing"));
  zv::Ref<zv::GameObject> keeper(w().findAny("Keeper"));
  SceneProbe* keeperProbe = keeper->getComponent<SceneProbe>();
  // Half a second is 30 frames of 1/60 s, so the ring is still waiting when the scene changes and
  // falls due in the loop further down.
  keeperProbe->invoke("Ring", 0.5f);
  SceneProbe::runStatic = 42;

  ASSERT_TRUE(engine->scenes().load("97"));  // by build index, as text
  EXPECT_TRUE(thing) << "the load waits for the end of the frame";
  engine->step(1.0f / 60.0f);

  EXPECT_EQ(engine->scenes().currentName(), "scene_test_second");
  EXPECT_EQ(engine->scenes().currentIndex(), 97);
  EXPECT_FALSE(thing);
  EXPECT_EQ(SceneProbe::destroyed, 1) << "only Thing went";
  ASSERT_TRUE(keeper);
  EXPECT_EQ(&keeper->world(), &w());
  EXPECT_EQ(w().findAny("KeeperChild")->parent(), keeper.get()) << "survives with its children";
  EXPECT_NE(w().findAny("Other"), nullptr);
  EXPECT_EQ(SceneProbe::runStatic, 42);

  // Read after the switch, so the frame that carried out the load is not part of the 30.
  int before = keeperProbe->updates;
  for (int i = 0; i < 30; ++i) engine->step(1.0f / 60.0f);
  EXPECT_EQ(keeperProbe->updates, before + 30) << "a survivor keeps running in the new scene";
  EXPECT_EQ(keeperProbe->rings, 1) << "and its delayed calls still come";
}

TEST_F(Scenes, ADelayedDestroyOfASurvivorStillComesAfterALoad) {
  zv::Ref<zv::GameObject> child(w().findAny("KeeperChild"));
  zv::Ref<zv::GameObject> keeper(w().findAny("Keeper"));
  zv::Ref<SceneProbe> probe(keeper->getComponent<SceneProbe>());
  // Due after 25 steps of 0.02 s. The check at 20 steps (0.4 s) finds the child alive, the one at
  // 30 (0.6 s) finds both targets gone.
  w().destroy(*child, 0.5f);
  w().destroy(*probe, 0.5f);
  engine->scenes().load("scene_test_second");
  for (int i = 0; i < 20; ++i) engine->step(0.02f);
  EXPECT_TRUE(child) << "not yet due";
  for (int i = 0; i < 10; ++i) engine->step(0.02f);
  EXPECT_FALSE(child);
  EXPECT_FALSE(probe);
  EXPECT_TRUE(keeper);
}

TEST_F(Scenes, AnUnknownSceneChangesNothing) {
  EXPECT_FALSE(engine->scenes().load("NoSuchScene"));
  EXPECT_FALSE(engine->scenes().load(55));
  EXPECT_FALSE(engine->scenes().loadNow("NoSuchScene"));
  // Refused requests must leave nothing waiting, or the next step would switch scenes.
  EXPECT_FALSE(engine->scenes().loadPending());
  engine->step(1.0f / 60.0f);
  EXPECT_EQ(engine->scenes().currentName(), "scene_test_first");
  EXPECT_NE(w().findAny("Thing"), nullptr);
  EXPECT_TRUE(engine->log().contains("Scene 'NoSuchScene' couldn't be loaded"));
  EXPECT_TRUE(engine->log().contains("Scene with build index 55"));
  auto op = engine->scenes().loadAsync("NoSuchScene");
  EXPECT_TRUE(op->isDone) << "a failed background load does not hang its loading screen";
}

TEST_F(Scenes, ABackgroundLoadRunsTheOldSceneUntilItSwitches) {
  SceneProbe* thing = w().findAny("Thing")->getComponent<SceneProbe>();
  auto op = engine->scenes().loadAsync("scene_test_second");
  // Set before the first step, since a load free to activate could switch during the ten frames
  // below.
  op->allowSceneActivation = false;
  float last = op->progress;
  for (int i = 0; i < 10; ++i) {
    engine->step(1.0f / 60.0f);
    EXPECT_GE(op->progress, last);
    last = op->progress;
  }
  EXPECT_FALSE(op->isDone);
  EXPECT_LE(op->progress, 0.9f) << "held before the switch";
  // The fixture steps no frames, so the count started at 0 and each of the ten steps added one.
  EXPECT_EQ(thing->updates, 10);
  EXPECT_TRUE(engine->scenes().loadPending());

  op->allowSceneActivation = true;
  // The limit of five steps makes a load that never finishes fail the test and not hang it.
  for (int i = 0; i < 5 && !op->isDone; ++i) engine->step(1.0f / 60.0f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(op->progress, 1.0f);
  EXPECT_EQ(engine->scenes().currentName(), "scene_test_second");
  EXPECT_EQ(w().findAny("Thing"), nullptr);
}

}  // namespace

// A part of a survivor destroyed at once, then a load in the same frame: the
// new scene lets go of it at its end of frame, its lists never name it again.
TEST_F(Scenes, ASurvivorsPartDestroyedRightBeforeALoadIsGoneInTheNewScene) {
  zv::Ref<zv::GameObject> keeper(w().findAny("Keeper"));
  auto& extra = keeper->addComponent<SceneProbe>();
  engine->step(1.0f / 60.0f);
  ASSERT_EQ(keeper->components().size(), 2u);
  // No frame runs between this and the load, so the old scene gets no end of frame in which to
  // clear the part from its lists.
  w().destroyImmediate(extra);
  ASSERT_TRUE(engine->scenes().loadNow("scene_test_second"));
  engine->step(1.0f / 60.0f);
  ASSERT_TRUE(keeper);
  EXPECT_EQ(keeper->components().size(), 1u);
  EXPECT_EQ(w().findObjectsOfType<SceneProbe>(true).size(), 3u) << "the keeper's, its child's and Other's";
  EXPECT_EQ(w().componentCount(), 3u) << "the part that went is not counted in the new scene";
  SceneProbe* kept = keeper->getComponent<SceneProbe>();
  // Exactly one more update per step shows that the kept probe is listed once in the new scene,
  // neither lost nor doubled.
  const int before = kept->updates;
  engine->step(1.0f / 60.0f);
  EXPECT_EQ(kept->updates, before + 1);
}
