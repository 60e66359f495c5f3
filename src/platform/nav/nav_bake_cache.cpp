// The bake cache: the key that names a bake (its input geometry and
// settings), the checked byte form of a bake, and where bakes are kept: the
// last four in memory when there is no data directory, else one file per key
// under <data dir>/navcache.
#include "platform/nav/nav_bake.hpp"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/log/log.hpp"

namespace zv {

namespace {

// Bump whenever the bake or the byte form changes, so old cache files miss.
constexpr uint32_t kFormatVersion = 1;
constexpr char kMagic[4] = {'Z', 'V', 'N', 'V'};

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

// A tile blob is handed to Detour as it is, and Detour trusts every index in
// it: a polygon corner past the vertex array, a neighbour past the polygons or
// a bounding-volume escape of zero reads out of bounds or loops for ever. So a
// cache file passes the checksum and then every count, index and bound below,
// or it is thrown away and the mesh built anew. Our bakes hold ground
// polygons only (no off-mesh links), with a detail mesh and a BV tree.
bool tileIsSound(const unsigned char* data, size_t size, int maxPolys) {
  if (size < sizeof(dtMeshHeader)) return false;
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
  const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                        h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > (1 << 24)) return false;
  // Detour threads its free list through the links, starting at the last one.
  if (h.maxLinkCount < 1 || h.polyCount > maxPolys || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount ||
      h.detailMeshCount != h.polyCount || h.layer != 0)
    return false;
  const size_t headerBytes = dtAlign4(sizeof(dtMeshHeader));
  const size_t vertBytes = dtAlign4(sizeof(float) * 3 * h.vertCount);
  const size_t polyBytes = dtAlign4(sizeof(dtPoly) * h.polyCount);
  const size_t linkBytes = dtAlign4(sizeof(dtLink) * h.maxLinkCount);
  const size_t detailMeshBytes = dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount);
  const size_t detailVertBytes = dtAlign4(sizeof(float) * 3 * h.detailVertCount);
  const size_t detailTriBytes = dtAlign4(sizeof(unsigned char) * 4 * h.detailTriCount);
  const size_t bvBytes = dtAlign4(sizeof(dtBVNode) * h.bvNodeCount);
  const size_t offMeshBytes = dtAlign4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
  if (headerBytes + vertBytes + polyBytes + linkBytes + detailMeshBytes + detailVertBytes + detailTriBytes + bvBytes +
          offMeshBytes != size)
    return false;

  // Bounds: finite, ordered, and the agent sizes of a real bake.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(h.bmin[i]) || !std::isfinite(h.bmax[i]) || h.bmin[i] > h.bmax[i] ||
        h.bmax[i] - h.bmin[i] > 1e6f)
      return false;
  for (float f : {h.walkableHeight, h.walkableRadius, h.walkableClimb})
    if (!std::isfinite(f) || f < 0.0f) return false;
  if (h.bvNodeCount > 0 && !(std::isfinite(h.bvQuantFactor) && h.bvQuantFactor > 0.0f)) return false;

  // Each array read into aligned copies: the blob's own alignment is the file's.
  const unsigned char* at = data + headerBytes;
  auto read = [&at](auto& v, size_t index, size_t stride) { std::memcpy(&v, at + index * stride, sizeof v); };

  // Vertices lie in the tile's box (a cell of slack for rounding).
  const float slack = 1.0f;
  for (int i = 0; i < h.vertCount; ++i) {
    float v[3];
    read(v, static_cast<size_t>(i), sizeof v);
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(v[k]) || v[k] < h.bmin[k] - slack || v[k] > h.bmax[k] + slack) return false;
  }
  at += vertBytes;

  std::vector<dtPoly> polys(static_cast<size_t>(h.polyCount));
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly& p = polys[static_cast<size_t>(i)];
    read(p, static_cast<size_t>(i), sizeof(dtPoly));
    if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return false;
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return false;
      const unsigned short nei = p.neis[j];
      if (nei & DT_EXT_LINK) {
        if ((nei & 0xff) > 7) return false;  // one of the eight sides of the tile
      } else if (nei > h.polyCount) {
        return false;  // an inner neighbour is its index + 1
      }
    }
  }
  // Inner neighbours are mutual and meet over the same edge, walked the other
  // way: a ray follows these links from polygon to polygon until it leaves
  // the mesh, and one that is led back where it came from never does.
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& p = polys[static_cast<size_t>(i)];
    for (int j = 0; j < p.vertCount; ++j) {
      const unsigned short nei = p.neis[j];
      if (nei == 0 || (nei & DT_EXT_LINK)) continue;
      const int k = nei - 1;
      if (k == i) return false;
      const dtPoly& q = polys[static_cast<size_t>(k)];
      const unsigned short a = p.verts[j], b = p.verts[(j + 1) % p.vertCount];
      bool back = false;
      for (int e = 0; e < q.vertCount && !back; ++e)
        back = q.neis[e] == i + 1 && q.verts[e] == b && q.verts[(e + 1) % q.vertCount] == a;
      if (!back) return false;
    }
  }
  at += polyBytes + linkBytes;  // links are rebuilt by Detour when the tile is added

  for (int i = 0; i < h.detailMeshCount; ++i) {
    dtPolyDetail d;
    read(d, static_cast<size_t>(i), sizeof d);
    // Detour's closest-point search takes an edge of some detail triangle
    // without looking: a polygon needs at least one.
    if (d.triCount == 0) return false;
    if (static_cast<uint64_t>(d.vertBase) + d.vertCount > static_cast<uint64_t>(h.detailVertCount) ||
        static_cast<uint64_t>(d.triBase) + d.triCount > static_cast<uint64_t>(h.detailTriCount))
      return false;
    // A triangle corner is a polygon corner or one of this sub-mesh's own vertices.
    const int corners = polys[static_cast<size_t>(i)].vertCount + d.vertCount;
    const unsigned char* tris = data + headerBytes + vertBytes + polyBytes + linkBytes + detailMeshBytes +
                                detailVertBytes;
    bool outline = false;
    for (unsigned t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = tris + (static_cast<size_t>(d.triBase) + t) * 4;
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= corners) return false;
      // The fourth byte flags the triangle's edges on the polygon's outline;
      // the same search walks those and needs at least one.
      // Two bits per edge; the low one of each marks the outline.
      outline = outline || (tri[3] & 0x15) != 0;
    }
    if (!outline) return false;
  }
  at += detailMeshBytes;

  for (int i = 0; i < h.detailVertCount; ++i) {
    float v[3];
    read(v, static_cast<size_t>(i), sizeof v);
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(v[k]) || v[k] < h.bmin[k] - slack || v[k] > h.bmax[k] + slack) return false;
  }
  at += detailVertBytes + detailTriBytes;

  // The BV tree is walked by escape offsets: a leaf names a polygon, an inner
  // node skips forward past its children, never by zero or past the end.
  for (int i = 0; i < h.bvNodeCount; ++i) {
    dtBVNode n;
    read(n, static_cast<size_t>(i), sizeof n);
    if (n.i >= 0 ? n.i >= h.polyCount : (-static_cast<int64_t>(n.i) > h.bvNodeCount - i)) return false;
  }
  return true;
}

