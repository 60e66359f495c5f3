// The navigation of one scene: the baked mesh, the query object and the crowd
// that moves every NavMeshAgent. The mesh is made from the enabled, solid
// colliders whose navArea is Walkable or Obstacle, plus any geometry added
// here. The scene builder calls bake() once those colliders are placed; if it
// does not, the first frame with agents bakes whatever geometry is there.
// After every component's frame step the crowd moves and each agent writes
// its object's position and heading.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/nav/nav_bake.hpp"
#include "platform/nav/nav_input.hpp"
#include "platform/object/scene_system.hpp"

class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace zv {

class World;
class NavMeshAgent;

struct NavBakeReport {
  NavBakeSource source = NavBakeSource::None;
  double milliseconds = 0.0;  // wall time of the bake or the cache load
  int tiles = 0;
  int polygons = 0;
  uint64_t key = 0;
};

class NavWorld : public SceneSystem {
 public:
  explicit NavWorld(World& world);
  ~NavWorld() override;

  // Settings of the next bake.
  NavBakeSettings settings;
  // Agents the crowd holds before it grows.
  int initialCapacity = 256;

  // Geometry besides the scene's colliders.
  void addInput(const NavInput& input);
  void clearInput();
  // The colliders marked walkable or obstacle plus the added geometry.
  NavInput gatherInput() const;
  // Builds the mesh, or loads it from the bake cache; logs the time it took
  // and where it came from. Agents already placed are put on the new mesh.
  const NavBakeReport& bake();
  bool baked() const { return baked_; }
  const NavBakeReport& report() const { return report_; }
  bool hasMesh() const;

  // Nearest point of the mesh within `maxDistance` (horizontally and
  // vertically) of `p`.
  bool samplePosition(const Vec3& p, float maxDistance, Vec3& out) const;
  // The corners of the path between two points (both snapped to the mesh);
  // false when either is off the mesh. A target that cannot be reached gives
  // the path to the nearest reachable point.
  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;

  // The walkable surface as triangles (three corners each), from the
  // mesh's detail triangles: for drawing the mesh and for checks.
  void surfaceTriangles(std::vector<Vec3>& out) const;

  int agentCount() const;
  void lateUpdate(float dt) override;
  void worldClosing() override { closing_ = true; }
  int order() const override { return 10; }

  // Raw Detour objects (benchmarks, debug drawing).
  dtNavMesh* detourMesh() const { return mesh_.get(); }
  dtNavMeshQuery* detourQuery() const { return query_.get(); }
  dtCrowd* detourCrowd() const { return crowd_.get(); }

 private:
  friend class NavMeshAgent;
  struct QueryDeleter { void operator()(dtNavMeshQuery* q) const; };
  struct CrowdDeleter { void operator()(dtCrowd* c) const; };

  void attach(NavMeshAgent& agent);
  void detach(NavMeshAgent& agent);
  // Puts an agent into the crowd at its object's position; false when it is
  // off the mesh.
  bool place(NavMeshAgent& agent, const Vec3& at);
  void unplace(NavMeshAgent& agent);
  void growCrowd();
  void resetCrowd(int capacity);
  const dtQueryFilter* filter() const;

  World& world_;
  NavInput extra_;
  bool baked_ = false;
  NavBakeReport report_;
  std::shared_ptr<dtNavMesh> mesh_;  // shared with later worlds that load the same bake
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
  int capacity_ = 0;
  float crowdMaxRadius_ = 0.0f;
  std::vector<NavMeshAgent*> agents_;       // attached (enabled) agents
  // While the world closes, agents leave in the order they came: the first
  // `gone_` entries have left and are dropped with the rest (one at a time
  // each would move the whole list). Anything else that reads the list
  // drops them first (settle).
  bool closing_ = false;
  size_t gone_ = 0;
  void settle();
  std::vector<NavMeshAgent*> crowdSlots_;   // crowd index -> agent
  struct HeldAgent {
    int slot;
    float position[3];
  };
  std::vector<HeldAgent> heldPositions_;    // scratch of lateUpdate
};

}  // namespace zv
