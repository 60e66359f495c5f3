// Ray casts against a city of 3,000 boxes and 50 capsules: through our physics
// layer (filters, hit records) and as plain Bullet calls on the very same
// Bullet world, for the nearest hit and for all hits.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/game_layers.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/random/random.hpp"

#include "bench_city.hpp"
#include "raw_floor.hpp"
#include "support/quiet_engine.hpp"

namespace {

struct Ray {
  zv::Vec3 origin, dir;
};

constexpr float kRayLength = 300.0f;

struct City {
  std::unique_ptr<zv::Engine> engine;
  std::vector<Ray> rays;

  City() {
    engine = std::make_unique<zv::Engine>(zvtest::quietOptions());
    zv::World& w = engine->world();
    zv::Random rnd(11);
    {
      zv::World::BuildScope scope(w);
      // 60 x 50 buildings on a 20-unit grid, some on layers a shot ignores.
      bench::buildCityBlocks(w, rnd, [](zv::GameObject& g, int i) {
        if (i % 7 == 0) g.setLayer(layer::ShotThrough2);
      });
      for (int i = 0; i < 50; ++i) {
        auto& g = w.create("person");
        g.transform().setPosition({rnd.range(-600.0f, 600.0f), 0.9f, rnd.range(-500.0f, 500.0f)});
        auto& c = g.addComponent<zv::CapsuleCollider>();
        c.setRadius(0.3f);
        c.setHeight(1.8f);
        c.setIsTrigger(i % 2 == 0);
      }
    }
    engine->step(0.02f);
    for (int i = 0; i < 4096; ++i) {
      zv::Vec3 o{rnd.range(-600.0f, 600.0f), rnd.range(1.0f, 30.0f), rnd.range(-500.0f, 500.0f)};
      zv::Vec3 d = zv::normalized({rnd.range(-1.0f, 1.0f), rnd.range(-0.3f, 0.1f), rnd.range(-1.0f, 1.0f)});
      rays.push_back({o, d});
    }
  }
  zv::PhysicsWorld& physics() { return engine->world().system<zv::PhysicsWorld>(); }
};

City& city() {
  static City c;
  return c;
}

constexpr int kShotMask = layer::BulletRays;

// range(0): the layer mask; 0 stands for every layer, the same question the
// raw Bullet call answers.
void BM_RaycastOurs(benchmark::State& state) {
  City& c = city();
  zv::PhysicsWorld& pw = c.physics();
  const int mask = state.range(0) ? kShotMask : zv::layers::kAll;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = c.rays[i++ & 4095];
    zv::RaycastHit hit;
    hits += pw.raycast(r.origin, r.dir, hit, kRayLength, mask);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit%"] = 100.0 * hits / std::max<size_t>(1, state.iterations());
}
BENCHMARK(BM_RaycastOurs)->Arg(0)->Arg(1);

// The same rays asked of Bullet directly. Bullet knows no layers, so this
// call sees every box; ours also skips the shot's masked layers.
void BM_RaycastRawBullet(benchmark::State& state) {
  City& c = city();
  btDiscreteDynamicsWorld& dyn = c.physics().bulletWorld();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = c.rays[i++ & 4095];
    btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    btVector3 to = from + btVector3(r.dir.x, r.dir.y, r.dir.z) * kRayLength;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    dyn.rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit%"] = 100.0 * hits / std::max<size_t>(1, state.iterations());
}
BENCHMARK(BM_RaycastRawBullet);

void BM_RaycastAllOurs(benchmark::State& state) {
  City& c = city();
  zv::PhysicsWorld& pw = c.physics();
  const int mask = state.range(0) ? kShotMask : zv::layers::kAll;
  std::vector<zv::RaycastHit> out;
  size_t i = 0;
  for (auto _ : state) {
    const Ray& r = c.rays[i++ & 4095];
    pw.raycastAll(r.origin, r.dir, out, kRayLength, mask);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastAllOurs)->Arg(0)->Arg(1);

void BM_RaycastAllRawBullet(benchmark::State& state) {
  City& c = city();
  btDiscreteDynamicsWorld& dyn = c.physics().bulletWorld();
  size_t i = 0;
  for (auto _ : state) {
    const Ray& r = c.rays[i++ & 4095];
    btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    btVector3 to = from + btVector3(r.dir.x, r.dir.y, r.dir.z) * kRayLength;
    btCollisionWorld::AllHitsRayResultCallback cb(from, to);
    dyn.rayTest(from, to, cb);
    benchmark::DoNotOptimize(cb.m_hitPointWorld.size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastAllRawBullet);

// One physics step of the city with nothing moving: the cost every frame pays
// for noticing moved colliders.
void BM_StepIdleCity(benchmark::State& state) {
  City& c = city();
  for (auto _ : state) c.engine->step(0.02f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepIdleCity);

// Ours and the raw floor side by side: the same idle step asked of a Bullet
// world holding only the city's shapes.
void BM_StepIdleCityVsRaw(benchmark::State& state) {
  City& c = city();
  bench::RawPhysics raw(c.engine->world());
  bench::Split split;
  for (auto _ : state)
    split.once(state, [&] { c.engine->step(0.02f); }, [&] { raw.follow(); }, [&] { raw.step(0.02f); });
  split.report(state);
}
BENCHMARK(BM_StepIdleCityVsRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A square of walking figures built like the game's people: a trigger on the
// root, sixteen solid limbs nested below it that code moves every step (figure
// parts, as the game's people have them), all of it inside an alarm volume and
// on the ground.
struct WalkingSquare {
  zv::Engine engine{zvtest::quietOptions()};
  std::vector<zv::GameObject*> roots, swinging;
  std::vector<zv::Vec3> heading;
  float half = 0;
  int frame = 0;

  explicit WalkingSquare(int count) {
    zv::World& w = engine.world();
    zv::Random rnd(5);
    half = 4.0f * std::sqrt(static_cast<float>(count));
    zv::World::BuildScope scope(w);
    auto& ground = w.create("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<zv::BoxCollider>().setSize({half * 2 + 10, 1, half * 2 + 10});
    auto& alarm = w.create("alarm");
    auto& volume = alarm.addComponent<zv::SphereCollider>();
    volume.setIsTrigger(true);
    volume.setRadius(half * 1.5f);
    for (int i = 0; i < count; ++i) {
      auto& root = w.create("person");
      root.transform().setPosition({rnd.range(-half, half), 0, rnd.range(-half, half)});
      auto& t = root.addComponent<zv::CapsuleCollider>();
      t.setIsTrigger(true);
      t.setRadius(0.3f);
      t.setHeight(1.8f);
      t.setCenter({0, 0.9f, 0});
      roots.push_back(&root);
      // Hips, a spine of two, head, two arms of three and two legs of three.
      auto limb = [&](zv::GameObject& parent, const zv::Vec3& local, bool box) -> zv::GameObject& {
        auto& g = w.create("limb", &parent);
        g.transform().setLocalPosition(local);
        if (box) {
          g.addComponent<zv::BoxCollider>().setSize({0.3f, 0.2f, 0.2f});
        } else {
          auto& c = g.addComponent<zv::CapsuleCollider>();
          c.setRadius(0.07f);
          c.setHeight(0.4f);
          c.setCenter({0, -0.2f, 0});
        }
        g.getComponent<zv::Collider>()->figurePart = true;
        return g;
      };
      auto& hips = limb(root, {0, 0.95f, 0}, true);
      auto& chest = limb(limb(hips, {0, 0.25f, 0}, true), {0, 0.25f, 0}, false);
      limb(chest, {0, 0.25f, 0}, false);
      for (float side : {-1.0f, 1.0f}) {
        auto& arm = limb(chest, {0.22f * side, 0.2f, 0}, false);
        limb(limb(arm, {0, -0.3f, 0}, false), {0, -0.28f, 0}, false);
        auto& leg = limb(hips, {0.1f * side, -0.05f, 0}, false);
        limb(limb(leg, {0, -0.42f, 0}, false), {0, -0.42f, 0.05f}, true);
        swinging.push_back(&arm);
        swinging.push_back(&leg);
      }
    }
    for (size_t i = 0; i < roots.size(); ++i)
      heading.push_back(zv::normalized({rnd.range(-1.0f, 1.0f), 0, rnd.range(-1.0f, 1.0f)}));
  }

  // Everyone a step further, arms and legs swung, then the physics step.
  void walk() {
    ++frame;
    for (size_t i = 0; i < roots.size(); ++i) {
      zv::Vec3 p = roots[i]->transform().position() + heading[i] * 0.028f;
      if (std::abs(p.x) > half || std::abs(p.z) > half) heading[i] = -heading[i];
      roots[i]->transform().setPosition(p);
    }
    const float swing = 25.0f * std::sin(0.35f * static_cast<float>(frame));
    for (size_t i = 0; i < swinging.size(); ++i)
      swinging[i]->transform().setLocalEulerAngles({i % 2 ? swing : -swing, 0, 0});
    engine.step(0.02f);
  }
};

// range(0): figures.
void BM_StepWalkingFigures(benchmark::State& state) {
  WalkingSquare sq(static_cast<int>(state.range(0)));
  for (int i = 0; i < 10; ++i) sq.walk();
  for (auto _ : state) sq.walk();
  state.counters["colliders"] = static_cast<double>(sq.engine.world().system<zv::PhysicsWorld>().colliderCount());
}
BENCHMARK(BM_StepWalkingFigures)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same square against the raw floor: the figures' colliders as plain
// Bullet objects, moved to the poses ours took and stepped. Our side counts
// the walkers' transform writes too, as the game's frame does.
void BM_StepWalkingFiguresVsRaw(benchmark::State& state) {
  WalkingSquare sq(static_cast<int>(state.range(0)));
  for (int i = 0; i < 10; ++i) sq.walk();
  bench::RawPhysics raw(sq.engine.world());
  raw.follow();
  raw.step(0.02f);
  bench::Split split;
  for (auto _ : state) split.once(state, [&] { sq.walk(); }, [&] { raw.follow(); }, [&] { raw.step(0.02f); });
  split.report(state);
}
BENCHMARK(BM_StepWalkingFiguresVsRaw)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
