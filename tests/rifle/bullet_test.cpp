// The bullet: the first ray and the flight rays, which hits count and in
// what order, what stops it, and the contact marks per mission.
#include <string>
#include <vector>

#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/object/register.hpp"
#include "platform/services/action_camera.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/hit_base.hpp"
#include "rifle_fixture.hpp"
#include "support/game_templates.hpp"

// Writes down every hit it is told of, in order, across all recorders.
class HitRecorder : public HitBase {
  ZV_COMPONENT(HitRecorder)
 public:
  // One list shared by all recorders, so hits on different objects keep their relative order.
  // Being static, it also outlives a test and has to be emptied before the next one.
  static std::vector<std::string> log;
  void OnHit(const zv::RaycastHit& /*hit*/, AS_Bullet& /*bullet*/) override { log.push_back(gameObject().name()); }
};
std::vector<std::string> HitRecorder::log;
ZV_REGISTER(HitRecorder) { b.base<HitBase>(); }

// Counts the damage messages that come up to it.
class DamageProbe : public zv::Component {
  ZV_COMPONENT(DamageProbe)
 public:
  float total = 0.0f;
  int calls = 0;
  void ApplyDamage(float d) {
    total += d;
    ++calls;
  }
};
// The tests never call the method directly: the name registered here is what lets a damage message
// find it, so the string must stay as it is.
ZV_REGISTER(DamageProbe) { b.op("ApplyDamage", &DamageProbe::ApplyDamage); }

namespace {

// The tests place recording boxes along +z, fire a bullet from the origin unless told otherwise,
// step the world and compare the whole log. Comparing the full list means an extra, missing,
// repeated or misplaced hit fails the test.
class BulletTest : public RifleFixture {
 public:
  // Without this, names logged by an earlier test in the same process would appear in the next
  // one's list.
  BulletTest() { HitRecorder::log.clear(); }
  // A new world with an empty hit log.
  void fresh() {
    RifleFixture::fresh();
    HitRecorder::log.clear();
  }

  // A box at `z` on the line of fire that records its hits.
  zv::GameObject& target(const std::string& name, float z, const std::string& tag = "Untagged", float depth = 0.5f,
                         zv::Vec3 at = {0, 0, 0}) {
    zv::World::BuildScope s(world());
    // The distance z is added to `at`, so a box away from the line of fire passes its full
    // position in `at` and 0 for z. The depth is the size along z: 2 at z = 25 covers 24 to 26.
    zv::BoxCollider& c = wall(name, at + zv::Vec3(0, 0, z), {2, 2, depth}, tag);
    c.gameObject().addComponent<HitRecorder>();
    return c.gameObject();
  }

