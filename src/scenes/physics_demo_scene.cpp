// "physics-demo": a yard of obstacles where 100 walkers wander between random
// points and a shower of bodies falls onto the ground. It runs headless (the
// engine's own check that navigation and physics get along) and in a window.
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "core/game_keys.hpp"
#include "platform/math/math.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/scene_list.hpp"

namespace {

constexpr float kYard = 60.0f;  // half size of the ground
constexpr int kWalkers = 100;
constexpr int kObstacles = 30;
constexpr int kBodies = 20;

// A random point of the walkable yard, or false after a few misses.
bool randomMeshPoint(const zv::NavWorld& nav, zv::Vec3& out) {
  for (int tries = 0; tries < 30; ++tries) {
    const zv::Vec3 p{zv::random().range(-kYard + 2, kYard - 2), 0, zv::random().range(-kYard + 2, kYard - 2)};
    if (nav.samplePosition(p, 0.5f, out)) return true;
  }
  return false;
}

}  // namespace

// Walks to a random point of the yard, and on arrival to the next one.
class DemoWanderer : public zv::Component {
  ZV_COMPONENT(DemoWanderer)
 public:
  static int arrivals;
  void start() override {
    agent_ = getComponent<zv::NavMeshAgent>();
    pickNext();
  }
  void update() override {
    if (!agent_ || agent_->pathPending()) return;
    if (agent_->remainingDistance() <= 0.5f) {
      ++arrivals;
      pickNext();
    }
  }

 private:
  void pickNext() {
    zv::Vec3 p;
    if (agent_ && randomMeshPoint(world().system<zv::NavWorld>(), p)) agent_->setDestination(p);
  }
  zv::NavMeshAgent* agent_ = nullptr;
};

int DemoWanderer::arrivals = 0;

ZV_REGISTER(DemoWanderer) { b.staticField("arrivals", &DemoWanderer::arrivals); }

// Says every few seconds how the yard is doing.
class DemoReport : public zv::Component {
  ZV_COMPONENT(DemoReport)
 public:
  void start() override { invokeRepeating("Report", 5.0f, 5.0f); }
  void Report() {
    int walking = 0, onMesh = 0;
    for (auto* a : world().findObjectsOfType<zv::NavMeshAgent>()) {
      onMesh += a->isOnNavMesh() ? 1 : 0;
      walking += zv::length(a->velocity()) > 0.1f ? 1 : 0;
    }
    int resting = 0, fallen = 0;
    for (auto* b : world().findObjectsOfType<zv::Rigidbody>()) {
      resting += b->isSleeping() || zv::length(b->velocity()) < 0.05f ? 1 : 0;
      fallen += b->position().y < -5.0f ? 1 : 0;
    }
    zv::log().info("physics-demo: " + std::to_string(onMesh) + " walkers on the mesh, " +
                        std::to_string(walking) + " moving, " + std::to_string(DemoWanderer::arrivals) +
                        " arrivals; " + std::to_string(resting) + " bodies at rest, " + std::to_string(fallen) +
                        " fell through");
  }
};

ZV_REGISTER(DemoReport) { b.op("Report", &DemoReport::Report); }

