// The city: the same on every build, each rifle on its roof with a clear view
// of its mission, and the mission routes on the navigation mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/missions.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_world.hpp"
#include "scenes/city/city.hpp"
#include "support/quiet_engine.hpp"

namespace {

using zv::Vec3;

// Checks the generated city against the ten mission sites, using rays for sight lines and heights
// and the navigation mesh for routes. The shared fixture builds and bakes once, and its tests only
// query that world, while the build and cache tests create engines of their own. All of them use
// this directory, named after the process id. Each call wipes it, so it must not be called while
// another engine in the process still relies on its files.
std::filesystem::path scratchDir() {
  auto dir = std::filesystem::temp_directory_path() / ("zv-city-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// One city, built and baked once for the whole suite.
class CityTest : public ::testing::Test {
 protected:
  // The order matters: statics are cleared before the engine exists, and the city is built before
  // the bake, which needs its geometry.
  static void SetUpTestSuite() {
    zv::resetAllStatics();
    dir_ = scratchDir();
    engine_ = std::make_unique<zv::Engine>(zvtest::quietOptions({.dataDir = dir_}));
    buildCity(engine_->world());
    bake_ = engine_->world().system<zv::NavWorld>().bake();
    engine_->step(1.0f / 60.0f);
  }
  static void TearDownTestSuite() {
    // The engine goes before the directory it works in is removed, and here instead of at process
    // exit, when other statics may already be gone.
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }
  zv::NavWorld& nav() { return engine_->world().system<zv::NavWorld>(); }

  // What blocks the segment, by name, or "" when it is clear.
  static zv::PhysicsWorld& physics() { return engine_->world().system<zv::PhysicsWorld>(); }
  // The ray runs from the first point to the second and no further, so things behind the target do
  // not count. Returning the name and hit point, and not a bool, makes a failed check say what
  // stands in the way.
  static std::string blocker(const Vec3& a, const Vec3& b) {
    zv::RaycastHit hit;
    if (!physics().raycast(a, b - a, hit, glm::length(b - a))) return "";
    zv::GameObject* g = hit.gameObject();
    return (g ? g->name() : std::string("?")) + " at " + std::to_string(hit.point.x) + "," +
           std::to_string(hit.point.y) + "," + std::to_string(hit.point.z);
  }

  // Height of the first solid thing below `from`, or -1e9.
  static float groundBelow(const Vec3& from, std::string* tag = nullptr) {
    zv::RaycastHit hit;
    // Nothing within 200 units gives a height so low that the checks on it fail. The tag is then
    // left as the caller set it.
    if (!physics().raycast(from, {0, -1, 0}, hit, 200.0f)) return -1e9f;
    if (tag && hit.gameObject()) *tag = hit.gameObject()->tag();
    return hit.point.y;
  }

  // These are static because they belong to the suite and not to one test. A test that changed the
  // world would change it for those that run after it.
  static inline std::filesystem::path dir_;
  static inline std::unique_ptr<zv::Engine> engine_;
  static inline zv::NavBakeReport bake_;
};

TEST_F(CityTest, EachRifleStandsOnARoofAtItsHeight) {
  for (int m = 1; m <= 10; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    const MissionSite& s = missionSite(m);
    std::string tag;
    // The ray starts one unit above the rifle's position, because one starting at the surface
    // could miss the roof itself. The position may float up to 0.3 above the roof but sink no more
    // than 0.01 into it.
    float roof = groundBelow(s.firingPosition + Vec3(0, 1, 0), &tag);
    EXPECT_LE(roof, s.firingPosition.y + 0.01f);
    EXPECT_GE(roof, s.firingPosition.y - 0.3f);
    EXPECT_EQ(tag, "scene");
    // The intro flight ends over the same roof, not in the air beyond it.
    float below = groundBelow(s.flightPoint);
    EXPECT_NEAR(below, roof, 0.31f);
  }
}

TEST_F(CityTest, FromEachRifleTheMissionIsInPlainView) {
  // Mission points lie on the ground, so sight lines aim one unit higher, at about the body of
  // someone standing there.
  const Vec3 chest(0, 1, 0);
  for (int m = 1; m <= 10; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    const MissionSite& s = missionSite(m);
    Vec3 eye = s.eye();
    // Height is left out, so the range of 60 to 220 is measured across the map and a tall roof
    // does not add to it.
    float d = glm::length(Vec3(s.focus.x - eye.x, 0, s.focus.z - eye.z));
    EXPECT_GE(d, 60.0f);
    EXPECT_LE(d, 220.0f);
    // The focus lies along the heading.
    Vec3 f(std::sin(glm::radians(s.heading)), 0, std::cos(glm::radians(s.heading)));
    // A heading of 0 looks along +z and one of 90 along +x. A dot product over 0.9 allows the
    // focus to lie about 25 degrees to either side.
    EXPECT_GT(glm::dot(glm::normalize(Vec3(s.focus.x - eye.x, 0, s.focus.z - eye.z)), f), 0.9f);
    EXPECT_EQ(blocker(eye, s.focus), "") << "focus";
    for (const CityAnchor& a : s.anchors) EXPECT_EQ(blocker(eye, a.position + chest), "") << a.name;
    EXPECT_EQ(blocker(eye, s.escape + chest), "") << "escape";
    EXPECT_EQ(blocker(eye, s.gathering + chest), "") << "gathering";
    for (const Vec3& c : s.rooftopCover) EXPECT_EQ(blocker(eye, c + Vec3(0, 1.4f, 0)), "") << "cover";
  }
}

TEST_F(CityTest, GunmenRoofsOnlyWhereThereAreGunmen) {
  for (int m = 1; m <= 10; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    const MissionSite& s = missionSite(m);
    bool gunmen = missions::find(m)->gunmenToShoot > 0;
    // Checks both directions at once: a mission with gunmen must have cover on roofs, and one
    // without them must have none.
    EXPECT_EQ(!s.rooftopCover.empty(), gunmen);
    if (gunmen) {
      EXPECT_GE(s.rooftopCover.size(), 4u);
    }
    for (const Vec3& c : s.rooftopCover) {
      // On a roof, within reach of the rifle, and off the ground.
      EXPECT_NEAR(groundBelow(c + Vec3(0, 1, 0)), c.y, 0.3f);
      EXPECT_GT(c.y, 4.0f);
      EXPECT_LT(glm::length(c - s.firingPosition), 220.0f);
    }
  }
}

TEST_F(CityTest, IntroFlightsStartOverTheCityWithAClearWayIn) {
  for (int m = 1; m <= 10; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    const MissionSite& s = missionSite(m);
    float d = glm::length(s.flightStart - s.firingPosition);
    EXPECT_GE(d, 150.0f);
    EXPECT_LE(d, 500.0f);
    EXPECT_EQ(blocker(s.flightStart, s.flightPoint), "");
    // The hand-over marker lies on the way, nearer the end.
    float along = glm::length(s.handOverPoint - s.flightPoint) + glm::length(s.flightStart - s.handOverPoint);
    // The two legs add up to the direct distance only when the marker lies on the straight line
    // between start and end. A detour of any size makes them longer.
    EXPECT_NEAR(along, glm::length(s.flightStart - s.flightPoint), 0.01f);
    EXPECT_LT(glm::length(s.handOverPoint - s.flightPoint), glm::length(s.flightStart - s.handOverPoint));
    EXPECT_LT(glm::length(s.flightPoint - s.eye()), 4.0f);
    // The orbit after the hand-over runs through open air.
    std::vector<Vec3> ring = orbitRing(s);
    ASSERT_GE(ring.size(), 3u);
    EXPECT_LT(glm::length(ring.front() - s.handOverPoint), 0.01f);
    // The remainder joins the last point back to the first, so the closing leg of the orbit is
    // checked too.
    for (size_t k = 0; k < ring.size(); ++k) EXPECT_EQ(blocker(ring[k], ring[(k + 1) % ring.size()]), "") << "ring " << k;
  }
}

TEST_F(CityTest, RoutesLieOnTheNavigationMeshAndConnect) {
  ASSERT_TRUE(nav().hasMesh());
  for (int m = 1; m <= 10; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    const MissionSite& s = missionSite(m);
    std::vector<std::pair<std::string, Vec3>> points;
    for (const CityAnchor& a : s.anchors) points.emplace_back(a.name, a.position);
    points.emplace_back("escape", s.escape);
    points.emplace_back("gathering", s.gathering);
    for (const CityArea& a : s.crowdAreas) points.emplace_back("crowd", a.center);
    // One fixed start is enough to show that the points connect: if each can be reached from the
    // first anchor, they all lie on the same piece of mesh.
    Vec3 from = s.anchors.front().position;
    for (const auto& [name, p] : points) {
      Vec3 on;
      // Snaps the point to the mesh, and path ends are then compared with the snapped position,
      // because a path ends on the mesh and not at the authored point.
      ASSERT_TRUE(nav().samplePosition(p, 0.5f, on)) << name;
      EXPECT_LT(glm::length(Vec3(on.x - p.x, 0, on.z - p.z)), 0.5f) << name;
      std::vector<Vec3> corners;
      ASSERT_TRUE(nav().findPath(from, p, corners)) << name;
      ASSERT_FALSE(corners.empty()) << name;
      // A path can be found and still end early, so success alone is not enough and its last
      // corner must be near the goal.
      EXPECT_LT(glm::length(corners.back() - on), 1.0f) << name << ": the path stops short";
    }
    // A target flees to the escape from wherever the alarm finds it.
    Vec3 out;
    ASSERT_TRUE(nav().samplePosition(s.escape, 0.5f, out));
    // The paths above start at the first anchor. These run from every point to the escape, the
    // direction a fleeing target takes.
    for (const auto& [name, p] : points) {
      std::vector<Vec3> corners;
      ASSERT_TRUE(nav().findPath(p, s.escape, corners)) << name;
      EXPECT_LT(glm::length(corners.back() - out), 1.0f) << name << ": no way out to the escape";
    }
  }
}

TEST_F(CityTest, CrowdAreasAreOpenWalkableGround) {
  // Bystanders are spawned anywhere in these rectangles: a kiosk, tree or
  // wall inside one would leave a person stuck in it. Rows of rays at knee
  // height, closer than a tree trunk is thick, find anything standing there.
  for (int m = 1; m <= 10; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    for (const CityArea& a : missionSite(m).crowdAreas) {
      // The area's half size is two-dimensional, so its y is the extent along z here. Rows run the
      // full width in x.
      for (float z = -a.halfSize.y; z <= a.halfSize.y; z += 0.3f) {
        Vec3 from = a.center + Vec3(-a.halfSize.x, 0.5f, z), to = a.center + Vec3(a.halfSize.x, 0.5f, z);
        // Each row is cast from both ends, so that something one direction fails to report can
        // still be met from the other.
        EXPECT_EQ(blocker(from, to), "");
        EXPECT_EQ(blocker(to, from), "");
      }
      Vec3 on;
      ASSERT_TRUE(nav().samplePosition(a.center, 0.5f, on));
      // Crowd areas are at street level, so a point that snapped to a roof or a raised ledge fails
      // here.
      EXPECT_NEAR(on.y, 0.0f, 0.3f);
    }
  }
}

TEST_F(CityTest, CarLoopsRunOnClearRoads) {
  for (int m = 1; m <= 10; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    const MissionSite& s = missionSite(m);
    ASSERT_GE(s.carLoop.size(), 3u);
    for (size_t k = 0; k < s.carLoop.size(); ++k) {
      // Legs are tested one unit above the road, and the remainder makes the last leg lead back to
      // the first point.
      Vec3 a = s.carLoop[k] + Vec3(0, 1, 0), b = s.carLoop[(k + 1) % s.carLoop.size()] + Vec3(0, 1, 0);
      EXPECT_EQ(blocker(a, b), "") << "leg " << k;
      EXPECT_NEAR(groundBelow(a), 0.0f, 0.15f) << "leg " << k;
    }
  }
}

// Each engine has its own scope, so that only one exists at a time. The two random seeds differ
// widely, and equal hashes and triangle counts show that the city does not draw on the engine's
// random state.
TEST(CityBuild, EveryBuildIsTheSameCityWhateverTheRunSeed) {
  zv::resetAllStatics();
  auto dir = scratchDir();
  unsigned long long first = 0;
  long triangles = 0;
  {
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    e.random().setSeed(1);
    first = cityGeometryHash(buildCity(e.world()));
    // The statistics describe the latest build, so they are read before another city is made.
    triangles = lastCityStats().triangles;
  }
  {
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    e.random().setSeed(987654321);
    EXPECT_EQ(cityGeometryHash(buildCity(e.world())), first);
    EXPECT_EQ(lastCityStats().triangles, triangles);
  }
  {
    // The template the level set-up instantiates is the same city.
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    zv::GameObject* root = e.world().instantiate(cityPrefab());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "City");
    EXPECT_EQ(root->tag(), "scene");
    EXPECT_EQ(cityGeometryHash(*root), first);
  }
  std::filesystem::remove_all(dir);
}

// The first engine bakes into an emptied directory and must report a fresh build. It is destroyed
// before the second starts, so the second can get the same mesh only from the file. The matching
// key shows that both builds gave the same bake input.
TEST(CityBuild, TheBakeIsCachedForTheNextLoad) {
  zv::resetAllStatics();
  auto dir = scratchDir();
  zv::NavBakeReport built;
  CityStats stats;
  {
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    buildCity(e.world());
    stats = lastCityStats();
    built = e.world().system<zv::NavWorld>().bake();
  }
  EXPECT_EQ(built.source, zv::NavBakeSource::Built);
  EXPECT_GT(built.polygons, 0);
  zv::Engine again(zvtest::quietOptions({.dataDir = dir}));
  buildCity(again.world());
  const zv::NavBakeReport& r = again.world().system<zv::NavWorld>().bake();
  EXPECT_EQ(r.source, zv::NavBakeSource::FileCache);
  EXPECT_EQ(r.key, built.key);
  EXPECT_EQ(r.polygons, built.polygons);
  // Prints sizes and timings for information only; no limit is set on them.
  std::printf("city: %d objects, %d meshes, %ld triangles, %d colliders, built in %.0f ms; bake %.0f ms, cached load %.0f ms\n",
              stats.objects, stats.renderers, stats.triangles, stats.colliders, stats.buildMilliseconds,
              built.milliseconds, r.milliseconds);
  std::filesystem::remove_all(dir);
}

TEST(CitySites, NumbersOutsideTheMissionsGiveTheFirstSite) {
  for (int n : {0, 11, -3}) {
    SCOPED_TRACE(n);
    // Comparing addresses shows that an unknown number gives the very same site object and not a
    // copy that looks like it.
    EXPECT_EQ(&missionSite(n), &missionSite(1));
  }
  for (int m = 1; m <= 10; ++m) EXPECT_EQ(missionSite(m).mission, m);
}

}  // namespace
