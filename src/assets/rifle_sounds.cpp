#include "assets/rifle_sounds.hpp"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace zv::sounds {

using namespace synth;

namespace {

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
    if (i % 16 == 0) blastLp.set(Biquad::Low, 300.0f + 5500.0f * std::exp(-t / 0.03f), 0.8f);
    const float w = n.white();
    float v = o.crack * crackLp.run(crackHp.run(w)) * std::exp(-t / 0.0009f) * 2.5f;
    const float attack = std::min(1.0f, t / 0.0006f);
    v += o.blast * blastLp.run(w) * attack * (std::exp(-t / o.blastDecay) + 0.25f * std::exp(-t / 0.18f)) * 2.0f;
    phase += kTau * (45.0f + 110.0f * std::exp(-t / 0.05f)) / kSampleRate;
    v += o.thump * std::sin(phase) * attack * std::exp(-t / 0.09f);
    addAt(s, start + i, v);
  }
}

// Slap-back from the buildings around: darker, later copies of the dry sound.

struct Room {
  float wet, size, damping;
};

// Dry shots as the streets give them back: the echoes, the room's tail, then
// levelled and let die away over `fadeOut` seconds.
Samples inTheCity(const Samples& dry, std::initializer_list<std::pair<float, float>> taps, const Room& room,
                  float peak, float fadeOut) {
  Samples s = dry;
  echoes(s, dry, taps);
  reverb(s, room.wet, room.size, room.damping);
  normalise(s, peak);
  edgeFades(s, 0.0f, fadeOut);
  return s;
}

}  // namespace

Samples rifleShot(Noise& n) {
  Samples dry(framesFor(1.4), 0.0f);
  gunshot(dry, n, 0.0f, {});
  return inTheCity(dry, {{0.11f, 0.42f}, {0.23f, 0.30f}, {0.41f, 0.20f}, {0.62f, 0.13f}, {0.88f, 0.07f}},
                   {0.35f, 1.3f, 0.45f}, 0.95f, 0.05f);
}

// The gunmen's burst. Its length is the pace of the fight: an attacking
// gunman takes a twentieth of the player's health each time this sound
// starts, and all of them share the one sound, so at two seconds a player
// under fire has forty seconds from the first shot back, whatever the number
// of gunmen left. That is time to find the remaining three or four through
// the scope and settle each shot, and short enough that sitting it out loses.
Samples enemyGunfire(Noise& n) {
  Samples dry(framesFor(2.0), 0.0f);
  ShotSettings far{0.35f, 3200.0f, 0.8f, 0.5f, 0.06f};
  for (int k = 0; k < 3; ++k) gunshot(dry, n, 0.02f + 0.2f * k + n.range(-0.012f, 0.012f), far);
  return inTheCity(dry, {{0.16f, 0.5f}, {0.34f, 0.35f}, {0.55f, 0.25f}, {0.8f, 0.15f}}, {0.6f, 1.5f, 0.55f}, 0.85f,
                   0.08f);
}

namespace {

// The handling sounds are short layers of clicks, slides and thuds laid into
// one buffer, brought to one level and faded at the edges.
template <class Layers>
Samples handling(double seconds, float peak, Layers&& lay) {
  Samples s(framesFor(seconds), 0.0f);
  lay(s);
  normalise(s, peak);
  edgeFades(s);
  return s;
}

}  // namespace

Samples boltStart(Noise& n) {
  return handling(0.35, 0.8f, [&](Samples& s) {
    click(s, n, 0.012f, 3200.0f, 0.8f, 0.0025f, 0.018f);  // handle lifted
    slide(s, n, 0.06f, 0.25f, 1500.0f, 2300.0f, 0.35f);    // bolt drawn back
    click(s, n, 0.255f, 2500.0f, 1.0f, 0.003f, 0.03f);     // against the stop
  });
}

Samples boltEnd(Noise& n) {
  return handling(0.30, 0.8f, [&](Samples& s) {
    slide(s, n, 0.0f, 0.12f, 2300.0f, 1600.0f, 0.35f);  // pushed forward
    click(s, n, 0.125f, 1400.0f, 1.0f, 0.004f, 0.04f);  // home
    thud(s, 0.125f, 220.0f, 0.35f, 0.02f);
    click(s, n, 0.215f, 3600.0f, 0.55f, 0.002f, 0.015f);  // handle down, locked
  });
}

