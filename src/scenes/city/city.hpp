// The city every mission is played in: one procedurally built, deterministic
// town (its own constant seed, never the run's) with streets, squares, blocks,
// landmarks, furniture and trees, plus the authored places of each mission:
// where the rifle stands, where the intro flight starts and ends, and the
// points the mission's people walk between.
//
// Conventions: y is up; a heading is a yaw in degrees, 0 looks towards +z and
// 90 towards +x. Every point named "on the navigation mesh" lies on the
// walkable ground that buildCity() marks (pavements, squares, streets, park).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/prefab.hpp"

namespace zv {
class GameObject;
class World;
}  // namespace zv

// A ground rectangle for spawning people: centre and half extents in x and z,
// at ground height y.
struct CityArea {
  zv::Vec3 center{0.0f};
  zv::Vec2 halfSize{0.0f};
};

// A named point of a mission's routes, on the navigation mesh.
struct CityAnchor {
  std::string name;
  zv::Vec3 position{0.0f};
};

struct MissionSite {
  int mission = 0;
  // The rig's feet on its roof or platform, and its heading in degrees.
  zv::Vec3 firingPosition{0.0f};
  float heading = 0.0f;
  // Where the mission happens and what the cameras look at (ground level,
  // about 1 unit above it for a person's chest).
  zv::Vec3 focus{0.0f};
  // Route points for targets and walkers (a handful, on the mesh). The first
  // one is where the target starts.
  std::vector<CityAnchor> anchors;
  // The target's way out ("Finish_L" + mission), on the mesh.
  zv::Vec3 escape{0.0f};
  // Where people gather or meet (a meeting, a crowd, a bomber's goal).
  zv::Vec3 gathering{0.0f};
  // Rectangles for bystanders.
  std::vector<CityArea> crowdAreas;
  // A closed loop of road points for cars (empty where the site has no road
  // in view). Consecutive points are joined by straight road.
  std::vector<zv::Vec3> carLoop;
  // Rooftop spots for gunmen (missions 3, 6 and 10; empty elsewhere): feet
  // positions on roofs, with a clear line to the firing position's eye.
  std::vector<zv::Vec3> rooftopCover;
  // The middle of each of those roofs, at roof height, in the same order: a
  // gunman can run from his cover towards it without leaving the roof.
  std::vector<zv::Vec3> rooftopCentre;
  // Intro flight: where the camera starts (over the city, 150-500 units from
  // the firing position with a clear line to it) and the flight point "fp"
  // it ends at, near the firing position; "fpr" is the hand-over marker on
  // the way.
  zv::Vec3 flightStart{0.0f};
  zv::Vec3 flightPoint{0.0f};
  zv::Vec3 handOverPoint{0.0f};

  // The firing position's eye (1.6 units above the feet).
  zv::Vec3 eye() const { return firingPosition + zv::Vec3(0.0f, 1.6f, 0.0f); }
  // A point on the route by name; the focus when there is none.
  zv::Vec3 anchor(const std::string& name) const;
};

// The ring the follow camera circles on after the hand-over marker: around
// the focus, at the marker's distance and height (a closed list of points).
std::vector<zv::Vec3> orbitRing(const MissionSite& site, int points = 48);

// The ten sites, 1..10. Any other number gives mission 1's site.
const MissionSite& missionSite(int mission);

// Builds the whole city under one root object "City" (tagged "scene") in
// `world` and returns the root. Static geometry is tagged "scene", has
// colliders, and is marked walkable (ground) or obstacle (buildings) for the
// navigation bake. The same every call. It also sets the world's
// navigation bake to the city's grid (0.5 cells); it does not bake.
zv::GameObject& buildCity(zv::World& world);

// The city as a template, for the level set-up's `env`.
zv::PrefabRef cityPrefab();

// Facts about the last city built (for benchmarks, tests and the log).
struct CityStats {
  int objects = 0;        // scene objects under the root
  int renderers = 0;      // mesh renderers (about the draw calls)
  long triangles = 0;     // triangles drawn
  int colliders = 0;
  double buildMilliseconds = 0.0;
};
const CityStats& lastCityStats();

// FNV-1a over every object's name and pose, every drawn vertex and every
// collider under `root`: two builds with the same hash are the same city. It
// reads all of the city's geometry, so nothing computes it at load; tests and
// diagnostics ask for it.
unsigned long long cityGeometryHash(const zv::GameObject& root);

// The sun, sky and fog the city is lit with: adds a Light named "Sun" and
// sets the world's render settings. Once per world, in scenes that have no
// sun of their own.
void applyCityLook(zv::World& world);
