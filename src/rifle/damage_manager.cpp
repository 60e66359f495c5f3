#include "rifle/damage_manager.hpp"

#include "platform/anim/anim_clip.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "rifle/score_manager.hpp"

int DamageManager::Score = 10;

// No one-argument "ApplyDamage" is registered on purpose: the bullet's damage
// message goes up the hit object's parents as well as the body part's direct
// call, and answering both would take the damage twice.
ZV_REGISTER(DamageManager) {
  b.field("hp", &DamageManager::hp);
  b.staticField("Score", &DamageManager::Score);
}

ZV_STATIC_RESET { DamageManager::Score = 10; }

void DamageManager::ApplyDamage(int damage, zv::Vec3 /*velosity*/, float distance, int suffix) {
  if (hp < 1) return;
  hp -= damage;
  distancedamage = distance;
  if (hp > 0) return;

  zv::GameObject& body = gameObject();
  if (suffix >= 0 && suffix < static_cast<int>(deadbody.size()) && deadbody[static_cast<size_t>(suffix)]) {
    zv::Transform& t = body.transform();
    if (zv::GameObject* rag = world().instantiate(deadbody[static_cast<size_t>(suffix)], t.position(), t.rotation())) {
      zv::copyPose(body, *rag);
      world().destroy(*rag, 5.0f);
    }
    world().destroy(body, 1.0f);
    body.setActive(false);
  }
  const int score = suffix == 2 ? Score * 5 : Score;
  if (ScoreManager* sm = world().findObjectOfType<ScoreManager>()) sm->AddScore(score, distance);
}
