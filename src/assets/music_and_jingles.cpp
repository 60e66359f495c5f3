#include "assets/music_and_jingles.hpp"

#include <cmath>

namespace zv::sounds {

using namespace synth;

namespace {

void bellNote(Samples& s, float t0, float seconds, float hz, float decay, float amp) {
  fmNote(s, t0, seconds, hz, 1.0f, [](float t) { return 0.6f + 2.2f * std::exp(-t / 0.15f); },
         [decay](float t) { return attackDecay(t, 0.004f, decay); }, amp);
  fmNote(s, t0, seconds, hz * 2.0f, 3.5f, [](float t) { return 0.8f * std::exp(-t / 0.2f); },
         [decay](float t) { return attackDecay(t, 0.002f, decay * 0.5f); }, amp * 0.25f);
}

}  // namespace

Samples buttonClick(Noise& n) {
  Samples s(framesFor(0.08), 0.0f);
  fmNote(s, 0.0f, 0.08f, 1500.0f, 2.0f, [](float t) { return 1.5f * std::exp(-t / 0.01f); },
         [](float t) { return attackDecay(t, 0.0008f, 0.012f); }, 0.8f);
  for (int i = 0; i < framesFor(0.0015); ++i) s[i] += 0.3f * n.white() * (1.0f - timeOf(i) / 0.0015f);
  normalise(s, 0.5f);
  edgeFades(s, 0.0f, 0.01f);
  return s;
}


Samples missionComplete(Noise&) {
  Samples s(framesFor(2.4), 0.0f);
  const float c5 = 72, e5 = 76, g5 = 79, c6 = 84;
  const float arpeggio[] = {c5, e5, g5, c6};
  for (int k = 0; k < 4; ++k) bellNote(s, 0.12f * k, 0.5f, midiHz(arpeggio[k]), 0.22f, 0.45f);
  for (float note : {c5, e5, g5, c6, c5 - 12}) bellNote(s, 0.58f, 1.8f, midiHz(note), 0.7f, 0.3f);
  reverb(s, 0.35f, 1.2f, 0.4f);
  normalise(s, 0.7f);
  edgeFades(s, 0.0f, 0.15f);
  return s;
}

Samples missionFailed(Noise&) {
  Samples s(framesFor(2.2), 0.0f);
  // A muted horn walking down by half steps, the last note sagging and trembling.
  const float notes[] = {67, 66, 65, 64};
  for (int k = 0; k < 4; ++k) {
    const bool last = k == 3;
    const float t0 = 0.42f * k, len = last ? 2.2f - t0 : 0.44f;
    const float hz = midiHz(notes[k]);
    const int start = framesFor(t0), frames = framesFor(len);
    Biquad lp;
    lp.set(Biquad::Low, 1800.0f, 0.8f);
    float pc = 0.0f;
    for (int i = 0; i < frames; ++i) {
      const float t = timeOf(i);
      const float bend = last ? (1.0f - 0.03f * std::min(1.0f, t / 0.8f)) *
                                    (1.0f + 0.015f * std::min(1.0f, t / 0.3f) * std::sin(kTau * 5.0f * t))
                              : 1.0f;
      pc += kTau * hz * bend / kSampleRate;
      const float open = std::min(1.0f, t / 0.08f);
      const float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, (len - t) / (last ? 0.5f : 0.06f));
      const float v = std::sin(pc + (0.6f + 1.6f * open) * std::sin(pc));
      addAt(s, start + i, 0.5f * env * lp.run(v));
    }
  }
  reverb(s, 0.3f, 1.1f, 0.5f);
  // A held horn is far louder than a struck bell at the same peak.
  normalise(s, 0.35f);
  edgeFades(s, 0.0f, 0.1f);
  return s;
}


Samples menuMusic(Noise& n) {
  // Four bars at 120 beats per minute in A minor: Am, F, C, G. Pad, bass, a
  // plucked arpeggio and light drums; events that ring past the end wrap to
  // the start, so the loop has no seam.
  const float beat = 0.5f, bar = 2.0f;
  const int loop = framesFor(8.0);
  Samples s(loop + framesFor(3.0), 0.0f);
  const float chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const float roots[4] = {45, 41, 48, 43};
  for (int c = 0; c < 4; ++c) {
    const float t0 = bar * c;
    // Pad: three slightly detuned saws per note, softened by a low-pass.
    for (float note : chords[c]) {
      for (float detune : {-0.004f, 0.0f, 0.0045f}) {
        Saw saw;
        saw.phase = n.range(0.0f, 1.0f);
        Biquad lp;
        lp.set(Biquad::Low, 1100.0f, 0.7f);
        const float hz = midiHz(note) * (1.0f + detune);
        const int start = framesFor(t0), len = framesFor(bar + 0.6f);
        for (int i = 0; i < len; ++i) {
          const float t = timeOf(i);
          const float env = std::min(1.0f, t / 0.35f) * (t > bar ? std::max(0.0f, 1.0f - (t - bar) / 0.6f) : 1.0f);
          s[start + i] += 0.05f * env * lp.run(saw.run(hz));
        }
      }
    }
    // Bass: the root on a syncopated eighth pattern.
    for (float at : {0.0f, 0.75f, 1.25f, 1.5f}) {
      fmNote(s, t0 + at, 0.45f, midiHz(roots[c]), 1.0f, [](float t) { return 1.4f * std::exp(-t / 0.12f) + 0.3f; },
             [](float t) { return attackDecay(t, 0.004f, 0.18f); }, 0.32f);
    }
    // Arpeggio in sixteenths over the chord, up and back.
    const float pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int k = 0; k < 16; ++k) {
      const int idx = static_cast<int>(pattern[k % 8]);
      const float note = idx < 3 ? chords[c][idx] + 12 : chords[c][0] + 24;
      const float accent = k % 4 == 0 ? 1.0f : 0.7f;
      fmNote(s, t0 + k * 0.125f, 0.35f, midiHz(note), 2.0f, [](float t) { return 1.2f * std::exp(-t / 0.04f); },
             [](float t) { return attackDecay(t, 0.002f, 0.09f); }, 0.1f * accent);
    }
    // Drums: kick on one and three, a soft clap on two and four, hats between.
    for (int b = 0; b < 4; ++b) {
      const float tb = t0 + beat * b;
      if (b % 2 == 0) {
        const int start = framesFor(tb);
        float phase = 0.0f;
        for (int i = 0; i < framesFor(0.4); ++i) {
          const float t = timeOf(i);
          phase += kTau * (45.0f + 80.0f * std::exp(-t / 0.035f)) / kSampleRate;
          s[start + i] += 0.45f * std::sin(phase) * std::exp(-t / 0.13f);
        }
      } else {
        Biquad bp;
        bp.set(Biquad::Band, 1700.0f, 1.0f);
        const int start = framesFor(tb);
        for (int i = 0; i < framesFor(0.3); ++i)
          s[start + i] += 0.25f * bp.run(n.white()) * std::exp(-timeOf(i) / 0.05f);
      }
      Biquad hp;
      hp.set(Biquad::High, 7000.0f, 0.7f);
      const int hat = framesFor(tb + beat * 0.5f);
      for (int i = 0; i < framesFor(0.08); ++i)
        s[hat + i] += 0.12f * hp.run(n.white()) * std::exp(-timeOf(i) / 0.015f);
    }
  }
  reverb(s, 0.25f, 1.1f, 0.45f);
  foldLoop(s, loop);
  normalise(s, 0.6f);
  return s;
}

}  // namespace zv::sounds
