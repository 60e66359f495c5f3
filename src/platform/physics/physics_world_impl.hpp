// What the files of the physics world share: its state (PhysicsWorld::Impl),
// the query filter and hit records, the Bullet callbacks and small helpers
// over object trees. Each group of steps is defined in the file named beside
// it. Only this folder includes it (it brings in Bullet).
#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/object/game_object.hpp"
#include "platform/object/ref.hpp"
#include "platform/physics/figure_proxy.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/shape_overlap.hpp"
#include "platform/physics/touch_ledger.hpp"

namespace zv {

class CharacterController;

namespace phys {

// Broadphase groups: static level geometry never pairs with itself.
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

inline bool isAncestor(const GameObject& maybeParent, const GameObject& g) {
  for (const GameObject* p = g.parent(); p; p = p->parent())
    if (p == &maybeParent) return true;
  return false;
}

// The top of a collider's object tree without walking its parents for every
// pair: the answer holds until the collider sits under other parents (a new
// lineage, read when its pose is).
inline const GameObject* topOf(ColliderBinding& cb) {
  if (!cb.top || cb.topLineage != cb.lineage) {
    const GameObject* t = &cb.collider->gameObject();
    while (t->parent()) t = t->parent();
    cb.top = t;
    cb.topLineage = cb.lineage;
  }
  return cb.top;
}

// The collider a Bullet object (and, for a compound body, its child index)
// stands for.
inline Collider* colliderOf(const btCollisionObject* o, int childIndex) {
  switch (static_cast<BindingKind>(o->getUserIndex())) {
    case BindingKind::Collider: return static_cast<ColliderBinding*>(o->getUserPointer())->collider;
    case BindingKind::Body: {
      auto* bb = static_cast<BodyBinding*>(o->getUserPointer());
      if (childIndex >= 0 && childIndex < static_cast<int>(bb->children.size())) return bb->children[childIndex];
      if (bb->children.size() == 1) return bb->children[0];
      return nullptr;
    }
    case BindingKind::Figure: return nullptr;  // its parts are the colliders
  }
  return nullptr;
}

// ---- physics_queries.cpp: filters, hit records and query callbacks --------

// Layer mask and trigger rule of one query.
struct Filter {
  int mask = layers::kAll;
  bool triggers = true;
  bool onlyTriggers = false;
  const Rigidbody* skipBody = nullptr;       // a body and the colliders attached to it
  const btCollisionObject* skipObject = nullptr;

