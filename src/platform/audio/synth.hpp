// Sound synthesis by code: mono sample buffers at 48 kHz, seeded noise,
// filters, oscillators, envelopes, struck and scraped contact voices, echo
// taps and a small reverb. Everything is deterministic: the same seed and
// the same calls give the same samples on every run.
//
//   zv::synth::Samples s(zv::synth::framesFor(0.3), 0.0f);   // 0.3 s of silence
//   zv::synth::Noise n(seed);
//   zv::synth::click(s, n, 0.01f, 3000.0f, 0.8f);             // a metal tick at 10 ms
//   zv::synth::reverb(s, 0.3f, 1.2f, 0.5f);
//   zv::synth::normalise(s, 0.8f);
//   zv::synth::edgeFades(s);
//   zv::AudioClipRef clip = zv::makeClip("Tick", std::move(s), zv::synth::kSampleRate);
//
// Times are seconds from the start of the buffer, frequencies hertz, levels
// linear. Writes past either end of a buffer are dropped.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/random/random.hpp"

namespace zv::synth {

inline constexpr int kSampleRate = 48000;
inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTau = 2.0f * kPi;

using Samples = std::vector<float>;

inline int framesFor(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }
inline float timeOf(int frame) { return static_cast<float>(frame) / kSampleRate; }
// The frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float midiHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// Seeded noise and random choices for one sound.
class Noise {
 public:
  explicit Noise(uint64_t seed) : r_(seed) {}
  float white() { return r_.range(-1.0f, 1.0f); }
  float range(float a, float b) { return r_.range(a, b); }
  int range(int a, int b) { return r_.range(a, b); }

 private:
  Random r_;
};

// One-pole smoother: lp() low-passes, hp() keeps what lp() takes away.
struct OnePole {
  float y = 0.0f, a = 1.0f;
  void lowpass(float hz) { a = 1.0f - std::exp(-kTau * hz / kSampleRate); }
  float lp(float x) { return y += a * (x - y); }
  float hp(float x) { return x - lp(x); }
};

// Second-order filter (the usual cookbook forms); set() may be called while
// running for sweeps. The corner is clamped to [10 Hz, 0.45 x sample rate].
struct Biquad {
  enum Kind { Low, High, Band };
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void set(Kind k, float hz, float q);
  float run(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    return y;
  }
};

// Band-limited sawtooth (polynomial step correction): a bright buzzy source
// for voices and pads without a harmonic sum per sample. Output in [-1, 1].
struct Saw {
  float phase = 0.0f;  // [0, 1)
  float run(float hz) {
    const float dt = hz / kSampleRate;
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    float v = 2.0f * phase - 1.0f;
    if (phase < dt) {
      const float t = phase / dt;
      v -= t + t - t * t - 1.0f;
    } else if (phase > 1.0f - dt) {
      const float t = (phase - 1.0f) / dt;
      v -= t * t + t + t + 1.0f;
    }
    return v;
  }
};

// Linear rise over `attack` seconds, then an exponential fall with time
// constant `decay`.
inline float attackDecay(float t, float attack, float decay) {
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

inline void addAt(Samples& s, int at, float v) {
  if (at >= 0 && at < static_cast<int>(s.size())) s[at] += v;
}

// Small room / street reverb: parallel damped combs into two all-passes.
// `wet` is the level of the tail added to the dry sound, `size` scales the
// comb delays (1 = a small room), `damping` in [0, 1) darkens the tail.
void reverb(Samples& s, float wet, float size, float damping);

// Late, darker copies of `dry` added to `s`: one per (delay seconds, gain)
// tap, each tap low-passed a little more than the one before.
void echoes(Samples& s, const Samples& dry, std::initializer_list<std::pair<float, float>> taps,
            float firstCutoff = 2400.0f);

// A loop is rendered past its end; what spills over is added to its start
// and the buffer cut to `frames`.
void foldLoop(Samples& s, int frames);

// Scales the buffer so its largest magnitude is `peak` (silence stays silent).
void normalise(Samples& s, float peak);

// Fades the first and last samples of a one-shot in and out, so that no
// clip starts or stops with a step.
void edgeFades(Samples& s, float inSeconds = 0.0005f, float outSeconds = 0.01f);

// FM tone at `t0` for `seconds`: carrier `hz`, modulator at `ratio` x, the
// modulation index `index(t)` and the level `env(t)` as functions of the
// note's own time.
template <class Index, class Env>
void fmNote(Samples& s, float t0, float seconds, float hz, float ratio, Index index, Env env, float amp) {
  const int start = framesFor(t0), len = framesFor(seconds);
  float pc = 0.0f, pm = 0.0f;
  for (int i = 0; i < len; ++i) {
    const float t = timeOf(i);
    pm += kTau * hz * ratio / kSampleRate;
    pc += kTau * hz / kSampleRate;
    if (pm > kTau) pm -= kTau;
    if (pc > kTau) pc -= kTau;
    addAt(s, start + i, amp * env(t) * std::sin(pc + index(t) * std::sin(pm)));
  }
}

// A hard contact at `t0`: a noise tick (time constant `tick`) through a band
// filter at `hz` and the ring of the struck part (three inharmonic partials
// dying over about `ring` seconds).
void click(Samples& s, Noise& n, float t0, float hz, float amp, float tick = 0.003f, float ring = 0.02f);

// Something drawn over a hard surface from `t0` to `t1`: band noise gliding
// from `hzFrom` to `hzTo`, its grain rattling.
void slide(Samples& s, Noise& n, float t0, float t1, float hzFrom, float hzTo, float amp);

// A low knock at `t0`: a sine at `hz` with a short upward pitch kick at the
// strike, dying with time constant `decay`.
void thud(Samples& s, float t0, float hz, float amp, float decay);

}  // namespace zv::synth
