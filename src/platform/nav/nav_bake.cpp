#include "platform/nav/nav_bake.hpp"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/log/log.hpp"

namespace zv {

namespace {

// Bump whenever the bake or the byte form changes, so old cache files miss.
constexpr uint32_t kFormatVersion = 1;
constexpr char kMagic[4] = {'Z', 'V', 'N', 'V'};
constexpr unsigned short kWalkFlag = 1;

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T> void value(const T& v) { bytes(&v, sizeof v); }
};

// RAII around the Recast build objects of one tile.
struct RecastTile {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastTile() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

struct TileJob {
  int x = 0, z = 0;
  std::vector<int> tris;  // indices into the input's triangles
};

struct TileResult {
  std::vector<unsigned char> data;
  int polys = 0;
  std::string problem;
};

struct Layout {
  float bmin[3], bmax[3];
  int tilesX = 0, tilesZ = 0;
  int tileBits = 0, polyBits = 0;
};

int ceilLog2(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

TileResult buildTile(const NavInput& in, const std::vector<unsigned char>& triArea, const TileJob& job,
                     const NavBakeSettings& s, const Layout& lay) {
  TileResult out;
  if (job.tris.empty()) return out;
  rcContext ctx(false);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

  const float tws = s.tileWorldSize();
  cfg.bmin[0] = lay.bmin[0] + job.x * tws;
  cfg.bmin[1] = lay.bmin[1];
  cfg.bmin[2] = lay.bmin[2] + job.z * tws;
  cfg.bmax[0] = lay.bmin[0] + (job.x + 1) * tws;
  cfg.bmax[1] = lay.bmax[1];
  cfg.bmax[2] = lay.bmin[2] + (job.z + 1) * tws;
  cfg.bmin[0] -= cfg.borderSize * cfg.cs;
  cfg.bmin[2] -= cfg.borderSize * cfg.cs;
  cfg.bmax[0] += cfg.borderSize * cfg.cs;
  cfg.bmax[2] += cfg.borderSize * cfg.cs;

  RecastTile t;
  t.hf = rcAllocHeightfield();
  if (!t.hf || !rcCreateHeightfield(&ctx, *t.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    out.problem = "out of memory for the height field";
    return out;
  }
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  tris.reserve(job.tris.size() * 3);
  areas.reserve(job.tris.size());
  for (int tri : job.tris) {
    tris.insert(tris.end(), in.indices.begin() + tri * 3, in.indices.begin() + tri * 3 + 3);
    areas.push_back(triArea[static_cast<size_t>(tri)]);
  }
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), static_cast<int>(in.vertexCount()), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *t.hf, cfg.walkableClimb)) {
    out.problem = "could not rasterise its triangles";
    return out;
  }
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *t.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *t.hf);

  t.chf = rcAllocCompactHeightfield();
  if (!t.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.hf, *t.chf)) {
    out.problem = "could not compact its height field";
    return out;
  }
  rcFreeHeightField(t.hf);
  t.hf = nullptr;
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *t.chf)) {
    out.problem = "could not erode its walkable area";
    return out;
  }
  if (t.chf->spanCount == 0) return out;
  if (!rcBuildDistanceField(&ctx, *t.chf) ||
      !rcBuildRegions(&ctx, *t.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    out.problem = "could not build its regions";
    return out;
  }
  t.cset = rcAllocContourSet();
  if (!t.cset || !rcBuildContours(&ctx, *t.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *t.cset)) {
    out.problem = "could not trace its contours";
    return out;
  }
  if (t.cset->nconts == 0) return out;
  t.pmesh = rcAllocPolyMesh();
  if (!t.pmesh || !rcBuildPolyMesh(&ctx, *t.cset, cfg.maxVertsPerPoly, *t.pmesh)) {
    out.problem = "could not build its polygons";
    return out;
  }
  t.dmesh = rcAllocPolyMeshDetail();
  if (!t.dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *t.pmesh, *t.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *t.dmesh)) {
    out.problem = "could not build its detail mesh";
    return out;
  }
  if (t.pmesh->npolys == 0) return out;
  if (t.pmesh->nverts >= 0xffff) {
    out.problem = "has too many vertices";
    return out;
  }
  if (t.pmesh->npolys > (1 << lay.polyBits)) {
    out.problem = "has more polygons than a tile can address";
    return out;
  }
  for (int i = 0; i < t.pmesh->npolys; ++i)
    t.pmesh->flags[i] = t.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams p{};
  p.verts = t.pmesh->verts;
  p.vertCount = t.pmesh->nverts;
  p.polys = t.pmesh->polys;
  p.polyAreas = t.pmesh->areas;
  p.polyFlags = t.pmesh->flags;
  p.polyCount = t.pmesh->npolys;
  p.nvp = t.pmesh->nvp;
  p.detailMeshes = t.dmesh->meshes;
  p.detailVerts = t.dmesh->verts;
  p.detailVertsCount = t.dmesh->nverts;
  p.detailTris = t.dmesh->tris;
  p.detailTriCount = t.dmesh->ntris;
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = job.x;
  p.tileY = job.z;
  p.tileLayer = 0;
  rcVcopy(p.bmin, t.pmesh->bmin);
  rcVcopy(p.bmax, t.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    out.problem = "could not be packed";
    return out;
  }
  out.data.assign(data, data + size);
  dtFree(data);
  out.polys = t.pmesh->npolys;
  return out;
}

