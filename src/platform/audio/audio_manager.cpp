/*
 * Plays one looping music track through the source on its own object, and keeps a second, detached
 * voice for the track that is fading out. playMusic sets up the two fades; update moves them on by
 * unscaled time. The incoming gain reaches its voice through the source's fade_, which the device
 * reads in syncVoices, while the outgoing voice no longer belongs to the source and gets its gain
 * straight from update. awake must run before any music can play, as it finds or adds the source.
 */
#include "platform/audio/audio_manager.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/engine.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/named_clips.hpp"
#include "platform/object/register.hpp"

namespace zv {

ZV_REGISTER_AS(zv::AudioManager, "AudioManager") {
  b.op("PlayMusic", &AudioManager::PlayMusic);
  b.op("StopMusic", &AudioManager::StopMusic);
  b.op("SetMusicVolume", &AudioManager::SetMusicVolume);
  b.op("SetSfxVolume", &AudioManager::SetSfxVolume);
  b.op("SetMusicMute", &AudioManager::SetMusicMute);
  b.op("SetSfxMute", &AudioManager::SetSfxMute);
  b.op("ToggleMusic", &AudioManager::ToggleMusic);
  b.op("ToggleSfx", &AudioManager::ToggleSfx);
  b.op("SaveSettings", &AudioManager::saveSettings);
  b.field("musicVolume", &AudioManager::musicVolume);
  b.field("sfxVolume", &AudioManager::sfxVolume);
  b.field("musicMute", &AudioManager::musicMute);
  b.field("sfxMute", &AudioManager::sfxMute);
  b.field("fadeSeconds", &AudioManager::fadeSeconds);
  b.field("startMusic", &AudioManager::startMusic);
}

namespace {

// A stored volume that is not a number in [0, 1] (a hand-edited or damaged
// store) falls back to full volume rather than to silence or an overload.
float storedVolume(const Prefs& prefs, const char* key) {
  const float v = prefs.getFloat(key, 1.0f);
  if (!std::isfinite(v)) return 1.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

float sanitizedVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// Progress per second: a fade of 2 s gives 0.5. Zero means no fade, and playMusic then switches at
// once.
float rateFor(float fade) { return fade > 0.0f ? 1.0f / fade : 0.0f; }

// Equal-power curves: a crossfade keeps the loudness steady through the middle.
float fadeInGain(float t) { return std::sin(std::clamp(t, 0.0f, 1.0f) * std::numbers::pi_v<float> * 0.5f); }
// At t = 0.5 both curves give about 0.707, and the squares add up to 1.
float fadeOutGain(float t) { return std::cos(std::clamp(t, 0.0f, 1.0f) * std::numbers::pi_v<float> * 0.5f); }

}  // namespace

// Overwrites whatever the four fields held before waking. The buses do not change until applyBuses
// runs.
void AudioManager::loadSettings() {
  const Prefs& p = engine().prefs();
  musicVolume = storedVolume(p, kMusicVolumeKey);
  sfxVolume = storedVolume(p, kEffectsVolumeKey);
  musicMute = p.getInt(kMusicMuteKey, 0) != 0;
  sfxMute = p.getInt(kEffectsMuteKey, 0) != 0;
}

void AudioManager::saveSettings() {
  Prefs& p = engine().prefs();
  p.setFloat(kMusicVolumeKey, sanitizedVolume(musicVolume));
  p.setFloat(kEffectsVolumeKey, sanitizedVolume(sfxVolume));
  p.setInt(kMusicMuteKey, musicMute ? 1 : 0);
  p.setInt(kEffectsMuteKey, sfxMute ? 1 : 0);
}

void AudioManager::applyBuses() {
  AudioDevice& d = engine().service<AudioDevice>();
  d.bus(AudioBus::Music) = {sanitizedVolume(musicVolume), musicMute};
  d.bus(AudioBus::Effects) = {sanitizedVolume(sfxVolume), sfxMute};
}

void AudioManager::setMusicVolume(float v) { musicVolume = sanitizedVolume(v); applyBuses(); }
void AudioManager::setSfxVolume(float v) { sfxVolume = sanitizedVolume(v); applyBuses(); }
void AudioManager::setMusicMute(bool on) { musicMute = on; applyBuses(); }
void AudioManager::setSfxMute(bool on) { sfxMute = on; applyBuses(); }

void AudioManager::awake() {
  loadSettings();
  AudioSource* s = getComponent<AudioSource>();
  if (!s) s = &gameObject().addComponent<AudioSource>();
  s->bus = AudioBus::Music;
  s->loop = true;
  s->ignoreTimeScale = true;
  source_.reset(s);
  // audioFor also gives this scene the system that drives the device. Being on the manager list is
  // what gets the settings saved in beforeShutdown.
  audioFor(*this).addManager(*this);
  applyBuses();
}

void AudioManager::start() {
  if (!startMusic.empty() && !musicPlaying()) playMusic(clipByName(startMusic));
}

AudioSource* AudioManager::musicSource() const { return source_.get(); }

AudioClipRef AudioManager::currentMusic() const {
  AudioSource* s = source_.get();
  return s && s->isPlaying() ? s->clip : nullptr;
}

bool AudioManager::musicPlaying() const {
  AudioSource* s = source_.get();
  return s && s->isPlaying();
}

void AudioManager::playMusic(const AudioClipRef& track, float fade) {
  AudioSource* s = source_.get();
  if (!s) return;
  AudioDevice& d = engine().service<AudioDevice>();
  if (fade < 0.0f) fade = fadeSeconds;
  if (track && s->clip == track && s->isPlaying()) return;

  if (s->isPlaying()) {
    // The current track goes on, on its own voice, while it fades out; a
    // track that was already fading out is cut, as a third one arrives.
    d.mixer().stop(outgoing_);
    // The voice is taken out of the source before stop(), which would otherwise silence it along
    // with the one-shots.
    outgoing_ = s->voice_;
    s->voice_ = {};
    s->stop();
    // Starts the fade out from the level reached so far. A track a third of the way through its
    // fade in stands at 0.5 and fades from there, with no jump to full.
    outLevel_ = s->fade_;
    outProgress_ = 0.0f;
    outRate_ = rateFor(fade);
    if (outRate_ == 0.0f) {
      d.mixer().stop(outgoing_);
      outgoing_ = {};
    }
  }
  if (!track) return;
  s->clip = track;
  inRate_ = rateFor(fade);
  inProgress_ = inRate_ > 0.0f ? 0.0f : 1.0f;
  // Set before play(), which hands fade_ to the new voice at once; a stale value would be heard at
  // the start.
  s->fade_ = fadeInGain(inProgress_);
  s->play();
}

void AudioManager::stopMusic(float fade) { playMusic(nullptr, fade); }

void AudioManager::PlayMusic(std::string clipName) {
  // An unknown name leaves the current music alone; passing null on would fade it out.
  if (AudioClipRef c = clipByName(clipName)) playMusic(c);
}

void AudioManager::update() {
  applyBuses();
  AudioSource* s = source_.get();
  const float dt = engine().time().unscaledDeltaTime();
  if (s && inProgress_ < 1.0f) {
    inProgress_ = std::min(1.0f, inProgress_ + inRate_ * dt);
    s->fade_ = fadeInGain(inProgress_);
  }
  if (outgoing_) {
    Mixer& m = engine().service<AudioDevice>().mixer();
    outProgress_ = std::min(1.0f, outProgress_ + outRate_ * dt);
    VoiceSettings* v = m.settings(outgoing_);
    if (!v || outProgress_ >= 1.0f) {
      m.stop(outgoing_);
      outgoing_ = {};
    } else {
      // syncVoices no longer reaches this voice, so the source's mute and volume are applied by
      // hand. With volume 0.2 and outLevel_ 1, the gain halfway through is about 0.14.
      const float level = s ? (s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f)) : 1.0f;
      v->gain = level * outLevel_ * fadeOutGain(outProgress_);
      v->paused = false;
    }
  }
}

void AudioManager::onDestroy() {
  saveSettings();
  if (AudioDevice* d = engine().findService<AudioDevice>()) {
    // No source holds this voice any more, so it has to be stopped here.
    d->mixer().stop(outgoing_);
    d->removeManager(*this);
  }
  outgoing_ = {};
}

void AudioManager::onApplicationPause(bool paused) {
  // A phone may end a paused app without another word.
  if (paused) saveSettings();
}

}  // namespace zv
