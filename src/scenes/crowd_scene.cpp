#include "scenes/crowd_scene.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "actors/audience.hpp"
#include "actors/audiences_archive.hpp"
#include "actors/car_follow_path.hpp"
#include "actors/npc_move.hpp"
#include "actors/patrol_walker.hpp"
#include "actors/player_nav.hpp"
#include "actors/way_points.hpp"
#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/input/input.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/random/random.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/scene_list.hpp"
#include "platform/ui/gui.hpp"
#include "scenes/cars_prefab.hpp"
#include "scenes/explosion_prefab.hpp"
#include "scenes/people_prefab.hpp"

using zv::GameObject;
using zv::Vec3;
using zv::World;

// A test round: flies straight from where it was fired, fast enough that the
// physics sweeps its trigger, and is gone after a second and a half.
class CrowdBullet : public zv::Component {
  ZV_COMPONENT(CrowdBullet)
 public:
  static constexpr float kSpeed = 250.0f;  // units per second
  Vec3 direction{0.0f, 0.0f, 1.0f};
  void start() override { world().destroy(gameObject(), 1.5f); }
  void fixedUpdate() override {
    // Moved as a continuous kinematic body: a teleport would step over a
    // person in one stride without touching them.
    if (auto* body = getComponent<zv::Rigidbody>())
      body->movePosition(body->position() + direction * (kSpeed * zv::gameTime().deltaTime()));
  }
};

// Fires test rounds from the main camera: at the point under a click, at a
// point named by a script, or at one of the people of the square; and shows
// the square's state in a corner.
class CrowdShooter : public zv::Component {
  ZV_COMPONENT(CrowdShooter)
 public:
  std::vector<zv::Ref<GameObject>> people;  // ShootPerson's index runs over these
  std::vector<zv::Ref<GameObject>> cars;    // and ShootCar's over these
  int shots = 0;

  void ShootAt(Vec3 point) {
    zv::Camera* cam = zv::Camera::main(world());
    if (!cam) return;
    const Vec3 from = cam->transform().position();
    fire(from, zv::normalized(point - from));
  }
  void ShootPerson(int index) {
    if (index < 0 || index >= static_cast<int>(people.size())) return;
    if (GameObject* p = people[static_cast<size_t>(index)].get()) ShootAt(p->transform().position() + Vec3(0, 1.3f, 0));
  }
  // Aimed ahead of the car by as far as it drives while the round flies.
  void ShootCar(int index) {
    if (index < 0 || index >= static_cast<int>(cars.size())) return;
    GameObject* car = cars[static_cast<size_t>(index)].get();
    zv::Camera* cam = zv::Camera::main(world());
    if (!car || !cam) return;
    const Vec3 at = car->transform().position() + Vec3(0, 0.8f, 0);
    const float flight = zv::distance(cam->transform().position(), at) / CrowdBullet::kSpeed;
    float perFrame = 0.0f;
    if (auto* drive = car->getComponent<CarFollowPath>()) perFrame = drive->speed;
    const float frames = flight / zv::gameTime().deltaTime();
    ShootAt(at + car->transform().forward() * (perFrame * frames));
  }
  // Into the paving of the square in front of the fountain: an alarm
  // without a casualty.
  void ShootSquare() { ShootAt({0.0f, 0.0f, -4.0f}); }

  void update() override {
    zv::Input& in = zv::input();
    if (!in.getMouseButtonDown(0)) return;
    zv::Camera* cam = zv::Camera::main(world());
    if (!cam) return;
    const zv::Ray ray = cam->screenPointToRay(in.mousePosition());
    fire(ray.origin, ray.direction);
  }

  void onGui() override {
    const AudiencesArchive* crowd = AudiencesArchive::instance.get();
    std::string s = "Shots " + std::to_string(shots) + "   Alarm " +
                    std::string(crowd && crowd->ishit ? "raised" : "off") + "   Lost " +
                    std::string(SaveScore::gameover ? "yes" : "no") + "\nClick to fire into the square";
    zv::gui::label({16.0f, 12.0f, 600.0f, 60.0f}, s);
  }

