// Frame cost of drawing, in a real window: the showcase and its test city of
// 3,000 buildings, the game's city on its own, and the missions as a player
// sees them, at the hip and through the scope. Run it where there is a
// display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/zv_bench_render_bench
// (ZV_MSAA=0 draws without multisampling).
//
// Two more ways to run it:
//   --memory=window|headless   plays mission 8 for 20 s (real time in a
//       window, 1,200 fixed frames headless) and prints the peak memory and
//       where it went (GL driver libraries, the heap, the rest).
//   --baseline=OTHER_BINARY    runs the mission views and the memory run in
//       OTHER_BINARY (this file built against another tree, see
//       bench/render_baseline.sh) and in this one, turn about in one run,
//       and prints the two side by side.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/app/script_runner.hpp"
#include "platform/app/window.hpp"
#include "platform/object/world.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/install_game.hpp"
#include "support/quiet_engine.hpp"

namespace {

struct Rig {
  std::unique_ptr<zv::Window> window;
  std::unique_ptr<zv::Engine> engine;
  std::string why;
};

std::filesystem::path scratchDir() {
  auto dir = std::filesystem::temp_directory_path() / ("zv-render-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

void installOnce() {
  static bool done = [] {
    installGame(zv::SceneRegistry::get(), zv::appHooks());
    return true;
  }();
  (void)done;
}

Rig& rig() {
  static Rig r = [] {
    installOnce();
    Rig x;
    auto dir = scratchDir();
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

void report(benchmark::State& state, const zv::RenderStats& s) {
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["objects_drawn"] = s.objectsDrawn;
  state.counters["objects_culled"] = s.objectsCulled;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["cameras"] = s.cameras;
}

void timeFrames(benchmark::State& state, zv::Engine& e) {
  for (int i = 0; i < 5; ++i) e.step(1.0f / 60.0f);  // buffers uploaded, caches warm
  for (auto _ : state) {
    e.step(1.0f / 60.0f);
    glFinish();
  }
  report(state, zv::renderSystem(e.world()).stats());
}

void drawScene(benchmark::State& state, const char* scene, bool instancing, bool shadows) {
  Rig& r = rig();
  if (!r.window) {
    state.SkipWithError(("no window: " + r.why).c_str());
    return;
  }
  zv::Engine& e = *r.engine;
  if (!e.scenes().loadNow(scene)) {
    state.SkipWithError((std::string("no scene ") + scene).c_str());
    return;
  }
  auto& rs = zv::renderSystem(e.world());
  rs.settings().instancing = instancing;
  rs.settings().shadows = shadows;
  timeFrames(state, e);
}

// Past the intro flight and the briefing, to where the player aims; through
// the scope when asked. No advert network, so nothing covers the view.
std::string missionScript(int mission, bool scope) {
  std::string s = "ads offline\nset LevelsHandler.lvl " + std::to_string(mission) +
                  "\nload Gameplay\nframes 2\nclick /MissionCanvas/SkipButton\nframes 1\nkey Z\nframes 30\n";
  if (scope) s += "click /RigCanvas/ZoomButton\nseconds 1\n";
  return s;
}

void drawMission(benchmark::State& state, int mission, bool scope) {
  Rig& r = rig();
  if (!r.window) {
    state.SkipWithError(("no window: " + r.why).c_str());
    return;
  }
  zv::Engine& e = *r.engine;
  if (int code = zv::runScriptText(e, missionScript(mission, scope), "render-bench", r.window.get()); code != 0) {
    state.SkipWithError(("the mission's script failed with code " + std::to_string(code)).c_str());
    return;
  }
  timeFrames(state, e);
}

void BM_Showcase(benchmark::State& s) { drawScene(s, "showcase", s.range(0) != 0, s.range(1) != 0); }
void BM_City3000(benchmark::State& s) { drawScene(s, "showcase_city", s.range(0) != 0, s.range(1) != 0); }
// The game's own city from the first mission's firing position.
void BM_GameCity(benchmark::State& s) { drawScene(s, "city", true, s.range(0) != 0); }
// A mission as it is played: the city, its people and cars, the rifle, the
// mini-map and the HUD.
void BM_Mission(benchmark::State& s) { drawMission(s, static_cast<int>(s.range(0)), s.range(1) != 0); }

}  // namespace

BENCHMARK(BM_Showcase)->ArgNames({"instanced", "shadows"})->Args({1, 1})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_City3000)->ArgNames({"instanced", "shadows"})->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})
    ->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GameCity)->ArgName("shadows")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Mission)->ArgNames({"mission", "scope"})->Args({1, 0})->Args({1, 1})->Args({8, 0})->Args({8, 1})
    ->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

