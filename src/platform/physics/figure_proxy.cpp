// Figures in the broadphase: parts joining and leaving their figure's box,
// the box worked out again after the parts moved, and the per-part
// algorithms that a figure's pairs keep.
#include "platform/physics/figure_proxy.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace zv {

using namespace phys;

namespace phys {

// ---- the pairs' per-part algorithms ----------------------------------------

FigurePairAlgorithm::FigurePairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, FigureProxy& figure)
    : btCollisionAlgorithm(ci), figure_(&figure) {
  figure.pairs.push_back(this);
}

FigurePairAlgorithm::~FigurePairAlgorithm() {
  for (size_t i = 0; i < children_.size(); ++i) drop(i);
  std::erase(figure_->pairs, this);
}

void FigurePairAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
  for (Part& p : children_)
    if (p.algorithm) p.algorithm->getAllContactManifolds(manifolds);
}

void FigurePairAlgorithm::drop(size_t i) {
  if (i >= children_.size() || !children_[i].algorithm) return;
  children_[i].algorithm->~btCollisionAlgorithm();
  m_dispatcher->freeCollisionAlgorithm(children_[i].algorithm);
  children_[i].algorithm = nullptr;
}

void FigurePairAlgorithm::partLeft(size_t i, size_t last) {
  drop(i);
  if (i >= children_.size()) return;
  children_[i] = last < children_.size() ? children_[last] : Part{};
  if (last < children_.size()) children_.resize(last);
}

// ---- the figure's box ----------------------------------------------------------

FigureProxy::FigureProxy() {
  object.setCollisionShape(&shape);
  object.setUserPointer(this);
  object.setUserIndex(static_cast<int>(BindingKind::Figure));
}

void FigureProxy::partBox(size_t slot) {
  const btVector3 grow(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  const btCollisionObject& o = *parts[slot]->object;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo[slot], hi[slot]);
  lo[slot] -= grow;
  hi[slot] += grow;
}

void FigureProxy::refreshBounds() {
  btVector3 all0(0, 0, 0), all1(0, 0, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!boxSet[i]) partBox(i);
    boxSet[i] = 0;
    if (i == 0) {
      all0 = lo[i];
      all1 = hi[i];
    } else {
      all0.setMin(lo[i]);
      all1.setMax(hi[i]);
    }
  }
  shape.lo = all0;
  shape.hi = all1;
  dirty = false;
}

bool segmentMeetsBox(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi) {
  const btVector3 d = to - from;
  btScalar t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    if (btFabs(d[k]) < SIMD_EPSILON) {
      if (from[k] < lo[k] || from[k] > hi[k]) return false;
      continue;
    }
    const btScalar inv = btScalar(1) / d[k];
    btScalar a = (lo[k] - from[k]) * inv, b = (hi[k] - from[k]) * inv;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace phys

// ---- parts coming and going ------------------------------------------------------

bool PhysicsWorld::Impl::joinsFigure(const Collider& c) {
  return c.figurePart && !c.isTrigger && !dynamic_cast<const MeshCollider*>(&c) &&
         !dynamic_cast<const CharacterController*>(&c) && c.gameObject().parent() && !c.attachedRigidbody();
}

void PhysicsWorld::Impl::joinFigure(ColliderBinding& cb) {
  std::unique_ptr<FigureProxy>& slot = figures[topOf(cb)];
  if (!slot) {
    slot = std::make_unique<FigureProxy>();
    slot->top = topOf(cb);
  }
  FigureProxy& f = *slot;
  // The number the part would have had as a broadphase object of its own:
  // the objects after it keep the numbers they always had, and the part's
  // pairs keep their order.
  cb.uid = ++broadphase.m_gid;
  cb.figure = &f;
  cb.figureSlot = static_cast<int>(f.parts.size());
  f.parts.push_back(&cb);
  f.lo.emplace_back(0, 0, 0);
  f.hi.emplace_back(0, 0, 0);
  f.boxSet.push_back(0);
  if (cb.moved) f.moving = true;
  partMoved(cb);
}

void PhysicsWorld::Impl::leaveFigure(ColliderBinding& cb) {
  FigureProxy& f = *cb.figure;
  const size_t i = static_cast<size_t>(cb.figureSlot);
  for (FigurePairAlgorithm* a : f.pairs) a->partLeft(i, f.parts.size() - 1);
  f.parts[i] = f.parts.back();
  f.lo[i] = f.lo.back();
  f.hi[i] = f.hi.back();
  f.boxSet[i] = f.boxSet.back();
  f.parts[i]->figureSlot = static_cast<int>(i);
  f.parts.pop_back();
  f.lo.pop_back();
  f.hi.pop_back();
  f.boxSet.pop_back();
  cb.figure = nullptr;
  cb.figureSlot = -1;
  if (!f.parts.empty()) {
    partMoved(*f.parts.front());
    return;
  }
  if (f.inWorld) dyn.removeCollisionObject(&f.object);
  if (f.queueSlot >= 0) figuresToRefresh[static_cast<size_t>(f.queueSlot)] = nullptr;
  figures.erase(f.top);
}

void PhysicsWorld::Impl::startMovingPart(ColliderBinding& cb, const btTransform& wt) {
  btCollisionObject& o = *cb.object;
  cb.moved = true;
  o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                      btCollisionObject::CF_KINEMATIC_OBJECT);
  o.forceActivationState(DISABLE_DEACTIVATION);
  o.setWorldTransform(wt);
  o.setInterpolationWorldTransform(wt);
  cb.figure->moving = true;
  cb.figure->boxSet[static_cast<size_t>(cb.figureSlot)] = 0;
  partMoved(cb);
}

void PhysicsWorld::Impl::partMoved(ColliderBinding& cb) {
  FigureProxy& f = *cb.figure;
  f.dirty = true;
  if (f.queueSlot < 0) {
    f.queueSlot = static_cast<int>(figuresToRefresh.size());
    figuresToRefresh.push_back(&f);
  }
}

void PhysicsWorld::Impl::refreshFigures(bool inStep) {
  for (FigureProxy* f : figuresToRefresh) {
    if (!f) continue;  // gone since it was queued
    f->queueSlot = -1;
    if (!f->dirty) continue;
    f->refreshBounds();
    btCollisionObject& o = f->object;
    if (!f->inWorld) {
      o.setCollisionFlags(f->moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
      o.forceActivationState(f->moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      // Figures are numbered apart from the objects (see joinFigure).
      const int objects = broadphase.m_gid;
      broadphase.m_gid = nextFigureUid++ - 1;
      dyn.addCollisionObject(&o, f->moving ? kMovingGroup : kStaticGroup,
                             f->moving ? kAllGroups : kAllGroups ^ kStaticGroup);
      broadphase.m_gid = objects;
      f->inWorld = true;
      continue;
    }
    if (f->moving && o.isStaticObject()) {
      // The first part that moves makes the whole figure a moving object,
      // switched over where it is (as a lone collider is).
      switchToMoving(o);
      continue;
    }
    // The step refreshes the boxes of everything awake by itself.
    if (!inStep || !o.isActive()) dyn.updateSingleAabb(&o);
  }
  figuresToRefresh.clear();
}

}  // namespace zv
