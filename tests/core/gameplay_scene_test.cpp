// The authored gameplay scene: every reference the mission core needs is in
// place, and the on-screen buttons reach their operations through a real tap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_handler.hpp"
#include "core/game_timer_script.hpp"
#include "core/level_check.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/object/world.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_system.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/gun.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_system.hpp"
#include "support/headless_fixture.hpp"

namespace {

// Loads the real scene instead of building a mission by hand. A test calls open() first; after
// that ctl and setup point at the loaded scene's controller and level set-up, and tap() and
// active() work on object paths in it.
class GameplayScene : public zvtest::HeadlessFixture {
 public:
  // The mission number goes into the static before the load, since the level set-up picks its
  // group while the scene starts. Preferences a test wants in play must likewise be written before
  // this call. The ASSERT macros need a function that returns void, so the results are left in ctl
  // and setup.
  void open(int mission) {
    LevelsHandler::lvl = mission;
    ASSERT_TRUE(engine->scenes().loadNow("2"));
    engine->runFrames(2);
    // Past the intro flight: the rig is on and the briefing is up.
    tap("/MissionCanvas/SkipButton");
    // Read again from the statics on each open(), because a test that calls fresh() and opens
    // another mission must not keep pointers into the earlier scene.
    ctl = SaveScore::ins.get();
    setup = LevelCheck::instance.get();
    ASSERT_NE(ctl, nullptr);
    ASSERT_NE(setup, nullptr);
  }
  // Asks for the state in the hierarchy, so an object that is switched on under a hidden panel
  // counts as not active. A path that finds nothing also gives false.
  bool active(const char* path) {
    zv::GameObject* g = world().findPath(path);
    return g && g->activeInHierarchy();
  }
  // A tap at the centre of the object, through the UI's own hit-testing.
  void tap(const char* path) {
    zv::GameObject* g = world().findPath(path);
    ASSERT_NE(g, nullptr) << path;
    std::string why;
    // The click goes through the UI system, which can refuse it and put the reason in why; a
    // button that cannot be hit therefore fails the test with that reason. The frame afterwards
    // lets the effects of the tap settle before the caller checks them.
    ASSERT_TRUE(world().system<zv::UiSystem>().click(*g, why)) << path << ": " << why;
    engine->runFrames(1);
  }

