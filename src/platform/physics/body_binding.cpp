// The Bullet side of colliders, bodies and joints: building their objects
// when they are enabled (a body's solid colliders become one compound
// shape), reading the poses code gave the objects before a step or query,
// and writing dynamic bodies back to their transforms after the step.
// Positions in world units, drag per second, joint limits in degrees.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace zv {

using namespace phys;

namespace {

bool joinsCompound(const Collider& c) {
  return !c.isTrigger && !dynamic_cast<const MeshCollider*>(&c) && !dynamic_cast<const CharacterController*>(&c);
}

int depthOf(const GameObject& g) {
  int d = 0;
  for (const GameObject* p = g.parent(); p; p = p->parent()) ++d;
  return d;
}

// Names the chain of parents of an object: it changes when the object or
// one above it is moved to another parent.
size_t lineageOf(const GameObject& g) {
  size_t h = 0x9e3779b97f4a7c15ull;
  for (const GameObject* p = g.parent(); p; p = p->parent())
    h = (h ^ reinterpret_cast<uintptr_t>(p)) * 0x100000001b3ull;
  return h;
}

float dampingFor(float drag, float dt) {
  // Bullet scales velocity by (1 - d)^dt per step; we want 1 / (1 + drag * dt).
  if (drag <= 0.0f) return 0.0f;
  float keep = 1.0f / (1.0f + drag * dt);
  return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

float shapeVolume(const btCollisionShape& s) {
  btVector3 lo, hi;
  s.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 d = hi - lo;
  return std::max(1e-6f, d.x() * d.y() * d.z());
}

}  // namespace

float PhysicsWorld::Impl::fixedDt() const { return self.world_.engine().time().fixedDeltaTime(); }

// ---- standalone colliders ------------------------------------------------

void PhysicsWorld::Impl::placeStandalone(ColliderBinding& cb) {
  Collider& c = *cb.collider;
  Vec3 p, s;
  Quat q;
  c.shapeFrame(p, q, s);
  cb.shape = c.makeShape(s);
  cb.shapeKey = c.shapeKey();
  cb.reshape = false;
  cb.transform = &c.transform();
  cb.scale = s;
  cb.mesh = dynamic_cast<MeshCollider*>(&c);
  if (!cb.object) cb.object = std::make_unique<Pooled<btCollisionObject>>();
  btCollisionObject& o = *cb.object;
  o.setCollisionShape(cb.shape.get());
  o.setWorldTransform(toBt(p, q));
  o.setInterpolationWorldTransform(o.getWorldTransform());
  o.setUserPointer(&cb);
  o.setUserIndex(static_cast<int>(BindingKind::Collider));
  bool moving = cb.moved || c.attachedRigidbody() || dynamic_cast<CharacterController*>(&c);
  cb.moved = moving;
  int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  // Bullet pairs the new object at once; the pair filter reads its lineage.
  cb.lineage = lineageOf(c.gameObject());
  if (joinsFigure(c)) joinFigure(cb);
  else dyn.addCollisionObject(&o, moving ? kMovingGroup : kStaticGroup, moving ? kAllGroups : kAllGroups ^ kStaticGroup);
  cb.inWorld = true;
  cb.body = nullptr;
  cb.childIndex = -1;
  cb.version = c.transform().version();
}

// First move of a static collider: from now on it counts as moving. It is
// switched over where it is: taking it out of the world and back would walk
// every object and pair, for each of the thousands of limbs of a crowd that
// starts to walk.
void PhysicsWorld::Impl::startMoving(ColliderBinding& cb, const btTransform& wt) {
  if (cb.figure) return startMovingPart(cb, wt);
  btCollisionObject& o = *cb.object;
  cb.moved = true;
  o.setWorldTransform(wt);
  o.setInterpolationWorldTransform(wt);
  switchToMoving(o);
}

void PhysicsWorld::Impl::switchToMoving(btCollisionObject& o) {
  o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                      btCollisionObject::CF_KINEMATIC_OBJECT);
  o.forceActivationState(DISABLE_DEACTIVATION);
  dyn.objectSwitched();
  auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
  proxy->m_collisionFilterGroup = kMovingGroup;
  proxy->m_collisionFilterMask = kAllGroups;
  dyn.updateSingleAabb(&o);
  // Static colliders it already overlaps were kept out of its pairs so far.
  struct Meet : btDbvt::ICollide {
    btDbvtProxy* self = nullptr;
    btOverlappingPairCache* cache = nullptr;
    void Process(const btDbvtNode* n) override {
      auto* other = static_cast<btDbvtProxy*>(n->data);
      if (other != self) cache->addOverlappingPair(self, other);
    }
  } meet;
  meet.self = proxy;
  meet.cache = broadphase.getOverlappingPairCache();
  for (btDbvt& set : broadphase.m_sets) set.collideTV(set.m_root, proxy->leaf->volume, meet);
}