  // The first rifle's bullet, fired from `from` along `dir`.
  AS_Bullet& fire(float speed = 790.0f, bool destroyWhenHit = true, zv::Vec3 from = {0, 0, 0},
                  zv::Vec3 dir = {0, 0, 1}) {
    // Several tests still change HitCountMax, Damage or the rigidbody's gravity on the returned
    // bullet. That has to happen before the first frame(), in which the first ray is cast.
    zv::World::BuildScope s(world());
    AS_Bullet& b = zvtest::liveBullet(world(), from, dir);
    b.MuzzleVelocity = speed;
    b.DestroyWhenHit = destroyWhenHit;
    return b;
  }
};

// The box tagged Player is the nearer of the two, so the ray meets it first. The log must then
// hold the farther box alone: the friendly collider neither records a hit nor ends the search.
TEST_F(BulletTest, PassesThePlayersOwnCollidersAndHitsWhatLiesBehind) {
  target("Friendly", 5.0f, "Player");
  target("Target", 12.0f);
  fire();
  frame();
  EXPECT_EQ(HitRecorder::log, (std::vector<std::string>{"Target"}));
}

// The far box is created first on purpose: hits reported in creation order would give Far, Near
// and fail. DestroyWhenHit is on here, yet the first hit does not cut off the second one on the
// same ray.
TEST_F(BulletTest, TwoCollidersOnOneRayAreBothHitNearestFirst) {
  target("Far", 15.0f);
  target("Near", 6.0f);
  AS_Bullet& b = fire();
  frame();
  EXPECT_EQ(HitRecorder::log, (std::vector<std::string>{"Near", "Far"}));
  EXPECT_EQ(b.hitCount(), 2);
  EXPECT_TRUE(b.finished()) << "the flag only ends the flight passes";
}

// The boxes stand at z = 4, 7, 10 and 13. With a cap of 2 the nearest two must be the ones kept,
// so the cap has to apply to hits already in order of distance.
TEST_F(BulletTest, HitCountMaxCapsTheHitsOfOneRay) {
  for (int i = 0; i < 4; ++i) target("Box" + std::to_string(i), 4.0f + 3.0f * static_cast<float>(i));
  AS_Bullet& b = fire();
  b.HitCountMax = 2;
  frame();
  EXPECT_EQ(HitRecorder::log, (std::vector<std::string>{"Box0", "Box1"}));
  EXPECT_EQ(b.hitCount(), 2);
}

TEST_F(BulletTest, AColliderOnTwoFlightRaysRegistersOnce) {
  // Slow enough that consecutive flight rays (2 units at least) overlap in the box.
  target("Thick", 25.0f, "Untagged", 2.0f);
  // At 30 units per second a step of 0.02 s moves the bullet 0.6 units while the ray stays 2 long,
  // so several rays in a row meet the box between z = 24 and 26. In 1.5 s the bullet covers 45
  // units and is well past it.
  AS_Bullet& b = fire(30.0f, false);
  seconds(1.5f);
  EXPECT_EQ(HitRecorder::log, (std::vector<std::string>{"Thick"}));
  EXPECT_EQ(b.hitCount(), 1);
  EXPECT_FALSE(b.finished());
}

TEST_F(BulletTest, SceneSurfaceStopsTheFlightEvenWithoutDestroyWhenHit) {
  target("Wall", 10.0f, "scene");
  target("Beyond", 40.0f);
  // The bullet is watched through a Ref, which tests false once the object is destroyed; a plain
  // reference could not be asked that after the removal.
  zv::Ref<zv::GameObject> obj;
  {
    AS_Bullet& b = fire(100.0f, false);
    obj = &b.gameObject();
  }
  frame();
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->getComponent<AS_Bullet>()->finished());
  // At 100 units per second the box at z = 40 would be reached after about 0.4 s, so a full second
  // is ample time for a wrongly continued flight to log Beyond.
  seconds(1.0f);
  EXPECT_EQ(HitRecorder::log, (std::vector<std::string>{"Wall"})) << "no flight pass after the stop";
  seconds(1.2f);
  EXPECT_FALSE(obj) << "gone DestroyDuration after the hit that finished it";
}

// The angle is taken from the place of firing to the hit, not from the bullet's present heading.
// Both boxes are met head-on by a bullet flying along +x, yet one counts and the other does not.
TEST_F(BulletTest, HitsSixtyDegreesOffTheShotAreIgnored) {
  // The bullet is turned after its start, so its flight rays sweep sideways
  // past boxes as seen from where it was fired.
  target("Off", 0.0f, "Untagged", 4.0f, {10.0f, 0.0f, 1.0f});      // ~77 degrees off where it is met
  target("Ahead", 0.0f, "Untagged", 0.5f, {-10.0f, 0.0f, 30.0f});  // ~18 degrees off
  AS_Bullet& b = fire(100.0f, false);
  frame();
  auto* rb = b.getComponent<zv::Rigidbody>();
  // After one step the bullet is near z = 2. Flying along +x from there it meets the first box at
  // about x = 9, and atan(9 / 2) is roughly 77 degrees, beyond the limit of 60.
  rb->setVelocity({100.0f, 0.0f, 0.0f});
  seconds(0.3f);
  EXPECT_TRUE(HitRecorder::log.empty());
  // The bullet is moved, not fired anew, so the place of firing remains the origin. From x = -30
  // it covers 40 units in 0.4 s and crosses the box at x = -10.
  b.transform().setPosition({-30.0f, 0.0f, 30.0f});
  rb->setVelocity({100.0f, 0.0f, 0.0f});
  seconds(0.4f);
  EXPECT_EQ(HitRecorder::log, (std::vector<std::string>{"Ahead"}));
}