  SaveScore* ctl = nullptr;
  LevelCheck* setup = nullptr;
};

TEST_F(GameplayScene, EveryReferenceOfTheMissionCoreIsAuthored) {
  open(5);
  // The references are turned into bools so that one loop can check them and go on after a
  // failure. The index in the message counts from 0 in reading order, three to a row: 10 is
  // gmovrcrshttxt, the second entry of the fourth row. A new reference added in the middle shifts
  // the numbers after it.
  const bool ctlRefs[] = {
      bool(ctl->carhitstxt),       bool(ctl->gameplaypanel),      bool(ctl->pausepanel),
      bool(ctl->completepanel),    bool(ctl->gameoverpanel),      bool(ctl->gameplayinstpanel),
      bool(ctl->completedlvltxt),  bool(ctl->totalcarshittxt),    bool(ctl->totalenemieshittxt),
      bool(ctl->rewardstxt),       bool(ctl->gmovrcrshttxt),      bool(ctl->gmovrenmshttxt),
      bool(ctl->gmovrrewardstxt),  bool(ctl->onwtbasisgmovr),     bool(ctl->playerhealthslider),
      bool(ctl->btnsnd),           bool(ctl->msncmpltsnd),        bool(ctl->msnfldsnd),
      bool(ctl->blackhittxt),      bool(ctl->redhittxt),          bool(ctl->yellowhittxt),
      bool(ctl->bluehittxt),       bool(ctl->whitehittxt),        bool(ctl->brownhittxt),
      bool(ctl->greyhittxt),       bool(ctl->playerdeadpanel),    bool(ctl->wrongcarhitpanel),
      bool(ctl->Oninstbtn),        bool(ctl->Offintbtn),          bool(ctl->map),
      bool(ctl->outenergypanel),   bool(ctl->outammopanel),       bool(ctl->shootbtn),
  };
  for (size_t i = 0; i < std::size(ctlRefs); ++i) EXPECT_TRUE(ctlRefs[i]) << "controller reference " << i;
  const bool setupRefs[] = {
      bool(setup->instructionpanel), bool(setup->gameplaypanel), bool(setup->instructiontxt),
      bool(setup->pauseddesctxt),    bool(setup->totalenemiestxt), bool(setup->institletxt),
      bool(setup->insttitletxt1),    bool(setup->pausedtitletxt),  bool(setup->pausedtitletxt1),
      bool(setup->map),              bool(setup->Player),          bool(setup->skipbtn),
      bool(setup->energybars),       bool(setup->upperbar),        bool(setup->totalcoinstxt),
      bool(setup->btnstrtmsn),       bool(setup->targettxt),       bool(setup->magazine),
      bool(setup->plusenrgybtn),     bool(setup->pluscoinpanel),
  };
  for (size_t i = 0; i < std::size(setupRefs); ++i) EXPECT_TRUE(setupRefs[i]) << "set-up reference " << i;
  // The counts must cover the fullest display the set-up can ask for: ten energy bars when
  // energycount is -1, and seven bullets in mission 10.
  EXPECT_EQ(setup->energybars->childCount(), 10u);
  EXPECT_EQ(setup->magazine->childCount(), 7u);
  // An ASSERT, because the loop further down indexes level[0] to level[9] and must not run on a
  // shorter list.
  ASSERT_EQ(setup->level.size(), 10u);

  zv::GameObject* gm = world().find("GameManager");
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(gm->getComponent<GameTimerScript>(), nullptr);
  // The clock is in the scene but switched off, as the briefing is still up; dismissing the
  // briefing is what enables it.
  EXPECT_FALSE(gm->getComponent<GameTimerScript>()->enabled());
  EXPECT_NE(world().find("MiniMapCircle"), nullptr);
  zv::GameObject* audio = world().find("AudioManager");
  ASSERT_NE(audio, nullptr);
  ASSERT_NE(audio->getComponent<zv::AudioSource>(), nullptr);
  EXPECT_FLOAT_EQ(audio->getComponent<zv::AudioSource>()->volume, 0.2f);  // turned down for the mission
  EXPECT_NE(world().find("Player"), nullptr);

  // Only the running mission's group and its finish zone are live.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(setup->level[n - 1]->activeSelf(), n == 5) << n;
  ASSERT_TRUE(GameHandler::instance);
  // The finish zone's tag ends in the mission number, so this shows that the instance belongs to
  // mission 5 and not to another group's zone.
  EXPECT_EQ(GameHandler::instance->gameObject().tag(), "Finish_L5");
  auto* volume = GameHandler::instance->getComponent<zv::Collider>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isTrigger);
  // The lookup by tag and the static instance must lead to the same object, or code using one
  // would act on a different zone than code using the other.
  EXPECT_EQ(world().findWithTag("Finish_L5"), &GameHandler::instance->gameObject());
}

