/*
 * Steps particle emitters in a headless engine at 1/60 s a frame and checks their counts, motion,
 * colour and randomness. The fixture builds each emitter inside a build scope, so it wakes fully
 * configured, and the tests then run frames and read its live particles. Burst sizes are summed
 * from the preset's own layers and follow a retuned preset, while lifetimes and thresholds are
 * written out here and have to be kept in step by hand.
 */
#include <gtest/gtest.h>

#include "platform/render/particle_emitter.hpp"
#include "render_fixture.hpp"

using rendertest::RenderFixture;
using zv::ParticleEmitter;
using zv::ParticlePreset;

namespace {

class Particles : public RenderFixture {
 protected:
  // The scope closes on return, after the fields are written, so the burst is already out when the
  // caller gets the reference. The world owns the emitter; the reference dies with its object.
  ParticleEmitter& emitter(ParticlePreset preset, bool loop = false, float duration = 1.0f, int seed = 5) {
    zv::World::BuildScope scope(world());
    zv::GameObject& g = world().create("Fx");
    g.transform().setPosition({0, 10, 0});
    auto& e = g.addComponent<ParticleEmitter>();
    e.preset = preset;
    e.loop = loop;
    e.duration = duration;
    e.seed = seed;
    return e;
  }
};

int burstOf(ParticlePreset p) {
  int n = 0;
  for (auto& l : ParticleEmitter::presetLayers(p)) n += l.burst;
  return n;
}

}  // namespace

TEST_F(Particles, EveryPresetBurstsAndDiesOut) {
  // longestLife is in seconds and sets how long to wait: with a duration of 1 s, Explosion runs (1
  // + 4.5) * 60 + 3 = 333 frames.
  struct Case { ParticlePreset p; float longestLife; };
  const Case cases[] = {{ParticlePreset::Explosion, 4.5f}, {ParticlePreset::MuzzleFlash, 1.0f},
                        {ParticlePreset::Sparks, 0.7f}, {ParticlePreset::ImpactDust, 1.4f},
                        {ParticlePreset::HitPuff, 0.6f}};
  for (const Case& c : cases) {
    auto& e = emitter(c.p);
    ASSERT_GT(burstOf(c.p), 0);
    EXPECT_EQ(e.particleCount(), burstOf(c.p)) << static_cast<int>(c.p);  // burst on waking
    EXPECT_TRUE(e.isAlive());
    // Emission stops with the duration; the last particle is gone one life later.
    frames(static_cast<int>((e.duration + c.longestLife) * 60.0f) + 3);
    EXPECT_EQ(e.particleCount(), 0) << static_cast<int>(c.p);
    EXPECT_FALSE(e.isAlive());
    world().destroyImmediate(e.gameObject());
  }
}

TEST_F(Particles, FollowGameTimeNotFrames) {
  auto& e = emitter(ParticlePreset::Sparks);
  int start = e.particleCount();
  engine->time().setTimeScale(0.0f);
  frames(120);
  EXPECT_EQ(e.particleCount(), start);  // frozen with the game
  zv::Vec3 before = e.particles().front().position;
  frames(1);
  EXPECT_EQ(e.particles().front().position, before);
  engine->time().setTimeScale(1.0f);
  // One second of game time, longer than the 0.7 s a spark may live.
  frames(60);
  EXPECT_EQ(e.particleCount(), 0);
}

TEST_F(Particles, SparksFlyOutAndFall) {
  auto& e = emitter(ParticlePreset::Sparks);
  auto meanVy = [&] {
    float sum = 0.0f;
    for (const zv::Particle& p : e.particles()) sum += p.velocity.y;
    return sum / static_cast<float>(e.particleCount());
  };
  frames(1);
  float early = meanVy();
  frames(11);
  // meanVy() divides by the count, so the test has to end here if no spark is left after 12 frames
  // (0.2 s).
  ASSERT_GT(e.particleCount(), 0);
  EXPECT_LT(meanVy(), early - 1.0f);  // gravity pulls them down
  float farthest = 0.0f;
  for (const zv::Particle& p : e.particles())
    farthest = std::max(farthest, zv::distance(p.position, zv::Vec3(0, 10, 0)));
  EXPECT_GT(farthest, 0.5f);
  // Colour runs towards the end colour and fades.
  const auto& layer = e.layers.front();
  for (const zv::Particle& p : e.particles()) EXPECT_LT(p.colorNow.w, layer.colorStart.w);
}

TEST_F(Particles, LoopingRepeatsStopEndsAndClearEmpties) {
  auto& e = emitter(ParticlePreset::HitPuff, true, 0.5f);
  int burst = burstOf(ParticlePreset::HitPuff);
  // 29 frames are 0.483 s, short of the 0.5 s duration; two more make 0.517 s and cross it.
  frames(29);  // just before the repeat
  int before = e.particleCount();
  frames(2);
  EXPECT_GE(e.particleCount(), burst);
  EXPECT_GT(e.particleCount(), before - burst);
  e.Stop();
  EXPECT_FALSE(e.isEmitting());
  frames(60);
  EXPECT_EQ(e.particleCount(), 0);
  e.Play();
  EXPECT_EQ(e.particleCount(), burst);
  e.Clear();
  EXPECT_EQ(e.particleCount(), 0);
  EXPECT_TRUE(e.isEmitting());
}

TEST_F(Particles, RateEmitsOverTheDurationAndRespectsTheCap) {
  auto& e = emitter(ParticlePreset::None, false, 1.0f);
  zv::ParticleLayer l;
  l.rate = 120.0f;
  // Nothing dies within the 1.5 s of this test, so the count equals the number emitted.
  l.lifetimeMin = l.lifetimeMax = 10.0f;
  l.maxParticles = 1000;
  e.layers = {l};
  e.Play();
  // 0.5 s at 120 a second gives 60; the tolerance of 2 allows for rounding at frame edges.
  frames(30);
  EXPECT_NEAR(e.particleCount(), 60, 2);
  frames(60);
  EXPECT_NEAR(e.particleCount(), 120, 2);  // the duration is over
  // About 120 are alive, so asking for 50 more would make 170; the cap admits roughly 10.
  e.layers[0].maxParticles = 130;
  e.Emit(50);
  EXPECT_EQ(e.particleCount(), 130);
}

TEST_F(Particles, SameSeedSameParticles) {
  auto& a = emitter(ParticlePreset::Explosion, false, 1.0f, 42);
  auto& b = emitter(ParticlePreset::Explosion, false, 1.0f, 42);
  frames(20);
  ASSERT_EQ(a.particleCount(), b.particleCount());
  for (int i = 0; i < a.particleCount(); ++i)
    ASSERT_EQ(a.particles()[static_cast<size_t>(i)].position, b.particles()[static_cast<size_t>(i)].position);
}

TEST_F(Particles, UnseededEffectsDifferButLeaveTheGamesRandomSourceAlone) {
  // A copy of the generator's state: if waking either emitter drew from the engine's source, the
  // two next() values below would differ.
  zv::Random before = engine->random();
  auto& a = emitter(ParticlePreset::Sparks, false, 1.0f, 0);
  auto& b = emitter(ParticlePreset::Sparks, false, 1.0f, 0);
  EXPECT_EQ(engine->random().next(), before.next());
  frames(3);
  ASSERT_GT(a.particleCount(), 0);
  EXPECT_NE(a.particles().front().position, b.particles().front().position);
}