 private:
  void fire(const Vec3& from, const Vec3& dir) {
    if (zv::sqrLength(dir) < 1e-6f) return;
    ++shots;
    World::BuildScope scope(world());
    GameObject& b = world().create("Bullet");
    b.setTag(std::string(tags::Bullet));
    b.transform().setPosition(from);
    auto& shape = b.addComponent<zv::SphereCollider>();
    shape.setIsTrigger(true);
    shape.setRadius(0.05f);
    auto& body = b.addComponent<zv::Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    body.collisionDetection = zv::CollisionDetection::Continuous;
    b.addComponent<CrowdBullet>().direction = dir;
  }
};

ZV_REGISTER(CrowdBullet) {}
ZV_REGISTER(CrowdShooter) {
  b.op("ShootAt", &CrowdShooter::ShootAt);
  b.op("ShootPerson", &CrowdShooter::ShootPerson);
  b.op("ShootSquare", &CrowdShooter::ShootSquare);
  b.op("ShootCar", &CrowdShooter::ShootCar);
  b.field("shots", &CrowdShooter::shots);
}

namespace {

constexpr float kRing = 38.0f;  // the road's centre line around the square

Vec3 hex(unsigned h) {
  return {static_cast<float>((h >> 16) & 0xff) / 255.0f, static_cast<float>((h >> 8) & 0xff) / 255.0f,
          static_cast<float>(h & 0xff) / 255.0f};
}

GameObject& block(World& w, const std::string& name, const Vec3& center, const Vec3& size, unsigned color,
                  zv::NavArea area, bool solid = true) {
  GameObject& g = w.create(name);
  g.transform().setPosition(center);
  g.transform().setLocalScale(size);
  g.addComponent<zv::MeshRenderer>(zv::meshes::box(), hex(color));
  if (solid) g.addComponent<zv::BoxCollider>().navArea = area;
  return g;
}

std::vector<zv::Ref<WayPoints>> route(World& w, const std::string& name, const std::vector<Vec3>& at) {
  std::vector<zv::Ref<WayPoints>> out;
  for (size_t i = 0; i < at.size(); ++i)
    out.emplace_back(&buildWayPoint(w, name + "_P" + std::to_string(i), at[i]));
  return out;
}

void buildGround(World& w, float half) {
  block(w, "Ground", {0, -0.5f, 0}, {half * 2 + 60, 1, half * 2 + 60}, 0x5d6b4f, zv::NavArea::Walkable);
  // Paving, road and kerbs are drawn only; the walkers may cross the road.
  block(w, "Square", {0, 0.01f, 0}, {half * 2, 0.02f, half * 2}, 0xb9b2a4, zv::NavArea::None, false);
  const float ring = half + 8.0f;
  for (float s : {-1.0f, 1.0f}) {
    block(w, "Road", {0, 0.015f, s * ring}, {ring * 2 + 8, 0.02f, 7}, 0x3b3e42, zv::NavArea::None, false);
    block(w, "Road", {s * ring, 0.015f, 0}, {7, 0.02f, ring * 2 + 8}, 0x3b3e42, zv::NavArea::None, false);
  }
  // The fountain and four benches stand in the walkers' way.
  GameObject& f = w.create("Fountain");
  f.transform().setPosition({0, 0.5f, 0});
  f.transform().setLocalScale({6.0f, 0.5f, 6.0f});
  f.addComponent<zv::MeshRenderer>(zv::meshes::cylinder(), hex(0x9aa3ad));
  f.addComponent<zv::BoxCollider>().navArea = zv::NavArea::Obstacle;
  block(w, "FountainColumn", {0, 1.6f, 0}, {0.8f, 2.2f, 0.8f}, 0x8f9aa3, zv::NavArea::None, false);
  for (int i = 0; i < 4; ++i) {
    const float a = static_cast<float>(i) * 1.5708f + 0.785f;
    block(w, "Bench", {std::cos(a) * 13.0f, 0.25f, std::sin(a) * 13.0f}, {2.2f, 0.5f, 0.7f}, 0x6b4a2a,
          zv::NavArea::Obstacle);
  }
  // Houses around the square, outside the road.
  const unsigned facades[] = {0xc9b79c, 0xa9574a, 0x8f9aa3, 0xd8cfc0, 0x7d6a5a, 0xb8a27e};
  const float out = ring + 14.0f;
  for (int i = 0; i < 6; ++i) {
    const float t = -ring + static_cast<float>(i) * (ring * 2.0f / 5.0f);
    const float h = 10.0f + static_cast<float>((i * 7) % 5) * 3.0f;
    block(w, "House", {t, h / 2, out}, {12, h, 12}, facades[i % 6], zv::NavArea::Obstacle);
    block(w, "House", {-out, h / 2, t}, {12, h, 12}, facades[(i + 2) % 6], zv::NavArea::Obstacle);
    block(w, "House", {out, h / 2, t}, {12, h, 12}, facades[(i + 4) % 6], zv::NavArea::Obstacle);
  }
}

void buildViews(World& w, float half) {
  GameObject& sun = w.create("Sun");
  sun.transform().setEulerAngles({45.0f, 30.0f, 0.0f});
  sun.addComponent<zv::Light>();
  GameObject& cam = w.create("Main Camera");
  cam.setTag(std::string(tags::MainCamera));
  cam.transform().setPosition({0.0f, half * 0.55f, -half * 1.35f});
  cam.transform().lookAt(Vec3{0.0f, 0.0f, half * 0.1f});
  cam.addComponent<zv::Camera>().fieldOfView = 55.0f;
  cam.addComponent<zv::AudioListener>();
}

// A random point of the square away from the fountain.
Vec3 squarePoint(zv::Random& rng, float half) {
  for (;;) {
    Vec3 p{rng.range(-half + 2, half - 2), 0.0f, rng.range(-half + 2, half - 2)};
    if (zv::length(p) > 6.0f) return p;
  }
}

}  // namespace