// Expected byte size of a tile from the counts in its header.
bool tileSizeMatches(const unsigned char* data, size_t size) {
  if (size < sizeof(dtMeshHeader)) return false;
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
  const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                        h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > (1 << 24)) return false;
  const size_t expected = static_cast<size_t>(dtAlign4(sizeof(dtMeshHeader))) +
                          dtAlign4(sizeof(float) * 3 * h.vertCount) + dtAlign4(sizeof(dtPoly) * h.polyCount) +
                          dtAlign4(sizeof(dtLink) * h.maxLinkCount) +
                          dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount) +
                          dtAlign4(sizeof(float) * 3 * h.detailVertCount) +
                          dtAlign4(sizeof(unsigned char) * 4 * h.detailTriCount) +
                          dtAlign4(sizeof(dtBVNode) * h.bvNodeCount) +
                          dtAlign4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
  return expected == size;
}

class Writer {
 public:
  std::vector<unsigned char> b;
  template <class T> void put(const T& v) {
    auto* p = reinterpret_cast<const unsigned char*>(&v);
    b.insert(b.end(), p, p + sizeof v);
  }
  void putBytes(const std::vector<unsigned char>& v) { b.insert(b.end(), v.begin(), v.end()); }
};

class Reader {
 public:
  Reader(const unsigned char* p, size_t n) : p_(p), n_(n) {}
  template <class T> bool get(T& v) {
    if (n_ - at_ < sizeof v) return false;
    std::memcpy(&v, p_ + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool getBytes(size_t count, std::vector<unsigned char>& out) {
    if (n_ - at_ < count) return false;
    out.assign(p_ + at_, p_ + at_ + count);
    at_ += count;
    return true;
  }
  bool atEnd() const { return at_ == n_; }

 private:
  const unsigned char* p_;
  size_t n_;
  size_t at_ = 0;
};

constexpr size_t kHeaderBytes = 4 + sizeof(uint32_t) + sizeof(uint64_t) * 2;

}  // namespace

uint64_t navBakeKey(const NavInput& input, const NavBakeSettings& s) {
  Fnv f;
  f.value(kFormatVersion);
  f.value(DT_NAVMESH_VERSION);
  const float fs[] = {s.cellSize,        s.cellHeight,      s.agentHeight,   s.agentRadius,
                      s.agentMaxClimb,   s.agentMaxSlope,   s.regionMinSize, s.regionMergeSize,
                      s.edgeMaxLength,   s.edgeMaxError,    s.detailSampleDistance, s.detailSampleMaxError};
  f.bytes(fs, sizeof fs);
  f.value(s.tileSize);
  const uint64_t counts[] = {input.verts.size(), input.indices.size(), input.areas.size()};
  f.bytes(counts, sizeof counts);
  f.bytes(input.verts.data(), input.verts.size() * sizeof(float));
  f.bytes(input.indices.data(), input.indices.size() * sizeof(int));
  f.bytes(input.areas.data(), input.areas.size() * sizeof(NavSurface));
  return f.h;
}

std::string navBakeKeyText(uint64_t key) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(key));
  return buf;
}

