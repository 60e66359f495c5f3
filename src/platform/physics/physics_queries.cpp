// Queries: ray casts (nearest hit, every hit), sphere and capsule sweeps and
// sphere overlaps, with the layer mask and trigger rule of each query.
// Distances in world units; directions need not be unit length.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world_impl.hpp"

namespace zv {

using namespace phys;

namespace {

// Bullet needs a finite segment; no level is this large.
constexpr float kFarRay = 100000.0f;

// Names the collider (and mesh part) a ray or sweep met; false when the
// query's filter turns it down.
bool resolveCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info, const Filter& filter,
                     RawHit& h) {
  // Bullet gives the child's index for a compound shape and the triangle's for a mesh; a lone
  // convex shape comes without shape info, hence -1.
  int index = info ? info->m_triangleIndex : -1;
  // A collider with an object of its own went through the filter before Bullet tested its shape,
  // so it is not filtered again. A body was let in as a whole, so the child that was hit still has
  // to pass below.
  if (o->getUserIndex() == static_cast<int>(BindingKind::Collider)) {
    h.collider = static_cast<ColliderBinding*>(o->getUserPointer())->collider;
    h.part = index;
    return true;
  }
  h.collider = colliderOf(o, index);
  return filter.accepts(h.collider);
}

// Gives a unit direction and a finite length, or false when there is nothing to cast. The negated
// comparison turns down a NaN distance along with zero and negative ones. An infinite distance
// becomes kFarRay, while a finite one is kept even if longer.
bool prepareRay(const Vec3& direction, float maxDistance, Vec3& dir, float& len) {
  dir = normalized(direction);
  if (dir == vec3::zero || !(maxDistance > 0.0f)) return false;
  len = std::isfinite(maxDistance) ? maxDistance : kFarRay;
  return true;
}

}  // namespace

// ---- filters and callbacks ----------------------------------------------------------

namespace phys {

bool Filter::accepts(const Collider* c) const {
  if (!c) return false;
  // kDefaultRaycast has every bit set but the one worth 4, so for a collider on layer 2 the AND
  // gives 0 and it is turned down.
  if (!(mask & layers::bit(c->gameObject().layer()))) return false;
  // A trigger needs `triggers`; a solid collider passes unless `onlyTriggers` is set.
  if (c->isTrigger ? !triggers : onlyTriggers) return false;
  if (skipBody && c->attachedRigidbody() == skipBody) return false;
  return true;
}

// The coarse filter, asked before any shape is tested. For a collider's own object it is the whole
// decision, for a body only the first half.
bool Filter::object(const btCollisionObject* o) const {
  if (o == skipObject) return false;
  switch (static_cast<BindingKind>(o->getUserIndex())) {
    case BindingKind::Collider: return accepts(static_cast<ColliderBinding*>(o->getUserPointer())->collider);
    case BindingKind::Body: {
      auto* bb = static_cast<BodyBinding*>(o->getUserPointer());
      // The layer mask is not looked at here, since the children of one body may sit on different
      // layers; resolveCollider or the overlap callback checks the child that was met. Triggers
      // have objects of their own and are not in the compound, so a query for triggers alone can
      // pass over bodies.
      return !bb->children.empty() && bb->rb != skipBody && !onlyTriggers;
    }
    case BindingKind::Figure: return false;  // the callbacks test its parts
  }
  return false;
}

// Records a hit and returns the fraction the query goes on with. Looking for the nearest, that is
// the hit's own fraction, so Bullet can skip what lies beyond. Collecting all, it is `current`
// unchanged: shortening the query would lose the colliders behind the first.
float HitSink::add(const RawHit& h, float current) {
  if (!all) {
    // The check for an empty `best` lets the first hit in whatever its fraction.
    if (h.fraction < best.fraction || !best.collider) best = h;
    return h.fraction;
  }
  // One entry per collider, holding its nearest hit: a mesh met at 0.6 and then at 0.4 ends as a
  // single entry at 0.4. The search is linear in the hits so far.
  for (RawHit& m : *many)
    if (m.collider == h.collider) {
      if (h.fraction < m.fraction) m = h;
      return current;
    }
  many->push_back(h);
  return current;
}

namespace {
const FigureProxy* figureOf(const btBroadphaseProxy* proxy) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return o->getUserIndex() == static_cast<int>(BindingKind::Figure) ? FigureProxy::of(o) : nullptr;
}
}  // namespace

