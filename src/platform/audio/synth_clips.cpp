/*
 * Renders a fixed set of named sounds from code and keeps each finished clip for reuse. A table
 * ties every name to a length and a recipe function; make() seeds a noise source from the name,
 * runs the recipe and wraps the samples in a clip, while get() puts a cache in front of it.
 * Recipes layer voices into one buffer, then add reverb, set the level and fade the edges; loops
 * are folded onto their own start before levelling instead of being faded. The cache has no lock
 * of its own, so callers on several threads must take turns.
 */
#include "platform/audio/synth_clips.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "platform/engine/engine.hpp"
#include "platform/random/random.hpp"

namespace zv {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2.0f * kPi;
constexpr int kRate = SynthClips::kSampleRate;

using Samples = std::vector<float>;

int framesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
float timeOf(int i) { return static_cast<float>(i) / kRate; }
float midiHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// ---- building blocks ---------------------------------------------------------

class Noise {
 public:
  // Every draw advances the one generator, so an extra or reordered draw in a recipe changes all
  // the noise that follows it in that clip.
  explicit Noise(uint64_t seed) : r_(seed) {}
  float white() { return r_.range(-1.0f, 1.0f); }
  float range(float a, float b) { return r_.range(a, b); }
  int range(int a, int b) { return r_.range(a, b); }

