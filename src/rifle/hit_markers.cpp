/*
 * Registers two marker components and a sound hook that, once the entered state passes its filter,
 * plays a clip at the main camera.
 */
#include "rifle/hit_markers.hpp"

#include "core/game_keys.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"

ZV_REGISTER(Headshot) {}
ZV_REGISTER(Bullet) {}
ZV_REGISTER(PlaySoundScript) {
  b.op("OnStateEnter", &PlaySoundScript::OnStateEnter);
  b.field("state", &PlaySoundScript::state);
}

void Bullet::onTriggerEnter(zv::Collider& other) {
  // What should follow a bullet touching an enemy is still open.
  if (other.gameObject().compareTag(tags::Enemy)) return;
}

void PlaySoundScript::OnStateEnter(std::string stateName) {
  if (!state.empty() && stateName != state) return;
  if (!soundClip) return;
  zv::Camera* cam = zv::Camera::main(world());
  // Without a main camera the clip sounds at this object's own position, so a scene still loading
  // its view is not silent.
  const zv::Vec3 at = cam ? cam->transform().position() : transform().position();
  zv::playClipAtPoint(world(), soundClip, at);
  ++played_;
}
