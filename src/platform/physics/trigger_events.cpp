// Trigger enter events: which broadphase pairs are built at all, the quick
// overlap test for pairs with a trigger, and after each step the pairs of
// colliders that began to touch (from contacts and from the sweeps of fast
// bodies, told apart from those still touching by the touch ledger), handed
// to the components of both objects once per meeting. A figure's pair runs
// the same near phase for each part its box reaches (figure_proxy.hpp).
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/object/component.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/shape_overlap.hpp"

namespace zv {

using namespace phys;

// ---- which pairs are built ---------------------------------------------------

namespace phys {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (a->getUserIndex() == static_cast<int>(BindingKind::Figure)) return figureWants(*FigureProxy::of(a), b);
  if (b->getUserIndex() == static_cast<int>(BindingKind::Figure)) return figureWants(*FigureProxy::of(b), a);
  return objectsWant(a, b);
}

bool PairFilter::objectsWant(const btCollisionObject* a, const btCollisionObject* b) {
  if (a->hasContactResponse() && b->hasContactResponse())
    return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
  return !sameThing(a, b) && !sameThing(b, a);
}

// The parts are solid and never moved by the simulation: only what the pair
// of a part would ask for counts, a dynamic body or something without a
// response (a trigger). A trigger on the figure's own top object is of the
// figure's tree, as each part would find.
bool PairFilter::figureWants(const FigureProxy& f, const btCollisionObject* other) {
  switch (static_cast<BindingKind>(other->getUserIndex())) {
    case BindingKind::Figure: return false;
    case BindingKind::Body:
      if (static_cast<BodyBinding*>(other->getUserPointer())->children.empty()) return false;
      break;
    case BindingKind::Collider:
      if (!other->hasContactResponse() &&
          &static_cast<ColliderBinding*>(other->getUserPointer())->collider->gameObject() == f.top)
        return false;
      break;
  }
  return !other->hasContactResponse() || !other->isStaticOrKinematicObject();
}

bool PairFilter::partWants(const ColliderBinding& part, const btCollisionObject* other) {
  const btBroadphaseProxy* p = other->getBroadphaseHandle();
  const int group = part.moved ? kMovingGroup : kStaticGroup;
  const int mask = part.moved ? kAllGroups : kAllGroups ^ kStaticGroup;
  if (!(group & p->m_collisionFilterMask) || !(p->m_collisionFilterGroup & mask)) return false;
  return objectsWant(part.object.get(), other);
}

bool PairFilter::sameThing(const btCollisionObject* a, const btCollisionObject* b) {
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
  return related(*static_cast<ColliderBinding*>(a->getUserPointer()),
                 *static_cast<ColliderBinding*>(b->getUserPointer()));
}

bool PairFilter::related(ColliderBinding& ca, ColliderBinding& cb) {
  const GameObject* top = topOf(ca);
  if (top != topOf(cb)) return false;
  const GameObject& ga = ca.collider->gameObject();
  const GameObject& gb = cb.collider->gameObject();
  // The top of the tree is above (or is) everything in it: a person's own
  // trigger on the root against the limbs below.
  if (&ga == top || &gb == top) return true;
  return &ga == &gb || isAncestor(ga, gb) || isAncestor(gb, ga);
}

namespace {
// Where a collider's overlap core for this pass of the dispatcher is kept,
// or -1 for a shape the quick test does not know. (The cores sit together
// in the dispatcher, not in the bindings, which every step walks.)
int passCore(Dispatcher& d, const btCollisionObject& o) {
  ColliderBinding& cb = *static_cast<ColliderBinding*>(o.getUserPointer());
  if (cb.corePass != d.pass) {
    Core c{};
    cb.coreIndex = coreOf(o, c) ? static_cast<int>(d.cores.size()) : -1;
    if (cb.coreIndex >= 0) d.cores.push_back(c);
    cb.corePass = d.pass;
  }
  return cb.coreIndex;
}
}  // namespace

namespace {

// The touch ledger's key of a pair of colliders, by their ids: the same
// whichever comes first.
uint64_t touchKeyOf(uint64_t x, uint64_t y) {
  if (x > y) std::swap(x, y);
  return (x << 32) | y;
}

// Impl::pairKey of two colliders' objects.
uint64_t touchKey(const btCollisionObject& a, const btCollisionObject& b) {
  return touchKeyOf(static_cast<const ColliderBinding*>(a.getUserPointer())->id,
                    static_cast<const ColliderBinding*>(b.getUserPointer())->id);
}

// One pair's near phase; `memo` is the broadphase pair that may keep the
// answer of counts() (null for the pair of a figure's part).
void nearPair(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info,
              btBroadphasePair* memo, signed char* partCounts = nullptr) {
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  auto& dispatcher = static_cast<Dispatcher&>(d);
  int ia = -1, ib = -1;
  if ((a->hasContactResponse() && b->hasContactResponse()) ||
      a->getUserIndex() != static_cast<int>(BindingKind::Collider) ||
      b->getUserIndex() != static_cast<int>(BindingKind::Collider) || (ia = passCore(dispatcher, *a)) < 0 ||
      (ib = passCore(dispatcher, *b)) < 0) {
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    return;
  }
  const Core& ca = dispatcher.cores[static_cast<size_t>(ia)];
  const Core& cb = dispatcher.cores[static_cast<size_t>(ib)];
  if (!d.needsCollision(a, b) || !coresTouch(ca, cb)) return;
  const uint64_t key = touchKey(*a, *b);
  if (ca.kind == Core::Box && cb.kind == Core::Sphere) std::swap(a, b);
  dispatcher.touching.push_back({a, b, memo, partCounts, key});
}

// The dispatcher's pool hands out blocks the size of its largest algorithm.
static_assert(sizeof(FigurePairAlgorithm) <= sizeof(btConvexConvexAlgorithm));

// A person deep inside a large trigger sphere (an alarm volume round a whole
// square): when the figure's box lies wholly inside it, with room to spare
// for rounding, every part's quick test would say they touch, so the parts'
// cores need not be worked out.
bool figureInsideSphere(const FigureProxy& f, const btCollisionObject& other, Dispatcher& d) {
  if (other.hasContactResponse() || other.getUserIndex() != static_cast<int>(BindingKind::Collider) ||
      other.getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE)
    return false;
  const int i = passCore(d, other);
  if (i < 0) return false;
  const Core& sphere = d.cores[static_cast<size_t>(i)];
  const btVector3& c = sphere.a;
  btVector3 far;
  for (int k = 0; k < 3; ++k) far[k] = std::max(c[k] - f.shape.lo[k], f.shape.hi[k] - c[k]);
  const btScalar room = sphere.radius - btScalar(0.01) - sphere.radius * btScalar(1e-4);
  return room > 0 && far.length2() <= room * room;
}

// The near phase of a part wholly inside the other object (a trigger
// sphere, see above), as nearPair would run it: the two objects in the order
// of their broadphase numbers, a box after a sphere. False for a part whose
// shape the quick test does not know (it takes the usual way).
bool touchInside(const ColliderBinding& part, const btCollisionObject& other, const btBroadphaseProxy& otherProxy,
                 btCollisionDispatcher& d, signed char* partCounts) {
  const int type = part.object->getCollisionShape()->getShapeType();
  if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE) return false;
  const btCollisionObject* a = part.object.get();
  const btCollisionObject* b = &other;
  if (part.uid > otherProxy.m_uniqueId) std::swap(a, b);
  if (!d.needsCollision(a, b)) return true;
  // The other object is the sphere: only a box part before it changes places.
  const uint64_t key = touchKey(*a, *b);
  if (a == part.object.get() && type == BOX_SHAPE_PROXYTYPE) std::swap(a, b);
  static_cast<Dispatcher&>(d).touching.push_back({a, b, nullptr, partCounts, key});
  return true;
}

// A figure's pair: each part its box reaches gets the near phase its own
// pair would have had, in the same order of the two objects (by broadphase
// number) and with the algorithm it keeps from step to step.
void figureNear(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const bool figureFirst = o0->getUserIndex() == static_cast<int>(BindingKind::Figure);
  FigureProxy& f = *FigureProxy::of(figureFirst ? o0 : o1);
  btCollisionObject* other = figureFirst ? o1 : o0;
  btBroadphaseProxy& otherProxy = *other->getBroadphaseHandle();
  if (!pair.m_algorithm) {
    btCollisionAlgorithmConstructionInfo ci;
    ci.m_dispatcher1 = &d;
    pair.m_algorithm = new (d.allocateCollisionAlgorithm(sizeof(FigurePairAlgorithm))) FigurePairAlgorithm(ci, f);
  }
  auto& kept = static_cast<FigurePairAlgorithm&>(*pair.m_algorithm);
  kept.fit(f.parts.size());
  const unsigned epoch = static_cast<Dispatcher&>(d).bodyEpoch;
  // The other object's box as the broadphase holds it, with the margin a
  // moving box keeps: a part inside it would have had a pair of its own.
  const btVector3 margin(gDbvtMargin, gDbvtMargin, gDbvtMargin);
  const btVector3 lo = otherProxy.m_aabbMin - margin, hi = otherProxy.m_aabbMax + margin;
  const bool inside = figureInsideSphere(f, *other, static_cast<Dispatcher&>(d));
  // Most parts are nowhere near the other object: their boxes, which lie
  // side by side in the figure, are tested before the part itself is read.
  // A part's slot is its place in the figure's list.
  for (size_t slot = 0; slot < f.parts.size(); ++slot) {
    FigurePairAlgorithm::Part& state = kept.part(slot);
    if (!TestAabbAgainstAabb2(f.lo[slot], f.hi[slot], lo, hi)) {
      if (state.algorithm) kept.drop(slot);
      continue;
    }
    ColliderBinding* part = f.parts[slot];
    if (state.epoch != epoch || state.moved != part->moved || state.otherGroup != otherProxy.m_collisionFilterGroup ||
        state.otherFlags != other->getCollisionFlags()) {
      state.epoch = epoch;
      state.moved = part->moved;
      state.otherGroup = otherProxy.m_collisionFilterGroup;
      state.otherFlags = other->getCollisionFlags();
      state.wants = PairFilter::partWants(*part, other);
      state.counts = -1;
    }
    if (!state.wants) {
      if (state.algorithm) kept.drop(slot);
      continue;
    }
    if (inside && touchInside(*part, *other, otherProxy, d, &state.counts)) continue;
    btBroadphaseProxy partProxy;
    partProxy.m_clientObject = part->object.get();
    partProxy.m_uniqueId = part->uid;
    btBroadphasePair sub(partProxy, otherProxy);  // ordered by number, as the pair cache orders
    sub.m_algorithm = state.algorithm;
    nearPair(sub, d, info, nullptr, &state.counts);
    state.algorithm = sub.m_algorithm;
  }
}

}  // namespace

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  if (static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserIndex() ==
          static_cast<int>(BindingKind::Figure) ||
      static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserIndex() ==
          static_cast<int>(BindingKind::Figure))
    figureNear(pair, d, info);
  else
    nearPair(pair, d, info, &pair);
}

}  // namespace phys

