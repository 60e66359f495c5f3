/*
 * Checks how geometry is turned into a walkable mesh, and how a finished bake is stored and found
 * again. The cache tests load the same yard in one engine after another and read from the bake
 * report whether the mesh was built, read from a file or taken from memory. The key made from
 * geometry and settings links a bake to its cache file, so the tests vary one of these at a time.
 * The other tests look at the mesh itself through point samples, paths and its surface triangles.
 */
#include <fstream>
#include <random>

#include "nav_fixture.hpp"

using zv::NavBakeSource;

namespace {

// A fresh data directory per test, removed afterwards.
std::filesystem::path freshDir(const std::string& name) {
  // The random suffix keeps test runs that share the temporary directory apart. Only the path is
  // returned; the directory itself is not created here.
  auto dir = std::filesystem::temp_directory_path() /
             ("zv-nav-" + name + "-" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(dir);
  return dir;
}

struct Baked {
  zv::NavBakeReport report;
  bool walks = false;  // an agent on it can find a path
};

// One scene's life: its own engine, the yard, a bake, a short walk.
Baked loadScene(const std::filesystem::path& dataDir, const zv::NavInput& geometry) {
  // The engine ends with this call, so a second load can profit from the first only through the
  // data directory or the memory cache.
  zv::Engine e(zvtest::quietOptions({.dataDir = dataDir}));
  auto& nav = e.world().system<zv::NavWorld>();
  nav.addInput(geometry);
  Baked b;
  b.report = nav.bake();
  std::vector<zv::Vec3> corners;
  // A direct path has two corners. The line from (-10, -6) to (0, 6) meets the wall's end, so a
  // right path has at least one bend, hence three.
  b.walks = nav.findPath({-10, 0, -6}, {0, 0, 6}, corners) && corners.size() >= 3;
  return b;
}

TEST(NavBakeCache, SecondLoadReadsTheFileAndGetsTheSameMesh) {
  const auto dir = freshDir("file");
  const Baked first = loadScene(dir, navtest::yard());
  EXPECT_EQ(first.report.source, NavBakeSource::Built);
  EXPECT_TRUE(first.walks);
  const auto file = dir / "navcache" / (zv::navBakeKeyText(first.report.key) + ".bin");
  EXPECT_TRUE(std::filesystem::exists(file));

  const Baked second = loadScene(dir, navtest::yard());
  // Both loads run in one process, yet with a data directory the file is the expected source, not
  // memory.
  EXPECT_EQ(second.report.source, NavBakeSource::FileCache);
  EXPECT_EQ(second.report.key, first.report.key);
  EXPECT_EQ(second.report.polygons, first.report.polygons);
  EXPECT_EQ(second.report.tiles, first.report.tiles);
  EXPECT_TRUE(second.walks);

  // Other geometry is another key: built again, and the old file stays.
  zv::NavInput moved = navtest::yard();
  moved.addBox({10, 1, 10}, {1, 1, 1}, zv::NavSurface::Obstacle);
  const Baked third = loadScene(dir, moved);
  EXPECT_EQ(third.report.source, NavBakeSource::Built);
  EXPECT_NE(third.report.key, first.report.key);
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove_all(dir);
}

TEST(NavBakeCache, WithoutADataDirectoryTheSecondLoadUsesMemory) {
  // The memory cache outlives the engines, so a yard left there by an earlier load would make the
  // first load below report MemoryCache.
  zv::NavBakeCache::clearMemory();
  EXPECT_EQ(loadScene({}, navtest::yard()).report.source, NavBakeSource::Built);
  const Baked again = loadScene({}, navtest::yard());
  EXPECT_EQ(again.report.source, NavBakeSource::MemoryCache);
  EXPECT_TRUE(again.walks);
}

TEST(NavBakeCache, SettingsArePartOfTheKey) {
  zv::NavBakeSettings a, b;
  b.agentRadius = 0.6f;
  EXPECT_NE(zv::navBakeKey(navtest::yard(), a), zv::navBakeKey(navtest::yard(), b));
  // The two inputs are built separately, so the key must depend on their content alone.
  EXPECT_EQ(zv::navBakeKey(navtest::yard(), a), zv::navBakeKey(navtest::yard(), a));
}

TEST(NavBakeCache, DamagedFileIsRebuiltAndReplaced) {
  const auto dir = freshDir("damaged");
  const Baked first = loadScene(dir, navtest::yard());
  const auto file = dir / "navcache" / (zv::navBakeKeyText(first.report.key) + ".bin");
  {
    // Opening for both reading and writing keeps the content, so the put below replaces a single
    // byte. Opening for writing alone would empty the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(200);
    f.put('\x5a');
  }
  zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
  auto& nav = e.world().system<zv::NavWorld>();
  nav.addInput(navtest::yard());
  EXPECT_EQ(nav.bake().source, NavBakeSource::Built);
  EXPECT_TRUE(e.log().contains("is damaged; the mesh is built anew"));
  // Reading from the file again shows that the rebuilt mesh has replaced the damaged one on disk.
  EXPECT_EQ(loadScene(dir, navtest::yard()).report.source, NavBakeSource::FileCache);
  std::filesystem::remove_all(dir);
}

TEST(NavBakeBytes, MalformedBytesAreRejected) {
  const zv::NavBakeData data = zv::bakeNavMesh(navtest::yard(), {});
  ASSERT_FALSE(data.tiles.empty());
  // The key is written into the bytes, and reading them with another key must fail; the "other
  // key" case below relies on this.
  const uint64_t key = 42;
  const auto good = zv::serializeNavBake(data, key);
  zv::NavBakeData out;
  ASSERT_TRUE(zv::deserializeNavBake(good, key, out));
  EXPECT_EQ(out.tiles.size(), data.tiles.size());
  EXPECT_EQ(out.tiles[0].data, data.tiles[0].data);

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    uint64_t key;
  };
  auto flipped = good;
  // The exclusive or changes one bit whatever the byte was, so the content surely differs.
  flipped[flipped.size() / 2] ^= 0x10;
  auto truncated = good;
  truncated.resize(good.size() - 7);
  auto longer = good;
  longer.push_back(0);
  const Case cases[] = {
      {"empty", {}, key},
      {"other key", good, key + 1},
      {"flipped byte", flipped, key},
      {"truncated", truncated, key},
      {"trailing byte", longer, key},
      {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 24), key},
  };
  for (const auto& c : cases) {
    zv::NavBakeData d;
    EXPECT_FALSE(zv::deserializeNavBake(c.bytes, c.key, d)) << c.what;
  }
}

