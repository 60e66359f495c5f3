#include "scenes/install_game.hpp"

#include "menus/levels_handler.hpp"
#include "platform/app/app.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "rifle/control_selector.hpp"
#include "core/game_keys.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"
#include "scenes/autoplay/campaign_bot.hpp"
#include "scenes/scene_list.hpp"

void installGame(zv::SceneRegistry& scenes, zv::AppHooks& hooks) {
  addCityScenes(scenes);
  addCrowdScene(scenes);
  addPhysicsDemoScene(scenes);
  addRangeScene(scenes);
  addGameScenes(scenes);
  addShowcaseScenes(scenes);

  hooks.setMission = [](int n) { LevelsHandler::lvl = n; };
  hooks.missionScene = "Gameplay";
  hooks.setControls = [](const std::string& name) { ControlSelector::desktopControls = name == "desktop"; };
  // With a mission asked for the bot plays that mission; otherwise the whole
  // campaign from wherever the run opens.
  hooks.startAutoplay = [](zv::Engine& e, const std::string& plan) {
    if (e.world().buildIndex() == scenes::Gameplay) startAutoplayBot(e, botPlanNamed(plan));
    else startCampaignBot(e);
  };
  hooks.autoplayPlans = botPlanNames();
  // A plain start opens the title, which moves on to the menu.
  hooks.firstScene = "Start";
}