  bool accepts(const Collider* c) const;
  // Cheap early test on the broadphase candidate; compound bodies are
  // tested per child when hit.
  bool object(const btCollisionObject* o) const;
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
  float add(const RawHit& h, float current);
};

// The three queries are asked through rayTest, sweepTest and contactTest
// below, which hand the callback what it needs to test a figure's parts
// when the broadphase reaches the figure's box.
struct RayCallback : btCollisionWorld::RayResultCallback {
  Filter filter;
  HitSink sink;
  btVector3 from{0, 0, 0}, to{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override;
  // Each part the ray may reach, as the broadphase would have handed it.
  void castParts(const FigureProxy& f);
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  Filter filter;
  HitSink sink;
  float minFraction = 0.0f;  // starts inside are not hits
  btVector3 motion{0, 0, 0}; // for the character: ignore surfaces it moves away from
  const btConvexShape* castShape = nullptr;
  btTransform from, to;
  btVector3 sweptLo{0, 0, 0}, sweptHi{0, 0, 0};  // the box the cast shape sweeps

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override;
  void sweepParts(const FigureProxy& f);
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  Filter filter;
  btCollisionObject* probe = nullptr;
  std::vector<Collider*>* out = nullptr;
  // Deepest push-out for the character mover: normals point towards the probe.
  std::vector<std::pair<btVector3, float>>* pushes = nullptr;
  btCollisionWorld* world = nullptr;
  btVector3 probeLo{0, 0, 0}, probeHi{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override;
  void touchParts(const FigureProxy& f);
};

void rayTest(btCollisionWorld& w, const btVector3& from, const btVector3& to, RayCallback& cb);
void sweepTest(btCollisionWorld& w, const btConvexShape* shape, const btTransform& from, const btTransform& to,
               SweepCallback& cb);
// `cb.probe` is the object to test; it need not be in the world.
void contactTest(btCollisionWorld& w, OverlapCallback& cb);

// ---- trigger_events.cpp: which pairs are built, and trigger pairs ---------

// Decides which overlapping boxes Bullet turns into pairs with contact
// manifolds. Only two kinds of pair matter: one with a trigger (for enter
// events) and one with a dynamic body (for pushing). Solid colliders that are
// static or moved by code never push each other, and a trigger never reports
// a collider of its own object tree (an animated person's trigger and its
// limbs), so neither is built at all. The check runs whenever a moving box
// meets another one, so it only reads flags and walks parents.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  // The rule for two objects whose groups agree.
  static bool objectsWant(const btCollisionObject* a, const btCollisionObject* b);
  // A figure's box: whether any of its parts may want a pair with `other`.
  static bool figureWants(const FigureProxy& f, const btCollisionObject* other);
  // Whether a figure's part would have had a pair of its own with `other`.
  static bool partWants(const ColliderBinding& part, const btCollisionObject* other);
  // True when no collider of `a` may raise a trigger event with one of `b`.
  static bool sameThing(const btCollisionObject* a, const btCollisionObject* b);
  // Whether two colliders are of one object tree: one on the other's object
  // or above it.
  static bool related(ColliderBinding& a, ColliderBinding& b);
};

// Objects of the dispatcher's pairs that the quick test found touching, in
// the order Bullet's contact would name them. Each pass over the pairs is
// counted, so a collider's overlap core is worked out once per pass however
// many pairs it is in.
struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  struct Touch {
    const btCollisionObject* a;
    const btCollisionObject* b;
    btBroadphasePair* pair;  // valid until the pair cache next changes; null for a figure's part
    signed char* counts;     // a figure's part: where its pair keeps the answer of counts()
    uint64_t key;            // the pair's key in the touch ledger (Impl::pairKey), while both are at hand
  };
  std::vector<Touch> touching;
  long pass = 0;
  unsigned bodyEpoch = 0;  // the world's, as the step began
  std::vector<Core> cores;  // of this pass, by ColliderBinding::coreIndex

  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override {
    ++pass;
    cores.clear();
    btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
  }
};

// The dispatcher's near phase: pairs of a trigger and a simple shape get the
// quick overlap test of shape_overlap.hpp, the rest Bullet's own contacts.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

// Bullet's world, minus two walks of every object each step: the boxes of
// the objects that are awake and the saved poses of kinematic bodies. The
// city's thousands of standing boxes are static and asleep, and stay so
// until our code switches one to moving (Bullet never wakes a static
// object), so each walk goes over a list of the others instead, in the
// world's order, worked out again after any object comes or goes or is
// switched. The test for each object on the list is Bullet's own.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // Ours in place of the island manager Bullet made (and frees the same way).
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(Islands), 16)) Islands(*this);
  }

  // Call after changing the flags or activation of an object in the world.
  void objectSwitched() { listed_ = false; }

  void addCollisionObject(btCollisionObject* o, int group, int mask) override {
    listed_ = false;
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  }
  void addRigidBody(btRigidBody* b) override {
    listed_ = false;
    btDiscreteDynamicsWorld::addRigidBody(b);
  }
  void addRigidBody(btRigidBody* b, int group, int mask) override {
    listed_ = false;
    btDiscreteDynamicsWorld::addRigidBody(b, group, mask);
  }
  void removeRigidBody(btRigidBody* b) override {
    listed_ = false;
    btDiscreteDynamicsWorld::removeRigidBody(b);
  }
  void removeCollisionObject(btCollisionObject* o) override {
    listed_ = false;
    btDiscreteDynamicsWorld::removeCollisionObject(o);
  }

  // Lets go of every object at once, for a world that is going away: each
  // object's broadphase entry is freed and the broadphase trees are cleared
  // whole, instead of each object leaving its tree on its own. Only for a
  // world without pairs left (they hold the entries).
  void dropAllObjects(btDbvtBroadphase& broadphase) {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      // Bullet makes each entry with btAlignedAlloc and frees it so.
      if (btBroadphaseProxy* p = o->getBroadphaseHandle()) btAlignedFree(p);
      o->setBroadphaseHandle(nullptr);
      o->setWorldArrayIndex(-1);
    }
    m_collisionObjects.clear();
    m_nonStaticRigidBodies.clear();
    for (btDbvt& set : broadphase.m_sets) set.clear();
    for (btDbvtProxy*& root : broadphase.m_stageRoots) root = nullptr;
    awake_.clear();
    listed_ = false;
  }

  void updateAabbs() override {
    if (m_forceUpdateAllAabbs) return btDiscreteDynamicsWorld::updateAabbs();
    for (btCollisionObject* o : awake())
      if (o->isActive()) updateSingleAabb(o);
  }
  void saveKinematicState(btScalar timeStep) override {
    for (btCollisionObject* o : awake()) {
      btRigidBody* body = btRigidBody::upcast(o);
      if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
        body->saveKinematicState(timeStep);
    }
  }

  // Every object but the static sleepers, in the world's order.
  const std::vector<btCollisionObject*>& awake() {
    if (!listed_) {
      awake_.clear();
      for (int i = 0; i < m_collisionObjects.size(); ++i)
        if (!staysAsleep(*m_collisionObjects[i])) awake_.push_back(m_collisionObjects[i]);
      listed_ = true;
      ++listing_;
    }
    return awake_;
  }

 private:
  // Bullet's islands start each step by marking every object and end it by
  // tagging every object. A static sleeper always gets the same marks (no
  // island, no companion, a whole step's hit fraction), so once it has had
  // them, only the step after the list changed walks the whole world again.
  class Islands : public btSimulationIslandManager {
   public:
    explicit Islands(DynamicsWorld& w) : world_(w) {}
    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
      const std::vector<btCollisionObject*>& awake = world_.awake();
      whole_ = world_.listing_ != marked_;
      if (whole_) return btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
      int index = 0;
      for (btCollisionObject* o : awake) {
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(btScalar(1.));
      }
      initUnionFind(index);
      findUnions(dispatcher, colWorld);
    }
    void storeIslandActivationState(btCollisionWorld* colWorld) override {
      if (whole_) {
        btSimulationIslandManager::storeIslandActivationState(colWorld);
        marked_ = world_.listing_;
        return;
      }
      int index = 0;
      for (btCollisionObject* o : world_.awake()) {
        if (!o->isStaticOrKinematicObject()) {
          o->setIslandTag(getUnionFind().find(index));
          getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
          o->setCompanionId(-1);
          ++index;
        } else {
          o->setIslandTag(-1);
          o->setCompanionId(-2);
        }
      }
    }

   private:
    DynamicsWorld& world_;
    unsigned marked_ = 0;  // the listing whose sleepers have had their marks
    bool whole_ = true;
  };

  static bool staysAsleep(const btCollisionObject& o) {
    return !btRigidBody::upcast(&o) && (o.getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT) &&
           o.getActivationState() == ISLAND_SLEEPING;
  }
  std::vector<btCollisionObject*> awake_;
  bool listed_ = false;
  unsigned listing_ = 1;  // counts the times the list was worked out
};

