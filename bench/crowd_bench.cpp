// Frame cost of the crowd square with 50 to 2,000 bystanders, every
// one on a navigation agent with an animated humanoid, headless: the whole
// frame (physics with every person's triggers, the walkers' steps, the
// crowd's move, the bones). With and without the body-part colliders, which
// are most of what the physics has to move; and once alarmed, with the
// whole crowd running for the escape point.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "actors/audiences_archive.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "scenes/crowd_scene.hpp"
#include "support/quiet_engine.hpp"

namespace {

void runCrowd(benchmark::State& state, bool alarmed) {
  zv::resetAllStatics();
  zv::Engine engine(zvtest::quietOptions());
  CrowdSceneSettings s;
  s.bystanders = static_cast<int>(state.range(0));
  s.partColliders = state.range(1) != 0;
  buildCrowdScene(engine.world(), s);
  // Past the start-up: paths found, everyone under way.
  engine.runFrames(120);
  if (alarmed) {
    if (AudiencesArchive* crowd = AudiencesArchive::instance.get()) crowd->ishit = true;
    engine.runFrames(30);
  }
  for (auto _ : state) engine.step(1.0f / 60.0f);
  state.counters["walkers"] = static_cast<double>(engine.world().system<zv::NavWorld>().agentCount());
  state.counters["components"] = static_cast<double>(engine.world().componentCount());
  zv::resetAllStatics();
}

void BM_CrowdFrame(benchmark::State& state) { runCrowd(state, false); }
void BM_CrowdFrameAlarmed(benchmark::State& state) { runCrowd(state, true); }

// What letting go of the whole square costs (a scene load, the end of a
// run): the crowd built and walking, then the engine and its world dropped.
void BM_CrowdTeardown(benchmark::State& state) {
  for (auto _ : state) {
    zv::resetAllStatics();
    auto engine = std::make_unique<zv::Engine>(zvtest::quietOptions());
    CrowdSceneSettings s;
    s.bystanders = static_cast<int>(state.range(0));
    s.partColliders = state.range(1) != 0;
    buildCrowdScene(engine->world(), s);
    engine->runFrames(30);
    const auto t0 = std::chrono::steady_clock::now();
    engine.reset();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  zv::resetAllStatics();
}

// The square's first frame, where every walker starts (each looks up its
// escape point and its agent): what a crowd costs before it first moves.
void BM_CrowdStart(benchmark::State& state) {
  for (auto _ : state) {
    zv::resetAllStatics();
    auto engine = std::make_unique<zv::Engine>(zvtest::quietOptions());
    CrowdSceneSettings s;
    s.bystanders = static_cast<int>(state.range(0));
    s.partColliders = true;
    buildCrowdScene(engine->world(), s);
    const auto t0 = std::chrono::steady_clock::now();
    engine->runFrames(1);
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    engine.reset();
  }
  zv::resetAllStatics();
}

BENCHMARK(BM_CrowdFrame)
    ->ArgsProduct({{50, 200, 500, 1000, 2000}, {1, 0}})
    ->ArgNames({"bystanders", "parts"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_CrowdFrameAlarmed)
    ->ArgsProduct({{50, 200, 1000}, {1}})
    ->ArgNames({"bystanders", "parts"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_CrowdStart)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->ArgName("bystanders")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_CrowdTeardown)
    ->ArgsProduct({{50, 200, 500, 1000, 2000}, {1, 0}})
    ->ArgNames({"bystanders", "parts"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
