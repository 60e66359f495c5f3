// The city on its own, seen from the firing position of the mission chosen
// on the command line (`--scene city --mission N`), with the sun, sky and
// fog of the gameplay scene: for looking around the city and screenshots.
// "city-scope" looks at the mission's focus through a narrow view, and
// "city-flight" from where the mission's intro flight starts.
#include <chrono>
#include <set>
#include <string>

#include "core/missions.hpp"
#include "core/game_keys.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/scene_list.hpp"
#include "scenes/city/city.hpp"

// Writes what drawing the city costs to the log: the draw calls and
// triangles of a frame, and the wall time of frames once the view settled.
class CityViewStats : public zv::Component {
  ZV_COMPONENT(CityViewStats)
 public:
  void update() override {
    ++frame_;
    if (frame_ == kSettle) {
      const zv::RenderStats& r = zv::renderSystem(world()).stats();
      zv::log().info("City view: " + std::to_string(r.drawCalls) + " draw calls, " + std::to_string(r.triangles) +
                          " triangles, " + std::to_string(r.objectsDrawn) + " objects drawn, " +
                          std::to_string(r.objectsCulled) + " culled, " + std::to_string(distinctMeshes()) +
                          " distinct meshes");
      start_ = std::chrono::steady_clock::now();
    } else if (frame_ > kSettle && (frame_ - kSettle) % 60 == 0) {
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
      zv::log().info("City view: " + std::to_string(ms / static_cast<double>(frame_ - kSettle)) +
                          " ms per frame over " + std::to_string(frame_ - kSettle) + " frames");
    }
  }

 private:
  int distinctMeshes() const {
    std::set<uint64_t> ids;
    for (const zv::MeshRenderer* m : zv::renderSystem(world()).meshRenderers())
      if (m->mesh) ids.insert(m->mesh->id());
    return static_cast<int>(ids.size());
  }
  static constexpr int kSettle = 10;
  int frame_ = 0;
  std::chrono::steady_clock::time_point start_;
};

ZV_REGISTER(CityViewStats) {}

namespace {

enum class CityView { Rifle, Scope, FlightStart };

// From the rifle's eye (plain or through a scope's narrow view), or from
// where the intro flight starts.
void buildCityView(zv::World& w, CityView view) {
  bool fromFlightStart = view == CityView::FlightStart;
  int mission = missions::current() ? LevelsHandler::lvl : 1;
  buildCity(w);
  applyCityLook(w);
  const MissionSite& site = missionSite(mission);
  zv::World::BuildScope scope(w);
  zv::GameObject& cam = w.create("Main Camera");
  cam.setTag(std::string(tags::MainCamera));
  cam.transform().setPosition(fromFlightStart ? site.flightStart : site.eye());
  cam.transform().lookAt(site.focus);
  auto& c = cam.addComponent<zv::Camera>();
  c.fieldOfView = view == CityView::Scope ? 8.0f : 60.0f;
  c.farClip = 2500.0f;
  cam.addComponent<CityViewStats>();
  const CityStats& s = lastCityStats();
  zv::log().info("City built in " + std::to_string(static_cast<int>(s.buildMilliseconds)) + " ms: " +
                        std::to_string(s.objects) + " objects, " + std::to_string(s.renderers) + " meshes, " +
                        std::to_string(s.triangles) + " triangles; mission " + std::to_string(mission) + " view");
}

void buildCityScene(zv::World& w) { buildCityView(w, CityView::Rifle); }
void buildCityScopeScene(zv::World& w) { buildCityView(w, CityView::Scope); }
void buildCityFlightScene(zv::World& w) { buildCityView(w, CityView::FlightStart); }

}  // namespace

void addCityScenes(zv::SceneRegistry& scenes) {
  scenes.add({-1, "city", buildCityScene});
  scenes.add({-1, "city-scope", buildCityScopeScene});
  scenes.add({-1, "city-flight", buildCityFlightScene});
}