namespace {

// ---- memory -------------------------------------------------------------------

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = std::char_traits<char>::length(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

// Resident kilobytes by what the pages belong to.
struct Residency {
  long driverLibs = 0;  // the GL driver and what only it loads (LLVM, X and DRM client libraries)
  long otherFiles = 0;  // the game's own binary and the other libraries
  long anonymous = 0;   // heap, stacks, anonymous maps (the game's and the driver's)
};

bool driverLibrary(const std::string& path) {
  static const char* kDriver[] = {"dri",     "LLVM",  "gallium", "libGL", "libEGL", "glapi",    "libgbm",
                                  "libdrm",  "libxcb", "libX",   "libxshm", "libwayland", "libsensors",
                                  "libelf",  "libedit", "libexpat", "libzstd", "libffi",  "libtinfo", "libbsd"};
  for (const char* k : kDriver)
    if (path.find(k) != std::string::npos) return true;
  return false;
}

Residency residency() {
  Residency r;
  std::ifstream in("/proc/self/smaps");
  std::string line, path;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // A mapping starts with "start-end perms offset dev inode [path]"; its
    // figures follow one per line ("Rss:  12 kB").
    std::istringstream ls(line);
    std::string first;
    ls >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      std::string perms, offset, dev, inode;
      ls >> perms >> offset >> dev >> inode;
      path.clear();
      std::getline(ls, path);
      path.erase(0, path.find_first_not_of(' '));
      continue;
    }
    if (first == "Rss:") {
      long kb = 0;
      ls >> kb;
      if (path.empty() || path[0] == '[') r.anonymous += kb;
      else if (driverLibrary(path)) r.driverLibs += kb;
      else r.otherFiles += kb;
    }
  }
  return r;
}

// Plays mission 8 for 20 s with its intro flight, as `zarvenko --mission 8
// --seconds 20` does, and prints what it cost.
int memoryRun(bool window) {
  installOnce();
  auto dir = scratchDir();
  std::unique_ptr<zv::Window> w;
  std::string why;
  if (window) {
    w = zv::Window::open(dir, why);
    if (!w) {
      std::fprintf(stderr, "no window: %s\n", why.c_str());
      return 1;
    }
  }
  zv::Engine e(zvtest::quietOptions({.dataDir = dir,
                                      .width = w ? w->width() : 1280,
                                      .height = w ? w->height() : 720,
                                      .headless = !window}));
  if (w) w->attach(e);
  zv::appHooks().setMission(8);
  if (!e.scenes().loadNow(zv::appHooks().missionScene)) return 1;
  if (w) w->run(e, -1, 20.0, "");
  else
    for (int i = 0; i < 1200; ++i) e.step(1.0f / 60.0f);
  // What the meshes in use keep on the CPU (asking one that is not held
  // would make it).
  std::set<const zv::Mesh*> seen;
  size_t meshBytes = 0;
  for (const zv::MeshRenderer* r : zv::renderSystem(e.world()).meshRenderers())
    if (r->mesh && seen.insert(r->mesh.get()).second && r->mesh->resident())
      meshBytes += r->mesh->vertices().size() * sizeof(zv::Vertex);
  struct mallinfo2 mi = mallinfo2();
  Residency r = residency();
  long heapKb = static_cast<long>((mi.uordblks + mi.hblkhd) / 1024);
  std::printf("memory_peak_kb=%ld\nmemory_now_kb=%ld\nheap_in_use_kb=%ld\nmesh_data_kb=%ld\ndriver_libs_kb=%ld\n"
              "other_files_kb=%ld\nanonymous_kb=%ld\n",
              statusKb("VmHWM:"), statusKb("VmRSS:"), heapKb, static_cast<long>(meshBytes / 1024), r.driverLibs,
              r.otherFiles, r.anonymous);
  std::fflush(stdout);
  std::filesystem::remove_all(dir);
  return 0;
}

