// Baking the navigation mesh: Recast voxelises the walkable geometry tile by
// tile, Detour packs each tile. The result is a set of tile blobs that can be
// written to and read from the bake cache, so a scene load only rebuilds the
// mesh when its geometry or settings changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/nav/nav_input.hpp"

class dtNavMesh;

namespace zv {

class Log;

// Settings of the bake. Lengths in world units, angles in degrees.
struct NavBakeSettings {
  float cellSize = 0.3f;          // horizontal voxel size [> 0]
  float cellHeight = 0.2f;        // vertical voxel size [> 0]
  float agentHeight = 2.0f;       // clearance a walker needs
  float agentRadius = 0.4f;       // walls are kept this far from the walkable area (rounded up to whole cells)
  float agentMaxClimb = 0.6f;     // steps up to this height are walkable
  float agentMaxSlope = 45.0f;    // steeper surfaces are not walkable
  int tileSize = 128;             // cells per tile side [16 .. 1024]
  float regionMinSize = 8.0f;     // cells (side of a square): smaller islands are dropped
  float regionMergeSize = 20.0f;  // cells: smaller regions merge into neighbours
  float edgeMaxLength = 12.0f;    // world units; 0 = unlimited
  float edgeMaxError = 1.3f;      // cells
  float detailSampleDistance = 6.0f;  // in cells; < 0.9 turns detail sampling off
  float detailSampleMaxError = 1.0f;  // in cell heights
  int threads = 0;                // 0 = one per core (at most 8); the bake joins them all

  float tileWorldSize() const { return static_cast<float>(tileSize) * cellSize; }
};

// One baked mesh: the layout of its tiles and each tile's packed data.
struct NavBakeData {
  float origin[3] = {0, 0, 0};
  float tileWidth = 0.0f, tileHeight = 0.0f;
  int maxTiles = 0, maxPolys = 0;
  struct Tile {
    int x = 0, z = 0;
    std::vector<unsigned char> data;  // Detour tile blob
  };
  std::vector<Tile> tiles;
  int polygonCount = 0;
};

// The key of a bake: a hash of the geometry, the settings and the format.
uint64_t navBakeKey(const NavInput& input, const NavBakeSettings& settings);
std::string navBakeKeyText(uint64_t key);  // 16 hex digits

// Builds every tile that holds walkable area. Never fails on odd geometry;
// empty input gives an empty mesh.
NavBakeData bakeNavMesh(const NavInput& input, const NavBakeSettings& settings, Log* log = nullptr);

// A flat, checksummed byte form of a bake; read rejects anything malformed.
std::vector<unsigned char> serializeNavBake(const NavBakeData& data, uint64_t key);
bool deserializeNavBake(const std::vector<unsigned char>& bytes, uint64_t key, NavBakeData& out);

// A Detour mesh holding copies of the tiles; null when there are none or
// Detour refused them.
struct DtNavMeshDeleter {
  void operator()(dtNavMesh* m) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, DtNavMeshDeleter>;
NavMeshPtr makeDetourMesh(const NavBakeData& data, Log* log = nullptr);

// Where a bake came from.
enum class NavBakeSource { None, Built, MemoryCache, FileCache };
const char* navBakeSourceName(NavBakeSource s);

// The bake cache: files <dataDir>/navcache/<key>.bin when there is a data
// directory, a small in-process store when there is none. A file's time is
// its last use; storing a bake removes the files of meshes no longer loaded.
class NavBakeCache {
 public:
  // Kept besides the one just stored: at most this many files in all, and
  // none unused for longer than a week. Half-written files go after an hour.
  static constexpr size_t kKeptFiles = 4;
  static constexpr std::chrono::hours kUnusedFor{24 * 7};
  static constexpr std::chrono::hours kStaleTemp{1};

  explicit NavBakeCache(std::filesystem::path dataDir) : dir_(std::move(dataDir)) {}
  bool load(uint64_t key, NavBakeData& out, NavBakeSource& source, Log* log) const;
  // Writes the bake, then prunes the files of other keys.
  void store(uint64_t key, const NavBakeData& data, Log* log) const;
  void prune(uint64_t keep, Log* log) const;
  std::filesystem::path fileFor(uint64_t key) const;
  // Forgets the in-process store (tests).
  static void clearMemory();

 private:
  std::filesystem::path dir_;
};

}  // namespace zv
