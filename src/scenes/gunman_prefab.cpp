/*
 * Builds the gunmen's missions' people from a humanoid body plus physics, hit and behaviour
 * components, and the short-lived objects their shots use. Both builders take the same path: body,
 * position, a means of moving, makeShootable for the damage side, map mark, then behaviour. The
 * body must come first, because makeShootable looks up the Humanoid on the root and hangs its hit
 * components on the body's parts. The spark and tracer templates are made on first request and
 * shared from then on.
 */
#include "scenes/gunman_prefab.hpp"

#include "core/game_keys.hpp"
#include "enemies/gunman.hpp"
#include "enemies/wandering_enemy.hpp"
#include "platform/anim/animation.hpp"
#include "assets/humanoid.hpp"
#include "platform/audio/audio_source.hpp"
#include "assets/game_sounds.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"
#include "rifle/damage_manager.hpp"
#include "rifle/hit_base.hpp"
#include "rifle/hit_markers.hpp"
#include "core/game_layers.hpp"
#include "scenes/player_rig.hpp"

namespace {

// Emission matches the surface colour and shadows are off, so the ball reads as light and not as a
// solid lit by the sun.
zv::MeshRenderer& glow(zv::World& w, zv::GameObject& parent, const char* name, const zv::Vec3& at,
                       const zv::Vec3& size, const zv::Vec3& colour) {
  zv::GameObject& g = w.create(name, &parent);
  g.setLayer(layer::IgnoreRays);
  g.transform().setLocalPosition(at);
  g.transform().setLocalScale(size);
  auto& mr = g.addComponent<zv::MeshRenderer>(zv::meshes::sphere(), colour);
  mr.emissive = colour;
  mr.castShadows = false;
  return mr;
}

// Every part takes hits and counts: a head hit kills as surely as a body hit
// and must not cost the player a count he needs to win.
void makeShootable(zv::GameObject& root, const zv::HumanoidLook& look, bool triggerParts) {
  auto& dm = root.addComponent<DamageManager>();
  dm.hp = kArmedManHp;
  // The ragdoll's look is copied from the living man's, so shirt, cap and build carry over. Only
  // the name and the rifle change: "Gunman" becomes "Gunman (dead)" with empty hands.
  const zv::PrefabRef rag = zv::ragdollTemplate([&] {
    zv::HumanoidLook dead = look;
    dead.name = look.name + " (dead)";
    dead.rifle = false;
    return dead;
  }());
  // All three entries hold the same template, so the body is the same whichever one is used.
  dm.deadbody = {rag, rag, rag};
  auto& person = *root.getComponent<zv::Humanoid>();
  for (zv::Collider* c : zv::addPartColliders(person, triggerParts)) {
    zv::GameObject& part = c->gameObject();
    auto& hit = part.addComponent<Hit_Body>();
    // The match is on the exact part name. If the body's head were renamed, it would silently
    // become an ordinary body part without the multiplier or the Headshot component.
    if (part.name() == "Head") {
      hit.Suffix = 2;
      hit.DamageMult = 3.0f;
      part.addComponent<Headshot>();
    }
    hit.RootObject = &root;
    hit.ParticleHit = bloodPuffPrefab();
    hit.ParticleLifeTime = 2.0f;
    hit.Sounds = {zv::SynthClips::get("BulletHit")};
  }
}

// A flattened orange ball, six times as wide as it is high, that follows the man as his child. On
// its own layer it can be shown on the map and left out of other views.
void mapMark(zv::World& w, zv::GameObject& root) {
  zv::GameObject& m = w.create("MapMark", &root);
  m.setLayer(layer::MiniMap);
  m.transform().setLocalPosition({0.0f, 2.5f, 0.0f});
  m.transform().setLocalScale({6.0f, 1.0f, 6.0f});
  m.addComponent<zv::MeshRenderer>(zv::meshes::sphere(), zv::Vec3(0.95f, 0.45f, 0.1f)).castShadows = false;
}

}  // namespace

// The static is initialised on the first call, and later calls return the same reference. The
// builder captures nothing, so it depends only on the world it is given.
zv::PrefabRef gunmanSparkPrefab() {
  static const zv::PrefabRef made = zv::makePrefab("GunmanSpark", [](zv::World& w) -> zv::GameObject& {
    zv::GameObject& g = w.create("GunmanSpark");
    g.setLayer(layer::IgnoreRays);
    // A flash big enough to catch the eye through the scope at 150 units.
    glow(w, g, "Flash", {0.0f, 0.0f, 0.35f}, {0.45f, 0.45f, 0.9f}, {1.0f, 0.82f, 0.35f});
    auto& e = g.addComponent<zv::ParticleEmitter>();
    e.preset = zv::ParticlePreset::MuzzleFlash;
    e.scale = 1.2f;
    return g;
  });
  return made;
}