NavBakeData bakeNavMesh(const NavInput& in, const NavBakeSettings& sIn, Log* log) {
  NavBakeData out;
  NavBakeSettings s = sIn;
  s.tileSize = std::clamp(s.tileSize, 16, 1024);
  if (!(s.cellSize > 0.0f)) s.cellSize = 0.3f;
  if (!(s.cellHeight > 0.0f)) s.cellHeight = 0.2f;

  // Per triangle: what Recast should make of it, and its bounds.
  const size_t ntris = std::min(in.triangleCount(), in.areas.size());
  const int nverts = static_cast<int>(in.vertexCount());
  const float walkableY = std::cos(s.agentMaxSlope / 180.0f * 3.14159265f);
  std::vector<unsigned char> triArea(ntris, RC_NULL_AREA);
  std::vector<char> used(ntris, 0);
  Layout lay{};
  bool any = false;
  for (size_t t = 0; t < ntris; ++t) {
    if (in.areas[t] == NavSurface::None) continue;
    const int* ix = &in.indices[t * 3];
    if (ix[0] < 0 || ix[1] < 0 || ix[2] < 0 || ix[0] >= nverts || ix[1] >= nverts || ix[2] >= nverts) continue;
    used[t] = 1;
    const float* a = &in.verts[static_cast<size_t>(ix[0]) * 3];
    const float* b = &in.verts[static_cast<size_t>(ix[1]) * 3];
    const float* c = &in.verts[static_cast<size_t>(ix[2]) * 3];
    if (in.areas[t] == NavSurface::Walkable) {
      float e0[3], e1[3], n[3];
      rcVsub(e0, b, a);
      rcVsub(e1, c, a);
      rcVcross(n, e0, e1);
      const float len = std::sqrt(rcVdot(n, n));
      if (len > 0.0f && n[1] / len > walkableY) triArea[t] = RC_WALKABLE_AREA;
    }
    for (const float* v : {a, b, c}) {
      if (!any) {
        rcVcopy(lay.bmin, v);
        rcVcopy(lay.bmax, v);
        any = true;
      }
      rcVmin(lay.bmin, v);
      rcVmax(lay.bmax, v);
    }
  }
  if (!any) return out;
  // Recast puts a surface on the top of the voxel it falls in. Starting the
  // voxel column just under the lowest surface keeps the ground (and every
  // level a whole number of cells above it) where it is instead of a cell up.
  lay.bmin[1] -= s.cellHeight * 0.99f;

  const float tws = s.tileWorldSize();
  lay.tilesX = std::max(1, static_cast<int>(std::ceil((lay.bmax[0] - lay.bmin[0]) / tws)));
  lay.tilesZ = std::max(1, static_cast<int>(std::ceil((lay.bmax[2] - lay.bmin[2]) / tws)));
  // 32-bit polygon references: 10 bits of salt, the rest shared by tiles and
  // polygons. A grid too big for that gets bigger tiles.
  while (ceilLog2(static_cast<unsigned>(lay.tilesX * lay.tilesZ)) > 14 && s.tileSize < 1024) {
    s.tileSize = std::min(1024, s.tileSize * 2);
    const float w = s.tileWorldSize();
    lay.tilesX = std::max(1, static_cast<int>(std::ceil((lay.bmax[0] - lay.bmin[0]) / w)));
    lay.tilesZ = std::max(1, static_cast<int>(std::ceil((lay.bmax[2] - lay.bmin[2]) / w)));
  }
  lay.tileBits = ceilLog2(static_cast<unsigned>(lay.tilesX * lay.tilesZ));
  if (lay.tileBits > 14) {
    if (log) log->error("Navigation bake: the walkable area is too large for one mesh");
    return out;
  }
  lay.polyBits = 22 - lay.tileBits;

  // Bucket the triangles by the tiles (with their borders) they touch.
  const float border = (std::ceil(s.agentRadius / s.cellSize) + 3.0f) * s.cellSize;
  const float tw = s.tileWorldSize();
  std::vector<TileJob> jobs(static_cast<size_t>(lay.tilesX * lay.tilesZ));
  for (int z = 0; z < lay.tilesZ; ++z)
    for (int x = 0; x < lay.tilesX; ++x) {
      jobs[static_cast<size_t>(z * lay.tilesX + x)].x = x;
      jobs[static_cast<size_t>(z * lay.tilesX + x)].z = z;
    }
  for (size_t t = 0; t < ntris; ++t) {
    if (!used[t]) continue;
    float mn[2] = {1e30f, 1e30f}, mx[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &in.verts[static_cast<size_t>(in.indices[t * 3 + k]) * 3];
      mn[0] = std::min(mn[0], v[0]);
      mn[1] = std::min(mn[1], v[2]);
      mx[0] = std::max(mx[0], v[0]);
      mx[1] = std::max(mx[1], v[2]);
    }
    const int x0 = std::clamp(static_cast<int>(std::floor((mn[0] - border - lay.bmin[0]) / tw)), 0, lay.tilesX - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor((mx[0] + border - lay.bmin[0]) / tw)), 0, lay.tilesX - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor((mn[1] - border - lay.bmin[2]) / tw)), 0, lay.tilesZ - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor((mx[1] + border - lay.bmin[2]) / tw)), 0, lay.tilesZ - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) jobs[static_cast<size_t>(z * lay.tilesX + x)].tris.push_back(static_cast<int>(t));
  }

  // Tiles are independent, so they are built side by side; the results are
  // put together in tile order, which keeps the bake the same on every run.
  std::vector<TileResult> results(jobs.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t j; (j = next.fetch_add(1)) < jobs.size();) results[j] = buildTile(in, triArea, jobs[j], s, lay);
  };
  unsigned threads = s.threads > 0 ? static_cast<unsigned>(s.threads)
                                   : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  threads = std::min<unsigned>(threads, static_cast<unsigned>(jobs.size()));
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
    for (auto& th : pool) th.join();
  }

  rcVcopy(out.origin, lay.bmin);
  out.tileWidth = out.tileHeight = tw;
  out.maxTiles = 1 << lay.tileBits;
  out.maxPolys = 1 << lay.polyBits;
  for (size_t j = 0; j < jobs.size(); ++j) {
    if (!results[j].problem.empty() && log)
      log->warning("Navigation bake: tile " + std::to_string(jobs[j].x) + "," + std::to_string(jobs[j].z) + " " +
                   results[j].problem);
    if (results[j].data.empty()) continue;
    out.tiles.push_back({jobs[j].x, jobs[j].z, std::move(results[j].data)});
    out.polygonCount += results[j].polys;
  }
  return out;
}

