// The shooting range (`--scene range`): the player's rig on a platform, a
// glass screen in front of it that bullets pass, standing dummies at 50, 100
// and 200 units that fall as ragdolls, a walker tagged as the first
// mission's target and an innocent one crossing behind them, and a berm and
// side walls that stop every shot. With a mission number set before it
// loads, a mission controller takes the bullet's marks as in a mission.
#include <string>
#include <vector>

#include "assets/game_sounds.hpp"
#include "assets/humanoid.hpp"
#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/anim/animator.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/scene_list.hpp"
#include "platform/services/action_camera.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/damage_manager.hpp"
#include "rifle/hit_base.hpp"
#include "rifle/hit_markers.hpp"
#include "rifle/score_manager.hpp"
#include "scenes/player_rig.hpp"

using zv::GameObject;
using zv::Vec3;
using zv::World;

// Walks a person back and forth between two points on the range.
class RangeWalker : public zv::Component {
  ZV_COMPONENT(RangeWalker)
 public:
  Vec3 from{0.0f}, to{0.0f};
  float speed = 1.4f;  // world units per second
  void start() override {
    transform().setPosition(from);
    if (auto* a = getComponent<zv::Animator>()) a->setTrigger("walk");
  }
  void update() override {
    const Vec3 goal = forward_ ? to : from;
    const Vec3 p = zv::moveTowards(transform().position(), goal, speed * zv::gameTime().deltaTime());
    const Vec3 d = goal - p;
    if (zv::length(d) > 0.01f) transform().setRotation(zv::lookRotation(zv::normalized(d)));
    transform().setPosition(p);
    if (zv::distance(p, goal) < 0.01f) forward_ = !forward_;
  }

 private:
  bool forward_ = true;
};

ZV_REGISTER(RangeWalker) {
  b.field("from", &RangeWalker::from);
  b.field("to", &RangeWalker::to);
  b.field("speed", &RangeWalker::speed);
}

