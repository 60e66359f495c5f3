/*
 * Turns a bullet's ray hit into damage, sound and a short-lived effect. Each OnHit override picks
 * its steps from the shared helpers, and those that deal damage do so before the sound and effect.
 * Damage goes to a DamageManager that is either assigned or found on the root object at start.
 * Sounds and effects are spawned as separate world objects with timed removal, so nothing has to
 * be cleaned up here.
 */
#include "rifle/hit_base.hpp"

#include <cmath>
#include <string>

#include "enemies/eney.hpp"
#include "platform/engine/engine.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/damage_manager.hpp"

ZV_REGISTER(HitBase) {
  b.field("ParticleLifeTime", &HitBase::ParticleLifeTime);
  b.field("ParticleParticleFlowLifeTime", &HitBase::ParticleParticleFlowLifeTime);
  b.field("RootObject", &HitBase::RootObject);
  b.field("DecayDuration", &HitBase::DecayDuration);
}

ZV_REGISTER(HitDamage) {
  b.base<HitBase>();
  b.field("Suffix", &HitDamage::Suffix);
  b.field("DamageMult", &HitDamage::DamageMult);
  b.field("damageManage", &HitDamage::damageManage);
}

ZV_REGISTER(Hit_Body) { b.base<HitDamage>(); }
ZV_REGISTER(Hit_Head) { b.base<HitDamage>(); }
ZV_REGISTER(Hit_Normal) { b.base<HitBase>(); }

void HitBase::OnHit(const zv::RaycastHit& hit, AS_Bullet& bullet) {
  hitSound(hit);
  baseHit(hit, bullet);
}

void HitBase::hitSound(const zv::RaycastHit& hit) {
  // An empty list would leave no valid index to pick, so it ends here; an empty entry in the list
  // likewise means silence.
  if (Sounds.empty()) return;
  const auto pick = static_cast<size_t>(zv::random().range(0, static_cast<int>(Sounds.size())));
  const zv::AudioClipRef& clip = Sounds[pick];
  if (!clip) return;
  zv::GameObject& g = world().create("SoundHit");
  g.transform().setPosition(hit.point);
  auto& src = g.addComponent<zv::AudioSource>();
  src.clip = clip;
  src.spatialBlend = 1.0f;
  src.play();
  world().destroy(g, 3.0f);
}

void HitBase::baseHit(const zv::RaycastHit& hit, AS_Bullet& bullet) {
  if (!DecayFX) return;
  // The effect faces along the bullet's flight, tipped downwards: a level forward of (0, 0, 1)
  // gives (0, -0.2, 1) before normalizing.
  const zv::Vec3 facing = bullet.transform().forward() - zv::vec3::up * 0.2f;
  if (zv::GameObject* fx = world().instantiate(DecayFX, hit.point, zv::lookRotation(zv::normalized(facing))))
    world().destroy(*fx, DecayDuration);
}

void HitDamage::start() {
  // A manager assigned beforehand is kept; the root is searched only when there is none.
  if (!damageManage)
    if (zv::GameObject* root = RootObject.get()) damageManage = root->getComponent<DamageManager>();
}

void HitDamage::damage(const zv::RaycastHit& hit, AS_Bullet& bullet) {
  const float distance = zv::distance(bullet.pointShoot, hit.point);
  if (DamageManager* dm = damageManage.get()) {
    // Fractions are dropped, not rounded: a multiplier of 1.5 on 25 damage deals 37.
    const int dealt = static_cast<int>(std::trunc(DamageMult * static_cast<float>(bullet.Damage)));
    const zv::Vec3 push = bullet.transform().forward() * static_cast<float>(bullet.HitForce);
    dm->ApplyDamage(dealt, push, distance, Suffix);
  }
}

void Hit_Body::OnHit(const zv::RaycastHit& hit, AS_Bullet& bullet) {
  damage(hit, bullet);
  hitSound(hit);
  baseHit(hit, bullet);
  // The count is shared through eney and rises for each body hit, even when no manager took the
  // damage.
  eney::shot += 1;
  zv::log().info(std::to_string(eney::shot));
  // A body part counts once: spent, it lets later bullets through.
  if (auto* c = getComponent<zv::Collider>()) c->setEnabled(false);
}

// Leaves both the shot count and the collider alone, so the same head can be hit again.
void Hit_Head::OnHit(const zv::RaycastHit& hit, AS_Bullet& bullet) {
  damage(hit, bullet);
  hitSound(hit);
  baseHit(hit, bullet);
}

void Hit_Normal::OnHit(const zv::RaycastHit& hit, AS_Bullet& bullet) {
  hitSound(hit);
  baseHit(hit, bullet);
}