void PhysicsWorld::Impl::removeStandalone(ColliderBinding& cb) {
  if (dropped) {
    // Its object and its figure went with the whole Bullet world.
    cb.figure = nullptr;
    cb.figureSlot = -1;
    cb.inWorld = false;
    return;
  }
  if (cb.figure) leaveFigure(cb);
  else if (cb.inWorld && cb.object) dyn.removeCollisionObject(cb.object.get());
  cb.inWorld = false;
}

// Takes a collider out of wherever it is (on its own or in a body).
void PhysicsWorld::Impl::detach(ColliderBinding& cb, bool rebuildNow) {
  removeStandalone(cb);
  if (cb.body) {
    BodyBinding* bb = cb.body->binding();
    cb.body = nullptr;
    cb.childIndex = -1;
    if (bb) {
      std::erase(bb->children, cb.collider);
      if (rebuildNow && bb->world && !bb->pending) rebuildBody(*bb);
      else bb->rebuild = true;
    }
  }
}

void PhysicsWorld::Impl::queue(Collider& c) {
  c.binding()->pending = true;
  pendingColliders.emplace_back(&c);
  dirty = true;
}

// ---- bodies ---------------------------------------------------------------

void PhysicsWorld::Impl::rebuildBody(BodyBinding& bb) {
  Rigidbody& rb = *bb.rb;
  bb.rebuild = false;
  if (bb.inWorld) dyn.removeRigidBody(bb.body.get());
  bb.inWorld = false;
  const Transform& t = rb.transform();
  Vec3 op = t.position();
  Quat oq = t.rotation();
  Quat inv = glm::conjugate(oq);
  Vec3 com(0.0f);
  float total = 0.0f;
  for (Collider* c : bb.children) {
    ColliderBinding& cb = *c->binding();
    Vec3 p, s;
    Quat q;
    c->shapeFrame(p, q, s);
    if (!cb.shape || cb.shapeKey != c->shapeKey() || glm::any(glm::greaterThan(glm::abs(s - cb.scale), Vec3(1e-5f)))) {
      cb.shape = c->makeShape(s);
      cb.shapeKey = c->shapeKey();
      cb.scale = s;
    }
    cb.localPos = inv * (p - op);
    cb.localRot = inv * q;
    cb.version = c->transform().version();
    cb.lineage = lineageOf(c->gameObject());
    float v = shapeVolume(*cb.shape);
    com += cb.localPos * v;
    total += v;
  }
  if (total > 0.0f) com /= total;
  bb.com = com;
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bb.children.size()));
  for (size_t i = 0; i < bb.children.size(); ++i) {
    ColliderBinding& cb = *bb.children[i]->binding();
    compound->addChildShape(toBt(cb.localPos - com, cb.localRot), cb.shape.get());
    cb.childIndex = static_cast<int>(i);
    cb.body = &rb;
  }
  if (!bb.empty) bb.empty = std::make_unique<btEmptyShape>();
  btCollisionShape* shape = bb.children.empty() ? bb.empty.get() : static_cast<btCollisionShape*>(compound.get());
  bool fresh = !bb.body;
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape);
    bb.body = std::make_unique<btRigidBody>(info);
    bb.body->setUserPointer(&bb);
    bb.body->setUserIndex(static_cast<int>(BindingKind::Body));
    bb.body->setSleepingThresholds(0.1f, 0.1f);
    // Without a little rolling resistance capsules (limbs, shells) on
    // their side roll on for ever; bodies in this game should come to rest.
    bb.body->setRollingFriction(0.03f);
    bb.body->setSpinningFriction(0.03f);
  } else {
    bb.body->setCollisionShape(shape);
  }
  bb.compound = std::move(compound);
  btTransform wt = toBt(op + oq * com, oq);
  bb.body->setWorldTransform(wt);
  bb.body->setInterpolationWorldTransform(wt);
  bb.mass = -1;  // settings go in anew
  applySettings(bb);
  if (fresh && !rb.isKinematic) {
    bb.body->setLinearVelocity(toBt(rb.pendingVelocity) * bb.body->getLinearFactor());
    bb.body->setAngularVelocity(toBt(rb.pendingAngularVelocity) * bb.body->getAngularFactor());
  }
  bb.version = t.version();
  bb.lineage = lineageOf(rb.gameObject());
  bb.depth = depthOf(rb.gameObject());
  orderDirty = true;
}

