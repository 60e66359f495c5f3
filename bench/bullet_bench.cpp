// One rifle bullet's whole flight in a city of 3,000 boxes with 50 people:
// fired through our rifle code (the bullet template, its start, every
// physics step of its flight with the hit passes and look-aheads, the
// engine's frame around it) until it has finished, against a bare loop of
// the same ray casts asked of Bullet directly on the very same world.
// The ratio of the two is the price of the rifle code over the casts it
// needs; an idle frame is measured too, so the frame's own share can be
// taken out.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "assets/humanoid.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/random/random.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/damage_manager.hpp"
#include "rifle/hit_base.hpp"
#include "scenes/player_rig.hpp"

#include "bench_city.hpp"
#include "raw_floor.hpp"
#include "support/game_templates.hpp"
#include "support/quiet_engine.hpp"

namespace {

struct Shot {
  zv::Vec3 from, dir;
};

constexpr float kStep = 0.02f;

struct City {
  std::unique_ptr<zv::Engine> engine;
  std::vector<Shot> shots;

  City() {
    engine = std::make_unique<zv::Engine>(zvtest::quietOptions({.frameTime = kStep}));
    zv::World& w = engine->world();
    zv::Random rnd(11);
    {
      zv::World::BuildScope scope(w);
      bench::buildCityBlocks(w, rnd, [](zv::GameObject& g, int) { g.setTag("scene"); });
      // People with a collider and a hit component on every part, standing
      // in the streets between the blocks.
      for (int i = 0; i < 50; ++i) {
        zv::HumanoidLook look;
        zv::GameObject& p = zv::buildHumanoid(w, look, zv::HumanoidPlayer::None);
        p.transform().setPosition({(rnd.range(0, 60)) * 20.0f - 590.0f, 0.0f, rnd.range(0, 50) * 20.0f - 490.0f});
        p.addComponent<DamageManager>().hp = 1 << 30;
        for (zv::Collider* c : zv::addPartColliders(*p.getComponent<zv::Humanoid>()))
          c->gameObject().addComponent<Hit_Normal>().RootObject = &p;
      }
    }
    engine->step(kStep);
    // Shots from above the roofs, falling gently into the blocks.
    for (int i = 0; i < 64; ++i) {
      zv::Vec3 from{rnd.range(-500.0f, 500.0f), 45.0f, rnd.range(-400.0f, 400.0f)};
      zv::Vec3 dir = zv::normalized({rnd.range(-1.0f, 1.0f), rnd.range(-0.25f, -0.05f), rnd.range(-1.0f, 1.0f)});
      shots.push_back({from, dir});
    }
  }
  zv::PhysicsWorld& physics() { return engine->world().system<zv::PhysicsWorld>(); }
};

City& city() {
  static City c;
  return c;
}

// One bullet from the rifle's template, stepped a physics step a frame until
// its hit passes are over; the steps it took.
size_t flyOurs(zv::Engine& engine, const zv::PrefabRef& bullet, const Shot& s) {
  zv::World& w = engine.world();
  zv::GameObject* g = w.instantiate(bullet, s.from, zv::lookRotation(s.dir));
  zv::Ref<zv::GameObject> ref = g;
  AS_Bullet* b = g->getComponent<AS_Bullet>();
  size_t steps = 0;
  while (ref && !b->finished()) {
    engine.step(kStep);
    ++steps;
  }
  if (ref) w.destroyImmediate(*ref);
  return steps;
}

// Through the rifle code: the rifle's bullet template, stepped frame by frame
// (one physics step each) until its hit passes are over.
void BM_BulletFlightOurs(benchmark::State& state) {
  City& c = city();
  zv::World& w = c.engine->world();
  const zv::PrefabRef bullet = bulletPrefab(0);
  size_t i = 0, steps = 0;
  for (auto _ : state) {
    steps += flyOurs(*c.engine, bullet, c.shots[i++ & 63]);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["steps/shot"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BulletFlightOurs)->Unit(benchmark::kMicrosecond);

// The same casts as plain Bullet calls: the first ray, the long look-ahead,
// then per physics step the ray over the stretch just flown and the short
// look-ahead, until a flight ray meets something.
void BM_BulletFlightRawBullet(benchmark::State& state) {
  City& c = city();
  btDiscreteDynamicsWorld& dyn = c.physics().bulletWorld();
  const float speed = 790.0f, life = 3.0f;
  auto cast = [&](const zv::Vec3& o, const zv::Vec3& d, float len) {
    btVector3 from(o.x, o.y, o.z);
    btVector3 to = from + btVector3(d.x, d.y, d.z) * len;
    btCollisionWorld::AllHitsRayResultCallback cb(from, to);
    dyn.rayTest(from, to, cb);
    return cb.m_collisionObjects.size() > 0;
  };
  size_t i = 0, steps = 0;
  for (auto _ : state) {
    const Shot& s = c.shots[i++ & 63];
    bool hit = cast(s.from, s.dir, 20.0f);
    if (!hit) cast(s.from, s.dir, 2000.0f);
    zv::Vec3 pos = s.from;
    float flown = 2.0f;  // the first step's ray is the two-unit minimum
    for (int k = 0; !hit && k < static_cast<int>(life / kStep); ++k) {
      hit = cast(pos - s.dir * flown, s.dir, flown);
      if (!hit) cast(pos, s.dir, 40.0f);
      pos += s.dir * (speed * kStep);
      flown = speed * kStep;
      ++steps;
    }
    benchmark::DoNotOptimize(pos);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["steps/shot"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BulletFlightRawBullet)->Unit(benchmark::kMicrosecond);

// Both flights side by side in one run: ours as above, and the raw floor:
// the same casts, and for each physics step of the flight a raw Bullet step
// of the same scene (the city's and the people's shapes as plain Bullet
// objects) with a fast sphere flying the bullet's line.
void BM_BulletFlightVsRaw(benchmark::State& state) {
  City& c = city();
  zv::World& w = c.engine->world();
  const zv::PrefabRef bullet = bulletPrefab(0);
  bench::RawPhysics raw(w);
  btDiscreteDynamicsWorld& rawDyn = raw.dyn();
  const float speed = 790.0f, life = 3.0f;
  auto cast = [&](const zv::Vec3& o, const zv::Vec3& d, float len) {
    btVector3 from(o.x, o.y, o.z);
    btVector3 to = from + btVector3(d.x, d.y, d.z) * len;
    btCollisionWorld::AllHitsRayResultCallback cb(from, to);
    rawDyn.rayTest(from, to, cb);
    return cb.m_collisionObjects.size() > 0;
  };
  btSphereShape ball(0.02f);
  bench::Split split;
  size_t i = 0, steps = 0;
  for (auto _ : state) {
    const Shot& s = c.shots[i++ & 63];
    auto ours = [&] { steps += flyOurs(*c.engine, bullet, s); };
    auto flyRaw = [&] {
      btRigidBody::btRigidBodyConstructionInfo info(0.01f, nullptr, &ball);
      info.m_startWorldTransform.setOrigin(btVector3(s.from.x, s.from.y, s.from.z));
      btRigidBody body(info);
      body.setLinearVelocity(btVector3(s.dir.x, s.dir.y, s.dir.z) * speed);
      body.setCcdMotionThreshold(0.01f);
      body.setCcdSweptSphereRadius(0.01f);
      rawDyn.addRigidBody(&body);
      bool hit = cast(s.from, s.dir, 20.0f);
      if (!hit) cast(s.from, s.dir, 2000.0f);
      zv::Vec3 pos = s.from;
      float flown = 2.0f;
      for (int k = 0; !hit && k < static_cast<int>(life / kStep); ++k) {
        raw.step(kStep);
        hit = cast(pos - s.dir * flown, s.dir, flown);
        if (!hit) cast(pos, s.dir, 40.0f);
        pos += s.dir * (speed * kStep);
        flown = speed * kStep;
      }
      rawDyn.removeRigidBody(&body);
    };
    split.once(state, ours, [&] { raw.follow(); }, flyRaw);
  }
  split.report(state);
  state.counters["steps/shot"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BulletFlightVsRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The bullet's body alone (the rifle's own bullet with its rifle behaviour
// switched off: collider, continuous body and streak) for as many frames as
// a flight above takes: what the physics and the frame cost before any ray
// of ours is cast.
void BM_BulletBodyOnly(benchmark::State& state) {
  City& c = city();
  zv::World& w = c.engine->world();
  size_t i = 0;
  const int frames = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const Shot& s = c.shots[i++ & 63];
    zv::GameObject* g = &zvtest::heldBullet(w, s.from, s.dir).gameObject();
    g->getComponent<zv::Rigidbody>()->setVelocity(s.dir * 790.0f);
    for (int k = 0; k < frames; ++k) c.engine->step(kStep);
    w.destroyImmediate(*g);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BulletBodyOnly)->Arg(10)->Unit(benchmark::kMicrosecond);

// One frame of the same city with no bullet in it: the frame's own share of
// every step of the flight above.
void BM_IdleCityFrame(benchmark::State& state) {
  City& c = city();
  for (auto _ : state) c.engine->step(kStep);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleCityFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