// The city brings its own ground at height 0. Any other flat floor there
// would share its depth and flicker through it in stripes, worst through the
// scope: every flat surface at ground level in a mission belongs to the city.
TEST_F(GameplayScene, OnlyTheCityLaysGroundAtHeightZero) {
  open(1);
  zv::GameObject* city = world().find("City");
  ASSERT_NE(city, nullptr) << "the level set-up put no city in";
  // Counts the city's own floors, so that the test cannot pass merely because the filter below let
  // nothing through.
  int floors = 0;
  for (const zv::MeshRenderer* r : zv::renderSystem(world()).meshRenderers()) {
    if (!r->mesh || !r->gameObject().activeInHierarchy()) continue;
    zv::Bounds b = r->worldBounds();
    // Keeps flat things at ground level: the box must come within 0.01 of height 0 and be at most
    // 0.25 thick. A slab from -0.1 to 0.1 is kept, being 0.2 thick; one from 0.02 to 0.1 starts
    // too high, and a block from 0 to 0.3 is too thick.
    if (b.max.y < -0.01f || b.min.y > 0.01f || b.max.y - b.min.y > 0.25f) continue;
    // The walk up the parents ends either at the city or at null, and null means the floor belongs
    // to something else.
    const zv::GameObject* g = &r->gameObject();
    while (g && g != city) g = g->parent();
    if (g == city) ++floors;
    else ADD_FAILURE() << r->gameObject().name() << " lays a floor at height 0 beside the city's";
  }
  EXPECT_GT(floors, 0) << "the city's ground was not found";
}

// The stored settings are in play from the mission's first frame, and the
// pause card's settings button opens them over it.
TEST_F(GameplayScene, StoredSettingsReachTheRigAndThePauseCardOpensThem) {
  // Written before open(), so the rig and the screen layout find these values when the scene
  // starts.
  engine->prefs().setFloat("settings.hipSensitivity", 2.0f);
  engine->prefs().setFloat("settings.scopeSensitivity", 0.5f);
  engine->prefs().setInt("settings.invertLook", 1);
  engine->prefs().setInt("settings.leftHanded", 1);
  open(4);
  auto* look = world().find("Player")->getComponent<FPSController>();
  ASSERT_NE(look, nullptr);
  // Exact comparison works here because 2.0 and 0.5 have exact binary forms and should arrive
  // unchanged.
  EXPECT_EQ(look->playerHipMult, 2.0f);
  EXPECT_EQ(look->playerScopeMult, 0.5f);
  EXPECT_TRUE(look->invertY);
  tap("/MissionCanvas/InstructionPanel/Card/StartMissionButton");
  // Measures in screen pixels, which makes controls from different canvases comparable. The limit
  // of 640 used below is the middle of a screen 1280 wide.
  auto centreX = [&](const char* path) { return zv::uiScreenRect(*world().findPath(path)).center().x; };
  const char* fire = "/MissionCanvas/GameplayPanel/ShootButton";
  const char* ammo = "/MissionCanvas/GameplayPanel/AmmoBox";
  EXPECT_LT(centreX(fire), 640.0f) << "left-handed: the fire button on the left";
  EXPECT_LT(centreX("/RigCanvas/ZoomButton"), 640.0f);
  EXPECT_GT(centreX(ammo), 640.0f) << "the bullets box makes room on the right";

  tap("/MissionCanvas/GameplayPanel/PauseButton");
  tap("/MissionCanvas/PausePanel/Card/SettingsButton");
  ASSERT_TRUE(active("/MissionCanvas/SettingsPanel"));
  // Sets the switch through its component instead of a tap. One frame later both the layout and
  // the stored preference must have followed.
  world().findPath("/MissionCanvas/SettingsPanel/Card/Switches/LeftHanded")->getComponent<zv::Toggle>()->setIsOn(false);
  engine->runFrames(1);
  EXPECT_GT(centreX(fire), 640.0f) << "switching back during the mission puts it back at once";
  // The fallback is 1, so a missing key would fail as well; the 0 must really have been stored.
  EXPECT_EQ(engine->prefs().getInt("settings.leftHanded", 1), 0);
  tap("/MissionCanvas/SettingsPanel/Card/CloseButton");
  EXPECT_FALSE(active("/MissionCanvas/SettingsPanel"));
  EXPECT_TRUE(active("/MissionCanvas/PausePanel")) << "closing the settings leaves the game paused";

  // Resumed another way (Escape at a desk), the mission does not go on
  // under the settings.
  tap("/MissionCanvas/PausePanel/Card/SettingsButton");
  ASSERT_TRUE(active("/MissionCanvas/SettingsPanel"));
  // Calls the operation directly, because the pause card's resume button is not the way taken
  // here. Both the pause card and the settings over it have to go.
  ctl->Resumebtn();
  engine->runFrames(2);
  EXPECT_FALSE(active("/MissionCanvas/PausePanel"));
  EXPECT_FALSE(active("/MissionCanvas/SettingsPanel"));
}

