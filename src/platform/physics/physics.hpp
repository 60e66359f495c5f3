// Physics queries as behaviours call them, on the physics world of the
// current scene. Rays default to every layer but 2 ("ignore raycast") and
// report triggers (see PhysicsWorld::queriesHitTriggers).
// Queries see colliders enabled this frame at once, and objects moved by code
// or agents as of the first query of the frame (and every physics step); code
// that moves something and asks again within the same frame calls
// syncTransforms() in between.
#pragma once

#include <vector>

#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joint.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace zv {

class Physics {
 public:
  static PhysicsWorld& world();  // of the current scene

  static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = layers::kDefaultRaycast, QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      int layerMask = layers::kDefaultRaycast, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every collider on the ray once, in no promised order: sort by distance
  // when order matters.
  static std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance = kInfinity, int layerMask = layers::kDefaultRaycast,
                                            QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The segment from `start` to `end`.
  static bool linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, int layerMask = layers::kDefaultRaycast,
                       QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool linecast(const Vec3& start, const Vec3& end, int layerMask = layers::kDefaultRaycast,
                       QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = layers::kDefaultRaycast,
                         QueryTriggers triggers = QueryTriggers::UseGlobal);
  static std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                               float maxDistance = kInfinity,
                                               int layerMask = layers::kDefaultRaycast,
                                               QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool capsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction, RaycastHit& hit,
                          float maxDistance = kInfinity, int layerMask = layers::kDefaultRaycast,
                          QueryTriggers triggers = QueryTriggers::UseGlobal);
  static std::vector<Collider*> overlapSphere(const Vec3& center, float radius, int layerMask = layers::kAll,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool checkSphere(const Vec3& center, float radius, int layerMask = layers::kDefaultRaycast,
                          QueryTriggers triggers = QueryTriggers::UseGlobal);

  static Vec3 gravity();
  static void setGravity(const Vec3& g);
  static void syncTransforms();
};

}  // namespace zv
