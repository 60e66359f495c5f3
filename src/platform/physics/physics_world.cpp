#include "platform/physics/physics_world.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <unordered_map>

#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_internal.hpp"

namespace zv {

namespace {

// Bullet needs a finite segment; no level is this large.
constexpr float kFarRay = 100000.0f;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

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

bool isAncestor(const GameObject& maybeParent, const GameObject& g) {
  for (const GameObject* p = g.parent(); p; p = p->parent())
    if (p == &maybeParent) return true;
  return false;
}

// The collider a Bullet object (and, for a compound body, its child index)
// stands for.
Collider* colliderOf(const btCollisionObject* o, int childIndex) {
  switch (static_cast<BindingKind>(o->getUserIndex())) {
    case BindingKind::Collider: return static_cast<ColliderBinding*>(o->getUserPointer())->collider;
    case BindingKind::Body: {
      auto* bb = static_cast<BodyBinding*>(o->getUserPointer());
      if (childIndex >= 0 && childIndex < static_cast<int>(bb->children.size())) return bb->children[childIndex];
      if (bb->children.size() == 1) return bb->children[0];
      return nullptr;
    }
  }
  return nullptr;
}

// Layer mask and trigger rule of one query.
struct Filter {
  int mask = layers::kAll;
  bool triggers = true;
  bool onlyTriggers = false;
  const Rigidbody* skipBody = nullptr;       // a body and the colliders attached to it
  const btCollisionObject* skipObject = nullptr;

  bool accepts(const Collider* c) const {
    if (!c) return false;
    if (!(mask & layers::bit(c->gameObject().layer()))) return false;
    if (c->isTrigger ? !triggers : onlyTriggers) return false;
    if (skipBody && c->attachedRigidbody() == skipBody) return false;
    return true;
  }
  // Cheap early test on the broadphase candidate; compound bodies are
  // tested per child when hit.
  bool object(const btCollisionObject* o) const {
    if (o == skipObject) return false;
    switch (static_cast<BindingKind>(o->getUserIndex())) {
      case BindingKind::Collider: return accepts(static_cast<ColliderBinding*>(o->getUserPointer())->collider);
      case BindingKind::Body: {
        auto* bb = static_cast<BodyBinding*>(o->getUserPointer());
        return !bb->children.empty() && bb->rb != skipBody && !onlyTriggers;
      }
    }
    return false;
  }
};

struct RawHit {
  Collider* collider = nullptr;
  float fraction = 1.0f;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};  // sweeps only
  int part = -1;             // triangle index of mesh colliders
};

// Either the nearest accepted hit, or the nearest hit of each collider.
struct HitSink {
  bool all = false;
  RawHit best;
  std::vector<RawHit>* many = nullptr;

  // Returns the fraction the query may still cut its search to.
  float add(const RawHit& h, float current) {
    if (!all) {
      if (h.fraction < best.fraction || !best.collider) best = h;
      return h.fraction;
    }
    for (RawHit& m : *many)
      if (m.collider == h.collider) {
        if (h.fraction < m.fraction) m = h;
        return current;
      }
    many->push_back(h);
    return current;
  }
};

// Names the collider (and mesh part) a ray or sweep met; false when the
// query's filter turns it down.
bool resolveCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info, const Filter& filter,
                     RawHit& h) {
  int index = info ? info->m_triangleIndex : -1;
  if (o->getUserIndex() == static_cast<int>(BindingKind::Collider)) {
    h.collider = static_cast<ColliderBinding*>(o->getUserPointer())->collider;
    h.part = index;
    return true;
  }
  h.collider = colliderOf(o, index);
  return filter.accepts(h.collider);
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  Filter filter;
  HitSink sink;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const btCollisionObject* o = r.m_collisionObject;
    RawHit h;
    if (!resolveCollider(o, r.m_localShapeInfo, filter, h)) return m_closestHitFraction;
    h.fraction = r.m_hitFraction;
    h.normal = normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = o;
    m_closestHitFraction = sink.add(h, m_closestHitFraction);
    return m_closestHitFraction;
  }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  Filter filter;
  HitSink sink;
  float minFraction = 0.0f;  // starts inside are not hits
  btVector3 motion{0, 0, 0}; // for the character: ignore surfaces it moves away from

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const btCollisionObject* o = r.m_hitCollisionObject;
    RawHit h;
    if (!resolveCollider(o, r.m_localShapeInfo, filter, h)) return m_closestHitFraction;
    if (r.m_hitFraction < minFraction) return m_closestHitFraction;
    h.fraction = r.m_hitFraction;
    h.normal = normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (!motion.isZero() && h.normal.dot(motion) >= 0.0f) return m_closestHitFraction;
    h.point = r.m_hitPointLocal;  // world space for sweeps
    m_closestHitFraction = sink.add(h, m_closestHitFraction);
    return m_closestHitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  Filter filter;
  const btCollisionObject* probe = nullptr;
  std::vector<Collider*>* out = nullptr;
  // Deepest push-out for the character mover: normals point towards the probe.
  std::vector<std::pair<btVector3, float>>* pushes = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != probe && filter.object(o);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0.0f) return 0;
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* o = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = colliderOf(o, probeFirst ? i1 : i0);
    if (!filter.accepts(c)) return 0;
    if (out && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    if (pushes) {
      // The normal points from the second object towards the first.
      btVector3 n = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      pushes->push_back({n, -cp.getDistance()});
    }
    return 0;
  }
};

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