void PhysicsWorld::Impl::applySettings(BodyBinding& bb) {
  Rigidbody& rb = *bb.rb;
  bool continuous = rb.collisionDetection == CollisionDetection::Continuous;
  if (bb.inWorld && bb.mass == rb.mass && bb.drag == rb.drag && bb.angularDrag == rb.angularDrag &&
      bb.useGravity == rb.useGravity && bb.isKinematic == rb.isKinematic && bb.constraints == rb.constraints &&
      bb.continuous == continuous)
    return;
  btRigidBody& body = *bb.body;
  bool readd = !bb.inWorld || bb.isKinematic != rb.isKinematic;
  if (readd && bb.inWorld) {
    dyn.removeRigidBody(&body);
    bb.inWorld = false;
  }
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (rb.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (bb.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body.setCollisionFlags(flags);
  float mass = std::max(rb.mass, 1e-4f);
  if (rb.isKinematic) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    if (!bb.children.empty()) bb.compound->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * mass);
    body.setMassProps(mass, inertia);
  }
  body.updateInertiaTensor();
  float dt = fixedDt();
  body.setDamping(dampingFor(rb.drag, dt), dampingFor(rb.angularDrag, dt));
  int f = rb.constraints;
  body.setLinearFactor(btVector3(f & freeze::kPositionX ? 0 : 1, f & freeze::kPositionY ? 0 : 1, f & freeze::kPositionZ ? 0 : 1));
  body.setAngularFactor(btVector3(f & freeze::kRotationX ? 0 : 1, f & freeze::kRotationY ? 0 : 1, f & freeze::kRotationZ ? 0 : 1));
  if (continuous && !bb.children.empty()) {
    btVector3 c;
    btScalar r;
    bb.compound->getBoundingSphere(c, r);
    body.setCcdMotionThreshold(r * 0.5f);
    body.setCcdSweptSphereRadius(r * 0.5f);
  } else {
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
  }
  if (rb.isKinematic) body.forceActivationState(DISABLE_DEACTIVATION);
  else if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  body.activate(true);
  if (!bb.inWorld) {
    dyn.addRigidBody(&body, kMovingGroup, kAllGroups);
    bb.inWorld = true;
  }
  bool gravity = rb.useGravity && !rb.isKinematic;
  int bflags = body.getFlags();
  body.setFlags(gravity ? (bflags & ~BT_DISABLE_WORLD_GRAVITY) : (bflags | BT_DISABLE_WORLD_GRAVITY));
  body.setGravity(gravity ? dyn.getGravity() : btVector3(0, 0, 0));
  bb.mass = rb.mass;
  bb.drag = rb.drag;
  bb.angularDrag = rb.angularDrag;
  bb.useGravity = rb.useGravity;
  bb.isKinematic = rb.isKinematic;
  bb.constraints = rb.constraints;
  bb.continuous = continuous;
}

void PhysicsWorld::Impl::teleport(BodyBinding& bb) {
  const Transform& t = bb.rb->transform();
  Quat q = t.rotation();
  btTransform wt = toBt(t.position() + q * bb.com, q);
  bb.body->setWorldTransform(wt);
  bb.body->setInterpolationWorldTransform(wt);
  if (!bb.isKinematic) bb.body->activate(true);
}

// ---- joints ----------------------------------------------------------------

bool PhysicsWorld::Impl::ready(Rigidbody* rb) {
  BodyBinding* b = rb ? rb->binding() : nullptr;
  return b && b->world && !b->pending && b->body && b->inWorld;
}