// The mission screen's boxes and controls, the rig's controls and the round
// map never meet, at the reference size, on a wide phone and on a 16:10
// monitor, for either hand.
TEST_F(GameplayScene, NoTwoHudBoxesMeetOnAnyLandscapeScreenForEitherHand) {
  // The list spans three canvases, so nothing in one canvas's own layout keeps its boxes clear of
  // the others. A new control on the mission screen has to be added here to be checked.
  const char* boxes[] = {"/MissionCanvas/GameplayPanel/PauseButton", "/MissionCanvas/GameplayPanel/InstructionsButton",
                         "/MissionCanvas/GameplayPanel/HealthBox",   "/MissionCanvas/GameplayPanel/TimerBox",
                         "/MissionCanvas/GameplayPanel/TallyBox",    "/MissionCanvas/GameplayPanel/AmmoBox",
                         "/MissionCanvas/GameplayPanel/ShootButton", "/RigCanvas/ZoomButton",
                         "/RigCanvas/BreathToggle",                  "/RigCanvas/ZoomSliding",
                         "/MiniMap/Frame"};
  struct Screen {
    int w, h;
  };
  // The widths relate to the heights as about 1.78, 2.17 and 1.6 to 1, so the layout is tried both
  // wider and narrower than the reference shape.
  for (Screen screen : {Screen{1280, 720}, Screen{2340, 1080}, Screen{1920, 1200}}) {
    for (int leftHanded : {0, 1}) {
      // The order counts: fresh() sets up the engine at this screen size, the hand is stored in
      // that engine's preferences, and open() then loads a scene that reads it.
      fresh({.width = screen.w, .height = screen.h});
      engine->prefs().setInt("settings.leftHanded", leftHanded);
      open(3);  // a mission with gunmen: the tally box is at its tallest
      tap("/MissionCanvas/InstructionPanel/Card/StartMissionButton");
      std::vector<std::pair<const char*, zv::Rect>> shown;
      for (const char* path : boxes) {
        zv::GameObject* g = world().findPath(path);
        ASSERT_NE(g, nullptr) << path;
        // A control that is hidden at this moment takes no space and is left out of the
        // comparison. Its path must still exist, which the ASSERT above checks.
        if (g->activeInHierarchy()) shown.emplace_back(path, zv::uiScreenRect(*g));
      }
      const zv::Rect view{0.0f, 0.0f, static_cast<float>(screen.w), static_cast<float>(screen.h)};
      for (size_t i = 0; i < shown.size(); ++i) {
        const zv::Rect& a = shown[i].second;
        EXPECT_TRUE(a.x >= view.x && a.y >= view.y && a.x + a.width <= view.width && a.y + a.height <= view.height)
            << shown[i].first << " leaves the " << screen.w << "x" << screen.h << " view";
        // Starting at i + 1 compares each pair once and never a box with itself; with eleven boxes
        // showing that makes 55 pairs.
        for (size_t j = i + 1; j < shown.size(); ++j) {
          const zv::Rect& b = shown[j].second;
          // Two boxes are apart if one ends before the other begins in at least one direction.
          // Touching edges pass: a box from x 0 to 100 is apart from one starting at 100, but one
          // starting at 99 meets it unless they are separated vertically.
          const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
          EXPECT_TRUE(apart) << shown[i].first << " meets " << shown[j].first << " at " << screen.w << "x" << screen.h
                             << (leftHanded ? ", left-handed" : "");
        }
      }
    }
  }
}