// Bullet asks whether to test an object it met; for a figure the answer is
// no, once each of its parts has been tested here as Bullet would have
// tested it (the callbacks belong to the query, so the casts below are ours).
bool RayCallback::needsCollision(btBroadphaseProxy* proxy) const {
  if (const FigureProxy* f = figureOf(proxy)) {
    // Bullet declares needsCollision const, but testing the parts records hits in this callback,
    // so the const has to be cast away.
    const_cast<RayCallback*>(this)->castParts(*f);
    return false;
  }
  return filter.object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Results go into this same callback, so in a nearest-hit query a hit on one part shortens the ray
// for the parts after it and for the objects Bullet tests later.
void RayCallback::castParts(const FigureProxy& f) {
  btTransform fromT, toT;
  fromT.setIdentity();
  fromT.setOrigin(from);
  toT.setIdentity();
  toT.setOrigin(to);
  for (size_t i = 0; i < f.parts.size(); ++i) {
    if (m_closestHitFraction == btScalar(0)) return;  // Bullet stops testing there too
    btCollisionObject* o = f.parts[i]->object.get();
    // The segment against the part's box is the cheap test that spares most of the exact shape
    // tests.
    if (!filter.object(o) || !segmentMeetsBox(from, to, f.lo[i], f.hi[i])) continue;
    btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), *this);
  }
}

btScalar RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) {
  const btCollisionObject* o = r.m_collisionObject;
  RawHit h;
  // Returning the fraction unchanged lets the ray pass through a child the filter turns down and
  // still find what is behind it.
  if (!resolveCollider(o, r.m_localShapeInfo, filter, h)) return m_closestHitFraction;
  h.fraction = r.m_hitFraction;
  // Bullet says whether the normal is already in world space; if not, the object's rotation takes
  // it there.
  h.normal = normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  m_collisionObject = o;
  m_closestHitFraction = sink.add(h, m_closestHitFraction);
  return m_closestHitFraction;
}

bool SweepCallback::needsCollision(btBroadphaseProxy* proxy) const {
  if (const FigureProxy* f = figureOf(proxy)) {
    const_cast<SweepCallback*>(this)->sweepParts(*f);
    return false;
  }
  return filter.object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

void SweepCallback::sweepParts(const FigureProxy& f) {
  for (size_t i = 0; i < f.parts.size(); ++i) {
    if (m_closestHitFraction == btScalar(0)) return;
    btCollisionObject* o = f.parts[i]->object.get();
    // The box around the whole sweep is compared with the part's box, so a part it misses cannot
    // be hit.
    if (!filter.object(o) || !TestAabbAgainstAabb2(sweptLo, sweptHi, f.lo[i], f.hi[i])) continue;
    btCollisionWorld::objectQuerySingle(castShape, from, to, o, o->getCollisionShape(), o->getWorldTransform(), *this,
                                        0);
  }
}

btScalar SweepCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) {
  const btCollisionObject* o = r.m_hitCollisionObject;
  RawHit h;
  if (!resolveCollider(o, r.m_localShapeInfo, filter, h)) return m_closestHitFraction;
  // Drops hits at the very start of the sweep. The world's casts set 1e-6, so a collider met at
  // fraction 0, as when the shape already overlaps it, is not reported, nor does it stop the sweep
  // from finding others further on.
  if (r.m_hitFraction < minFraction) return m_closestHitFraction;
  h.fraction = r.m_hitFraction;
  h.normal = normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  // Only surfaces that face the motion count. Moving along (1,0,0), a normal of (-1,0,0) gives -1
  // and is kept; a floor's (0,1,0) gives 0 and is ignored, so sliding along it is no hit. A zero
  // `motion` turns this test off.
  if (!motion.isZero() && h.normal.dot(motion) >= 0.0f) return m_closestHitFraction;
  h.point = r.m_hitPointLocal;  // world space for sweeps
  m_closestHitFraction = sink.add(h, m_closestHitFraction);
  return m_closestHitFraction;
}

