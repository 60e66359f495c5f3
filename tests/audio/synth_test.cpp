// The synthesis primitives the game's sounds are made with: buffer helpers,
// filters that pass and stop what they should, voices that stay inside their
// buffer, and the same samples from the same seed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/synth.hpp"

namespace {

namespace synth = zv::synth;
using synth::Samples;

// Tests the synthesis building blocks on small buffers and pure tones whose results can be worked
// out by hand. Test tones come from sine, and their strength before and after a filter is compared
// as root mean square. That measure can skip the start of a buffer, where a filter is still
// settling, and gives 0 when nothing is left after the skip. The remaining tests render whole
// voices, echoes and a sawtooth, and check length, range and repeatability.
double rms(const Samples& s, size_t from = 0) {
  double sum = 0.0;
  for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
  return s.size() > from ? std::sqrt(sum / double(s.size() - from)) : 0.0;
}

Samples sine(float hz, double seconds) {
  Samples s(synth::framesFor(seconds));
  for (size_t i = 0; i < s.size(); ++i) s[i] = std::sin(synth::kTau * hz * synth::timeOf(static_cast<int>(i)));
  return s;
}

TEST(Synth, BufferHelpers) {
  EXPECT_EQ(synth::framesFor(0.5), synth::kSampleRate / 2);
  // Note 69 is 440 Hz, and 12 notes higher is an octave, which doubles it.
  EXPECT_FLOAT_EQ(synth::midiHz(69.0f), 440.0f);
  EXPECT_NEAR(synth::midiHz(81.0f), 880.0f, 1e-3f);

  // What a loop rendered past its end spills over lands at its start.
  Samples loop = {1, 2, 3, 4, 10, 20};
  // With a loop length of 4, the fifth sample is added to the first (1 + 10) and the sixth to the
  // second (2 + 20), and the buffer is cut to four.
  synth::foldLoop(loop, 4);
  EXPECT_EQ(loop, (Samples{11, 22, 3, 4}));

  Samples quiet = {0.1f, -0.4f, 0.2f};
  // The peak is taken by size regardless of sign: 0.4 has to become 0.8, so every sample is
  // doubled and keeps its sign.
  synth::normalise(quiet, 0.8f);
  EXPECT_FLOAT_EQ(quiet[1], -0.8f);
  EXPECT_FLOAT_EQ(quiet[0], 0.2f);
  Samples silence(8, 0.0f);
  // A silent buffer has no peak to scale by and must come back unchanged, not filled with NaN from
  // a division by zero.
  synth::normalise(silence, 0.8f);
  EXPECT_EQ(silence, Samples(8, 0.0f));

  Samples flat(synth::framesFor(0.1), 1.0f);
  synth::edgeFades(flat);
  EXPECT_EQ(flat.front(), 0.0f);
  EXPECT_EQ(flat.back(), 0.0f);
  EXPECT_EQ(flat[flat.size() / 2], 1.0f);

  // Writes off either end are dropped, not out of bounds.
  Samples two(2, 0.0f);
  synth::addAt(two, -1, 1.0f);
  synth::addAt(two, 2, 1.0f);
  synth::addAt(two, 1, 0.5f);
  EXPECT_EQ(two, (Samples{0.0f, 0.5f}));
}

TEST(Synth, FiltersPassTheirBandAndStopTheRest) {
  struct Case {
    synth::Biquad::Kind kind;
    float corner, hz;
    bool passes;
  };
  const Case cases[] = {
      {synth::Biquad::Low, 500.0f, 100.0f, true},   {synth::Biquad::Low, 500.0f, 8000.0f, false},
      {synth::Biquad::High, 2000.0f, 8000.0f, true}, {synth::Biquad::High, 2000.0f, 100.0f, false},
      {synth::Biquad::Band, 1000.0f, 1000.0f, true}, {synth::Biquad::Band, 1000.0f, 10000.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " corner " << c.corner << " tone " << c.hz);
    synth::Biquad f;
    f.set(c.kind, c.corner, 0.7f);
    Samples s = sine(c.hz, 0.2);
    const double in = rms(s);
    for (float& x : s) x = f.run(x);
    // A sine's strength does not depend on where it is measured, so the second half of the output
    // can be compared with the whole input.
    const double gain = rms(s, s.size() / 2) / in;  // after the filter settles
    if (c.passes)
      EXPECT_GT(gain, 0.6);
    else
      EXPECT_LT(gain, 0.15);
  }
  synth::OnePole lp;
  lp.lowpass(200.0f);
  Samples hi = sine(8000.0f, 0.1);
  for (float& x : hi) x = lp.lp(x);
  // This limit is an absolute level and not a gain. The full-scale sine going in measures about
  // 0.707.
  EXPECT_LT(rms(hi, hi.size() / 2), 0.05);
}

TEST(Synth, VoicesStayInTheirBufferAndRepeatFromTheSameSeed) {
  // The noise source is created inside the lambda, so each render starts its random sequence
  // afresh from the seed. Sharing one between renders would make equal seeds give different
  // samples.
  auto render = [](uint64_t seed) {
    Samples s(synth::framesFor(0.3), 0.0f);
    synth::Noise n(seed);
    synth::click(s, n, 0.25f, 3000.0f, 1.0f);  // rings past the end
    synth::slide(s, n, -0.05f, 0.1f, 1200.0f, 2000.0f, 0.4f);  // starts before it
    synth::thud(s, 0.1f, 150.0f, 0.5f, 0.02f);
    synth::fmNote(s, 0.0f, 1.0f, 440.0f, 2.0f, [](float) { return 1.0f; },
                  [](float t) { return synth::attackDecay(t, 0.01f, 0.1f); }, 0.3f);
    // The echoes read from this copy while they add to the buffer, so they repeat the original
    // sound and not each other.
    Samples dry = s;
    synth::echoes(s, dry, {{0.05f, 0.5f}, {0.1f, 0.25f}});
    synth::reverb(s, 0.3f, 1.0f, 0.5f);
    return s;
  };
  const Samples a = render(7), b = render(7), c = render(8);
  // Voices that ring past the end or start before zero must not make the buffer longer.
  ASSERT_EQ(a.size(), static_cast<size_t>(synth::framesFor(0.3)));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (float x : a) ASSERT_TRUE(std::isfinite(x));
  EXPECT_GT(rms(a), 0.01);
}

TEST(Synth, EchoesArriveLateAndDarker) {
  Samples dry(synth::framesFor(0.5), 0.0f);
  // A single unit sample makes the echo easy to read, since everything after the first sample
  // comes from the tap.
  dry[0] = 1.0f;
  Samples s = dry;
  synth::echoes(s, dry, {{0.1f, 0.5f}});
  const int at = synth::framesFor(0.1);
  for (int i = 1; i < at; ++i) ASSERT_EQ(s[i], 0.0f) << "nothing before the tap's delay";
  double tap = 0.0;
  // The low-pass filter spreads the echo over many samples, so its gain shows in their sum and not
  // in any one of them.
  for (size_t i = at; i < s.size(); ++i) tap += s[i];
  EXPECT_NEAR(tap, 0.5, 0.01) << "a low-passed copy keeps the tap's gain";
  EXPECT_LT(s[at], 0.5f) << "and loses its sharp edge";
}

TEST(Synth, SawStaysInRangeAtItsPitch) {
  synth::Saw saw;
  int wraps = 0;
  float last = saw.phase;
  for (int i = 0; i < synth::kSampleRate; ++i) {
    const float v = saw.run(220.0f);
    // The small allowance over 1 leaves room for a slight overshoot near the jump.
    ASSERT_LE(std::fabs(v), 1.05f);
    // The phase falls only when it wraps, once per period, so one second at 220 Hz gives 220
    // wraps, give or take the one at the edge.
    if (saw.phase < last) ++wraps;
    last = saw.phase;
  }
  EXPECT_NEAR(wraps, 220, 1);
}

}  // namespace
