// The run-wide statics and the preference keys every part of the game shares.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "actors/audience.hpp"
#include "actors/audiences_archive.hpp"
#include "ads/ads_manager.hpp"
#include "core/animate_camera.hpp"
#include "core/button_settings.hpp"
#include "core/camera_follow.hpp"
#include "core/game_handler.hpp"
#include "core/game_keys.hpp"
#include "core/level_check.hpp"
#include "core/save_score.hpp"
#include "core/start_timer.hpp"
#include "enemies/eney.hpp"
#include "menus/guns_selection.hpp"
#include "menus/levels_handler.hpp"
#include "menus/main_menu.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "rifle/gun.hpp"
#include "rifle/score_manager.hpp"
#include "support/quiet_engine.hpp"

namespace {

// Spoils the game's static state and checks that it comes back, then checks what the preference
// keys read before anything is written. Each Static entry pairs a step that changes a value with a
// test for its start value; the first test runs every such step, resets once and then runs every
// check. The second follows instance handles through a scene change with no reset in between. The
// third compares key defaults, one write and the tag names with literal values.
struct Static {
  const char* name;
  std::function<void()> dirty;
  // The start value is not zero everywhere: releasedLevelStatic has to read 1.
  std::function<bool()> atStart;
};

TEST(SharedState, OneResetReturnsEveryRunWideStaticToItsStartValue) {
  zv::Engine e(zvtest::quietOptions());
  zv::World& w = e.world();
  // The instance entries capture this object by reference and hang their components on it, so it
  // must exist until the dirty loop is done.
  zv::GameObject& g = w.create("Everything");

  const Static statics[] = {
      {"LevelsHandler.lvl", [] { LevelsHandler::lvl = 7; }, [] { return LevelsHandler::lvl == 0; }},
      {"LevelsHandler.energycnt", [] { LevelsHandler::energycnt = 3; }, [] { return LevelsHandler::energycnt == 0; }},
      {"LevelsHandler.instance", [&] { LevelsHandler::instance = &g.addComponent<LevelsHandler>(); },
       [] { return !LevelsHandler::instance; }},
      {"LevelCheck.energycnt", [] { LevelCheck::energycnt = 4; }, [] { return LevelCheck::energycnt == 0; }},
      {"LevelCheck.starttime", [] { LevelCheck::starttime = true; }, [] { return !LevelCheck::starttime; }},
      {"LevelCheck.totalenemiestoshoot", [] { LevelCheck::totalenemiestoshoot = 5; },
       [] { return LevelCheck::totalenemiestoshoot == 0; }},
      {"LevelCheck.instance", [&] { LevelCheck::instance = &g.addComponent<LevelCheck>(); },
       [] { return !LevelCheck::instance; }},
      {"SaveScore.ins", [&] { SaveScore::ins = &g.addComponent<SaveScore>(); }, [] { return !SaveScore::ins; }},
      {"SaveScore.flags",
       [] {
         // The chained assignments set six flags in one entry, and its check passes only when all
         // six are false again.
         SaveScore::gameover = SaveScore::completelevel = SaveScore::nextlevel = true;
         SaveScore::ispaused = SaveScore::isresume = SaveScore::restartcnt = true;
       },
       [] {
         return !SaveScore::gameover && !SaveScore::completelevel && !SaveScore::nextlevel && !SaveScore::ispaused &&
                !SaveScore::isresume && !SaveScore::restartcnt;
       }},
      {"SaveScore.scores", [] { SaveScore::carhitscore = SaveScore::totalscore = SaveScore::coins = 9; },
       [] { return SaveScore::carhitscore == 0 && SaveScore::totalscore == 0 && SaveScore::coins == 0; }},
      {"ScoreManager.Score", [] { ScoreManager::Score = 120; }, [] { return ScoreManager::Score == 0; }},
      {"eney.shot", [] { eney::shot = 4; }, [] { return eney::shot == 0; }},
      {"GameHandler.instance", [&] { GameHandler::instance = &g.addComponent<GameHandler>(); },
       [] { return !GameHandler::instance; }},
      {"AnimateCamera.instance", [&] { AnimateCamera::instance = &g.addComponent<AnimateCamera>(); },
       [] { return !AnimateCamera::instance; }},
      {"CameraFollow.instance", [&] { CameraFollow::instance = &g.addComponent<CameraFollow>(); },
       [] { return !CameraFollow::instance; }},
      {"AudiencesArchive.instance", [&] { AudiencesArchive::instance = &g.addComponent<AudiencesArchive>(); },
       [] { return !AudiencesArchive::instance; }},
      {"Audience.instance", [&] { Audience::instance = &g.addComponent<Audience>(); },
       [] { return !Audience::instance; }},
      {"MainMenu.instance", [&] { MainMenu::instance = &g.addComponent<MainMenu>(); },
       [] { return !MainMenu::instance; }},
      {"Gun.instance", [&] { Gun::instance = &g.addComponent<Gun>(); }, [] { return !Gun::instance; }},
      {"AdsManager._instance", [&] { AdsManager::_instance = &g.addComponent<AdsManager>(); },
       [] { return !AdsManager::_instance; }},
      {"GunsSelection", [] { GunsSelection::gunscnt = GunsSelection::equipcnt = 2; },
       [] { return GunsSelection::gunscnt == 0 && GunsSelection::equipcnt == 0; }},
      {"ButtonSettings.releasedLevelStatic", [] { ButtonSettings::releasedLevelStatic = 6; },
       [] { return ButtonSettings::releasedLevelStatic == 1; }},
      {"StartTimer.starttime", [] { StartTimer::starttime = true; }, [] { return !StartTimer::starttime; }},
  };
  // Dirtying in a loop of its own leaves the whole table spoiled at once, so the single reset has
  // to restore all of it.
  for (const Static& s : statics) s.dirty();
  // The engine and its objects still exist here, so an empty instance afterwards comes from the
  // reset, not from a destroyed component.
  zv::resetAllStatics();
  // EXPECT carries on after a failure, so one run names every static that was left behind.
  for (const Static& s : statics) EXPECT_TRUE(s.atStart()) << s.name;
}

TEST(SharedState, LastInstanceStaticsOutliveTheirSceneAsEmpty) {
  // Statics last as long as the process, so whatever an earlier test left is cleared before the
  // scene sets its own.
  zv::resetAllStatics();
  zv::Engine e(zvtest::quietOptions());
  ASSERT_TRUE(e.scenes().loadNow("Gameplay"));
  e.runFrames(2);
  // ASSERT ends the test on an empty handle, before ins is dereferenced for its object's name.
  ASSERT_TRUE(SaveScore::ins);
  ASSERT_TRUE(LevelCheck::instance);
  EXPECT_EQ(SaveScore::ins->gameObject().name(), "MissionController");
  ASSERT_TRUE(e.scenes().loadNow("Menu"));
  EXPECT_FALSE(SaveScore::ins);
  // Reading empty could also mean never assigned; wasDestroyed shows that there was a target and
  // that it went with its scene.
  EXPECT_TRUE(SaveScore::ins.wasDestroyed());
  EXPECT_FALSE(LevelCheck::instance);
  // Keeps the dead handles from reaching the next test in this process.
  zv::resetAllStatics();
}

TEST(SharedState, FreshInstallReadsTheDefaults) {
  zv::Engine e(zvtest::quietOptions());
  // These reads come before any write, so the zeros are the keys' own defaults.
  for (const keys::IntKey& k : {keys::lvls, keys::Score, keys::Coins, keys::energycount, keys::magazine,
                                keys::GunSelected, keys::gunone, keys::guntwo, keys::gunthree, keys::Rate,
                                keys::Played, keys::Music, keys::showlvl, keys::EnemiesShot})
    EXPECT_EQ(k.get(), 0) << k.name;
  EXPECT_EQ(keys::lastSavedDate1.get(), "1");
  // Level is checked for presence, not value: a fresh install has no entry for it.
  EXPECT_FALSE(keys::Level.exists());
  keys::Coins.set(250);
  // Reading by plain name proves that the typed key and the string "Coins" reach the same entry.
  EXPECT_EQ(e.prefs().getInt("Coins"), 250);
  // Numbers are appended without padding, so 7 gives Target_L7 and 10 gives Finish_L10.
  EXPECT_EQ(tags::target(7), "Target_L7");
  EXPECT_EQ(tags::finish(10), "Finish_L10");
  EXPECT_EQ(tags::fp(3), "fp3");
  EXPECT_EQ(tags::fpr(9), "fpr9");
}

}  // namespace
