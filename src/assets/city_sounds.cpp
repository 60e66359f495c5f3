#include "assets/city_sounds.hpp"

#include <cmath>

namespace zv::sounds {

using namespace synth;

Samples crowdCrying(Noise& n) {
  const int loop = framesFor(4.0);
  Samples s(loop + framesFor(2.0), 0.0f);
  // People crying out: wailing voices, each a buzzing source through the
  // resonances of an open "aah" or "oh", gliding up and down with a tremble.
  for (int v = 0; v < 14; ++v) {
    const bool high = n.range(0.0f, 1.0f) < 0.65f;
    const float f0 = high ? n.range(290.0f, 440.0f) : n.range(150.0f, 240.0f);
    const float t0 = n.range(0.0f, 4.0f), dur = n.range(0.6f, 1.7f);
    const float vib = n.range(4.5f, 7.0f), sob = n.range(2.5f, 4.5f);
    const bool sobbing = n.range(0.0f, 1.0f) < 0.5f;
    const float f1 = n.range(650.0f, 900.0f), f2 = n.range(1050.0f, 1400.0f);
    const float amp = n.range(0.5f, 1.0f);
    Saw saw;
    Biquad form1, form2;
    form1.set(Biquad::Band, f1, 5.0f);
    form2.set(Biquad::Band, f2, 6.0f);
    OnePole breath;
    breath.lowpass(3000.0f);
    const int start = framesFor(t0), len = framesFor(dur);
    for (int i = 0; i < len; ++i) {
      const float t = timeOf(i), u = t / dur;
      const float hz = f0 * (1.0f + 0.28f * std::sin(kPi * u)) * (1.0f - 0.18f * u) *
                       (1.0f + 0.025f * std::sin(kTau * vib * t));
      const float src = saw.run(hz) + 0.15f * breath.lp(n.white());
      float env = std::min(1.0f, t / 0.08f) * std::min(1.0f, (dur - t) / 0.25f);
      if (sobbing) env *= 0.6f + 0.4f * std::sin(kTau * sob * t);
      s[start + i] += amp * env * (form1.run(src) + 0.7f * form2.run(src));
    }
  }
  // Behind them, the shouting of the whole crowd: band noise in overlapping grains.
  Biquad band;
  band.set(Biquad::Band, 700.0f, 0.9f);
  Samples murmur(s.size(), 0.0f);
  for (float& x : murmur) x = band.run(n.white());
  const int grain = framesFor(0.5), hop = grain / 2;
  for (int g = 0; g < loop / hop; ++g) {
    const float level = n.range(0.15f, 0.45f);
    for (int i = 0; i < grain; ++i) {
      const float w = 0.5f - 0.5f * std::cos(kTau * i / grain);
      s[g * hop + i] += level * w * murmur[g * hop + i];
    }
  }
  reverb(s, 0.4f, 1.2f, 0.5f);
  foldLoop(s, loop);
  normalise(s, 0.6f);
  return s;
}


Samples carExplosion(Noise& n) {
  Samples s(framesFor(3.0), 0.0f);
  Biquad blastLp, rumbleLp;
  rumbleLp.set(Biquad::Low, 120.0f, 0.9f);
  float phase = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(static_cast<int>(i));
    if (i % 16 == 0) blastLp.set(Biquad::Low, 350.0f + 7500.0f * std::exp(-t / 0.12f), 0.7f);
    const float w = n.white();
    const float attack = std::min(1.0f, t / 0.002f);
    float v = blastLp.run(w) * attack * (std::exp(-t / 0.12f) + 0.4f * std::exp(-t / 0.6f)) * 1.6f;
    phase += kTau * (30.0f + 30.0f * std::exp(-t / 0.3f)) / kSampleRate;
    v += std::sin(phase) * attack * std::exp(-t / 0.5f);
    v += 2.5f * rumbleLp.run(w) * std::min(1.0f, t / 0.05f) * std::exp(-t / 1.0f);
    s[i] = v;
  }
  // Debris and glass coming down, thinning out.
  for (int k = 0; k < 70; ++k) {
    const float u = n.range(0.0f, 1.0f);
    const float t = 0.15f + 2.6f * u * u;
    const float level = 0.35f * std::exp(-t / 1.2f) * n.range(0.3f, 1.0f);
    if (n.range(0.0f, 1.0f) < 0.3f) {
      fmNote(s, t, 0.2f, n.range(2800.0f, 5200.0f), 2.41f, [](float) { return 0.6f; },
             [](float x) { return attackDecay(x, 0.0005f, 0.04f); }, level * 0.5f);
    } else {
      click(s, n, t, n.range(600.0f, 3500.0f), level, 0.003f, 0.01f);
    }
  }
  reverb(s, 0.3f, 1.4f, 0.5f);
  normalise(s, 0.95f);
  edgeFades(s, 0.0f, 0.1f);
  return s;
}