TEST(NavBake, WalkableSlopesObstaclesAndIgnoredGeometry) {
  zv::NavInput in;
  in.addQuad(0, 0, 10, 10, 0.0f, zv::NavSurface::Walkable);
  // A steep ramp (60 degrees) and a flat plate marked as nothing.
  const float h = 10.0f * std::tan(60.0f * 3.14159265f / 180.0f);
  // The ramp rises about 17.3 over a run of 10, which is the 60 degrees.
  in.appendTriangles({20, 0, 0, 30, h, 0, 30, h, 10, 20, 0, 10}, {0, 3, 2, 0, 2, 1}, zv::NavSurface::Walkable);
  in.addQuad(40, 0, 50, 10, 0.0f, zv::NavSurface::None);
  // Indices past the vertex list are dropped, not read.
  in.appendTriangles({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 7}, zv::NavSurface::Walkable);
  // Two triangles each for the floor, the ramp and the plate. The plate counts as input although
  // it is not baked, and the triangle with index 7 adds nothing.
  EXPECT_EQ(in.triangleCount(), 6u);

  zv::Engine e(zvtest::quietOptions());
  auto& nav = e.world().system<zv::NavWorld>();
  nav.addInput(in);
  nav.bake();
  zv::Vec3 p;
  EXPECT_TRUE(nav.samplePosition({5, 0, 5}, 0.5f, p));
  // Halfway along the ramp and at its own height there, so a miss cannot come from sampling beside
  // it.
  EXPECT_FALSE(nav.samplePosition({25, h / 2, 5}, 0.5f, p)) << "too steep to walk";
  EXPECT_FALSE(nav.samplePosition({45, 0, 5}, 0.5f, p)) << "not part of the bake";
}

