/*
 * Flies a bullet and finds what it strikes by casting rays, so a fast one cannot skip over a thin
 * collider between steps. Start casts ahead from the firing point; after that each fixed step sets
 * the velocity and casts over the stretch behind the bullet. hitPass applies force, damage
 * messages and effects, and its hittedList and hitcount carry over from ray to ray. Separate
 * look-ahead rays only tell the action camera of a coming target. Mission results come from
 * onTriggerEnter, apart from the ray hits.
 */
#include "rifle/as_bullet.hpp"

#include <algorithm>
#include <cstdio>

#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/schedule/messages.hpp"
#include "platform/services/action_camera.hpp"
#include "rifle/hit_base.hpp"
#include "rifle/hit_feedback.hpp"
#include "rifle/shot_tracer.hpp"

int AS_Bullet::ignoreWalkThru = 0;
int AS_Bullet::carhits = 0;

ZV_REGISTER(EnvironmentSettings) { b.field("wind", &EnvironmentSettings::wind); }

ZV_REGISTER(AS_Bullet) {
  b.field("ParticleSticky", &AS_Bullet::ParticleSticky);
  b.field("Homing", &AS_Bullet::Homing);
  b.field("Damage", &AS_Bullet::Damage);
  b.field("DamageMethodName", &AS_Bullet::DamageMethodName);
  b.field("DoHitMethodName", &AS_Bullet::DoHitMethodName);
  b.field("MuzzleVelocity", &AS_Bullet::MuzzleVelocity);
  b.field("LifeTime", &AS_Bullet::LifeTime);
  b.field("DestroyDuration", &AS_Bullet::DestroyDuration);
  b.field("HitForce", &AS_Bullet::HitForce);
  b.field("HitCountMax", &AS_Bullet::HitCountMax);
  b.field("DestroyWhenHit", &AS_Bullet::DestroyWhenHit);
  b.field("RunningRaylength", &AS_Bullet::RunningRaylength);
  b.field("FirstRaylength", &AS_Bullet::FirstRaylength);
  b.field("DetectorLength", &AS_Bullet::DetectorLength);
  b.field("WindSpeed", &AS_Bullet::WindSpeed);
  b.field("HitDistance", &AS_Bullet::HitDistance);
  b.field("pointShoot", &AS_Bullet::pointShoot);
  b.staticField("carhits", &AS_Bullet::carhits);
}

ZV_STATIC_RESET {
  AS_Bullet::ignoreWalkThru = 0;
  AS_Bullet::carhits = 0;
}

namespace {

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

zv::PhysicsWorld& physics(zv::World& w) { return w.system<zv::PhysicsWorld>(); }

// What every bullet of a scene asks for on creation, looked up once per
// scene instead of by a walk over every object per shot. A Ref that has gone
// empty is looked up again.
class BulletSceneLookup : public zv::SceneSystem {
 public:
  explicit BulletSceneLookup(zv::World& w) : world_(w) {}
  EnvironmentSettings* environment() {
    // The flag tells "searched and found none" from "not searched yet", so a scene without this
    // object need not be walked for each shot.
    if (!envSearched_ || env_.wasDestroyed()) {
      env_ = world_.findObjectOfType<EnvironmentSettings>();
      envSearched_ = true;
    }
    return env_.get();
  }
  zv::ActionCamera* actionCamera() {
    if (!camSearched_ || cam_.wasDestroyed()) {
      cam_ = zv::ActionCamera::find(world_);
      camSearched_ = true;
    }
    return cam_.get();
  }
  // The same lookup for any component type. The Ref and the flag must belong together, since the
  // flag vouches for what that Ref holds.
  template <class T>
  T* presentation(zv::Ref<T>& ref, bool& searched) {
    if (!searched || ref.wasDestroyed()) {
      ref = world_.findObjectOfType<T>();
      searched = true;
    }
    return ref.get();
  }
  ShotTracer* tracer() { return presentation(tracer_, tracerSearched_); }
  HitFeedback* feedback() { return presentation(feedback_, feedbackSearched_); }

 private:
  zv::World& world_;
  zv::Ref<EnvironmentSettings> env_;
  zv::Ref<zv::ActionCamera> cam_;
  zv::Ref<ShotTracer> tracer_;
  zv::Ref<HitFeedback> feedback_;
  bool envSearched_ = false, camSearched_ = false, tracerSearched_ = false, feedbackSearched_ = false;
};

}  // namespace

// True means the bullet may hit this tag, the opposite sense to tagDestroyerCheck, where true
// means the tag is on the list.
bool AS_Bullet::tagCheck(const std::string& tag) const { return !contains(IgnoreTag, tag); }

