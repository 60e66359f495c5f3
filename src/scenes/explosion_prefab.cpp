/*
 * Describes a blast as a template that can be spawned with or without its own sound. The builder
 * makes one root carrying the fire and the optional sound, and hangs loose physics fragments under
 * it, so that removing the root clears everything.
 */
#include "scenes/explosion_prefab.hpp"

#include "platform/engine/engine.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"

namespace {

constexpr int kDebris = 8;

zv::GameObject& buildExplosion(zv::World& w, bool withSound) {
  // Holds back waking until the whole blast is put together, so playOnAwake finds its clip already
  // set.
  zv::World::BuildScope scope(w);
  zv::GameObject& g = w.create("Explosion");
  auto& fire = g.addComponent<zv::ParticleEmitter>();
  fire.preset = zv::ParticlePreset::Explosion;
  fire.scale = 1.4f;
  fire.duration = 1.2f;
  if (withSound) {
    auto& snd = g.addComponent<zv::AudioSource>();
    snd.setClip("CarExplosion");
    snd.playOnAwake = true;
    snd.spatialBlend = 1.0f;
    snd.minDistance = 15.0f;
  }
  // Scorched fragments thrown up and out; the template's removal takes them.
  zv::Random& rng = zv::random();
  // Each fragment draws its own place, size, velocity and spin, so no two blasts scatter alike.
  // The upward speed is at least 5, so every piece leaves the ground first.
  for (int i = 0; i < kDebris; ++i) {
    zv::GameObject& d = w.create("Debris", &g);
    d.transform().setLocalPosition({rng.range(-0.4f, 0.4f), 0.8f, rng.range(-0.4f, 0.4f)});
    d.transform().setLocalScale(zv::Vec3(rng.range(0.15f, 0.4f)));
    d.addComponent<zv::MeshRenderer>(zv::meshes::box(), zv::Vec3(0.12f, 0.11f, 0.1f));
    d.addComponent<zv::BoxCollider>();
    auto& body = d.addComponent<zv::Rigidbody>();
    body.mass = 2.0f;
    body.setVelocity({rng.range(-6.0f, 6.0f), rng.range(5.0f, 11.0f), rng.range(-6.0f, 6.0f)});
    body.setAngularVelocity({rng.range(-8.0f, 8.0f), rng.range(-8.0f, 8.0f), rng.range(-8.0f, 8.0f)});
  }
  return g;
}

}  // namespace

// The two variants carry different names to keep them apart. The flag is captured by value because
// the builder can run after this call has returned.
zv::PrefabRef explosionPrefab(bool withSound) {
  return zv::makePrefab(withSound ? "Explosion" : "SilentExplosion",
                        [withSound](zv::World& w) -> zv::GameObject& { return buildExplosion(w, withSound); });
}
