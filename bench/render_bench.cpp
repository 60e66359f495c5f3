// Frame cost of drawing, in a real window: the showcase and its test city of
// 3,000 buildings, with repeated meshes drawn instanced and one by one. Run
// it where there is a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/zv_bench_render_bench
// (ZV_MSAA=0 draws without multisampling).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/app/window.hpp"
#include "platform/object/world.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_manager.hpp"
#include "support/quiet_engine.hpp"

namespace {


struct Rig {
  std::unique_ptr<zv::Window> window;
  std::unique_ptr<zv::Engine> engine;
  std::string why;
};

Rig& rig() {
  static Rig r = [] {
    Rig x;
    auto dir = std::filesystem::temp_directory_path() / ("zv-render-bench-" + std::to_string(getpid()));
    x.window = zv::Window::open(dir, x.why);
    if (!x.window) return x;
    SDL_GL_SetSwapInterval(0);  // measure drawing, not the display's refresh
    x.engine = std::make_unique<zv::Engine>(zvtest::quietOptions(
        {.dataDir = dir, .width = x.window->width(), .height = x.window->height(), .headless = false}));
    x.window->attach(*x.engine);
    return x;
  }();
  return r;
}

void drawScene(benchmark::State& state, const char* scene, bool instancing, bool shadows) {
  Rig& r = rig();
  if (!r.window) {
    state.SkipWithError(("no window: " + r.why).c_str());
    return;
  }
  zv::Engine& e = *r.engine;
  e.scenes().loadNow(scene);
  auto& rs = zv::renderSystem(e.world());
  rs.settings().instancing = instancing;
  rs.settings().shadows = shadows;
  for (int i = 0; i < 5; ++i) e.step(1.0f / 60.0f);  // buffers uploaded, caches warm
  for (auto _ : state) {
    e.step(1.0f / 60.0f);
    glFinish();
  }
  const zv::RenderStats& s = rs.stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["objects_drawn"] = s.objectsDrawn;
  state.counters["objects_culled"] = s.objectsCulled;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  
}

void BM_Showcase(benchmark::State& s) { drawScene(s, "showcase", s.range(0) != 0, s.range(1) != 0); }
void BM_City3000(benchmark::State& s) { drawScene(s, "showcase_city", s.range(0) != 0, s.range(1) != 0); }
// The game's own city from the first mission's firing position.
void BM_GameCity(benchmark::State& s) { drawScene(s, "city", true, s.range(0) != 0); }

}  // namespace

BENCHMARK(BM_Showcase)->ArgNames({"instanced", "shadows"})->Args({1, 1})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_City3000)->ArgNames({"instanced", "shadows"})->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})
    ->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GameCity)->ArgName("shadows")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Rig& r = rig();
  if (r.window) {
    r.engine->scenes().loadNow("showcase");
    r.engine->step(1.0f / 60.0f);
    benchmark::AddCustomContext("gl_renderer", r.engine->service<zv::GlRenderer>().rendererName());
    benchmark::AddCustomContext("window", std::to_string(r.window->width()) + "x" + std::to_string(r.window->height()));
  }
  benchmark::AddCustomContext("hardware_threads", std::to_string(std::thread::hardware_concurrency()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