bool AS_Bullet::tagDestroyerCheck(const std::string& tag) const { return contains(DestroyerTag, tag); }

// Not a plain test: it also records the collider. Rays of neighbouring steps overlap, and this
// record keeps one collider from being hit twice by the same bullet.
bool AS_Bullet::hitedCheck(zv::Collider& collider) {
  for (const auto& r : hittedList)
    if (r.get() == &collider) return false;
  hittedList.emplace_back(&collider);
  return true;
}

// Walks up from the collider, so the bullet's children count as its own too, including a
// ParticleFlow effect that hitPass hangs on it.
bool AS_Bullet::ownCollider(const zv::Collider& c) const {
  for (const zv::GameObject* g = &c.gameObject(); g; g = g->parent())
    if (g == &gameObject()) return true;
  return false;
}

void AS_Bullet::removeSelf(float delay) { world().destroy(gameObject(), delay); }

// At least 2 units, however slow the bullet: a measured 0.2 gives 2, a measured 16 stays 16.
float AS_Bullet::flightRayLength() const { return std::max(runningmMagnitude, 2.0f); }

void AS_Bullet::awake() {
  BulletSceneLookup& scene = world().system<BulletSceneLookup>();
  // A scene's wind replaces the value set on the bullet; without EnvironmentSettings the bullet
  // keeps its own.
  if (EnvironmentSettings* env = scene.environment()) WindSpeed = env->wind;
  rigidBodyComp = getComponent<zv::Rigidbody>();
  targetLocked = nullptr;
  initialPosition = transform().position();
  actionPreset = scene.actionCamera();
  tracer_ = scene.tracer();
  feedback_ = scene.feedback();
}

void AS_Bullet::start() {
  initialDirection = transform().forward();
  // Both must be set before hitPass and the look-ahead below, which read them.
  initialVelocity = initialDirection * MuzzleVelocity;
  pointShoot = latestPosition = transform().position();
  zv::Rigidbody* rb = rigidBodyComp.get();
  if (rb) {
    rb->mass = 1.0f;
    rb->drag = 0.0f;
    rb->angularDrag = 0.0f;
    physics(world()).applyBodySettings(*rb);
  }
  destroyed = hited = firsthited = false;
  if (ShotTracer* t = tracer_.get()) t->track(gameObject());

  // Look ahead only if the first ray struck nothing. A bullet under gravity is followed along its
  // curve, any other along a straight line.
  if (!hitPass(true)) {
    if (rb && rb->useGravity) predictTrajectory();
    else firstLookAhead();
  }

  removeSelf(LifeTime);
  if (rb) rb->setVelocity(initialVelocity);
  if (zv::length(initialVelocity) > 0.0f) transform().setForward(initialVelocity);
}

void AS_Bullet::fixedUpdate() {
  zv::Rigidbody* rb = rigidBodyComp.get();
  const float dt = zv::gameTime().deltaTime();
  if (rb) {
    if (Homing) {
      if (zv::GameObject* t = targetLocked.get()) {
        // Velocity is set afresh towards the target at each step, so wind and gravity do not build
        // up while homing. hitPass clears targetLocked on a hit, which ends the homing.
        const zv::Vec3 to = t->transform().position() + targetLockedOffset - transform().position();
        rb->setVelocity(zv::normalized(to) * MuzzleVelocity);
      }
    }
    const zv::Vec3 v = rb->velocity() + WindSpeed * dt;
    rb->setVelocity(v);
    if (zv::length(v) > 0.0f) transform().setForward(v);
  }
  if (!destroyed) {
    // Comes after the velocity change because the ray is laid along the new velocity. Once
    // destroyed is set the bullet may still exist for DestroyDuration, but it casts no more.
    hitPass(false);
    if (!hited) flightLookAhead();
  }
  latestPosition = transform().position();
}

void AS_Bullet::update() {
  // Distance moved since the last fixed step ended; it sets the length of the next flight ray. The
  // fallback of 0.2 stands in when the bullet has not moved.
  const float d = zv::distance(transform().position(), latestPosition);
  runningmMagnitude = d > 0.0f ? d : 0.2f;
}

