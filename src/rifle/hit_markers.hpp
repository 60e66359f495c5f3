// Small pieces of the hit set: two markers and an animation-state hook that
// plays a sound where the player hears it.
#pragma once

#include <string>

#include "platform/physics/collider.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/object/component.hpp"

// Marks a head collider; no behaviour of its own.
class Headshot : public zv::Component {
  ZV_COMPONENT(Headshot)
};

// Marks a bullet. A contact with an "Enemy" is recognised and, for now,
// leads to nothing.
class Bullet : public zv::Component {
  ZV_COMPONENT(Bullet)
 public:
  void onTriggerEnter(zv::Collider& other) override;
};

// Plays its clip once at the main camera when its animation state is
// entered: the state's enter message is "OnStateEnter".
class PlaySoundScript : public zv::Component {
  ZV_COMPONENT(PlaySoundScript)
 public:
  zv::AudioClipRef soundClip;
  std::string state;  // the state it belongs to; empty: any state that sends the message

  void OnStateEnter(std::string stateName);
  int played() const { return played_; }

 private:
  int played_ = 0;
};
