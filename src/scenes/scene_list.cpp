// The game's scenes by build index, and the test and demo scenes by name.
#include "menus/levels_handler.hpp"
#include "platform/app/app.hpp"
#include "platform/app/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/energy_wiring.hpp"
#include "scenes/gameplay_scene.hpp"

namespace {

void buildStart(zv::World& w) {
  ensureClockOverlay(w);
  w.engine().log().info("Scene 'Start' loaded");
}
void buildMenu(zv::World& w) {
  ensureClockOverlay(w);
  w.engine().log().info("Scene 'Menu' loaded");
}
void buildGameplay(zv::World& w) {
  ensureClockOverlay(w);
  buildGameplayScene(w);
  w.engine().log().info("Scene 'Gameplay' loaded");
}

const bool registered = [] {
  auto& r = zv::SceneRegistry::get();
  r.add({0, "Start", buildStart});
  r.add({1, "Menu", buildMenu});
  r.add({2, "Gameplay", buildGameplay});
  zv::appHooks().setMission = [](int n) { LevelsHandler::lvl = n; };
  zv::appHooks().missionScene = "Gameplay";
  return true;
}();

}  // namespace
