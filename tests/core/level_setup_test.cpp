// The level set-up and briefing, and the small buttons beside it.
#include <gtest/gtest.h>

#include "core/button_settings.hpp"
#include "core/clear_prefs.hpp"
#include "core/level_manager_unlocked.hpp"
#include "core/missions.hpp"
#include "core/start_timer.hpp"
#include "menus/main_menu.hpp"
#include "mission_fixture.hpp"

namespace {

using LevelSetup = MissionFixture;

TEST_F(LevelSetup, EachMissionLaysOutItsGroupAmmunitionAndTexts) {
  struct Case {
    // The magazine value counts down from six bullets: the number showing is 6 minus it. Mission 1
    // stores 4 and shows 2, mission 6 stores 0 and shows 6, and mission 10 stores -1 and shows all
    // 7.
    int mission, magazine, bullets, enemies;
    const char *title, *subtitle, *card;
  };
  const Case cases[] = {
      {1, 4, 2, 0, "Mobile Holder", "The man texting on mobile phone.", "Target: Mobile Holder"},
      {2, 3, 3, 0, "The Meeting", "Two men meeting.", "Target: Two Men Meeting"},
      {3, 1, 5, 4, "The Sniper", "Sniper Shooters on the Buildings roof.", "Target: The Sniper"},
      {6, 0, 6, 5, "The Sniper Holders", "Stop the bargaining.", "Target: The Sniper Holders"},
      {9, 4, 2, 0, "The Breifcase Holder", "Take down the brown breifcase holder.", "Target: The Breifcase Holder"},
      {10, -1, 7, 5, "VIP", "These VIP's are the dirt of the city.", "Target: VIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    fresh();
    build(c.mission, true);
    frames(1);
    EXPECT_EQ(prefInt("magazine"), c.magazine);
    EXPECT_EQ(visibleImages(setup->magazine), c.bullets);
    EXPECT_EQ(LevelCheck::totalenemiestoshoot, c.enemies);
    // Missions count from 1 but the list from 0, so mission m has its group at level[m - 1].
    for (int m = 1; m <= 10; ++m) EXPECT_EQ(setup->level[m - 1]->activeSelf(), m == c.mission) << m;
    EXPECT_EQ(text(setup->institletxt), c.title);
    EXPECT_EQ(text(setup->insttitletxt1), c.subtitle);
    EXPECT_EQ(text(setup->pausedtitletxt1), c.subtitle);
    EXPECT_EQ(text(setup->pausedtitletxt), "Game Paused");
    EXPECT_EQ(text(setup->targettxt), c.card);
    EXPECT_EQ(text(setup->totalenemiestxt), "0/" + std::to_string(c.enemies));
  }
}

TEST_F(LevelSetup, BriefingTextsAndThePauseVariant) {
  build(1, true);
  frames(1);
  EXPECT_EQ(text(setup->instructiontxt),
            "Shoot the person wearing green shirt texting with someone.\n We believe he is behind the attacks of "
            "karvo_strix.");
  EXPECT_EQ(text(setup->pauseddesctxt),
            "Shoot the person texting with someone.\n We believe he is behind the attacks of karvo_strix.");
  // Missions 2 to 10 have no pause text of their own, which the table marks with null; the shorter
  // wording above belongs to mission 1.
  for (int m = 2; m <= 10; ++m) {
    const Mission* s = missions::find(m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texts.pausedBriefing, nullptr) << m;
  }
}

TEST_F(LevelSetup, EnergyRowAndPlusEnergyButton) {
  // energycount holds energy already used, so the row shows 9 minus it: 0 leaves 9 bars, 8 leaves
  // 1 and 9 leaves none, while -1 shows all 10. The plus button can be pressed only once the count
  // passes 8, when no bar is left.
  for (int count : {-1, 0, 4, 8, 9}) {
    SCOPED_TRACE(count);
    fresh();
    engine->prefs().setInt("energycount", count);
    build(1, true);
    frames(1);
    EXPECT_EQ(LevelCheck::energycnt, count);
    EXPECT_EQ(visibleImages(setup->energybars), count < 0 ? 10 : 9 - count);
    EXPECT_EQ(setup->plusenrgybtn->interactable, count > 8);
  }
}

TEST_F(LevelSetup, CoinsLabelAndCreationResetsTheStatics) {
  engine->prefs().setInt("Coins", 4321);
  // The statics are given leftover values first. They are checked before a frame has run, which
  // shows that creating the set-up resets them and not its first update; the coins label does need
  // that frame.
  LevelCheck::starttime = true;
  LevelCheck::totalenemiestoshoot = 5;
  build(4, true);
  EXPECT_EQ(LevelCheck::instance.get(), setup);
  EXPECT_FALSE(LevelCheck::starttime);
  EXPECT_EQ(LevelCheck::totalenemiestoshoot, 0);
  frames(1);
  EXPECT_EQ(text(setup->totalcoinstxt), "4321");
}

TEST_F(LevelSetup, DismissingTheBriefingStartsTheClockForGood) {
  build(4, true);
  frames(1);
  EXPECT_TRUE(setup->upperbar->activeSelf());  // mission screen hidden during the briefing
  // Thirty frames of reading the briefing must not start the clock.
  frames(30);
  EXPECT_FALSE(timer->enabled());
  press(zv::Key::Z);
  frames(1);  // the clock takes its limit on its first enabled frame
  EXPECT_TRUE(LevelCheck::starttime);
  EXPECT_FALSE(setup->instructionpanel->activeSelf());
  EXPECT_TRUE(setup->gameplaypanel->activeSelf());
  EXPECT_FALSE(setup->upperbar->activeSelf());
  EXPECT_TRUE(timer->enabled());
  const float left = timer->gametimer;
  EXPECT_LT(left, 600.0f);
  // A second press changes nothing; the clock keeps running.
  setup->HideInstructionPanel();
  // If the second call restarted the clock, gametimer would be back near its limit instead of one
  // second below left.
  seconds(1);
  EXPECT_FALSE(setup->instructionpanel->activeSelf());
  EXPECT_NEAR(timer->gametimer, left - 1.0f, 0.05f);
}

TEST_F(LevelSetup, EnemiesLabelFollowsTheShotCount) {
  build(10, true);
  frames(1);
  // The count is changed directly, with nobody shot. The label must pick it up on the next frame,
  // next to the total of 5 that the set-up took for mission 10.
  eney::shot = 2;
  frames(1);
  EXPECT_EQ(text(setup->totalenemiestxt), "2/5");
}

TEST_F(LevelSetup, SkipShowsThePlayerAndTheBriefingAndDropsTheIntroCamera) {
  build(2, true);
  zv::GameObject& player = panel("Player", false);
  zv::GameObject& cam = world().create("IntroCamera");
  setup->Player = &player;
  setup->refcam = &cam;
  setup->skipbtn = &world().create("Skip").addComponent<zv::Button>();
  // Hidden beforehand, so that its being active at the end can only be the work of Skipbtn().
  setup->instructionpanel->setActive(false);
  frames(1);
  setup->Skipbtn();
  // The intro camera is removed and not just hidden, and a frame passes so that the removal is
  // complete before the lookup.
  frames(1);
  EXPECT_TRUE(player.activeSelf());
  EXPECT_TRUE(setup->instructionpanel->activeSelf());
  EXPECT_FALSE(setup->skipbtn->gameObject().activeSelf());
  EXPECT_EQ(world().findAny("IntroCamera"), nullptr);
}

TEST_F(LevelSetup, PlusButtonsWithNoOneToAnswerDoNothingButRaiseTheFlag) {
  build(3, true);
  frames(1);
  // E stands in for the plus energy button. The request is noted in addenergy, but no energy or
  // coins change hands while nobody answers it.
  press(zv::Key::E);
  EXPECT_TRUE(setup->addenergy);
  setup->RefOnPlusCoinsbtn();  // no main menu in this run: the request is kept for the payout
  EXPECT_TRUE(MainMenu::addcoins);
  EXPECT_EQ(prefInt("Coins"), 0);
  EXPECT_EQ(prefInt("energycount"), 0);
}

TEST_F(LevelSetup, ClearAllReturnsToAFreshInstall) {
  engine->prefs().setInt("lvls", 6);
  engine->prefs().setString("lastSavedDate1", "12345");
  LevelsHandler::lvl = 6;
  zv::GameObject& g = world().create("Clear");
  g.addComponent<ClearPrefs>().clear();
  EXPECT_TRUE(engine->prefs().all().empty());
  // The fallback "1" comes back in place of the stored "12345", so the key is really gone.
  EXPECT_EQ(engine->prefs().getString("lastSavedDate1", "1"), "1");
  // Clearing covers the stored preferences only; the chosen mission is a static and keeps its
  // value.
  EXPECT_EQ(LevelsHandler::lvl, 6);
}

TEST_F(LevelSetup, LevelButtonsReleaseAndLock) {
  StartTimer::starttime = false;
  world().create("T").addComponent<StartTimer>();
  EXPECT_TRUE(StartTimer::starttime);

  // Without the key the static keeps its start value.
  world().create("B0").addComponent<ButtonSettings>();
  EXPECT_EQ(ButtonSettings::releasedLevelStatic, 1);

  engine->prefs().setInt("Level", 5);
  world().create("B1").addComponent<ButtonSettings>();
  ASSERT_EQ(ButtonSettings::releasedLevelStatic, 5);
  struct Lock {
    int level;
    bool locked;
  };
  // The released level is 5, so the rows sit around that limit: 5 itself is still open and 6 is
  // the first one locked.
  for (Lock l : {Lock{4, false}, Lock{5, false}, Lock{6, true}}) {
    zv::Button* b = nullptr;
    LevelManagerUnlocked* card = nullptr;
    {
      // Level and Image are filled in while this scope is open, and the inner braces close it
      // before the frame, so the card starts with both in place.
      zv::World::BuildScope s(world());
      zv::GameObject& obj = world().create("Card" + std::to_string(l.level));
      b = &obj.addComponent<zv::Button>();
      card = &obj.addComponent<LevelManagerUnlocked>();
      card->Level = l.level;
      card->Image = &world().create("Lock", &obj).addComponent<zv::Image>();
    }
    frames(1);
    EXPECT_EQ(b->interactable, !l.locked) << l.level;
    EXPECT_EQ(card->Image->enabled(), l.locked) << l.level;
  }
}

TEST_F(LevelSetup, NextLevelButtonLoadsItsSceneAndOnlyRaisesTheReleasedLevel) {
  engine->prefs().setInt("Level", 3);
  ButtonSettings& next = world().create("B").addComponent<ButtonSettings>();
  EXPECT_EQ(ButtonSettings::releasedLevelStatic, 3);
  next.nextLevel = "Menu";
  // Level 2 lies below the stored 3, so the button must still ask for the scene but leave the
  // stored level alone. With 5 it raises both the preference and the static.
  next.releasedLevel = 2;
  next.ButtonNextLevel();
  EXPECT_EQ(prefInt("Level"), 3);
  EXPECT_TRUE(engine->scenes().loadPending());
  next.releasedLevel = 5;
  next.ButtonNextLevel();
  EXPECT_EQ(prefInt("Level"), 5);
  EXPECT_EQ(ButtonSettings::releasedLevelStatic, 5);
}

}  // namespace