namespace {

// A solid box the navigation bake sees as ground or as an obstacle.
zv::GameObject& block(zv::World& w, const std::string& name, const zv::Vec3& center, const zv::Vec3& size,
                      const zv::Vec3& color, zv::NavArea area, float yaw = 0.0f) {
  zv::GameObject& g = w.create(name);
  g.transform().setPosition(center);
  g.transform().setRotation(zv::fromEuler(0, yaw, 0));
  g.transform().setLocalScale(size);
  g.addComponent<zv::MeshRenderer>(zv::meshes::box(), color);
  g.addComponent<zv::BoxCollider>().navArea = area;
  return g;
}

void buildPhysicsDemo(zv::World& w) {
  DemoWanderer::arrivals = 0;
  auto& nav = w.system<zv::NavWorld>();
  {
    zv::World::BuildScope scope(w);

    w.create("Report").addComponent<DemoReport>();
    zv::GameObject& cam = w.create("Main Camera");
    cam.setTag(std::string(tags::MainCamera));
    cam.transform().setPosition({0, 70, -85});
    cam.transform().lookAt(zv::Vec3{0, 0, -5});
    cam.addComponent<zv::Camera>();
    zv::GameObject& sun = w.create("Sun");
    sun.transform().setEulerAngles({50, -30, 0});
    sun.addComponent<zv::Light>();

    block(w, "Ground", {0, -0.5f, 0}, {kYard * 2, 1, kYard * 2}, {0.45f, 0.5f, 0.42f},
          zv::NavArea::Walkable);

    for (int i = 0; i < kObstacles; ++i) {
      const zv::Vec3 size{zv::random().range(2.0f, 8.0f), zv::random().range(1.5f, 5.0f), zv::random().range(2.0f, 8.0f)};
      const zv::Vec3 at{zv::random().range(-kYard + 8, kYard - 8), size.y / 2, zv::random().range(-kYard + 8, kYard - 8)};
      const float yaw = zv::random().range(0.0f, 90.0f);
      block(w, "Obstacle" + std::to_string(i), at, size, {0.6f, 0.55f, 0.5f}, zv::NavArea::Obstacle,
            yaw);
    }

    // Bodies dropped from different heights land one after another, on the
    // ground and on the obstacles.
    for (int i = 0; i < kBodies; ++i) {
      zv::GameObject& g = w.create("Body" + std::to_string(i));
      g.transform().setPosition({zv::random().range(-30.0f, 30.0f), 8.0f + 3.0f * static_cast<float>(i),
                                 zv::random().range(-30.0f, 30.0f)});
      g.transform().setRotation(zv::fromEuler(zv::random().range(0.0f, 90.0f), zv::random().range(0.0f, 90.0f), 0));
      if (i % 2 == 0) {
        g.transform().setLocalScale(zv::Vec3{1.2f});
        g.addComponent<zv::MeshRenderer>(zv::meshes::sphere(), zv::Vec3{0.85f, 0.3f, 0.25f});
        g.addComponent<zv::SphereCollider>();
      } else {
        g.addComponent<zv::MeshRenderer>(zv::meshes::box(), zv::Vec3{0.9f, 0.75f, 0.2f});
        g.addComponent<zv::BoxCollider>();
      }
      g.addComponent<zv::Rigidbody>().mass = 5.0f;
    }
  }
  // The ground and the obstacles are in place: bake before anyone walks.
  nav.bake();
  // The baked surface, drawn just above the ground, which shows where it is not.
  std::vector<zv::Vec3> tris;
  nav.surfaceTriangles(tris);
  zv::MeshBuilder surface;
  surface.color(zv::Vec3{0.55f, 0.7f, 0.8f});
  for (size_t i = 0; i + 2 < tris.size(); i += 3)
    surface.triangle(tris[i] + zv::Vec3{0, 0.05f, 0}, tris[i + 1] + zv::Vec3{0, 0.05f, 0},
                     tris[i + 2] + zv::Vec3{0, 0.05f, 0});
  if (!surface.empty()) {
    auto& r = w.create("NavSurface").addComponent<zv::MeshRenderer>(surface.build("nav surface"));
    r.castShadows = false;
  }

  zv::World::BuildScope scope(w);
  for (int i = 0; i < kWalkers; ++i) {
    zv::Vec3 at;
    if (!randomMeshPoint(nav, at)) continue;
    zv::GameObject& g = w.create("Walker" + std::to_string(i));
    g.transform().setPosition(at + zv::Vec3{0, 1, 0});
    g.addComponent<zv::MeshRenderer>(zv::meshes::capsule(), zv::Vec3{0.2f, 0.35f, 0.8f});
    auto& agent = g.addComponent<zv::NavMeshAgent>();
    agent.radius = 0.4f;
    agent.baseOffset = 1.0f;  // the capsule's centre stands a metre above its feet
    agent.speed = zv::random().range(2.0f, 4.0f);
    g.addComponent<DemoWanderer>();
  }
}

}  // namespace

void addPhysicsDemoScene(zv::SceneRegistry& scenes) { scenes.add({-1, "physics-demo", buildPhysicsDemo}); }
