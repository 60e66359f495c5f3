// The gunmen's missions in the whole gameplay scene: what each one is made
// of, the calls the gunmen keep pending over a long fight, and the action
// camera leaving every result as it would be without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "actors/audiences_archive.hpp"
#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "enemies/gunman.hpp"
#include "enemies/wandering_enemy.hpp"
#include "menus/levels_handler.hpp"
#include "platform/physics/collider.hpp"
#include "platform/services/action_camera.hpp"
#include "platform/ui/slider.hpp"
#include "rifle/damage_manager.hpp"
#include "rifle/hit_base.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"
#include "support/headless_fixture.hpp"

namespace {

class GunmenMission : public zvtest::HeadlessFixture {
 protected:
  void open(int mission, uint64_t seed = 1) {
    zvtest::EngineSetup s;
    s.seed = seed;
    fresh(s);
    LevelsHandler::lvl = mission;
    ASSERT_TRUE(engine->scenes().loadNow("2"));
    frames(2);
  }
  // Past the intro and the briefing.
  void startMission() {
    engine->input().keyEvent(zv::Key::S, true);
    frames(1);
    engine->input().keyEvent(zv::Key::S, false);
    frames(1);
    for (int i = 0; i < 600 && !LevelCheck_started(); ++i) {
      engine->input().keyEvent(zv::Key::Z, true);
      frames(1);
      engine->input().keyEvent(zv::Key::Z, false);
      frames(1);
    }
  }
  static bool LevelCheck_started();
  std::vector<zv::GameObject*> armedMen() {
    std::vector<zv::GameObject*> out;
    for (DamageManager* dm : world().findObjectsOfType<DamageManager>()) out.push_back(&dm->gameObject());
    return out;
  }
  zv::Slider* health() {
    SaveScore* ctl = SaveScore::ins.get();
    return ctl ? ctl->playerhealthslider.get() : nullptr;
  }
};

}  // namespace

#include "core/level_check.hpp"

namespace {

bool GunmenMission::LevelCheck_started() { return LevelCheck::starttime; }

TEST_F(GunmenMission, EachMissionHasItsArmedMenAndEveryPartOfThemCounts) {
  struct Case {
    int mission;
    int gunmen;      // tagged "Enemy", calm and attacking shooter on each
    int bodyguards;  // wandering on foot
    bool crowd;
  };
  const Case cases[] = {{3, 4, 0, false}, {6, 5, 0, false}, {10, 2, 2, true}};
  for (const Case& c : cases) {
    open(c.mission);
    int gunmen = 0, guards = 0;
    for (zv::GameObject* g : armedMen()) {
      if (g->compareTag(tags::Enemy)) {
        ++gunmen;
        EXPECT_NE(g->getComponent<eney>(), nullptr) << g->name();
        EXPECT_NE(g->getComponent<EnemyAI>(), nullptr) << g->name();
        EXPECT_TRUE(g->getComponent<eney>()->enabled());
        EXPECT_FALSE(g->getComponent<EnemyAI>()->enabled());
      } else if (g->getComponent<Enemy>()) {
        ++guards;
      }
      // Any rifle kills him with one body hit, and no part of him is a head
      // that kills without counting.
      EXPECT_LE(g->getComponent<DamageManager>()->hp, 80) << g->name();
      EXPECT_TRUE(g->getComponentsInChildren<Hit_Head>(true).empty()) << g->name();
      EXPECT_FALSE(g->getComponentsInChildren<Hit_Body>(true).empty()) << g->name();
    }
    EXPECT_EQ(gunmen, c.gunmen) << "mission " << c.mission;
    EXPECT_EQ(guards, c.bodyguards) << "mission " << c.mission;
    AudiencesArchive* crowd = world().findObjectOfType<AudiencesArchive>();
    EXPECT_EQ(crowd != nullptr, c.crowd) << "mission " << c.mission;
    if (c.mission == 10 && crowd) {
      // The count of five: four guards and the alarm, which the shot at the
      // VIP always sets off because he stands inside its volume.
      zv::GameObject* vip = world().findWithTag(tags::target(10));
      ASSERT_NE(vip, nullptr);
      auto* volume = crowd->getComponent<zv::SphereCollider>();
      ASSERT_NE(volume, nullptr);
      EXPECT_LT(zv::distance(vip->transform().position(), crowd->transform().position()), volume->radius - 2.0f);
      EXPECT_EQ(gunmen + guards + 1, 5);
    }
  }
}

TEST_F(GunmenMission, PendingCallsStayBoundedOverTenMinutesOfFire) {
  open(3);
  startMission();
  eney::shot = 1;  // a gunman is down: the rest fight back
  size_t earlyMax = 0, lateMax = 0;
  const std::vector<zv::GameObject*> men = armedMen();
  ASSERT_EQ(men.size(), 4u);
  const int perSecond = 60;
  for (int second = 0; second < 600; ++second) {
    // Health topped up so the fight goes on the whole ten minutes.
    if (zv::Slider* h = health()) h->value = 1.0f;
    // Two of them fall half way through.
    if (second == 300)
      for (int k = 0; k < 2; ++k) world().destroy(*men[static_cast<size_t>(k)]);
    for (int f = 0; f < perSecond; ++f) {
      frames(1);
      const size_t p = engine->scheduler().pendingCalls();
      if (second >= 60 && second < 120) earlyMax = std::max(earlyMax, p);
      if (second >= 540) lateMax = std::max(lateMax, p);
    }
  }
  // The measure itself, for the record of a run.
  RecordProperty("pending_calls_minute_2", static_cast<int>(earlyMax));
  RecordProperty("pending_calls_minute_10", static_cast<int>(lateMax));
  std::printf("pending delayed calls: at most %zu in minute 2 (4 gunmen), %zu in minute 10 (2 left)\n", earlyMax,
              lateMax);
  EXPECT_GT(earlyMax, 0u);
  EXPECT_LE(lateMax, earlyMax) << "no growth over the mission";
  // A wait asks for one call a frame: a few hundred per gunman at most.
  EXPECT_LT(earlyMax, 4u * 400u + 50u);
  EXPECT_FALSE(SaveScore::gameover);
}

TEST_F(GunmenMission, TheActionCameraChangesNoResult) {
  struct Run {
    bool won;
    int shots;
    int shot;
    double result;  // game time of the win
    size_t shown;
  };
  auto play = [&](bool withCamera) {
    open(3, 2);
    if (!withCamera)
      if (zv::GameObject* cam = world().findAny(names::AS_ActionCamera)) world().destroyImmediate(*cam);
    AutoplayBot& bot = startAutoplayBot(*engine);
    bot.quitAtResult = false;
    double result = -1.0;
    for (int i = 0; i < 60 * 200 && !bot.finished; ++i) {
      frames(1);
      if (result < 0.0 && SaveScore::completelevel) result = engine->time().time();
    }
    size_t shown = 0;
    if (zv::ActionCamera* cam = zv::ActionCamera::find(world())) shown = cam->shotsShown();
    return Run{bot.won, bot.shots, eney::shot, result, shown};
  };
  const Run with = play(true);
  const Run without = play(false);
  EXPECT_TRUE(with.won);
  EXPECT_TRUE(without.won);
  EXPECT_GE(with.shown, 1u) << "the last gunman's shot was followed";
  EXPECT_EQ(without.shown, 0u);
  EXPECT_EQ(with.shots, without.shots);
  // The hit lands in the same physics step; only the frame that reads it is
  // finer in slow motion.
  EXPECT_NEAR(with.result, without.result, 1.0 / 60.0 + 1e-6);
}

}  // namespace
