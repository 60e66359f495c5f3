// The music manager: plays the background music with fades (a crossfade when
// the track changes) and owns the player's sound settings, kept in the
// preference store under "BGMVol", "SFXVol" (float, default 1) and "BGMMute",
// "SFXMute" (int, 1 = muted, default 0). They are read when the manager wakes
// and written when it is destroyed, when the app goes to the background and
// when the engine shuts down.
//
// The manager plays through the AudioSource on its own object (added when
// missing, put on the music bus, looping, deaf to the time scale); that
// source's `volume` is the music level the game may turn down for a scene
// (a quieter scene's 0.2, say) without touching the player's stored settings,
// and it scales a fading-out track as well. Music volume and mute act on the music bus,
// the sound-effect ones on the effects bus, for every source of the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/object/component.hpp"

namespace zv {

class AudioSource;

class AudioManager : public Component {
  ZV_COMPONENT(AudioManager)
 public:
  static constexpr const char* kMusicVolumeKey = "BGMVol";
  static constexpr const char* kEffectsVolumeKey = "SFXVol";
  static constexpr const char* kMusicMuteKey = "BGMMute";
  static constexpr const char* kEffectsMuteKey = "SFXMute";

  // Settings (read from the store when the manager wakes); direct writes are
  // applied to the buses every frame, the setters at once. Volumes in [0, 1].
  float musicVolume = 1.0f;
  float sfxVolume = 1.0f;
  bool musicMute = false;
  bool sfxMute = false;
  float fadeSeconds = 1.0f;  // default fade / crossfade time, real seconds
  std::string startMusic;    // clip by name played at start ("" none)

  void setMusicVolume(float v);
  void setSfxVolume(float v);
  void setMusicMute(bool on);
  void setSfxMute(bool on);

  // Fades the current track out and `track` in over `fade` seconds (< 0: the
  // default); the same track already playing is left alone; null fades out.
  void playMusic(const AudioClipRef& track, float fade = -1.0f);
  void stopMusic(float fade = -1.0f);
  AudioClipRef currentMusic() const;
  bool musicPlaying() const;
  AudioSource* musicSource() const;

  // Writes the four keys into the store (not saved to disk by itself).
  void saveSettings();

  // Script and button access.
  void PlayMusic(std::string clipName);
  void StopMusic() { stopMusic(); }
  void SetMusicVolume(float v) { setMusicVolume(v); }
  void SetSfxVolume(float v) { setSfxVolume(v); }
  void SetMusicMute(bool on) { setMusicMute(on); }
  void SetSfxMute(bool on) { setSfxMute(on); }
  void ToggleMusic() { setMusicMute(!musicMute); }
  void ToggleSfx() { setSfxMute(!sfxMute); }

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  void onApplicationPause(bool paused) override;

 private:
  void loadSettings();
  void applyBuses();

  Ref<AudioSource> source_;
  // The track fading out during a crossfade plays on a voice of its own.
  VoiceId outgoing_;
  float outLevel_ = 0.0f;     // its fade level when it began to go
  float outProgress_ = 1.0f;  // 0 .. 1 through its fade out
  float outRate_ = 0.0f;      // progress per real second
  float inProgress_ = 1.0f;   // 0 .. 1 through the current track's fade in
  float inRate_ = 0.0f;
};

}  // namespace zv