// Decides which overlapping boxes Bullet turns into pairs with contact
// manifolds. Only two kinds of pair matter: one with a trigger (for enter
// events) and one with a dynamic body (for pushing). Solid colliders that are
// static or moved by code never push each other, and a trigger never reports
// a collider of its own object tree (an animated person's trigger and its
// limbs), so neither is built at all. The check runs whenever a moving box
// meets another one, so it only reads flags and walks parents.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse())
      return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
    return !sameThing(a, b) && !sameThing(b, a);
  }

  // True when no collider of `a` may raise a trigger event with one of `b`.
  static bool sameThing(const btCollisionObject* a, const btCollisionObject* b) {
    if (static_cast<BindingKind>(a->getUserIndex()) == BindingKind::Body) {
      // A body without a solid collider stands for nothing.
      if (static_cast<BodyBinding*>(a->getUserPointer())->children.empty()) return true;
      if (static_cast<BindingKind>(b->getUserIndex()) != BindingKind::Collider) return false;
      const Rigidbody& rb = *static_cast<BodyBinding*>(a->getUserPointer())->rb;
      const Collider& c = *static_cast<ColliderBinding*>(b->getUserPointer())->collider;
      const GameObject& bodyObj = rb.gameObject();
      const GameObject& g = c.gameObject();
      // Above the body or on its object: related to each of its colliders.
      if (&g == &bodyObj || isAncestor(g, bodyObj)) return true;
      // Below it: the same body unless a nearer one sits in between.
      return isAncestor(bodyObj, g) && c.attachedRigidbody() == &rb;
    }
    if (static_cast<BindingKind>(b->getUserIndex()) != BindingKind::Collider) return false;
    const GameObject& ga = static_cast<ColliderBinding*>(a->getUserPointer())->collider->gameObject();
    const GameObject& gb = static_cast<ColliderBinding*>(b->getUserPointer())->collider->gameObject();
    return &ga == &gb || isAncestor(ga, gb) || isAncestor(gb, ga);
  }
};

// ---- overlap of two simple shapes, for pairs with a trigger ----------------
// A trigger only needs to know whether it touches, so these pairs skip
// Bullet's contact generation (and its deep-penetration solver, which is
// what a person inside a large alarm volume would cost every step). The
// rules are the ones Bullet's own contacts follow: spheres and capsules are
// exact, a box is rounded by its margin except against another box.

struct Core {
  enum Kind { Sphere, Capsule, Box } kind;
  btVector3 a, b;       // sphere: a = b = centre; capsule: the segment
  btScalar radius = 0;  // sphere and capsule radius, the box's margin
  btVector3 half;       // box: half size without the margin
  btMatrix3x3 basis;    // box: its axes
};

bool coreOf(const btCollisionObject& o, Core& c) {
  const btCollisionShape* s = o.getCollisionShape();
  const btTransform& t = o.getWorldTransform();
  switch (s->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      c.kind = Core::Sphere;
      c.a = c.b = t.getOrigin();
      c.radius = static_cast<const btSphereShape*>(s)->getRadius();
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<const btCapsuleShape*>(s);
      btVector3 axis = t.getBasis().getColumn(cap->getUpAxis()) * cap->getHalfHeight();
      c.kind = Core::Capsule;
      c.a = t.getOrigin() - axis;
      c.b = t.getOrigin() + axis;
      c.radius = cap->getRadius();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
      auto* box = static_cast<const btBoxShape*>(s);
      c.kind = Core::Box;
      c.a = c.b = t.getOrigin();
      c.half = box->getHalfExtentsWithoutMargin();
      c.radius = box->getMargin();
      c.basis = t.getBasis();
      return true;
    }
    default: return false;
  }
}

// Squared distance between segments p1-q1 and p2-q2 (either may be a point).
btScalar segmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  constexpr btScalar kTiny = 1e-12f;
  btScalar s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) return r.length2();
  if (a <= kTiny) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kTiny) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > kTiny ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from a world point to a box's core.
btScalar boxDistance2(const Core& box, const btVector3& p) {
  const btVector3 local = (p - box.a) * box.basis;  // transposed basis: world to box
  btScalar d2 = 0;
  for (int i = 0; i < 3; ++i) {
    btScalar out = btFabs(local[i]) - box.half[i];
    if (out > 0) d2 += out * out;
  }
  return d2;
}

