/*
 * Wires four widgets to the audio manager: each is first set to the manager's current value
 * without notifying, then given a listener that passes changes straight to the matching setter. A
 * widget the scene lacks is skipped.
 */
#include "menus/sound_settings.hpp"

#include "core/game_keys.hpp"
#include "platform/audio/audio_manager.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/toggle.hpp"

// A handle that is already set wins; otherwise the object is looked up by name and the result kept
// for later calls. When neither gives a manager this returns null, and start leaves the widgets as
// they are, without listeners.
zv::AudioManager* SoundSettings::manager() {
  if (!audio)
    if (zv::GameObject* g = world().findAny(names::AudioManager)) audio = g->getComponent<zv::AudioManager>();
  return audio.get();
}

void SoundSettings::start() {
  zv::AudioManager* am = manager();
  if (!am) return;
  // The listeners keep a handle to the manager, never a bare pointer.
  zv::Ref<zv::AudioManager> ref = am;
  if (zv::Slider* s = musicvolume.get()) {
    s->setValueWithoutNotify(am->musicVolume);
    s->addListener([ref](float v) { if (auto* m = ref.get()) m->setMusicVolume(v); });
  }
  if (zv::Slider* s = sfxvolume.get()) {
    s->setValueWithoutNotify(am->sfxVolume);
    s->addListener([ref](float v) { if (auto* m = ref.get()) m->setSfxVolume(v); });
  }
  if (zv::Toggle* t = musicmute.get()) {
    t->setIsOnWithoutNotify(am->musicMute);
    t->addListener([ref](bool on) { if (auto* m = ref.get()) m->setMusicMute(on); });
  }
  if (zv::Toggle* t = sfxmute.get()) {
    t->setIsOnWithoutNotify(am->sfxMute);
    t->addListener([ref](bool on) { if (auto* m = ref.get()) m->setSfxMute(on); });
  }
}

ZV_REGISTER(SoundSettings) {}
