// Bystanders, the crowd archive, the fleeing people and the looping walker.
#include <gtest/gtest.h>

#include "actors/audience.hpp"
#include "actors/audiences_archive.hpp"
#include "actors/chased_runner.hpp"
#include "actors/npc_move.hpp"
#include "actors/player_nav.hpp"
#include "actors_fixture.hpp"
#include "core/save_score.hpp"
#include "enemies/eney.hpp"
#include "menus/levels_handler.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/ui/image.hpp"
#include "scenes/explosion_prefab.hpp"
#include "support/game_templates.hpp"

using actorstest::ActorsFixture;
using actorstest::kDt;
using zv::Vec3;

namespace {

// Drives bystanders and their archive from calm to alarm, flight and death, and also covers the
// looping walker and the chase flash. A test lists people in an archive and raises ishit, by hand
// or by flying a shot into its sphere. In the following frame each listed person gets an NPCMove
// and its Audience is switched off, so later hits have to go to the NPCMove. The static mission
// number, shot count, game-over flag and NPCMove::instance are shared between objects. The mission
// number and escape point are set before the alarm.
class CrowdTest : public ActorsFixture {
 protected:
  // The route is assigned before the build scope closes, as are the fields in the other builders
  // here.
  Audience& bystander(const std::string& name, const Vec3& at, std::vector<Vec3> points) {
    zv::World::BuildScope scope(world());
    Audience& a = person(name, at).addComponent<Audience>();
    a.patrolpoints = route(points);
    return a;
  }

  // An archive with a real alarm sphere and crying sound.
  AudiencesArchive& alarmVolume(const Vec3& at, float radius) {
    zv::World::BuildScope scope(world());
    zv::GameObject& g = world().create("Crowd");
    g.transform().setPosition(at);
    auto& s = g.addComponent<zv::SphereCollider>();
    s.setIsTrigger(true);
    s.setRadius(radius);
    g.addComponent<zv::AudioSource>().setClip("CrowdCrying");
    return g.addComponent<AudiencesArchive>();
  }