namespace {

zv::MeshRenderer& box(World& w, const std::string& name, Vec3 pos, Vec3 size, Vec3 color, std::string_view tag = {},
                      bool solid = true) {
  GameObject& g = w.create(name);
  g.transform().setPosition(pos);
  g.transform().setLocalScale(size);
  if (!tag.empty()) g.setTag(std::string(tag));
  auto& r = g.addComponent<zv::MeshRenderer>(zv::meshes::box());
  r.color = color;
  if (solid) g.addComponent<zv::BoxCollider>();
  return r;
}

zv::PrefabRef ragdollPrefab(const zv::HumanoidLook& look) {
  return zv::makePrefab(look.name + "Ragdoll", [look](World& w) -> GameObject& {
    zv::HumanoidLook dead = look;
    dead.name = look.name + " (dead)";
    return zv::buildRagdoll(w, dead);
  });
}

// A person whose parts take hits: Hit_Body on every part, Hit_Head on the
// head, a damage receiver with its ragdolls on the root.
GameObject& dummy(World& w, const zv::HumanoidLook& look, Vec3 pos, float yaw, const std::string& tag,
                  const char* trigger) {
  GameObject& g = zv::buildHumanoid(w, look);
  g.transform().setPosition(pos);
  g.transform().setLocalEulerAngles({0.0f, yaw, 0.0f});
  if (!tag.empty()) g.setTag(tag);
  if (auto* a = g.getComponent<zv::Animator>()) a->setTrigger(trigger);
  auto& dm = g.addComponent<DamageManager>();
  const zv::PrefabRef rag = ragdollPrefab(look);
  dm.deadbody = {rag, rag, rag};
  auto& person = *g.getComponent<zv::Humanoid>();
  for (zv::Collider* c : zv::addPartColliders(person)) {
    GameObject& part = c->gameObject();
    if (!tag.empty()) part.setTag(tag);
    HitDamage* hit = nullptr;
    if (part.name() == "Head") {
      hit = &part.addComponent<Hit_Head>();
      part.addComponent<Headshot>();
    } else {
      hit = &part.addComponent<Hit_Body>();
    }
    hit->RootObject = &g;
    hit->ParticleHit = bloodPuffPrefab();
    hit->ParticleLifeTime = 2.0f;
    hit->Sounds = {zv::SynthClips::get("BulletHit")};
  }
  return g;
}

zv::HumanoidLook lookOf(const char* name, Vec3 shirt, Vec3 trousers, zv::ShirtPattern pattern = zv::ShirtPattern::Plain) {
  zv::HumanoidLook l;
  l.name = name;
  l.shirt = shirt;
  l.trousers = trousers;
  l.pattern = pattern;
  return l;
}

void buildRange(World& w) {
  World::BuildScope scope(w);
  GameObject& sun = w.create("Sun");
  sun.transform().setLocalEulerAngles({40.0f, 20.0f, 0.0f});
  sun.addComponent<zv::Light>().intensity = 1.05f;

  const Vec3 grass{0.36f, 0.45f, 0.3f}, sand{0.72f, 0.64f, 0.48f}, concrete{0.62f, 0.62f, 0.6f};
  box(w, "Ground", {0.0f, -0.5f, 120.0f}, {400.0f, 1.0f, 400.0f}, grass, tags::scene).castShadows = false;
  box(w, "Lane", {0.0f, 0.01f, 110.0f}, {24.0f, 0.02f, 220.0f}, sand, {}, false).castShadows = false;
  box(w, "Berm", {0.0f, 6.0f, 232.0f}, {90.0f, 12.0f, 6.0f}, {0.45f, 0.38f, 0.3f}, tags::scene);
  box(w, "WallLeft", {-30.0f, 2.5f, 115.0f}, {1.0f, 5.0f, 230.0f}, concrete, tags::scene);
  box(w, "WallRight", {30.0f, 2.5f, 115.0f}, {1.0f, 5.0f, 230.0f}, concrete, tags::scene);
  // Distance boards beside the lane.
  for (int d : {50, 100, 150, 200})
    box(w, "Marker" + std::to_string(d), {-13.0f, 1.0f, static_cast<float>(d)}, {0.2f, 2.0f, 0.2f},
        {0.9f, 0.9f, 0.85f});

  // The firing platform, and a post tagged as the player's own right in the
  // line of fire to the near dummy: shots pass through it.
  box(w, "Platform", {0.0f, 2.0f, -1.0f}, {6.0f, 4.0f, 6.0f}, concrete, tags::scene);
  box(w, "FriendlyPost", {-2.4f, 2.0f, 30.0f}, {0.2f, 4.0f, 0.2f}, {0.3f, 0.45f, 0.75f}, tags::Player);

  const Vec3 khaki{0.55f, 0.5f, 0.36f}, dark{0.2f, 0.2f, 0.24f};
  dummy(w, lookOf("Dummy50", {0.75f, 0.3f, 0.2f}, dark), {-4.0f, 0.0f, 50.0f}, 180.0f, "", "idle");
  dummy(w, lookOf("Dummy100", {0.3f, 0.45f, 0.7f}, dark), {3.0f, 0.0f, 100.0f}, 180.0f, "", "idle2");
  dummy(w, lookOf("Dummy200", khaki, dark, zv::ShirtPattern::Stripes), {0.0f, 0.0f, 200.0f}, 180.0f, "", "idle");

  GameObject& target = dummy(w, lookOf("Target", {0.25f, 0.6f, 0.3f}, dark), {-8.0f, 0.0f, 120.0f}, 90.0f,
                             tags::target(1), "walk");
  auto& tw = target.addComponent<RangeWalker>();
  tw.from = {-8.0f, 0.0f, 120.0f};
  tw.to = {8.0f, 0.0f, 120.0f};
  GameObject& other = dummy(w, lookOf("Passerby", {0.9f, 0.88f, 0.8f}, {0.3f, 0.3f, 0.5f}, zv::ShirtPattern::Chevron),
                            {9.0f, 0.0f, 160.0f}, -90.0f, std::string(tags::other), "walk");
  auto& ow = other.addComponent<RangeWalker>();
  ow.from = {9.0f, 0.0f, 160.0f};
  ow.to = {-9.0f, 0.0f, 160.0f};
  ow.speed = 1.1f;

  w.create("Environment").addComponent<EnvironmentSettings>();
  w.create("ScoreManager").addComponent<ScoreManager>();
  buildShotFeedback(w, &zv::buildActionCamera(w), {}, false);

  RigSettings rig;
  rig.position = {0.0f, 4.0f, 0.0f};
  buildPlayerRig(w, rig);

  // A mission set before the range loads brings a mission controller, so the
  // bullet's marks land as they would in that mission.
  if (missions::current()) w.create("MissionController").addComponent<SaveScore>();
  zv::log().info("Scene 'range' loaded");
}

}  // namespace

void addRangeScene(zv::SceneRegistry& scenes) { scenes.add({-1, "range", buildRange}); }
