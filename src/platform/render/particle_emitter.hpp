// Particle effects simulated in game time (headless too, so tests can read
// counts): one or more layers of billboards, each with its own burst, rate,
// life, speed, size, colour and blending. Presets give the game's effects.
// Particles live in world space: moving the emitter leaves them behind.
#pragma once

#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/random/random.hpp"

namespace zv {

enum class ParticlePreset {
  None = 0,
  Explosion = 1,    // a fireball, sparks and a rising column of smoke
  MuzzleFlash = 2,  // a brief bright flash and a wisp of smoke along +z
  Sparks = 3,       // hot streaks thrown along +z that fall
  ImpactDust = 4,   // grey dust kicked up from a wall or the ground
  HitPuff = 5,      // a soft pale puff where a bullet meets a person
};

struct ParticleLayer {
  int burst = 0;               // particles at Play
  float rate = 0.0f;           // particles per second while emitting
  float lifetimeMin = 1.0f, lifetimeMax = 1.0f;  // seconds
  float speedMin = 1.0f, speedMax = 1.0f;        // world units per second
  Vec3 direction{0.0f, 1.0f, 0.0f};  // local to the emitter
  float spread = 30.0f;        // half-angle of the cone, degrees (180: every way)
  float startRadius = 0.0f;    // particles start within this sphere
  float sizeStart = 0.2f, sizeEnd = 0.2f;        // world units across
  Vec4 colorStart{1.0f}, colorEnd{1.0f, 1.0f, 1.0f, 0.0f};
  float gravity = 0.0f;        // times 9.81 down (negative rises)
  float drag = 0.0f;           // share of speed lost per second
  bool additive = false;       // glowing (fire, flashes) rather than covering (smoke)
  int maxParticles = 500;
};

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0.0f, lifetime = 1.0f;
  int layer = 0;
  float sizeNow = 0.0f;
  Vec4 colorNow{1.0f};
};

class ParticleEmitter : public Component {
  ZV_COMPONENT(ParticleEmitter)
 public:
  ParticlePreset preset = ParticlePreset::None;
  bool playOnAwake = true;
  bool loop = false;       // emit again when the duration is over
  float duration = 1.0f;   // seconds the rate emits for
  float scale = 1.0f;      // sizes, speeds and radii of the preset
  int seed = 0;            // 0: the next of a run-wide sequence (never the game's random source)
  std::vector<ParticleLayer> layers;  // filled from the preset unless set by code

  static std::vector<ParticleLayer> presetLayers(ParticlePreset p);

  void Play();
  void Stop();   // no new particles; the living ones fade out
  void Clear();  // every particle gone at once
  void Emit(int count);  // count particles of the first layer now

  bool isEmitting() const { return emitting_; }
  // Emitting or particles still alive.
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the particles by `dt` seconds (the frame step calls it with the
  // game's frame time).
  void simulate(float dt);

  void awake() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void spawn(int layer, int count);

  std::vector<Particle> particles_;
  std::vector<float> carry_;  // fractional particles owed per layer
  float time_ = 0.0f;
  bool emitting_ = false;
  bool prepared_ = false;
  Random rng_;
};

}  // namespace zv
