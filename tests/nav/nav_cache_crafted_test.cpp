// Cache files whose checksum is right but whose tiles lie: each is refused
// before Detour sees it and the mesh is built anew; old files of other
// meshes are pruned when a new one is stored.
#include <DetourNavMesh.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "nav_fixture.hpp"

using zv::NavBakeSource;

namespace {

// Where the arrays of a Detour tile blob start, from its header's counts.
struct TileLayout {
  dtMeshHeader h;
  size_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree;
  // Computes the offsets from the counts as they stand in the header, so it has to be made before
  // a test changes them. The blob must hold at least a whole header.
  explicit TileLayout(const std::vector<unsigned char>& b) {
    std::memcpy(&h, b.data(), sizeof h);
    // Rounds up to a multiple of 4, as Detour aligns each array: 5 becomes 8, and 8 stays 8.
    auto a4 = [](size_t n) { return (n + 3) & ~size_t{3}; };
    verts = a4(sizeof(dtMeshHeader));
    // Twelve bytes are the three floats of one vertex. Each array starts where the one before it
    // ends, so the order of these lines is the order in the blob.
    polys = verts + a4(12 * static_cast<size_t>(h.vertCount));
    links = polys + a4(sizeof(dtPoly) * static_cast<size_t>(h.polyCount));
    detailMeshes = links + a4(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount));
    detailVerts = detailMeshes + a4(sizeof(dtPolyDetail) * static_cast<size_t>(h.detailMeshCount));
    detailTris = detailVerts + a4(12 * static_cast<size_t>(h.detailVertCount));
    // A detail triangle takes four bytes: three corner indices and one byte of edge flags.
    bvTree = detailTris + a4(4 * static_cast<size_t>(h.detailTriCount));
  }
};

// Changes one T inside the blob. It is copied out and back because a byte offset need not be
// aligned for T. T has to be named at the call, as it cannot be deduced from a lambda.
template <class T>
void edit(std::vector<unsigned char>& b, size_t at, const std::function<void(T&)>& change) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  change(v);
  std::memcpy(b.data() + at, &v, sizeof v);
}

std::filesystem::path freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("zv-navcraft-" + name + "-" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(dir);
  return dir;
}