bool AS_Bullet::hitPass(bool first) {
  zv::Vec3 dir;
  float length;
  zv::Vec3 origin;
  if (first) {
    dir = initialDirection;
    length = std::max(FirstRaylength, 2.0f);
    origin = initialPosition;
  } else {
    const zv::Rigidbody* rb = rigidBodyComp.get();
    dir = zv::normalized(rb ? rb->velocity() : transform().forward());
    if (zv::length(dir) == 0.0f) dir = transform().forward();
    length = flightRayLength();
    // In flight the ray starts behind the bullet and ends at it. With a length of 16 it covers the
    // last 16 units, not the space ahead.
    origin = transform().position() - dir * length;
  }

  if (lineRenderer) {
    char name[160];
    std::snprintf(name, sizeof name, "laser %g direction (%.2f, %.2f, %.2f)", static_cast<double>(length),
                  static_cast<double>(dir.x), static_cast<double>(dir.y), static_cast<double>(dir.z));
    if (zv::GameObject* line = world().instantiate(lineRenderer, origin, zv::kIdentity)) {
      line->setName(name);
      if (auto* lr = line->getComponent<zv::LineRenderer>()) lr->points = {origin, origin + dir * length};
      world().destroy(*line, 10.0f);
    }
  }

  physics(world()).raycastAll(origin, dir, hits_, length, kRayMask);

  std::vector<casthit> order;
  for (size_t i = 0; i < hits_.size(); ++i) {
    const zv::RaycastHit& h = hits_[i];
    if (!h.collider) continue;
    // Keeps points less than 60 degrees off the firing direction, as seen from the firing point:
    // 45 degrees gives 0.71 and passes, 70 gives 0.34 and is dropped. Early flight rays can start
    // behind the muzzle, and this discards what they meet there.
    const zv::Vec3 seen = zv::normalized(h.point - initialPosition);
    if (glm::dot(seen, initialDirection) <= 0.5f) continue;
    const zv::GameObject& obj = h.collider->gameObject();
    if (!tagCheck(obj.tag())) continue;
    if (ownCollider(*h.collider)) continue;
    // Must stay the last test, because it records the collider; one turned down by another test
    // could then never be hit by a later ray.
    if (!hitedCheck(*h.collider)) continue;
    order.push_back({static_cast<int>(i), h.distance, obj.name()});
  }
  // Distances run from the ray's start, so the nearest is what the bullet met first. That order
  // decides which hits count when HitCountMax cuts them off.
  std::sort(order.begin(), order.end(), [](const casthit& a, const casthit& b) { return a.distance < b.distance; });

  // The hits are copied: what a hit sets off (a ragdoll, a sound object) may
  // create objects and invalidate the cast's own buffer.
  std::vector<zv::RaycastHit> sorted;
  sorted.reserve(order.size());
  for (const casthit& c : order) sorted.push_back(hits_[static_cast<size_t>(c.index)]);
  // Refs, because an earlier hit in the loop may destroy a later collider and the raw pointers in
  // the copies would not show it.
  std::vector<zv::Ref<zv::Collider>> colliders;
  for (const zv::RaycastHit& h : sorted) colliders.emplace_back(h.collider);

  bool any = false;
  // hitcount spans the bullet's whole life: with HitCountMax 3 and two hits already taken, this
  // ray adds one at most.
  for (size_t i = 0; i < sorted.size() && hitcount < HitCountMax; ++i) {
    zv::Collider* col = colliders[i].get();
    // A character killed by an earlier hit of this ray has gone inactive;
    // its other parts take nothing more.
    if (!col || !col->isActiveAndEnabled()) continue;
    zv::RaycastHit hit = sorted[i];
    hit.collider = col;
    zv::GameObject& obj = col->gameObject();
    // Copied, since the object may be gone by the time the tag is checked at the end of the loop.
    const std::string tag = obj.tag();
    any = true;
    if (first) firsthited = true;
    else hited = true;
    targetLocked = nullptr;

    if (zv::Rigidbody* body = col->attachedRigidbody()) body->addForce(dir * static_cast<float>(HitForce));

    zv::PrefabRef impact = ParticleHit;
    float impactLife = 3.0f;
    zv::Ref<zv::GameObject> objRef(&obj);
    HitBase* own = obj.getComponent<HitBase>();
    if (!own && PersonHit && HitFeedback::isPerson(obj)) impact = PersonHit;
    if (HitFeedback* fb = feedback_.get()) fb->impact(hit, gameObject(), own && !own->Sounds.empty());
    if (HitBase* hc = own) {
      if (hc->ParticleFlow) {
        if (zv::GameObject* flow = world().instantiate(hc->ParticleFlow, transform().position(),
                                                      transform().rotation(), &gameObject()))
          world().destroy(*flow, hc->ParticleParticleFlowLifeTime);
      }
      if (zv::ActionCamera* cam = actionPreset.get()) cam->hit(gameObject(), &obj, hit.point);
      hc->OnHit(hit, *this);
      // The object's own effect replaces the default even when it is empty, and then no impact
      // effect appears.
      impact = hc->ParticleHit;
      impactLife = hc->ParticleLifeTime;
    }

    // Read again through the Ref because OnHit may have destroyed the object. The damage goes to
    // it and up its parents, while the next message goes to the bullet itself.
    if (zv::GameObject* target = objRef.get())
      zv::sendMessageUpwards(*target, DamageMethodName, zv::Value{static_cast<float>(Damage)});
    zv::sendMessage(gameObject(), DoHitMethodName);

    if (impact) {
      // A sticky effect is parented to the struck object and moves with it; if that object is
      // gone, it is placed without a parent.
      zv::GameObject* stick = ParticleSticky ? objRef.get() : nullptr;
      // A zero normal has no direction to face, so the effect then looks back along the ray.
      const zv::Vec3 n = zv::length(hit.normal) > 0.0f ? hit.normal : -dir;
      if (zv::GameObject* fx = world().instantiate(impact, hit.point, zv::lookRotation(n), stick))
        world().destroy(*fx, impactLife);
    }

    hitcount += 1;
    if (DestroyWhenHit || hitcount >= HitCountMax || tagDestroyerCheck(tag)) destroyed = true;
  }

  if (destroyed) {
    if (zv::ActionCamera* cam = actionPreset.get()) cam->finished(gameObject());
    removeSelf(DestroyDuration);
  }
  return any;
}

