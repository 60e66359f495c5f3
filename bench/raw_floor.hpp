// The raw floor of a scene: what the same scene costs when it is asked of
// Bullet and Detour directly, with none of our bookkeeping around them.
//
// RawPhysics copies every enabled collider of a world into a Bullet world of
// its own (the same shapes, sizes and poses), each collider one plain Bullet
// object, paired the way a careful Bullet user would pair them: static
// geometry never with itself, solid objects that code moves never with each
// other, and nothing with a part of its own person. RawCrowd copies the
// walkers of our Detour crowd (where they stand, their settings and their
// destinations) into a Detour crowd of its own on the same mesh.
//
// A benchmark times our frame, then `follow()` (not timed: it only reads
// where our objects are now), then the raw step; the two times side by side
// in one run are the ratio. Colliders on dynamic bodies follow the poses our
// simulation gave them, so the raw step leaves out their solver work: the
// floor is, if anything, a little low.
#pragma once

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/nav/nav_world.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/ref.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/physics.hpp"

namespace bench {

class RawPhysics {
 public:
  explicit RawPhysics(zv::World& w) : world_(w) { rebuild(); }
  RawPhysics(const RawPhysics&) = delete;
  RawPhysics& operator=(const RawPhysics&) = delete;
  ~RawPhysics() { clear(); }

  // Reads our colliders' poses. With `recheck`, colliders that came or went
  // since the last call make the raw world start afresh (for scenes that
  // spawn and destroy; a benchmark of a fixed scene leaves it off).
  void follow(bool recheck = false) {
    if (recheck && changed()) rebuild();
    for (Item& it : items_) {
      zv::Collider* c = it.collider.get();
      if (!c) continue;
      zv::Vec3 p, s;
      zv::Quat q;
      c->shapeFrame(p, q, s);
      btTransform t(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
      if (t.getOrigin() == it.at.getOrigin() && t.getBasis() == it.at.getBasis()) continue;
      it.at = t;
      if (!it.moving) startMoving(it);
      it.dirty = true;
    }
  }

  // The timed part: the moved objects put where they are, then one step.
  void step(float dt) {
    for (Item& it : items_)
      if (it.dirty) {
        it.object->setWorldTransform(it.at);
        it.dirty = false;
      }
    dyn_->stepSimulation(dt, 0, dt);
  }

  btDiscreteDynamicsWorld& dyn() { return *dyn_; }
  size_t objectCount() const { return items_.size(); }

 private:
  struct Item {
    zv::Ref<zv::Collider> collider;
    const zv::GameObject* owner = nullptr;  // the top of its object tree
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    btTransform at;
    bool moving = false;
    bool dirty = false;
  };

  // Pairs a careful Bullet user asks for: not two solid objects that never
  // move by the simulation, not two parts of one person.
  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
      auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
      if (a->hasContactResponse() && b->hasContactResponse() && a->isStaticOrKinematicObject() &&
          b->isStaticOrKinematicObject())
        return false;
      const auto* ia = static_cast<const Item*>(a->getUserPointer());
      const auto* ib = static_cast<const Item*>(b->getUserPointer());
      // An object a benchmark adds itself (a raw bullet) belongs to nobody.
      return !ia || !ib || ia->owner != ib->owner;
    }
  };

  static const zv::GameObject* topOf(const zv::GameObject& g) {
    const zv::GameObject* t = &g;
    while (t->parent()) t = t->parent();
    return t;
  }

  bool changed() const {
    std::vector<zv::Collider*> now = enabledColliders();
    if (now.size() != items_.size()) return true;
    for (size_t i = 0; i < now.size(); ++i)
      if (items_[i].collider.get() != now[i]) return true;
    return false;
  }

  std::vector<zv::Collider*> enabledColliders() const {
    std::vector<zv::Collider*> out;
    for (zv::Collider* c : world_.findObjectsOfType<zv::Collider>())
      if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
  }

  void clear() {
    if (dyn_)
      for (Item& it : items_) dyn_->removeCollisionObject(it.object.get());
    items_.clear();
    dyn_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
  }