Samples reloadStart(Noise& n) {
  return handling(0.60, 0.75f, [&](Samples& s) {
    click(s, n, 0.03f, 2800.0f, 0.7f, 0.002f, 0.02f);  // release catch
    slide(s, n, 0.08f, 0.42f, 1100.0f, 1500.0f, 0.3f);  // magazine out
    thud(s, 0.46f, 160.0f, 0.5f, 0.03f);
    click(s, n, 0.46f, 900.0f, 0.45f, 0.004f, 0.03f);
  });
}

Samples reloadEnd(Noise& n) {
  return handling(0.50, 0.8f, [&](Samples& s) {
    slide(s, n, 0.0f, 0.19f, 1300.0f, 1800.0f, 0.3f);  // magazine in
    thud(s, 0.21f, 180.0f, 0.6f, 0.035f);
    click(s, n, 0.21f, 1600.0f, 1.0f, 0.004f, 0.035f);  // seated
    click(s, n, 0.36f, 3000.0f, 0.55f, 0.002f, 0.015f);
  });
}

Samples aim(Noise& n) {
  return handling(0.40, 0.45f, [&](Samples& s) {
    Biquad lp, hp;
    lp.set(Biquad::Low, 2600.0f, 0.7f);
    hp.set(Biquad::High, 350.0f, 0.7f);
    OnePole flutter;
    flutter.lowpass(25.0f);
    const int len = framesFor(0.3);
    for (int i = 0; i < len; ++i) {
      const float u = static_cast<float>(i) / len;
      const float grain = 0.4f + 3.0f * std::fabs(flutter.lp(n.white()));
      s[i] += 0.5f * std::sin(kPi * u) * grain * hp.run(lp.run(n.white()));
    }
    click(s, n, 0.31f, 4000.0f, 0.35f, 0.0015f, 0.012f);
  });
}

Samples bulletHit(Noise& n) {
  Samples s(framesFor(0.25), 0.0f);
  thud(s, 0.0f, 75.0f, 1.0f, 0.045f);
  Biquad lp, bp;
  lp.set(Biquad::Low, 500.0f, 0.7f);
  bp.set(Biquad::Band, 2000.0f, 1.2f);
  for (int i = 0; i < framesFor(0.2); ++i) {
    const float t = timeOf(i), w = n.white();
    s[i] += 1.2f * lp.run(w) * std::exp(-t / 0.03f) + 0.6f * bp.run(w) * std::exp(-t / 0.002f);
  }
  normalise(s, 0.85f);
  edgeFades(s, 0.0f, 0.02f);
  return s;
}

// A bullet striking stone or metal: a hard ringing crack, the spit of grit
// and a short whine as fragments fly off.
Samples bulletImpact(Noise& n) {
  Samples s(framesFor(0.40), 0.0f);
  Biquad crack, grit;
  crack.set(Biquad::Band, 3200.0f, 1.5f);
  grit.set(Biquad::High, 1800.0f, 0.7f);
  float phase = 0.0f;
  for (int i = 0; i < framesFor(0.35); ++i) {
    const float t = timeOf(i), w = n.white();
    float v = 1.6f * crack.run(w) * std::exp(-t / 0.004f);
    v += 0.5f * grit.run(w) * std::exp(-t / 0.05f) * (0.6f + 0.4f * std::sin(kTau * 37.0f * t));
    phase += kTau * (2400.0f - 1500.0f * std::min(t / 0.3f, 1.0f)) / kSampleRate;
    v += 0.12f * std::sin(phase) * std::exp(-t / 0.09f) * std::min(1.0f, t / 0.01f);
    addAt(s, i, v);
  }
  thud(s, 0.0f, 140.0f, 0.4f, 0.02f);
  normalise(s, 0.8f);
  edgeFades(s, 0.0f, 0.03f);
  return s;
}

}  // namespace zv::sounds
