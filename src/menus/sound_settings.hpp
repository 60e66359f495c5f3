// The sound part of the music settings panel: the music and effects volume
// sliders and their mute switches, shown from the audio manager's stored
// settings and handed back to it as the player moves them.
#pragma once

#include "platform/object/component.hpp"

namespace zv {
class AudioManager;
class Slider;
class Toggle;
}  // namespace zv

class SoundSettings : public zv::Component {
  ZV_COMPONENT(SoundSettings)
 public:
  zv::Ref<zv::AudioManager> audio;  // empty: the scene's "AudioManager"
  zv::Ref<zv::Slider> musicvolume, sfxvolume;
  zv::Ref<zv::Toggle> musicmute, sfxmute;  // on = muted

  void start() override;

 private:
  zv::AudioManager* manager();
};
