// A capsule moved only by code: move() sweeps it through the static and
// moving colliders around it, sliding along walls, climbing steps up to
// `stepOffset` and slopes up to `slopeLimit`. It is also a collider: rays
// hit it and triggers see it (kinematic, moved by its own calls).
#pragma once

#include "platform/physics/collider.hpp"

namespace zv {

class CharacterController : public Collider {
  ZV_COMPONENT(CharacterController)
 public:
  const float& radius = radius_;
  const float& height = height_;  // total, half-spheres included, along the object's up
  void setRadius(float r) { setShapeField(radius_, r); }
  void setHeight(float h) { setShapeField(height_, h); }
  float slopeLimit = 45.0f; // degrees: steeper surfaces are walls
  float stepOffset = 0.3f;  // world units
  float skinWidth = 0.08f;  // gap kept from surfaces
  float minMoveDistance = 0.001f;

  // Moves by `motion` (world units) and returns collision_flags:: bits of the
  // sides that were touched. Gravity is the caller's.
  int move(const Vec3& motion);
  // Moves horizontally by `speed` * frame time and adds gravity itself;
  // returns isGrounded().
  bool simpleMove(const Vec3& speed);

  // True when the last move touched ground below (a surface within the
  // slope limit).
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  // Achieved displacement of the last move divided by the frame time.
  Vec3 velocity() const { return velocity_; }

  void appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  size_t shapeKey() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  bool grounded_ = false;
  int flags_ = collision_flags::kNone;
  Vec3 velocity_{0.0f};
  float simpleFall_ = 0.0f;
};

}  // namespace zv
