// The heaviest missions (2, 7 and 8) played headless by the bot from the
// gameplay scene's first frame to its result: our mean frame beside the raw
// floor of the same scene each frame (a Detour crowd update of the same
// walkers and as many raw Bullet steps of the same shapes as our frame took).
// Spawned and destroyed objects (bullets, ragdolls, cars) make the raw world
// start afresh from the scene, outside the timed part.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "menus/levels_handler.hpp"
#include "platform/app/app.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"
#include "scenes/install_game.hpp"

#include "raw_floor.hpp"
#include "support/quiet_engine.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMostFrames = 90 * 60;  // a run that has not won by then is cut off

// range(0): the mission.
void BM_MissionFrameVsRaw(benchmark::State& state) {
  static const bool installed = [] {
    installGame(zv::SceneRegistry::get(), zv::appHooks());
    return true;
  }();
  (void)installed;
  bench::Split split;
  long frames = 0;
  bool won = false;
  for (auto _ : state) {
    zv::resetAllStatics();
    auto engine = std::make_unique<zv::Engine>(zvtest::quietOptions({.seed = 1}));
    LevelsHandler::lvl = static_cast<int>(state.range(0));
    if (!engine->scenes().loadNow("Gameplay")) {
      state.SkipWithError("the gameplay scene did not load");
      return;
    }
    AutoplayBot& bot = startAutoplayBot(*engine, BotPlan::Win);
    bot.quitAtResult = false;
    zv::World* w = &engine->world();
    auto raw = std::make_unique<bench::RawPhysics>(*w);
    auto crowd = std::make_unique<bench::RawCrowd>(w->system<zv::NavWorld>());
    const float step = engine->time().fixedDeltaTime();
    const double before = split.ours + split.raw;
    for (int f = 0; f < kMostFrames && !bot.finished; ++f) {
      const double stepsFrom = engine->time().fixedTime();
      split.time(
          [&] { engine->step(kFrame); },
          [&] {
            if (&engine->world() != w) {  // a scene load: follow the new one
              w = &engine->world();
              raw = std::make_unique<bench::RawPhysics>(*w);
              crowd = std::make_unique<bench::RawCrowd>(w->system<zv::NavWorld>());
            }
            raw->follow(true);
            crowd->follow();
          },
          [&] {
            crowd->update(kFrame);
            const long steps = std::lround((engine->time().fixedTime() - stepsFrom) / step);
            for (long i = 0; i < steps; ++i) raw->step(step);
          });
      ++frames;
    }
    won = bot.won;
    state.SetIterationTime((split.ours + split.raw - before) * 1e-6);
    raw.reset();
    crowd.reset();
    engine.reset();
    zv::resetAllStatics();
  }
  split.report(state);
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["won"] = won;
}
BENCHMARK(BM_MissionFrameVsRaw)
    ->Arg(2)
    ->Arg(7)
    ->Arg(8)
    ->ArgName("mission")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
