// Navigation costs: baking a 1000 x 1000 city, loading it from the bake
// cache, and one crowd update of 500 walkers through our agents compared with
// Detour's crowd driven directly on the same mesh.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/nav/nav_bake.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"
#include "platform/random/random.hpp"
#include "support/quiet_engine.hpp"

namespace {

// Streets 14 units wide between 36-unit blocks; each block a raised
// pavement (walkable) with a building on it (solid), some blocks a park.
zv::NavInput testCity() {
  zv::NavInput in;
  in.addQuad(-500, -500, 500, 500, 0.0f, zv::NavSurface::Walkable);
  // The fixed seed and the fixed order of draws give the same city on every run. A draw added,
  // dropped or moved changes all the blocks after it.
  zv::Random rnd(7);
  const float block = 36.0f, street = 14.0f, pitch = block + street;
  // Blocks start at -486 and repeat every 50 units while they still fit: -486, -436 and so on to
  // 464, whose far side lands exactly on 500. That makes 20 a side, 400 blocks in all.
  for (float x = -500 + street; x + block <= 500; x += pitch)
    for (float z = -500 + street; z + block <= 500; z += pitch) {
      const zv::Vec3 c{x + block / 2, 0, z + block / 2};
      // Boxes are given by centre and half size, so this one spans heights 0 to 0.15, and the
      // building below is raised by 0.15 to stand on top of it.
      in.addBox(c + zv::Vec3{0, 0.075f, 0}, {block / 2, 0.075f, block / 2}, zv::NavSurface::Walkable);
      // A park leaves before the building's draws, so it takes one number from the source where a
      // built block takes five.
      if (rnd.value() < 0.15f) continue;  // a park
      const float h = rnd.range(6.0f, 40.0f);
      // Half sizes again: 10 to 15, so a building is 20 to 30 units wide on its 36-unit block. At
      // the full 20-degree turn a 15 by 15 one reaches about 19.2 from the centre, slightly past
      // the block's own 18.
      const float w = rnd.range(10.0f, block / 2 - 3.0f), d = rnd.range(10.0f, block / 2 - 3.0f);
      in.addBox(c + zv::Vec3{0, 0.15f + h / 2, 0}, {w, h / 2, d}, zv::NavSurface::Obstacle,
                zv::fromEuler(0, rnd.range(0.0f, 20.0f), 0));
    }
  return in;
}

const zv::NavInput& city() {
  // Built on the first call and then shared, so each benchmark here bakes or loads the same
  // geometry.
  static const zv::NavInput c = testCity();
  return c;
}

void BM_NavBakeCity(benchmark::State& state) {
  zv::NavBakeSettings s;
  s.threads = static_cast<int>(state.range(0));
  int polys = 0, tiles = 0;
  for (auto _ : state) {
    zv::NavBakeData d = zv::bakeNavMesh(city(), s);
    polys = d.polygonCount;
    tiles = static_cast<int>(d.tiles.size());
    benchmark::DoNotOptimize(d);
  }
  state.counters["tiles"] = tiles;
  state.counters["polygons"] = polys;
  state.counters["triangles"] = static_cast<double>(city().triangleCount());
}
// Wall-clock time, because the processor time the library reports by default covers only the main
// thread and would miss work done on bake threads.
BENCHMARK(BM_NavBakeCity)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_NavLoadCityFromCache(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "zv-nav-bench-cache";
  // Emptied first, so the bake in the next block has to write the file that the timed loads read.
  std::filesystem::remove_all(dir);
  {
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    auto& nav = e.world().system<zv::NavWorld>();
    nav.addInput(city());
    nav.bake();
  }
  double bytes = 0;
  for (auto _ : state) {
    // What a scene load does: its engine, the geometry, the bake call.
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    auto& nav = e.world().system<zv::NavWorld>();
    nav.addInput(city());
    const auto& r = nav.bake();
    // A load that quietly baked again would report bake time as load time, so the source is
    // checked on each pass. The engine's teardown at the end of the pass is timed as well.
    if (r.source != zv::NavBakeSource::FileCache) state.SkipWithError("the cache was not used");
  }
  for (auto& f : std::filesystem::directory_iterator(dir / "navcache")) bytes = static_cast<double>(f.file_size());
  state.counters["fileMB"] = bytes / (1024.0 * 1024.0);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NavLoadCityFromCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

constexpr int kWalkers = 500;

// Start and end points for the walkers, on the mesh, the same for both runs.
struct Walks {
  // Parallel lists: from[i] and to[i] belong to the same walker.
  std::vector<zv::Vec3> from, to;
};

Walks makeWalks(const zv::NavWorld& nav) {
  Walks w;
  zv::Random rnd(11);
  // Pairs are drawn until 500 have both ends within reach of the mesh, and a pair with one bad end
  // is dropped whole. The loop has no other way out, so the mesh must be baked before this is
  // called.
  while (static_cast<int>(w.from.size()) < kWalkers) {
    zv::Vec3 a{rnd.range(-480.0f, 480.0f), 0, rnd.range(-480.0f, 480.0f)};
    zv::Vec3 b{rnd.range(-480.0f, 480.0f), 0, rnd.range(-480.0f, 480.0f)};
    zv::Vec3 pa, pb;
    if (!nav.samplePosition(a, 2.0f, pa) || !nav.samplePosition(b, 2.0f, pb)) continue;
    w.from.push_back(pa);
    w.to.push_back(pb);
  }
  return w;
}

// Our walkers at their start points, one frame to wake them, then each sent
// to its end point.
std::vector<zv::NavMeshAgent*> spawnWalkers(zv::Engine& e, const Walks& w) {
  std::vector<zv::NavMeshAgent*> agents;
  for (int i = 0; i < kWalkers; ++i) {
    auto& g = e.world().create("walker");
    g.transform().setPosition(w.from[static_cast<size_t>(i)]);
    agents.push_back(&g.addComponent<zv::NavMeshAgent>());
    // Set before the first frame below, so the agent wakes with this radius.
    agents.back()->radius = 0.4f;
  }
  e.step(1.0f / 60.0f);
  for (int i = 0; i < kWalkers; ++i) agents[static_cast<size_t>(i)]->setDestination(w.to[static_cast<size_t>(i)]);
  return agents;
}

// Detour's own agent settings matching our walkers, for the raw crowds.
dtCrowdAgentParams rawWalkerParams() {
  // The braces zero the fields not set here, such as the avoidance type, the filter type and the
  // user pointer.
  dtCrowdAgentParams p{};
  p.radius = 0.4f;
  p.height = 2.0f;
  p.maxAcceleration = 8.0f;
  p.maxSpeed = 3.5f;
  // Ranges scale with the radius: 0.4 gives 4.8 units for neighbours and 12 for path shortcuts.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  // Detour reads this weight only when the separation flag above is set.
  p.separationWeight = 2.0f;
  return p;
}

void BM_CrowdUpdate500_OurAgents(benchmark::State& state) {
  zv::Engine e(zvtest::quietOptions());
  auto& nav = e.world().system<zv::NavWorld>();
  nav.addInput(city());
  nav.initialCapacity = kWalkers;
  nav.bake();
  spawnWalkers(e, makeWalks(nav));
  // The navigation update is called directly instead of stepping the engine, so the rest of the
  // frame stays out of the figure.
  for (int i = 0; i < 120; ++i) nav.lateUpdate(1.0f / 60.0f);  // paths found, everyone walking
  for (auto _ : state) nav.lateUpdate(1.0f / 60.0f);
}
BENCHMARK(BM_CrowdUpdate500_OurAgents)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_CrowdUpdate500_RawDetour(benchmark::State& state) {
  zv::Engine e(zvtest::quietOptions());
  auto& nav = e.world().system<zv::NavWorld>();
  nav.addInput(city());
  nav.bake();
  const Walks w = makeWalks(nav);
  dtCrowd* crowd = dtAllocCrowd();
  // Room for exactly the walkers added below; the second number is the largest agent radius the
  // crowd must handle, well above their 0.4.
  crowd->init(kWalkers, 1.0f, nav.detourMesh());
  dtNavMeshQuery* q = dtAllocNavMeshQuery();
  q->init(nav.detourMesh(), 4096);
  const dtCrowdAgentParams p = rawWalkerParams();
  // Half sizes of the search box around each point, so it looks 4 units to each side and 8 up and
  // down.
  const float ext[3] = {4, 8, 4};
  for (int i = 0; i < kWalkers; ++i) {
    const auto& a = w.from[static_cast<size_t>(i)];
    const auto& b = w.to[static_cast<size_t>(i)];
    const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    float na[3], nb[3];
    dtPolyRef ra = 0, rb = 0;
    q->findNearestPoly(pa, ext, crowd->getFilter(0), &ra, na);
    q->findNearestPoly(pb, ext, crowd->getFilter(0), &rb, nb);
    const int idx = crowd->addAgent(na, &p);
    crowd->requestMoveTarget(idx, rb, nb);
  }
  // One more than the 120 above, which follow the single frame spawnWalkers has already stepped.
  for (int i = 0; i < 121; ++i) crowd->update(1.0f / 60.0f, nullptr);
  for (auto _ : state) crowd->update(1.0f / 60.0f, nullptr);
  // Both point into the mesh owned by the engine's world, so they are freed while the engine is
  // still alive.
  dtFreeNavMeshQuery(q);
  dtFreeCrowd(crowd);
}
BENCHMARK(BM_CrowdUpdate500_RawDetour)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Both crowds side by side on one mesh, updated in turn, so that the ratio
// is not skewed by the machine's load changing between two benchmarks.
void BM_CrowdUpdate500_Ratio(benchmark::State& state) {
  zv::Engine e(zvtest::quietOptions());
  auto& nav = e.world().system<zv::NavWorld>();
  nav.addInput(city());
  nav.initialCapacity = kWalkers;
  nav.bake();
  const Walks w = makeWalks(nav);
  const std::vector<zv::NavMeshAgent*> agents = spawnWalkers(e, w);

  dtCrowd* crowd = dtAllocCrowd();
  crowd->init(kWalkers, 1.0f, nav.detourMesh());
  const dtCrowdAgentParams p = rawWalkerParams();
  for (int i = 0; i < kWalkers; ++i) {
    // The raw agents start where ours stand after their first frame and take the destinations ours
    // hold, so both crowds walk the same routes.
    const float a[3] = {agents[static_cast<size_t>(i)]->nextPosition().x, agents[static_cast<size_t>(i)]->nextPosition().y,
                        agents[static_cast<size_t>(i)]->nextPosition().z};
    const zv::Vec3 d = agents[static_cast<size_t>(i)]->destination();
    const float b[3] = {d.x, d.y, d.z};
    const float ext[3] = {4, 8, 4};
    dtPolyRef rb = 0;
    float nb[3];
    nav.detourQuery()->findNearestPoly(b, ext, crowd->getFilter(0), &rb, nb);
    crowd->requestMoveTarget(crowd->addAgent(a, &p), rb, nb);
  }
  for (int i = 0; i < 120; ++i) {
    nav.lateUpdate(1.0f / 60.0f);
    crowd->update(1.0f / 60.0f, nullptr);
  }
  double ours = 0, raw = 0;
  long n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    nav.lateUpdate(1.0f / 60.0f);
    const auto t1 = std::chrono::steady_clock::now();
    crowd->update(1.0f / 60.0f, nullptr);
    const auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
    raw += std::chrono::duration<double, std::micro>(t2 - t1).count();
    ++n;
    // The reported time covers both updates together; the counters below split it.
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  state.counters["ourUs"] = ours / static_cast<double>(n);
  state.counters["rawUs"] = raw / static_cast<double>(n);
  // A ratio of totals, not a mean of per-pass ratios: 300 against 200 microseconds in sum gives
  // 1.5, and one odd pass weighs little.
  state.counters["ratio"] = ours / raw;
  dtFreeCrowd(crowd);
}
BENCHMARK(BM_CrowdUpdate500_Ratio)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