TEST(NavBake, NoGeometryGivesNoMeshAndAgentsWarn) {
  zv::Engine e(zvtest::quietOptions());
  auto& g = e.world().create("alone");
  auto& a = g.addComponent<zv::NavMeshAgent>();
  e.runFrames(10);
  auto& nav = e.world().system<zv::NavWorld>();
  // A bake without geometry still counts as done; whether there is anything to walk on is a
  // separate question, answered by hasMesh().
  EXPECT_TRUE(nav.baked());
  EXPECT_FALSE(nav.hasMesh());
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_EQ(e.log().count("'alone' is not close enough"), 1u);
  EXPECT_TRUE(e.log().contains("Navigation mesh: no walkable geometry"));
}

TEST(NavBake, TheSurfaceCoversTheYardLessTheWallAndTheEdges) {
  zv::Engine e(zvtest::quietOptions());
  auto& nav = e.world().system<zv::NavWorld>();
  nav.addInput(navtest::yard());
  nav.bake();
  std::vector<zv::Vec3> tris;
  nav.surfaceTriangles(tris);
  ASSERT_EQ(tris.size() % 3, 0u);
  float area = 0.0f, lowest = 1e9f, highest = -1e9f;
  for (size_t i = 0; i < tris.size(); i += 3) {
    // Half the length of the cross product of two edges is a triangle's area, whichever way it is
    // wound.
    area += 0.5f * zv::length(glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]));
    for (int k = 0; k < 3; ++k) {
      lowest = std::min(lowest, tris[i + k].y);
      highest = std::max(highest, tris[i + k].y);
    }
  }
  // 40 x 40, less a band along the edges and the wall grown by the agent
  // radius rounded up to whole cells (0.6); outlines are simplified, which
  // takes off a little more.
  const float expected = 38.8f * 38.8f - 11.2f * 2.2f;
  // 38.8 is 40 less 0.6 on either side; 11.2 x 2.2 is the 10 x 1 wall with 0.6 added all round.
  // That gives 1505.4 - 24.6 = 1480.8, with about 59 allowed either way.
  EXPECT_NEAR(area, expected, expected * 0.04f);
  EXPECT_NEAR(lowest, 0.0f, 0.05f);
  EXPECT_NEAR(highest, 0.0f, 0.05f) << "nothing on top of the wall";
}

TEST(NavBake, TheSameInputBakesToTheSameBytesOnAnyNumberOfThreads) {
  zv::NavBakeSettings one, many;
  one.threads = 1;
  many.threads = 6;
  // Small tiles split the yard into many, so that six threads have work to share.
  one.tileSize = many.tileSize = 32;
  const auto a = zv::serializeNavBake(zv::bakeNavMesh(navtest::yard(), one), 1);
  const auto b = zv::serializeNavBake(zv::bakeNavMesh(navtest::yard(), many), 1);
  // Comparing all the bytes also catches tiles stored in the order in which the threads finished.
  // Both sides use key 1, as the key is part of the bytes.
  EXPECT_EQ(a, b);
}

TEST(NavBake, TiledMeshJoinsAcrossTileEdges) {
  // Small tiles so that a short walk crosses several of them.
  zv::Engine e(zvtest::quietOptions());
  auto& nav = e.world().system<zv::NavWorld>();
  nav.settings.tileSize = 32;
  nav.addInput(navtest::yard());
  const auto& r = nav.bake();
  EXPECT_GE(r.tiles, 16);
  std::vector<zv::Vec3> corners;
  ASSERT_TRUE(nav.findPath({-18, 0, -18}, {18, 0, 18}, corners));
  // A path that broke off at a tile edge would end short of the goal, so the last corner is
  // checked too.
  EXPECT_NEAR(corners.back().x, 18.0f, 0.1f);
  EXPECT_NEAR(corners.back().z, 18.0f, 0.1f);
}

}  // namespace
