// The physics world and its step: the Bullet world it owns, gravity, the
// step itself (read poses, simulate, write back, hand out trigger events),
// and the colliders, bodies and joints that come and go. The rest of the
// world lives beside it: body_binding.cpp, trigger_events.cpp,
// physics_queries.cpp, character_mover.cpp and figure_proxy.cpp.
#include "platform/physics/physics_world.hpp"

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "platform/base/assert.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace zv {

using namespace phys;

PhysicsWorld::Impl::Impl(PhysicsWorld& s) : self(s) {
  dyn.setGravity(btVector3(0, -9.81f, 0));
  // Static level geometry never needs its boxes refreshed; moved colliders
  // refresh their own.
  dyn.setForceUpdateAllAabbs(false);
  // A moving collider's broadphase box is kept this much larger than its
  // shape, so a limb swinging a few centimetres a step is not re-sorted
  // and re-paired every step. (Bullet keeps one such margin for all its
  // worlds; static level geometry never gets it.)
  gDbvtMargin = 0.2f;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
  dispatcher.setNearCallback(&nearCallback);
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  // Objects kept across a scene load have moved to the next world by now:
  // their parts join that world's physics. Everything else is simply let go.
  std::vector<Collider*> movedColliders;
  std::vector<Rigidbody*> movedBodies;
  std::vector<Joint*> movedJoints;
  for (JointBinding* jb : m.joints) {
    if (!jb) continue;
    m.dropJoint(*jb);
    jb->world = nullptr;
    if (&jb->joint->gameObject().world() != &world_) movedJoints.push_back(jb->joint);
  }
  for (BodyBinding* bb : m.bodies) {
    if (!bb) continue;
    if (bb->inWorld) m.dyn.removeRigidBody(bb->body.get());
    bb->inWorld = false;
    bb->world = nullptr;
    bb->children.clear();
    bb->body.reset();
    bb->compound.reset();
    if (&bb->rb->gameObject().world() != &world_) movedBodies.push_back(bb->rb);
  }
  // Letting all go, only the kept ones are still to be told; the rest went
  // without leaving the list, and their bindings are gone with them.
  if (m.dropped) m.colliders.swap(m.keptColliders);
  for (ColliderBinding* cb : m.colliders) {
    if (!cb || cb->world != this) continue;
    m.removeStandalone(*cb);
    Transform::removeWatch(*cb);
    cb->queued = false;
    cb->world = nullptr;
    cb->body = nullptr;
    cb->childIndex = -1;
    if (&cb->collider->gameObject().world() != &world_) movedColliders.push_back(cb->collider);
  }
  for (Rigidbody* rb : movedBodies)
    if (rb->isActiveAndEnabled()) rb->gameObject().world().system<PhysicsWorld>().addBody(*rb);
  for (Collider* c : movedColliders)
    if (c->isActiveAndEnabled()) c->gameObject().world().system<PhysicsWorld>().addCollider(*c);
  for (Joint* j : movedJoints)
    if (j->isActiveAndEnabled()) j->gameObject().world().system<PhysicsWorld>().addJoint(*j);
}

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->dyn.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->dyn.setGravity(toBt(g));
  for (BodyBinding* bb : impl_->bodies)
    if (bb && bb->body && bb->useGravity && !bb->isKinematic) {
      bb->body->setGravity(toBt(g));
      bb->body->activate(true);
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
  impl_->ensureSynced();
  return impl_->dyn;
}

size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size() - impl_->colliderHoles; }

void PhysicsWorld::flush() { impl_->flush(); }
void PhysicsWorld::syncTransforms() { impl_->sync(false); }

void PhysicsWorld::applyBodySettings(Rigidbody& rb) {
  BodyBinding* bb = rb.binding();
  if (bb && bb->world == this && bb->body && !bb->pending) impl_->applySettings(*bb);
}

void PhysicsWorld::physicsStep(float dt) {
  Impl& m = *impl_;
  m.sync(true);
  m.dispatcher.touching.clear();
  m.dispatcher.bodyEpoch = m.bodyEpoch;
  m.dyn.stepSimulation(dt, 0, dt);
  ++m.stepCount;
  m.writeBack();
  std::vector<Impl::Event> events = m.collectEvents();
  m.deliver(events);
}

// Bullet takes an object out by walking every pair of the world for the ones
// it is in: one by one, a crowd of thousands of limbs leaves in quadratic
// time. When the whole world goes, the pairs go first, each by its own key.
void PhysicsWorld::worldClosing() {
  impl_->closing = true;
  btOverlappingPairCache& cache = *impl_->broadphase.getOverlappingPairCache();
  btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
  while (pairs.size() > 0) {
    const int before = pairs.size();
    btBroadphasePair& last = pairs[before - 1];
    cache.removeOverlappingPair(last.m_pProxy0, last.m_pProxy1, &impl_->dispatcher);
    if (pairs.size() == before) break;  // not found by its key: the objects' own removal takes it
  }
  if (pairs.size() > 0) return;
  // Nothing of the old Bullet world is wanted now: its objects go at once,
  // and the figures' boxes with them. Kept objects join the next world's
  // physics as this one goes (see the destructor).
  Impl& m = *impl_;
  m.dyn.dropAllObjects(m.broadphase);
  for (BodyBinding* bb : m.bodies)
    if (bb) bb->inWorld = false;
  m.figuresToRefresh.clear();
  m.figures.clear();
  m.dropped = true;
  // From here on the colliders leave without a word: every one still listed
  // goes with the world's objects, but for those kept across the load (moved
  // to the next world by now), which are noted first.
  if (world_.handedOverSurvivors())
    for (ColliderBinding* cb : m.colliders)
      if (cb && &cb->collider->gameObject().world() != &world_) m.keptColliders.push_back(cb);
}

