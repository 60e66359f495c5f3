// What the physics world keeps per collider, body and joint. Only the files
// of this folder include it (it brings in Bullet).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/object/ref.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joint.hpp"
#include "platform/physics/rigidbody.hpp"

namespace zv {

class PhysicsWorld;
namespace phys {
struct FigureProxy;
}

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

// A Bullet object or shape of a collider, from the object pool as its
// binding is: a crowd's limbs make and free them by the thousand, and the
// pool's blocks are aligned as Bullet's own allocator aligns them.
// (Bullet's own forms, in T, give way to the pool's.)
template <class T>
struct Pooled final : T, FromPool {
  static_assert(alignof(T) <= 16, "pool blocks are aligned to 16 bytes");
  using T::T;
  using FromPool::operator new;
  using FromPool::operator delete;
};

// Which kind of binding a Bullet object's user pointer holds.
enum class BindingKind : int { Collider = 1, Body = 2, Figure = 3 };

// One per collider, from the object pool as the collider is: a crowd's
// limbs come and go by the thousand.
struct ColliderBinding : TransformWatch, FromPool {
  Collider* collider = nullptr;
  PhysicsWorld* world = nullptr;  // set while registered
  uint32_t id = 0;                // fresh on each registration; names trigger pairs
  // Marked to be read again at the next sync: its object moved or a shape
  // field was set. Beside what transformMoved reads with it (world, slot):
  // the limbs a crowd moves are marked by the thousand each step.
  bool queued = false;
  size_t slot = 0;                // place in the world's registration-ordered list
  std::unique_ptr<btCollisionShape> shape;
  size_t shapeKey = 0;
  bool reshape = false;  // a shape field was set since the shape was built
  void transformMoved() override;
  const Transform* transform = nullptr;  // of the collider's object
  Vec3 scale{1.0f};
  // A collider on its own (static, moved by code, trigger, mesh, character).
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  bool moved = false;  // code moved it at least once: it now counts as kinematic
  // A part of a figure: out of the broadphase, reached through the figure's
  // box. `uid` is the broadphase number it would have had as an object of its
  // own (pairs are ordered by it).
  phys::FigureProxy* figure = nullptr;
  int figureSlot = -1;
  int uid = 0;
  // A collider that is a child of a body's compound shape.
  Rigidbody* body = nullptr;
  int childIndex = -1;
  Vec3 localPos{0.0f};  // shape frame in the body object's unscaled frame
  Quat localRot{1, 0, 0, 0};
  unsigned version = 0;  // transform version last read
  size_t lineage = 0;    // the parents it sat under at that read
  unsigned lineageAt = ~0u;  // the world's parent changes when `lineage` was last found to hold
  // attachedRigidbody() as found for `attachedLineage` and the world's body
  // count of changes `attachedEpoch`.
  Rigidbody* attached = nullptr;
  unsigned attachedEpoch = 0;
  size_t attachedLineage = 0;
  bool pending = false;
  // The top of its object tree as found for `topLineage`: colliders under
  // different tops are never parts of one thing.
  const GameObject* top = nullptr;
  size_t topLineage = 0;
  // Where the quick overlap test's view of the shape is kept for the pass
  // `corePass` of the near phase (-1: a shape it cannot test).
  long corePass = -1;
  int coreIndex = -1;
  MeshCollider* mesh = nullptr;  // set for mesh colliders (hit texture coordinates)
  btTransform lastWorld = btTransform::getIdentity();  // shape frame at the start of the step (sweeps)
  long lastWorldStep = -1;  // the step lastWorld belongs to
};

struct BodyBinding {
  Rigidbody* rb = nullptr;
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> empty;  // stands in while the body has no solid collider
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider*> children;  // compound child order
  Vec3 com{0.0f};                   // centre of mass in the object's unscaled frame
  bool inWorld = false;
  bool pending = false;
  bool rebuild = false;
  unsigned version = 0;  // transform version after our last read or write
  size_t lineage = 0;    // the parents of the body's object when last read
  int depth = 0;         // parents write back first
  // Cached settings: a change re-applies them.
  float mass = -1, drag = -1, angularDrag = -1;
  bool useGravity = true, isKinematic = false, continuous = false;
  int constraints = -1;
  // Kinematic target of movePosition / moveRotation.
  bool hasTargetPos = false, hasTargetRot = false;
  Vec3 targetPos{0.0f};
  Quat targetRot{1, 0, 0, 0};
  bool writeTarget = false;  // a kinematic target was taken this step
  std::vector<Joint*> joints;  // joints that use this body (either side)
  size_t slot = 0;             // place in the world's list of bodies
};

struct JointBinding {
  Joint* joint = nullptr;
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  Rigidbody* a = nullptr;
  Rigidbody* b = nullptr;
  bool pending = false;
  size_t slot = 0;  // place in the world's list of joints
};

}  // namespace zv