// ---- the pairs of the step and their events ------------------------------------

uint64_t PhysicsWorld::Impl::pairKey(const Collider& a, const Collider& b) {
  return touchKeyOf(a.binding()->id, b.binding()->id);
}

// Whether two touching colliders may raise a trigger event.
bool PhysicsWorld::Impl::counts(Collider& a, Collider& b) const {
  if (&a == &b || !(a.isTrigger || b.isTrigger)) return false;
  ColliderBinding* ba = a.binding();
  ColliderBinding* bb = b.binding();
  if (!ba || !bb || !ba->world || !bb->world) return false;
  // Parts of one thing do not trigger each other.
  if (PairFilter::related(*ba, *bb)) return false;
  Rigidbody* ra = attachedOf(*ba);
  return !(ra && ra == attachedOf(*bb));
}

void PhysicsWorld::Impl::mark(Collider& a, Collider& b) {
  const uint64_t key = pairKey(a, b);
  if (touches.touch(key, stepCount) == TouchLedger::Seen::New) scratchPairs.push_back({key, &a, &b});
}

void PhysicsWorld::Impl::mark(uint64_t key, const btCollisionObject* a, const btCollisionObject* b) {
  if (touches.touch(key, stepCount) == TouchLedger::Seen::New)
    scratchPairs.push_back({key, colliderOf(a, -1), colliderOf(b, -1)});
}

void PhysicsWorld::Impl::consider(Collider* a, Collider* b) {
  if (a && b && counts(*a, *b)) mark(*a, *b);
}

// attachedRigidbody() without walking components for every contact: the
// answer holds until a body comes or goes or the collider changes parents.
Rigidbody* PhysicsWorld::Impl::attachedOf(ColliderBinding& cb) const {
  if (cb.attachedEpoch != bodyEpoch || cb.attachedLineage != cb.lineage) {
    cb.attached = cb.collider->attachedRigidbody();
    cb.attachedEpoch = bodyEpoch;
    cb.attachedLineage = cb.lineage;
  }
  return cb.attached;
}

void PhysicsWorld::Impl::collectFromManifolds() {
  // A quick pair keeps the answer of counts() with it: its two colliders,
  // their trigger flags and object trees stay as they are while the pair
  // lives (a change places the collider anew, with new pairs), so only a
  // body coming or going can change it.
  // The colliders themselves are only read for a pair whose answer is not
  // kept yet, or that is new: nearly every pair of a crowd in an alarm
  // volume touched in the step before too. The ledger's slot for a pair a
  // few ahead is asked for while this one is looked up.
  const std::vector<Dispatcher::Touch>& touching = dispatcher.touching;
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < touching.size() && i < kAhead; ++i) touches.prefetch(touching[i].key);
  for (size_t i = 0; i < touching.size(); ++i) {
    if (i + kAhead < touching.size()) touches.prefetch(touching[i + kAhead].key);
    const Dispatcher::Touch& t = touching[i];
    const auto memo = t.pair ? reinterpret_cast<uintptr_t>(t.pair->m_internalInfo1) : 0;
    bool yes;
    if (!t.pair) {
      if (*t.counts < 0) *t.counts = counts(*colliderOf(t.a, -1), *colliderOf(t.b, -1));
      yes = *t.counts;
    } else if (memo >> 1 == bodyEpoch) {
      yes = memo & 1;
    } else {
      yes = counts(*colliderOf(t.a, -1), *colliderOf(t.b, -1));
      t.pair->m_internalInfo1 = reinterpret_cast<void*>((static_cast<uintptr_t>(bodyEpoch) << 1) | yes);
    }
    if (yes) mark(t.key, t.a, t.b);
  }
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
void PhysicsWorld::Impl::collectFromSweeps() {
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
      sweepTest(dyn, static_cast<const btConvexShape*>(cb->shape.get()), from, to, sweep);
      for (const RawHit& h : scratchHits) consider(c, h.collider);
    }
  }
}