TEST_F(BulletTest, AStillBulletCastsAFlightRayOfTwo) {
  AS_Bullet& b = fire(0.0f);
  frames(3);
  EXPECT_FLOAT_EQ(b.flightRayLength(), 2.0f);
  AS_Bullet& slow = fire(50.0f);
  frames(3);
  EXPECT_NEAR(slow.flightRayLength(), 2.0f, 1e-4f) << "one step of 1 unit is still cast as 2";
  AS_Bullet& fast = fire(790.0f);
  frames(3);
  EXPECT_NEAR(fast.flightRayLength(), 15.8f, 0.01f) << "the stretch of one physics step";
}

// The collider is on the child while the probe sits on its parent, so the damage must travel up
// the hierarchy. Exactly one call is expected, with the bullet's Damage as its argument.
TEST_F(BulletTest, DamageGoesUpTheParentsAndTheImpactIsPlaced) {
  zv::GameObject& root = world().create("Person");
  auto& probe = root.addComponent<DamageProbe>();
  zv::GameObject& part = target("Arm", 8.0f);
  part.setParent(&root);
  auto impact = zv::makePrefab("Impact", [](zv::World& w) -> zv::GameObject& { return w.create("Impact"); });
  // The impact effect comes from the object that was hit, not from the bullet. The builder names
  // its object Impact, which is how the placed copy is found below.
  part.getComponent<HitRecorder>()->ParticleHit = impact;
  AS_Bullet& b = fire();
  b.Damage = 25;
  frame();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_FLOAT_EQ(probe.total, 25.0f);
  EXPECT_NE(world().find("Impact"), nullptr);
}

TEST_F(BulletTest, TellsTheActionCameraWhatItSeesAndHits) {
  zv::ActionCamera& cam = world().create("AS_ActionCamera").addComponent<zv::ActionCamera>();
  // Listening only: armed, it would show the shot in slow motion.
  cam.setEnabled(false);
  // At 790 units per second the target is 0.38 s away, so the look-ahead can be checked after one
  // frame, well before the bullet arrives, and the hit after another half second.
  target("Far", 300.0f);
  fire();
  frame();
  EXPECT_GE(cam.count(zv::ActionEventKind::TargetAhead), 1u) << "the first look-ahead";
  seconds(0.5f);
  EXPECT_EQ(cam.count(zv::ActionEventKind::Hit), 1u);
  EXPECT_EQ(cam.count(zv::ActionEventKind::Finished), 1u);
}

TEST_F(BulletTest, AFallingShotPredictsTheTargetOnItsCurve) {
  for (bool gravity : {true, false}) {
    fresh();
    zv::ActionCamera& cam = world().create("AS_ActionCamera").addComponent<zv::ActionCamera>();
    // 100 units out a 100-unit-per-second shot has dropped 4.9.
    target("Low", 0.0f, "Untagged", 1.0f, {0.0f, -4.9f, 100.0f});
    // The box is 2 high and centred at y = -4.9, covering -5.9 to -3.9. A straight path at y = 0
    // passes over it, so the run without gravity must predict nothing.
    AS_Bullet& b = fire(100.0f);
    b.getComponent<zv::Rigidbody>()->useGravity = gravity;
    frame();
    EXPECT_EQ(cam.count(zv::ActionEventKind::TargetAhead), gravity ? 1u : 0u) << "gravity " << gravity;
  }
}