Samples cityAmbience(Noise& n) {
  // The city below the rifle: a bed of far traffic and wind, cars going by,
  // a horn far off, birds. Everything wraps, so the loop has no seam.
  const float seconds = 10.0f;
  const int loop = framesFor(seconds);
  Samples s(loop + framesFor(3.0), 0.0f);
  {
    // The bed is cut into overlapping windows (they add up to a steady level)
    // so that the noise, too, joins at the loop point.
    Samples bed(loop + framesFor(1.0), 0.0f);
    OnePole brown1, brown2;
    brown1.lowpass(280.0f);
    brown2.lowpass(280.0f);
    Biquad wind;
    wind.set(Biquad::Band, 520.0f, 0.8f);
    for (size_t i = 0; i < bed.size(); ++i) {
      const float t = timeOf(static_cast<int>(i));
      const float gust = 0.55f + 0.25f * std::sin(kTau * 0.2f * t) + 0.2f * std::sin(kTau * 0.3f * t + 1.0f);
      const float traffic = 0.8f + 0.2f * std::sin(kTau * 0.1f * t);
      bed[i] = 1.6f * traffic * brown2.lp(brown1.lp(n.white())) + 0.05f * gust * wind.run(n.white());
    }
    const int hop = framesFor(0.5), grain = 2 * hop;
    for (int g = 0; g < loop / hop; ++g)
      for (int i = 0; i < grain; ++i) {
        const float w = 0.5f - 0.5f * std::cos(kTau * i / grain);
        s[g * hop + i] += w * bed[g * hop + i];
      }
  }
  // Cars passing in the streets: a swell of tyre noise whose pitch drops as it goes by.
  for (float at : {0.8f, 4.3f, 7.6f}) {
    Biquad tyres;
    const float len = n.range(2.4f, 3.2f), from = n.range(380.0f, 520.0f);
    const int start = framesFor(at), frames = framesFor(len);
    for (int i = 0; i < frames; ++i) {
      const float u = static_cast<float>(i) / frames;
      if (i % 32 == 0) tyres.set(Biquad::Band, from * (1.0f - 0.35f * u), 2.0f);
      const float swell = std::exp(-std::pow((u - 0.5f) / 0.18f, 2.0f));
      s[start + i] += 1.2f * swell * tyres.run(n.white());
    }
  }
  // A horn far away, twice.
  for (float at : {6.2f, 6.55f}) {
    for (float hz : {415.0f, 523.0f})
      fmNote(s, at, 0.3f, hz, 1.0f, [](float) { return 1.4f; },
             [](float t) { return std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.3f - t) / 0.05f); }, 0.08f);
  }
  // Birds on the roofs: quick falling whistles in twos and threes.
  for (float at : {1.9f, 5.1f, 8.8f}) {
    const int chirps = n.range(2, 4);
    for (int k = 0; k < chirps; ++k) {
      const float t0 = at + 0.13f * k, len = n.range(0.04f, 0.08f);
      const float hi = n.range(3800.0f, 5200.0f), lo = hi * n.range(0.6f, 0.8f);
      const int start = framesFor(t0), frames = framesFor(len);
      float phase = 0.0f;
      for (int i = 0; i < frames; ++i) {
        const float u = static_cast<float>(i) / frames;
        phase += kTau * (hi + (lo - hi) * u) / kSampleRate;
        s[start + i] += 0.1f * std::sin(kPi * u) * std::sin(phase);
      }
    }
  }
  reverb(s, 0.3f, 1.4f, 0.5f);
  foldLoop(s, loop);
  normalise(s, 0.4f);
  return s;
}

}  // namespace zv::sounds
