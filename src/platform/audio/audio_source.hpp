// Sound sources on scene objects, the listener they are heard from, and the
// one-shot at a point.
//
// An AudioSource plays its `clip` (play/stop/pause/unPause) and any number of
// one-shots over it (playOneShot). isPlaying() is true while the clip or any
// of its one-shots still sounds: for (clip length / pitch) seconds of frames,
// forever when looping; not while paused (the time a pause lasts does not
// count). Disabling the source or its
// object stops it, as does destroying it. `volume`, `pitch`, `mute` and the
// rest may be written at any time; the device reads them once per frame.
//
// Time scale: a source follows game time unless `ignoreTimeScale` is set or it
// is on the music bus; at time scale 0 such a source holds, silent, and goes on
// when the game does. Give interface sounds that play over a frozen game
// (button clicks, result jingles) `ignoreTimeScale = true`.
#pragma once

#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/math/math.hpp"
#include "platform/object/component.hpp"

namespace zv {

class AudioManager;
class GameObject;
class World;

// The ear: spatial sources are heard from the first enabled listener of the
// scene (usually on the main camera). Without one, every source is flat.
class AudioListener : public Component {
  ZV_COMPONENT(AudioListener)
 public:
  static AudioListener* current(const World& world);
  void onEnable() override;
  void onDisable() override;
};

class AudioSource : public Component {
  ZV_COMPONENT(AudioSource)
 public:
  AudioClipRef clip;
  float volume = 1.0f;        // linear, [0, 1]
  float pitch = 1.0f;         // playback rate, [0, 3]; also shortens the clip: length / pitch
  bool loop = false;
  bool playOnAwake = false;   // plays `clip` each time the source is enabled
  bool mute = false;          // silent, but time runs on
  float spatialBlend = 0.0f;  // 0 flat .. 1 fully placed: distance fade and left/right pan
  float minDistance = 1.0f;   // world units; full volume up to here
  float maxDistance = 500.0f; // world units; the fade (min / distance) stops falling here
  bool ignoreTimeScale = false;
  AudioBus bus = AudioBus::Effects;

  // Starts `clip` from the beginning (again, if it was playing); only on an
  // enabled source of an active object.
  void play();
  // Plays `clip` once over whatever the source plays, scaled by `volumeScale`;
  // stop() cuts it too, play() does not.
  void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
  void stop();
  void pause();
  void unPause();
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into `clip` (at pitch 1); setting it jumps there.
  float time() const;
  void setTime(float seconds);

  // The clip of that name (see named_clips.hpp); false if there is none.
  bool setClip(std::string_view clipName);

  // Script access.
  void Play() { play(); }
  void Stop() { stop(); }
  void Pause() { pause(); }
  void UnPause() { unPause(); }
  void PlayClip(std::string name) { if (setClip(name)) play(); }
  void SetClip(std::string name) { setClip(name); }

  void onEnable() override;
  void update() override;
  void onDisable() override;
  void onDestroy() override;

  // The device's side: brings the settings to the voices (once per frame).
  void syncVoices(const AudioListener* listener);
  void afterAdvance();

 private:
  friend class AudioManager;
  friend GameObject* playClipAtPoint(World& world, const AudioClipRef& clip, const Vec3& position,
                                     float volume);
  VoiceSettings settingsFor(float gainScale, const AudioListener* listener) const;
  class AudioDevice* device() const;
  void pruneOneShots();

  VoiceId voice_;
  struct OneShot { VoiceId id; float scale; };
  std::vector<OneShot> oneShots_;
  bool paused_ = false;
  float fade_ = 1.0f;             // the music manager's fades
  bool destroyWhenDone_ = false;  // temporary one-shot objects
  bool started_ = false;          // played once since made (for the temporary ones)
  const World* drivenWorld_ = nullptr;
};

// Plays `clip` once at `position` from a temporary object (named
// "ClipAtPoint", fully placed) that is destroyed at the end of the frame in
// which the clip ends. Null clip: nothing is made, null is returned.
GameObject* playClipAtPoint(World& world, const AudioClipRef& clip, const Vec3& position,
                            float volume = 1.0f);
GameObject* playClipAtPoint(const AudioClipRef& clip, const Vec3& position, float volume = 1.0f);

}  // namespace zv
