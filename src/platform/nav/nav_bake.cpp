// The bake itself: Recast voxelises the walkable triangles tile by tile on a
// few threads, Detour packs each tile; makeDetourMesh puts the tiles
// together. A change to what the bake makes bumps kFormatVersion in
// nav_bake_cache.cpp, so cached meshes of the old bake miss.
#include "platform/nav/nav_bake.hpp"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "platform/log/log.hpp"

namespace zv {

namespace {

// Set on walkable polygons by buildTile. Detour's default query filter passes a polygon only if it
// shares a flag with the filter, so flags of 0 keep it out.
constexpr unsigned short kWalkFlag = 1;

// RAII around the Recast build objects of one tile.
struct RecastTile {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  // The Recast free functions accept null, so buildTile can return after any step and release just
  // what it had allocated.
  ~RecastTile() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// One grid cell and the triangles that touch it or its border. A triangle near a seam is listed in
// several jobs.
struct TileJob {
  int x = 0, z = 0;
  std::vector<int> tris;  // indices into the input's triangles
};

// Empty data with an empty problem means there is nothing to walk on in the tile; a non-empty
// problem means a build step failed.
struct TileResult {
  std::vector<unsigned char> data;
  int polys = 0;
  std::string problem;
};

// The grid shared by all tiles, fixed before the threads start and only read by them. bmin is the
// corner tile 0,0 starts from.
struct Layout {
  float bmin[3], bmax[3];
  int tilesX = 0, tilesZ = 0;
  int tileBits = 0, polyBits = 0;
};

// Smallest number of bits that can number v things: 1 gives 0, 5 gives 3, 8 gives 3.
int ceilLog2(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

// Runs on several threads at once, so it only reads its arguments and puts everything it makes,
// errors included, into the returned result.
TileResult buildTile(const NavInput& in, const std::vector<unsigned char>& triArea, const TileJob& job,
                     const NavBakeSettings& s, const Layout& lay) {
  TileResult out;
  if (job.tris.empty()) return out;
  rcContext ctx(false);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so voxel rounding never lets an agent
  // through where it does not fit. A radius of 0.4 with 0.3 cells becomes 2 cells.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give the side of a square, Recast wants its area in cells: 8 becomes 64, 20
  // becomes 400.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  // Erosion and regions near a tile's edge depend on what lies beyond it, so each tile is built
  // with a margin. A radius of 2 cells gives 5 on each side, and a 128-cell tile is voxelised at
  // 138.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

  const float tws = s.tileWorldSize();
  // The tile's own cell first, then widened by the border on x and z only; every tile spans the
  // full height of the input.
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
    // Only the indices are picked out per tile. They still refer to the whole vertex array, which
    // is therefore passed unchanged.
    tris.insert(tris.end(), in.indices.begin() + tri * 3, in.indices.begin() + tri * 3 + 3);
    areas.push_back(triArea[static_cast<size_t>(tri)]);
  }
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), static_cast<int>(in.vertexCount()), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *t.hf, cfg.walkableClimb)) {
    out.problem = "could not rasterise its triangles";
    return out;
  }
  // The first filter makes low steps above walkable ground walkable; the next two clear ledges and
  // spots without headroom. They run last so that a step raised by the first must still pass them.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *t.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *t.hf);

  t.chf = rcAllocCompactHeightfield();
  if (!t.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.hf, *t.chf)) {
    out.problem = "could not compact its height field";
    return out;
  }
  rcFreeHeightField(t.hf);
  // Freed early to keep peak memory down; null stops the destructor from freeing it again.
  t.hf = nullptr;
  // Shrinks the area by the agent's radius, so a path for the agent's centre keeps its body clear
  // of walls.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *t.chf)) {
    out.problem = "could not erode its walkable area";
    return out;
  }
  // No walkable span is a normal outcome, for example a tile holding only walls, so no problem is
  // reported.
  if (t.chf->spanCount == 0) return out;
  // The region builder reads the distance field, so the field must be built first.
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
  // Detour stores vertex indices in 16 bits and reserves 0xffff.
  if (t.pmesh->nverts >= 0xffff) {
    out.problem = "has too many vertices";
    return out;
  }
  // A polygon reference has only polyBits for the index within its tile; polygons past that could
  // not be told apart.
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
  // Agent sizes are in world units here, unlike the cell counts in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = job.x;
  // Detour calls the second ground axis y; it is z in this grid.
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
  // Detour allocated the blob, so it is copied into a vector and given back with dtFree.
  out.data.assign(data, data + size);
  dtFree(data);
  out.polys = t.pmesh->npolys;
  return out;
}

}  // namespace