// Closest approach of a segment to a box's core. The distance along the
// segment is convex, so a golden-section search finds its least value.
btScalar segmentBoxDistance2(const Core& box, const btVector3& p, const btVector3& q) {
  const btVector3 d = q - p;
  if (d.length2() < 1e-12f) return boxDistance2(box, p);
  constexpr btScalar kGolden = 0.6180339887f;
  btScalar lo = 0, hi = 1;
  btScalar x1 = hi - kGolden, x2 = lo + kGolden;
  btScalar f1 = boxDistance2(box, p + d * x1), f2 = boxDistance2(box, p + d * x2);
  for (int i = 0; i < 32 && f1 > 0 && f2 > 0; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kGolden * (hi - lo);
      f1 = boxDistance2(box, p + d * x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kGolden * (hi - lo);
      f2 = boxDistance2(box, p + d * x2);
    }
  }
  return std::min({f1, f2, boxDistance2(box, p), boxDistance2(box, q)});
}

// Separating-axis test of two boxes with their full (margin included) size.
bool boxesOverlap(const Core& A, const Core& B) {
  const btVector3 ea = A.half + btVector3(A.radius, A.radius, A.radius);
  const btVector3 eb = B.half + btVector3(B.radius, B.radius, B.radius);
  btScalar R[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = A.basis.getColumn(i).dot(B.basis.getColumn(j));
      absR[i][j] = btFabs(R[i][j]) + 1e-6f;  // parallel edges make a zero cross axis
    }
  const btVector3 d = B.a - A.a;
  const btScalar t[3] = {d.dot(A.basis.getColumn(0)), d.dot(A.basis.getColumn(1)), d.dot(A.basis.getColumn(2))};
  for (int i = 0; i < 3; ++i)
    if (btFabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2]) return false;
  for (int j = 0; j < 3; ++j)
    if (btFabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >
        ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j] + eb[j])
      return false;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const btScalar rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      if (btFabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Whether two cores touch.
bool coresTouch(const Core& x, const Core& y) {
  const btScalar reach = x.radius + y.radius;
  if (x.kind != Core::Box && y.kind != Core::Box) return segmentDistance2(x.a, x.b, y.a, y.b) <= reach * reach;
  if (x.kind == Core::Box && y.kind == Core::Box) return boxesOverlap(x, y);
  const Core& box = x.kind == Core::Box ? x : y;
  const Core& other = x.kind == Core::Box ? y : x;
  if (other.kind == Core::Sphere) return boxDistance2(box, other.a) <= reach * reach;
  // Out of reach of the sphere round the box: no search needed.
  const btScalar round = box.half.length() + reach;
  if (segmentDistance2(other.a, other.b, box.a, box.a) > round * round) return false;
  return segmentBoxDistance2(box, other.a, other.b) <= reach * reach;
}

// Objects of the dispatcher's pairs that the quick test found touching, in
// the order Bullet's contact would name them.
struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> touching;
};

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  Core ca, cb;
  if ((a->hasContactResponse() && b->hasContactResponse()) ||
      a->getUserIndex() != static_cast<int>(BindingKind::Collider) ||
      b->getUserIndex() != static_cast<int>(BindingKind::Collider) || !coreOf(*a, ca) || !coreOf(*b, cb)) {
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    return;
  }
  if (!d.needsCollision(a, b) || !coresTouch(ca, cb)) return;
  if (ca.kind == Core::Box && cb.kind == Core::Sphere) std::swap(a, b);
  static_cast<Dispatcher&>(d).touching.emplace_back(a, b);
}

struct Pair {
  uint64_t key;
  Collider* a;
  Collider* b;
  bool operator<(const Pair& o) const { return key < o.key; }
};

}  // namespace