// Runs as one sequence, in which each tap depends on the state left by the one before: a panel has
// to be open before a button inside it can be hit.
TEST_F(GameplayScene, ButtonsReachTheirOperations) {
  open(4);
  EXPECT_TRUE(active("/MissionCanvas/InstructionPanel"));
  tap("/MissionCanvas/InstructionPanel/Card/StartMissionButton");
  EXPECT_TRUE(LevelCheck::starttime);
  EXPECT_TRUE(active("/MissionCanvas/GameplayPanel"));

  tap("/MissionCanvas/GameplayPanel/PauseButton");
  EXPECT_TRUE(SaveScore::ispaused);
  EXPECT_TRUE(active("/MissionCanvas/PausePanel"));
  tap("/MissionCanvas/PausePanel/Card/ResumeButton");
  EXPECT_TRUE(SaveScore::isresume);
  EXPECT_FALSE(active("/MissionCanvas/PausePanel"));

  tap("/MissionCanvas/GameplayPanel/InstructionsButton");
  EXPECT_TRUE(active("/MissionCanvas/GameplayInstructions"));
  tap("/MissionCanvas/GameplayPanel/CloseInstructionsButton");  // the X beside the card
  EXPECT_FALSE(active("/MissionCanvas/GameplayInstructions"));
  tap("/MissionCanvas/GameplayPanel/InstructionsButton");
  tap("/MissionCanvas/GameplayInstructions/Card/CloseButton");
  EXPECT_FALSE(active("/MissionCanvas/GameplayInstructions"));
  EXPECT_TRUE(active("/MissionCanvas/GameplayPanel/InstructionsButton"));

  // The top bar shows while the mission screen is hidden (paused here).
  tap("/MissionCanvas/GameplayPanel/PauseButton");
  tap("/MissionCanvas/UpperBar/PlusCoinsButton");
  EXPECT_TRUE(active("/MissionCanvas/PlusCoinsPanel"));
  tap("/MissionCanvas/PlusCoinsPanel/Card/CloseButton");
  EXPECT_FALSE(active("/MissionCanvas/PlusCoinsPanel"));

  tap("/MissionCanvas/PausePanel/Card/MainMenuButton");
  // The tap already ran a frame, so the load may still be waiting or may be done; both are
  // accepted. Scene 1 is the one the button leads to.
  EXPECT_TRUE(engine->scenes().loadPending() || engine->scenes().currentIndex() == 1);
}

TEST_F(GameplayScene, ATargetWalkingIntoTheFinishZoneLosesTheMission) {
  open(8);
  zv::GameObject& zone = GameHandler::instance->gameObject();
  // Taken from the zone itself, so the test still holds if the zone is moved in the scene.
  const zv::Vec3 goal = zone.transform().position();
  zv::GameObject& runner = world().create("Runner");
  runner.setTag("Target_L8");
  runner.transform().setPosition(goal + zv::Vec3(30.0f, 1.0f, 0.0f));
  runner.addComponent<zv::SphereCollider>();
  // Kinematic, because the test moves the runner by setting its position and gravity or collisions
  // must not push it off its line.
  runner.addComponent<zv::Rigidbody>().isKinematic = true;
  engine->runFrames(5);
  // The runner is still 30 units away, so a target that merely exists must not lose the mission.
  EXPECT_FALSE(SaveScore::gameover);
  // Walks in at running pace.
  for (int i = 0; i < 120 && !SaveScore::gameover; ++i) {
    // At 0.5 a frame the 30 units to the centre of the zone take 60 frames. The limit of 120
    // carries the runner as far again beyond it, so a zone that never reacts ends the loop and
    // fails the check below.
    runner.transform().setPosition(runner.transform().position() - zv::Vec3(0.5f, 0.0f, 0.0f));
    engine->runFrames(1);
  }
  EXPECT_TRUE(SaveScore::gameover);
  EXPECT_TRUE(GameHandler::instance->targetnotdestroy);
  // Gives the controller one more frame to fill in the game-over card before its reason is read.
  engine->runFrames(1);
  EXPECT_EQ(ctl->onwtbasisgmovr->text, "You didn't clear out the taget!");
}

