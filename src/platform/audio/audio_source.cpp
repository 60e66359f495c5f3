/*
 * Turns the fields of a scene object's source into settings for mixer voices, one for the clip and
 * one for each one-shot. play and playOneShot start voices from the fields as they stand; from
 * then on the device calls syncVoices before each frame's mix to write the fields again, and
 * afterAdvance behind it, where finished temporary objects are destroyed. Voices are held by id
 * and looked up at each use, so one that has ended is simply not found. Starting a sound goes
 * through audioFor, which makes sure the scene drives the device.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/named_clips.hpp"
#include "platform/object/register.hpp"

namespace zv {

ZV_REGISTER_AS(zv::AudioListener, "AudioListener") {}

ZV_REGISTER_AS(zv::AudioSource, "AudioSource") {
  b.op("Play", &AudioSource::Play);
  b.op("Stop", &AudioSource::Stop);
  b.op("Pause", &AudioSource::Pause);
  b.op("UnPause", &AudioSource::UnPause);
  b.op("PlayClip", &AudioSource::PlayClip);
  b.op("SetClip", &AudioSource::SetClip);
  b.getter("isPlaying", &AudioSource::isPlaying);
  b.field("volume", &AudioSource::volume);
  b.field("pitch", &AudioSource::pitch);
  b.field("loop", &AudioSource::loop);
  b.field("playOnAwake", &AudioSource::playOnAwake);
  b.field("mute", &AudioSource::mute);
  b.field("spatialBlend", &AudioSource::spatialBlend);
  b.field("minDistance", &AudioSource::minDistance);
  b.field("maxDistance", &AudioSource::maxDistance);
  b.field("ignoreTimeScale", &AudioSource::ignoreTimeScale);
  b.field("bus", &AudioSource::bus);
}

// ---- listener ---------------------------------------------------------------

AudioListener* AudioListener::current(const World& world) {
  AudioDevice* d = world.engine().findService<AudioDevice>();
  return d ? d->listenerIn(world) : nullptr;
}

// Enabling puts the listener at the end of the device's list, and the first enabled one of the
// world is used. With two enabled, the one enabled earlier is the ear.
void AudioListener::onEnable() { engine().service<AudioDevice>().addListener(*this); }

void AudioListener::onDisable() {
  if (AudioDevice* d = engine().findService<AudioDevice>()) d->removeListener(*this);
}

// ---- source -----------------------------------------------------------------

AudioDevice* AudioSource::device() const { return engine().findService<AudioDevice>(); }

VoiceSettings AudioSource::settingsFor(float gainScale, const AudioListener* listener) const {
  VoiceSettings s;
  // gainScale is the music fade for the clip's voice and the volume scale for a one-shot. It is
  // not clamped, so a one-shot scaled by 2 at volume 0.5 plays at 1.
  s.gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * gainScale;
  s.pitch = pitch;
  // One-shots have to end. play and syncVoices set loop again for the clip's own voice.
  s.loop = false;
  s.paused = paused_;
  s.bus = bus;
  s.followsTimeScale = !(ignoreTimeScale || bus == AudioBus::Music);
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  if (listener && blend > 0.0f) {
    const Vec3 ear = listener->transform().position();
    const Vec3 offset = transform().position() - ear;
    const float distance = glm::length(offset);
    // The small floor avoids dividing zero by zero when minDistance and the distance are both 0.
    // Below, the upper bound is raised to at least this value, since std::clamp needs its bounds
    // in order.
    const float nearest = std::max(minDistance, 1e-3f);
    const float fade = nearest / std::clamp(distance, nearest, std::max(nearest, maxDistance));
    // With minDistance 1 and a distance of 4, fade is 0.25; a blend of 0.5 then scales the gain by
    // 0.625, halfway between flat and fully placed.
    s.gain *= 1.0f + (fade - 1.0f) * blend;
    // Right on top of the listener there is no direction to pan to, and the division would blow
    // up.
    if (distance > 1e-4f) s.pan = glm::dot(offset / distance, listener->transform().right()) * blend;
  }
  return s;
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) return;
  AudioDevice& d = audioFor(*this);
  d.addSource(*this);
  drivenWorld_ = &world();
  d.mixer().stop(voice_);
  // Also lets paused one-shots go on, once the next syncVoices writes the flag to their voices.
  paused_ = false;
  VoiceSettings s = settingsFor(fade_, d.listenerIn(world()));
  s.loop = loop;
  voice_ = d.mixer().play(clip, s);
  if (voice_) started_ = true;
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!isActiveAndEnabled() || !oneShot) return;
  AudioDevice& d = audioFor(*this);
  d.addSource(*this);
  drivenWorld_ = &world();
  pruneOneShots();
  const float scale = std::max(0.0f, volumeScale);
  // On a paused source the one-shot starts paused too, and waits for unPause or play.
  VoiceId id = d.mixer().play(oneShot, settingsFor(scale, d.listenerIn(world())));
  if (id) {
    // The scale is kept because syncVoices works out the gain afresh from the source's volume
    // every frame.
    oneShots_.push_back({id, scale});
    started_ = true;
  }
}

void AudioSource::stop() {
  paused_ = false;
  AudioDevice* d = device();
  if (!d) return;
  d->mixer().stop(voice_);
  for (auto& o : oneShots_) d->mixer().stop(o.id);
  voice_ = {};
  oneShots_.clear();
}

void AudioSource::pause() {
  // The flag must be kept as well as written to the voices, as syncVoices rebuilds their settings
  // from it.
  paused_ = true;
  if (AudioDevice* d = device()) {
    if (VoiceSettings* s = d->mixer().settings(voice_)) s->paused = true;
    for (auto& o : oneShots_)
      if (VoiceSettings* s = d->mixer().settings(o.id)) s->paused = true;
  }
}

void AudioSource::unPause() {
  paused_ = false;
  if (AudioDevice* d = device()) {
    if (VoiceSettings* s = d->mixer().settings(voice_)) s->paused = false;
    for (auto& o : oneShots_)
      if (VoiceSettings* s = d->mixer().settings(o.id)) s->paused = false;
  }
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  const AudioDevice* d = device();
  if (!d) return false;
  const Mixer& m = const_cast<AudioDevice*>(d)->mixer();
  if (m.playing(voice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& o) { return m.playing(o.id); });
}

float AudioSource::time() const {
  const AudioDevice* d = device();
  return d ? static_cast<float>(const_cast<AudioDevice*>(d)->mixer().position(voice_)) : 0.0f;
}

void AudioSource::setTime(float seconds) {
  if (AudioDevice* d = device()) d->mixer().setPosition(voice_, seconds);
}

bool AudioSource::setClip(std::string_view clipName) {
  AudioClipRef c = clipByName(clipName);
  if (!c) return false;
  // A voice already sounding is not touched; the new clip is heard from the next play().
  clip = std::move(c);
  return true;
}

void AudioSource::pruneOneShots() {
  AudioDevice* d = device();
  if (!d) {
    oneShots_.clear();
    return;
  }
  std::erase_if(oneShots_, [&](const OneShot& o) { return !d->mixer().playing(o.id); });
}

void AudioSource::syncVoices(const AudioListener* listener) {
  AudioDevice* d = device();
  if (!d) return;
  pruneOneShots();
  if (VoiceSettings* s = d->mixer().settings(voice_)) {
    *s = settingsFor(fade_, listener);
    s->loop = loop;
  }
  for (auto& o : oneShots_)
    if (VoiceSettings* s = d->mixer().settings(o.id)) *s = settingsFor(o.scale, listener);
}

void AudioSource::afterAdvance() {
  // started_ keeps an object that has not played yet from being destroyed, and paused_ is tested
  // because isPlaying() is false during a pause too.
  if (destroyWhenDone_ && started_ && !paused_ && !isPlaying() && !gameObject().destroyed())
    world().destroy(gameObject());
}

void AudioSource::onEnable() {
  AudioDevice& d = audioFor(*this);
  d.addSource(*this);
  drivenWorld_ = &world();
  // Where it can be heard, a clip made from a recipe is worked out now, so
  // its first play does not hold up a frame; headless it never is.
  if (clip && (d.hasOutput() || d.capturing())) clip->samples();
  if (playOnAwake && clip) play();
}

void AudioSource::update() {
  // Survivors of a scene load wake in a new scene, which must drive the device too.
  if (drivenWorld_ != &world()) {
    audioFor(*this);
    drivenWorld_ = &world();
  }
}

void AudioSource::onDisable() {
  stop();
  if (AudioDevice* d = device()) d->removeSource(*this);
}

// Repeating the work of onDisable does no harm: stop() has cleared the ids by then, and removing a
// source that is not listed changes nothing.
void AudioSource::onDestroy() {
  stop();
  if (AudioDevice* d = device()) d->removeSource(*this);
}

// ---- one-shot at a point ----------------------------------------------------

GameObject* playClipAtPoint(World& world, const AudioClipRef& clip, const Vec3& position, float volume) {
  if (!clip) return nullptr;
  GameObject& g = world.create("ClipAtPoint");
  g.transform().setPosition(position);
  auto& s = g.addComponent<AudioSource>();
  s.clip = clip;
  s.volume = volume;
  s.spatialBlend = 1.0f;
  s.destroyWhenDone_ = true;
  // Comes after the fields are set, because the voice takes its first settings from them here.
  s.play();
  // Nothing to hear (an empty clip, or made inside a scene build that has not
  // woken yet): the object must not linger.
  if (!s.started_) world.destroy(g);
  return &g;
}

GameObject* playClipAtPoint(const AudioClipRef& clip, const Vec3& position, float volume) {
  return playClipAtPoint(currentWorld(), clip, position, volume);
}

}  // namespace zv
