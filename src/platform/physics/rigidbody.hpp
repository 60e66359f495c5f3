// A physics body. Colliders on its object and on children without a body of
// their own form one compound body. Dynamic bodies are moved by the physics
// world and write their pose back to the transform after each step; code that
// moves the transform of a dynamic body teleports it. Kinematic bodies follow
// movePosition/moveRotation (or their transform) and push dynamic ones.
#pragma once

#include <memory>

#include "platform/object/component.hpp"
#include "platform/physics/physics_types.hpp"

namespace zv {

struct BodyBinding;

class Rigidbody : public Component {
  ZV_COMPONENT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.0f;          // kilograms (> 0)
  float drag = 0.0f;          // linear: velocity shrinks by 1 / (1 + drag * dt) per step
  float angularDrag = 0.05f;  // the same for the spin
  bool useGravity = true;
  bool isKinematic = false;
  CollisionDetection collisionDetection = CollisionDetection::Discrete;
  int constraints = freeze::kNone;  // freeze:: bits

  // World units per second / radians per second about each world axis.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);

  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);

  // Kinematic bodies: the pose to reach at the end of the next step (with the
  // matching velocity, so dynamic bodies in the way are pushed). On dynamic
  // bodies these teleport.
  void movePosition(const Vec3& p);
  void moveRotation(const Quat& q);
  Vec3 position() const;  // the body's pose as the physics world last left it
  Quat rotation() const;
  Vec3 worldCenterOfMass() const;

  bool isSleeping() const;
  void wakeUp();
  void sleep();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // ---- engine side ---------------------------------------------------------
  BodyBinding* binding() const { return binding_.get(); }
  // Velocities set before the body was built; it starts with them.
  Vec3 pendingVelocity{0.0f};
  Vec3 pendingAngularVelocity{0.0f};

 private:
  friend class PhysicsWorld;
  std::unique_ptr<BodyBinding> binding_;
};

}  // namespace zv
