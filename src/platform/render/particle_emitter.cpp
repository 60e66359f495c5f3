/*
 * Spawns and ages billboard particles on the CPU. awake() fills the layers from the preset and
 * seeds the generator, and Play() fires each layer's burst and opens the emission window. From
 * then on simulate(), called by update() with the frame time, first ages the living particles and
 * then emits by rate, so a new particle is first moved on the next step. Bursts, rates and Emit()
 * all go through spawn(), which enforces the layer's particle cap. Stopping only closes the
 * window, and what is alive keeps moving until its lifetime runs out.
 */
#include "platform/render/particle_emitter.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/render/render_system.hpp"

namespace zv {

ZV_REGISTER_AS(zv::ParticleEmitter, "ParticleEmitter") {
  b.op("Play", &ParticleEmitter::Play);
  b.op("Stop", &ParticleEmitter::Stop);
  b.op("Clear", &ParticleEmitter::Clear);
  b.op("Emit", &ParticleEmitter::Emit);
  b.field("preset", &ParticleEmitter::preset);
  b.field("playOnAwake", &ParticleEmitter::playOnAwake);
  b.field("loop", &ParticleEmitter::loop);
  b.field("duration", &ParticleEmitter::duration);
  b.field("scale", &ParticleEmitter::scale);
  b.field("seed", &ParticleEmitter::seed);
}

namespace {
// Effects draw from their own sequence, not the game's random source, so an
// explosion on screen never changes what the game rolls next.
uint64_t effectsMade = 0;
}  // namespace

// Starting the count over gives emitters with seed 0 the same seeds again, provided they awake in
// the same order.
ZV_STATIC_RESET { effectsMade = 0; }

std::vector<ParticleLayer> ParticleEmitter::presetLayers(ParticlePreset p) {
  std::vector<ParticleLayer> out;
  auto layer = [&]() -> ParticleLayer& { return out.emplace_back(); };
  switch (p) {
    case ParticlePreset::None: break;
    case ParticlePreset::Explosion: {
      ParticleLayer& fire = layer();
      fire.burst = 40; fire.lifetimeMin = 0.4f; fire.lifetimeMax = 0.9f;
      fire.speedMin = 3.0f; fire.speedMax = 8.0f; fire.spread = 180.0f; fire.startRadius = 0.5f;
      fire.sizeStart = 1.4f; fire.sizeEnd = 3.2f;
      fire.colorStart = {1.0f, 0.85f, 0.45f, 1.0f}; fire.colorEnd = {0.9f, 0.25f, 0.05f, 0.0f};
      fire.drag = 2.5f; fire.gravity = -0.15f; fire.additive = true;
      // The next layer() may reallocate the vector and leave earlier references dangling, so each
      // layer is filled in completely before another is added.
      ParticleLayer& sparks = layer();
      sparks.burst = 30; sparks.lifetimeMin = 0.6f; sparks.lifetimeMax = 1.4f;
      sparks.speedMin = 8.0f; sparks.speedMax = 18.0f; sparks.spread = 100.0f;
      sparks.sizeStart = 0.18f; sparks.sizeEnd = 0.06f;
      sparks.colorStart = {1.0f, 0.9f, 0.5f, 1.0f}; sparks.colorEnd = {1.0f, 0.4f, 0.1f, 0.0f};
      sparks.gravity = 1.0f; sparks.drag = 0.5f; sparks.additive = true;
      ParticleLayer& smoke = layer();
      // The only preset layer with a rate: besides its burst it owes 12 particles a second while
      // the emitter runs.
      smoke.burst = 20; smoke.rate = 12.0f; smoke.lifetimeMin = 2.5f; smoke.lifetimeMax = 4.5f;
      smoke.speedMin = 1.5f; smoke.speedMax = 4.0f; smoke.spread = 35.0f; smoke.startRadius = 0.8f;
      smoke.sizeStart = 2.0f; smoke.sizeEnd = 6.5f;
      smoke.colorStart = {0.22f, 0.21f, 0.2f, 0.85f}; smoke.colorEnd = {0.5f, 0.49f, 0.48f, 0.0f};
      smoke.gravity = -0.12f; smoke.drag = 0.8f;
      break;
    }
    case ParticlePreset::MuzzleFlash: {
      ParticleLayer& flash = layer();
      flash.burst = 6; flash.lifetimeMin = 0.05f; flash.lifetimeMax = 0.08f;
      flash.speedMin = 2.0f; flash.speedMax = 6.0f; flash.direction = {0, 0, 1}; flash.spread = 15.0f;
      flash.sizeStart = 0.25f; flash.sizeEnd = 0.5f;
      flash.colorStart = {1.0f, 0.92f, 0.6f, 1.0f}; flash.colorEnd = {1.0f, 0.5f, 0.1f, 0.0f};
      flash.additive = true;
      ParticleLayer& smoke = layer();
      smoke.burst = 6; smoke.lifetimeMin = 0.6f; smoke.lifetimeMax = 1.0f;
      smoke.speedMin = 0.5f; smoke.speedMax = 1.5f; smoke.direction = {0, 0, 1}; smoke.spread = 25.0f;
      smoke.sizeStart = 0.1f; smoke.sizeEnd = 0.5f;
      smoke.colorStart = {0.8f, 0.8f, 0.8f, 0.35f}; smoke.colorEnd = {0.8f, 0.8f, 0.8f, 0.0f};
      smoke.drag = 1.5f; smoke.gravity = -0.05f;
      break;
    }
    case ParticlePreset::Sparks: {
      ParticleLayer& s = layer();
      s.burst = 24; s.lifetimeMin = 0.3f; s.lifetimeMax = 0.7f;
      s.speedMin = 4.0f; s.speedMax = 10.0f; s.direction = {0, 0, 1}; s.spread = 45.0f;
      s.sizeStart = 0.07f; s.sizeEnd = 0.02f;
      s.colorStart = {1.0f, 0.95f, 0.7f, 1.0f}; s.colorEnd = {1.0f, 0.45f, 0.1f, 0.0f};
      s.gravity = 1.0f; s.additive = true;
      break;
    }
    case ParticlePreset::ImpactDust: {
      ParticleLayer& dust = layer();
      dust.burst = 14; dust.lifetimeMin = 0.6f; dust.lifetimeMax = 1.4f;
      dust.speedMin = 0.8f; dust.speedMax = 3.0f; dust.direction = {0, 0, 1}; dust.spread = 50.0f;
      dust.sizeStart = 0.15f; dust.sizeEnd = 0.8f;
      dust.colorStart = {0.62f, 0.57f, 0.5f, 0.8f}; dust.colorEnd = {0.62f, 0.57f, 0.5f, 0.0f};
      dust.gravity = 0.2f; dust.drag = 2.0f;
      ParticleLayer& chips = layer();
      chips.burst = 8; chips.lifetimeMin = 0.4f; chips.lifetimeMax = 0.8f;
      chips.speedMin = 3.0f; chips.speedMax = 6.0f; chips.direction = {0, 0, 1}; chips.spread = 40.0f;
      chips.sizeStart = 0.06f; chips.sizeEnd = 0.05f;
      chips.colorStart = {0.35f, 0.32f, 0.3f, 1.0f}; chips.colorEnd = {0.35f, 0.32f, 0.3f, 0.6f};
      chips.gravity = 1.0f;
      break;
    }
    case ParticlePreset::HitPuff: {
      ParticleLayer& puff = layer();
      puff.burst = 10; puff.lifetimeMin = 0.3f; puff.lifetimeMax = 0.6f;
      puff.speedMin = 0.5f; puff.speedMax = 1.5f; puff.spread = 180.0f;
      puff.sizeStart = 0.15f; puff.sizeEnd = 0.5f;
      puff.colorStart = {0.92f, 0.9f, 0.86f, 0.6f}; puff.colorEnd = {0.92f, 0.9f, 0.86f, 0.0f};
      puff.drag = 2.0f;
      break;
    }
  }
  return out;
}

void ParticleEmitter::awake() {
  if (layers.empty()) layers = presetLayers(preset);
  // The count is raised before use, so the first unseeded emitter multiplies by 1, not 0. The
  // product wraps modulo 2^64, and because the multiplier is odd, different counts still give
  // different seeds.
  uint64_t s = seed != 0 ? static_cast<uint64_t>(seed) : 0x9E3779B97F4A7C15ull * ++effectsMade;
  rng_.setSeed(s);
  prepared_ = true;
  if (playOnAwake) Play();
}

void ParticleEmitter::Play() {
  // Covers a Play() that comes before awake(). After awake() a layer list emptied by code stays
  // empty here.
  if (!prepared_ && layers.empty()) layers = presetLayers(preset);
  // Play() also restarts a running effect: the owed fractions and the clock go back to zero, while
  // particles already alive stay.
  carry_.assign(layers.size(), 0.0f);
  time_ = 0.0f;
  emitting_ = true;
  for (size_t i = 0; i < layers.size(); ++i) spawn(static_cast<int>(i), layers[i].burst);
}

void ParticleEmitter::Stop() { emitting_ = false; }

void ParticleEmitter::Clear() { particles_.clear(); }

void ParticleEmitter::Emit(int count) {
  // Needs no Play() and leaves the emission window as it is; only the first layer is used, still
  // under its cap.
  if (layers.empty()) layers = presetLayers(preset);
  if (!layers.empty() && count > 0) spawn(0, count);
}

namespace {
Vec3 anyPerpendicular(const Vec3& d) {
  // The helper axis must not be nearly parallel to d, or the cross product shrinks towards zero
  // and cannot be normalized. With d straight up, |d.y| is 1 and the x axis is taken instead.
  Vec3 a = std::abs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  return glm::normalize(glm::cross(d, a));
}
}  // namespace

void ParticleEmitter::spawn(int li, int count) {
  if (li < 0 || li >= static_cast<int>(layers.size()) || count <= 0) return;
  const ParticleLayer& L = layers[static_cast<size_t>(li)];
  int alive = 0;
  // The cap counts this layer's living particles only. With maxParticles 500 and 490 alive, a
  // request for 20 is cut to 10; at or above the cap it becomes 0.
  for (const Particle& p : particles_) alive += p.layer == li;
  count = std::min(count, std::max(L.maxParticles - alive, 0));
  const Transform& t = transform();
  Vec3 origin = t.position();
  // A zero direction cannot be normalized, so the emitter's own up axis stands in for it.
  Vec3 dir = glm::length(L.direction) > 0.0f ? glm::normalize(t.rotation() * L.direction) : t.up();
  Vec3 u = anyPerpendicular(dir), v = glm::cross(dir, u);
  float cosMax = std::cos(std::clamp(L.spread, 0.0f, 180.0f) * kDeg2Rad);
  for (int i = 0; i < count; ++i) {
    Particle p;
    p.layer = li;
    // Drawing the cosine evenly, rather than the angle, spreads directions evenly over the cone's
    // cap instead of crowding them round the axis. A spread of 60 draws between 0.5 and 1; 180
    // starts at -1 and covers the whole sphere.
    float ct = lerpUnclamped(cosMax, 1.0f, rng_.value());
    float st = std::sqrt(std::max(0.0f, 1.0f - ct * ct));
    float phi = rng_.range(0.0f, 2.0f * kPi);
    Vec3 d = dir * ct + (u * std::cos(phi) + v * std::sin(phi)) * st;
    p.velocity = d * rng_.range(L.speedMin, L.speedMax) * scale;
    Vec3 offset(rng_.range(-1.0f, 1.0f), rng_.range(-1.0f, 1.0f), rng_.range(-1.0f, 1.0f));
    // The offset is drawn in a cube, and points outside the unit sphere are pulled back onto its
    // surface, which keeps the start within startRadius * scale.
    if (glm::length(offset) > 1.0f) offset = glm::normalize(offset);
    p.position = origin + offset * L.startRadius * scale;
    // The floor keeps age / lifetime in simulate() from dividing by zero.
    p.lifetime = std::max(rng_.range(L.lifetimeMin, L.lifetimeMax), 1e-3f);
    p.sizeNow = L.sizeStart * scale;
    p.colorNow = L.colorStart;
    particles_.push_back(p);
  }
}

void ParticleEmitter::simulate(float dt) {
  if (dt <= 0.0f) return;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, so removal is cheap but order is not kept. The index
      // stays put because the particle moved in has not been aged yet.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // The stored layer index is used unchecked, so the layer list must not be shortened while
    // particles from its end are alive.
    const ParticleLayer& L = layers[static_cast<size_t>(p.layer)];
    p.velocity += Vec3(0.0f, -9.81f * L.gravity * scale, 0.0f) * dt;
    // With drag 2.5 a step of 0.1 s keeps 0.75 of the velocity. A step of 0.5 s would give -0.25,
    // and the clamp stops the particle instead of throwing it backwards.
    p.velocity *= std::max(0.0f, 1.0f - L.drag * dt);
    p.position += p.velocity * dt;
    float k = p.age / p.lifetime;
    p.sizeNow = lerpUnclamped(L.sizeStart, L.sizeEnd, k) * scale;
    p.colorNow = L.colorStart + (L.colorEnd - L.colorStart) * k;
    ++i;
  }
  if (!emitting_) return;
  // Only the part of the step inside the window emits: with duration 1, time 0.95 and dt 0.1,
  // rates are paid for 0.05 s.
  float left = std::min(dt, std::max(duration - time_, 0.0f));
  for (size_t li = 0; li < layers.size(); ++li) {
    if (layers[li].rate <= 0.0f) continue;
    // Layers may have been added by code since Play(), so the list of fractions grows to match.
    if (carry_.size() < layers.size()) carry_.resize(layers.size(), 0.0f);
    // Whole particles are spawned and the fraction is kept. A rate of 12 at 60 frames a second
    // owes 0.2 a frame, about one particle every fifth frame; without the carry it would round
    // down to none.
    carry_[li] += layers[li].rate * left;
    int n = static_cast<int>(carry_[li]);
    carry_[li] -= static_cast<float>(n);
    spawn(static_cast<int>(li), n);
  }
  time_ += dt;
  if (time_ >= duration) {
    if (loop) {
      // The overshoot carries into the next round, so loops do not drift: time 1.25 with duration
      // 1 restarts at 0.25. The floor keeps fmod from a zero divisor.
      time_ = std::fmod(time_ - duration, std::max(duration, 1e-3f));
      for (size_t i = 0; i < layers.size(); ++i) spawn(static_cast<int>(i), layers[i].burst);
    } else {
      emitting_ = false;
    }
  }
}

void ParticleEmitter::update() { simulate(engine().time().deltaTime()); }

void ParticleEmitter::onEnable() { renderSystem(world()).add(this); }
void ParticleEmitter::onDisable() {
  if (auto* rs = world().findSystem<RenderSystem>()) rs->remove(this);
}

}  // namespace zv
