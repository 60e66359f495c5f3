// A character's hit points. When they run out the body gives way to a
// ragdoll that takes its pose, and the kill is paid into the score.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"

class DamageManager : public zv::Component {
  ZV_COMPONENT(DamageManager)
 public:
  std::vector<zv::PrefabRef> deadbody;  // ragdoll per body-part code
  std::vector<zv::AudioClipRef> hitsound;
  int hp = 100;
  static int Score;  // the score value of one kill

  // `velosity` is the push of the shot; the ragdoll does not take it.
  void ApplyDamage(int damage, zv::Vec3 velosity, float distance, int suffix);

  float lastDistance() const { return distancedamage; }
  bool dead() const { return hp < 1; }

 private:
  float distancedamage = 0.0f;
};
