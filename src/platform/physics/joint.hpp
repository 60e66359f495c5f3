// A joint between this object's Rigidbody and `connectedBody` (or a fixed
// point in the world when none is set), for ragdolls: a ball joint, or a
// cone-twist joint that limits how far the limb swings and twists.
#pragma once

#include <memory>

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"
#include "platform/physics/physics_types.hpp"

namespace zv {

class Rigidbody;
struct JointBinding;

enum class JointKind { Ball, ConeTwist };

class Joint : public Component {
  ZV_COMPONENT(Joint)
 public:
  Joint();
  ~Joint() override;

  JointKind kind = JointKind::ConeTwist;
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0.0f};  // pivot in this object's local space
  // Twist axis in this object's local space (cone-twist); the swing cone
  // opens around it.
  Vec3 axis{1.0f, 0.0f, 0.0f};
  float swingLimit = 45.0f;  // degrees either side of the axis
  float twistLimit = 20.0f;  // degrees either way about the axis
  bool enableCollision = false;  // whether the two joined bodies collide

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  JointBinding* binding() const { return binding_.get(); }

 private:
  friend class PhysicsWorld;
  std::unique_ptr<JointBinding> binding_;
};

}  // namespace zv
