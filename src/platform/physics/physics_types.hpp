// Plain values shared by the physics service and its callers: layer masks,
// world-space boxes, ray-hit records and the modes of forces and queries.
// Units: world units (metres), seconds of game time, degrees unless a name
// says radians.
#pragma once

#include <limits>

#include "platform/math/math.hpp"

namespace zv {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

namespace layers {
// Scene objects sit on layers 0-31 (GameObject::layer()); queries take a bit
// mask of the layers they look at.
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kAll = ~0;
// What a query sees when the caller gives no mask: everything but layer 2.
inline constexpr int kDefaultRaycast = ~(1 << kIgnoreRaycast);
constexpr int bit(int layer) { return static_cast<int>(1u << (layer & 31)); }
}  // namespace layers

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Whether a query reports trigger colliders. UseGlobal follows
// PhysicsWorld::queriesHitTriggers, which is on by default as on phones.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

// A world-space axis-aligned box.
struct Aabb {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half the size on each axis

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool contains(const Vec3& p) const;
  bool intersects(const Aabb& o) const;
  void encapsulate(const Vec3& p);
  void encapsulate(const Aabb& b);
  static Aabb fromMinMax(const Vec3& lo, const Vec3& hi);
};

// One hit of a ray or a sweep. The pointers are valid until the next object
// is destroyed: keep a Ref<Collider> to hold on to the collider longer.
struct RaycastHit {
  Vec3 point{0.0f};   // world space; for sweeps the contact point
  Vec3 normal{0.0f};  // surface normal at the point, unit length
  float distance = 0.0f;  // along the ray from its origin
  Collider* collider = nullptr;
  int triangleIndex = -1;  // mesh colliders only, else -1
  Vec2 textureCoord{0.0f};  // mesh colliders with texture coordinates, else zero

  GameObject* gameObject() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;  // the body the collider belongs to, or null
};

// How Rigidbody::addForce interprets its vector.
enum class ForceMode {
  Force,           // mass * distance / s^2, over the next step
  Acceleration,    // distance / s^2, over the next step, mass ignored
  Impulse,         // mass * distance / s, at once
  VelocityChange,  // distance / s, at once, mass ignored
};

enum class CollisionDetection {
  Discrete,
  // Swept from the last position to the new one each step, so a fast small
  // body neither tunnels through walls nor crosses a trigger unseen.
  Continuous,
};

// Bits of Rigidbody::constraints.
namespace freeze {
inline constexpr int kNone = 0;
inline constexpr int kPositionX = 2, kPositionY = 4, kPositionZ = 8;
inline constexpr int kRotationX = 16, kRotationY = 32, kRotationZ = 64;
inline constexpr int kPosition = kPositionX | kPositionY | kPositionZ;
inline constexpr int kRotation = kRotationX | kRotationY | kRotationZ;
inline constexpr int kAll = kPosition | kRotation;
}  // namespace freeze

// Sides a CharacterController::move touched.
namespace collision_flags {
inline constexpr int kNone = 0, kSides = 1, kAbove = 2, kBelow = 4;
}

}  // namespace zv