 private:
  Random r_;
};

// With a at 1 the input passes through unchanged; lowpass(2400) gives a of about 0.27. Both lp()
// and hp() move y on, so call just one of them per sample.
struct OnePole {
  float y = 0.0f, a = 1.0f;
  void lowpass(float hz) { a = 1.0f - std::exp(-kTau * hz / kRate); }
  float lp(float x) { return y += a * (x - y); }
  float hp(float x) { return x - lp(x); }
};

// Second-order filter (the usual cookbook forms); set() may be called while
// running for sweeps.
struct Biquad {
  enum Kind { Low, High, Band };
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void set(Kind k, float hz, float q) {
    hz = std::clamp(hz, 10.0f, kRate * 0.45f);
    const float w = kTau * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    switch (k) {
      case Low: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
      case High: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
      case Band: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    // The coefficients are scaled so that run() needs no division. The stored samples are left
    // alone, which is what lets gunshot() and slide() move the corner in mid-sound.
    b0 /= a0; b1 /= a0; b2 /= a0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
  }
  float run(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    return y;
  }
};

// Band-limited sawtooth (polynomial step correction): a bright buzzy source
// for voices and pads without a harmonic sum per sample.
struct Saw {
  // Kept in [0, 1) by run(). A caller may set a starting value, as the pad in menuMusic() does to
  // spread its voices.
  float phase = 0.0f;
  float run(float hz) {
    const float dt = hz / kRate;
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    float v = 2.0f * phase - 1.0f;
    // Within one step either side of the wrap a curve replaces the jump. Just before it v is near
    // 1 and loses 1, just after it v is near -1 and gains 1, so both sides meet at 0.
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

// Small room / street reverb: parallel damped combs into two all-passes.
void reverb(Samples& s, float wet, float size, float damping) {
  static constexpr int kCombs[] = {1557, 1617, 1491, 1422, 1277, 1356};
  static constexpr int kPasses[] = {556, 441};
  Samples out(s.size(), 0.0f);
  for (int d : kCombs) {
    // The product must come to at least 1 frame, since buf[at] is read straight away. The unequal
    // lengths keep the combs' repeats from falling on the same frames.
    const int delay = static_cast<int>(d * size);
    Samples buf(delay, 0.0f);
    float store = 0.0f;
    int at = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const float y = buf[at];
      store = y * (1.0f - damping) + store * damping;
      // The old value is read before the new one is stored, so a sample returns exactly `delay`
      // frames later. The feedback of 0.84 is below 1, which makes the tail die out; the small
      // input factor holds down the sum of six combs.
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

// A loop is rendered past its end; what spills over belongs to its start.
void foldLoop(Samples& s, int frames) {
  // `frames` must be above 0. For a loop of 192000 frames, sample 200000 is added to sample 8000.
  // A buffer shorter than the loop skips this and is padded with silence by the resize.
  for (size_t i = frames; i < s.size(); ++i) s[(i - frames) % frames] += s[i];
  s.resize(frames);
}

void normalise(Samples& s, float peak) {
  float p = 0.0f;
  for (float x : s) p = std::max(p, std::fabs(x));
  // A silent buffer has no peak to divide by, so it is left as it is.
  if (p <= 0.0f) return;
  const float k = peak / p;
  for (float& x : s) x *= k;
}

// Silence for the very first and last samples of one-shots, so that no clip
// starts or stops with a step.
void edgeFades(Samples& s, float inSeconds = 0.0005f, float outSeconds = 0.01f) {
  const int in = std::min<int>(framesFor(inSeconds), static_cast<int>(s.size()));
  const int out = std::min<int>(framesFor(outSeconds), static_cast<int>(s.size()));
  // The factor starts at 0, so the first sample becomes exactly silent. Passing 0 seconds runs no
  // iteration, which is how recipes with a sharp attack keep it.
  for (int i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
  for (int i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
}

// Voices that may outlast their clip write through here. Loops that index s[start + i] directly
// have no such check and rely on the buffer being long enough for their latest start plus length.
void addAt(Samples& s, int at, float v) {
  if (at >= 0 && at < static_cast<int>(s.size())) s[at] += v;
}

// A hard contact: a noise tick through a band filter and the ring of the
// struck part (three inharmonic partials).
void click(Samples& s, Noise& n, float t0, float hz, float amp, float tick = 0.003f, float ring = 0.02f) {
  Biquad bp;
  bp.set(Biquad::Band, hz, 1.5f);
  const int start = framesFor(t0);
  // Eight time constants leave about 0.03 % of the level, so stopping there is not heard. With the
  // default tick and ring this is 0.16 s, or 7680 frames.
  const int len = framesFor(std::max(tick, ring) * 8.0f);
  const float partials[3] = {1.0f, 2.76f, 5.40f};
  const float gains[3] = {0.35f, 0.2f, 0.1f};
  for (int i = 0; i < len; ++i) {
    const float t = timeOf(i);
    float v = bp.run(n.white()) * std::exp(-t / tick) * 3.0f;
    // The ring starts at half of `hz` and its upper partials die two and three times as fast, so
    // the strike is bright and its end is duller.
    for (int k = 0; k < 3; ++k)
      v += gains[k] * std::sin(kTau * hz * 0.5f * partials[k] * t) * std::exp(-t / (ring / (1.0f + k)));
    addAt(s, start + i, amp * v);
  }
}

// Metal drawn over metal: band noise whose grain rattles.
void slide(Samples& s, Noise& n, float t0, float t1, float hzFrom, float hzTo, float amp) {
  Biquad bp;
  OnePole grain;
  grain.lowpass(60.0f);
  const int start = framesFor(t0), len = framesFor(t1 - t0);
  for (int i = 0; i < len; ++i) {
    const float u = static_cast<float>(i) / len;
    // New coefficients every 16 frames, a third of a millisecond, keep the glide smooth without a
    // sine and cosine per sample. Frame 0 always sets them, so the filter never runs unset.
    if (i % 16 == 0) bp.set(Biquad::Band, hzFrom + (hzTo - hzFrom) * u, 3.0f);
    // The rattle is noise slowed to below about 60 Hz and made positive; the 0.5 keeps some sound
    // between the bursts.
    const float rough = 0.5f + 2.5f * std::fabs(grain.lp(n.white()));
    addAt(s, start + i, 3.0f * amp * std::sin(kPi * u) * rough * bp.run(n.white()));
  }
}

// A low body knock (magazine or bolt seated).
void thud(Samples& s, float t0, float hz, float amp, float decay) {
  const int start = framesFor(t0), len = framesFor(decay * 8.0f);
  float phase = 0.0f;
  for (int i = 0; i < len; ++i) {
    const float t = timeOf(i);
    // The pitch starts at 1.6 x hz and settles with a 10 ms time constant. For 220 Hz that is a
    // fall from 352 Hz. The phase is summed because the frequency changes from frame to frame.
    phase += kTau * hz * (1.0f + 0.6f * std::exp(-t / 0.01f)) / kRate;
    addAt(s, start + i, amp * std::sin(phase) * std::exp(-t / decay));
  }
}

// The defaults are the close shot of rifleShot(). enemyGunfire() fills the fields by position, so
// their order matters.
struct ShotSettings {
  float crack = 1.0f;        // supersonic crack level
  float crackCutoff = 9000;  // distance takes the top off
  float blast = 1.0f;
  float thump = 0.8f;
  float blastDecay = 0.045f;
};

// One gunshot into `s` at `t0`: crack, muzzle blast with a closing filter,
// and the low thump of the pressure wave.
void gunshot(Samples& s, Noise& n, float t0, const ShotSettings& o) {
  const int start = framesFor(t0), len = framesFor(0.6f);
  Biquad crackHp, crackLp, blastLp;
  crackHp.set(Biquad::High, 2200.0f, 0.7f);
  crackLp.set(Biquad::Low, o.crackCutoff, 0.7f);
  float phase = 0.0f;
  for (int i = 0; i < len; ++i) {
    const float t = timeOf(i);
    // The corner closes from 5800 Hz towards 300 Hz; after 30 ms it is at about 2320 Hz.
    if (i % 16 == 0) blastLp.set(Biquad::Low, 300.0f + 5500.0f * std::exp(-t / 0.03f), 0.8f);
    // One noise value feeds both the crack and the blast, so they come from the same burst and
    // each frame costs a single draw.
    const float w = n.white();
    float v = o.crack * crackLp.run(crackHp.run(w)) * std::exp(-t / 0.0009f) * 2.5f;
    // The blast and the thump climb from zero over about 29 frames. The crack skips this ramp,
    // which leaves its sharp front intact.
    const float attack = std::min(1.0f, t / 0.0006f);
    v += o.blast * blastLp.run(w) * attack * (std::exp(-t / o.blastDecay) + 0.25f * std::exp(-t / 0.18f)) * 2.0f;
    phase += kTau * (45.0f + 110.0f * std::exp(-t / 0.05f)) / kRate;
    v += o.thump * std::sin(phase) * attack * std::exp(-t / 0.09f);
    addAt(s, start + i, v);
  }
}

// Slap-back from the buildings around: darker, later copies of the dry sound.
void cityEchoes(Samples& s, const Samples& dry, std::initializer_list<std::pair<float, float>> taps) {
  float cutoff = 2400.0f;
  for (auto [delay, gain] : taps) {
    // Fresh filters for each tap keep the end of one echo from leaking into the next; two in a row
    // cut the highs more steeply than one.
    OnePole lp1, lp2;
    lp1.lowpass(cutoff);
    lp2.lowpass(cutoff);
    const int d = framesFor(delay);
    // Reading from `dry` and not from `s` keeps echoes from being echoed again. `dry` must be at
    // least as long as the part of `s` after the delay.
    for (size_t i = 0; i + d < s.size(); ++i) s[i + d] += gain * lp2.lp(lp1.lp(dry[i]));
    cutoff *= 0.7f;
  }
}

// FM tone: carrier `hz`, modulator at `ratio` x, index from `index(t)`.
template <class Index, class Env>
void fmNote(Samples& s, float t0, float seconds, float hz, float ratio, Index index, Env env, float amp) {
  const int start = framesFor(t0), len = framesFor(seconds);
  float pc = 0.0f, pm = 0.0f;
  for (int i = 0; i < len; ++i) {
    const float t = timeOf(i);
    pm += kTau * hz * ratio / kRate;
    pc += kTau * hz / kRate;
    // Taking off a full turn leaves the sine unchanged and keeps the phase small, where a float is
    // finest. One subtraction is enough while a step is shorter than a turn.
    if (pm > kTau) pm -= kTau;
    if (pc > kTau) pc -= kTau;
    addAt(s, start + i, amp * env(t) * std::sin(pc + index(t) * std::sin(pm)));
  }
}

// Reaches 1 at t = attack and about 0.37 one `decay` later. With a zero attack the division is
// never reached for t >= 0.
float attackDecay(float t, float attack, float decay) {
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Filled by position in the recipes. `damping` weighs the old value in the combs' low-pass, so it
// must stay below 1 for new sound to get in.
struct Room {
  float wet, size, damping;
};

// Dry shots as the streets give them back: the echoes, the room's tail, then
// levelled and let die away over `fadeOut` seconds.
Samples inTheCity(const Samples& dry, std::initializer_list<std::pair<float, float>> echoes, const Room& room,
                  float peak, float fadeOut) {
  // `s` begins as a copy so that `dry` stays unchanged for the echoes. They come before the reverb
  // so that they ring in the room too, and the peak is set once everything has been added.
  Samples s = dry;
  cityEchoes(s, dry, echoes);
  reverb(s, room.wet, room.size, room.damping);
  normalise(s, peak);
  edgeFades(s, 0.0f, fadeOut);
  return s;
}

// ---- the clips ---------------------------------------------------------------

Samples rifleShot(Noise& n) {
  Samples dry(framesFor(1.4), 0.0f);
  gunshot(dry, n, 0.0f, {});
  return inTheCity(dry, {{0.11f, 0.42f}, {0.23f, 0.30f}, {0.41f, 0.20f}, {0.62f, 0.13f}, {0.88f, 0.07f}},
                   {0.35f, 1.3f, 0.45f}, 0.95f, 0.05f);
}

// A burst of three at about 0.02, 0.22 and 0.42 s. The shift of at most 12 ms breaks the even beat
// yet cannot push the first shot before 0.
Samples enemyGunfire(Noise& n) {
  Samples dry(framesFor(2.0), 0.0f);
  ShotSettings far{0.35f, 3200.0f, 0.8f, 0.5f, 0.06f};
  for (int k = 0; k < 3; ++k) gunshot(dry, n, 0.02f + 0.2f * k + n.range(-0.012f, 0.012f), far);
  return inTheCity(dry, {{0.16f, 0.5f}, {0.34f, 0.35f}, {0.55f, 0.25f}, {0.8f, 0.15f}}, {0.6f, 1.5f, 0.55f}, 0.85f,
                   0.08f);
}

// The draw ends at 0.25 s, just before the stop is hit at 0.255 s. That last ring would run on to
// about 0.5 s; addAt drops what lies past 0.35 s and the closing fade smooths the cut.
Samples boltStart(Noise& n) {
  Samples s(framesFor(0.35), 0.0f);
  click(s, n, 0.012f, 3200.0f, 0.8f, 0.0025f, 0.018f);  // handle lifted
  slide(s, n, 0.06f, 0.25f, 1500.0f, 2300.0f, 0.35f);    // bolt drawn back
  click(s, n, 0.255f, 2500.0f, 1.0f, 0.003f, 0.03f);     // against the stop
  normalise(s, 0.8f);
  edgeFades(s);
  return s;
}

// The band glides down here where boltStart() glides up. The click and the thud share 0.125 s so
// that they are heard as one impact.
Samples boltEnd(Noise& n) {
  Samples s(framesFor(0.30), 0.0f);
  slide(s, n, 0.0f, 0.12f, 2300.0f, 1600.0f, 0.35f);  // pushed forward
  click(s, n, 0.125f, 1400.0f, 1.0f, 0.004f, 0.04f);  // home
  thud(s, 0.125f, 220.0f, 0.35f, 0.02f);
  click(s, n, 0.215f, 3600.0f, 0.55f, 0.002f, 0.015f);  // handle down, locked
  normalise(s, 0.8f);
  edgeFades(s);
  return s;
}

// The knock and its duller click start together at 0.46 s. Both would outlast the 0.60 s buffer,
// so the fade at the end brings them down to silence.
Samples reloadStart(Noise& n) {
  Samples s(framesFor(0.60), 0.0f);
  click(s, n, 0.03f, 2800.0f, 0.7f, 0.002f, 0.02f);  // release catch
  slide(s, n, 0.08f, 0.42f, 1100.0f, 1500.0f, 0.3f);  // magazine out
  thud(s, 0.46f, 160.0f, 0.5f, 0.03f);
  click(s, n, 0.46f, 900.0f, 0.45f, 0.004f, 0.03f);
  normalise(s, 0.75f);
  edgeFades(s);
  return s;
}

// A gap of 20 ms separates the end of the slide from the impact at 0.21 s, where thud and click
// again form one sound.
Samples reloadEnd(Noise& n) {
  Samples s(framesFor(0.50), 0.0f);
  slide(s, n, 0.0f, 0.19f, 1300.0f, 1800.0f, 0.3f);  // magazine in
  thud(s, 0.21f, 180.0f, 0.6f, 0.035f);
  click(s, n, 0.21f, 1600.0f, 1.0f, 0.004f, 0.035f);  // seated
  click(s, n, 0.36f, 3000.0f, 0.55f, 0.002f, 0.015f);
  normalise(s, 0.8f);
  edgeFades(s);
  return s;
}

Samples aim(Noise& n) {
  Samples s(framesFor(0.40), 0.0f);
  Biquad lp, hp;
  lp.set(Biquad::Low, 2600.0f, 0.7f);
  hp.set(Biquad::High, 350.0f, 0.7f);
  // Slowed noise makes the level wander, as in slide(), but at 25 Hz, so the rustle flutters more
  // slowly.
  OnePole flutter;
  flutter.lowpass(25.0f);
  const int len = framesFor(0.3);
  for (int i = 0; i < len; ++i) {
    const float u = static_cast<float>(i) / len;
    const float grain = 0.4f + 3.0f * std::fabs(flutter.lp(n.white()));
    // The two filters in a row leave roughly 350 to 2600 Hz. The swell lasts 0.3 s inside a 0.4 s
    // buffer, so direct indexing stays in range, and the click follows once it has faded.
    s[i] += 0.5f * std::sin(kPi * u) * grain * hp.run(lp.run(n.white()));
  }
  click(s, n, 0.31f, 4000.0f, 0.35f, 0.0015f, 0.012f);
  normalise(s, 0.45f);
  edgeFades(s);
  return s;
}

Samples buttonClick(Noise& n) {
  Samples s(framesFor(0.08), 0.0f);
  fmNote(s, 0.0f, 0.08f, 1500.0f, 2.0f, [](float t) { return 1.5f * std::exp(-t / 0.01f); },
         [](float t) { return attackDecay(t, 0.0008f, 0.012f); }, 0.8f);
  // A 72-frame burst of noise falling in a straight line to zero sharpens the start. It begins at
  // its loudest, hence the zero fade-in below.
  for (int i = 0; i < framesFor(0.0015); ++i) s[i] += 0.3f * n.white() * (1.0f - timeOf(i) / 0.0015f);
  normalise(s, 0.5f);
  edgeFades(s, 0.0f, 0.01f);
  return s;
}

Samples bulletHit(Noise& n) {
  Samples s(framesFor(0.25), 0.0f);
  thud(s, 0.0f, 75.0f, 1.0f, 0.045f);
  Biquad lp, bp;
  lp.set(Biquad::Low, 500.0f, 0.7f);
  bp.set(Biquad::Band, 2000.0f, 1.2f);
  for (int i = 0; i < framesFor(0.2); ++i) {
    // The same noise goes through both filters: a dull part lasting some 30 ms and a brighter slap
    // gone after a few.
    const float t = timeOf(i), w = n.white();
    s[i] += 1.2f * lp.run(w) * std::exp(-t / 0.03f) + 0.6f * bp.run(w) * std::exp(-t / 0.002f);
  }
  normalise(s, 0.85f);
  edgeFades(s, 0.0f, 0.02f);
  return s;
}

Samples crowdCrying(Noise& n) {
  const int loop = framesFor(4.0);
  // The two spare seconds hold what overruns the loop. The latest voice starts at 4.0 s and lasts
  // 1.7 s, so it ends by 5.7 s, inside the 6 s buffer.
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
      // The cry arches up and sinks: halfway through it is at about 1.16 x f0, at the end at 0.82
      // x f0, with a tremble of 2.5 % either way.
      const float hz = f0 * (1.0f + 0.28f * std::sin(kPi * u)) * (1.0f - 0.18f * u) *
                       (1.0f + 0.025f * std::sin(kTau * vib * t));
      const float src = saw.run(hz) + 0.15f * breath.lp(n.white());
      float env = std::min(1.0f, t / 0.08f) * std::min(1.0f, (dur - t) / 0.25f);
      // Swings the level between 0.2 and 1, so a sob never cuts the voice off entirely.
      if (sobbing) env *= 0.6f + 0.4f * std::sin(kTau * sob * t);
      s[start + i] += amp * env * (form1.run(src) + 0.7f * form2.run(src));
    }
  }
  // Behind them, the shouting of the whole crowd: band noise in overlapping grains.
  Biquad band;
  band.set(Biquad::Band, 700.0f, 0.9f);
  Samples murmur(s.size(), 0.0f);
  for (float& x : murmur) x = band.run(n.white());
  // Half-overlapped raised-cosine windows add up to 1, so only the random levels make the murmur
  // rise and fall. Of the 16 grains the last runs half a second past the loop and folds onto the
  // rise of the first.
  const int grain = framesFor(0.5), hop = grain / 2;
  for (int g = 0; g < loop / hop; ++g) {
    const float level = n.range(0.15f, 0.45f);
    for (int i = 0; i < grain; ++i) {
      const float w = 0.5f - 0.5f * std::cos(kTau * i / grain);
      s[g * hop + i] += level * w * murmur[g * hop + i];
    }
  }
  // The reverb runs before the fold so that its tail wraps to the start as well. Levelling comes
  // after, since folding adds samples and can raise the peak.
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
    phase += kTau * (30.0f + 30.0f * std::exp(-t / 0.3f)) / kRate;
    v += std::sin(phase) * attack * std::exp(-t / 0.5f);
    v += 2.5f * rumbleLp.run(w) * std::min(1.0f, t / 0.05f) * std::exp(-t / 1.0f);
    // This assigns rather than adds, so the blast must be written before the debris is laid over
    // it.
    s[i] = v;
  }
  // Debris and glass coming down, thinning out.
  for (int k = 0; k < 70; ++k) {
    const float u = n.range(0.0f, 1.0f);
    // Squaring u crowds the pieces towards the start: u of 0.5 gives 0.8 s, not the 1.45 s of an
    // even spread. The last possible piece falls at 2.75 s.
    const float t = 0.15f + 2.6f * u * u;
    const float level = 0.35f * std::exp(-t / 1.2f) * n.range(0.3f, 1.0f);
    // About three in ten pieces ring like glass, where the uneven modulator ratio gives inharmonic
    // overtones; the rest are short clicks.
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

// Two layers make the bell: the note itself, bright at the strike and mellowing as its index drops
// from 2.8 to 0.6, and a quieter one an octave up that dies twice as fast.
void bellNote(Samples& s, float t0, float seconds, float hz, float decay, float amp) {
  fmNote(s, t0, seconds, hz, 1.0f, [](float t) { return 0.6f + 2.2f * std::exp(-t / 0.15f); },
         [decay](float t) { return attackDecay(t, 0.004f, decay); }, amp);
  fmNote(s, t0, seconds, hz * 2.0f, 3.5f, [](float t) { return 0.8f * std::exp(-t / 0.2f); },
         [decay](float t) { return attackDecay(t, 0.002f, decay * 0.5f); }, amp * 0.25f);
}

// Draws no noise; the parameter is there because the recipe table needs one signature for all.
Samples missionComplete(Noise&) {
  Samples s(framesFor(2.4), 0.0f);
  const float c5 = 72, e5 = 76, g5 = 79, c6 = 84;
  const float arpeggio[] = {c5, e5, g5, c6};
  for (int k = 0; k < 4; ++k) bellNote(s, 0.12f * k, 0.5f, midiHz(arpeggio[k]), 0.22f, 0.45f);
  // The closing chord repeats the four notes with the lowest doubled an octave down. It starts at
  // 0.58 s and ends at 2.38 s, just inside the clip.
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
    // Notes start every 0.42 s but last 0.44 s, so each fade-out overlaps the next rise by 20 ms.
    // The last one starts at 1.26 s and takes all that remains.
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
      pc += kTau * hz * bend / kRate;
      const float open = std::min(1.0f, t / 0.08f);
      const float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, (len - t) / (last ? 0.5f : 0.06f));
      // The carrier's own phase is the modulator, which keeps the overtones harmonic. The index
      // grows from 0.6 to 2.2 over 80 ms, so the note opens up like a horn.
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
  // MIDI notes, one row per bar, matching `roots` by index. The third row is C major with its G at
  // the bottom, which keeps the hand close to its neighbours.
  const float chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const float roots[4] = {45, 41, 48, 43};
  for (int c = 0; c < 4; ++c) {
    const float t0 = bar * c;
    // Pad: three slightly detuned saws per note, softened by a low-pass.
    for (float note : chords[c]) {
      // At 220 Hz the outer saws lie about 1 Hz to either side, so the three beat slowly against
      // each other.
      for (float detune : {-0.004f, 0.0f, 0.0045f}) {
        Saw saw;
        saw.phase = n.range(0.0f, 1.0f);
        Biquad lp;
        lp.set(Biquad::Low, 1100.0f, 0.7f);
        const float hz = midiHz(note) * (1.0f + detune);
        // Each pad runs 0.6 s into the next bar, where it fades while the new chord rises. The
        // last ends at 8.6 s and wraps into the first bar.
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
      // Steps 0 to 2 pick a chord note one octave up; step 3 is the lowest note two octaves up, so
      // 57 becomes 81.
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
          // The kick drops from 125 Hz towards 45 Hz within a few hundredths of a second.
          phase += kTau * (45.0f + 80.0f * std::exp(-t / 0.035f)) / kRate;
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
      // The hat falls halfway between beats, 0.25 s after the drum at `tb`.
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
      // All the slow waves complete whole cycles in the 10 s loop (two and three here, one for the
      // traffic), so they join at the seam. Another loop length would need other rates.
      const float gust = 0.55f + 0.25f * std::sin(kTau * 0.2f * t) + 0.2f * std::sin(kTau * 0.3f * t + 1.0f);
      const float traffic = 0.8f + 0.2f * std::sin(kTau * 0.1f * t);
      bed[i] = 1.6f * traffic * brown2.lp(brown1.lp(n.white())) + 0.05f * gust * wind.run(n.white());
    }
    // Twenty one-second windows start every half second. The last reads the bed up to 10.5 s,
    // which is why the bed is rendered a second longer than the loop.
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
      // A bell curve centred on the middle of the pass; at either end it is below 0.001, so the
      // car needs no further fade. The latest can run to 10.8 s, and the rest wraps.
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
      // Chirps start 0.13 s apart and last at most 0.08 s, so those of one group never overlap.
      const float t0 = at + 0.13f * k, len = n.range(0.04f, 0.08f);
      const float hi = n.range(3800.0f, 5200.0f), lo = hi * n.range(0.6f, 0.8f);
      const int start = framesFor(t0), frames = framesFor(len);
      float phase = 0.0f;
      for (int i = 0; i < frames; ++i) {
        const float u = static_cast<float>(i) / frames;
        phase += kTau * (hi + (lo - hi) * u) / kRate;
        s[start + i] += 0.1f * std::sin(kPi * u) * std::sin(phase);
      }
    }
  }
  reverb(s, 0.3f, 1.4f, 0.5f);
  foldLoop(s, loop);
  normalise(s, 0.4f);
  return s;
}

// `seconds` is the length make() enforces and documentedLength() reports, so change it together
// with the buffer in the recipe. The name also seeds the noise: renaming a clip changes its sound.
struct Recipe {
  const char* name;
  double seconds;
  Samples (*make)(Noise&);
};

const Recipe kRecipes[] = {
    {"RifleShot", 1.40, rifleShot},
    {"BoltStart", 0.35, boltStart},
    {"BoltEnd", 0.30, boltEnd},
    {"ReloadStart", 0.60, reloadStart},
    {"ReloadEnd", 0.50, reloadEnd},
    {"Aim", 0.40, aim},
    {"EnemyGunfire", 2.00, enemyGunfire},
    {"ButtonClick", 0.08, buttonClick},
    {"BulletHit", 0.25, bulletHit},
    {"CrowdCrying", 4.00, crowdCrying},
    {"CarExplosion", 3.00, carExplosion},
    {"MissionComplete", 2.40, missionComplete},
    {"MissionFailed", 2.20, missionFailed},
    {"MenuMusic", 8.00, menuMusic},
    {"CityAmbience", 10.00, cityAmbience},
};

const Recipe* recipe(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (name == r.name) return &r;
  return nullptr;
}

uint64_t seedFor(std::string_view name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a: a fixed seed per clip name
  // The cast keeps bytes above 127 from being sign-extended, which would make the seed depend on
  // the platform's char. The product wraps at 64 bits, as unsigned arithmetic defines.
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// Built on first use, so it is ready even for a call during static initialisation. The transparent
// comparison lets a string_view be looked up without making a string.
std::map<std::string, AudioClipRef, std::less<>>& cache() {
  static std::map<std::string, AudioClipRef, std::less<>> c;
  return c;
}

}  // namespace

// Renders anew on every call and leaves the cache alone; an unknown name gives null without a
// warning.
AudioClipRef SynthClips::make(std::string_view name) {
  const Recipe* r = recipe(name);
  if (!r) return nullptr;
  Noise noise(seedFor(name));
  Samples s = r->make(noise);
  // Holds the clip to its table length whatever the recipe returned, trimming or padding with
  // silence.
  s.resize(framesFor(r->seconds), 0.0f);
  return makeClip(std::string(name), std::move(s), kSampleRate);
}

// A failed name is not stored, so each request for it warns again when an engine exists. Found
// clips stay in the cache, which nothing here empties.
AudioClipRef SynthClips::get(std::string_view name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  AudioClipRef clip = make(name);
  if (!clip) {
    if (Engine* e = Engine::currentOrNull()) e->log().warning("No sound named '" + std::string(name) + "'.");
    return nullptr;
  }
  c.emplace(std::string(name), clip);
  return clip;
}

const std::vector<std::string>& SynthClips::names() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v;
    for (const Recipe& r : kRecipes) v.emplace_back(r.name);
    return v;
  }();
  return all;
}

double SynthClips::documentedLength(std::string_view name) {
  const Recipe* r = recipe(name);
  return r ? r->seconds : 0.0;
}

// Renders whatever is not cached yet, so that later calls to get() for these names only look them
// up.
void SynthClips::warmUp() {
  for (const std::string& n : names()) get(n);
}

}  // namespace zv
