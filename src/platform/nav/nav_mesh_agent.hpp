// A walker on the navigation mesh. It is a crowd agent that the scene's
// NavWorld moves after every component's frame step; the agent then sets its
// object's position (mesh position + baseOffset up) and turns the object's
// heading toward its velocity at angularSpeed.
//
// remainingDistance: the length of the path still to walk, in world units,
// measured along the path's corners (for a partial path, to its end). While a
// path is pending it reads as infinity, so a walker that tests only
// "remainingDistance <= x" never mistakes the old, finished path for an
// arrival at the new destination; so it does for a destination that is
// waiting for the agent to reach the mesh, or whose search failed. With no
// destination at all it reads 0.
//
// Setting the same destination again (every frame, say) keeps the path the
// agent is on. An agent not on the mesh stands still and says so once.
#pragma once

#include <limits>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"

namespace zv {

class NavWorld;

class NavMeshAgent : public Component {
  ZV_COMPONENT(NavMeshAgent)
 public:
  // Author values; any of them may change on any frame.
  float speed = 3.5f;             // top speed, units/s; 0 holds the agent where it is
  float angularSpeed = 120.0f;    // turn rate of the heading, degrees/s
  float acceleration = 8.0f;      // units/s^2
  float stoppingDistance = 0.0f;  // the agent stops this far (along the path) from its destination
  bool autoBraking = true;        // slow down so as to stop at the destination
  float radius = 0.4f;            // for steering around other agents; as the bake's agentRadius
  float height = 2.0f;
  float baseOffset = 0.0f;        // the object's y = agent y + baseOffset
  bool isStopped = false;         // keeps the path but does not move along it
  bool updatePosition = true;     // write the object's position
  bool updateRotation = true;     // write the object's heading

  // Asks for a path to the mesh point nearest `target`. False (and the old
  // path kept) when the agent is off the mesh or nothing walkable is near.
  bool setDestination(const Vec3& target);
  // The requested destination, snapped to the mesh.
  Vec3 destination() const { return destination_; }
  void resetPath();

  float remainingDistance() const;
  bool pathPending() const;
  bool hasPath() const;
  // The path does not reach the destination: it cannot be reached (the path
  // ends at the nearest point), or the search has not got that far yet and
  // the crowd extends the path as the agent walks.
  bool pathPartial() const;
  bool isOnNavMesh() const { return slot_ >= 0; }
  Vec3 velocity() const;
  // The agent's own position on the mesh (without baseOffset).
  Vec3 nextPosition() const;
  // Moves the agent at once to the mesh point nearest `position`; the path
  // is dropped. False when no mesh is near.
  bool warp(const Vec3& position);

  // The same, callable by name (scripts, delayed calls).
  void setDestinationOp(Vec3 p) { setDestination(p); }
  void warpOp(Vec3 p) { warp(p); }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class NavWorld;
  void stepTransform(float dt);
  float pathLengthToEnd() const;

  NavWorld* nav_ = nullptr;
  int slot_ = -1;                 // crowd index, -1 when not on the mesh
  bool attached_ = false;
  bool warnedOffMesh_ = false;
  bool wantsTarget_ = false;      // a destination is set and not reset
  bool arrived_ = false;          // stopped within stoppingDistance of it
  Vec3 destination_{0.0f};
  Vec3 pathEnd_{0.0f};            // where the path ended when the agent arrived
  Vec3 replanFrom_{1e30f};        // where a partial path last ran out and was searched again
  Vec3 lastPosition_{0.0f};       // mesh position of the last frame (off-mesh: the object's)
  // Crowd parameters last handed to the crowd, to notice author changes.
  float sentSpeed_ = -1.0f, sentAccel_ = -1.0f, sentRadius_ = -1.0f, sentHeight_ = -1.0f;
  mutable long cachedFrame_ = -1;
  mutable float cachedRemaining_ = 0.0f;
};

}  // namespace zv
