#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

constexpr float kMaxPitch = 3.0f;
// Steps that are not exact in binary add up a hair short of the clip's end;
// this much of a frame short counts as there.
constexpr double kEndSlack = 1e-6;

float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

float clampedPitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.0f, kMaxPitch) : 1.0f; }

// Full level in both ears at the centre; panning only takes away from the
// other side, so a flat sound is as loud as its clip.
void panGains(float gain, float pan, float& left, float& right) {
  pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  left = gain * std::min(1.0f, 1.0f - pan);
  right = gain * std::min(1.0f, 1.0f + pan);
}

// Hard clipping of a loud moment crackles; above 0.9 the peak bends smoothly
// towards 1 instead.
float limit(float x) {
  const float a = std::fabs(x);
  if (a <= 0.9f) return x;
  const float y = 0.9f + 0.1f * std::tanh((a - 0.9f) / 0.1f);
  return x < 0.0f ? -y : y;
}

}  // namespace

float BusState::gain() const { return mute ? 0.0f : clamp01(volume); }

Mixer::Mixer(int outputRate) : outputRate_(std::max(1, outputRate)) {}

Mixer::Voice* Mixer::find(VoiceId id) {
  if (!id || id.index >= voices_.size()) return nullptr;
  Voice& v = voices_[id.index];
  return v.live && v.generation == id.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
  return const_cast<Mixer*>(this)->find(id);
}

VoiceId Mixer::play(AudioClipRef clip, const VoiceSettings& settings, double startSeconds) {
  if (!clip || clip->frames() == 0) return {};
  if (live_ >= kMaxVoices) {
    // A full mixer gives up the oldest one-off effect; music and loops (the
    // crowd, the engine hum) would be missed far more than a shot long past.
    auto rank = [](const Voice& v) { return v.settings.loop || v.settings.bus == AudioBus::Music ? 1 : 0; };
    Voice* victim = nullptr;
    for (Voice& v : voices_)
      if (v.live && (!victim || rank(v) < rank(*victim) || (rank(v) == rank(*victim) && v.serial < victim->serial)))
        victim = &v;
    if (victim) release(*victim);
  }
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(voices_.size());
    voices_.emplace_back();
  }
  Voice& v = voices_[index];
  if (++v.generation == 0) v.generation = 1;
  v.clip = std::move(clip);
  v.settings = settings;
  v.lastLeft = v.lastRight = -1.0f;
  v.serial = ++serial_;
  v.live = true;
  ++live_;
  v.position = 0.0;
  setPosition({index, v.generation}, startSeconds);
  return {index, v.generation};
}

void Mixer::release(Voice& v) {
  if (!v.live) return;
  v.live = false;
  v.clip.reset();
  --live_;
  free_.push_back(static_cast<uint32_t>(&v - voices_.data()));
}

bool Mixer::playing(VoiceId id) const { return find(id) != nullptr; }

void Mixer::stop(VoiceId id) {
  if (Voice* v = find(id)) release(*v);
}

void Mixer::stopAll() {
  for (Voice& v : voices_) release(v);
}

VoiceSettings* Mixer::settings(VoiceId id) {
  Voice* v = find(id);
  return v ? &v->settings : nullptr;
}

const VoiceSettings* Mixer::settings(VoiceId id) const {
  const Voice* v = find(id);
  return v ? &v->settings : nullptr;
}

const AudioClip* Mixer::clip(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->clip.get() : nullptr;
}

double Mixer::position(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->position / v->clip->sampleRate() : 0.0;
}

void Mixer::setPosition(VoiceId id, double seconds) {
  Voice* v = find(id);
  if (!v) return;
  const double frames = v->clip->frames();
  double p = std::isfinite(seconds) ? std::max(0.0, seconds) * v->clip->sampleRate() : 0.0;
  if (p >= frames) p = v->settings.loop ? std::fmod(p, frames) : frames - 1.0;
  v->position = p;
}

void Mixer::skipVoice(Voice& v, int frames) {
  const double step = static_cast<double>(clampedPitch(v.settings.pitch)) * v.clip->sampleRate() / outputRate_;
  const double n = v.clip->frames();
  v.position += step * frames;
  if (v.position < n - kEndSlack) return;
  if (v.settings.loop) v.position = std::fmod(v.position, n);
  else release(v);
}

void Mixer::mixVoice(Voice& v, int frames, float* out) {
  const double step = static_cast<double>(clampedPitch(v.settings.pitch)) * v.clip->sampleRate() / outputRate_;
  const std::vector<float>& s = v.clip->samples();
  const int n = static_cast<int>(s.size());
  float targetLeft, targetRight;
  panGains(clamp01(v.settings.gain) * bus(v.settings.bus).gain(), v.settings.pan, targetLeft, targetRight);
  // Gains glide across the block so that volume and pan changes never click.
  float left = v.lastLeft < 0.0f ? targetLeft : v.lastLeft;
  float right = v.lastRight < 0.0f ? targetRight : v.lastRight;
  const float dl = (targetLeft - left) / frames, dr = (targetRight - right) / frames;
  v.lastLeft = targetLeft;
  v.lastRight = targetRight;
  const bool loop = v.settings.loop;
  double pos = v.position;
  for (int k = 0; k < frames; ++k) {
    const int i = static_cast<int>(pos);
    const float frac = static_cast<float>(pos - i);
    const float a = s[i];
    const float b = i + 1 < n ? s[i + 1] : (loop ? s[0] : 0.0f);
    const float x = a + (b - a) * frac;
    left += dl;
    right += dr;
    out[2 * k] += x * left;
    out[2 * k + 1] += x * right;
    pos += step;
    if (pos >= n - kEndSlack) {
      if (!loop) {
        release(v);
        return;
      }
      pos = std::max(0.0, std::fmod(pos, static_cast<double>(n)));
    }
  }
  v.position = pos;
}

void Mixer::advance(int frames, bool frozen, float* out) {
  if (frames <= 0) return;
  if (out) std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
  for (Voice& v : voices_) {
    if (!v.live) continue;
    if (v.settings.paused || (frozen && v.settings.followsTimeScale)) {
      // Held: when it goes on, it fades in from silence instead of clicking.
      v.lastLeft = v.lastRight = 0.0f;
      continue;
    }
    if (out) mixVoice(v, frames, out);
    else skipVoice(v, frames);
  }
  if (out)
    for (size_t i = 0; i < static_cast<size_t>(frames) * kChannels; ++i) out[i] = limit(out[i]);
}

}  // namespace zv