bool PhysicsWorld::lettingAllGo() const { return impl_->dropped; }

// ---- registration ------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
  // Nothing joins a world that lets all go: it steps no more.
  if (impl_->dropped) return;
  if (!c.binding_) c.binding_ = std::make_unique<ColliderBinding>();
  ColliderBinding& cb = *c.binding_;
  if (cb.world) return;
  cb.collider = &c;
  cb.world = this;
  cb.id = impl_->nextId++;
  cb.moved = false;
  cb.slot = impl_->colliders.size();
  cb.queued = false;
  cb.reshape = false;
  impl_->colliders.push_back(&cb);
  c.transform().addWatch(cb);
  impl_->queue(c);
}

void PhysicsWorld::colliderChanged(Collider& c) {
  ColliderBinding* cb = c.binding_.get();
  if (cb && cb->world == this) impl_->markChanged(*cb);
}

void PhysicsWorld::removeCollider(Collider& c) {
  ColliderBinding* cb = c.binding_.get();
  if (!cb || cb->world != this) return;
  // A closing world's bodies are not rebuilt as each of their parts leaves.
  impl_->detach(*cb, !impl_->closing);
  cb->world = nullptr;
  cb->pending = false;
  Transform::removeWatch(*cb);
  if (cb->queued) impl_->changedBits[cb->slot >> 6] &= ~(uint64_t{1} << (cb->slot & 63));
  cb->queued = false;
  impl_->colliders[cb->slot] = nullptr;
  ++impl_->colliderHoles;
  // One kept across the load that leaves first is not handed on.
  if (impl_->dropped) std::erase(impl_->keptColliders, cb);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  ++impl_->bodyEpoch;
  if (!rb.binding_) rb.binding_ = std::make_unique<BodyBinding>();
  BodyBinding& bb = *rb.binding_;
  if (bb.world) return;
  bb.rb = &rb;
  bb.world = this;
  bb.pending = true;
  bb.slot = impl_->bodies.size();
  impl_->bodies.push_back(&bb);
  impl_->pendingBodies.emplace_back(&rb);
  impl_->dirty = true;
  impl_->orderDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  ++impl_->bodyEpoch;
  BodyBinding* bb = rb.binding_.get();
  if (!bb || bb->world != this) return;
  Impl& m = *impl_;
  std::vector<Joint*> joints = bb->joints;
  for (Joint* j : joints) {
    JointBinding* jb = j->binding();
    if (!jb) continue;
    m.dropJoint(*jb);
    if (jb->world && !m.closing) {
      jb->pending = true;
      m.pendingJoints.emplace_back(j);
    }
  }
  if (bb->body) {
    // Keep the velocity for a body that comes back (an object switched off and on).
    rb.pendingVelocity = fromBt(bb->body->getLinearVelocity());
    rb.pendingAngularVelocity = fromBt(bb->body->getAngularVelocity());
  }
  if (bb->inWorld) m.dyn.removeRigidBody(bb->body.get());
  bb->inWorld = false;
  for (Collider* c : bb->children) {
    ColliderBinding& cb = *c->binding();
    cb.body = nullptr;
    cb.childIndex = -1;
    if (cb.world && !m.closing) m.queue(*c);
  }
  bb->children.clear();
  bb->body.reset();
  bb->compound.reset();
  bb->world = nullptr;
  bb->pending = false;
  bb->rebuild = false;
  bb->hasTargetPos = bb->hasTargetRot = false;
  ZV_ASSERT(bb->slot < m.bodies.size() && m.bodies[bb->slot] == bb, "a body's slot names another body");
  m.bodies[bb->slot] = nullptr;
  ++m.bodyHoles;
}

void PhysicsWorld::Impl::closeBodyHoles() {
  if (bodyHoles == 0) return;
  bodyHoles = 0;
  std::erase(bodies, nullptr);
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->slot = i;
}

void PhysicsWorld::addJoint(Joint& j) {
  if (!j.binding_) j.binding_ = std::make_unique<JointBinding>();
  JointBinding& jb = *j.binding_;
  if (jb.world) return;
  jb.joint = &j;
  jb.world = this;
  jb.pending = true;
  // Only this file walks the joints: their holes are closed once they are
  // half the list.
  if (impl_->jointHoles * 2 > impl_->joints.size()) {
    impl_->jointHoles = 0;
    std::erase(impl_->joints, nullptr);
    for (size_t i = 0; i < impl_->joints.size(); ++i) impl_->joints[i]->slot = i;
  }
  jb.slot = impl_->joints.size();
  impl_->joints.push_back(&jb);
  impl_->pendingJoints.emplace_back(&j);
}

void PhysicsWorld::removeJoint(Joint& j) {
  JointBinding* jb = j.binding_.get();
  if (!jb || jb->world != this) return;
  impl_->dropJoint(*jb);
  jb->world = nullptr;
  jb->pending = false;
  ZV_ASSERT(jb->slot < impl_->joints.size() && impl_->joints[jb->slot] == jb, "a joint's slot names another joint");
  impl_->joints[jb->slot] = nullptr;
  ++impl_->jointHoles;
}

}  // namespace zv