TEST(NavCacheCrafted, TilesWithBadIndicesAreRefusedDespiteAGoodChecksum) {
  const zv::NavBakeData good = zv::bakeNavMesh(navtest::yard(), {});
  ASSERT_FALSE(good.tiles.empty());
  const uint64_t key = 7;
  {
    zv::NavBakeData out;
    // The unchanged bake has to pass first; otherwise the refusals below would say nothing about
    // the edits.
    ASSERT_TRUE(zv::deserializeNavBake(zv::serializeNavBake(good, key), key, out)) << "a real bake passes";
  }
  using Blob = std::vector<unsigned char>;
  struct Case {
    const char* what;
    // Gets the blob to change and the offsets taken before the change.
    std::function<void(Blob&, const TileLayout&)> craft;
  };
  const Case cases[] = {
      {"polygon corner 0xFFFF",
       [](Blob& b, const TileLayout& l) { edit<dtPoly>(b, l.polys, [](dtPoly& p) { p.verts[0] = 0xFFFF; }); }},
      {"polygon corner one past the vertices",
       [](Blob& b, const TileLayout& l) {
         // Valid corners run from 0 to vertCount - 1, so this is the smallest index that is wrong.
         edit<dtPoly>(b, l.polys, [&](dtPoly& p) { p.verts[1] = static_cast<unsigned short>(l.h.vertCount); });
       }},
      {"polygon with seven corners",
       [](Blob& b, const TileLayout& l) { edit<dtPoly>(b, l.polys, [](dtPoly& p) { p.vertCount = 7; }); }},
      {"neighbour past the polygons",
       [](Blob& b, const TileLayout& l) {
         // Neighbours are stored as index + 1, with 0 for none. The last polygon is therefore
         // polyCount, and polyCount + 1 is the first value out of range.
         edit<dtPoly>(b, l.polys, [&](dtPoly& p) { p.neis[0] = static_cast<unsigned short>(l.h.polyCount + 1); });
       }},
      {"outer link to a ninth side",
       [](Blob& b, const TileLayout& l) {
         // DT_EXT_LINK marks an edge on the tile's border, and the low bits name the side, 0 to 7.
         edit<dtPoly>(b, l.polys, [](dtPoly& p) { p.neis[0] = DT_EXT_LINK | 9; });
       }},
      {"off-mesh polygon type",
       [](Blob& b, const TileLayout& l) { edit<dtPoly>(b, l.polys, [](dtPoly& p) { p.setType(DT_POLYTYPE_OFFMESH_CONNECTION); }); }},
      {"no links at all",
       [](Blob& b, const TileLayout&) {
         // Fewer links shrinks the blob: cut the link array out and fix the count.
         edit<dtMeshHeader>(b, 0, [](dtMeshHeader& h) { h.maxLinkCount = 0; });
       }},
      {"more polygons than a tile may address",
       [](Blob& b, const TileLayout&) { edit<dtMeshHeader>(b, 0, [](dtMeshHeader& h) { h.polyCount = 1 << 20; }); }},
      {"not-a-number bounds",
       [](Blob& b, const TileLayout&) { edit<dtMeshHeader>(b, 0, [](dtMeshHeader& h) { h.bmin[0] = std::nanf(""); }); }},
      {"upside-down bounds",
       [](Blob& b, const TileLayout&) { edit<dtMeshHeader>(b, 0, [](dtMeshHeader& h) { std::swap(h.bmin[1], h.bmax[1]); h.bmin[1] += 1; }); }},
      {"vertex far outside the tile",
       [](Blob& b, const TileLayout& l) { edit<float>(b, l.verts, [](float& x) { x = 1e9f; }); }},
      {"detail mesh past the detail vertices",
       [](Blob& b, const TileLayout& l) {
         // The sub-mesh would start right behind the last detail vertex, so its single vertex is
         // already out of range.
         edit<dtPolyDetail>(b, l.detailMeshes, [&](dtPolyDetail& d) { d.vertBase = static_cast<unsigned>(l.h.detailVertCount); d.vertCount = 1; });
       }},
      {"polygon whose detail mesh has no triangle (found by fuzzing: a null read in Detour)",
       [](Blob& b, const TileLayout& l) { edit<dtPolyDetail>(b, l.detailMeshes, [](dtPolyDetail& d) { d.triCount = 0; }); }},
      {"polygon whose detail triangles have no outline edge (found by fuzzing: the same null read)",
       [](Blob& b, const TileLayout& l) {
         dtPolyDetail d;
         std::memcpy(&d, b.data() + l.detailMeshes, sizeof d);
         // The fourth byte of a detail triangle holds its edge flags; 0 says that none of its
         // edges lies on the polygon's outline. All triangles of the first polygon are cleared,
         // since one flagged edge would be enough.
         for (unsigned t = 0; t < d.triCount; ++t) b[l.detailTris + (d.triBase + t) * 4 + 3] = 0;
       }},
      {"detail vertex far outside the tile",
       [](Blob& b, const TileLayout& l) { edit<float>(b, l.detailVerts + 4, [](float& y) { y = -1e7f; }); }},
      {"detail triangle corner past its sub-mesh",
       [](Blob& b, const TileLayout& l) { b[l.detailTris] = 250; }},
      {"bounding-volume escape of zero (a walk that never ends)",
       [](Blob& b, const TileLayout& l) {
         // In a tree node a negative value is the number of nodes to skip, and any other value is
         // a polygon index. This loop turns each skip into polygon 0.
         for (int i = 0; i < l.h.bvNodeCount; ++i)
           edit<dtBVNode>(b, l.bvTree + sizeof(dtBVNode) * static_cast<size_t>(i), [](dtBVNode& n) {
             if (n.i < 0) n.i = 0;
           });
         // Has to come after the loop, which would set it to 0 again. The first node now asks to
         // skip a million nodes, far past the end of the tree.
         edit<dtBVNode>(b, l.bvTree, [](dtBVNode& n) { n.i = -1000000; });
       }},
      {"bounding-volume leaf past the polygons",
       [](Blob& b, const TileLayout& l) {
         // Writes to the last node; the assertion on bvNodeCount in the test loop keeps this
         // offset inside the tree.
         edit<dtBVNode>(b, l.bvTree + sizeof(dtBVNode) * static_cast<size_t>(l.h.bvNodeCount - 1),
                        [&](dtBVNode& n) { n.i = l.h.polyCount + 5; });
       }},
      {"inner neighbour that does not point back (found by fuzzing: a ray led to and fro for ever)",
       [](Blob& b, const TileLayout& l) {
         auto polyAt = [&](int i) { return l.polys + sizeof(dtPoly) * static_cast<size_t>(i); };
         // Looks for the first edge shared inside the tile and breaks it from one side only. If
         // polygon 0 names neighbour 3, that is the polygon at index 2; each of its edges that
         // holds 1 is set to 0, so 0 still leads to 2 but 2 no longer leads back.
         for (int i = 0; i < l.h.polyCount; ++i) {
           dtPoly p;
           std::memcpy(&p, b.data() + polyAt(i), sizeof p);
           for (int j = 0; j < p.vertCount; ++j)
             if (p.neis[j] != 0 && !(p.neis[j] & DT_EXT_LINK)) {
               edit<dtPoly>(b, polyAt(p.neis[j] - 1), [&](dtPoly& q) {
                 for (int e = 0; e < q.vertCount; ++e)
                   if (q.neis[e] == i + 1) q.neis[e] = 0;
               });
               // One broken pair is enough, so the rest of the tile stays as it was.
               return;
             }
         }
         // Reached only if nothing was changed. The blob would then still be good, and this
         // message tells why the case fails.
         ADD_FAILURE() << "the tile has no inner neighbours";
       }},
      {"polygon that is its own neighbour",
       [](Blob& b, const TileLayout& l) { edit<dtPoly>(b, l.polys, [](dtPoly& p) { p.neis[0] = 1; }); }},
      {"tile placed elsewhere than its record says",
       [](Blob& b, const TileLayout&) { edit<dtMeshHeader>(b, 0, [](dtMeshHeader& h) { h.x += 3; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that a refusal comes from this one edit and not from an
    // earlier one.
    zv::NavBakeData crafted = good;
    Blob& blob = crafted.tiles[0].data;
    // Taken before the edit: several cases change the header's counts, and offsets computed from
    // those would point to the wrong arrays.
    const TileLayout layout(blob);
    // The tree cases write to the first and to the last node, which must exist and be different.
    ASSERT_GT(layout.h.bvNodeCount, 1);
    c.craft(blob, layout);
    // With maxLinkCount at 0 the detail meshes are expected where the links used to start, so the
    // link array is cut out to match. The step is tied to the case by its name: rename one and the
    // other must follow.
    if (std::string(c.what) == "no links at all")
      blob.erase(blob.begin() + static_cast<long>(layout.links), blob.begin() + static_cast<long>(layout.detailMeshes));
    zv::NavBakeData out;
    // Serializing after the edit gives the changed bytes a matching checksum, so only the checks
    // on the content are left to refuse them.
    EXPECT_FALSE(zv::deserializeNavBake(zv::serializeNavBake(crafted, key), key, out));
  }
}

// The tile grid itself: Detour walks every grid cell a query box covers, so
// a grid of tiny cells makes a query of a few metres run for ever.
TEST(NavCacheCrafted, AGridThatDoesNotFitItsTilesIsRefused) {
  const zv::NavBakeData good = zv::bakeNavMesh(navtest::yard(), {});
  ASSERT_FALSE(good.tiles.empty());
  const uint64_t key = 7;
  struct Case {
    const char* what;
    std::function<void(zv::NavBakeData&)> craft;
  };
  // These cases change only the grid's origin and tile size; the tiles stay as baked. With a width
  // of 1e-6 a box 10 wide covers 10^7 cells along each axis, which makes 10^14 in all.
  const Case cases[] = {
      {"tiles a millionth of a metre wide (a query of a few metres walks 10^14 cells)",
       [](zv::NavBakeData& d) { d.tileWidth = d.tileHeight = 1e-6f; }},
      {"tiles a little narrower than their contents", [](zv::NavBakeData& d) { d.tileHeight *= 0.9f; }},
      {"infinite tiles", [](zv::NavBakeData& d) { d.tileWidth = std::numeric_limits<float>::infinity(); }},
      {"grid moved off its tiles", [](zv::NavBakeData& d) { d.origin[0] += 0.5f * d.tileWidth; }},
      {"grid at a not-a-number origin", [](zv::NavBakeData& d) { d.origin[2] = std::nanf(""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::NavBakeData crafted = good;
    c.craft(crafted);
    zv::NavBakeData out;
    EXPECT_FALSE(zv::deserializeNavBake(zv::serializeNavBake(crafted, key), key, out));
  }
}

TEST(NavCacheCrafted, ACraftedFileIsRebuiltAndTheGameWalks) {
  const auto dir = freshDir("rebuilt");
  zv::NavBakeSettings settings;
  // Made from the same yard and default settings that the engine uses below. With another key the
  // engine would not look for this file, and the mesh would be built without the crafted one ever
  // being read.
  const uint64_t key = zv::navBakeKey(navtest::yard(), settings);
  zv::NavBakeData crafted = zv::bakeNavMesh(navtest::yard(), settings);
  for (auto& t : crafted.tiles) {
    // Worked out for each tile, since the counts, and with them the offsets, differ from tile to
    // tile.
    const TileLayout l(t.data);
    edit<dtPoly>(t.data, l.polys, [](dtPoly& p) { p.verts[0] = 0xFFFF; });
  }
  const auto file = zv::NavBakeCache(dir).fileFor(key);
  // The file is written by hand here, and an output stream does not create missing directories.
  std::filesystem::create_directories(file.parent_path());
  {
    const auto bytes = zv::serializeNavBake(crafted, key);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the engine opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
  auto& nav = e.world().system<zv::NavWorld>();
  nav.addInput(navtest::yard());
  // The file is found under its key but refused, so the source has to be Built and not FileCache.
  EXPECT_EQ(nav.bake().source, NavBakeSource::Built);
  EXPECT_TRUE(e.log().contains("is damaged; the mesh is built anew"));
  std::vector<zv::Vec3> corners;
  EXPECT_TRUE(nav.findPath({-10, 0, -6}, {0, 0, 6}, corners));
  std::filesystem::remove_all(dir);
}

TEST(NavCachePrune, StoringABakeRemovesFilesNoLongerUsed) {
  namespace fs = std::filesystem;
  const auto dir = freshDir("prune");
  const zv::NavBakeCache cache(dir);
  const zv::NavBakeData data = zv::bakeNavMesh(navtest::yard(), {});
  const auto now = fs::file_time_type::clock::now();
  // Moves a file's write time into the past. Pruning goes by that time, so the test need not wait
  // for days.
  auto age = [&](const fs::path& p, std::chrono::hours h) { fs::last_write_time(p, now - h); };

  // An old city's mesh untouched for eight days, one used yesterday, a
  // half-written file from a run that died, and a file that is not ours.
  cache.store(1, data, nullptr);
  // The same mesh is stored under several keys; here the key matters only as the name of the file.
  cache.store(2, data, nullptr);
  age(cache.fileFor(1), std::chrono::hours(24 * 8));
  age(cache.fileFor(2), std::chrono::hours(24));
  const fs::path tmp = cache.fileFor(3).string() + ".tmp123";
  const fs::path other = dir / "navcache" / "notes.txt";
  std::ofstream(tmp) << "half";
  std::ofstream(other) << "mine";
  age(tmp, std::chrono::hours(2));

  zv::Log log;
  // Only this store gets a log, so the message checked below comes from its pruning.
  cache.store(3, data, &log);
  EXPECT_FALSE(fs::exists(cache.fileFor(1))) << "unused for a week";
  EXPECT_TRUE(fs::exists(cache.fileFor(2))) << "used yesterday";
  EXPECT_TRUE(fs::exists(cache.fileFor(3)));
  // Two hours are enough for a temporary file to go, while a finished bake of a day stays.
  EXPECT_FALSE(fs::exists(tmp));
  // A file in the cache directory with a foreign name has to be left alone.
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(log.contains("is no longer used; removed"));

  // However recent, no more than kKeptFiles bakes stay; the least recently
  // used go first, and loading a file counts as using it.
  fs::remove_all(dir / "navcache");
  // Keys 4 to 8 are given ages of 6, 5, 4, 3 and 2 hours, so 4 is the least recently used. All are
  // well under a week, which leaves only the limit on the number of files to remove any.
  for (uint64_t k = 4; k <= 8; ++k) {
    cache.store(k, data, nullptr);
    age(cache.fileFor(k), std::chrono::hours(static_cast<int>(10 - k)));
  }
  zv::NavBakeData out;
  NavBakeSource source;
  // Loading makes 5 the newest, though by its given age it would be the next to go.
  ASSERT_TRUE(cache.load(5, out, source, nullptr));
  // Key 4 is already gone by now or goes here, as the oldest. After the load the next oldest is 6
  // with its 4 hours, so 5, 7, 8 and 9 stay.
  cache.store(9, data, nullptr);
  size_t bins = 0;
  // The comparison adds 1 for each .bin file and 0 for others, so temporary files do not count.
  for (auto& f : fs::directory_iterator(dir / "navcache")) bins += f.path().extension() == ".bin";
  EXPECT_EQ(bins, zv::NavBakeCache::kKeptFiles);
  EXPECT_TRUE(fs::exists(cache.fileFor(9)));
  EXPECT_TRUE(fs::exists(cache.fileFor(5))) << "loaded just now";
  EXPECT_TRUE(fs::exists(cache.fileFor(8)));
  EXPECT_TRUE(fs::exists(cache.fileFor(7)));
  EXPECT_FALSE(fs::exists(cache.fileFor(6)));
  EXPECT_FALSE(fs::exists(cache.fileFor(4)));
  fs::remove_all(dir);
}

}  // namespace