TEST_F(GameplayScene, TimeUpButtonLosesTheMission) {
  open(9);
  tap("/MissionCanvas/InstructionPanel/Card/StartMissionButton");
  // The clock takes its limit on its first enabled frame, so these frames must pass before
  // gametimer is overwritten; set earlier, the 0.1 would be lost.
  engine->runFrames(2);
  world().find("GameManager")->getComponent<GameTimerScript>()->gametimer = 0.1f;
  engine->runFrames(10);
  ASSERT_TRUE(active("/MissionCanvas/TimeUpPanel"));
  // Running out of time only brings up the card. The mission is not lost until the card's button
  // is tapped.
  EXPECT_FALSE(SaveScore::gameover);
  tap("/MissionCanvas/TimeUpPanel/Card/OkButton");
  EXPECT_TRUE(SaveScore::gameover);
}

}  // namespace

namespace {

// Adds the rifle and the round map to the scene tests, and starts play with a key press instead of
// a tap.
class GameplayHud : public GameplayScene {
 public:
  Gun* gun() {
    zv::GameObject* p = world().find("Player");
    return p ? p->getComponentInChildren<Gun>(true) : nullptr;
  }
  // Goes by the map's canvas and not by whether its object is active, as the canvas is what gets
  // switched on and off. A missing map or canvas counts as not shown.
  bool mapShown() {
    zv::GameObject* m = world().find("MiniMap");
    zv::Canvas* c = m ? m->getComponent<zv::Canvas>() : nullptr;
    return c && c->enabled();
  }
  void startPlay() {
    // Z dismisses the briefing just as its start button does; the panel check confirms that play
    // has begun.
    press(zv::Key::Z);
    ASSERT_TRUE(active("/MissionCanvas/GameplayPanel"));
  }
};

}  // namespace

// The hip crosshair is drawn over everything, so it must know each card: it
// shows in play and under none of them.
TEST_F(GameplayHud, CrosshairShowsInPlayAndUnderNoCard) {
  open(1);
  Gun* g = gun();
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->crosshairShown()) << "over the briefing";
  startPlay();
  EXPECT_TRUE(g->crosshairShown());
  struct Card {
    const char* name;
    zv::Key open, close;
  };
  for (const Card& c : {Card{"PausePanel", zv::Key::Escape, zv::Key::Escape},
                        Card{"GameplayInstructions", zv::Key::I, zv::Key::O}}) {
    press(c.open);
    EXPECT_TRUE(active((std::string("/MissionCanvas/") + c.name).c_str())) << c.name;
    EXPECT_FALSE(g->crosshairShown()) << c.name;
    press(c.close);
    EXPECT_TRUE(g->crosshairShown()) << "after " << c.name;
  }
  for (const char* card : {"TimeUpPanel", "OutOfEnergyPanel", "PlusCoinsPanel", "CompletePanel", "GameOverPanel"}) {
    zv::GameObject* p = world().findPath((std::string("/MissionCanvas/") + card).c_str());
    ASSERT_NE(p, nullptr) << card;
    // These cards are switched on directly, without playing up to each one. No frame runs before
    // the check, so crosshairShown() has to be right at once and not after the next update.
    p->setActive(true);
    EXPECT_FALSE(g->crosshairShown()) << card;
    p->setActive(false);
  }
}

// After a pause and resume the map used to come back every frame, also over
// the won card.
TEST_F(GameplayHud, MapLeavesWithTheMissionScreenAfterAPauseAndResume) {
  open(4);
  startPlay();
  EXPECT_TRUE(mapShown());
  press(zv::Key::Escape);
  EXPECT_FALSE(mapShown());
  press(zv::Key::Escape);
  EXPECT_TRUE(mapShown());
  ctl->targethited = true;
  // The won card comes up some time after the target is hit, and 7.5 seconds is enough for it to
  // be showing.
  seconds(7.5);
  ASSERT_TRUE(active("/MissionCanvas/CompletePanel"));
  // A map brought back by a per-frame update would return just after the card appears, so a few
  // more frames pass before the last look.
  frames(3);
  EXPECT_FALSE(mapShown());
}