std::vector<unsigned char> serializeNavBake(const NavBakeData& d, uint64_t key) {
  Writer body;
  for (float f : d.origin) body.put(f);
  body.put(d.tileWidth);
  body.put(d.tileHeight);
  body.put(static_cast<int32_t>(d.maxTiles));
  body.put(static_cast<int32_t>(d.maxPolys));
  body.put(static_cast<int32_t>(d.polygonCount));
  body.put(static_cast<uint32_t>(d.tiles.size()));
  for (auto& t : d.tiles) {
    body.put(static_cast<int32_t>(t.x));
    body.put(static_cast<int32_t>(t.z));
    body.put(static_cast<uint32_t>(t.data.size()));
    body.putBytes(t.data);
  }
  Fnv sum;
  sum.bytes(body.b.data(), body.b.size());
  Writer w;
  w.b.insert(w.b.end(), kMagic, kMagic + 4);
  w.put(kFormatVersion);
  w.put(key);
  w.put(sum.h);
  w.putBytes(body.b);
  return std::move(w.b);
}

bool deserializeNavBake(const std::vector<unsigned char>& bytes, uint64_t key, NavBakeData& out) {
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0) return false;
  Reader head(bytes.data() + 4, kHeaderBytes - 4);
  uint32_t version = 0;
  uint64_t storedKey = 0, checksum = 0;
  head.get(version);
  head.get(storedKey);
  head.get(checksum);
  if (version != kFormatVersion || storedKey != key) return false;
  Fnv sum;
  sum.bytes(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes);
  if (sum.h != checksum) return false;

  Reader r(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes);
  NavBakeData d;
  int32_t maxTiles = 0, maxPolys = 0, polys = 0;
  uint32_t count = 0;
  for (float& f : d.origin)
    if (!r.get(f)) return false;
  if (!r.get(d.tileWidth) || !r.get(d.tileHeight) || !r.get(maxTiles) || !r.get(maxPolys) || !r.get(polys) ||
      !r.get(count))
    return false;
  if (!(d.tileWidth > 0.0f) || !(d.tileHeight > 0.0f) || maxTiles <= 0 || maxPolys <= 0 ||
      static_cast<int64_t>(maxTiles) * maxPolys > (1ll << 22) || count > static_cast<uint32_t>(maxTiles))
    return false;
  d.maxTiles = maxTiles;
  d.maxPolys = maxPolys;
  d.polygonCount = polys;
  d.tiles.resize(count);
  for (auto& t : d.tiles) {
    int32_t x = 0, z = 0;
    uint32_t size = 0;
    if (!r.get(x) || !r.get(z) || !r.get(size) || !r.getBytes(size, t.data)) return false;
    if (!tileSizeMatches(t.data.data(), t.data.size())) return false;
    t.x = x;
    t.z = z;
  }
  if (!r.atEnd()) return false;
  out = std::move(d);
  return true;
}

void DtNavMeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }

NavMeshPtr makeDetourMesh(const NavBakeData& d, Log* log) {
  if (d.tiles.empty()) return nullptr;
  NavMeshPtr mesh(dtAllocNavMesh());
  if (!mesh) return nullptr;
  dtNavMeshParams p{};
  rcVcopy(p.orig, d.origin);
  p.tileWidth = d.tileWidth;
  p.tileHeight = d.tileHeight;
  p.maxTiles = d.maxTiles;
  p.maxPolys = d.maxPolys;
  if (dtStatusFailed(mesh->init(&p))) {
    if (log) log->error("Navigation mesh: Detour refused the tile layout");
    return nullptr;
  }
  for (auto& t : d.tiles) {
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.data.size()), DT_ALLOC_PERM));
    if (!copy) return nullptr;
    std::memcpy(copy, t.data.data(), t.data.size());
    if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(copy);
      if (log) log->warning("Navigation mesh: tile " + std::to_string(t.x) + "," + std::to_string(t.z) + " refused");
    }
  }
  return mesh;
}

const char* navBakeSourceName(NavBakeSource s) {
  switch (s) {
    case NavBakeSource::None: return "none";
    case NavBakeSource::Built: return "built";
    case NavBakeSource::MemoryCache: return "memory cache";
    case NavBakeSource::FileCache: return "file cache";
  }
  return "none";
}

// ---- cache -------------------------------------------------------------------

namespace {
std::mutex gMemoryMutex;
std::deque<std::pair<uint64_t, std::shared_ptr<const NavBakeData>>> gMemory;  // newest first
constexpr size_t kMemoryEntries = 4;
}  // namespace

void NavBakeCache::clearMemory() {
  std::lock_guard lock(gMemoryMutex);
  gMemory.clear();
}

std::filesystem::path NavBakeCache::fileFor(uint64_t key) const {
  return dir_ / "navcache" / (navBakeKeyText(key) + ".bin");
}

bool NavBakeCache::load(uint64_t key, NavBakeData& out, NavBakeSource& source, Log* log) const {
  if (dir_.empty()) {
    std::lock_guard lock(gMemoryMutex);
    for (auto it = gMemory.begin(); it != gMemory.end(); ++it)
      if (it->first == key) {
        out = *it->second;
        auto entry = *it;
        gMemory.erase(it);
        gMemory.push_front(entry);
        source = NavBakeSource::MemoryCache;
        return true;
      }
    return false;
  }
  const auto path = fileFor(key);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!f.good() && !f.eof()) bytes.clear();
  if (!deserializeNavBake(bytes, key, out)) {
    if (log) log->warning("Navigation cache " + path.string() + " is damaged; the mesh is built anew");
    return false;
  }
  source = NavBakeSource::FileCache;
  return true;
}

void NavBakeCache::store(uint64_t key, const NavBakeData& data, Log* log) const {
  if (dir_.empty()) {
    std::lock_guard lock(gMemoryMutex);
    gMemory.emplace_front(key, std::make_shared<const NavBakeData>(data));
    while (gMemory.size() > kMemoryEntries) gMemory.pop_back();
    return;
  }
  const auto path = fileFor(key);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // Written beside the final name and renamed over it, so a run that stops
  // half-way never leaves a truncated cache behind, and two runs baking at
  // once never write into the same file.
  auto tmp = path;
  tmp += ".tmp" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  const auto bytes = serializeNavBake(data, key);
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      if (log) log->warning("Navigation cache could not be written to " + tmp.string());
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    if (log) log->warning("Navigation cache could not be written to " + path.string());
    std::filesystem::remove(tmp, ec);
  }
}

}  // namespace zv
