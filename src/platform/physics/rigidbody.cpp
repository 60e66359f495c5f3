/*
 * Forwards velocity, force and pose calls to the Bullet body kept in the component's binding, and
 * has that body added to or removed from the physics world as the component is enabled, disabled
 * or destroyed. A call that needs the body first makes the world build it if it is still waiting;
 * velocity setters, forces and torques also push the settings fields into it. Without a body,
 * velocities stay in the pending fields, pose queries read the transform, and forces are dropped.
 */
#include "platform/physics/rigidbody.hpp"

#include "platform/object/register.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/physics/physics_world.hpp"

namespace zv {

ZV_REGISTER_AS(zv::Rigidbody, "Rigidbody") {
  b.field("mass", &Rigidbody::mass);
  b.field("drag", &Rigidbody::drag);
  b.field("angularDrag", &Rigidbody::angularDrag);
  b.field("useGravity", &Rigidbody::useGravity);
  b.field("isKinematic", &Rigidbody::isKinematic);
  b.field("collisionDetection", &Rigidbody::collisionDetection);
  b.field("constraints", &Rigidbody::constraints);
}

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::onEnable() { world().system<PhysicsWorld>().addBody(*this); }

void Rigidbody::onDisable() {
  if (auto* pw = world().findSystem<PhysicsWorld>()) pw->removeBody(*this);
}

void Rigidbody::onDestroy() { onDisable(); }

namespace {
// The live Bullet body, built now if it is still waiting for the next step.
btRigidBody* live(const Rigidbody& rb) {
  BodyBinding* b = rb.binding();
  if (!b || !b->world) return nullptr;
  // The flush may create or replace the body, so the pointer is read only after it.
  if (b->pending || b->rebuild) b->world->flush();
  return b->body ? b->body.get() : nullptr;
}

// Applies the settings fields now, so a force right after a change of mass
// or of the kinematic flag acts on the body as it now is.
btRigidBody* liveSettled(const Rigidbody& rb) {
  btRigidBody* body = live(rb);
  if (body) rb.binding()->world->applyBodySettings(const_cast<Rigidbody&>(rb));
  return body;
}
}  // namespace

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = live(*this)) return fromBt(b->getLinearVelocity());
  return pendingVelocity;
}

void Rigidbody::setVelocity(const Vec3& v) {
  pendingVelocity = v;
  if (btRigidBody* b = liveSettled(*this)) {
    // A kinematic body keeps the value in the pending field only; its Bullet velocity is left
    // alone.
    if (isKinematic) return;
    // The product is taken per axis: (3, 2, 0) with a linear factor of (1, 0, 1) becomes (3, 0,
    // 0).
    b->setLinearVelocity(toBt(v) * b->getLinearFactor());
    // Setting a velocity does not wake a body in Bullet, and a sleeping one would not move.
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = live(*this)) return fromBt(b->getAngularVelocity());
  return pendingAngularVelocity;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  pendingAngularVelocity = w;
  if (btRigidBody* b = liveSettled(*this)) {
    if (isKinematic) return;
    b->setAngularVelocity(toBt(w) * b->getAngularFactor());
    b->activate(true);
  }
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  btRigidBody* b = liveSettled(*this);
  if (!b || isKinematic) return;
  btVector3 f = toBt(force);
  // The first two modes act over the step, the last two change the velocity at once. With mass 2
  // and a value of 10, Force accelerates by 5, Acceleration by 10, Impulse adds a velocity of 5
  // and VelocityChange 10.
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    case ForceMode::Acceleration: b->applyCentralForce(f * mass); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::addRelativeForce(const Vec3& localForce, ForceMode mode) {
  addForce(transform().transformDirection(localForce), mode);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  btRigidBody* b = liveSettled(*this);
  if (!b || isKinematic) return;
  btVector3 f = toBt(force);
  // Bullet wants the offset from the centre of mass, not a world point: centre (1, 0, 0) and point
  // (1, 2, 0) give (0, 2, 0), so a force (5, 0, 0) also turns the body with torque (0, 0, -10).
  btVector3 rel = toBt(worldPoint) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->applyForce(f * mass, rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    // Scaling by the mass fixes the change of the centre's velocity; the spin gained still depends
    // on the inertia.
    case ForceMode::VelocityChange: b->applyImpulse(f * mass, rel); break;
  }
  b->activate(true);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
  btRigidBody* b = liveSettled(*this);
  if (!b || isKinematic) return;
  btVector3 t = toBt(torque);
  // Bullet stores the inverse tensor. Acceleration multiplies by the inertia so that Bullet's own
  // multiplication by the inverse cancels it.
  btMatrix3x3 inertia = b->getInvInertiaTensorWorld().inverse();
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Acceleration: b->applyTorque(inertia * t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::movePosition(const Vec3& p) {
  BodyBinding* bb = binding_.get();
  // The target is only stored for the step, so no built body is needed; a later call before then
  // replaces it.
  if (isKinematic && bb && bb->world) {
    bb->hasTargetPos = true;
    bb->targetPos = p;
    return;
  }
  transform().setPosition(p);
}

void Rigidbody::moveRotation(const Quat& q) {
  BodyBinding* bb = binding_.get();
  if (isKinematic && bb && bb->world) {
    bb->hasTargetRot = true;
    bb->targetRot = glm::normalize(q);
    return;
  }
  transform().setRotation(q);
}

Vec3 Rigidbody::position() const {
  if (btRigidBody* b = live(*this)) {
    const btTransform& t = b->getWorldTransform();
    // Bullet's origin is the centre of mass, so the turned offset is taken off: centre (0, 5, 0),
    // com (0, 1, 0) and no rotation give (0, 4, 0).
    return fromBt(t.getOrigin()) - fromBt(t.getRotation()) * binding_->com;
  }
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (btRigidBody* b = live(*this)) return fromBt(b->getWorldTransform().getRotation());
  return transform().rotation();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = live(*this)) return fromBt(b->getCenterOfMassPosition());
  return transform().position();
}

bool Rigidbody::isSleeping() const {
  btRigidBody* b = live(*this);
  return b && !isKinematic && !b->isActive();
}

void Rigidbody::wakeUp() {
  if (btRigidBody* b = live(*this)) b->activate(true);
}

void Rigidbody::sleep() {
  btRigidBody* b = live(*this);
  if (!b || isKinematic) return;
  // Cleared so that the body does not resume its old motion when woken.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

}  // namespace zv