class ContactTest : public RifleFixture {
 public:
  struct Marks {
    bool target, second, wrong, removed;
  };
  // Runs one contact in a new world and returns what it changed. The trigger callback is called by
  // hand, and the other box lies at y = -50, off the bullet's path, so the flight itself adds no
  // contact.
  Marks touch(int mission, const std::string& tag) {
    fresh();
    // The mission is set after the world is renewed and before the controller and the bullet are
    // built.
    LevelsHandler::lvl = mission;
    SaveScore* ctl;
    zv::Ref<zv::GameObject> bullet;
    zv::BoxCollider* other;
    {
      zv::World::BuildScope s(world());
      ctl = &world().create("Controller").addComponent<SaveScore>();
      AS_Bullet& b = zvtest::liveBullet(world());
      bullet = &b.gameObject();
      // A long life keeps the bullet from expiring by itself, so a removal within the 0.35 s below
      // is due to the contact.
      b.LifeTime = 100.0f;
      other = &wall("Other", {0, -50, 0}, {1, 1, 1}, tag);
    }
    frame();
    bullet->getComponent<AS_Bullet>()->onTriggerEnter(*other);
    seconds(0.35f);
    return {ctl->targethited, ctl->targethited1, ctl->wrongcarhit, !bullet};
  }
};

TEST_F(ContactTest, TheRunningMissionsRuleDecides) {
  struct Case {
    int mission;
    const char* tag;
    bool target, second, wrong, removed;
  };
  // Each row gives the mission, the tag touched, then the four expected marks in the order of
  // Marks. Touching "other" counts as wrong in missions 1, 2, 3, 6 and 10, but removes the bullet
  // in mission 1 alone. Another mission's target, or mission 0, leaves no mark.
  const std::vector<Case> cases = {
      {1, "Target_L1", true, false, false, true},   {1, "other", false, false, true, true},
      {1, "Target_L4", false, false, false, false}, {2, "Target_L2", true, false, false, true},
      {2, "Target_L2nd", false, true, false, true}, {2, "other", false, false, true, false},
      {3, "other", false, false, true, false},      {3, "Target_L3", false, false, false, false},
      {4, "Target_L4", true, false, false, true},   {5, "Target_L5", true, false, false, true},
      {6, "other", false, false, true, false},      {7, "Target_L7", true, false, false, true},
      {8, "Target_L8", true, false, false, true},   {9, "Target_L9", true, false, false, true},
      {10, "Target_L10", true, false, false, true}, {10, "other", false, false, true, false},
      {4, "Enemy", false, false, false, false},     {0, "Target_L1", false, false, false, false},
  };
  for (const Case& c : cases) {
    const Marks m = touch(c.mission, c.tag);
    EXPECT_EQ(m.target, c.target) << c.mission << " " << c.tag;
    EXPECT_EQ(m.second, c.second) << c.mission << " " << c.tag;
    EXPECT_EQ(m.wrong, c.wrong) << c.mission << " " << c.tag;
    EXPECT_EQ(m.removed, c.removed) << c.mission << " " << c.tag;
  }
}

TEST_F(ContactTest, AFlyingBulletMarksTheTargetItTouches) {
  LevelsHandler::lvl = 1;
  SaveScore* ctl;
  {
    zv::World::BuildScope s(world());
    ctl = &world().create("Controller").addComponent<SaveScore>();
    // The target is 0.3 deep at z = 60, while the bullet moves 15.8 units per step: from 47.4 to
    // 63.2 it jumps right over it. Checking for overlap at the step positions alone would miss
    // this contact.
    wall("Target", {0, 0, 60}, {0.4f, 1.8f, 0.3f}, "Target_L1");
    zvtest::liveBullet(world());
  }
  seconds(0.2f);
  EXPECT_TRUE(ctl->targethited) << "a 790-unit-per-second shot through a thin target still touches it";
}

}  // namespace
