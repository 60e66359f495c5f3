/*
 * Starts, stops and sets the volume of sound sources, doing nothing where the reference, pointer
 * or component is missing.
 */
#include "core/screen_helpers.hpp"

#include "platform/audio/audio_source.hpp"

void playSound(const zv::Ref<zv::AudioSource>& s) {
  if (zv::AudioSource* src = s.get()) src->play();
}

void stopSound(zv::AudioSource* s) {
  if (s) s->stop();
}

void setVolume(zv::GameObject& obj, float volume) {
  if (zv::AudioSource* src = obj.getComponent<zv::AudioSource>()) src->volume = volume;
}
