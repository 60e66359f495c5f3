// The rifle's bullet: a small continuous body that flies with the muzzle
// velocity and the wind, and finds what it hits with rays: one long ray at
// the start, then every physics step a ray over the stretch just flown.
// Every collider hit, nearest first, is pushed, told through its hit
// component, sent the damage and marked with an impact. Its trigger contact
// also decides, per mission, whether the target or an innocent was hit.
#pragma once

#include <string>
#include <vector>

#include "core/game_layers.hpp"
#include "platform/math/math.hpp"
#include "core/game_keys.hpp"
#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"
#include "platform/object/ref.hpp"
#include "platform/physics/physics_types.hpp"

namespace zv {
class ActionCamera;
class Collider;
class Rigidbody;
}  // namespace zv
class HitFeedback;
class ShotTracer;

// One ray hit for sorting: where it sits in the cast's results and how far.
struct casthit {
  int index = 0;
  float distance = 0.0f;
  std::string name;
};

// The scene's environment settings: the wind every bullet drifts with.
class EnvironmentSettings : public zv::Component {
  ZV_COMPONENT(EnvironmentSettings)
 public:
  zv::Vec3 wind{0.0f};  // world units per second squared
};

class AS_Bullet : public zv::Component {
  ZV_COMPONENT(AS_Bullet)
 public:
  // What the hit rays see: not the bullets' own layer, nor those a shot passes.
  static constexpr int kRayMask = layer::BulletRays;

  zv::PrefabRef ParticleHit;
  // The effect at a person the bullet strikes who has no hit component of
  // his own (the targets and the crowd); empty: `ParticleHit`.
  zv::PrefabRef PersonHit;
  bool ParticleSticky = false;
  bool Homing = true;
  int Damage = 10;
  std::string DamageMethodName = "ApplyDamage";
  std::string DoHitMethodName = "DoHit";
  float MuzzleVelocity = 790.0f;
  float LifeTime = 3.0f;
  float DestroyDuration = 2.0f;
  int HitForce = 3000;
  int HitCountMax = 10;
  bool DestroyWhenHit = true;
  float RunningRaylength = 40.0f;
  float FirstRaylength = 20.0f;
  float DetectorLength = 2000.0f;
  std::vector<std::string> IgnoreTag{std::string(tags::Player)};
  std::vector<std::string> DestroyerTag{std::string(tags::scene)};
  zv::Vec3 WindSpeed{0.0f};
  zv::PrefabRef lineRenderer;
  float HitDistance = 0.0f;
  zv::Vec3 pointShoot{0.0f};

  static int ignoreWalkThru;
  static int carhits;

  bool tagCheck(const std::string& tag) const;
  bool tagDestroyerCheck(const std::string& tag) const;
  bool hitedCheck(zv::Collider& collider);

  void awake() override;
  void start() override;
  void fixedUpdate() override;
  void update() override;
  void onTriggerEnter(zv::Collider& other) override;

  int hitCount() const { return hitcount; }
  bool finished() const { return destroyed; }
  float flightRayLength() const;

 private:
  bool hitPass(bool first);
  void firstLookAhead();
  void flightLookAhead();
  void predictTrajectory();
  bool reportTargetAhead(const zv::Vec3& origin, const zv::Vec3& dir, float length, bool once);
  bool ownCollider(const zv::Collider& c) const;
  void removeSelf(float delay);

  bool hited = false;
  bool firsthited = false;
  bool destroyed = false;
  zv::Ref<zv::ActionCamera> actionPreset;
  zv::Ref<ShotTracer> tracer_;
  zv::Ref<HitFeedback> feedback_;
  zv::Vec3 initialPosition{0.0f};
  zv::Vec3 initialVelocity{0.0f};
  zv::Vec3 initialDirection{0.0f, 0.0f, 1.0f};
  std::vector<zv::Ref<zv::Collider>> hittedList;
  zv::Ref<zv::GameObject> targetLocked;
  zv::Vec3 targetLockedOffset{0.0f};
  zv::Ref<zv::Rigidbody> rigidBodyComp;
  float runningmMagnitude = 0.2f;
  zv::Vec3 latestPosition{0.0f};
  int hitcount = 0;
  bool targetdetected = false;
  std::vector<zv::RaycastHit> hits_;  // reused by every cast
};