// Marks and bounds the usable triangles, sizes the grid, sorts triangles into tiles, builds these
// in parallel and gathers the results. With no usable triangle, or a grid too large, the mesh
// comes back empty; a tile that fails is logged and left out.
NavBakeData bakeNavMesh(const NavInput& in, const NavBakeSettings& sIn, Log* log) {
  NavBakeData out;
  NavBakeSettings s = sIn;
  s.tileSize = std::clamp(s.tileSize, 16, 1024);
  // Written as a negated test so that NaN gets the default too.
  if (!(s.cellSize > 0.0f)) s.cellSize = 0.3f;
  if (!(s.cellHeight > 0.0f)) s.cellHeight = 0.2f;

  // Per triangle: what Recast should make of it, and its bounds.
  const size_t ntris = std::min(in.triangleCount(), in.areas.size());
  const int nverts = static_cast<int>(in.vertexCount());
  const float walkableY = std::cos(s.agentMaxSlope / 180.0f * 3.14159265f);
  // Surfaces that are too steep or not marked walkable keep the null area but are still
  // rasterised, so they act as obstacles.
  std::vector<unsigned char> triArea(ntris, RC_NULL_AREA);
  std::vector<char> used(ntris, 0);
  Layout lay{};
  bool any = false;
  for (size_t t = 0; t < ntris; ++t) {
    if (in.areas[t] == NavSurface::None) continue;
    const int* ix = &in.indices[t * 3];
    // A triangle with an index outside the vertex array is skipped, before its vertices are read.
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
      // The normal must point up, so winding matters: a floor wound the other way is not walkable.
      // At a 45 degree limit walkableY is about 0.707; a 30 degree slope has 0.866 and passes.
      // Zero-area triangles fail the length test.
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
  // At least one tile each way, since a single upright wall can have no extent along an axis.
  lay.tilesX = std::max(1, static_cast<int>(std::ceil((lay.bmax[0] - lay.bmin[0]) / tws)));
  lay.tilesZ = std::max(1, static_cast<int>(std::ceil((lay.bmax[2] - lay.bmin[2]) / tws)));
  // 32-bit polygon references: 10 bits of salt, the rest shared by tiles and
  // polygons. A grid too big for that gets bigger tiles.
  while (ceilLog2(static_cast<unsigned>(lay.tilesX * lay.tilesZ)) > 14 && s.tileSize < 1024) {
    // Doubling the side cuts the count to about a quarter: 200 x 200 tiles need 16 bits, 100 x 100
    // need 14 and fit.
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
  // 32 bits less 10 of salt leave 22. Ten tiles take 4 of them, leaving 18 for polygons. The cache
  // reader rejects a bake whose tile and polygon limits multiply to more than 2^22.
  lay.polyBits = 22 - lay.tileBits;

  // Bucket the triangles by the tiles (with their borders) they touch.
  const float border = (std::ceil(s.agentRadius / s.cellSize) + 3.0f) * s.cellSize;
  // Read again because the loop above may have enlarged the tiles.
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
    // With 38.4-unit tiles and a 1.5 border, a triangle from 37.5 to 38 reaches 39.5 and so lands
    // in tiles 0 and 1. The clamp is needed because the border extends past the outer tiles.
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
    // The counter gives each index to one thread, which writes only that slot of a vector that is
    // never resized, so no lock is needed.
    for (size_t j; (j = next.fetch_add(1)) < jobs.size();) results[j] = buildTile(in, triArea, jobs[j], s, lay);
  };
  // hardware_concurrency may return 0, hence the minimum of 1. The cap of 8 applies only to the
  // automatic choice.
  unsigned threads = s.threads > 0 ? static_cast<unsigned>(s.threads)
                                   : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  threads = std::min<unsigned>(threads, static_cast<unsigned>(jobs.size()));
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
    // The threads use locals of this function by reference, and the results are read right after,
    // so all must finish here.
    for (auto& th : pool) th.join();
  }

  rcVcopy(out.origin, lay.bmin);
  out.tileWidth = out.tileHeight = tw;
  // Rounded up to a power of two: 10 tiles give 16.
  out.maxTiles = 1 << lay.tileBits;
  out.maxPolys = 1 << lay.polyBits;
  for (size_t j = 0; j < jobs.size(); ++j) {
    if (!results[j].problem.empty() && log)
      log->warning("Navigation bake: tile " + std::to_string(jobs[j].x) + "," + std::to_string(jobs[j].z) + " " +
                   results[j].problem);
    // Empty tiles are dropped; the others carry their own coordinates, so gaps in the grid do no
    // harm.
    if (results[j].data.empty()) continue;
    out.tiles.push_back({jobs[j].x, jobs[j].z, std::move(results[j].data)});
    out.polygonCount += results[j].polys;
  }
  return out;
}

void DtNavMeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }

// The caller owns the mesh, and the bake stays intact for storing or reuse. A refused tile is
// logged and skipped, so the mesh may have holes.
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
    // DT_TILE_FREE_DATA makes the mesh release the blob with dtFree, so the copy must come from
    // dtAlloc.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.data.size()), DT_ALLOC_PERM));
    if (!copy) return nullptr;
    std::memcpy(copy, t.data.data(), t.data.size());
    if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      // The mesh takes ownership only when addTile succeeds; a refused copy is still ours to free.
      dtFree(copy);
      if (log) log->warning("Navigation mesh: tile " + std::to_string(t.x) + "," + std::to_string(t.z) + " refused");
    }
  }
  return mesh;
}

}  // namespace zv