// True when the joint is built (or can never be: it then waits).
bool PhysicsWorld::Impl::buildJoint(JointBinding& jb) {
  Joint& j = *jb.joint;
  Rigidbody* a = j.getComponent<Rigidbody>();
  Rigidbody* b = j.connectedBody.get();
  // A limb whose partner was destroyed hangs free; it is not pinned to the
  // world where it happens to be.
  if (j.connectedBody.wasDestroyed()) return false;
  if (!ready(a) || (b && !ready(b))) return false;
  btRigidBody& ba = *a->binding()->body;
  Vec3 pivot = j.transform().transformPoint(j.anchor);
  Vec3 axis = normalized(j.transform().transformDirection(j.axis));
  if (axis == vec3::zero) axis = vec3::right;
  btTransform world = toBt(pivot, fromToRotation(vec3::right, axis));
  btTransform inA = ba.getWorldTransform().inverse() * world;
  std::unique_ptr<btTypedConstraint> c;
  if (j.kind == JointKind::Ball) {
    if (b) {
      btRigidBody& bbody = *b->binding()->body;
      btTransform inB = bbody.getWorldTransform().inverse() * world;
      c = std::make_unique<btPoint2PointConstraint>(ba, bbody, inA.getOrigin(), inB.getOrigin());
    } else {
      c = std::make_unique<btPoint2PointConstraint>(ba, inA.getOrigin());
    }
  } else {
    std::unique_ptr<btConeTwistConstraint> cone;
    if (b) {
      btRigidBody& bbody = *b->binding()->body;
      btTransform inB = bbody.getWorldTransform().inverse() * world;
      cone = std::make_unique<btConeTwistConstraint>(ba, bbody, inA, inB);
    } else {
      cone = std::make_unique<btConeTwistConstraint>(ba, inA);
    }
    float swing = std::max(0.0f, j.swingLimit) * kDeg2Rad;
    cone->setLimit(swing, swing, std::max(0.0f, j.twistLimit) * kDeg2Rad);
    c = std::move(cone);
  }
  dyn.addConstraint(c.get(), !j.enableCollision);
  jb.constraint = std::move(c);
  jb.a = a;
  jb.b = b;
  a->binding()->joints.push_back(&j);
  if (b) b->binding()->joints.push_back(&j);
  return true;
}

void PhysicsWorld::Impl::dropJoint(JointBinding& jb) {
  if (jb.constraint) dyn.removeConstraint(jb.constraint.get());
  jb.constraint.reset();
  for (Rigidbody* rb : {jb.a, jb.b})
    if (rb && rb->binding()) std::erase(rb->binding()->joints, jb.joint);
  jb.a = jb.b = nullptr;
}

// ---- building what was enabled -------------------------------------------

void PhysicsWorld::Impl::flush() {
  if (dropped) return;
  closeBodyHoles();
  for (int guard = 0; dirty && guard < 8; ++guard) {
    dirty = false;
    std::vector<Ref<Rigidbody>> bodiesNow;
    bodiesNow.swap(pendingBodies);
    for (auto& ref : bodiesNow) {
      Rigidbody* rb = ref.get();
      BodyBinding* bb = rb ? rb->binding() : nullptr;
      if (!bb || !bb->world || !bb->pending) continue;
      bb->pending = false;
      for (Collider* c : rb->getComponentsInChildren<Collider>()) {
        ColliderBinding* cb = c->binding();
        if (!cb || !cb->world || !joinsCompound(*c) || c->attachedRigidbody() != rb) continue;
        if (cb->body == rb) continue;
        detach(*cb, true);
        cb->pending = false;
        bb->children.push_back(c);
        cb->body = rb;
      }
      rebuildBody(*bb);
    }
    std::vector<Ref<Collider>> collidersNow;
    collidersNow.swap(pendingColliders);
    for (auto& ref : collidersNow) {
      Collider* c = ref.get();
      ColliderBinding* cb = c ? c->binding() : nullptr;
      if (!cb || !cb->world || !cb->pending) continue;
      cb->pending = false;
      Rigidbody* rb = joinsCompound(*c) ? c->attachedRigidbody() : nullptr;
      BodyBinding* bb = rb ? rb->binding() : nullptr;
      if (bb && bb->world) {
        if (bb->pending) continue;  // the body takes it in when it is built
        bb->children.push_back(c);
        cb->body = rb;
        bb->rebuild = true;
      } else {
        placeStandalone(*cb);
      }
    }
    for (BodyBinding* bb : bodies)
      if (bb->rebuild && !bb->pending) rebuildBody(*bb);
  }
  if (!pendingJoints.empty()) {
    std::vector<Ref<Joint>> waiting;
    for (auto& ref : pendingJoints) {
      Joint* j = ref.get();
      JointBinding* jb = j ? j->binding() : nullptr;
      if (!jb || !jb->world || !jb->pending) continue;
      if (buildJoint(*jb)) jb->pending = false;
      else waiting.push_back(ref);
    }
    pendingJoints.swap(waiting);
  }
}

// ---- reading poses code gave the objects ----------------------------------

