// What one frame costs: a scene of 1,000 objects with 3 behaviours each, the
// scheduler holding 10,000 delayed calls, and the game's heaviest missions
// played through by the bot; and what opening the gameplay scene costs. Run a Release-ish build:
//   build/zv_bench_frame_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "menus/levels_handler.hpp"
#include "platform/app/app.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"
#include "scenes/install_game.hpp"
#include "support/quiet_engine.hpp"

namespace {

// Small per-frame work of the kind the game's behaviours do: read time, move
// a little, test a flag.
class Spinner : public zv::Component {
  ZV_COMPONENT(Spinner)
 public:
  float angle = 0.0f;
  void update() override { angle += 90.0f * engine().time().deltaTime(); }
};

class FrameCounter : public zv::Component {
  ZV_COMPONENT(FrameCounter)
 public:
  int frames = 0;
  bool once = false;
  void update() override {
    if (++frames > 100 && !once) once = true;
  }
};

class Mover : public zv::Component {
  ZV_COMPONENT(Mover)
 public:
  void update() override {
    zv::Transform& t = transform();
    t.setPosition(t.position() + zv::Vec3(0.0f, 0.0f, 0.1f * engine().time().deltaTime()));
  }
};

class Alarm : public zv::Component {
  ZV_COMPONENT(Alarm)
 public:
  int rings = 0;
  void Ring() { ++rings; }
  // Re-arms itself, so a steady share of the calls comes due every frame.
  void Rearm() { invoke("Rearm", 1.0f); }
};

}  // namespace

ZV_REGISTER(Spinner) {}
ZV_REGISTER(FrameCounter) {}
ZV_REGISTER(Mover) {}
ZV_REGISTER(Alarm) {
  b.op("Ring", &Alarm::Ring);
  b.op("Rearm", &Alarm::Rearm);
}

namespace {

void BM_EmptyFrame(benchmark::State& state) {
  zv::Engine e(zvtest::quietOptions());
  e.step(1.0f / 60.0f);
  for (auto _ : state) e.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithObjects(benchmark::State& state) {
  zv::Engine e(zvtest::quietOptions());
  const int objects = static_cast<int>(state.range(0));
  for (int i = 0; i < objects; ++i) {
    zv::GameObject& g = e.world().create("obj" + std::to_string(i));
    g.addComponent<Spinner>();
    g.addComponent<FrameCounter>();
    g.addComponent<Mover>();
  }
  e.step(1.0f / 60.0f);  // start calls out of the way
  for (auto _ : state) e.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());  // frames
  state.counters["components"] = static_cast<double>(e.world().componentCount());
}
BENCHMARK(BM_FrameWithObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 10,000 calls waiting far in the future: what merely holding them costs.
// Each call needs its own component (a second ask on the same one folds), so
// the run with the second argument 0 has the same components and no calls:
// the difference is the scheduler's share.
void BM_FrameWithPendingCalls(benchmark::State& state) {
  zv::Engine e(zvtest::quietOptions());
  const int calls = static_cast<int>(state.range(0));
  const bool armed = state.range(1) != 0;
  std::vector<Alarm*> alarms;
  for (int i = 0; i < calls; ++i) alarms.push_back(&e.world().create("alarm" + std::to_string(i)).addComponent<Alarm>());
  // Armed after every object is made, so both runs lay their objects out alike.
  if (armed)
    for (int i = 0; i < calls; ++i) alarms[static_cast<size_t>(i)]->invoke("Ring", 10000.0f + static_cast<float>(i));
  e.step(1.0f / 60.0f);
  for (auto _ : state) e.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
  state.counters["pending"] = static_cast<double>(e.scheduler().pendingCalls());
}
BENCHMARK(BM_FrameWithPendingCalls)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

// 10,000 calls that re-arm for one second later: about 1/60 of them come due
// and are scheduled again every frame.
void BM_FrameWithRearmingCalls(benchmark::State& state) {
  zv::Engine e(zvtest::quietOptions());
  const int calls = static_cast<int>(state.range(0));
  std::vector<Alarm*> alarms;
  for (int i = 0; i < calls; ++i) alarms.push_back(&e.world().create("alarm" + std::to_string(i)).addComponent<Alarm>());
  for (int i = 0; i < calls; ++i)
    alarms[static_cast<size_t>(i)]->invoke("Rearm", static_cast<float>(i) / static_cast<float>(calls));
  e.step(1.0f / 60.0f);
  for (auto _ : state) e.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
  state.counters["pending"] = static_cast<double>(e.scheduler().pendingCalls());
}
BENCHMARK(BM_FrameWithRearmingCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One committed save of a few changed keys in a store the size of the game's
// (about 40 keys): the price of each write-behind flush, sync to disk included.
void BM_PrefsSave(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("zv_frame_bench_prefs-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  zv::Prefs p;
  p.open(dir / "prefs.sqlite");
  for (int i = 0; i < 40; ++i) p.setInt("key" + std::to_string(i), i);
  p.save();
  int n = 0;
  for (auto _ : state) {
    p.setInt("Coins", ++n);
    p.setInt("Score", n * 10);
    p.setString("lastSavedDate1", std::to_string(n));
    p.save();
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A data directory kept for the whole run, so the navigation cache is baked
// once and every later load finds it warm, as a player's second run does.
struct BenchDataDir {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zv_frame_bench_data-" + std::to_string(getpid()));
  BenchDataDir() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~BenchDataDir() { std::filesystem::remove_all(dir); }
};
const std::filesystem::path& benchDataDir() {
  static const BenchDataDir d;
  return d.dir;
}

std::unique_ptr<zv::Engine> gameEngine(int mission, uint64_t seed) {
  installGame(zv::SceneRegistry::get(), zv::appHooks());
  zv::resetAllStatics();
  auto e = std::make_unique<zv::Engine>(zvtest::quietOptions({.dataDir = benchDataDir(), .seed = seed}));
  LevelsHandler::lvl = mission;
  return e;
}

// One whole mission as the bot wins it headless (seed 1): the mean cost of
// a frame over the run, intro and briefing included. The time is the
// simulation only; opening the scene is measured below.
void BM_MissionFrame(benchmark::State& state) {
  const int mission = static_cast<int>(state.range(0));
  long frames = 0;
  for (auto _ : state) {
    auto e = gameEngine(mission, 1);
    e->scenes().loadNow("Gameplay");
    zv::appHooks().startAutoplay(*e, "");
    long n = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (!e->quitRequested() && n < 200000) {
      e->step(1.0f / 60.0f);
      ++n;
    }
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / static_cast<double>(n));
    frames = n;
    e.reset();
    zv::resetAllStatics();
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_MissionFrame)->Arg(2)->Arg(7)->Arg(8)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);

// Opening the gameplay scene with warm caches, up to the end of its first
// frame.
void BM_GameplayLoad(benchmark::State& state) {
  { auto warm = gameEngine(8, 1); warm->scenes().loadNow("Gameplay"); warm->step(1.0f / 60.0f); }
  for (auto _ : state) {
    auto e = gameEngine(8, 1);
    const auto t0 = std::chrono::steady_clock::now();
    e->scenes().loadNow("Gameplay");
    e->step(1.0f / 60.0f);
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    e.reset();
  }
  zv::resetAllStatics();
}
BENCHMARK(BM_GameplayLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