// Reports objects that carry a HitBase. With `once` it sorts and stops at the nearest, otherwise
// it reports each one along the ray. It leaves hittedList alone, so a reported target can still be
// hit, and it reuses hits_, overwriting the last cast.
bool AS_Bullet::reportTargetAhead(const zv::Vec3& origin, const zv::Vec3& dir, float length, bool once) {
  physics(world()).raycastAll(origin, dir, hits_, length, kRayMask);
  if (once) std::sort(hits_.begin(), hits_.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
  bool reported = false;
  for (const zv::RaycastHit& h : hits_) {
    if (!h.collider || firsthited) continue;
    zv::GameObject& obj = h.collider->gameObject();
    if (!tagCheck(obj.tag()) || ownCollider(*h.collider) || !obj.getComponent<HitBase>()) continue;
    if (zv::ActionCamera* cam = actionPreset.get()) cam->targetAhead(gameObject(), obj, h.point);
    reported = true;
    if (once) break;
  }
  return reported;
}

void AS_Bullet::firstLookAhead() {
  reportTargetAhead(transform().position(), transform().forward(), DetectorLength, false);
}

void AS_Bullet::flightLookAhead() {
  // Reports made from start do not set targetdetected, so a target announced then can be announced
  // once more in flight.
  if (firsthited || targetdetected) return;
  if (reportTargetAhead(transform().position(), transform().forward(), RunningRaylength, true)) {
    targetLocked = nullptr;
    targetdetected = true;
  }
}

void AS_Bullet::predictTrajectory() {
  const float speed = zv::length(initialVelocity);
  if (speed <= 0.0f) return;
  // A time step in which the bullet covers about one unit, so DetectorLength is both the number of
  // steps and roughly the distance. At speed 200 a step is 0.005 s, and 100 steps look half a
  // second ahead.
  const float s = 1.0f / speed;
  const zv::Vec3 g = physics(world()).gravity();
  zv::Vec3 point = initialPosition;
  zv::Vec3 v = initialVelocity;
  const int steps = static_cast<int>(DetectorLength);
  for (int i = 0; i < steps; ++i) {
    const zv::Vec3 next = point + v * s + g * (0.5f * s * s);
    // Wind is added as an acceleration, as in fixedUpdate, so the predicted curve bends the way
    // the flight does.
    v += (g + WindSpeed) * s;
    const zv::Vec3 seg = next - point;
    const float len = zv::length(seg);
    if (len > 0.0f && reportTargetAhead(point, seg / len, len, true)) return;
    point = next;
  }
}

void AS_Bullet::onTriggerEnter(zv::Collider& other) {
  SaveScore* ctl = SaveScore::ins.get();
  if (!ctl) return;
  const std::string& tag = other.gameObject().tag();
  const Mission* m = missions::current();
  if (!m) return;
  // Only the running mission's own target tags count; an innocent always loses
  // the mission, and only some missions take the bullet away for it.
  bool destroy = false;
  // An empty mission tag matches nothing. If both tags are the same, the hit counts for the first
  // target only.
  const bool target = !m->targetTag.empty() && tag == m->targetTag;
  const bool second = !target && !m->secondTargetTag.empty() && tag == m->secondTargetTag;
  if (target || second)
    if (HitFeedback* fb = feedback_.get()) fb->targetDown(gameObject(), transform().position());
  if (target) {
    ctl->targethited = destroy = true;
  } else if (second) {
    ctl->targethited1 = destroy = true;
  } else if (tag == tags::other) {
    ctl->wrongcarhit = true;
    destroy = m->innocentEndsBullet;
  }
  if (destroy) removeSelf(0.3f);
}