// Detour finds the tiles under a query box by walking the grid cells the box
// covers, one by one: a tile a millionth of a metre wide turns a query of a
// few metres into 10^14 steps. The smallest tile a bake makes is 16 cells of
// the smallest cell size we use; a tenth of a metre leaves room below that.
constexpr float kMinTileSide = 0.1f, kMaxTileSide = 1e5f, kMaxCoordinate = 1e7f;

bool gridIsSound(const NavBakeData& d) {
  for (float f : d.origin)
    if (!std::isfinite(f) || std::fabs(f) > kMaxCoordinate) return false;
  for (float side : {d.tileWidth, d.tileHeight})
    if (!(side >= kMinTileSide && side <= kMaxTileSide)) return false;
  return true;
}

// A tile covers exactly its grid cell across the ground (a bake cuts the
// border it builds with away again), give or take float rounding.
bool tileFitsItsCell(const NavBakeData& d, const dtMeshHeader& h) {
  const float side[2] = {d.tileWidth, d.tileHeight};
  const int cell[2] = {h.x, h.y};
  for (int k = 0; k < 2; ++k) {
    const int axis = k == 0 ? 0 : 2;
    const double lo = static_cast<double>(d.origin[axis]) + static_cast<double>(cell[k]) * side[k];
    const double hi = lo + side[k];
    const double slack = 1e-3 * side[k] + 1e-5 * (std::fabs(lo) + std::fabs(hi));
    if (std::fabs(h.bmin[axis] - lo) > slack || std::fabs(h.bmax[axis] - hi) > slack) return false;
  }
  return true;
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
  if (!gridIsSound(d) || maxTiles <= 0 || maxPolys <= 0 || static_cast<int64_t>(maxTiles) * maxPolys > (1ll << 22) ||
      count > static_cast<uint32_t>(maxTiles))
    return false;
  d.maxTiles = maxTiles;
  d.maxPolys = maxPolys;
  d.polygonCount = polys;
  d.tiles.resize(count);
  for (auto& t : d.tiles) {
    int32_t x = 0, z = 0;
    uint32_t size = 0;
    if (!r.get(x) || !r.get(z) || !r.get(size) || !r.getBytes(size, t.data)) return false;
    if (!tileIsSound(t.data.data(), t.data.size(), maxPolys)) return false;
    dtMeshHeader h;
    std::memcpy(&h, t.data.data(), sizeof h);
    if (h.x != x || h.y != z || !tileFitsItsCell(d, h)) return false;
    t.x = x;
    t.z = z;
  }
  if (!r.atEnd()) return false;
  out = std::move(d);
  return true;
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
  // The file's time is its last use: pruning keeps what is still loaded.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
  source = NavBakeSource::FileCache;
  return true;
}

void NavBakeCache::prune(uint64_t keep, Log* log) const {
  namespace fs = std::filesystem;
  const fs::path folder = dir_ / "navcache";
  const auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> bakes;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    std::error_code timeEc;
    const auto used = fs::last_write_time(p, timeEc);
    if (timeEc || !it->is_regular_file(timeEc)) continue;
    const std::string name = p.filename().string();
    if (name.find(".bin.tmp") != std::string::npos) {
      // Left by a run that stopped while writing; a live writer renames within seconds.
      if (now - used > kStaleTemp) fs::remove(p, timeEc);
    } else if (p.extension() == ".bin" && name != navBakeKeyText(keep) + ".bin") {
      bakes.emplace_back(used, p);
    }
  }
  std::sort(bakes.begin(), bakes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < bakes.size(); ++i) {
    // The newest few stay for other scenes and other builds of the game;
    // anything unused for a week belongs to a city that no longer exists.
    if (i + 1 < kKeptFiles && now - bakes[i].first < kUnusedFor) continue;
    std::error_code removeEc;
    if (fs::remove(bakes[i].second, removeEc) && log)
      log->info("Navigation cache " + bakes[i].second.filename().string() + " is no longer used; removed");
  }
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
    return;
  }
  prune(key, log);
}

}  // namespace zv
