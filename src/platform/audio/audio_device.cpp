#include "platform/audio/audio_device.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"

namespace zv {

namespace {

constexpr int kChunkFrames = 4096;
// Frames queued ahead of the speaker: enough to ride out a slow frame, little
// enough that a shot is heard with its muzzle flash.
constexpr double kPrimeSeconds = 0.05;
// A run that steps faster than real time (scripts in a window) would pile up
// sound without end; past this much waiting, new sound is dropped.
constexpr double kMaxQueuedSeconds = 0.25;

template <class T>
void eraseRef(std::vector<Ref<T>>& list, const T* p) {
  std::erase_if(list, [p](const Ref<T>& r) { return !r || r.get() == p; });
}

}  // namespace

AudioDevice::AudioDevice(Engine& engine) : engine_(engine) {
  if (!engine_.headless()) openOutput();
}

AudioDevice::~AudioDevice() {
  // A window closed first may already have shut SDL down, device and all.
  if (!SDL_WasInit(SDL_INIT_AUDIO)) return;
  if (sdlDevice_) SDL_CloseAudioDevice(sdlDevice_);
  if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::openOutput() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine_.log().warning(std::string("No sound device (") + SDL_GetError() + "); the game plays silently.");
    return;
  }
  ownsSdlAudio_ = true;
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = 1024;
  want.callback = nullptr;  // the loop pushes each frame's sound; no audio thread of ours
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  sdlDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!sdlDevice_) {
    engine_.log().warning(std::string("No sound device (") + SDL_GetError() + "); the game plays silently.");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSdlAudio_ = false;
    return;
  }
  deviceFrames_ = have.samples;
  std::vector<float> silence(static_cast<size_t>(kPrimeSeconds * kOutputRate) * Mixer::kChannels, 0.0f);
  SDL_QueueAudio(sdlDevice_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
  SDL_PauseAudioDevice(sdlDevice_, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  engine_.log().info(std::string("Sound on (") + (driver ? driver : "?") + ", " +
                     std::to_string(kOutputRate) + " Hz).");
}

void AudioDevice::frame() {
  const long f = engine_.time().frameCount();
  if (f == lastFrame_) return;
  lastFrame_ = f;
  const AudioListener* listener = listenerIn(engine_.world());
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
  for (size_t i = 0; i < sources_.size(); ++i)
    if (AudioSource* s = sources_[i].get()) s->syncVoices(listener);
  advanceSeconds(engine_.time().unscaledDeltaTime(), engine_.time().timeScale() <= 0.0f);
  // Walked as they stand now: a finished temporary object is destroyed from
  // here. The copy's storage is kept from frame to frame.
  live_.assign(sources_.begin(), sources_.end());
  for (auto& r : live_)
    if (AudioSource* s = r.get()) s->afterAdvance();
  live_.clear();
}

void AudioDevice::advanceSeconds(double seconds, bool frozen) {
  if (!(seconds > 0.0)) return;
  sampleClock_ += seconds * kOutputRate;
  const double whole = std::floor(sampleClock_);
  sampleClock_ -= whole;
  double left = whole;
  while (left > 0.0) {
    const int n = static_cast<int>(std::min<double>(left, kChunkFrames));
    mix(n, frozen);
    left -= n;
  }
}

void AudioDevice::mix(int frames, bool frozen) {
  if (!sdlDevice_ && !capturing_) {
    mixer_.advance(frames, frozen, nullptr);
    return;
  }
  scratch_.resize(static_cast<size_t>(frames) * Mixer::kChannels);
  mixer_.advance(frames, frozen, scratch_.data());
  if (capturing_) capture_.insert(capture_.end(), scratch_.begin(), scratch_.end());
  if (sdlDevice_) {
    const Uint32 queued = SDL_GetQueuedAudioSize(sdlDevice_);
    const Uint32 maxQueued = static_cast<Uint32>(kMaxQueuedSeconds * kOutputRate) * Mixer::kChannels * sizeof(float);
    if (queued < maxQueued)
      SDL_QueueAudio(sdlDevice_, scratch_.data(), static_cast<Uint32>(scratch_.size() * sizeof(float)));
  }
}

void AudioDevice::startCapture() {
  capturing_ = true;
  capture_.clear();
}

std::vector<float> AudioDevice::takeCapture() {
  std::vector<float> out;
  out.swap(capture_);
  return out;
}

void AudioDevice::beforeShutdown() {
  auto managers = managers_;
  for (auto& m : managers)
    if (AudioManager* a = m.get()) a->saveSettings();
}

void AudioDevice::addSource(AudioSource& s) {
  eraseRef(sources_, &s);
  sources_.emplace_back(&s);
}
void AudioDevice::removeSource(AudioSource& s) { eraseRef(sources_, &s); }
void AudioDevice::addManager(AudioManager& m) {
  eraseRef(managers_, &m);
  managers_.emplace_back(&m);
}
void AudioDevice::removeManager(AudioManager& m) { eraseRef(managers_, &m); }
void AudioDevice::addListener(AudioListener& l) {
  eraseRef(listeners_, &l);
  listeners_.emplace_back(&l);
}
void AudioDevice::removeListener(AudioListener& l) { eraseRef(listeners_, &l); }

AudioListener* AudioDevice::listenerIn(const World& world) const {
  for (auto& r : listeners_)
    if (AudioListener* l = r.get())
      if (&l->world() == &world && l->isActiveAndEnabled()) return l;
  return nullptr;
}

AudioSystem::AudioSystem(World& world) : world_(world) {}

void AudioSystem::lateUpdate(float) {
  if (AudioDevice* d = world_.engine().findService<AudioDevice>()) d->frame();
}

AudioDevice& audioFor(const Component& c) {
  c.world().system<AudioSystem>();
  return c.engine().service<AudioDevice>();
}

}  // namespace zv
