// The game's scenes by build index.
#include "scenes/scene_list.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/energy_wiring.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/start_scene.hpp"

namespace {

// The overlay goes in before the scene's own objects, and the log line comes last, so it is
// written only after the builder has returned.
void buildStart(zv::World& w) {
  ensureClockOverlay(w);
  buildStartScene(w);
  zv::log().info("Scene 'Start' loaded");
}
void buildMenu(zv::World& w) {
  ensureClockOverlay(w);
  buildMenuScene(w);
  zv::log().info("Scene 'Menu' loaded");
}
void buildGameplay(zv::World& w) {
  ensureClockOverlay(w);
  buildGameplayScene(w);
  zv::log().info("Scene 'Gameplay' loaded");
}

}  // namespace

// Nothing is built here: the registry receives functions, and a world is filled only when its
// builder is called.
void addGameScenes(zv::SceneRegistry& scenes) {
  scenes.add({0, "Start", buildStart});
  scenes.add({1, "Menu", buildMenu});
  scenes.add({2, "Gameplay", buildGameplay});
}
