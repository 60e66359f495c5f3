/*
 * Exposes a joint's settings by name and keeps the physics world's joints in step with the
 * component's enable, disable and destroy calls.
 */
#include "platform/physics/joint.hpp"

#include "platform/object/register.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/physics/physics_world.hpp"

namespace zv {

ZV_REGISTER_AS(zv::Joint, "Joint") {
  b.field("kind", &Joint::kind);
  b.field("connectedBody", &Joint::connectedBody);
  b.field("anchor", &Joint::anchor);
  b.field("axis", &Joint::axis);
  b.field("swingLimit", &Joint::swingLimit);
  b.field("twistLimit", &Joint::twistLimit);
  b.field("enableCollision", &Joint::enableCollision);
}

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::onEnable() { world().system<PhysicsWorld>().addJoint(*this); }

void Joint::onDisable() {
  // With no physics world found there is nothing to leave, so the removal is skipped.
  if (auto* pw = world().findSystem<PhysicsWorld>()) pw->removeJoint(*this);
}

// After an earlier disable this asks for the same joint's removal again.
void Joint::onDestroy() { onDisable(); }

}  // namespace zv
