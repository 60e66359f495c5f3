// A headless gameplay scene cut down to what the mission core touches: the
// controller with its panels and labels, "GameManager" with the (disabled)
// clock, a finish zone, the mini-map marker and the level set-up with its
// energy row, ammunition bar and mission groups. Plain objects stand in for
// the authored screens, so every show and hide can be read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/game_handler.hpp"
#include "core/game_timer_script.hpp"
#include "core/level_check.hpp"
#include "core/save_score.hpp"
#include "enemies/eney.hpp"
#include "menus/levels_handler.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "support/headless_fixture.hpp"

// Builds the scene of one mission on request and gives tests direct pointers into it. build()
// selects the mission, creates the objects, connects the components' references and fills the
// pointer members, so it must run before any of them is used, and again after fresh(). Tests then
// change inputs through those pointers, step frames, and read results through the small helpers
// for text, preferences, time scale and visible images.
class MissionFixture : public zvtest::HeadlessFixture {
 public:

  zv::GameObject& panel(const std::string& name, bool active) {
    zv::GameObject& g = world().create(name);
    g.setActive(active);
    return g;
  }
  zv::Text& label(const std::string& name) { return world().create(name).addComponent<zv::Text>(); }
  // The children are named by index from "0", and each gets one Image, which is what
  // visibleImages() relies on.
  zv::GameObject& row(const std::string& name, int images) {
    zv::GameObject& r = world().create(name);
    for (int i = 0; i < images; ++i) world().create(std::to_string(i), &r).addComponent<zv::Image>();
    return r;
  }

  // Builds the scene for `mission`; `withSetup` adds the level set-up.
  void build(int mission, bool withSetup = false) {
    // Set before any component exists, because the running mission is looked up through this
    // static.
    LevelsHandler::lvl = mission;
    // Stays open until build() returns, so the creation and wiring below all fall inside it. Some
    // start-up effects of the controller can be seen as soon as build() is done, before a frame is
    // stepped.
    zv::World::BuildScope scope(world());

    zv::GameObject& gm = world().create("GameManager");
    timer = &gm.addComponent<GameTimerScript>();
    timer->gametimertxt = &label("TimerText");
    timer->timeuppanel = &panel("TimeUpPanel", false);
    timer->setEnabled(false);

    ctl = &world().create("Controller").addComponent<SaveScore>();
    // The controller's panels all start hidden, the gameplay panel too. A test that expects a
    // panel to be hidden by some event has to show it first.
    ctl->gameplaypanel = &panel("GameplayPanel", false);
    ctl->pausepanel = &panel("PausePanel", false);
    ctl->completepanel = &panel("CompletePanel", false);
    ctl->gameoverpanel = &panel("GameOverPanel", false);
    ctl->gameplayinstpanel = &panel("InstPanel", false);
    ctl->playerdeadpanel = &panel("PlayerDeadPanel", false);
    ctl->wrongcarhitpanel = &panel("WrongHitPanel", false);
    ctl->outenergypanel = &panel("OutEnergyPanel", false);
    ctl->outammopanel = &panel("OutAmmoPanel", false);
    ctl->onwtbasisgmovr = &label("Reason");
    ctl->rewardstxt = &label("Reward");
    ctl->gmovrrewardstxt = &label("LostReward");
    ctl->completedlvltxt = &label("CompletedLevel");
    ctl->carhitstxt = &label("CarHits");
    ctl->blackhittxt = &label("BlackHits");
    ctl->greyhittxt = &label("GreyHits");
    health = &world().create("Health").addComponent<zv::Slider>();
    // 1 is full health; a value of 0 loses the mission.
    health->value = 1.0f;
    ctl->playerhealthslider = health;
    zv::GameObject& on = world().create("OnInst");
    ctl->Oninstbtn = &on.addComponent<zv::Button>();
    zv::GameObject& off = world().create("OffInst");
    // The two instruction buttons swap places: one is shown while the other is hidden, starting
    // with the instructions closed.
    off.setActive(false);
    ctl->Offintbtn = &off.addComponent<zv::Button>();

    zone = &world().create("Finish").addComponent<GameHandler>();
    marker = &world().create("MiniMapCircle");

    if (withSetup) {
      setup = &world().create("LevelSetup").addComponent<LevelCheck>();
      // The same object as the controller's panel, so both components show and hide one shared
      // screen.
      setup->gameplaypanel = ctl->gameplaypanel;
      setup->instructionpanel = &panel("Briefing", true);
      setup->upperbar = &panel("UpperBar", true);
      // Ten bars match an energy count running from -1 (all visible) to 9 (none visible).
      setup->energybars = &row("EnergyBars", 10);
      // Seven icons, enough for the largest bullet count in the mission table, that of mission 10.
      setup->magazine = &row("Magazine", 7);
      setup->instructiontxt = &label("Briefing/Text");
      setup->pauseddesctxt = &label("Paused/Text");
      setup->institletxt = &label("Briefing/Title");
      setup->insttitletxt1 = &label("Briefing/Subtitle");
      setup->pausedtitletxt = &label("Paused/Title");
      setup->pausedtitletxt1 = &label("Paused/Subtitle");
      setup->targettxt = &label("TargetCard");
      setup->totalenemiestxt = &label("Enemies");
      setup->totalcoinstxt = &label("Coins");
      setup->plusenrgybtn = &world().create("PlusEnergy").addComponent<zv::Button>();
      // Pushed in mission order, so mission n sits at index n - 1: "Level1" is level[0].
      for (int i = 1; i <= 10; ++i) setup->level.push_back(&panel("Level" + std::to_string(i), false));
    }
  }

  float timeScale() { return engine->time().timeScale(); }
  // A key that was never stored reads as 0, the same as a stored 0.
  int prefInt(const char* key) { return engine->prefs().getInt(key, 0); }
  static std::string text(const zv::Ref<zv::Text>& t) { return t ? t->text : std::string("<none>"); }
  static int visibleImages(const zv::Ref<zv::GameObject>& r) {
    int n = 0;
    // Looks at direct children only, and each of them must carry an Image, since the component is
    // used without a null check.
    for (zv::GameObject* c : r->children())
      if (c->getComponent<zv::Image>()->enabled()) ++n;
    return n;
  }

  // These point to objects held by the world and are replaced by the next build(). setup is
  // assigned only when withSetup is true.
  SaveScore* ctl = nullptr;
  GameTimerScript* timer = nullptr;
  GameHandler* zone = nullptr;
  LevelCheck* setup = nullptr;
  zv::Slider* health = nullptr;
  zv::GameObject* marker = nullptr;
};
