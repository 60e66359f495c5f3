// The crowd square against its raw floor, at 50 to 2,000 bystanders, with
// and without the body-part colliders: our whole headless frame (physics with
// every person's triggers, the walkers' steps, the crowd's move, the bones)
// beside a Detour crowd update of the same walkers and a Bullet step of the
// same shapes. And the square's teardown at the same sizes, beside letting
// go of the raw Bullet world and Detour crowd that hold the same.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/nav/nav_world.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/physics.hpp"
#include "scenes/crowd_scene.hpp"

#include "raw_floor.hpp"
#include "support/quiet_engine.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<zv::Engine> crowdSquare(int bystanders, bool parts) {
  zv::resetAllStatics();
  auto engine = std::make_unique<zv::Engine>(zvtest::quietOptions());
  CrowdSceneSettings s;
  s.bystanders = bystanders;
  s.partColliders = parts;
  buildCrowdScene(engine->world(), s);
  // Past the start-up: paths found, everyone under way.
  engine->runFrames(120);
  return engine;
}

// Physics steps the frame took, for the raw world to take as many.
struct StepClock {
  float owed = 0;
  int due(float frame, float step) {
    owed += frame;
    int n = 0;
    while (owed >= step) {
      owed -= step;
      ++n;
    }
    return n;
  }
};

// range(0): bystanders; range(1): body-part colliders on (1) or off (0).
void BM_CrowdFrameVsRaw(benchmark::State& state) {
  auto engine = crowdSquare(static_cast<int>(state.range(0)), state.range(1) != 0);
  zv::World& w = engine->world();
  bench::RawPhysics raw(w);
  bench::RawCrowd crowd(w.system<zv::NavWorld>());
  raw.follow();
  StepClock clock;
  const float step = engine->time().fixedDeltaTime();
  bench::Split split;
  for (auto _ : state) {
    const int steps = clock.due(kFrame, step);
    split.once(
        state, [&] { engine->step(kFrame); }, [&] { raw.follow(); },
        [&] {
          crowd.update(kFrame);
          for (int i = 0; i < steps; ++i) raw.step(step);
        });
  }
  split.report(state);
  state.counters["walkers"] = static_cast<double>(w.system<zv::NavWorld>().agentCount());
  state.counters["colliders"] = static_cast<double>(raw.objectCount());
  engine.reset();
  zv::resetAllStatics();
}
BENCHMARK(BM_CrowdFrameVsRaw)
    ->ArgsProduct({{50, 200, 500, 1000, 2000}, {1, 0}})
    ->ArgNames({"bystanders", "parts"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The time to let the whole square go (the engine and its world, as a scene
// change does), beside the raw Bullet world and Detour crowd of the same.
void BM_CrowdTeardownVsRaw(benchmark::State& state) {
  bench::Split split;
  for (auto _ : state) {
    auto engine = crowdSquare(static_cast<int>(state.range(0)), true);
    auto raw = std::make_unique<bench::RawPhysics>(engine->world());
    auto crowd = std::make_unique<bench::RawCrowd>(engine->world().system<zv::NavWorld>());
    raw->follow();
    raw->step(engine->time().fixedDeltaTime());
    crowd->update(kFrame);
    split.once(
        state, [&] { engine.reset(); }, [] {},
        [&] {
          raw.reset();
          crowd.reset();
        });
    zv::resetAllStatics();
  }
  split.report(state);
}
BENCHMARK(BM_CrowdTeardownVsRaw)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->ArgName("bystanders")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
