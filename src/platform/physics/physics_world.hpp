// The physics world of one loaded scene, on Bullet. Made on first use by
// world.system<PhysicsWorld>() (colliders and bodies do that themselves when
// they are enabled). Each physics step (0.02 s, after every component's
// fixedUpdate) it reads the poses code gave the objects, steps the
// simulation, writes dynamic bodies back to their transforms and then hands
// out trigger enter events.
//
// Trigger enter: when two colliders begin to overlap and at least one is a
// trigger, every enabled component of each object gets
// onTriggerEnter(the other collider) once; again only after they have
// separated. A collider that belongs to a body on another object also tells
// the body's object. Two colliders that never move raise nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/object/scene_system.hpp"
#include "platform/physics/physics_types.hpp"

class btDiscreteDynamicsWorld;

namespace zv {

class World;
class Collider;
class Rigidbody;
class Joint;
class CharacterController;
struct ColliderBinding;

class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  void physicsStep(float dt) override;
  void worldClosing() override;
  int order() const override { return -100; }  // before systems that read poses

  World& world() const { return world_; }
  // The world is closing with every collider of its own going with it: a
  // collider that leaves now has nothing to take out (see worldClosing).
  bool lettingAllGo() const;
  Vec3 gravity() const;
  void setGravity(const Vec3& g);  // default (0, -9.81, 0)
  // Whether queries report triggers when they are told UseGlobal.
  bool queriesHitTriggers = true;

  // ---- queries (directions need not be unit length) ------------------------
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
               int layerMask = layers::kDefaultRaycast, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every collider on the ray once (its nearest hit), in no promised order.
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                     int layerMask = layers::kDefaultRaycast,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
  // As raycastAll into a caller's buffer (cleared first); returns its size.
  int raycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& out,
                 float maxDistance = kInfinity, int layerMask = layers::kDefaultRaycast,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Sweeps a sphere / capsule (segment p1-p2 with radius); distance is how far
  // the shape travelled. Colliders the shape starts inside are not reported.
  bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                  float maxDistance = kInfinity, int layerMask = layers::kDefaultRaycast,
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
  std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                        float maxDistance = kInfinity, int layerMask = layers::kDefaultRaycast,
                                        QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool capsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction, RaycastHit& hit,
                   float maxDistance = kInfinity, int layerMask = layers::kDefaultRaycast,
                   QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Colliders touching or inside the sphere, each once.
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, int layerMask = layers::kAll,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool checkSphere(const Vec3& center, float radius, int layerMask = layers::kDefaultRaycast,
                   QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Reads the poses of objects code has moved now, instead of at the next
  // step. Queries do this by themselves once per frame and step.
  void syncTransforms();

  // ---- engine side ---------------------------------------------------------
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  void addJoint(Joint& j);
  void removeJoint(Joint& j);
  // Builds what was enabled since the last step now (queries and body calls
  // do this by themselves).
  void flush();
  // Takes over changed Rigidbody fields (mass, kinematic flag ...) now.
  void applyBodySettings(Rigidbody& rb);
  // Moves a character capsule; see CharacterController::move.
  int moveCharacter(CharacterController& cc, const Vec3& motion, bool& grounded);
  // A collider's shape fields or its object's pose changed: the next step or
  // query reads it again. Colliders nobody changes are never read.
  void colliderChanged(Collider& c);
  size_t colliderCount() const;
  // Raw access for benchmarks and engine code; game code uses the queries.
  btDiscreteDynamicsWorld& bulletWorld();

  struct Impl;

 private:
  friend struct ColliderBinding;
  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv
