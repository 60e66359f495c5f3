#include "scenes/install_game.hpp"

#include "menus/levels_handler.hpp"
#include "platform/app/app.hpp"
#include "platform/scene/scene_manager.hpp"
#include "rifle/control_selector.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"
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
  hooks.startAutoplay = [](zv::Engine& e) { startAutoplayBot(e); };
  // A plain start opens the title, which moves on to the menu.
  hooks.firstScene = "Start";
}