void PhysicsWorld::Impl::closeColliderHoles() {
  if (colliderHoles == 0) return;
  colliderHoles = 0;
  std::erase(colliders, nullptr);
  std::fill(changedBits.begin(), changedBits.end(), 0);
  for (size_t i = 0; i < colliders.size(); ++i) {
    colliders[i]->slot = i;
    if (colliders[i]->queued) changedBits[i >> 6] |= uint64_t{1} << (i & 63);
  }
}

void PhysicsWorld::Impl::markChanged(ColliderBinding& cb) {
  if (cb.queued) return;
  cb.queued = true;
  const size_t word = cb.slot >> 6;
  if (word >= changedBits.size()) changedBits.resize(word + 1, 0);
  changedBits[word] |= uint64_t{1} << (cb.slot & 63);
  anyChanged = true;
}

void ColliderBinding::transformMoved() {
  if (world && !queued) world->impl_->markChanged(*this);
}

void PhysicsWorld::Impl::syncCollider(ColliderBinding& cb, bool inStep) {
  if (!cb.inWorld || !cb.object) return;
  Collider& c = *cb.collider;
  if (cb.reshape) {
    cb.reshape = false;
    if (c.shapeKey() != cb.shapeKey) {
      removeStandalone(cb);
      if (joinsCompound(c) && c.attachedRigidbody()) queue(c);
      else placeStandalone(cb);
      return;
    }
  }
  unsigned v = cb.transform->version();
  if (v == cb.version) return;
  cb.version = v;
  // The parents are only walked again once some object of the world has
  // changed parent since they were last found the same.
  if (const unsigned parents = self.world_.hierarchyVersion(); cb.lineageAt != parents) {
    if (lineageOf(c.gameObject()) != cb.lineage) {
      // Under other parents now: a pair the filter turned down as one
      // object tree may count from now on, so the broadphase looks again.
      removeStandalone(cb);
      placeStandalone(cb);
      return;
    }
    cb.lineageAt = parents;
  }
  Vec3 p, s;
  Quat q;
  c.shapeFrame(p, q, s);
  if (glm::any(glm::greaterThan(glm::abs(s - cb.scale), Vec3(1e-5f)))) {
    cb.moved = true;
    removeStandalone(cb);
    placeStandalone(cb);
    return;
  }
  if (!cb.moved) {
    startMoving(cb, toBt(p, q));
    return;
  }
  cb.object->setWorldTransform(toBt(p, q));
  // The step refreshes the boxes of everything awake by itself. A part's
  // box is worked out while its object is at hand.
  if (cb.figure) {
    const auto slot = static_cast<size_t>(cb.figureSlot);
    cb.figure->partBox(slot);
    cb.figure->boxSet[slot] = 1;
    partMoved(cb);
  } else if (!inStep || !cb.object->isActive()) dyn.updateSingleAabb(cb.object.get());
}

