// The engine-wide sound output: one mixer, the two buses, and either an SDL
// audio device (window runs) or a silent device with the same timing
// (headless, or when no sound device opens; a warning says so).
//
// Timing. After every frame's steps the mixer moves on by that frame's real
// time (the fixed frame time headless), in whole output frames. So a clip of
// L seconds at pitch p is playing for L / p seconds of frames, with or without
// a sound card. While the time scale is 0 the sources that follow game time
// hold where they are and are silent; the music bus and sources marked
// `ignoreTimeScale` play on (menus, result jingles, button clicks over a
// frozen game).
#pragma once

#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/object/ref.hpp"
#include "platform/object/scene_system.hpp"

namespace zv {

class AudioSource;
class AudioManager;
class AudioListener;

class AudioDevice : public EngineService {
 public:
  static constexpr int kOutputRate = 48000;  // Hz

  explicit AudioDevice(Engine& engine);
  ~AudioDevice() override;

  // True when an SDL device is open and hears the mix.
  bool hasOutput() const { return sdlDevice_ != 0; }
  Mixer& mixer() { return mixer_; }
  BusState& bus(AudioBus b) { return mixer_.bus(b); }
  Engine& engine() const { return engine_; }

  // Once per frame (the scene's AudioSystem calls it after the frame steps; a
  // second call in the same frame does nothing): every enabled source brings
  // its settings to its voices, then the mix moves on by the frame's real time.
  void frame();
  // Moves the mix on by `seconds` now, outside the frame (tools, tests).
  void advanceSeconds(double seconds, bool frozen = false);

  // Recording fake: while capturing, every advance is also mixed into a
  // buffer (interleaved stereo at kOutputRate), window or not.
  void startCapture();
  std::vector<float> takeCapture();
  bool capturing() const { return capturing_; }

  // Engine end: the music manager stores its settings before the store's last save.
  void beforeShutdown() override;

  // Sources and managers sign in while enabled.
  void addSource(AudioSource& s);
  void removeSource(AudioSource& s);
  void addManager(AudioManager& m);
  void removeManager(AudioManager& m);
  void addListener(AudioListener& l);
  void removeListener(AudioListener& l);
  // The first enabled listener of `world`, or null.
  AudioListener* listenerIn(const World& world) const;

 private:
  void openOutput();
  void mix(int frames, bool frozen);

  Engine& engine_;
  Mixer mixer_{kOutputRate};
  unsigned sdlDevice_ = 0;
  int deviceFrames_ = 0;  // SDL buffer size in frames
  bool ownsSdlAudio_ = false;
  long lastFrame_ = -1;
  double sampleClock_ = 0.0;  // fractional output frames not yet advanced
  bool capturing_ = false;
  std::vector<float> capture_;
  std::vector<float> scratch_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioSource>> live_;  // frame(): the sources as they stood before their after-steps
  std::vector<Ref<AudioManager>> managers_;
  std::vector<Ref<AudioListener>> listeners_;
};

// Drives the engine-wide device from the current scene's frame; made by the
// first source or manager that wakes in a scene (and by survivors of a load).
class AudioSystem : public SceneSystem {
 public:
  explicit AudioSystem(World& world);
  void lateUpdate(float dt) override;
  int order() const override { return 100; }  // after agents and animation

 private:
  World& world_;
};

// Makes sure the scene of `c` drives the audio device; returns the device.
AudioDevice& audioFor(const class Component& c);

}  // namespace zv