  void rebuild() {
    clear();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dyn_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     config_.get());
    dyn_->setGravity(btVector3(0, -9.81f, 0));
    dyn_->setForceUpdateAllAabbs(false);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    std::vector<zv::Collider*> now = enabledColliders();
    items_.resize(now.size());
    for (size_t i = 0; i < now.size(); ++i) {
      zv::Collider& c = *now[i];
      Item& it = items_[i];
      it.collider = &c;
      it.owner = topOf(c.gameObject());
      zv::Vec3 p, s;
      zv::Quat q;
      c.shapeFrame(p, q, s);
      it.at = btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
      it.shape = c.makeShape(s);
      it.object = std::make_unique<btCollisionObject>();
      it.object->setCollisionShape(it.shape.get());
      it.object->setWorldTransform(it.at);
      it.object->setUserPointer(&it);
      // Anything on a body, or a trigger, moves from the start; the rest is
      // static until code first moves it.
      it.moving = c.attachedRigidbody() != nullptr;
      place(it, c.isTrigger);
    }
  }

  void place(Item& it, bool trigger) {
    int flags = it.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    it.object->setCollisionFlags(flags);
    it.object->forceActivationState(it.moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    const int all = btBroadphaseProxy::AllFilter, stat = btBroadphaseProxy::StaticFilter;
    dyn_->addCollisionObject(it.object.get(), it.moving ? btBroadphaseProxy::DefaultFilter : stat,
                             it.moving ? all : all ^ stat);
  }

  // Switched over where it stands (taking thousands of limbs out of the
  // world and back would walk every pair for each): flags, group, box, and
  // the pairs with static objects it already overlaps.
  void startMoving(Item& it) {
    btCollisionObject& o = *it.object;
    it.moving = true;
    o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(DISABLE_DEACTIVATION);
    o.setWorldTransform(it.at);
    auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
    proxy->m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    proxy->m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    dyn_->updateSingleAabb(&o);
    struct Meet : btDbvt::ICollide {
      btDbvtProxy* self = nullptr;
      btOverlappingPairCache* cache = nullptr;
      void Process(const btDbvtNode* n) override {
        auto* other = static_cast<btDbvtProxy*>(n->data);
        if (other != self) cache->addOverlappingPair(self, other);
      }
    } meet;
    meet.self = proxy;
    meet.cache = broadphase_->getOverlappingPairCache();
    for (btDbvt& set : broadphase_->m_sets) set.collideTV(set.m_root, proxy->leaf->volume, meet);
  }

  zv::World& world_;
  Filter filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dyn_;
  std::vector<Item> items_;
};

// Our crowd's walkers in a Detour crowd of their own.
class RawCrowd {
 public:
  explicit RawCrowd(const zv::NavWorld& nav) : nav_(nav) { rebuild(); }
  RawCrowd(const RawCrowd&) = delete;
  RawCrowd& operator=(const RawCrowd&) = delete;
  ~RawCrowd() { dtFreeCrowd(crowd_); }

  // With walkers that came or went in our crowd, starts afresh from it.
  void follow() {
    if (activeIn(nav_.detourCrowd()) != count_) rebuild();
  }
  void update(float dt) {
    if (crowd_) crowd_->update(dt, nullptr);
  }
  int count() const { return count_; }

 private:
  static int activeIn(dtCrowd* c) {
    int n = 0;
    if (c)
      for (int i = 0; i < c->getAgentCount(); ++i) n += c->getAgent(i)->active;
    return n;
  }

  void rebuild() {
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    count_ = 0;
    dtCrowd* ours = nav_.detourCrowd();
    if (!ours || !nav_.detourMesh()) return;
    float radius = 1.0f;
    for (int i = 0; i < ours->getAgentCount(); ++i)
      if (ours->getAgent(i)->active) radius = std::max(radius, ours->getAgent(i)->params.radius);
    crowd_ = dtAllocCrowd();
    crowd_->init(std::max(1, ours->getAgentCount()), radius, nav_.detourMesh());
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
      crowd_->setObstacleAvoidanceParams(i, ours->getObstacleAvoidanceParams(i));
    *crowd_->getEditableFilter(0) = *ours->getFilter(0);
    for (int i = 0; i < ours->getAgentCount(); ++i) {
      const dtCrowdAgent& a = *ours->getAgent(i);
      if (!a.active) continue;
      const int idx = crowd_->addAgent(a.npos, &a.params);
      if (idx < 0) continue;
      ++count_;
      if (a.targetRef && a.targetState != DT_CROWDAGENT_TARGET_NONE && a.targetState != DT_CROWDAGENT_TARGET_FAILED)
        crowd_->requestMoveTarget(idx, a.targetRef, a.targetPos);
    }
  }

  const zv::NavWorld& nav_;
  dtCrowd* crowd_ = nullptr;
  int count_ = 0;
};

// Our time and the raw floor's, gathered over the iterations of one run and
// reported side by side: "oursUs", "rawUs" (mean per iteration) and "ratio".
//
// The clock is the thread's own CPU time: on a machine shared with other
// work, time spent waiting for a core would otherwise land on either side.
struct Split {
  struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return time_point(duration(static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec));
    }
  };
  double ours = 0, raw = 0;
  long n = 0;

  // One iteration of a manually timed benchmark.
  template <class Ours, class Follow, class Raw>
  void once(benchmark::State& state, Ours&& runOurs, Follow&& follow, Raw&& runRaw) {
    const double before = ours + raw;
    time(runOurs, follow, runRaw);
    state.SetIterationTime((ours + raw - before) * 1e-6);
  }

  // One sample of many within an iteration.
  template <class Ours, class Follow, class Raw>
  void time(Ours&& runOurs, Follow&& follow, Raw&& runRaw) {
    const auto t0 = Clock::now();
    runOurs();
    const auto t1 = Clock::now();
    follow();
    const auto t2 = Clock::now();
    runRaw();
    const auto t3 = Clock::now();
    const double o = std::chrono::duration<double, std::micro>(t1 - t0).count();
    const double r = std::chrono::duration<double, std::micro>(t3 - t2).count();
    ours += o;
    raw += r;
    ++n;
  }

  void report(benchmark::State& state) const {
    const double k = n ? 1.0 / static_cast<double>(n) : 0.0;
    state.counters["oursUs"] = ours * k;
    state.counters["rawUs"] = raw * k;
    state.counters["ratio"] = raw > 0 ? ours / raw : 0.0;
  }
};

}  // namespace bench