void buildCrowdScene(World& w, const CrowdSceneSettings& s) {
  // The square plays as mission 1 unless a mission was chosen: its escape
  // tag and the bystanders' "text" pause come from that.
  if (LevelsHandler::lvl == 0) LevelsHandler::lvl = 1;
  const int mission = LevelsHandler::lvl;
  // Room for every walker: about 45 square units each, never smaller than
  // the authored square.
  const float half = std::max(25.0f, std::sqrt(static_cast<float>(s.bystanders) * 45.0f) * 0.5f);
  zv::Random rng(s.seed);

  auto& nav = w.system<zv::NavWorld>();
  {
    World::BuildScope scope(w);
    buildGround(w, half);
    buildViews(w, half);
  }
  nav.bake();

  World::BuildScope scope(w);
  const zv::PrefabRef blast = explosionPrefab(true);
  std::vector<zv::Ref<GameObject>> people;

  // The target: texting as he walks round the fountain, stopping to read.
  PersonSettings target;
  target.look = looks::phoneTexter();
  target.tag = tags::target(1);
  target.position = {8.0f, 0.0f, 0.0f};
  target.partColliders = s.partColliders;
  GameObject& t = buildPerson(w, target);
  t.setName("Target");
  auto& tw = t.addComponent<Target_L1>();
  tw.patrolwaiting = true;
  tw.patrolpoints = route(w, "TargetRoute", {{8, 0, 0}, {0, 0, 8}, {-8, 0, 0}, {0, 0, -8}});
  people.emplace_back(&t);

  // The bystanders, each on a route of its own; some stop now and then.
  std::vector<zv::Ref<GameObject>> crowd;
  for (int i = 0; i < s.bystanders; ++i) {
    PersonSettings p;
    p.look = looks::bystander(rng);
    p.position = squarePoint(rng, half);
    p.speed = rng.range(1.1f, 1.7f);
    p.partColliders = s.partColliders;
    GameObject& g = buildPerson(w, p);
    g.setName("Bystander" + std::to_string(i));
    auto& a = g.addComponent<Audience>();
    a.explosion = blast;
    a.patrolwaiting = rng.range(0, 3) == 0;
    a.totalwaittime = rng.range(2.0f, 5.0f);
    a.patrolpoints = route(w, g.name(), {p.position, squarePoint(rng, half), squarePoint(rng, half)});
    crowd.emplace_back(&g);
    people.emplace_back(&g);
  }

  // The briefings' looks, standing in a row until the alarm.
  if (s.lineup) {
    const zv::HumanoidLook row[] = {looks::greenShirt(), looks::redBackpack(), looks::brownBriefcase(),
                                    looks::phoneTexter()};
    for (int i = 0; i < 4; ++i) {
      PersonSettings p;
      p.look = row[i];
      p.position = {-4.5f + 3.0f * static_cast<float>(i), 0.0f, -half + 6.0f};
      p.yaw = i == 1 ? 120.0f : 180.0f;  // the backpack shows from the side
      p.partColliders = s.partColliders;
      GameObject& g = buildPerson(w, p);
      g.setName(std::string("Lineup_") + row[i].name);
      g.addComponent<Audiences_L5>();
      people.emplace_back(&g);
    }
  }

  // A walker looping the pavement by the road.
  {
    PersonSettings p;
    p.look = looks::bystander(rng);
    p.position = {half + 3.0f, 0.0f, -half - 3.0f};
    p.partColliders = s.partColliders;
    GameObject& g = buildPerson(w, p);
    g.setName("Looper");
    auto& loop = g.addComponent<PlayerNav>();
    const float r = half + 3.0f;
    for (const Vec3& c : {Vec3{r, 0, -r}, Vec3{r, 0, r}, Vec3{-r, 0, r}, Vec3{-r, 0, -r}})
      loop.points.emplace_back(&buildWayPoint(w, "LoopPoint", c).gameObject());
    people.emplace_back(&g);
  }

  // A mission with no escape point of its own borrows mission 1's.
  const Mission* row = missions::find(mission);
  buildEscapePoint(w, row && !row->escapeTag.empty() ? mission : 1, {0.0f, 0.0f, half + 3.0f});
  buildCrowdArchive(w, {0.0f, 0.0f, 0.0f}, half + 2.0f, crowd);

  std::vector<zv::Ref<GameObject>> carObjects;
  if (s.cars) {
    buildCarExplosionSound(w);
    const float ring = half + 8.0f;
    std::vector<zv::Ref<GameObject>> loop;
    for (const Vec3& c : {Vec3{ring, 0, -ring}, Vec3{ring, 0, ring}, Vec3{-ring, 0, ring}, Vec3{-ring, 0, -ring}}) {
      GameObject& point = w.create("CarLoopPoint");
      point.transform().setPosition(c);
      loop.emplace_back(&point);
    }
    const CarColour colours[] = {CarColour::Red, CarColour::Blue, CarColour::Yellow};
    const zv::PrefabRef carBlast = explosionPrefab(false);
    for (int i = 0; i < 3; ++i) {
      CarSettings c;
      c.colour = colours[i];
      c.path = loop;
      c.explosion = carBlast;
      c.speed = 0.15f;
      c.position = loop[static_cast<size_t>(i)]->transform().position();
      GameObject& car = buildCar(w, c);
      car.getComponent<CarFollowPath>()->current = (i + 1) % 4;
      carObjects.emplace_back(&car);
    }
  }

  GameObject& director = w.create("CrowdDirector");
  auto& shooter = director.addComponent<CrowdShooter>();
  shooter.people = people;
  shooter.cars = carObjects;
}

void addCrowdScene(zv::SceneRegistry& scenes) {
  scenes.add({-1, "crowd", [](World& w) { buildCrowdScene(w); }});
}