// ---------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& s) : self(s) {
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

  PhysicsWorld& self;
  PairFilter pairFilter;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};

  std::vector<ColliderBinding*> colliders;
  std::vector<BodyBinding*> bodies;
  std::vector<JointBinding*> joints;
  std::vector<Ref<Collider>> pendingColliders;
  std::vector<Ref<Rigidbody>> pendingBodies;
  std::vector<Ref<Joint>> pendingJoints;
  bool dirty = false;
  bool orderDirty = false;
  uint32_t nextId = 1;
  unsigned bodyEpoch = 1;  // bumped whenever a body is added or removed
  long stepCount = 0;
  long syncedFrame = -1, syncedStep = -1;
  std::vector<uint64_t> overlapping;  // sorted pair keys of the last step
  std::vector<Pair> scratchPairs;
  std::vector<RawHit> scratchHits;

  float fixedDt() const { return self.world_.engine().time().fixedDeltaTime(); }

  // ---- standalone colliders ------------------------------------------------

  void placeStandalone(ColliderBinding& cb) {
    Collider& c = *cb.collider;
    Vec3 p, s;
    Quat q;
    c.shapeFrame(p, q, s);
    cb.shape = c.makeShape(s);
    cb.shapeKey = c.shapeKey();
    cb.scale = s;
    cb.mesh = dynamic_cast<MeshCollider*>(&c);
    if (!cb.object) cb.object = std::make_unique<btCollisionObject>();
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
    dyn.addCollisionObject(&o, moving ? kMovingGroup : kStaticGroup, moving ? kAllGroups : kAllGroups ^ kStaticGroup);
    cb.inWorld = true;
    cb.body = nullptr;
    cb.childIndex = -1;
    cb.version = c.transform().version();
    cb.lineage = lineageOf(c.gameObject());
  }

  // First move of a static collider: from now on it counts as moving. It is
  // switched over where it is: taking it out of the world and back would walk
  // every object and pair, for each of the thousands of limbs of a crowd that
  // starts to walk.
  void startMoving(ColliderBinding& cb, const btTransform& wt) {
    btCollisionObject& o = *cb.object;
    cb.moved = true;
    o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(DISABLE_DEACTIVATION);
    o.setWorldTransform(wt);
    o.setInterpolationWorldTransform(wt);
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

  void removeStandalone(ColliderBinding& cb) {
    if (cb.inWorld && cb.object) dyn.removeCollisionObject(cb.object.get());
    cb.inWorld = false;
  }

  // Takes a collider out of wherever it is (on its own or in a body).
  void detach(ColliderBinding& cb, bool rebuildNow) {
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

  void queue(Collider& c) {
    c.binding()->pending = true;
    pendingColliders.emplace_back(&c);
    dirty = true;
  }

  // ---- bodies ---------------------------------------------------------------

  void rebuildBody(BodyBinding& bb) {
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

  void applySettings(BodyBinding& bb) {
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

  void teleport(BodyBinding& bb) {
    const Transform& t = bb.rb->transform();
    Quat q = t.rotation();
    btTransform wt = toBt(t.position() + q * bb.com, q);
    bb.body->setWorldTransform(wt);
    bb.body->setInterpolationWorldTransform(wt);
    if (!bb.isKinematic) bb.body->activate(true);
  }

  // ---- joints ----------------------------------------------------------------

  static bool ready(Rigidbody* rb) {
    BodyBinding* b = rb ? rb->binding() : nullptr;
    return b && b->world && !b->pending && b->body && b->inWorld;
  }

  // True when the joint is built (or can never be: it then waits).
  bool buildJoint(JointBinding& jb) {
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

  void dropJoint(JointBinding& jb) {
    if (jb.constraint) dyn.removeConstraint(jb.constraint.get());
    jb.constraint.reset();
    for (Rigidbody* rb : {jb.a, jb.b})
      if (rb && rb->binding()) std::erase(rb->binding()->joints, jb.joint);
    jb.a = jb.b = nullptr;
  }

  // ---- building what was enabled -------------------------------------------

  void flush() {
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

  void sync(bool inStep) {
    flush();
    for (ColliderBinding* cb : colliders) {
      if (!cb->inWorld || !cb->object) continue;
      Collider& c = *cb->collider;
      if (c.shapeKey() != cb->shapeKey) {
        removeStandalone(*cb);
        if (joinsCompound(c) && c.attachedRigidbody()) queue(c);
        else placeStandalone(*cb);
        continue;
      }
      unsigned v = c.transform().version();
      if (v == cb->version) continue;
      cb->version = v;
      if (lineageOf(c.gameObject()) != cb->lineage) {
        // Under other parents now: a pair the filter turned down as one
        // object tree may count from now on, so the broadphase looks again.
        removeStandalone(*cb);
        placeStandalone(*cb);
        continue;
      }
      Vec3 p, s;
      Quat q;
      c.shapeFrame(p, q, s);
      if (glm::any(glm::greaterThan(glm::abs(s - cb->scale), Vec3(1e-5f)))) {
        cb->moved = true;
        removeStandalone(*cb);
        placeStandalone(*cb);
        continue;
      }
      if (!cb->moved) {
        startMoving(*cb, toBt(p, q));
        continue;
      }
      cb->object->setWorldTransform(toBt(p, q));
      // The step refreshes the boxes of everything awake by itself.
      if (!inStep || !cb->object->isActive()) dyn.updateSingleAabb(cb->object.get());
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
    syncedFrame = self.world_.engine().time().frameCount();
    syncedStep = stepCount;
  }

  void ensureSynced() {
    if (dirty || !pendingJoints.empty() || syncedStep != stepCount ||
        syncedFrame != self.world_.engine().time().frameCount())
      sync(false);
  }

  // ---- after the step ---------------------------------------------------------

  void writeBack() {
    if (orderDirty) {
      std::stable_sort(bodies.begin(), bodies.end(), [](BodyBinding* a, BodyBinding* b) { return a->depth < b->depth; });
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

  void remember(const Rigidbody& rb) {
    for (Collider* c : rb.getComponentsInChildren<Collider>()) {
      ColliderBinding* cb = c->binding();
      if (!cb || !cb->world || c->attachedRigidbody() != &rb) continue;
      cb->lastWorld = currentFrame(*cb);
      cb->lastWorldStep = stepCount;
    }
  }

  btTransform currentFrame(const ColliderBinding& cb) const {
    if (cb.body && cb.childIndex >= 0) {
      BodyBinding* bb = cb.body->binding();
      return bb->body->getWorldTransform() * bb->compound->getChildTransform(cb.childIndex);
    }
    Vec3 p, s;
    Quat q;
    cb.collider->shapeFrame(p, q, s);
    return toBt(p, q);
  }

  static uint64_t pairKey(const Collider& a, const Collider& b) {
    uint64_t x = a.binding()->id, y = b.binding()->id;
    if (x > y) std::swap(x, y);
    return (x << 32) | y;
  }

  void consider(Collider* a, Collider* b) {
    if (!a || !b || a == b || !(a->isTrigger || b->isTrigger)) return;
    if (!a->binding() || !b->binding() || !a->binding()->world || !b->binding()->world) return;
    GameObject& ga = a->gameObject();
    GameObject& gb = b->gameObject();
    // Parts of one thing do not trigger each other.
    if (&ga == &gb || isAncestor(ga, gb) || isAncestor(gb, ga)) return;
    Rigidbody* ra = attachedOf(*a->binding());
    if (ra && ra == attachedOf(*b->binding())) return;
    scratchPairs.push_back({pairKey(*a, *b), a, b});
  }

  // attachedRigidbody() without walking components for every contact: the
  // answer holds until a body comes or goes or the collider changes parents.
  Rigidbody* attachedOf(ColliderBinding& cb) const {
    if (cb.attachedEpoch != bodyEpoch || cb.attachedLineage != cb.lineage) {
      cb.attached = cb.collider->attachedRigidbody();
      cb.attachedEpoch = bodyEpoch;
      cb.attachedLineage = cb.lineage;
    }
    return cb.attached;
  }

  void collectFromManifolds() {
    for (auto [o0, o1] : dispatcher.touching) consider(colliderOf(o0, -1), colliderOf(o1, -1));
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      if (o0->hasContactResponse() && o1->hasContactResponse()) continue;  // solid on solid: no trigger
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& cp = m->getContactPoint(k);
        if (cp.getDistance() > 0.0f) continue;
        consider(colliderOf(o0, cp.m_index0), colliderOf(o1, cp.m_index1));
      }
    }
  }

  // Fast bodies: sweep each collider from where the step began to where it
  // ended, so crossing a trigger between two steps still counts.
  void collectFromSweeps() {
    for (BodyBinding* bb : bodies) {
      if (!bb->inWorld || !bb->continuous) continue;
      Rigidbody& rb = *bb->rb;
      for (Collider* c : rb.getComponentsInChildren<Collider>()) {
        ColliderBinding* cb = c->binding();
        if (!cb || !cb->world || !cb->shape || c->attachedRigidbody() != &rb) continue;
        if (!cb->shape->isConvex() || cb->lastWorldStep != stepCount - 1) continue;
        btTransform to = currentFrame(*cb);
        btTransform from(to.getBasis(), cb->lastWorld.getOrigin());
        if ((to.getOrigin() - from.getOrigin()).length2() < 1e-12f) continue;
        SweepCallback sweep;
        sweep.filter.skipBody = &rb;
        sweep.filter.onlyTriggers = !c->isTrigger;
        sweep.sink.all = true;
        scratchHits.clear();
        sweep.sink.many = &scratchHits;
        dyn.convexSweepTest(static_cast<const btConvexShape*>(cb->shape.get()), from, to, sweep);
        for (const RawHit& h : scratchHits) consider(c, h.collider);
      }
    }
  }

  struct Event {
    Ref<Collider> a, b;
  };

  std::vector<Event> collectEvents() {
    scratchPairs.clear();
    collectFromManifolds();
    collectFromSweeps();
    std::sort(scratchPairs.begin(), scratchPairs.end());
    std::vector<Event> events;
    std::vector<uint64_t> now;
    now.reserve(scratchPairs.size());
    for (const Pair& p : scratchPairs) {
      if (!now.empty() && now.back() == p.key) continue;
      now.push_back(p.key);
      if (!std::binary_search(overlapping.begin(), overlapping.end(), p.key)) events.push_back({p.a, p.b});
    }
    overlapping.swap(now);
    return events;
  }

  static void tell(GameObject& g, Ref<Collider>& other) {
    std::vector<Ref<Component>> comps;
    comps.reserve(g.components().size());
    for (auto& c : g.components()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
      Component* c = ref.get();
      Collider* o = other.get();
      if (!o) return;
      if (c && c->isActiveAndEnabled()) c->onTriggerEnter(*o);
    }
  }

  static void tellSide(Ref<Collider>& self, Ref<Collider>& other) {
    Collider* c = self.get();
    if (!c || !other) return;
    Ref<GameObject> own(&c->gameObject());
    Rigidbody* rb = c->attachedRigidbody();
    Ref<GameObject> bodyObj(rb && &rb->gameObject() != &c->gameObject() ? &rb->gameObject() : nullptr);
    if (GameObject* g = own.get()) tell(*g, other);
    if (GameObject* g = bodyObj.get()) tell(*g, other);
  }

  void deliver(std::vector<Event>& events) {
    for (Event& e : events) {
      if (!e.a || !e.b) continue;
      tellSide(e.a, e.b);
      tellSide(e.b, e.a);
    }
  }

  // ---- queries ---------------------------------------------------------------

  bool hitTriggers(QueryTriggers q) const {
    return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && self.queriesHitTriggers);
  }

  static RaycastHit toHit(const RawHit& h, const Vec3& origin, const Vec3& dir, float len, bool sweep) {
    RaycastHit hit;
    hit.collider = h.collider;
    hit.distance = h.fraction * len;
    hit.point = sweep ? fromBt(h.point) : origin + dir * hit.distance;
    hit.normal = normalized(fromBt(h.normal));
    if (auto* m = h.collider->binding() ? h.collider->binding()->mesh : nullptr) {
      hit.triangleIndex = h.part;
      hit.textureCoord = m->textureCoordAt(h.part, hit.point);
    }
    return hit;
  }

  void ray(const Vec3& origin, const Vec3& dir, float len, int mask, QueryTriggers q, HitSink& sink) {
    ensureSynced();
    RayCallback cb;
    cb.filter.mask = mask;
    cb.filter.triggers = hitTriggers(q);
    cb.sink = sink;
    btVector3 from = toBt(origin), to = toBt(origin + dir * len);
    cb.m_collisionFilterGroup = kAllGroups;
    cb.m_collisionFilterMask = kAllGroups;
    dyn.rayTest(from, to, cb);
    sink = cb.sink;
  }

  void sweep(const btConvexShape& shape, const Quat& rot, const Vec3& origin, const Vec3& dir, float len, int mask,
             QueryTriggers q, HitSink& sink) {
    ensureSynced();
    SweepCallback cb;
    cb.filter.mask = mask;
    cb.filter.triggers = hitTriggers(q);
    cb.minFraction = 1e-6f;
    cb.sink = sink;
    btTransform from = toBt(origin, rot), to = toBt(origin + dir * len, rot);
    dyn.convexSweepTest(&shape, from, to, cb);
    sink = cb.sink;
  }
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  // Objects kept across a scene load have moved to the next world by now:
  // their parts join that world's physics. Everything else is simply let go.
  std::vector<Collider*> movedColliders;
  std::vector<Rigidbody*> movedBodies;
  std::vector<Joint*> movedJoints;
  for (JointBinding* jb : m.joints) {
    m.dropJoint(*jb);
    jb->world = nullptr;
    if (&jb->joint->gameObject().world() != &world_) movedJoints.push_back(jb->joint);
  }
  for (BodyBinding* bb : m.bodies) {
    if (bb->inWorld) m.dyn.removeRigidBody(bb->body.get());
    bb->inWorld = false;
    bb->world = nullptr;
    bb->children.clear();
    bb->body.reset();
    bb->compound.reset();
    if (&bb->rb->gameObject().world() != &world_) movedBodies.push_back(bb->rb);
  }
  for (ColliderBinding* cb : m.colliders) {
    m.removeStandalone(*cb);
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
    if (bb->body && bb->useGravity && !bb->isKinematic) {
      bb->body->setGravity(toBt(g));
      bb->body->activate(true);
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
  impl_->ensureSynced();
  return impl_->dyn;
}

size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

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
  m.dyn.stepSimulation(dt, 0, dt);
  ++m.stepCount;
  m.writeBack();
  std::vector<Impl::Event> events = m.collectEvents();
  m.deliver(events);
}

// ---- registration ------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
  if (!c.binding_) c.binding_ = std::make_unique<ColliderBinding>();
  ColliderBinding& cb = *c.binding_;
  if (cb.world) return;
  cb.collider = &c;
  cb.world = this;
  cb.id = impl_->nextId++;
  cb.moved = false;
  impl_->colliders.push_back(&cb);
  impl_->queue(c);
}

void PhysicsWorld::removeCollider(Collider& c) {
  ColliderBinding* cb = c.binding_.get();
  if (!cb || cb->world != this) return;
  impl_->detach(*cb, true);
  cb->world = nullptr;
  cb->pending = false;
  std::erase(impl_->colliders, cb);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  ++impl_->bodyEpoch;
  if (!rb.binding_) rb.binding_ = std::make_unique<BodyBinding>();
  BodyBinding& bb = *rb.binding_;
  if (bb.world) return;
  bb.rb = &rb;
  bb.world = this;
  bb.pending = true;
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
    if (jb->world) {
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
    if (cb.world) m.queue(*c);
  }
  bb->children.clear();
  bb->body.reset();
  bb->compound.reset();
  bb->world = nullptr;
  bb->pending = false;
  bb->rebuild = false;
  bb->hasTargetPos = bb->hasTargetRot = false;
  std::erase(m.bodies, bb);
}

void PhysicsWorld::addJoint(Joint& j) {
  if (!j.binding_) j.binding_ = std::make_unique<JointBinding>();
  JointBinding& jb = *j.binding_;
  if (jb.world) return;
  jb.joint = &j;
  jb.world = this;
  jb.pending = true;
  impl_->joints.push_back(&jb);
  impl_->pendingJoints.emplace_back(&j);
}

void PhysicsWorld::removeJoint(Joint& j) {
  JointBinding* jb = j.binding_.get();
  if (!jb || jb->world != this) return;
  impl_->dropJoint(*jb);
  jb->world = nullptr;
  jb->pending = false;
  std::erase(impl_->joints, jb);
}

// ---- queries ----------------------------------------------------------------------

namespace {
bool prepareRay(const Vec3& direction, float maxDistance, Vec3& dir, float& len) {
  dir = normalized(direction);
  if (dir == vec3::zero || !(maxDistance > 0.0f)) return false;
  len = std::isfinite(maxDistance) ? maxDistance : kFarRay;
  return true;
}
}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggers triggers) {
  Vec3 dir;
  float len;
  if (!prepareRay(direction, maxDistance, dir, len)) return false;
  HitSink sink;
  impl_->ray(origin, dir, len, layerMask, triggers, sink);
  if (!sink.best.collider) return false;
  hit = Impl::toHit(sink.best, origin, dir, len, false);
  return true;
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& out, float maxDistance,
                             int layerMask, QueryTriggers triggers) {
  out.clear();
  Vec3 dir;
  float len;
  if (!prepareRay(direction, maxDistance, dir, len)) return 0;
  HitSink sink;
  sink.all = true;
  impl_->scratchHits.clear();
  sink.many = &impl_->scratchHits;
  impl_->ray(origin, dir, len, layerMask, triggers, sink);
  for (const RawHit& h : impl_->scratchHits) out.push_back(Impl::toHit(h, origin, dir, len, false));
  return static_cast<int>(out.size());
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  raycastAll(origin, direction, out, maxDistance, layerMask, triggers);
  return out;
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, int layerMask, QueryTriggers triggers) {
  Vec3 dir;
  float len;
  if (!prepareRay(direction, maxDistance, dir, len)) return false;
  btSphereShape shape(std::max(radius, 1e-4f));
  HitSink sink;
  impl_->sweep(shape, kIdentity, origin, dir, len, layerMask, triggers, sink);
  if (!sink.best.collider) return false;
  hit = Impl::toHit(sink.best, origin, dir, len, true);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, int layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  Vec3 dir;
  float len;
  if (!prepareRay(direction, maxDistance, dir, len)) return out;
  btSphereShape shape(std::max(radius, 1e-4f));
  HitSink sink;
  sink.all = true;
  std::vector<RawHit> raw;
  sink.many = &raw;
  impl_->sweep(shape, kIdentity, origin, dir, len, layerMask, triggers, sink);
  for (const RawHit& h : raw) out.push_back(Impl::toHit(h, origin, dir, len, true));
  return out;
}

bool PhysicsWorld::capsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction, RaycastHit& hit,
                               float maxDistance, int layerMask, QueryTriggers triggers) {
  Vec3 dir;
  float len;
  if (!prepareRay(direction, maxDistance, dir, len)) return false;
  Vec3 axis = p2 - p1;
  float seg = length(axis);
  Quat rot = seg > 1e-6f ? fromToRotation(vec3::up, axis / seg) : kIdentity;
  btCapsuleShape shape(std::max(radius, 1e-4f), seg);
  HitSink sink;
  impl_->sweep(shape, rot, (p1 + p2) * 0.5f, dir, len, layerMask, triggers, sink);
  if (!sink.best.collider) return false;
  hit = Impl::toHit(sink.best, (p1 + p2) * 0.5f, dir, len, true);
  return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, int layerMask,
                                                   QueryTriggers triggers) {
  impl_->ensureSynced();
  std::vector<Collider*> out;
  btSphereShape shape(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(toBt(center, kIdentity));
  OverlapCallback cb;
  cb.filter.mask = layerMask;
  cb.filter.triggers = impl_->hitTriggers(triggers);
  cb.probe = &probe;
  cb.out = &out;
  cb.m_collisionFilterGroup = kAllGroups;
  cb.m_collisionFilterMask = kAllGroups;
  impl_->dyn.contactTest(&probe, cb);
  return out;
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, int layerMask, QueryTriggers triggers) {
  return !overlapSphere(center, radius, layerMask, triggers).empty();
}

// ---- character mover -------------------------------------------------------------

int PhysicsWorld::moveCharacter(CharacterController& cc, const Vec3& motion, bool& grounded) {
  Impl& m = *impl_;
  m.ensureSynced();
  ColliderBinding* cb = cc.binding();
  if (!cb || cb->world != this || !cb->inWorld || !cb->shape) return collision_flags::kNone;
  auto* shape = static_cast<const btConvexShape*>(cb->shape.get());
  Transform& t = cc.transform();
  Vec3 p0, s;
  Quat q;
  cc.shapeFrame(p0, q, s);
  const Vec3 offset = p0 - t.position();
  const float skin = std::max(1e-3f, cc.skinWidth);
  const float cosLimit = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
  btCollisionObject* self = cb->object.get();

  struct Hit {
    bool hit = false;
    Vec3 normal{0.0f};
  };
  // Moves the capsule centre `p` by `d` until it touches something, keeping
  // `skin` clear of it.
  auto step = [&](Vec3& p, const Vec3& d) -> Hit {
    Hit h;
    float len = length(d);
    if (len < 1e-6f) return h;
    Vec3 dir = d / len;
    SweepCallback sweep;
    sweep.filter.triggers = false;
    sweep.filter.skipObject = self;
    sweep.motion = toBt(dir);
    btTransform from = toBt(p, kIdentity), to = toBt(p + dir * (len + skin), kIdentity);
    m.dyn.convexSweepTest(shape, from, to, sweep);
    if (!sweep.sink.best.collider) {
      p += d;
      return h;
    }
    float travel = std::clamp(sweep.sink.best.fraction * (len + skin) - skin, 0.0f, len);
    p += dir * travel;
    h.hit = true;
    h.normal = normalized(fromBt(sweep.sink.best.normal));
    return h;
  };
  // Pushes the capsule out of whatever it overlaps (something moved into it).
  auto recover = [&](Vec3& p) {
    for (int i = 0; i < 4; ++i) {
      self->setWorldTransform(toBt(p, kIdentity));
      OverlapCallback oc;
      oc.filter.triggers = false;
      oc.filter.skipObject = self;
      oc.probe = self;
      std::vector<std::pair<btVector3, float>> pushes;
      oc.pushes = &pushes;
      m.dyn.contactTest(self, oc);
      if (pushes.empty()) return;
      Vec3 total(0.0f);
      for (auto& [n, depth] : pushes) total += fromBt(n) * (depth + 1e-4f);
      p += total / static_cast<float>(pushes.size());
    }
  };

  int flags = collision_flags::kNone;
  bool onGround = false;
  const Vec3 horizontal(motion.x, 0.0f, motion.z);
  const float up = std::max(motion.y, 0.0f), down = std::max(-motion.y, 0.0f);

  auto run = [&](float stepUp, Vec3 start, bool& steepBelow) -> Vec3 {
    Vec3 p = start;
    flags = collision_flags::kNone;
    onGround = false;
    steepBelow = false;
    // Up: the climb of the motion plus the step height.
    float lifted = 0.0f;
    if (up + stepUp > 0.0f) {
      Vec3 before = p;
      if (step(p, Vec3(0, up + stepUp, 0)).hit) flags |= collision_flags::kAbove;
      lifted = std::max(0.0f, p.y - before.y - up);
    }
    // Sideways: slide along what is in the way; slopes within the limit are
    // climbed, steeper ones act as walls.
    Vec3 remaining = horizontal;
    for (int i = 0; i < 4 && length(remaining) > 1e-6f; ++i) {
      Vec3 before = p;
      Hit h = step(p, remaining);
      if (!h.hit) break;
      remaining -= p - before;
      Vec3 n = h.normal;
      if (n.y < -0.1f) flags |= collision_flags::kAbove;
      else flags |= collision_flags::kSides;
      if (n.y < cosLimit) {
        n.y = 0.0f;
        n = normalized(n);
        if (n == vec3::zero) break;
      }
      float into = glm::dot(remaining, n);
      if (into < 0.0f) remaining -= n * into;
    }
    // Down: the fall of the motion plus the step taken up before.
    float drop = down + lifted;
    Vec3 fall(0, -drop, 0);
    for (int i = 0; i < 3 && drop > 1e-6f; ++i) {
      Vec3 before = p;
      Hit h = step(p, fall);
      if (!h.hit) break;
      fall -= p - before;
      if (h.normal.y >= cosLimit) {
        onGround = true;
        flags |= collision_flags::kBelow;
        break;
      }
      // Too steep to stand on: slide down along it.
      steepBelow = true;
      flags |= collision_flags::kSides;
      float into = glm::dot(fall, h.normal);
      if (into < 0.0f) fall -= h.normal * into;
    }
    return p;
  };

  Vec3 start = p0;
  recover(start);
  float stepUp = (grounded && length(horizontal) > 1e-6f) ? std::max(0.0f, cc.stepOffset) : 0.0f;
  bool steep = false;
  Vec3 end = run(stepUp, start, steep);
  if (stepUp > 0.0f && (steep || (!onGround && down == 0.0f && end.y > start.y + 1e-4f))) {
    // The step landed on something too steep (or on nothing): moving without
    // it keeps steep slopes from being climbed a step at a time.
    end = run(0.0f, start, steep);
  }
  // Standing still on the ground is a touch below, as after any move down.
  if (!onGround && down == 0.0f && up == 0.0f) {
    Vec3 probe = end;
    Hit h = step(probe, Vec3(0, -skin * 2.0f, 0));
    if (h.hit && h.normal.y >= cosLimit) onGround = true;
  }
  grounded = onGround;
  t.setPosition(end - offset);
  self->setWorldTransform(toBt(end, q));
  m.dyn.updateSingleAabb(self);
  cb->version = t.version();
  return flags;
}

}  // namespace zv
