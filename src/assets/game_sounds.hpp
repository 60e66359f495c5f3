// The game's sounds by name, synthesised by code (noise bursts with
// envelopes, filtered noise, FM tones) from the engine's synthesis
// primitives, mono at 48 kHz, the same samples on every run. Each clip is
// handed out on first use and kept for the run, its length set by the table
// below and its samples synthesised only when first read (mixed for a
// speaker): a headless run never synthesises one. warmUp() synthesises them
// all. This table also answers zv::clipByName, so a sound source or the
// music manager that names its clip plays one of these.
//
//   name              seconds  what it is
//   "RifleShot"        1.40    supersonic crack, muzzle boom, city echo tail
//   "BoltStart"        0.35    bolt lifted and drawn back (two metal clicks and a slide)
//   "BoltEnd"          0.30    bolt pushed home and locked
//   "ReloadStart"      0.60    magazine released and pulled out
//   "ReloadEnd"        0.50    magazine seated with a click
//   "Aim"              0.40    cloth rustle and a soft click as the scope comes up
//   "EnemyGunfire"     2.00    a three-round burst at a distance with its echo;
//                              at 0.05 health per start, 40 s under fire kills
//   "ButtonClick"      0.08    short interface tick
//   "BulletHit"        0.25    bullet into a body: a dull thud
//   "CrowdCrying"      4.00    loop: people wailing and shouting in panic
//   "CarExplosion"     3.00    blast, rumble and falling debris
//   "MissionComplete"  2.40    bright rising jingle
//   "MissionFailed"    2.20    slow falling minor phrase
//   "MenuMusic"        8.00    loop: four bars at 120 beats per minute
//   "CityAmbience"    10.00    loop: far traffic and wind, passing cars, a horn, birds
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/synth.hpp"

namespace zv {

class SynthClips {
 public:
  static constexpr int kSampleRate = synth::kSampleRate;

  // The clip of that name; null (and a warning in the log) for an unknown name.
  static AudioClipRef get(std::string_view name);
  // A fresh synthesis, not kept (the cache's clips are made by this).
  static AudioClipRef make(std::string_view name);
  static const std::vector<std::string>& names();
  // Length in seconds the table above promises (0 for an unknown name).
  static double documentedLength(std::string_view name);
  static void warmUp();
};

}  // namespace zv
