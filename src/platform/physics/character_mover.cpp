// The character mover behind CharacterController::move: the capsule is swept
// up (the climb plus the step height), sideways (sliding along walls and up
// slopes within the limit) and down again, after being pushed out of
// anything that moved into it. Lengths in world units, slope limit in
// degrees.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace zv {

using namespace phys;

namespace {

struct MoveHit {
  bool hit = false;
  Vec3 normal{0.0f};
};

// One move of one capsule: what it sweeps through and what the move has
// touched so far.
struct CharacterMove {
  btDiscreteDynamicsWorld& dyn;
  const btConvexShape* shape;
  btCollisionObject* self;
  float skin;        // gap kept clear of surfaces
  float cosLimit;    // cosine of the steepest slope that is still ground
  Vec3 horizontal;   // the motion along the ground
  float up, down;    // the motion's climb and fall, both >= 0
  int flags = collision_flags::kNone;
  bool onGround = false;

  // Moves the capsule centre `p` by `d` until it touches something, keeping
  // `skin` clear of it.
  MoveHit sweepStep(Vec3& p, const Vec3& d) const {
    MoveHit h;
    float len = length(d);
    if (len < 1e-6f) return h;
    Vec3 dir = d / len;
    SweepCallback sweep;
    sweep.filter.triggers = false;
    sweep.filter.skipObject = self;
    sweep.motion = toBt(dir);
    btTransform from = toBt(p, kIdentity), to = toBt(p + dir * (len + skin), kIdentity);
    sweepTest(dyn, shape, from, to, sweep);
    if (!sweep.sink.best.collider) {
      p += d;
      return h;
    }
    float travel = std::clamp(sweep.sink.best.fraction * (len + skin) - skin, 0.0f, len);
    p += dir * travel;
    h.hit = true;
    h.normal = normalized(fromBt(sweep.sink.best.normal));
    return h;
  }

  // Pushes the capsule out of whatever it overlaps (something moved into it).
  void recoverFromOverlap(Vec3& p) const {
    for (int i = 0; i < 4; ++i) {
      self->setWorldTransform(toBt(p, kIdentity));
      OverlapCallback oc;
      oc.filter.triggers = false;
      oc.filter.skipObject = self;
      oc.probe = self;
      std::vector<std::pair<btVector3, float>> pushes;
      oc.pushes = &pushes;
      contactTest(dyn, oc);
      if (pushes.empty()) return;
      Vec3 total(0.0f);
      for (auto& [n, depth] : pushes) total += fromBt(n) * (depth + 1e-4f);
      p += total / static_cast<float>(pushes.size());
    }
  }

  // Up: the climb of the motion plus the step height. Returns how far the
  // step height lifted the capsule, to be taken down again.
  float rise(Vec3& p, float stepUp) {
    float lifted = 0.0f;
    if (up + stepUp > 0.0f) {
      Vec3 before = p;
      if (sweepStep(p, Vec3(0, up + stepUp, 0)).hit) flags |= collision_flags::kAbove;
      lifted = std::max(0.0f, p.y - before.y - up);
    }
    return lifted;
  }

  // Sideways: slide along what is in the way; slopes within the limit are
  // climbed, steeper ones act as walls.
  void slideSideways(Vec3& p) {
    Vec3 remaining = horizontal;
    for (int i = 0; i < 4 && length(remaining) > 1e-6f; ++i) {
      Vec3 before = p;
      MoveHit h = sweepStep(p, remaining);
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
  }

  // Down by `drop` (the fall of the motion plus the step taken up before),
  // landing on ground or sliding down what is too steep to stand on.
  void descend(Vec3& p, float drop, bool& steepBelow) {
    Vec3 fall(0, -drop, 0);
    for (int i = 0; i < 3 && drop > 1e-6f; ++i) {
      Vec3 before = p;
      MoveHit h = sweepStep(p, fall);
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
  }

  // The whole move from `start` with a step height of `stepUp`; the touches
  // start afresh.
  Vec3 attempt(float stepUp, Vec3 start, bool& steepBelow) {
    Vec3 p = start;
    flags = collision_flags::kNone;
    onGround = false;
    steepBelow = false;
    float lifted = rise(p, stepUp);
    slideSideways(p);
    descend(p, down + lifted, steepBelow);
    return p;
  }
};

}  // namespace

int PhysicsWorld::moveCharacter(CharacterController& cc, const Vec3& motion, bool& grounded) {
  Impl& m = *impl_;
  m.ensureSynced();
  ColliderBinding* cb = cc.binding();
  if (!cb || cb->world != this || !cb->inWorld || !cb->shape) return collision_flags::kNone;
  Transform& t = cc.transform();
  Vec3 p0, s;
  Quat q;
  cc.shapeFrame(p0, q, s);
  const Vec3 offset = p0 - t.position();
  CharacterMove move{
      .dyn = m.dyn,
      .shape = static_cast<const btConvexShape*>(cb->shape.get()),
      .self = cb->object.get(),
      .skin = std::max(1e-3f, cc.skinWidth),
      .cosLimit = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad),
      .horizontal = Vec3(motion.x, 0.0f, motion.z),
      .up = std::max(motion.y, 0.0f),
      .down = std::max(-motion.y, 0.0f),
  };

  Vec3 start = p0;
  move.recoverFromOverlap(start);
  float stepUp = (grounded && length(move.horizontal) > 1e-6f) ? std::max(0.0f, cc.stepOffset) : 0.0f;
  bool steep = false;
  Vec3 end = move.attempt(stepUp, start, steep);
  if (stepUp > 0.0f && (steep || (!move.onGround && move.down == 0.0f && end.y > start.y + 1e-4f))) {
    // The step landed on something too steep (or on nothing): moving without
    // it keeps steep slopes from being climbed a step at a time.
    end = move.attempt(0.0f, start, steep);
  }
  // Standing still on the ground is a touch below, as after any move down.
  if (!move.onGround && move.down == 0.0f && move.up == 0.0f) {
    Vec3 probe = end;
    MoveHit h = move.sweepStep(probe, Vec3(0, -move.skin * 2.0f, 0));
    if (h.hit && h.normal.y >= move.cosLimit) move.onGround = true;
  }
  grounded = move.onGround;
  t.setPosition(end - offset);
  move.self->setWorldTransform(toBt(end, q));
  m.dyn.updateSingleAabb(move.self);
  cb->version = t.version();
  return move.flags;
}

}  // namespace zv
