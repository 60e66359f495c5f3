// The city on its own, seen from the firing position of the mission chosen
// on the command line (`--scene city --mission N`), with the sun, sky and
// fog of the gameplay scene: for looking around the city and screenshots.
#include <string>

#include "menus/levels_handler.hpp"
#include "platform/app/engine.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/city/city.hpp"

namespace {

void buildCityScene(zv::World& w) {
  int mission = LevelsHandler::lvl >= 1 && LevelsHandler::lvl <= 10 ? LevelsHandler::lvl : 1;
  buildCity(w);
  applyCityLook(w);
  const MissionSite& site = missionSite(mission);
  zv::World::BuildScope scope(w);
  zv::GameObject& cam = w.create("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition(site.eye());
  cam.transform().lookAt(site.focus);
  auto& c = cam.addComponent<zv::Camera>();
  c.fieldOfView = 60.0f;
  c.farClip = 2500.0f;
  const CityStats& s = lastCityStats();
  w.engine().log().info("City built in " + std::to_string(static_cast<int>(s.buildMilliseconds)) + " ms: " +
                        std::to_string(s.objects) + " objects, " + std::to_string(s.renderers) + " meshes, " +
                        std::to_string(s.triangles) + " triangles; mission " + std::to_string(mission) + " view");
}

const bool registered = zv::SceneRegistry::get().add({-1, "city", buildCityScene});

}  // namespace
