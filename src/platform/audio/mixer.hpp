// The software mixer: many voices, each a clip playing at a gain, pan and
// pitch (linear-interpolated resampling), looping or not, pausable, routed
// through one of two buses. Time only moves when the owner advances it by a
// whole number of output frames, so the silent device and a real one keep the
// same timing: a voice ends after (clip length / pitch) seconds of advances.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace zv {

enum class AudioBus { Effects = 0, Music = 1 };

// Volume and mute of one bus; a muted bus keeps its voices running, silently.
struct BusState {
  float volume = 1.0f;  // linear, clamped to [0, 1] when mixed
  bool mute = false;
  float gain() const;
};

// Handle of a voice: index + generation. Zero generation = no voice; a handle
// whose voice ended reads as not playing and is never reused for another one.
struct VoiceId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const VoiceId&) const = default;
};

struct VoiceSettings {
  float gain = 1.0f;    // linear, before the bus
  float pan = 0.0f;     // -1 left .. +1 right (equal power)
  float pitch = 1.0f;   // playback rate; clamped to [0, 3]; 0 holds the voice in place
  bool loop = false;
  bool paused = false;  // holds position and plays silence; still counts as playing
  // Holds (silently) while game time stands still (time scale 0).
  bool followsTimeScale = true;
  AudioBus bus = AudioBus::Effects;
};

class Mixer {
 public:
  static constexpr int kChannels = 2;        // output is interleaved stereo
  static constexpr int kMaxVoices = 256;     // beyond this the oldest one-off effect is cut

  explicit Mixer(int outputRate = 48000);

  int outputRate() const { return outputRate_; }

  // Starts `clip` (null or empty: no voice) `startSeconds` into it.
  VoiceId play(AudioClipRef clip, const VoiceSettings& settings, double startSeconds = 0.0);
  // True from play until the clip ends (never, when looping) or stop.
  bool playing(VoiceId id) const;
  void stop(VoiceId id);
  void stopAll();
  // Live settings of a playing voice; null once it is gone.
  VoiceSettings* settings(VoiceId id);
  const VoiceSettings* settings(VoiceId id) const;
  const AudioClip* clip(VoiceId id) const;
  // Seconds into the clip (at pitch 1); 0 for a voice that is gone.
  double position(VoiceId id) const;
  void setPosition(VoiceId id, double seconds);
  int voiceCount() const { return live_; }

  BusState& bus(AudioBus b) { return buses_[static_cast<int>(b)]; }
  const BusState& bus(AudioBus b) const { return buses_[static_cast<int>(b)]; }

  // Moves every voice on by `frames` output frames and, when `out` is not
  // null, writes their mix there (frames * kChannels floats, overwritten,
  // clamped to [-1, 1]). `frozen`: game time stands still this stretch.
  void advance(int frames, bool frozen, float* out);

 private:
  struct Voice {
    AudioClipRef clip;
    VoiceSettings settings;
    double position = 0.0;  // in clip frames
    float lastLeft = -1.0f, lastRight = -1.0f;  // gains at the end of the last block; <0: none yet
    uint32_t generation = 0;
    uint64_t serial = 0;  // start order, for cutting the oldest
    bool live = false;
  };
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  void release(Voice& v);
  void mixVoice(Voice& v, int frames, float* out);
  void skipVoice(Voice& v, int frames);

  int outputRate_;
  std::vector<Voice> voices_;
  std::vector<uint32_t> free_;
  BusState buses_[2];
  int live_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace zv