void PhysicsWorld::Impl::sync(bool inStep) {
  if (dropped) return;
  flush();
  closeColliderHoles();
  self.world_.takeMovedWatched(movedScratch);
  Transform::tellWatches(movedScratch);
  // Only colliders whose object moved or whose shape was set since the last
  // sync, in the order they were added (which is the order their memory
  // lies in): the city's standing boxes are never visited.
  if (anyChanged) {
    anyChanged = false;
    for (size_t word = 0; word < changedBits.size(); ++word) {
      // Placing a collider again only reads poses: no bit of this list is set meanwhile.
      for (uint64_t bits = std::exchange(changedBits[word], 0); bits; bits &= bits - 1) {
        ColliderBinding* cb = colliders[(word << 6) | static_cast<size_t>(std::countr_zero(bits))];
        // The Bullet objects and shapes lie all over the heap: the next
        // collider's are asked for while this one is read.
        if (const uint64_t rest = bits & (bits - 1)) {
          const ColliderBinding* next = colliders[(word << 6) | static_cast<size_t>(std::countr_zero(rest))];
          __builtin_prefetch(next->object.get(), 1);
          __builtin_prefetch(next->shape.get());
        }
        cb->queued = false;
        syncCollider(*cb, inStep);
      }
    }
  }
  for (BodyBinding* bb : bodies) {
    if (bb->pending || !bb->body) continue;
    Rigidbody& rb = *bb->rb;
    applySettings(*bb);
    bool rebuild = bb->rebuild;
    for (Collider* c : bb->children) {
      ColliderBinding& cb = *c->binding();
      if (c->shapeKey() != cb.shapeKey) { rebuild = true; break; }
      unsigned v = c->transform().version();
      if (v == cb.version) continue;
      cb.version = v;
      cb.lineage = lineageOf(c->gameObject());
      if (&c->gameObject() == &rb.gameObject()) continue;
      Vec3 p, s;
      Quat q;
      c->shapeFrame(p, q, s);
      const Transform& t = rb.transform();
      Quat inv = glm::conjugate(t.rotation());
      if (length(inv * (p - t.position()) - cb.localPos) > 1e-4f || angleBetween(inv * q, cb.localRot) > 0.01f ||
          glm::any(glm::greaterThan(glm::abs(s - cb.scale), Vec3(1e-5f)))) {
        rebuild = true;
        break;
      }
    }
    // Colliders that stopped belonging (now a trigger) go back to the queue.
    for (size_t i = 0; i < bb->children.size();) {
      Collider* c = bb->children[i];
      if (!joinsCompound(*c)) {
        ColliderBinding& cb = *c->binding();
        bb->children.erase(bb->children.begin() + static_cast<long>(i));
        cb.body = nullptr;
        cb.childIndex = -1;
        queue(*c);
        rebuild = true;
      } else {
        ++i;
      }
    }
    if (rebuild) {
      rebuildBody(*bb);
    } else if (rb.transform().version() != bb->version) {
      teleport(*bb);
      bb->version = rb.transform().version();
      if (size_t lineage = lineageOf(rb.gameObject()); lineage != bb->lineage) {
        bb->lineage = lineage;
        if (bb->inWorld) {
          dyn.removeRigidBody(bb->body.get());
          dyn.addRigidBody(bb->body.get(), kMovingGroup, kAllGroups);
        }
      }
    }
    // Where a fast body's sweep starts: after any teleport, before the
    // kinematic target is taken.
    if (inStep && bb->continuous) remember(rb);
    if (inStep && bb->isKinematic && (bb->hasTargetPos || bb->hasTargetRot)) {
      const btTransform& now = bb->body->getWorldTransform();
      Quat q = bb->hasTargetRot ? bb->targetRot : fromBt(now.getRotation());
      Vec3 p = bb->hasTargetPos ? bb->targetPos : fromBt(now.getOrigin()) - fromBt(now.getRotation()) * bb->com;
      // Only the pose moves: Bullet derives the body's velocity from the
      // previous one, so what stands in the way is pushed.
      bb->body->setWorldTransform(toBt(p + q * bb->com, q));
      bb->hasTargetPos = bb->hasTargetRot = false;
      bb->writeTarget = true;
    }
  }
  if (dirty) flush();
  refreshFigures(inStep);
  syncedFrame = self.world_.engine().time().frameCount();
  syncedStep = stepCount;
}

void PhysicsWorld::Impl::ensureSynced() {
  if (dirty || !pendingJoints.empty() || syncedStep != stepCount ||
      syncedFrame != self.world_.engine().time().frameCount())
    sync(false);
}

// ---- after the step ---------------------------------------------------------

void PhysicsWorld::Impl::writeBack() {
  if (orderDirty) {
    std::stable_sort(bodies.begin(), bodies.end(), [](BodyBinding* a, BodyBinding* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->slot = i;
    orderDirty = false;
  }
  for (BodyBinding* bb : bodies) {
    if (!bb->inWorld) continue;
    Transform& t = bb->rb->transform();
    bool write = bb->isKinematic ? bb->writeTarget : (bb->body->isActive() || t.version() != bb->version);
    bb->writeTarget = false;
    if (!write) continue;
    const btTransform& wt = bb->body->getWorldTransform();
    Quat q = fromBt(wt.getRotation());
    t.setPositionAndRotation(fromBt(wt.getOrigin()) - q * bb->com, q);
    bb->version = t.version();
  }
}

void PhysicsWorld::Impl::remember(const Rigidbody& rb) {
  for (Collider* c : rb.getComponentsInChildren<Collider>()) {
    ColliderBinding* cb = c->binding();
    if (!cb || !cb->world || c->attachedRigidbody() != &rb) continue;
    cb->lastWorld = currentFrame(*cb);
    cb->lastWorldStep = stepCount;
  }
}

btTransform PhysicsWorld::Impl::currentFrame(const ColliderBinding& cb) const {
  if (cb.body && cb.childIndex >= 0) {
    BodyBinding* bb = cb.body->binding();
    return bb->body->getWorldTransform() * bb->compound->getChildTransform(cb.childIndex);
  }
  Vec3 p, s;
  Quat q;
  cb.collider->shapeFrame(p, q, s);
  return toBt(p, q);
}

}  // namespace zv
