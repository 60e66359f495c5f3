// The hit components: what a collider does when a bullet's ray hits it.
// The base plays the impact sound and effect; `Hit_Body` (a body part) also
// damages its character, counts a gunman shot and then turns its collider
// off; `Hit_Head` deals three times the damage and stays live; `Hit_Normal`
// is a surface that only shows the impact.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"
#include "platform/object/ref.hpp"
#include "platform/physics/physics_types.hpp"

class AS_Bullet;
class DamageManager;

class HitBase : public zv::Component {
  ZV_COMPONENT(HitBase)
 public:
  zv::PrefabRef ParticleHit;   // the impact effect the bullet places at the hit point
  zv::PrefabRef ParticleFlow;  // an effect that rides on with the bullet after the hit
  float ParticleLifeTime = 3.0f;
  float ParticleParticleFlowLifeTime = 2.0f;
  zv::Ref<zv::GameObject> RootObject;  // the character's root
  zv::PrefabRef DecayFX;
  float DecayDuration = 3.0f;
  std::vector<zv::AudioClipRef> Sounds;

  // Called by the bullet for every ray hit on this object's collider.
  virtual void OnHit(const zv::RaycastHit& hit, AS_Bullet& bullet);

 protected:
  // Steps shared by every kind: a hit sound at the point and the decay effect.
  void hitSound(const zv::RaycastHit& hit);
  void baseHit(const zv::RaycastHit& hit, AS_Bullet& bullet);
};

// The part of a character a bullet can damage.
class HitDamage : public HitBase {
  ZV_COMPONENT(HitDamage)
 public:
  int Suffix = 0;            // which ragdoll; 2 pays five times the score value
  float DamageMult = 1.0f;
  zv::Ref<DamageManager> damageManage;  // empty: the one on RootObject

  void start() override;

 protected:
  void damage(const zv::RaycastHit& hit, AS_Bullet& bullet);
};

class Hit_Body : public HitDamage {
  ZV_COMPONENT(Hit_Body)
 public:
  void OnHit(const zv::RaycastHit& hit, AS_Bullet& bullet) override;
};

class Hit_Head : public HitDamage {
  ZV_COMPONENT(Hit_Head)
 public:
  Hit_Head() {
    Suffix = 2;
    DamageMult = 3.0f;
  }
  void OnHit(const zv::RaycastHit& hit, AS_Bullet& bullet) override;
};

class Hit_Normal : public HitBase {
  ZV_COMPONENT(Hit_Normal)
 public:
  void OnHit(const zv::RaycastHit& hit, AS_Bullet& bullet) override;
};