// ---- before and after -----------------------------------------------------------

std::string runChild(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The first number after `"key":` (benchmark JSON) or `key=` (memory lines).
double numberAfter(const std::string& text, const std::string& key) {
  for (const std::string& k : {"\"" + key + "\":", key + "="}) {
    size_t at = text.find(k);
    if (at != std::string::npos) return std::atof(text.c_str() + at + k.size());
  }
  return -1.0;
}

struct Views {
  double calls = 0, tris = 0, ms = 0, cpu = 0;
};

Views runView(const std::string& bin, const std::string& name) {
  std::string json = runChild("'" + bin + "' --benchmark_format=json --benchmark_filter='^" + name + "$' 2>/dev/null");
  Views v;
  v.calls = numberAfter(json, "draw_calls");
  v.tris = numberAfter(json, "triangles");
  v.ms = numberAfter(json, "real_time");
  v.cpu = numberAfter(json, "cpu_time");
  return v;
}

int compare(const std::string& self, const std::string& baseline, int rounds) {
  struct Case {
    const char* label;
    const char* name;
  };
  const Case cases[] = {{"mission 1, hip", "BM_Mission/mission:1/scope:0/min_time:3.000/real_time"},
                        {"mission 1, scope", "BM_Mission/mission:1/scope:1/min_time:3.000/real_time"},
                        {"mission 8, hip", "BM_Mission/mission:8/scope:0/min_time:3.000/real_time"},
                        {"mission 8, scope", "BM_Mission/mission:8/scope:1/min_time:3.000/real_time"}};
  // Wall time follows the machine's load; the drawing thread's own CPU time
  // (what the software renderer spends on vertices and set-up before its
  // rasteriser threads take over) much less so.
  std::printf("%-17s | %6s %9s %8s %8s | %6s %9s %8s %8s | %11s\n", "view", "calls", "triangles", "wall ms", "cpu ms",
              "calls", "triangles", "wall ms", "cpu ms", "after/before");
  std::printf("%-17s | %34s | %34s | %11s\n", "", "before", "after", "wall   cpu");
  for (const Case& c : cases) {
    // Turn about, best of the rounds each: the machine's load moves the
    // times much more than it moves the figures between two runs.
    Views before{0, 0, 1e30, 1e30}, after{0, 0, 1e30, 1e30};
    for (int k = 0; k < rounds; ++k) {
      Views b = runView(baseline, c.name), a = runView(self, c.name);
      if (b.ms > 0) before = {b.calls, b.tris, std::min(before.ms, b.ms), std::min(before.cpu, b.cpu)};
      if (a.ms > 0) after = {a.calls, a.tris, std::min(after.ms, a.ms), std::min(after.cpu, a.cpu)};
    }
    std::printf("%-17s | %6.0f %9.0f %8.1f %8.1f | %6.0f %9.0f %8.1f %8.1f | %5.2f %5.2f\n", c.label, before.calls,
                before.tris, before.ms, before.cpu, after.calls, after.tris, after.ms, after.cpu, after.ms / before.ms,
                after.cpu / before.cpu);
    std::fflush(stdout);
  }
  std::printf("\nmission 8 for 20 s, kilobytes  | %10s %10s\n", "before", "after");
  for (const char* mode : {"window", "headless"}) {
    std::string b = runChild("'" + baseline + "' --memory=" + mode + " 2>/dev/null");
    std::string a = runChild("'" + self + "' --memory=" + mode + " 2>/dev/null");
    for (const char* key :
         {"memory_peak_kb", "heap_in_use_kb", "mesh_data_kb", "driver_libs_kb", "other_files_kb", "anonymous_kb"})
      std::printf("%-8s %-22s | %10.0f %10.0f\n", mode, key, numberAfter(b, key), numberAfter(a, key));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string baseline, memory;
  int rounds = 2;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--baseline=", 0) == 0) baseline = a.substr(11);
    else if (a.rfind("--memory=", 0) == 0) memory = a.substr(9);
    else if (a.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(a.c_str() + 9));
    else rest.push_back(argv[i]);
  }
  if (!memory.empty()) return memoryRun(memory == "window");
  if (!baseline.empty()) {
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    return compare(self, baseline, rounds);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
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