bool OverlapCallback::needsCollision(btBroadphaseProxy* proxy) const {
  if (const FigureProxy* f = figureOf(proxy)) {
    const_cast<OverlapCallback*>(this)->touchParts(*f);
    return false;
  }
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  // The probe must not find itself if it is an object of the world.
  return o != probe && filter.object(o);
}

void OverlapCallback::touchParts(const FigureProxy& f) {
  for (size_t i = 0; i < f.parts.size(); ++i) {
    btCollisionObject* o = f.parts[i]->object.get();
    if (o == probe || !filter.object(o) || !TestAabbAgainstAabb2(probeLo, probeHi, f.lo[i], f.hi[i])) continue;
    // Reports to the same callback, so contacts of figure parts and of ordinary objects meet in
    // addSingleResult.
    world->contactPairTest(probe, o, *this);
  }
}

void rayTest(btCollisionWorld& w, const btVector3& from, const btVector3& to, RayCallback& cb) {
  // The ends are stored before the test starts, because needsCollision runs during it and
  // castParts reads them.
  cb.from = from;
  cb.to = to;
  w.rayTest(from, to, cb);
}

void sweepTest(btCollisionWorld& w, const btConvexShape* shape, const btTransform& from, const btTransform& to,
               SweepCallback& cb) {
  cb.castShape = shape;
  cb.from = from;
  cb.to = to;
  btVector3 lo, hi;
  // The swept box joins the shape's boxes at both ends, which covers a straight move between them.
  // A sphere of radius 1 going from x = 0 to x = 10 gets -1 to 11 on x. It must be ready before
  // convexSweepTest, as sweepParts reads it.
  shape->getAabb(from, cb.sweptLo, cb.sweptHi);
  shape->getAabb(to, lo, hi);
  cb.sweptLo.setMin(lo);
  cb.sweptHi.setMax(hi);
  w.convexSweepTest(shape, from, to, cb);
}

void contactTest(btCollisionWorld& w, OverlapCallback& cb) {
  cb.world = &w;
  // Taken once for all figures; touchParts compares it with the box of each part.
  cb.probe->getCollisionShape()->getAabb(cb.probe->getWorldTransform(), cb.probeLo, cb.probeHi);
  w.contactTest(cb.probe, cb);
}

btScalar OverlapCallback::addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                          const btCollisionObjectWrapper* w1, int, int i1) {
  // Bullet also reports points still a gap apart; only touching or penetrating ones, at distance
  // zero or less, count as overlap.
  if (cp.getDistance() > 0.0f) return 0;
  // Bullet may hand over the pair in either order, so the other object, its child index and the
  // normal's sign are all chosen by which side the probe is on.
  bool probeFirst = w0->getCollisionObject() == probe;
  const btCollisionObject* o = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
  Collider* c = colliderOf(o, probeFirst ? i1 : i0);
  if (!filter.accepts(c)) return 0;
  // A pair can have several contact points, but its collider is listed once.
  if (out && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
  if (pushes) {
    // The normal points from the second object towards the first.
    btVector3 n = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    // Depth is stored positive: a distance of -0.03 becomes 0.03. Unlike `out`, this takes an
    // entry for each contact point.
    pushes->push_back({n, -cp.getDistance()});
  }
  return 0;
}
}  // namespace phys

// ---- the world's query steps ---------------------------------------------------------

bool PhysicsWorld::Impl::hitTriggers(QueryTriggers q) const {
  return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && self.queriesHitTriggers);
}

