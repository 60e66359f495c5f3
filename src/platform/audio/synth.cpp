/*
 * Generates and finishes sound in place on a float buffer at kSampleRate. The struck, drawn and
 * knocked voices add their frames through addAt, so they layer freely and lose whatever falls
 * outside the buffer, while the reverb, echo and fold steps work on the buffer as a whole. Level
 * and edge fades belong last, because the earlier steps can change the peak. Random values come
 * from the caller's Noise, so the order of calls is part of the sound.
 */
#include "platform/audio/synth.hpp"

namespace zv::synth {

void Biquad::set(Kind k, float hz, float q) {
  hz = std::clamp(hz, 10.0f, kSampleRate * 0.45f);
  const float w = kTau * hz / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
  const float a0 = 1.0f + alpha;
  switch (k) {
    case Low: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
    case High: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
    case Band: b0 = alpha; b1 = 0; b2 = -alpha; break;
  }
  // Dividing by a0 here lets run() do without it; the past samples x1 to y2 stay untouched, so a
  // sweep carries on without a restart.
  b0 /= a0; b1 /= a0; b2 /= a0;
  a1 = -2 * c / a0;
  a2 = (1 - alpha) / a0;
}

void reverb(Samples& s, float wet, float size, float damping) {
  static constexpr int kCombs[] = {1557, 1617, 1491, 1422, 1277, 1356};
  static constexpr int kPasses[] = {556, 441};
  Samples out(s.size(), 0.0f);
  for (int d : kCombs) {
    // Each comb needs a delay of at least one frame: 1557 at size 1.2 gives 1868 frames, about 39
    // ms.
    const int delay = static_cast<int>(d * size);
    Samples buf(delay, 0.0f);
    float store = 0.0f;
    int at = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const float y = buf[at];
      store = y * (1.0f - damping) + store * damping;
      buf[at] = s[i] * 0.015f + store * 0.84f;
      out[i] += y;
      if (++at == delay) at = 0;
    }
  }
  for (int d : kPasses) {
    Samples buf(d, 0.0f);
    int at = 0;
    for (float& x : out) {
      const float b = buf[at];
      buf[at] = x + b * 0.5f;
      x = b - x;
      if (++at == d) at = 0;
    }
  }
  for (size_t i = 0; i < s.size(); ++i) s[i] += out[i] * wet;
}

void echoes(Samples& s, const Samples& dry, std::initializer_list<std::pair<float, float>> taps, float firstCutoff) {
  float cutoff = firstCutoff;
  for (auto [delay, gain] : taps) {
    OnePole lp1, lp2;
    lp1.lowpass(cutoff);
    lp2.lowpass(cutoff);
    const int d = framesFor(delay);
    for (size_t i = 0; i + d < s.size(); ++i) s[i + d] += gain * lp2.lp(lp1.lp(dry[i]));
    cutoff *= 0.7f;
  }
}

void foldLoop(Samples& s, int frames) {
  // The modulo also wraps spills longer than one loop: with frames 10, sample 23 lands on 3.
  for (size_t i = frames; i < s.size(); ++i) s[(i - frames) % frames] += s[i];
  s.resize(frames);
}

void normalise(Samples& s, float peak) {
  float p = 0.0f;
  for (float x : s) p = std::max(p, std::fabs(x));
  if (p <= 0.0f) return;
  const float k = peak / p;
  for (float& x : s) x *= k;
}

void edgeFades(Samples& s, float inSeconds, float outSeconds) {
  const int in = std::min<int>(framesFor(inSeconds), static_cast<int>(s.size()));
  const int out = std::min<int>(framesFor(outSeconds), static_cast<int>(s.size()));
  for (int i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
  // The last sample is multiplied by 0; a zero length skips the loop and its division.
  for (int i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
}

void click(Samples& s, Noise& n, float t0, float hz, float amp, float tick, float ring) {
  Biquad bp;
  bp.set(Biquad::Band, hz, 1.5f);
  const int start = framesFor(t0);
  const int len = framesFor(std::max(tick, ring) * 8.0f);
  const float partials[3] = {1.0f, 2.76f, 5.40f};
  const float gains[3] = {0.35f, 0.2f, 0.1f};
  for (int i = 0; i < len; ++i) {
    const float t = timeOf(i);
    float v = bp.run(n.white()) * std::exp(-t / tick) * 3.0f;
    // At hz 3000 the partials sit at 1500, 4140 and 8100 Hz, and each dies sooner than the one
    // below.
    for (int k = 0; k < 3; ++k)
      v += gains[k] * std::sin(kTau * hz * 0.5f * partials[k] * t) * std::exp(-t / (ring / (1.0f + k)));
    addAt(s, start + i, amp * v);
  }
}

void slide(Samples& s, Noise& n, float t0, float t1, float hzFrom, float hzTo, float amp) {
  Biquad bp;
  OnePole grain;
  grain.lowpass(60.0f);
  const int start = framesFor(t0), len = framesFor(t1 - t0);
  for (int i = 0; i < len; ++i) {
    const float u = static_cast<float>(i) / len;
    if (i % 16 == 0) bp.set(Biquad::Band, hzFrom + (hzTo - hzFrom) * u, 3.0f);
    const float rough = 0.5f + 2.5f * std::fabs(grain.lp(n.white()));
    addAt(s, start + i, 3.0f * amp * std::sin(kPi * u) * rough * bp.run(n.white()));
  }
}

void thud(Samples& s, float t0, float hz, float amp, float decay) {
  const int start = framesFor(t0), len = framesFor(decay * 8.0f);
  float phase = 0.0f;
  for (int i = 0; i < len; ++i) {
    const float t = timeOf(i);
    // Summing the phase step by step keeps the wave continuous while the pitch falls from 1.6 x hz
    // to hz.
    phase += kTau * hz * (1.0f + 0.6f * std::exp(-t / 0.01f)) / kSampleRate;
    addAt(s, start + i, amp * std::sin(phase) * std::exp(-t / decay));
  }
}

}  // namespace zv::synth