// Two colliders that began to touch this step, one of them a trigger.
struct Pair {
  uint64_t key;
  Collider* a;
  Collider* b;
  bool operator<(const Pair& o) const { return key < o.key; }
};

}  // namespace phys

struct PhysicsWorld::Impl {
  // ---- physics_world.cpp ---------------------------------------------------
  explicit Impl(PhysicsWorld& s);

  PhysicsWorld& self;
  // ---- figure_proxy.cpp: one broadphase entry per figure --------------------
  // (Declared before the Bullet world, which lets go of their pairs first.)
  std::unordered_map<const GameObject*, std::unique_ptr<phys::FigureProxy>> figures;
  std::vector<phys::FigureProxy*> figuresToRefresh;
  int nextFigureUid = 1 << 30;  // figures' broadphase numbers, apart from the objects'
  static bool joinsFigure(const Collider& c);
  // Puts a part into its figure's box (after its pose and flags are set).
  void joinFigure(ColliderBinding& cb);
  void leaveFigure(ColliderBinding& cb);
  // A part's first move: from now on the figure counts as moving.
  void startMovingPart(ColliderBinding& cb, const btTransform& wt);
  void partMoved(ColliderBinding& cb);
  // The boxes of the figures whose parts moved, before a step or a query.
  void refreshFigures(bool inStep);
  phys::PairFilter pairFilter;
  btDefaultCollisionConfiguration config;
  phys::Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  phys::DynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};

  // Registration order; a removed collider leaves a hole that the next sync
  // closes, so a teardown of thousands of colliders is not quadratic.
  std::vector<ColliderBinding*> colliders;
  size_t colliderHoles = 0;
  void closeColliderHoles();
  // Colliders to read again at the next sync, one bit per place in
  // `colliders`.
  std::vector<uint64_t> changedBits;
  bool anyChanged = false;
  std::vector<Transform*> movedScratch;  // the world's moved transforms, handed over at each sync
  void markChanged(ColliderBinding& cb);
  // Bodies and joints keep their order too (bodies are rebuilt and written
  // back in it): a removed one leaves a hole, closed in one pass before the
  // list is next walked.
  std::vector<BodyBinding*> bodies;
  size_t bodyHoles = 0;
  void closeBodyHoles();
  std::vector<JointBinding*> joints;
  size_t jointHoles = 0;
  // The world is closing: what leaves now need not be looked for or rebuilt.
  bool closing = false;
  // The Bullet world was let go whole as the world closed: colliders and
  // bodies that leave after it only forget where they were, and nothing is
  // placed or read any more.
  bool dropped = false;
  // Once colliders stop leaving one by one, the ones kept across the load
  // that are still listed here, to hand to the next world.
  std::vector<ColliderBinding*> keptColliders;
  std::vector<Ref<Collider>> pendingColliders;
  std::vector<Ref<Rigidbody>> pendingBodies;
  std::vector<Ref<Joint>> pendingJoints;
  bool dirty = false;
  bool orderDirty = false;
  uint32_t nextId = 1;
  unsigned bodyEpoch = 1;  // bumped whenever a body is added or removed
  long stepCount = 0;
  long syncedFrame = -1, syncedStep = -1;
  phys::TouchLedger touches;            // trigger pairs by the step they last touched
  std::vector<phys::Pair> scratchPairs;  // the pairs that began to touch this step
  std::vector<phys::RawHit> scratchHits;

  // ---- body_binding.cpp: Bullet objects for colliders, bodies, joints -------
  float fixedDt() const;
  // Standalone colliders (static, moved by code, trigger, mesh, character).
  void placeStandalone(ColliderBinding& cb);
  void startMoving(ColliderBinding& cb, const btTransform& wt);
  // A static object becomes a moving one where it stands.
  void switchToMoving(btCollisionObject& o);
  void removeStandalone(ColliderBinding& cb);
  void detach(ColliderBinding& cb, bool rebuildNow);
  void queue(Collider& c);
  // Bodies.
  void rebuildBody(BodyBinding& bb);
  void applySettings(BodyBinding& bb);
  void teleport(BodyBinding& bb);
  // Joints.
  static bool ready(Rigidbody* rb);
  bool buildJoint(JointBinding& jb);
  void dropJoint(JointBinding& jb);
  // Builds what was enabled since the last step.
  void flush();
  // Reads the poses code gave the objects (and, in a step, kinematic targets).
  void sync(bool inStep);
  void syncCollider(ColliderBinding& cb, bool inStep);
  void ensureSynced();
  // Writes dynamic bodies back to their transforms after the step.
  void writeBack();
  // Where a fast body's colliders start the step, for their sweeps.
  void remember(const Rigidbody& rb);
  btTransform currentFrame(const ColliderBinding& cb) const;

  // ---- trigger_events.cpp: trigger pairs of the step and their events -------
  struct Event {
    Ref<Collider> a, b;
  };
  static uint64_t pairKey(const Collider& a, const Collider& b);
  void consider(Collider* a, Collider* b);
  bool counts(Collider& a, Collider& b) const;
  void mark(Collider& a, Collider& b);
  void mark(uint64_t key, const btCollisionObject* a, const btCollisionObject* b);
  Rigidbody* attachedOf(ColliderBinding& cb) const;
  void collectFromManifolds();
  void collectFromSweeps();
  std::vector<Event> collectEvents();
  static void tell(GameObject& g, Ref<Collider>& other);
  static void tellSide(Ref<Collider>& self, Ref<Collider>& other);
  void deliver(std::vector<Event>& events);

  // ---- physics_queries.cpp: rays and sweeps ---------------------------------
  bool hitTriggers(QueryTriggers q) const;
  static RaycastHit toHit(const phys::RawHit& h, const Vec3& origin, const Vec3& dir, float len, bool sweep);
  void ray(const Vec3& origin, const Vec3& dir, float len, int mask, QueryTriggers q, phys::HitSink& sink);
  void sweep(const btConvexShape& shape, const Quat& rot, const Vec3& origin, const Vec3& dir, float len, int mask,
             QueryTriggers q, phys::HitSink& sink);
};

}  // namespace zv
