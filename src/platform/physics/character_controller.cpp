/*
 * Gives the capsule character its registered values, its Bullet shape and its movement calls.
 * simpleMove turns a speed into one frame's motion with gravity added and hands it to move, which
 * lets PhysicsWorld::moveCharacter do the sweeping. The flags, grounded state and velocity kept by
 * one move are what the getters report, and the grounded state also feeds the next move.
 */
#include "platform/physics/character_controller.hpp"

#include <btBulletCollisionCommon.h>

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/physics/physics_world.hpp"

namespace zv {

ZV_REGISTER_AS(zv::CharacterController, "CharacterController") {
  b.base<Collider>();
  b.property<float>("radius", [](const CharacterController& c) { return c.radius; },
                    [](CharacterController& c, float r) { c.setRadius(r); });
  b.property<float>("height", [](const CharacterController& c) { return c.height; },
                    [](CharacterController& c, float h) { c.setHeight(h); });
  b.field("slopeLimit", &CharacterController::slopeLimit);
  b.field("stepOffset", &CharacterController::stepOffset);
  b.field("skinWidth", &CharacterController::skinWidth);
  b.field("minMoveDistance", &CharacterController::minMoveDistance);
}

namespace {
// Radius follows the wider horizontal scale and height follows y. Radius 0.5 and height 2 at scale
// 1 give r = 0.5 and halfLine = 0.5; a height below twice the radius gives halfLine 0, a plain
// sphere.
void capsuleSize(const CharacterController& cc, const Vec3& scale, float& r, float& halfLine) {
  Vec3 s = glm::abs(scale);
  r = std::max(1e-3f, std::abs(cc.radius) * std::max(s.x, s.z));
  halfLine = std::max(0.0f, std::abs(cc.height) * s.y * 0.5f - r);
}
}  // namespace

size_t CharacterController::shapeKey() const {
  size_t h = Collider::shapeKey();
  for (float f : {radius, height}) h = h * 1000003u ^ std::hash<float>{}(f);
  return h;
}

std::unique_ptr<btCollisionShape> CharacterController::makeShape(const Vec3& scale) const {
  float r, halfLine;
  capsuleSize(*this, scale, r, halfLine);
  // Bullet wants the full distance between the two sphere centres, without the caps.
  return std::make_unique<Pooled<btCapsuleShape>>(r, halfLine * 2);
}

void CharacterController::appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
  // The capsule stays upright whatever the object's rotation, so eight
  // corners of its box are a fair stand-in for the navigation bake.
  Vec3 p = transform().transformPoint(center);
  float r, halfLine;
  capsuleSize(*this, transform().lossyScale(), r, halfLine);
  Vec3 h(r, halfLine + r, r);
  int base = static_cast<int>(verts.size());
  for (int i = 0; i < 8; ++i) verts.push_back(p + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
  static const int kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  for (int i : kFaces) indices.push_back(base + i);
}

int CharacterController::move(const Vec3& motion) {
  Vec3 before = transform().position();
  PhysicsWorld* pw = binding() ? binding()->world : nullptr;
  if (!pw || !isActiveAndEnabled()) {
    flags_ = collision_flags::kNone;
    return flags_;
  }
  // Too small a motion leaves the flags and grounded state of the last real move in place; just
  // the velocity drops to zero.
  if (length(motion) < minMoveDistance) {
    velocity_ = vec3::zero;
    return flags_;
  }
  // Goes in as the state before the move, which decides whether steps may be climbed, and comes
  // back as the new one.
  bool grounded = grounded_;
  flags_ = pw->moveCharacter(*this, motion, grounded);
  grounded_ = grounded;
  float dt = engine().time().deltaTime();
  velocity_ = dt > 0.0f ? (transform().position() - before) / dt : vec3::zero;
  return flags_;
}

bool CharacterController::simpleMove(const Vec3& speed) {
  float dt = engine().time().deltaTime();
  PhysicsWorld* pw = binding() ? binding()->world : nullptr;
  float g = pw ? pw->gravity().y : -9.81f;
  // On the ground the fall restarts at one frame of gravity, which still presses the capsule down
  // so that contact is found again. In the air it adds up: with g = -9.81 and dt = 0.02 it runs
  // -0.1962, -0.3924 and so on.
  simpleFall_ = grounded_ ? g * dt : simpleFall_ + g * dt;
  move(Vec3(speed.x * dt, simpleFall_ * dt, speed.z * dt));
  return grounded_;
}

}  // namespace zv