zv::PrefabRef gunmanTracerPrefab() {
  static const zv::PrefabRef made = zv::makePrefab("GunmanTracer", [](zv::World& w) -> zv::GameObject& {
    zv::GameObject& g = w.create("GunmanTracer");
    // Not a "Bullet": its touch must never count as the player's shot.
    g.setLayer(layer::IgnoreRays);
    auto& col = g.addComponent<zv::SphereCollider>();
    col.setRadius(0.05f);
    // A trigger does not push what it touches, and without gravity the tracer keeps to its line.
    col.setIsTrigger(true);
    auto& rb = g.addComponent<zv::Rigidbody>();
    rb.useGravity = false;
    // It lives for two frames, so it is drawn as the whole streak of the
    // shot's first stretch rather than as a point.
    zv::GameObject& streak = w.create("Streak", &g);
    streak.setLayer(layer::IgnoreRays);
    // The offset is half the length, 28 / 2 = 14, so with a unit box the streak runs from the
    // tracer's origin to z = 28 and does not reach back behind the muzzle.
    streak.transform().setLocalPosition({0.0f, 0.0f, 14.0f});
    streak.transform().setLocalScale({0.06f, 0.06f, 28.0f});
    auto& mr = streak.addComponent<zv::MeshRenderer>(zv::meshes::box());
    mr.color = {1.0f, 0.8f, 0.35f};
    mr.emissive = {1.0f, 0.75f, 0.3f};
    mr.castShadows = false;
    return g;
  });
  return made;
}

zv::GameObject& buildGunfireSound(zv::World& world) {
  zv::GameObject& g = world.create("EnemyGunfire");
  g.setTag(std::string(tags::shootclip));
  auto& src = g.addComponent<zv::AudioSource>();
  src.setClip("EnemyGunfire");
  return g;
}

zv::GameObject& buildGunman(zv::World& world, const GunmanSettings& s, zv::GameObject* parent) {
  zv::World::BuildScope scope(world);
  zv::HumanoidLook look;
  look.name = s.name;
  look.shirt = s.shirt;
  look.trousers = {0.16f, 0.16f, 0.17f};
  look.cap = true;
  look.capColor = {0.1f, 0.1f, 0.1f};
  look.rifle = true;
  zv::GameObject& g = zv::buildHumanoid(world, look, zv::HumanoidPlayer::ClipPlayer, parent);
  g.setName(s.name);
  g.setTag(std::string(tags::Enemy));
  g.transform().setPosition(s.firstCover);
  if (s.player) {
    zv::Vec3 to = s.player->transform().position() - s.firstCover;
    // Dropping the height keeps him upright when the player stands lower. An offset of (30, -28,
    // 40) becomes (30, 0, 40), length 50, direction (0.6, 0, 0.8). With the player straight above
    // or below, the length is 0 and he keeps his old rotation.
    to.y = 0.0f;
    if (zv::length(to) > 0.0f) g.transform().setRotation(zv::lookRotation(zv::normalized(to)));
  }
  auto& rb = g.addComponent<zv::Rigidbody>();
  // Kinematic, so forces and gravity cannot carry him off his cover point.
  rb.isKinematic = true;
  rb.useGravity = false;
  makeShootable(g, look, false);
  mapMark(world, g);

  // The muzzle of the rifle at the shoulder: the ray, the spark and the
  // tracer start there and point where he faces.
  zv::GameObject& muzzle = world.create("Muzzle", &g);
  muzzle.transform().setLocalPosition({0.18f, 1.45f, 1.0f});

  // Cover points are siblings of the gunman, not children, so they stay put when he moves between
  // them.
  auto cover = [&](const char* name, const zv::Vec3& at) -> zv::GameObject& {
    zv::GameObject& p = world.create(s.name + name, parent);
    p.transform().setPosition(at);
    return p;
  };
  zv::GameObject& first = cover("_Cover1", s.firstCover);
  zv::GameObject& second = cover("_Cover2", s.secondCover);

  // Both shooters get identical wiring, so changing from calm to attacking keeps the same cover
  // points, muzzle and target.
  auto wire = [&](ShooterCharacter& c) {
    c.Player = s.player;
    c.Enemy = &g;
    c.EnemyTargetPoint1 = &first;
    c.EnemyTargetPoint2 = &second;
    c.hideDistance = s.hideDistance;
    c.raycastPoint = &muzzle;
    c.muzzleflashpoint = &muzzle;
    c.sparkeffect = gunmanSparkPrefab();
    c.bullet = gunmanTracerPrefab();
  };
  wire(g.addComponent<eney>());
  EnemyAI& attack = g.addComponent<EnemyAI>();
  wire(attack);
  // Only the calm shooter is enabled at the start. Two enabled at once would both drive the same
  // body.
  attack.setEnabled(false);
  return g;
}

zv::GameObject& buildBodyguard(zv::World& world, const BodyguardSettings& s, zv::GameObject* parent) {
  zv::World::BuildScope scope(world);
  zv::HumanoidLook look;
  look.name = s.name;
  look.shirt = {0.08f, 0.08f, 0.1f};
  look.trousers = {0.08f, 0.08f, 0.1f};
  look.hair = {0.05f, 0.05f, 0.05f};
  look.height = 1.9f;
  zv::GameObject& g = zv::buildHumanoid(world, look, zv::HumanoidPlayer::ClipPlayer, parent);
  g.setName(s.name);
  g.transform().setPosition(s.position);
  auto& mover = g.addComponent<zv::CharacterController>();
  mover.setRadius(0.35f);
  mover.setHeight(look.height);
  // The centre is half the height, 1.9 * 0.5 = 0.95, so the capsule stands on his feet and ends at
  // the top of his head.
  mover.setCenter({0.0f, look.height * 0.5f, 0.0f});
  // The parts are triggers: rays still find them, and his own mover does
  // not trip over his limbs.
  makeShootable(g, look, true);
  mapMark(world, g);
  Enemy& e = g.addComponent<Enemy>();
  // He wanders round the post, which need not be where he starts.
  e.wanderCentre = s.post;
  e.wanderRange = s.range;
  // A guard walks his rounds; he does not sprint.
  e.RunPose = "WalkForward";
  e.Speed = 1.4f;
  return g;
}