  // A small moving trigger tagged `tag`, flying from `from` along +z.
  void shoot(const Vec3& from, const std::string& tag = "Bullet") {
    // The shot has no motion of its own; flyShots moves it. Tag and position are set before the
    // collider is added, so the collider never exists untagged or in another place.
    zv::GameObject& b = world().create("Shot");
    b.setTag(tag);
    b.transform().setPosition(from);
    b.addComponent<zv::SphereCollider>().setIsTrigger(true);
    shots.emplace_back(&b);
  }
  // Moves each living shot one unit, then steps. From z = -12, 14 frames end at z = 2, well inside
  // a sphere of radius 5 around z = 0. One unit a frame is too little to jump over that sphere.
  void flyShots(int frames) {
    for (int i = 0; i < frames; ++i) {
      for (auto& s : shots)
        if (zv::GameObject* g = s.get()) g->transform().setPosition(g->transform().position() + Vec3(0, 0, 1.0f));
      step();
    }
  }
  // Held as references because a shot may be destroyed on its way; get() then gives null and
  // flyShots passes over it. The list is not emptied between flights, so earlier survivors fly on
  // with the new shot.
  std::vector<zv::Ref<zv::GameObject>> shots;
};

TEST_F(CrowdTest, FirstBulletIntoTheVolumeCountsOnceAndCriesOnce) {
  auto& crowd = alarmVolume({0, 1, 0}, 5.0f);
  step();
  shoot({0, 1, -12});
  flyShots(14);
  EXPECT_TRUE(crowd.ishit);
  EXPECT_EQ(eney::shot, 1);
  // The cry is stopped by hand before the second shot, so that a new cry could be told from the
  // first one still sounding.
  auto* cry = crowd.gameObject().getComponent<zv::AudioSource>();
  EXPECT_TRUE(cry->isPlaying());
  EXPECT_EQ(crowd.gameObject().getComponent<zv::SphereCollider>(), nullptr);  // the volume is gone
  // A second bullet through the same place finds nothing.
  cry->stop();
  shoot({0, 1, -12});
  flyShots(14);
  EXPECT_EQ(eney::shot, 1);
  EXPECT_FALSE(cry->isPlaying());
}

TEST_F(CrowdTest, BomberRaisesTheAlarmSilentlyAndUncounted) {
  auto& crowd = alarmVolume({0, 1, 0}, 5.0f);
  step();
  // The same sphere and flight as for a bullet, with only the tag changed, so any difference in
  // the outcome comes from the tag.
  shoot({0, 1, -12}, "Target_L7");
  flyShots(14);
  EXPECT_TRUE(crowd.ishit);
  EXPECT_EQ(eney::shot, 0);
  EXPECT_FALSE(crowd.gameObject().getComponent<zv::AudioSource>()->isPlaying());
  auto* volume = crowd.gameObject().getComponent<zv::SphereCollider>();
  ASSERT_NE(volume, nullptr);  // switched off, not removed
  EXPECT_FALSE(volume->enabled());
  // Nor does a later bullet count: the volume is off.
  shoot({0, 1, -12});
  flyShots(14);
  EXPECT_EQ(eney::shot, 0);
}

TEST_F(CrowdTest, AlarmTurnsEveryListedBystanderOnceInOrder) {
  LevelsHandler::lvl = 1;
  escapePoint("Finish_L1", {20, 0, 20});
  auto& a = bystander("A", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  auto& b = bystander("B", {0, 0, 4}, {{0, 0, 4}, {8, 0, 4}});
  zv::GameObject* plain;
  {
    zv::World::BuildScope scope(world());
    plain = &person("Plain", {0, 0, -4});  // listed, but carries no patrol
  }
  auto& crowd = archive();
  // The list order differs on purpose from the order of creation, which was A, B, Plain. Started
  // in creation order, Plain would be the last instance; started in list order, it is A.
  crowd.audiencearchive = {&b.gameObject(), plain, &a.gameObject()};
  // Everyone gets two calm frames first, so that the alarm meets people who are already running
  // their normal behaviour.
  step(2);
  crowd.ishit = true;
  step();
  // The plain person must be turned as well: being listed is enough, and an Audience is not
  // required.
  for (zv::GameObject* g : {&a.gameObject(), &b.gameObject(), plain})
    EXPECT_EQ(g->getComponents<NPCMove>().size(), 1u) << g->name();
  EXPECT_FALSE(a.enabled());
  EXPECT_FALSE(b.enabled());
  step();
  // The fleeing people started in list order: the last one listed is the last instance.
  EXPECT_EQ(NPCMove::instance.get(), a.gameObject().getComponent<NPCMove>());
  crowd.ishit = true;  // further alarms change nothing
  step(3);
  EXPECT_EQ(a.gameObject().getComponents<NPCMove>().size(), 1u);
}

TEST_F(CrowdTest, FleeingPersonRunsAtHalfSpeedFromItsFirstFrame) {
  LevelsHandler::lvl = 1;
  escapePoint("Finish_L1", {20, 0, 20});
  auto& a = bystander("A", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  auto& crowd = archive();
  crowd.audiencearchive = {&a.gameObject()};
  step(2);
  crowd.ishit = true;
  step(2);  // turned, then its start and first frame
  auto* agent = a.gameObject().getComponent<zv::NavMeshAgent>();
  // The look is counted exactly and the run only from below, so the test does not fix how often
  // the run trigger repeats.
  EXPECT_EQ(count("A", "scaredlook"), 1);
  EXPECT_GE(count("A", "run"), 1);
  EXPECT_FLOAT_EQ(agent->speed, 0.5f);
  EXPECT_NEAR(agent->destination().x, 20.0f, 0.01f);
}

TEST_F(CrowdTest, FleeingWithoutEscapeOrAgent) {
  LevelsHandler::lvl = 3;  // no escape tag in this mission
  auto& a = bystander("A", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  zv::GameObject* noAgent;
  {
    zv::World::BuildScope scope(world());
    // Built without a nav mesh agent: its flight must end in a log entry, while the person listed
    // before it is handled as usual.
    noAgent = &person("NoAgent", {0, 0, 4}, false);
  }
  auto& crowd = archive();
  crowd.audiencearchive = {&a.gameObject(), noAgent};
  step(2);
  crowd.ishit = true;
  // Six seconds leaves time for a delayed start as well, so a run count of zero means that the
  // person never sets off.
  seconds(6.0f);
  EXPECT_FLOAT_EQ(a.gameObject().getComponent<zv::NavMeshAgent>()->speed, 0.0f);
  EXPECT_EQ(count("A", "run"), 0);
  EXPECT_TRUE(logged("The nav mesh agent component is not attached to NoAgent"));
}

TEST_F(CrowdTest, ShotBystanderSinksFromOneAndAHalfSeconds) {
  auto& a = bystander("A", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  // The shot is timed to fall into a pause, because death has to end the pause as well as the
  // walk.
  a.patrolwaiting = true;
  ASSERT_TRUE(stepUntil([&] { return a.waiting; }, 2.0f));
  auto* agent = a.gameObject().getComponent<zv::NavMeshAgent>();
  a.contact("Bullet");
  step();
  EXPECT_FALSE(a.waiting);
  // With the single step above, this is still just short of 1.5 s, so the body must not have moved
  // down yet.
  seconds(1.45f);
  EXPECT_FLOAT_EQ(agent->baseOffset, 0.0f);
  seconds(1.0f);  // 2.45 s dead: 0.95 s of sinking
  // Sinking at 0.35 a second for 0.95 s gives about -0.33. The tolerance is two frames of sinking,
  // for the frames in which the shot and the start of the sinking fall.
  EXPECT_NEAR(agent->baseOffset, -0.35f * 0.95f, 0.35f * 2 * kDt);
  seconds(3.0f);
  EXPECT_LE(agent->baseOffset, -0.8f);
  // Sinking stops in the first frame at or below -0.8, so it may pass that depth by one frame's
  // share at most. The depth takes 0.8 / 0.35, about 2.3 s, and is reached roughly 3.8 s after the
  // shot, well before this check.
  EXPECT_GT(agent->baseOffset, -0.8f - 0.35f * kDt - 1e-5f);
  EXPECT_GT(count("A", "death"), 300);
}

TEST_F(CrowdTest, FleeingBystanderAlsoSinksWhenShot) {
  LevelsHandler::lvl = 1;
  escapePoint("Finish_L1", {20, 0, 20});
  auto& a = bystander("A", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
  a.contact("Bullet");  // shot before the alarm: the fleeing behaviour starts alive
  auto& crowd = archive();
  crowd.audiencearchive = {&a.gameObject()};
  step(2);
  crowd.ishit = true;
  step(2);
  auto* flee = a.gameObject().getComponent<NPCMove>();
  ASSERT_NE(flee, nullptr);
  // Death is kept by each behaviour for itself: the earlier hit on the Audience is not carried
  // over to the NPCMove.
  EXPECT_FALSE(flee->isdead);
  auto* agent = a.gameObject().getComponent<zv::NavMeshAgent>();
  EXPECT_FLOAT_EQ(agent->speed, 0.5f);
  // The hit goes straight to the fleeing behaviour, which has taken over from the Audience.
  flee->onTriggerEnter(*zvtest::heldBullet(world()).getComponent<zv::SphereCollider>());
  // With the bystander's timing, 1.5 s of lying and about 2.3 s of sinking make 3.8 s, so four
  // seconds are just enough; a shorter wait would fail the depth check.
  seconds(4.0f);
  EXPECT_FLOAT_EQ(agent->speed, 0.0f);
  EXPECT_LE(agent->baseOffset, -0.8f);
}

TEST_F(CrowdTest, BlastLosesAndRemovesTheBystanderEvenWhileFleeing) {
  const auto boom = explosionPrefab();
  for (bool fleeing : {false, true}) {
    // The flag is static and the first pass leaves it set. Without this reset the second pass
    // would succeed without any blast.
    SaveScore::gameover = false;
    LevelsHandler::lvl = 1;
    auto& a = bystander("A", {0, 0, 0}, {{0, 0, 0}, {8, 0, 0}});
    a.explosion = boom;
    // The blast destroys the person, so the reference a must not be used after the step; this Ref
    // can still be asked.
    zv::Ref<zv::GameObject> obj = &a.gameObject();
    step();
    if (fleeing) {
      auto& crowd = archive();
      crowd.audiencearchive = {obj};
      step();
      crowd.ishit = true;
      step(2);
      ASSERT_FALSE(a.enabled());
    }
    auto& blast = world().create("Blast");
    blast.setTag("Blast_L7");
    auto& bc = blast.addComponent<zv::SphereCollider>();
    // The contact is given to whichever behaviour is in charge, and both have to end the game and
    // remove the person.
    if (fleeing) obj->getComponent<NPCMove>()->onTriggerEnter(bc);
    else a.onTriggerEnter(bc);
    EXPECT_TRUE(SaveScore::gameover) << fleeing;
    step();
    EXPECT_FALSE(obj) << fleeing;
    zv::Ref<zv::GameObject> fire = world().find("Explosion");
    ASSERT_TRUE(fire);
    // The fireball has to be gone before the next pass, since find looks it up by name and could
    // return the old one.
    seconds(3.1f);
    EXPECT_FALSE(fire);
    world().destroyImmediate(blast);
  }
}

TEST_F(CrowdTest, LoopingWalkerGoesRoundInOrderAndNeedsToBeStrictlyWithinHalfAUnit) {
  zv::GameObject* g;
  {
    zv::World::BuildScope scope(world());
    g = &person("Loop", {0, 0, 0});
    auto& loop = g->addComponent<PlayerNav>();
    for (const Vec3& p : {Vec3{6, 0, 0}, Vec3{6, 0, 6}, Vec3{0, 0, 6}}) {
      auto& pt = world().create("LoopPoint");
      pt.transform().setPosition(p);
      loop.points.emplace_back(&pt);
    }
  }
  auto& loop = *g->getComponent<PlayerNav>();
  std::vector<int> next{loop.destPoint};
  // Ends at six recorded values or after 40 s. The result of the wait is not tested here, because
  // a walker that stalls leaves a shorter list and fails the comparison below.
  stepUntil(
      [&] {
        if (loop.destPoint != next.back()) next.push_back(loop.destPoint);
        return next.size() >= 6;
      },
      40.0f);
  // destPoint names the point after the one walked to (0 before the start):
  // points 0, 1, 2, 0, 1 walked.
  EXPECT_EQ(next, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_FALSE(g->getComponent<zv::NavMeshAgent>()->autoBraking);

  // Held exactly half a unit short, it does not count as there.
  struct Case { float gap; bool advances; };
  // The gap of 0.5 is exact in floating point, -10 + 0.5 = -9.5, so this case really tests the
  // border and not a rounding error.
  for (const Case c : {Case{0.5f, false}, Case{0.45f, true}}) {
    zv::GameObject* h;
    {
      zv::World::BuildScope scope(world());
      h = &person("Held", {-10, 0, -10});
      // With no speed the walker keeps its gap, so only the distance rule can move it on.
      h->getComponent<zv::NavMeshAgent>()->speed = 0.0f;
      auto& l = h->addComponent<PlayerNav>();
      for (const Vec3& p : {Vec3{-10 + c.gap, 0, -10}, Vec3{-10, 0, 0}}) {
        auto& pt = world().create("P");
        pt.transform().setPosition(p);
        l.points.emplace_back(&pt);
      }
    }
    step(5);
    // After the start destPoint is 1, while point 0 is walked to. Arrival makes point 1 the goal
    // and wraps destPoint to 0. Point 1 is ten units away, so no second arrival can bring the
    // value back to 1 and hide the first.
    EXPECT_EQ(h->getComponent<PlayerNav>()->destPoint != 1, c.advances) << c.gap;
    world().destroyImmediate(*h);
  }
}

TEST_F(CrowdTest, ChaseFlashEndsFullyOpaque) {
  zv::Image* img;
  {
    zv::World::BuildScope scope(world());
    auto& g = world().create("Flash");
    // Starts switched off, so that finding it active after one step shows that the chase switched
    // it on.
    g.setActive(false);
    img = &g.addComponent<zv::Image>();
    auto& c = world().create("Chase").addComponent<chasedrunner>();
    c.showoff = img;
  }
  step();
  EXPECT_TRUE(img->gameObject().activeSelf());
  // The two waits bracket the fade: after about 0.9 s it is unfinished, after about 1.2 s it is
  // complete.
  seconds(0.9f);
  EXPECT_LT(img->alpha(), 1.0f);
  seconds(0.3f);
  EXPECT_GE(img->alpha(), 1.0f);
  // Later alpha is compared with this reading and not with 1, because the last step of the fade
  // may end slightly above 1.
  const float end = img->alpha();
  seconds(1.0f);
  EXPECT_FLOAT_EQ(img->alpha(), end);
}

}  // namespace