TEST_F(GameplayHud, EnemiesRowOnlyWhereTheMissionHasGunmen) {
  // Missions are numbered from 1 up to and including kCount, and find() must return an entry for
  // each, since its result is used without a check.
  for (int mission = 1; mission <= missions::kCount; ++mission) {
    fresh();
    open(mission);
    const bool gunmen = missions::find(mission)->gunmenToShoot > 0;
    // Before play the whole mission screen is off, so the row is inactive in any mission. Only the
    // checks after startPlay() tell missions with gunmen from those without.
    EXPECT_EQ(active("/MissionCanvas/GameplayPanel/TallyBox/Enemies"), false) << "hidden with the screen";
    startPlay();
    EXPECT_EQ(active("/MissionCanvas/GameplayPanel/TallyBox/Enemies"), gunmen) << "mission " << mission;
    EXPECT_EQ(active("/MissionCanvas/GameplayPanel/TallyBox/EnemiesLabel"), gunmen) << "mission " << mission;
    EXPECT_TRUE(active("/MissionCanvas/GameplayPanel/TallyBox/CarHits")) << "mission " << mission;
  }
}

TEST_F(GameplayHud, TopBarCoinsFollowTheBalanceOnTheWonCard) {
  // Stored before the scene loads, so the label can be seen to start at 30.
  engine->prefs().setInt("Coins", 30);
  open(4);
  zv::Text* coins = world().findPath("/MissionCanvas/UpperBar/Coins")->getComponent<zv::Text>();
  EXPECT_EQ(coins->text, "30");
  startPlay();
  ctl->targethited = true;
  seconds(7.5);
  ASSERT_TRUE(active("/MissionCanvas/CompletePanel"));
  frames(1);
  // The balance goes from 30 to 200, so winning mission 4 pays 170 here. The label has to follow
  // without the scene being loaded again.
  EXPECT_EQ(engine->prefs().getInt("Coins", 0), 200);
  EXPECT_EQ(coins->text, "200");
}

// R is the rifle's reload at a desk; restart waits for Ctrl, so a stray R
// spends no energy.
TEST_F(GameplayHud, PlainRDoesNotRestartButCtrlRDoes) {
  open(5);
  startPlay();
  // Read after play has begun, so the comparison covers nothing but the key presses that follow.
  const int used = engine->prefs().getInt("energycount", 0);
  press(zv::Key::R);
  EXPECT_EQ(engine->prefs().getInt("energycount", 0), used);
  EXPECT_TRUE(active("/MissionCanvas/GameplayPanel"));
  // Ctrl is held down around the press and let go afterwards, so that it does not stay down for
  // later input. A restart shows as one more unit of energy used.
  input().keyEvent(zv::Key::LeftControl, true);
  press(zv::Key::R);
  input().keyEvent(zv::Key::LeftControl, false);
  EXPECT_EQ(engine->prefs().getInt("energycount", 0), used + 1);
}

// The look from the flight's card stays on the briefing and the pause card of
// every mission, so the search can start again after SKIP or a pause.
TEST_F(GameplayHud, BriefingAndPauseKeepTheTargetsLook) {
  for (int mission = 1; mission <= missions::kCount; ++mission) {
    fresh();
    open(mission);
    // The expected line is put together from the mission table, so changing a look text there
    // needs no change here.
    const std::string want = std::string("Look for: ") + missions::find(mission)->texts.look;
    for (const char* path : {"/MissionCanvas/InstructionPanel/Card/Look", "/MissionCanvas/PausePanel/Card/Look"}) {
      zv::GameObject* g = world().findPath(path);
      ASSERT_NE(g, nullptr) << path;
      EXPECT_EQ(g->getComponent<zv::Text>()->text, want) << "mission " << mission << " " << path;
    }
  }
}
