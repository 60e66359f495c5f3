// The mission controller: win rules, loss causes, the grace delays, the
// once-only payout and the buttons that spend energy or change scene.
#include <gtest/gtest.h>

#include "core/animate_camera.hpp"
#include "mission_fixture.hpp"
#include "rifle/score_manager.hpp"

namespace {

// Drives the mission controller through the inputs it watches, such as target hits, the gunmen
// count and the health bar, then steps frames and checks flags, stored preferences and screens. A
// win stores progress at once and pays seven seconds later; a loss shows its screen after five,
// and a loss during the wait for the payout cancels it. Much of the state is static or stored, so
// tests put preferences in place before build() and call fresh() between scenes.
struct WinCase {
  int mission;
  bool hit, hit1;
  int shot;
  bool won;
};

TEST(WinRule, EachMissionByItsOwnTest) {
  const WinCase cases[] = {
      {1, true, false, 0, true},   {1, false, true, 0, false},  {4, true, false, 0, true},
      {5, true, false, 0, true},   {7, true, false, 0, true},   {8, true, false, 0, true},
      {9, true, false, 0, true},   {9, false, false, 4, false},
      // Mission 2 needs both men.
      {2, true, false, 0, false},  {2, false, true, 0, false},  {2, true, true, 0, true},
      // Counts are tested for equality, not "at least".
      {3, false, false, 3, false}, {3, false, false, 4, true},  {3, false, false, 5, false},
      {3, true, true, 0, false},   {6, false, false, 4, false}, {6, false, false, 5, true},
      {6, false, false, 6, false}, {10, true, false, 5, true},  {10, true, false, 4, false},
      {10, true, false, 6, false}, {10, false, false, 5, false},
      // No mission chosen yet: never won.
      {0, true, true, 5, false},
  };
  for (const WinCase& c : cases)
    EXPECT_EQ(SaveScore::winRuleHolds(c.mission, c.hit, c.hit1, c.shot), c.won)
        << "mission " << c.mission << " hit " << c.hit << " hit1 " << c.hit1 << " shot " << c.shot;
}

TEST(WinRule, RewardsByMission) {
  const int coins[] = {102, 139, 150, 170, 220, 190, 249, 249, 275, 310};
  for (int m = 1; m <= 10; ++m) EXPECT_EQ(SaveScore::rewardFor(m), coins[m - 1]) << m;
  // With no mission chosen the reward is 0.
  EXPECT_EQ(SaveScore::rewardFor(0), 0);
}

using Controller = MissionFixture;

TEST_F(Controller, StartClearsTheFlagsOfTheLastMission) {
  // Leaves every flag set and time frozen, as a finished mission would, so that the checks below
  // show the start-up clearing them.
  SaveScore::gameover = SaveScore::completelevel = SaveScore::nextlevel = true;
  SaveScore::ispaused = SaveScore::isresume = true;
  engine->time().setTimeScale(0.0f);
  build(4);
  frames(1);
  EXPECT_EQ(SaveScore::ins.get(), ctl);
  EXPECT_FALSE(SaveScore::gameover || SaveScore::completelevel || SaveScore::nextlevel);
  EXPECT_FALSE(SaveScore::ispaused || SaveScore::isresume);
  EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(Controller, WonMissionStoresAtOnceAndPaysSevenSecondsLater) {
  engine->prefs().setInt("Coins", 30);
  engine->prefs().setInt("Score", 1000);
  ScoreManager::Score = 40;
  // Set before build(): start-up keeps both scores, and the payout adds them, 40 + 5 = 45.
  SaveScore::carhitscore = 5;
  build(4);
  frames(1);
  ctl->targethited = true;
  frames(2);
  EXPECT_TRUE(SaveScore::completelevel);
  // Progress is already stored here, while the coins stay at 30 until the payout.
  EXPECT_EQ(prefInt("lvls"), 4);
  // Together with the two frames above this makes about 6.93 seconds, just short of the delay; the
  // next 0.2 passes it.
  seconds(6.9);
  EXPECT_FALSE(ctl->completepanel->activeSelf());
  EXPECT_EQ(prefInt("Coins"), 30);
  seconds(0.2);
  EXPECT_TRUE(ctl->completepanel->activeSelf());
  EXPECT_FALSE(ctl->gameplaypanel->activeSelf());
  // 30 stored coins plus the 170 of mission 4. The score grows likewise: 1000 + 45 = 1045.
  EXPECT_EQ(prefInt("Coins"), 200);
  EXPECT_EQ(prefInt("Score"), 1045);
  EXPECT_EQ(SaveScore::totalscore, 45);
  EXPECT_EQ(SaveScore::coins, 170);
  EXPECT_EQ(text(ctl->rewardstxt), "170");
  EXPECT_EQ(text(ctl->completedlvltxt), "Completed Level:\t4");
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(engine->log().contains("after: 200"));
  EXPECT_TRUE(engine->log().contains("after: 1045"));
}

TEST_F(Controller, ProgressNeverGoesDown) {
  // Higher than the mission played below, so winning mission 3 must leave the 5 in place.
  engine->prefs().setInt("lvls", 5);
  build(3);
  frames(1);
  eney::shot = 4;
  frames(3);
  EXPECT_TRUE(SaveScore::completelevel);
  EXPECT_EQ(prefInt("lvls"), 5);
}

TEST_F(Controller, CountThatSkipsTheNumberDoesNotWin) {
  build(3);
  frames(1);
  // The count goes from 3 to 5 between frames, so the controller never sees the 4 it tests for.
  // The ten seconds that follow outlast the payout delay.
  eney::shot = 3;
  frames(1);
  eney::shot = 5;
  seconds(10);
  EXPECT_FALSE(SaveScore::completelevel);
  EXPECT_FALSE(ctl->completepanel->activeSelf());
}

// The cause is a plain function pointer, so its lambdas cannot capture and get the fixture as an
// argument instead. extraPanel is null when the loss shows no panel of its own.
struct LossCase {
  const char* name;
  void (*cause)(Controller&);
  const char* reason;
  const char* extraPanel;  // shown with the cause, hidden again by the result
};

TEST_F(Controller, EachLossShowsItsReasonAndTheLostScreenFiveSecondsLater) {
  const LossCase cases[] = {
      {"innocent shot", [](Controller& f) { f.ctl->wrongcarhit = true; }, "You have shot innocent person!",
       "WrongHitPanel"},
      {"health gone", [](Controller& f) { f.health->setValue(0.0f); }, "Your health is down!", "PlayerDeadPanel"},
      {"target escaped",
       [](Controller& f) {
         // Carries the tag of mission 4's own target, so reaching the zone counts as its escape.
         zv::GameObject& t = f.world().create("Runner");
         t.setTag("Target_L4");
         f.zone->touchedBy(t);
       },
       "You didn't clear out the taget!", nullptr},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    engine->prefs().setInt("Coins", 12);
    build(4);
    frames(1);
    c.cause(*this);
    frames(2);
    EXPECT_TRUE(SaveScore::gameover);
    EXPECT_EQ(text(ctl->onwtbasisgmovr), c.reason);
    if (c.extraPanel) {
      EXPECT_TRUE(world().findAny(c.extraPanel)->activeSelf());
    }
    // About 4.83 seconds after the cause, still inside the delay; the next 0.3 goes past five.
    seconds(4.8);
    EXPECT_FALSE(ctl->gameoverpanel->activeSelf());
    seconds(0.3);
    EXPECT_TRUE(ctl->gameoverpanel->activeSelf());
    EXPECT_FALSE(ctl->gameplaypanel->activeSelf());
    EXPECT_EQ(text(ctl->gmovrrewardstxt), "0");
    // A loss pays nothing: the label shows 0 and the 12 coins stay as they were.
    EXPECT_EQ(prefInt("Coins"), 12);
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(ctl->once);
    EXPECT_FALSE(marker->activeSelf());
    if (c.extraPanel) {
      EXPECT_FALSE(world().findAny(c.extraPanel)->activeSelf());
    }
  }
}

TEST_F(Controller, LossInsideTheGraceCancelsThePayoutButKeepsProgress) {
  engine->prefs().setInt("Coins", 50);
  build(4);
  frames(1);
  ctl->targethited = true;
  seconds(3);
  ASSERT_EQ(prefInt("lvls"), 4);
  ctl->wrongcarhit = true;
  // Now 7.5 seconds after the hit, but only 4.5 after the wrong shot, so neither screen may be
  // showing. One more second brings the lost screen.
  seconds(4.5);  // the won screen's time has come and gone
  EXPECT_FALSE(ctl->completepanel->activeSelf());
  seconds(1);
  EXPECT_TRUE(ctl->gameoverpanel->activeSelf());
  EXPECT_FALSE(ctl->completepanel->activeSelf());
  EXPECT_EQ(prefInt("Coins"), 50);
  EXPECT_EQ(prefInt("Score"), 0);
  EXPECT_EQ(prefInt("lvls"), 4);
}

TEST_F(Controller, WinInsideTheLossGraceStoresProgressButStaysLost) {
  build(9);
  frames(1);
  // Starts the loss directly, without running the clock down. The hit two seconds later falls
  // inside its five-second delay.
  timer->okbtn();  // time up acknowledged
  seconds(2);
  ctl->targethited = true;
  frames(2);
  EXPECT_EQ(prefInt("lvls"), 9);
  // Long enough for both delays to run out, so a payout of mission 9's 275 coins would be seen
  // below.
  seconds(10);
  EXPECT_TRUE(ctl->gameoverpanel->activeSelf());
  EXPECT_FALSE(ctl->completepanel->activeSelf());
  EXPECT_EQ(prefInt("Coins"), 0);
}

TEST_F(Controller, RepeatedResultCallsPayOnceAndDoNotPileUp) {
  build(1);
  frames(1);
  // Pause and resume: from now on every frame puts the time scale back to 1,
  // so the won screen's call keeps coming due again and again.
  ctl->Pausebtn();
  frames(1);
  ctl->Resumebtn();
  frames(1);
  ctl->targethited = true;
  // Room for several seven-second delays in a row. The single log entry shows that the later calls
  // paid nothing, and the last check that they do not collect in the scheduler.
  seconds(40);
  EXPECT_TRUE(SaveScore::isresume);
  EXPECT_TRUE(ctl->completepanel->activeSelf());
  EXPECT_EQ(prefInt("Coins"), 102);
  EXPECT_EQ(engine->log().count("after: 102"), 1u);
  EXPECT_LE(engine->scheduler().pendingCalls(), 1u);
}

TEST_F(Controller, FrozenResultScreenKeepsOnePendingCall) {
  build(2);
  frames(1);
  // Mission 2 is won only when both men are hit.
  ctl->targethited = ctl->targethited1 = true;
  seconds(8);
  ASSERT_TRUE(ctl->completepanel->activeSelf());
  ASSERT_EQ(timeScale(), 0.0f);
  // A minute of frames with the time scale at 0: no calls may build up behind the frozen screen.
  frames(3600);
  EXPECT_LE(engine->scheduler().pendingCalls(), 1u);
  EXPECT_EQ(prefInt("Coins"), 139);
}

TEST_F(Controller, PauseFreezesAndResumeKeepsTheResumeFlag) {
  build(5);
  frames(1);
  // Shown by hand, since the fixture builds it hidden and the pause has to be seen hiding it.
  ctl->gameplaypanel->setActive(true);
  press(zv::Key::Space);
  EXPECT_TRUE(SaveScore::ispaused);
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(ctl->pausepanel->activeSelf());
  EXPECT_FALSE(ctl->gameplaypanel->activeSelf());
  press(zv::Key::C);
  EXPECT_FALSE(SaveScore::ispaused);
  // The flag stays set after the resume, and that is why opening the instructions below leaves the
  // time scale at 1.
  EXPECT_TRUE(SaveScore::isresume);
  EXPECT_FALSE(ctl->pausepanel->activeSelf());
  EXPECT_TRUE(ctl->gameplaypanel->activeSelf());
  // The in-mission instructions no longer freeze the game once resumed.
  press(zv::Key::I);
  EXPECT_TRUE(ctl->gameplayinstpanel->activeSelf());
  EXPECT_FALSE(ctl->Oninstbtn->gameObject().activeSelf());
  EXPECT_TRUE(ctl->Offintbtn->gameObject().activeSelf());
  EXPECT_EQ(timeScale(), 1.0f);
  press(zv::Key::O);
  EXPECT_FALSE(ctl->gameplayinstpanel->activeSelf());
  EXPECT_TRUE(ctl->Oninstbtn->gameObject().activeSelf());
}

TEST_F(Controller, InstructionsFreezeTheGameBeforeAnyResume) {
  build(5);
  frames(1);
  // Without an earlier resume the same button stops time, and closing the instructions starts it
  // again at once, with no frame in between.
  ctl->OnInstbtn();
  frames(1);
  EXPECT_EQ(timeScale(), 0.0f);
  ctl->OnInstbtn2();
  EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(Controller, RestartSpendsOneBarWhileAnyIsLeft) {
  struct Case {
    int before;
    bool allowed;
    int after;
  };
  // The stored number counts bars spent, so it rises with each restart. From 8 the last bar goes
  // and the count becomes 9; at 9 nothing is left and the restart is refused.
  for (Case c : {Case{8, true, 9}, Case{0, true, 1}, Case{-1, true, 0}, Case{9, false, 9}}) {
    SCOPED_TRACE(c.before);
    fresh();
    engine->prefs().setInt("energycount", c.before);
    build(6, true);
    frames(1);
    eney::shot = 3;
    SaveScore::carhitscore = 7;
    health->setValue(0.4f);
    ctl->Restart();
    EXPECT_EQ(prefInt("energycount"), c.after);
    EXPECT_EQ(engine->scenes().loadPending(), c.allowed);
    EXPECT_EQ(SaveScore::restartcnt, c.allowed);
    EXPECT_EQ(ctl->outenergypanel->activeSelf(), !c.allowed);
    EXPECT_EQ(engine->log().contains("Sorry, Your Nergy is empty!"), !c.allowed);
    // A refused restart must leave the running mission alone, so the shot count and car score keep
    // their values.
    EXPECT_EQ(eney::shot, c.allowed ? 0 : 3);
    EXPECT_EQ(SaveScore::carhitscore, c.allowed ? 0 : 7);
    // Nine less the count: after -1 becomes 0 nine bars show, and at 9 none.
    EXPECT_EQ(visibleImages(setup->energybars), 9 - c.after);
    if (c.allowed) {
      EXPECT_EQ(ctl->energycnt, c.after);
      EXPECT_EQ(health->value, 1.0f);
    }
  }
}

TEST_F(Controller, ARestartedSceneResetsTheIntroCameraSpeeds) {
  zv::GameObject& cam = world().create("IntroCamera");
  AnimateCamera& intro = cam.addComponent<AnimateCamera>();
  // Registered before build(), because the camera is reset while the scene is being built and not
  // on a later frame.
  AnimateCamera::instance = &intro;
  // The flag that Restart() leaves behind for the next scene. Start-up uses it once and clears it,
  // so a later ordinary start does not count as a restart.
  SaveScore::restartcnt = true;
  build(1);
  EXPECT_FALSE(SaveScore::restartcnt);
  EXPECT_EQ(intro.movespeed, 50.0f);
  EXPECT_FLOAT_EQ(intro.lerpspeed, 0.00125f);
  EXPECT_FLOAT_EQ(intro.smoothSpeed, 0.0225f);
}

TEST_F(Controller, LeavingForTheMenuClearsTheMissionState) {
  build(7);
  frames(1);
  eney::shot = 2;
  SaveScore::carhitscore = 3;
  ctl->NextLevel();
  EXPECT_TRUE(SaveScore::nextlevel);
  EXPECT_EQ(eney::shot, 0);
  EXPECT_EQ(SaveScore::carhitscore, 0);
  EXPECT_TRUE(engine->scenes().loadPending());

  fresh();
  build(7);
  frames(1);
  // Set by hand, as if a result had been reached, to show that going to the menu clears both.
  SaveScore::gameover = SaveScore::completelevel = true;
  ctl->MainMenu();
  EXPECT_FALSE(SaveScore::gameover || SaveScore::completelevel);
  EXPECT_TRUE(engine->scenes().loadPending());
  // The selected mission survives the return to the menu.
  EXPECT_EQ(LevelsHandler::lvl, 7);
}

TEST_F(Controller, ColourCountersAndCarScoreReachTheirLabels) {
  build(1);
  ctl->blackhit = 3;
  ctl->greyhit = 11;
  // Set after build(); one frame is enough to copy all three numbers to their labels.
  SaveScore::carhitscore = 25;
  frames(1);
  EXPECT_EQ(text(ctl->blackhittxt), "3");
  EXPECT_EQ(text(ctl->greyhittxt), "11");
  EXPECT_EQ(text(ctl->carhitstxt), "25");
}

}  // namespace
