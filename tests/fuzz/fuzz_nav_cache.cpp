// Navigation cache files from a data folder anyone can write to. The harness
// puts the right checksum on the bytes first, so the fuzzer reaches the tile
// checks behind it; whatever passes them is handed to Detour and walked.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "platform/nav/nav_bake.hpp"

namespace {

// The file layout: magic, format version, key, checksum, then the body.
constexpr size_t kKeyAt = 8, kSumAt = 16, kBodyAt = 24;

uint64_t fnv(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  uint64_t key = 0;
  if (bytes.size() >= kBodyAt) {
    std::memcpy(&key, bytes.data() + kKeyAt, sizeof key);
    const uint64_t sum = fnv(bytes.data() + kBodyAt, bytes.size() - kBodyAt);
    std::memcpy(bytes.data() + kSumAt, &sum, sizeof sum);
  }
  zv::NavBakeData bake;
  if (!zv::deserializeNavBake(bytes, key, bake)) return 0;
  // What was read writes back to the same bytes.
  ZV_FUZZ_CHECK(zv::serializeNavBake(bake, key) == bytes);

  zv::NavMeshPtr mesh = zv::makeDetourMesh(bake);
  if (!mesh) return 0;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), 256))) return 0;
  dtQueryFilter filter;
  // A walk from the middle of the first tile towards the middle of the last.
  auto centre = [](const zv::NavBakeData::Tile& t, float* out) {
    dtMeshHeader h;
    std::memcpy(&h, t.data.data(), sizeof h);
    for (int i = 0; i < 3; ++i) out[i] = 0.5f * (h.bmin[i] + h.bmax[i]);
  };
  float a[3], b[3];
  centre(bake.tiles.front(), a);
  centre(bake.tiles.back(), b);
  const float extents[3] = {50.0f, 50.0f, 50.0f};
  dtPolyRef from = 0, to = 0;
  float pa[3], pb[3];
  query->findNearestPoly(a, extents, &filter, &from, pa);
  query->findNearestPoly(b, extents, &filter, &to, pb);
  if (!from || !to) return 0;
  dtPolyRef path[64];
  int count = 0;
  query->findPath(from, to, pa, pb, &filter, path, &count, 64);
  if (count > 0) {
    float straight[3 * 16];
    int corners = 0;
    query->findStraightPath(pa, pb, path, count, straight, nullptr, nullptr, &corners, 16);
    float hit = 0, normal[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    query->raycast(from, pa, pb, &filter, &hit, normal, visited, &nvisited, 16);
  }
  return 0;
}