// Turns a raw hit into the caller's record; `h.collider` must be set. A fraction of 0.25 over a
// length of 40 is a distance of 10. For a sweep that is how far the shape travelled, not the
// distance from `origin` to the contact point.
RaycastHit PhysicsWorld::Impl::toHit(const RawHit& h, const Vec3& origin, const Vec3& dir, float len, bool sweep) {
  RaycastHit hit;
  hit.collider = h.collider;
  hit.distance = h.fraction * len;
  hit.point = sweep ? fromBt(h.point) : origin + dir * hit.distance;
  hit.normal = normalized(fromBt(h.normal));
  // For other colliders `triangleIndex` and `textureCoord` keep their defaults, even if `part`
  // holds an index.
  if (auto* m = h.collider->binding() ? h.collider->binding()->mesh : nullptr) {
    hit.triangleIndex = h.part;
    hit.textureCoord = m->textureCoordAt(h.part, hit.point);
  }
  return hit;
}

void PhysicsWorld::Impl::ray(const Vec3& origin, const Vec3& dir, float len, int mask, QueryTriggers q, HitSink& sink) {
  ensureSynced();
  RayCallback cb;
  cb.filter.mask = mask;
  cb.filter.triggers = hitTriggers(q);
  // The callback works on a copy of the sink, copied back after the test. A list behind `many` is
  // shared by both copies and fills directly.
  cb.sink = sink;
  btVector3 from = toBt(origin), to = toBt(origin + dir * len);
  cb.m_collisionFilterGroup = kAllGroups;
  cb.m_collisionFilterMask = kAllGroups;
  rayTest(dyn, from, to, cb);
  sink = cb.sink;
}

void PhysicsWorld::Impl::sweep(const btConvexShape& shape, const Quat& rot, const Vec3& origin, const Vec3& dir,
                               float len, int mask, QueryTriggers q, HitSink& sink) {
  ensureSynced();
  SweepCallback cb;
  cb.filter.mask = mask;
  cb.filter.triggers = hitTriggers(q);
  cb.minFraction = 1e-6f;
  cb.sink = sink;
  // The same rotation at both ends: the shape slides without turning.
  btTransform from = toBt(origin, rot), to = toBt(origin + dir * len, rot);
  sweepTest(dyn, &shape, from, to, cb);
  sink = cb.sink;
}

// ---- queries ----------------------------------------------------------------------

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggers triggers) {
  Vec3 dir;
  float len;
  if (!prepareRay(direction, maxDistance, dir, len)) return false;
  HitSink sink;
  impl_->ray(origin, dir, len, layerMask, triggers, sink);
  // No collider in `best` means nothing was hit; `hit` is then left as the caller had it.
  if (!sink.best.collider) return false;
  hit = Impl::toHit(sink.best, origin, dir, len, false);
  return true;
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& out, float maxDistance,
                             int layerMask, QueryTriggers triggers) {
  // Cleared before the checks, so a ray that cannot be cast leaves no old hits in `out`.
  out.clear();
  Vec3 dir;
  float len;
  if (!prepareRay(direction, maxDistance, dir, len)) return 0;
  HitSink sink;
  sink.all = true;
  // This list stays with the world, so its memory is reused from call to call. It must be emptied
  // first, or hits of the last ray would be reported again.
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
  // A zero or negative radius becomes a tiny sphere.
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
  // `sink` holds only a pointer to this list, which must outlive the sweep.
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
  // Bullet's capsule stands along its local Y axis, so the rotation takes up to the line from `p1`
  // to `p2`. When the points coincide there is no axis to divide by its length, and the capsule
  // acts as a sphere.
  Quat rot = seg > 1e-6f ? fromToRotation(vec3::up, axis / seg) : kIdentity;
  // Bullet's height leaves out the round caps. Points (0,0,0) and (0,2,0) with radius 0.5 give
  // height 2, 3 from end to end, swept from the midpoint (0,1,0).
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
  // The probe is never added to the world; contactTest finishes with it before returning, so it
  // and its shape can live on the stack.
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
  contactTest(impl_->dyn, cb);
  return out;
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, int layerMask, QueryTriggers triggers) {
  // Builds the whole list just to see whether it is empty, so it costs as much as overlapSphere.
  return !overlapSphere(center, radius, layerMask, triggers).empty();
}

}  // namespace zv