// Every touching pair of the step is marked in the ledger; only those that
// did not touch in the step before are kept, and they are told in the order
// of their keys (the colliders' registration order), as they always were.
std::vector<PhysicsWorld::Impl::Event> PhysicsWorld::Impl::collectEvents() {
  scratchPairs.clear();
  collectFromManifolds();
  collectFromSweeps();
  std::sort(scratchPairs.begin(), scratchPairs.end());
  std::vector<Event> events;
  events.reserve(scratchPairs.size());
  for (const Pair& p : scratchPairs) events.push_back({p.a, p.b});
  return events;
}

void PhysicsWorld::Impl::tell(GameObject& g, Ref<Collider>& other) {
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

void PhysicsWorld::Impl::tellSide(Ref<Collider>& self, Ref<Collider>& other) {
  Collider* c = self.get();
  if (!c || !other) return;
  Ref<GameObject> own(&c->gameObject());
  Rigidbody* rb = c->attachedRigidbody();
  Ref<GameObject> bodyObj(rb && &rb->gameObject() != &c->gameObject() ? &rb->gameObject() : nullptr);
  if (GameObject* g = own.get()) tell(*g, other);
  if (GameObject* g = bodyObj.get()) tell(*g, other);
}

void PhysicsWorld::Impl::deliver(std::vector<Event>& events) {
  for (Event& e : events) {
    if (!e.a || !e.b) continue;
    tellSide(e.a, e.b);
    tellSide(e.b, e.a);
  }
}

}  // namespace zv
